#pragma once
// What the interface asks of a renderer, and the draw list it produces.
//
// Paint space: units from the top-left corner of the canvas, y down, as the renderer's 2D
// layer wants them. For a screen overlay canvas that is screen pixels (origin top-left of the
// screen area that pointer events also use); for a world-space canvas it is canvas units, and
// UiCanvasPaint::toWorld places them in the scene.
//
// Items come in drawing order: every canvas starts with a Canvas item (world-space canvases
// first, then screen overlays, each by sort order), then its elements parent before child,
// siblings in order, and on one object the image before the label.
#include <string_view>

#include "platform/math/Math.h"

namespace sf {

class Canvas;
class SceneObject;

struct PaintRect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const PaintRect&) const = default;
};

struct UiCanvasPaint {
    const Canvas* canvas = nullptr;
    bool worldSpace = false;
    // Paint space of a world-space canvas -> world: (x, y, 0) lands on the canvas plane,
    // which faces the object's -z like the renderer's Quad. Identity for screen overlays.
    Mat4 toWorld;
    PaintRect bounds;        // the whole canvas
    float pixelsPerUnit = 1; // paint units per canvas unit
};

// Clipping: the toolkit cuts plain and textured square quads to their scroll viewport itself
// (adjusting uv), so `clipped` is only set where it cannot: rounded quads and text that
// cross the clip rect. A painter with a scissor rect uses `clip` then; one without draws them
// whole. Items entirely outside their clip are left out.
struct UiQuad {
    PaintRect rect;
    Color color;
    std::string_view sprite;     // texture file under content/, empty for a plain colour
    PaintRect uv{0, 0, 1, 1};    // texture rect, origin top-left of the image
    float cornerRadius = 0;      // paint units
    // Degrees about the rect's centre, counter-clockwise as seen (rounded panels draw
    // unturned).
    float rotation = 0;
    bool clipped = false;
    PaintRect clip;
    const SceneObject* source = nullptr;
};

enum class UiHAlign : uint8_t { Left, Center, Right };
enum class UiVAlign : uint8_t { Top, Middle, Bottom };

struct UiText {
    std::string_view text;  // UTF-8, valid until the scene changes
    Vec2 position;          // the point the alignment refers to, in paint units
    float pixelSize = 0;
    Color color;
    UiHAlign hAlign = UiHAlign::Left;
    UiVAlign vAlign = UiVAlign::Top;
    bool bold = false;
    PaintRect rect;         // the label's rect
    bool clipped = false;
    PaintRect clip;
    const SceneObject* source = nullptr;
};

enum class UiDrawKind : uint8_t { Canvas, Quad, Text };

struct UiDrawItem {
    UiDrawKind kind = UiDrawKind::Quad;
    UiCanvasPaint canvas;  // kind Canvas
    UiQuad quad;           // kind Quad
    UiText text;           // kind Text
};

class UiPainter {
public:
    virtual ~UiPainter() = default;
    virtual void beginCanvas(const UiCanvasPaint& /*canvas*/) {}
    virtual void quad(const UiQuad& q) = 0;
    virtual void text(const UiText& t) = 0;
    // {width, height} of the text at pixelSize in paint units (labels that shrink to fit).
    virtual Vec2 measureText(std::string_view utf8, float pixelSize, bool bold) = 0;
};

}  // namespace sf
