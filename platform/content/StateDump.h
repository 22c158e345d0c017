#pragma once
// The state dump: preference entries and the object tree with active flags, world
// positions and every component's reflected fields, as JSON text.
#include <string>
#include <vector>

#include "platform/scene/Runtime.h"

namespace sf {

struct DumpPreference {
    std::string key;
    bool isFloat = false;
    int32_t intValue = 0;
    float floatValue = 0;
};

// indent < 0: one line (the JSON-lines form of --dump-at). The systems bring what they keep
// lazily up to date first (Runtime::bringSystemsUpToDate), so the dump shows, say, the rows of
// a list where the interface puts them.
std::string dumpState(Runtime& rt, const std::vector<DumpPreference>& prefs, int indent = 2);
// One object and its subtree, in the dump's format (the inspector uses it too).
std::string dumpObject(const SceneObject& o);

}  // namespace sf
