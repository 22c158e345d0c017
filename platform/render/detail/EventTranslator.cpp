/*
 * Maps each SDL event to at most one Event appended to the caller's list, updating the hidden and
 * quit flags and the finger table on the way. A finger gets its pointer id on touch-down, keeps it
 * while moving and gives it back on lift, so those events have to arrive in that order; motion or
 * lift from an unknown finger is dropped. The flags outlive the call: hidden_ follows the latest
 * show or hide event, while quit_ stays set until reset.
 */
#include "platform/render/detail/EventTranslator.h"

namespace sf::render::detail {

// The three range checks do arithmetic on Key, so A to Z, Num0 to Num9 and F1 to F12 must each
// stay contiguous and in order there: SDLK_c is 2 past SDLK_a and becomes Key::A + 2. Inserting an
// enumerator inside a run would shift the keys after it.
Key keyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftCtrl;
        case SDLK_RCTRL: return Key::RightCtrl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        // The keycode ignores Shift, so on layouts where plus is Shift and equals, the key arrives
        // as SDLK_EQUALS; mapping both makes it work either way.
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS: return Key::Plus;
        case SDLK_MINUS:
        case SDLK_KP_MINUS: return Key::Minus;
        default: return Key::Unknown;
    }
}

// Drops active touches without sending PointerUp for them. A finger still on the screen is ignored
// until it goes down again.
void EventTranslator::reset(bool startHidden) {
    fingers_.clear();
    hidden_ = startHidden;
    quit_ = false;
}

// A finger already in the table keeps its id even with create set, so a repeated down adds no
// second entry. Without create, an unknown finger gives -1.
int EventTranslator::fingerPointer(SDL_FingerID id, bool create) {
    for (auto& f : fingers_)
        if (f.first == id) return f.second;
    if (!create) return -1;
    auto taken = [this](int p) {
        for (auto& f : fingers_)
            if (f.second == p) return true;
        return false;
    };
    // Takes the lowest free id from 1 up: with 1 and 2 held, lifting the first lets the next
    // finger take 1 while 2 stays put.
    int p = 1;
    while (taken(p)) ++p;
    fingers_.push_back({id, p});
    return p;
}

void EventTranslator::releaseFinger(SDL_FingerID id) {
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i].first == id) {
            // Erasing shifts the later entries, so the loop ends here. An id that isn't in the
            // table changes nothing.
            fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// An early return means the event is ignored and out is left untouched. The window size is used
// only for touches, as mouse positions already come in window coordinates.
void EventTranslator::translate(const SDL_Event& e, int windowW, int windowH, std::vector<Event>& out) {
    Event ev;
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            ev.type = EventType::Quit;
            out.push_back(ev);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            hidden_ = true;
            ev.type = EventType::WindowHidden;
            out.push_back(ev);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            hidden_ = false;
            ev.type = EventType::WindowShown;
            out.push_back(ev);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    ev.type = EventType::WindowHidden;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    hidden_ = true;
                    ev.type = EventType::WindowMinimized;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = false;
                    ev.type = EventType::WindowShown;
                    break;
                // Maximising also clears hidden_, since it can bring a minimised window straight
                // back into view.
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    hidden_ = false;
                    ev.type = EventType::WindowRestored;
                    break;
                // SDL sends this for resizes by the user and by the program alike, whereas its
                // RESIZED event covers only outside changes; handling both would report one resize
                // twice.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    ev.type = EventType::Resized;
                    ev.width = e.window.data1;
                    ev.height = e.window.data2;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    // Closing the last window makes SDL send SDL_QUIT as well, so one close can
                    // produce two Quit events.
                    quit_ = true;
                    ev.type = EventType::Quit;
                    break;
                // Returns instead of breaking, because a break would append ev with no type
                // assigned.
                default: return;
            }
            out.push_back(ev);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as synthetic mouse events; the finger events carry them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            ev.type = e.type == SDL_MOUSEBUTTONDOWN ? EventType::PointerDown : EventType::PointerUp;
            ev.pressed = e.type == SDL_MOUSEBUTTONDOWN;
            ev.position = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            out.push_back(ev);
            break;
        case SDL_MOUSEMOTION:
            // Same filter as for the buttons; without it a drag by finger would be reported twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            ev.type = EventType::PointerMove;
            // The state is a mask of all held buttons, so moving with only the right one down
            // counts as not pressed.
            ev.pressed = (e.motion.state & SDL_BUTTON_LMASK) != 0;
            ev.position = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            out.push_back(ev);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            ev.touch = true;
            // Touch positions are fractions of the window: x 0.5 in a window 540 wide becomes 270.
            ev.position = {e.tfinger.x * static_cast<float>(windowW), e.tfinger.y * static_cast<float>(windowH)};
            if (e.type == SDL_FINGERDOWN) {
                ev.type = EventType::PointerDown;
                ev.pressed = true;
                ev.pointerId = fingerPointer(e.tfinger.fingerId, true);
            } else if (e.type == SDL_FINGERMOTION) {
                ev.type = EventType::PointerMove;
                ev.pressed = true;
                // Looks up without creating, so a finger forgotten by reset can't produce a move
                // for a pointer that never went down.
                ev.pointerId = fingerPointer(e.tfinger.fingerId, false);
                if (ev.pointerId < 0) return;
            } else {
                ev.type = EventType::PointerUp;
                // The id has to be read before releaseFinger removes the entry that holds it.
                ev.pointerId = fingerPointer(e.tfinger.fingerId, false);
                if (ev.pointerId < 0) return;
                releaseFinger(e.tfinger.fingerId);
            }
            out.push_back(ev);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            ev.type = e.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
            // Keys without a mapping are still reported, as Key::Unknown.
            ev.key = keyFromSdl(e.key.keysym.sym);
            ev.repeat = e.key.repeat != 0;
            out.push_back(ev);
            break;
        default: break;
    }
}

}  // namespace sf::render::detail
