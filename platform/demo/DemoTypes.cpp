/*
 * Calls typeOf once per demo component and drops the result; a new demo component needs its own
 * line here.
 */
#include "platform/demo/DemoTypes.h"

#include "platform/demo/DemoEventSink.h"
#include "platform/demo/DemoJumper.h"
#include "platform/demo/DemoNavigator.h"
#include "platform/demo/DemoWalker.h"
#include "platform/demo/DemoZoneTint.h"

namespace sf {

void registerDemoTypes() {
    typeOf<DemoWalker>();
    typeOf<DemoJumper>();
    typeOf<DemoNavigator>();
    typeOf<DemoEventSink>();
    typeOf<DemoZoneTint>();
}

}  // namespace sf
