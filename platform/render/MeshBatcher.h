#pragma once
// Groups a frame's mesh draws by (pass, primitive, texture) so each group becomes one
// instanced draw call. GL-free: the renderer uploads instances() as one buffer and issues
// one draw per entry of batches().
//
// Opaque draws are laid out small before large, within a batch and across batches
// (drawOrder()): the floor and the walls come after what stands on them, so the depth test
// turns away their hidden pixels before they are shaded, which is where a software
// rasteriser spends most of a frame.
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace sf::render {

// Per-instance data exactly as the mesh shader reads it (96 bytes).
struct MeshInstance {
    float model[16];  // column-major
    float color[4];   // linear rgb (the renderer converts the caller's sRGB), alpha
    float uvOffset[2];
    float uvScale[2];
};

struct BatchKey {
    bool transparent = false;  // transparent batches are drawn after all opaque ones
    Primitive primitive = Primitive::Box;
    TextureId texture = 0;
    bool castsShadow = true;   // drawn into the shadow map (opaque batches only)
    std::uint8_t detail = 0;   // the primitive's level of detail (PrimitiveMesh.h), 0 finest
    bool highlight = true;     // false: the lit shader's highlight cannot show (HighlightBound.h)
    constexpr bool operator==(const BatchKey&) const = default;
    // Sort order of the batches: opaque before transparent, then shadow casters before the
    // rest, then primitive, then detail, then those with the highlight before those without,
    // then texture.
    constexpr std::uint64_t code() const {
        return (std::uint64_t(transparent) << 48) | (std::uint64_t(!castsShadow) << 44) |
               (std::uint64_t(primitive) << 40) | (std::uint64_t(detail & 15) << 36) |
               (std::uint64_t(!highlight) << 35) | texture;
    }
};

// The longest axis of an instance's model matrix: how large it is, for the draw order.
float instanceExtent(const MeshInstance& instance);

// The batch a mesh draw goes to: alpha below 0.999 is transparent, and transparent meshes
// never cast shadows whatever the caller asks.
constexpr BatchKey meshBatchKey(Primitive primitive, float alpha, TextureId texture, bool castShadows,
                                std::uint8_t detail = 0, bool highlight = true) {
    const bool transparent = alpha < 0.999f;
    return {transparent, primitive, texture, castShadows && !transparent, detail, highlight};
}

struct Batch {
    BatchKey key;
    std::uint32_t first = 0;  // index into instances()
    std::uint32_t count = 0;
};

class MeshBatcher {
public:
    // Forgets the frame's draws; keeps every buffer's capacity so a steady frame allocates
    // nothing.
    void clear();
    void add(const BatchKey& key, const MeshInstance& instance);
    // Lays the instances out batch after batch in key order. Call once after the last add.
    void finalize();

    std::span<const Batch> batches() const { return batches_; }
    // Indices into batches() in the order the colour pass draws them: opaque batches by their
    // largest instance, smallest first, then the transparent ones in key order.
    std::span<const std::uint32_t> drawOrder() const { return drawOrder_; }
    // The colour pass's share, after finalize(): the batches in drawOrder() with only their
    // instances whose bounds reach into the view of `viewProj` (GL clip space), packed in
    // viewInstances() in the same order; batches left with none are dropped. What lies
    // wholly outside the view would only be transformed and clipped away; the shadow pass
    // still takes every caster from batches(), since one out of view can shade what is in it.
    void cullToView(const Mat4& viewProj);
    std::span<const Batch> viewBatches() const { return viewBatches_; }
    std::span<const MeshInstance> viewInstances() const { return viewPacked_; }
    // The shadow pass's share, after finalize(): the opaque shadow casters of batches(), in
    // that order, with only their instances whose bounds reach into the part x0..x1, y0..y1
    // (GL clip units) of the clip space of `lightViewProj` that the pass draws, packed in
    // shadowInstances(); batches left with none are dropped. A caster wholly outside would
    // only be transformed and cut away by the scissor. The pass ignores textures and the
    // highlight, and draws round primitives at their shadowDetailFor(), so neighbouring
    // batches of one primitive that share the pass's mesh become one (whose key is the
    // first's).
    void cullToShadow(const Mat4& lightViewProj, float x0, float y0, float x1, float y1);
    std::span<const Batch> shadowBatches() const { return shadowBatches_; }
    std::span<const MeshInstance> shadowInstances() const { return shadowPacked_; }
    std::span<const MeshInstance> instances() const { return packed_; }
    std::size_t instanceCount() const { return total_; }

private:
    struct Bucket {
        BatchKey key;
        std::vector<MeshInstance> items;
    };
    std::vector<Bucket> buckets_;                          // kept across frames
    std::unordered_map<std::uint64_t, std::uint32_t> index_;  // key code -> bucket
    std::uint64_t lastCode_ = ~std::uint64_t(0);
    std::uint32_t lastBucket_ = 0;
    std::vector<std::uint32_t> order_;
    std::vector<Batch> batches_;
    std::vector<std::uint32_t> drawOrder_;
    std::vector<float> batchExtent_;  // per batch: its largest instance's extent
    std::vector<std::pair<float, std::uint32_t>> sizeOrder_;  // scratch: (extent, item)
    std::vector<MeshInstance> packed_;
    // Appends the instances of batch `index` whose bounds are inside all six planes (unit
    // normals pointing in) to `packed`, and a batch for them to `out` unless there are none.
    void packInside(const float (&planes)[6][4], std::uint32_t index, std::vector<Batch>& out,
                    std::vector<MeshInstance>& packed) const;

    std::vector<Batch> viewBatches_;
    std::vector<MeshInstance> viewPacked_;
    std::vector<Batch> shadowBatches_;
    std::vector<MeshInstance> shadowPacked_;
    std::size_t total_ = 0;
};

}  // namespace sf::render
