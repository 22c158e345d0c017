#pragma once
// Private: turns SDL events into the window's plain Event list and tracks the state they
// imply (hidden, quit, which touch finger is which pointer). Kept apart from the window so
// it can be fed synthetic events without a display.
#include <SDL.h>

#include <utility>
#include <vector>

#include "platform/render/Window.h"

namespace sf::render::detail {

Key keyFromSdl(SDL_Keycode key);

class EventTranslator {
public:
    // Appends what `e` means (possibly nothing). windowW/H convert normalised touch
    // positions to window pixels.
    void translate(const SDL_Event& e, int windowW, int windowH, std::vector<Event>& out);
    void reset(bool startHidden);

    bool hidden() const { return hidden_; }
    bool quit() const { return quit_; }

private:
    int fingerPointer(SDL_FingerID id, bool create);
    void releaseFinger(SDL_FingerID id);

    std::vector<std::pair<SDL_FingerID, int>> fingers_;  // active touches -> pointer id
    bool hidden_ = false;
    bool quit_ = false;
};

}  // namespace sf::render::detail
