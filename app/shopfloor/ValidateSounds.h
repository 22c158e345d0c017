#pragma once
#include <string>
#include <vector>

namespace sf::app {

// The sound faults of a content folder, one line each: every file under sounds/ that is
// damaged or unreadable, every sound the game's code plays by name that has no file, and
// every sound or music that a scene's SoundEffect or MusicPlayer names without a file.
std::vector<std::string> soundFaults(const std::string& contentDir, const std::vector<std::string>& scenes);

}  // namespace sf::app
