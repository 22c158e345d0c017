#pragma once
// The sounds that game code plays by name (files under content/sounds/). Designers add
// others with SoundEffect and MusicPlayer components; the validator checks that these exist.
#include <array>

namespace sf::game::Sounds {

inline constexpr const char* Stack = "stack";      // an item moved on or off the carry stack
inline constexpr const char* Sale = "sale";        // a buyer paid at the sales desk
inline constexpr const char* Note = "note";        // a money note collected
inline constexpr const char* Zone = "zone";        // a paying step of an unlock zone
inline constexpr const char* Fanfare = "fanfare";  // a level completed
inline constexpr const char* Click = "click";      // any button of the interface
inline constexpr const char* Thud = "thud";        // a truck's package landing on its pile
inline constexpr const char* Door = "door";        // sliding doors opening or closing

inline constexpr std::array All{Stack, Sale, Note, Zone, Fanfare, Click, Thud, Door};

}  // namespace sf::game::Sounds
