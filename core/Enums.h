/*
 * Defines three enums and, for each, an EnumNames specialisation that pairs its member names with
 * their numbers.
 */
#pragma once
// The item enumerations and the spin axis of decorations. 32-bit values; content files name
// the members.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/TypeInfo.h"

namespace sf::game {

enum class DirtyItems : int32_t { item1 = 0, item2 = 1, item3 = 2, item4 = 3, item5 = 4, item6 = 5 };
// Zero is dirty, so a value-initialised IsDirty does not mean clean.
enum class IsDirty : int32_t { dirty = 0, clean = 1 };
enum class RotateAxis : int32_t { X = 0, Y = 1, Z = 2 };

}  // namespace sf::game

// The compiler does not check this table against the enum: a new member must be added to both,
// with the same number.
template <>
struct sf::EnumNames<sf::game::DirtyItems> {
    static std::vector<std::pair<std::string, int>> values() {
        return {{"item1", 0}, {"item2", 1}, {"item3", 2}, {"item4", 3}, {"item5", 4}, {"item6", 5}};
    }
};
template <>
struct sf::EnumNames<sf::game::IsDirty> {
    static std::vector<std::pair<std::string, int>> values() { return {{"dirty", 0}, {"clean", 1}}; }
};
template <>
struct sf::EnumNames<sf::game::RotateAxis> {
    static std::vector<std::pair<std::string, int>> values() { return {{"X", 0}, {"Y", 1}, {"Z", 2}}; }
};
