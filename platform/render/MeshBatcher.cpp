/*
 * Groups mesh instances by key so that each group can be drawn as one batch, then derives culled
 * lists for the view and for a shadow map. add() collects instances into buckets, and finalize()
 * flattens the buckets into one packed array with batches as ranges into it. cullToView() and
 * cullToShadow() read those results, so they must follow finalize(); each copies the surviving
 * instances into its own array with its own ranges. clear() empties the collected instances before
 * the next round.
 */
#include "platform/render/MeshBatcher.h"

#include <algorithm>
#include <cmath>

#include "platform/render/PrimitiveMesh.h"

namespace sf::render {

float instanceExtent(const MeshInstance& instance) {
    float longest = 0;
    // Columns are compared by squared length, so one square root at the end is enough: lengths 1,
    // 3 and 2 give 3.
    for (int c = 0; c < 3; ++c) {
        const float* m = instance.model + c * 4;
        longest = std::max(longest, m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    }
    return std::sqrt(longest);
}

void MeshBatcher::clear() {
    // The buckets themselves stay, because index_ and lastBucket_ refer to them by position. A key
    // used again finds its old bucket, and finalize() skips those left empty.
    for (Bucket& b : buckets_) b.items.clear();
    batches_.clear();
    packed_.clear();
    total_ = 0;
}

void MeshBatcher::add(const BatchKey& key, const MeshInstance& instance) {
    std::uint64_t code = key.code();
    // Consecutive draws usually share a key (a stack of notes, a row of shelves).
    if (code != lastCode_) {
        auto it = index_.find(code);
        if (it == index_.end()) {
            it = index_.emplace(code, static_cast<std::uint32_t>(buckets_.size())).first;
            buckets_.push_back({key, {}});
        }
        lastCode_ = code;
        lastBucket_ = it->second;
    }
    buckets_[lastBucket_].items.push_back(instance);
    ++total_;
}

void MeshBatcher::finalize() {
    order_.clear();
    for (std::uint32_t i = 0; i < buckets_.size(); ++i)
        if (!buckets_[i].items.empty()) order_.push_back(i);
    // Key order makes the layout independent of which key was added first, and cullToShadow()
    // relies on it to put opaque batches ahead of transparent ones.
    std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return buckets_[a].key.code() < buckets_[b].key.code();
    });
    batches_.clear();
    batchExtent_.clear();
    packed_.clear();
    packed_.reserve(total_);
    for (std::uint32_t i : order_) {
        const Bucket& b = buckets_[i];
        batches_.push_back({b.key, static_cast<std::uint32_t>(packed_.size()),
                            static_cast<std::uint32_t>(b.items.size())});
        if (b.key.transparent) {
            // Blended in call order: what was drawn later stays on top.
            packed_.insert(packed_.end(), b.items.begin(), b.items.end());
            // A placeholder that keeps batchExtent_ parallel to batches_; the draw order never
            // compares it.
            batchExtent_.push_back(0);
            continue;
        }
        sizeOrder_.clear();
        for (std::uint32_t k = 0; k < b.items.size(); ++k) sizeOrder_.emplace_back(instanceExtent(b.items[k]), k);
        // Ties keep call order, so a frame lays out the same way every time.
        std::stable_sort(sizeOrder_.begin(), sizeOrder_.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& [extent, k] : sizeOrder_) packed_.push_back(b.items[k]);
        // The sizes ascend, so the last one is the largest in the batch.
        batchExtent_.push_back(sizeOrder_.back().first);
    }
    drawOrder_.clear();
    for (std::uint32_t i = 0; i < batches_.size(); ++i) drawOrder_.push_back(i);
    // Opaque batches come first, ordered by their largest instance from small to large.
    // Transparent ones compare equal to each other, so the stable sort leaves them in key order.
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(), [this](std::uint32_t a, std::uint32_t b) {
        const bool ta = batches_[a].key.transparent, tb = batches_[b].key.transparent;
        if (ta != tb) return tb;
        return !ta && batchExtent_[a] < batchExtent_[b];
    });
}

}  // namespace sf::render

