#pragma once
// Draws a frame: lit, shadowed, instanced 3D primitives and world particles, then a
// screen-space 2D layer (quads, rounded panels, text, particles) on top.
//
// Per frame:  begin(camera, clear, light); drawMesh(...)...; draw2D calls...; end();
//             [screenshot(path);] window.swap();
// Draw calls only record; end() renders everything. Meshes are grouped per
// (opaque/transparent, shadow casting, primitive, texture) into one instanced draw each. 2D
// items are drawn in call order; consecutive items sharing a texture and clip rect (solid
// quads, rounded rects, text and untextured 2D particles all share the built-in atlas) become
// one draw.
//
// World planes: between beginWorldPlane(m) and endWorldPlane() the 2D calls (quads, rounded
// rects, text, 2D particles) are placed in the 3D scene instead: their pixel coordinates are
// a plane's own 2D units (origin top-left, y down) and `m` maps (x, y, 0) to world. They are
// drawn after the transparent meshes, depth-tested against the scene, blended, without depth
// writes, in call order, and double-sided; the clip rect does not apply to them. This is how
// labels and bars that stand in the shop are drawn.
//
// Colours are sRGB as they appear on screen; lighting is computed in linear space.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"

namespace sf::render {

class Window;

// How polygon edges are smoothed.
//  Multisample  msaaSamples samples per pixel in an off-screen target, resolved into the window.
//  EdgeFilter   one pass over the finished 3D view that blends across high-contrast edges
//               along their direction (the screen interface is drawn after it, untouched).
//               Close to 4x multisampling in look at a fraction of its cost where every
//               sample is paid in full: a software rasteriser. The window then shows each
//               frame one swap late: end() hands the frame's 3D view to the rasteriser and
//               draws the frame before it (filtered view and interface) into the window, so
//               the rasteriser's threads fill one view while the next is recorded instead of
//               the two taking turns. screenshot() finishes the current frame first.
//  Auto         the edge filter on a software rasteriser, multisampling on a GPU.
enum class AntiAliasing : std::uint8_t { Auto, Multisample, EdgeFilter, Off };

struct RendererConfig {
    std::string fontPath;      // empty = DejaVu Sans
    std::string boldFontPath;  // empty = DejaVu Sans Bold; falls back to the regular face
    // Texels per side. The game's shop (32 units across the map) then has about 1.7 view
    // pixels to a texel at 540 x 960, which the comparison filter softens over.
    int shadowMapSize = 1024;
    int atlasSize = 1024;      // glyph atlas texels per side
    // Anti-aliasing samples of the off-screen target the frame is drawn into (clamped to
    // what the driver offers); 0 or 1 draws straight into the window without it.
    int msaaSamples = 4;
    AntiAliasing antiAliasing = AntiAliasing::Auto;
    Color letterboxColor{0.09f, 0.10f, 0.12f};
};

struct FrameStats {
    int drawCalls = 0;      // all passes
    int meshBatches = 0;    // instanced draws in the colour pass
    int meshInstances = 0;
    int triangles = 0;      // colour pass, 3D
    int quads2D = 0;
    int batches2D = 0;
    int worldQuads = 0;     // quads on world planes
    int shadowTexels = 0;   // shadow map texels drawn (the part the view reads)
};

enum class TextureFilter : std::uint8_t { Linear, Nearest };

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs the window's GL context current. False with lastError() set (no GL 3.3 / ES 3.0,
    // a shader that fails to build, or no readable font).
    bool init(Window& window, const RendererConfig& config = {});
    void shutdown();
    const std::string& lastError() const;

    void begin(const Camera& camera, Color clearColor, const DirectionalLight& light);

    // Unit primitive placed by `model`; uv = mesh uv * uvScale + uvOffset (textures repeat,
    // so animating uvOffset scrolls a belt). Alpha < 1 draws in the transparent pass
    // (blended, no depth writes, no shadow). castShadows false keeps an opaque mesh out of the
    // shadow map (it still receives shadows).
    void drawMesh(Primitive primitive, const Mat4& model, Color color, TextureId texture = 0,
                  Vec2 uvOffset = {}, Vec2 uvScale = {1, 1}, bool castShadows = true);
    // Camera-facing, unlit, blended. Untextured particles are soft discs.
    void drawParticles(std::span<const Particle> particles, TextureId texture = 0);

    // 2D, in view pixels (origin top-left of the letterboxed view, y down).
    // rotationDegrees turns the quad about its centre, counter-clockwise as seen.
    void drawQuad(const Rect& rect, Color color, TextureId texture = 0, const Rect& uv = {0, 0, 1, 1},
                  float rotationDegrees = 0);
    void drawRoundedRect(const Rect& rect, float radius, Color color);
    void drawText(std::string_view utf8, Vec2 position, float pixelSize, Color color, TextAlign align = {},
                  FontStyle style = FontStyle::Regular);
    // {width, height} of the text block in pixels (see TextLayout.h for the height).
    Vec2 measureText(std::string_view utf8, float pixelSize, FontStyle style = FontStyle::Regular);
    // Untextured particles are soft discs.
    void drawParticles2D(std::span<const Particle2D> particles, TextureId texture = 0);

    // Screen 2D items drawn after this are cut to `rect` (view pixels; parts outside the
    // view are dropped) until clearClipRect(). Call order matters as for the items.
    void setClipRect(const Rect& rect);
    void clearClipRect();

    // See "World planes" above. `toWorld` maps the plane's (x, y, 0) to world units; a
    // second begin replaces the matrix.
    void beginWorldPlane(const Mat4& toWorld);
    void endWorldPlane();

    void end();

    // Reads the finished frame back (call after end(), before Window::swap()) and writes the
    // whole window as an RGB(A) PNG. False if nothing was drawn or the file cannot be written.
    // With the edge filter the frame is finished in the window here, so the swap after it
    // shows this frame rather than the one before.
    bool screenshot(const std::string& path);

    // rgba: width * height * 4 bytes, top row first. Returns 0 on failure.
    TextureId createTexture(int width, int height, const std::uint8_t* rgba,
                            TextureFilter filter = TextureFilter::Linear);
    TextureId loadTexture(const std::string& path, TextureFilter filter = TextureFilter::Linear);
    void destroyTexture(TextureId texture);

    // Size of the letterboxed view in pixels (fixed between begin() and end()).
    Vec2 viewSize() const;
    // Counters of the last finished frame.
    const FrameStats& stats() const;
    // Samples of the anti-aliased target in use (0 = none).
    int msaaSamples() const;
    // The edge smoothing in use after init(): Multisample, EdgeFilter or Off (never Auto).
    AntiAliasing antiAliasing() const;
    // GL vendor, renderer and version strings, e.g. for a start-up log line.
    std::string deviceInfo() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf::render
