/*
 * Asks for MeshRenderer's type description only for its registering side effect.
 */
#include "platform/view/ViewTypes.h"

#include "platform/view/MeshRenderer.h"

namespace sf {
void registerViewTypes() { (void)typeOf<MeshRenderer>(); }
}  // namespace sf
