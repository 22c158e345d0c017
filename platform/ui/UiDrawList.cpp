/*
 * Flattens a finished layout pass into a list: one head item per canvas, followed by the quads and
 * texts of its nodes in node order, so later items lie over earlier ones. The add functions
 * convert canvas units with y up into paint units with y down through a PaintSpace, and settle
 * clipping on the way. The pass must have run on the current scene first, because its nodes point
 * straight at objects and components.
 */
#include "platform/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/effects/ParticleEffect.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/SpriteSize.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIParticle.h"
#include "platform/ui/UiLayout.h"

namespace sf {

namespace {

// Flips y by measuring down from the canvas's top edge. On a canvas from y = -300 to 300 with s =
// 2, a rect whose top is at 200 gets paint y (300 - 200) * 2 = 200.
struct PaintSpace {
    CanvasRect canvas;
    float s = 1;  // paint units per canvas unit
    PaintRect map(const CanvasRect& r) const {
        return {(r.min.x - canvas.min.x) * s, (canvas.max.y - r.max.y) * s, r.width() * s, r.height() * s};
    }
    Vec2 map(Vec2 p) const { return {(p.x - canvas.min.x) * s, (canvas.max.y - p.y) * s}; }
};

// Paint space of a world-space canvas (canvas units, top-left origin, y down) -> the canvas
// object's local plane -> world.
Mat4 worldCanvasMatrix(const Canvas& c, const CanvasRect& rect) {
    // A paint point (x, y) lands at ((rect.min.x + x) * u, (rect.max.y - y) * u) in the canvas
    // object's plane, which undoes the flip made by PaintSpace::map. This holds only for one paint
    // unit per canvas unit, so buildDrawList uses s = 1 for world-space canvases.
    float u = c.worldUnitsPerPixel;
    Mat4 m;
    m.at(0, 0) = u;
    m.at(1, 1) = -u;
    m.at(0, 3) = rect.min.x * u;
    m.at(1, 3) = rect.max.y * u;
    return c.object().localToWorld() * m;
}

void addImage(const UiNode& node, const PaintSpace& space, SpriteSizeCache& sprites, std::vector<UiDrawItem>& out) {
    const Image& img = *node.image;
    Color color = img.effectiveColor();
    if (color.a <= 0) return;  // an invisible hit area
    Vec2 spriteSize;
    if (img.preserveAspect && !sprites.size(img.sprite, spriteSize)) spriteSize = {};
    CanvasRect r;
    PaintRect uv;
    if (!img.drawnRect(node.place.drawnRect, spriteSize, r, uv)) return;
    const UiFrame& f = node.place.localFrame;
    float k = std::min(std::fabs(f.scale.x), std::fabs(f.scale.y));
    // Half the shorter side is the limit: a radius of 40 on a 60 by 50 rect becomes 25.
    float radius = std::min(img.cornerRadius * k, std::min(r.width(), r.height()) * 0.5f);

    UiDrawItem item;
    item.kind = UiDrawKind::Quad;
    UiQuad& q = item.quad;
    // An image turns with its own object about z (a spinning glow); its rect and its
    // children's layout stay as they are.
    q.rotation = node.object ? node.object->localEulerAngles().z : 0;
    if (std::fabs(q.rotation) < 1e-3f) q.rotation = 0;
    if (node.clipped) {
        CanvasRect c = r.intersect(node.clip);
        // The overlap is tested with the unrotated rect. A turned quad can still reach into the
        // clip from outside, so it is kept.
        if (c.empty() && q.rotation == 0) return;
        if (!(c == r)) {
            // These keep their full rect and hand the clip to the painter: cutting the rect would
            // round the corners at the cut edge, and would move the centre of a turned quad.
            if (radius > 0 || q.rotation != 0) {
                q.clipped = true;
                q.clip = space.map(node.clip);
            } else {
                // Cut the quad and its texture rect alike (uv y runs down the image).
                float fx0 = (c.min.x - r.min.x) / r.width(), fw = c.width() / r.width();
                // With the top 25 of a 100 high image clipped away, fy0 is 0.25 and fh 0.75, so
                // the texture loses its top quarter as well.
                float fy0 = (r.max.y - c.max.y) / r.height(), fh = c.height() / r.height();
                uv = {uv.x + uv.w * fx0, uv.y + uv.h * fy0, uv.w * fw, uv.h * fh};
                r = c;
            }
        }
    }
    q.rect = space.map(r);
    q.color = color;
    q.sprite = img.sprite;
    q.uv = uv;
    q.cornerRadius = radius * space.s;
    q.source = node.object;
    out.push_back(item);
}

void addLabel(const UiNode& node, const PaintSpace& space, UiPainter* measure, std::vector<UiDrawItem>& out) {
    const TextLabel& label = *node.label;
    if (label.text.empty() || label.color.a <= 0) return;
    const CanvasRect& r = node.place.drawnRect;
    UiDrawItem item;
    item.kind = UiDrawKind::Text;
    UiText& t = item.text;
    if (node.clipped) {
        CanvasRect c = r.intersect(node.clip);
        if (c.empty()) return;
        // The text keeps its full rect and only gains a clip, because alignment and shrinking
        // below depend on the whole rect.
        if (!(c == r)) {
            t.clipped = true;
            t.clip = space.map(node.clip);
        }
    }
    const UiFrame& f = node.place.localFrame;
    float k = std::min(std::fabs(f.scale.x), std::fabs(f.scale.y)) * space.s;
    t.pixelSize = label.fontSize * k;
    if (t.pixelSize <= 0) return;
    t.rect = space.map(r);
    // The enum runs row by row, three to a row: MiddleRight is 5, so col = 2 and row = 1, and the
    // position below falls on the right edge at half height.
    int a = int(label.alignment);
    int col = a % 3, row = a / 3;
    t.hAlign = col == 0 ? UiHAlign::Left : col == 1 ? UiHAlign::Center : UiHAlign::Right;
    t.vAlign = row == 0 ? UiVAlign::Top : row == 1 ? UiVAlign::Middle : UiVAlign::Bottom;
    t.position = {t.rect.x + t.rect.w * 0.5f * float(col), t.rect.y + t.rect.h * 0.5f * float(row)};
    if (label.shrinkToFit && measure) {
        Vec2 m = measure->measureText(label.text, t.pixelSize, label.bold);
        // One factor serves both directions, so the tighter one decides: text measuring 200 by 30
        // in a rect of 100 by 40 gives 0.5, and a pixel size of 36 becomes 18.
        float fit = 1;
        if (m.x > t.rect.w && m.x > 0) fit = std::min(fit, t.rect.w / m.x);
        if (m.y > t.rect.h && m.y > 0) fit = std::min(fit, t.rect.h / m.y);
        // Capped at the label's own size, so a minFontSize above fontSize does not enlarge the
        // text.
        float floor = std::min(label.minFontSize * k, t.pixelSize);
        t.pixelSize = std::max(t.pixelSize * fit, floor);
    }
    t.text = label.text;
    t.color = label.color;
    t.bold = label.bold;
    t.source = node.object;
    out.push_back(item);
}

// One square or disc per live particle, centred on the particle.
void addParticles(const UiNode& node, const PaintSpace& space, std::vector<UiDrawItem>& out) {
    const ParticleEffect& fx = *node.effect;
    const UIParticle& host = *node.particleHost;
    const UiFrame& f = node.place.localFrame;
    const Vec3 at = fx.object().position();
    // Sizes take the smaller axis scale so that particles stay square, while the offsets below
    // follow each axis with its sign, so a mirrored element mirrors the spread.
    const float k = host.scale * std::min(std::fabs(f.scale.x), std::fabs(f.scale.y));
    for (const Particle& p : fx.particles()) {
        if (p.color.a <= 0 || p.size <= 0) continue;
        Vec3 off = fx.worldPosition(p) - at;
        Vec2 c{node.origin.x + off.x * host.scale * f.scale.x, node.origin.y + off.y * host.scale * f.scale.y};
        float half = p.size * k * 0.5f;
        CanvasRect r{{c.x - half, c.y - half}, {c.x + half, c.y + half}};
        if (node.clipped && r.intersect(node.clip).empty()) continue;
        UiDrawItem item;
        item.kind = UiDrawKind::Quad;
        item.quad.rect = space.map(r);
        item.quad.color = p.color;
        item.quad.cornerRadius = host.roundParticles ? half * space.s : 0;
        item.quad.source = node.object;
        out.push_back(item);
    }
}

}  // namespace

void buildDrawList(const UiLayoutPass& pass, SpriteSizeCache& sprites, UiPainter* measure,
                   std::vector<UiDrawItem>& out) {
    out.clear();
    const auto& nodes = pass.nodes();
    for (const UiCanvasEntry& e : pass.canvases()) {
        PaintSpace space{e.rect, e.canvas->worldSpace() ? 1.f : e.scaleFactor};
        UiDrawItem head;
        head.kind = UiDrawKind::Canvas;
        head.canvas.canvas = e.canvas;
        head.canvas.worldSpace = e.canvas->worldSpace();
        if (head.canvas.worldSpace) head.canvas.toWorld = worldCanvasMatrix(*e.canvas, e.rect);
        head.canvas.bounds = space.map(e.rect);
        head.canvas.pixelsPerUnit = space.s;
        out.push_back(head);
        for (int n = e.firstNode; n < e.endNode; ++n) {
            const UiNode& node = nodes[size_t(n)];
            // Within one node the label is drawn over the image, and the particles over both.
            if (node.image) addImage(node, space, sprites, out);
            if (node.label) addLabel(node, space, measure, out);
            if (node.effect && node.particleHost) addParticles(node, space, out);
        }
    }
}

}  // namespace sf
