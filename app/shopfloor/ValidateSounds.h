#pragma once
#include <string>
#include <vector>

#include "platform/content/ContentLibrary.h"

namespace sf::app {

// The sound faults of a content folder, one line each: every file under sounds/ that is
// damaged or unreadable, every sound the game's code plays by name that has no file, and
// every sound or music that a scene's SoundEffect or MusicPlayer names without a file. With an
// overlay, its sounds and scenes count first, as they do in a run.
std::vector<std::string> soundFaults(const ContentLibrary& lib);

}  // namespace sf::app