namespace sf::render {

namespace {

// Scales a plane to a unit normal, so a distance compares with a radius in world units.
void unitPlane(float (&p)[4]) {
    const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    // A plane with no normal is left unscaled, which avoids dividing by zero.
    if (len > 0)
        for (float& v : p) v /= len;
}

}  // namespace

// Appends the instances of one batch that may touch the volume and records them as a new range of
// `packed`. The test is conservative: an instance is dropped only when its bounding ball lies
// wholly behind one plane, so some that are just outside a corner stay.
void MeshBatcher::packInside(const float (&planes)[6][4], std::uint32_t index, std::vector<Batch>& out,
                             std::vector<MeshInstance>& packed) const {
    const Batch& b = batches_[index];
    const auto first = static_cast<std::uint32_t>(packed.size());
    for (std::uint32_t i = b.first; i < b.first + b.count; ++i) {
        const MeshInstance& inst = packed_[i];
        const float* m = inst.model;
        // Every unit primitive fits in [-0.5, 0.5] x [-1, 1] x [-0.5, 0.5]: its corners
        // are at most this far from the centre.
        auto len = [m](int c) { return std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]); };
        // The half extents along the three columns are added up, which no corner can exceed even
        // if the columns are skewed. Column lengths 2, 1 and 4 give 1 + 1 + 2 = 4.
        const float radius = 0.5f * len(0) + len(1) + 0.5f * len(2);
        bool inside = true;
        for (const auto& p : planes)
            if (p[0] * m[12] + p[1] * m[13] + p[2] * m[14] + p[3] < -radius) {
                inside = false;
                break;
            }
        if (inside) packed.push_back(inst);
    }
    const auto count = static_cast<std::uint32_t>(packed.size()) - first;
    // A batch with no survivors gets no entry, so every range in `out` has at least one instance.
    if (count) out.push_back({b.key, first, count});
}

void MeshBatcher::cullToView(const Mat4& viewProj) {
    // The six planes of the view as rows of the matrix (w +- x, w +- y, w +- z).
    float planes[6][4];
    for (int k = 0; k < 3; ++k)
        for (int sign = 0; sign < 2; ++sign) {
            float(&p)[4] = planes[k * 2 + sign];
            for (int c = 0; c < 4; ++c) p[c] = viewProj.at(3, c) + (sign ? -1.f : 1.f) * viewProj.at(k, c);
            unitPlane(p);
        }
    viewBatches_.clear();
    viewPacked_.clear();
    // Walking drawOrder_ carries the order chosen in finalize() over to the culled batches.
    for (const std::uint32_t index : drawOrder_) packInside(planes, index, viewBatches_, viewPacked_);
}

void MeshBatcher::cullToShadow(const Mat4& lightViewProj, float x0, float y0, float x1, float y1) {
    // x >= x0 w, x <= x1 w, the same for y, and -w <= z <= w.
    float planes[6][4];
    // The bounds are in clip space after division by w, so -1, -1, 1, 1 covers the whole map and a
    // smaller rectangle keeps only casters reaching that part.
    const float lows[2] = {x0, y0}, highs[2] = {x1, y1};
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 4; ++c) {
            planes[k * 2][c] = lightViewProj.at(k, c) - lows[k] * lightViewProj.at(3, c);
            planes[k * 2 + 1][c] = highs[k] * lightViewProj.at(3, c) - lightViewProj.at(k, c);
        }
    for (int c = 0; c < 4; ++c) {
        planes[4][c] = lightViewProj.at(3, c) + lightViewProj.at(2, c);
        planes[5][c] = lightViewProj.at(3, c) - lightViewProj.at(2, c);
    }
    for (auto& p : planes) unitPlane(p);
    shadowBatches_.clear();
    shadowPacked_.clear();
    for (std::uint32_t index = 0; index < batches_.size(); ++index) {
        const BatchKey& key = batches_[index].key;
        if (key.transparent) break;  // sorted: opaque first
        if (!key.castsShadow) continue;
        const std::size_t before = shadowBatches_.size();
        packInside(planes, index, shadowBatches_, shadowPacked_);
        // packInside() adds at most one batch, so a larger size means the new one sits right
        // behind the one at before - 1.
        if (before > 0 && shadowBatches_.size() > before) {
            Batch& last = shadowBatches_[before - 1];
            const Batch& added = shadowBatches_.back();
            auto shadowDetail = [](const BatchKey& k) {
                return primitiveDetailLevels(k.primitive) > 1 ? shadowDetailFor(k.detail) : k.detail;
            };
            // Batches differing only in other key fields are joined, as are detail levels that map
            // to the same shadow detail. The joined batch keeps the first key, so its remaining
            // fields needn't match every instance in it.
            if (last.key.primitive == added.key.primitive && shadowDetail(last.key) == shadowDetail(added.key)) {
                // Ranges 0-2 and 3-4 become one batch with first 0 and count 5.
                last.count += added.count;  // packed right after it
                shadowBatches_.pop_back();
            }
        }
    }
}

}  // namespace sf::render
