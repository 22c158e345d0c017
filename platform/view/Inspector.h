#pragma once
// The developer inspector (F1): a Dear ImGui overlay with the scene tree, the selected
// object's components and their described fields (editable while playing), the live
// preference entries and frame timings. Drawn over the finished frame, never part of the
// player-facing interface. Needs the window's GL context current.
#include <memory>

namespace sf {

class Runtime;
namespace render { class Renderer; class Window; }

class Inspector {
public:
    Inspector();
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // Creates the ImGui context on first use. False when the backends fail to start.
    void setVisible(bool visible);
    bool visible() const;
    // Whether the mouse is over an inspector window (the game then gets no pointer events).
    bool wantsPointer() const;
    // Records the frame's timing (real seconds between frames).
    void frameTime(double seconds);
    // Builds and draws the overlay into the current framebuffer (after Renderer::end()).
    void draw(Runtime& rt, render::Window& window, render::Renderer& renderer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf
