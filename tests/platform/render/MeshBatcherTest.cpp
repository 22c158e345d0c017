#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/render/MeshBatcher.h"

using namespace sf::render;

namespace {

MeshInstance tagged(float tag) {
    MeshInstance m{};
    m.model[12] = tag;  // x translation doubles as an id
    return m;
}

struct Add {
    BatchKey key;
    float tag;
};

TEST(MeshBatcher, GroupsByKeyInOrderOpaqueFirst) {
    const BatchKey box{false, Primitive::Box, 0};
    const BatchKey boxTex{false, Primitive::Box, 7};
    const BatchKey sphere{false, Primitive::Sphere, 0};
    const BatchKey coarseSphere{false, Primitive::Sphere, 0, true, 1};
    const BatchKey glass{true, Primitive::Box, 0};
    // Interleaved draws, a transparent one first of all.
    const std::vector<Add> adds = {{glass, 1},  {coarseSphere, 10}, {sphere, 2}, {box, 3},  {boxTex, 4}, {box, 5},
                                   {sphere, 6}, {box, 7},           {glass, 8},  {boxTex, 9}};
    MeshBatcher b;
    for (const Add& a : adds) b.add(a.key, tagged(a.tag));
    b.finalize();

    struct Expected {
        BatchKey key;
        std::vector<float> tags;  // draw order kept inside a batch
    };
    const std::vector<Expected> expected = {
        {box, {3, 5, 7}}, {boxTex, {4, 9}}, {sphere, {2, 6}}, {coarseSphere, {10}}, {glass, {1, 8}}};
    ASSERT_EQ(b.batches().size(), expected.size());
    ASSERT_EQ(b.instances().size(), adds.size());
    EXPECT_EQ(b.instanceCount(), adds.size());
    uint32_t next = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Batch& batch = b.batches()[i];
        EXPECT_EQ(batch.key, expected[i].key) << "batch " << i;
        EXPECT_EQ(batch.first, next) << "batches must be contiguous";
        ASSERT_EQ(batch.count, expected[i].tags.size());
        for (uint32_t k = 0; k < batch.count; ++k)
            EXPECT_EQ(b.instances()[batch.first + k].model[12], expected[i].tags[k]) << "batch " << i;
        next += batch.count;
    }
}

TEST(MeshBatcher, ClearStartsAFreshFrameAndDropsEmptyGroups) {
    MeshBatcher b;
    b.add({false, Primitive::Box, 0}, tagged(1));
    b.add({false, Primitive::Capsule, 0}, tagged(2));
    b.finalize();
    ASSERT_EQ(b.batches().size(), 2u);

    b.clear();
    EXPECT_EQ(b.instanceCount(), 0u);
    // Same key as the last add of the previous frame: the fast path must not skip the reset.
    b.add({false, Primitive::Capsule, 0}, tagged(3));
    b.finalize();
    ASSERT_EQ(b.batches().size(), 1u);
    EXPECT_EQ(b.batches()[0].key.primitive, Primitive::Capsule);
    EXPECT_EQ(b.batches()[0].count, 1u);
    EXPECT_EQ(b.instances()[0].model[12], 3.f);

    b.clear();
    b.finalize();
    EXPECT_TRUE(b.batches().empty());
    EXPECT_TRUE(b.instances().empty());
}

TEST(MeshBatcher, ManyInstancesOfOneKeyMakeOneBatch) {
    MeshBatcher b;
    for (int i = 0; i < 5000; ++i) b.add({false, Primitive::Box, 3}, tagged(static_cast<float>(i)));
    b.finalize();
    ASSERT_EQ(b.batches().size(), 1u);
    EXPECT_EQ(b.batches()[0].count, 5000u);
    EXPECT_EQ(b.instances()[4999].model[12], 4999.f);
}

// A mesh that casts no shadow gets its own opaque batch, after the casters, so the shadow
// pass can leave it out; transparent meshes never cast, whatever was asked.
TEST(MeshBatcher, ShadowSwitchSplitsOpaqueBatches) {
    struct Case {
        float alpha;
        bool asked;
        bool transparent, casts;
    };
    for (const Case& c : {Case{1.f, true, false, true}, Case{1.f, false, false, false},
                          Case{0.5f, true, true, false}, Case{0.5f, false, true, false}}) {
        const BatchKey k = meshBatchKey(Primitive::Box, c.alpha, 4, c.asked);
        EXPECT_EQ(k.transparent, c.transparent) << c.alpha << " " << c.asked;
        EXPECT_EQ(k.castsShadow, c.casts) << c.alpha << " " << c.asked;
        EXPECT_EQ(k.texture, 4u);
    }
    MeshBatcher b;
    b.add(meshBatchKey(Primitive::Sphere, 1, 0, false), tagged(1));
    b.add(meshBatchKey(Primitive::Sphere, 1, 0, true), tagged(2));
    b.add(meshBatchKey(Primitive::Box, 0.5f, 0, true), tagged(3));
    b.add(meshBatchKey(Primitive::Sphere, 1, 0, false), tagged(4));
    b.add(meshBatchKey(Primitive::Plane, 1, 0, true), tagged(5));
    b.finalize();
    ASSERT_EQ(b.batches().size(), 4u);
    EXPECT_EQ(b.batches()[0].key.primitive, Primitive::Sphere);
    EXPECT_TRUE(b.batches()[0].key.castsShadow);
    EXPECT_EQ(b.batches()[1].key.primitive, Primitive::Plane);
    EXPECT_FALSE(b.batches()[2].key.castsShadow);
    EXPECT_FALSE(b.batches()[2].key.transparent);
    EXPECT_EQ(b.batches()[2].count, 2u);
    EXPECT_TRUE(b.batches()[3].key.transparent);
}

// Opaque instances go small before large, within a batch and across batches, so a floor
// drawn first in the scene still comes after what stands on it; transparent ones keep call
// order, as blending needs.
TEST(MeshBatcher, OpaqueDrawsGoSmallBeforeLargeTransparentKeepCallOrder) {
    // tag, and the scale of the three axes (the largest one counts).
    struct Draw {
        BatchKey key;
        float tag;
        float sx, sy, sz;
    };
    const BatchKey box{false, Primitive::Box, 0}, sphere{false, Primitive::Sphere, 0}, glass{true, Primitive::Box, 0};
    const std::vector<Draw> draws = {
        {box, 1, 30, 0.2f, 30},  // the floor, first in the scene
        {box, 2, 1, 2, 1},      {sphere, 3, 0.5f, 0.5f, 0.5f}, {glass, 4, 9, 9, 9}, {box, 5, 0.5f, 0.5f, 3},
        {box, 6, 2, 1, 1},      {glass, 7, 1, 1, 1},           {sphere, 8, 0.4f, 0.4f, 0.4f}};
    MeshBatcher b;
    for (const Draw& d : draws) {
        MeshInstance m = tagged(d.tag);
        m.model[0] = d.sx;
        m.model[5] = d.sy;
        m.model[10] = d.sz;
        b.add(d.key, m);
    }
    b.finalize();

    // Batch by batch in key order; equal sizes (2 and 6) keep call order.
    const std::vector<std::vector<float>> expected = {{2, 6, 5, 1}, {8, 3}, {4, 7}};
    ASSERT_EQ(b.batches().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Batch& batch = b.batches()[i];
        ASSERT_EQ(batch.count, expected[i].size());
        for (uint32_t k = 0; k < batch.count; ++k)
            EXPECT_EQ(b.instances()[batch.first + k].model[12], expected[i][k]) << "batch " << i << " place " << k;
    }
    // The spheres' largest is smaller than the floor's batch: they are drawn first.
    const std::vector<uint32_t> order(b.drawOrder().begin(), b.drawOrder().end());
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 0, 2}));
}

// The colour pass keeps the instances whose bounds reach into the view, in draw order, and
// drops batches left empty; the shadow pass's batches keep everything.
TEST(MeshBatcher, ColourPassKeepsWhatReachesIntoTheView) {
    // Looking down -z from the origin at a 10 x 10 box of view, 1 to 50 units deep.
    const sf::Mat4 viewProj = sf::Mat4::orthographic(-5, 5, -5, 5, 1, 50) *
                              sf::Mat4::lookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    struct Draw {
        BatchKey key;
        float tag;
        sf::Vec3 at;
        float scale;
    };
    const BatchKey box{false, Primitive::Box, 0}, sphere{false, Primitive::Sphere, 0}, glass{true, Primitive::Box, 0};
    const std::vector<Draw> draws = {
        {box, 1, {0, 0, -10}, 1},      // in the middle
        {box, 2, {20, 0, -10}, 1},     // far to the right
        {box, 3, {5.4f, 0, -10}, 1},   // its centre outside, its left half inside
        {box, 4, {0, 5.9f, -10}, 1},   // above, but reaching down into the view by its height
        {box, 5, {0, 0, 5}, 1},        // behind the eye
        {box, 6, {0, 0, -60}, 20},     // beyond the far plane, but large enough to reach into it
        {sphere, 7, {0, -30, -10}, 1}, // the only sphere, far below: its batch goes
        {glass, 8, {-5.3f, 0, -10}, 1},
        {glass, 9, {-7.5f, 0, -10}, 1},  // left, farther than its bounds reach
    };
    MeshBatcher b;
    for (const Draw& d : draws) {
        MeshInstance m = tagged(0);
        m.model[0] = m.model[5] = m.model[10] = d.scale;
        m.model[12] = d.at.x;
        m.model[13] = d.at.y;
        m.model[14] = d.at.z;
        m.model[15] = 1;
        m.color[0] = d.tag;  // the translation is taken; the colour carries the id
        b.add(d.key, m);
    }
    b.finalize();
    b.cullToView(viewProj);

    ASSERT_EQ(b.viewBatches().size(), 2u);
    const std::vector<std::vector<float>> expected = {{1, 3, 4, 6}, {8}};
    uint32_t next = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Batch& batch = b.viewBatches()[i];
        EXPECT_EQ(batch.key.transparent, i == 1);
        EXPECT_EQ(batch.first, next);
        std::vector<float> tags;
        for (uint32_t k = 0; k < batch.count; ++k) tags.push_back(b.viewInstances()[batch.first + k].color[0]);
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(tags, expected[i]) << "batch " << i;
        next += batch.count;
    }
    EXPECT_EQ(b.instances().size(), draws.size()) << "the shadow pass still sees every caster";
}

// The shadow pass keeps the opaque casters whose bounds reach into the drawn part of the map,
// and draws batches that differ only by texture, highlight or a level of detail that the pass
// draws alike as one.
TEST(MeshBatcher, ShadowPassKeepsTheCastersThatReachTheDrawnRegion) {
    // A light looking straight down on 20 x 20 units; the pass draws the middle 10 x 10.
    const sf::Mat4 lightViewProj = sf::Mat4::orthographic(-10, 10, -10, 10, 0, 20) *
                                   sf::Mat4::lookAt({0, 10, 0}, {0, 0, 0}, {0, 0, 1});
    struct Draw {
        BatchKey key;
        float tag;
        sf::Vec3 at;
    };
    const BatchKey box{false, Primitive::Box, 0}, texturedBox{false, Primitive::Box, 7};
    const BatchKey matteBox{false, Primitive::Box, 0, true, 0, false}, sphere{false, Primitive::Sphere, 0};
    const BatchKey nonCaster{false, Primitive::Box, 0, false}, glass{true, Primitive::Box, 0};
    // 24 segments on screen, 16 in the shadow map like the 32 of a finer sphere.
    const BatchKey coarserSphere{false, Primitive::Sphere, 0, true, 1};
    const std::vector<Draw> draws = {
        {box, 1, {0, 0, 0}},            // in the middle
        {box, 2, {8, 0, 0}},            // outside to one side
        {box, 3, {5.4f, 0, 0}},         // its centre outside, its bounds reaching in
        {box, 4, {0, 0, -7.5f}},        // outside, farther than its bounds reach
        {texturedBox, 5, {1, 0, 1}},    // the same mesh as the boxes in the pass
        {matteBox, 6, {-2, 0, 0}},
        {sphere, 7, {0, 0, 3}},
        {sphere, 8, {0, 0, 9}},
        {coarserSphere, 11, {0, 0, -3}},
        {nonCaster, 9, {0, 0, 0}},
        {glass, 10, {0, 0, 0}},
    };
    MeshBatcher b;
    for (const Draw& d : draws) {
        MeshInstance m = tagged(0);
        m.model[0] = m.model[5] = m.model[10] = m.model[15] = 1;
        m.model[12] = d.at.x;
        m.model[13] = d.at.y;
        m.model[14] = d.at.z;
        m.color[0] = d.tag;
        b.add(d.key, m);
    }
    b.finalize();
    b.cullToShadow(lightViewProj, -0.5f, -0.5f, 0.5f, 0.5f);

    const std::vector<std::pair<Primitive, std::vector<float>>> expected = {{Primitive::Box, {1, 3, 5, 6}},
                                                                            {Primitive::Sphere, {7, 11}}};
    ASSERT_EQ(b.shadowBatches().size(), expected.size());
    uint32_t next = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Batch& batch = b.shadowBatches()[i];
        EXPECT_EQ(batch.key.primitive, expected[i].first);
        EXPECT_TRUE(batch.key.castsShadow);
        EXPECT_EQ(batch.first, next);
        std::vector<float> tags;
        for (uint32_t k = 0; k < batch.count; ++k) tags.push_back(b.shadowInstances()[batch.first + k].color[0]);
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(tags, expected[i].second) << "batch " << i;
        next += batch.count;
    }
    EXPECT_EQ(b.shadowInstances().size(), next);
}

}  // namespace
