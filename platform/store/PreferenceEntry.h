#pragma once
// One stored preference, as listed by PreferenceStore::entries() and passed to its write
// observer.
#include <cstdint>
#include <string>

namespace sf {

// The type an entry was last written with. Values are stored on disk as these numbers.
enum class PreferenceType : uint8_t { Int = 0, Float = 1 };

struct PreferenceEntry {
    std::string key;
    PreferenceType type = PreferenceType::Int;
    int32_t intValue = 0;     // 0 when type is Float
    float floatValue = 0.0f;  // 0 when type is Int

    bool operator==(const PreferenceEntry&) const = default;
};

}  // namespace sf
