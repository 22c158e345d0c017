#include <gtest/gtest.h>

#include "platform/scene/Runtime.h"
#include "production/StackSystem.h"

using namespace sf;
using namespace sf::game;

namespace {
// A pile whose marker starts at (1, 0, 2) with spacing x 10, y 100, z 1: offsets read as
// digits (column, layer, line).
struct Pile {
    Runtime rt;
    StackSO data;
    SceneObject* root = rt.createObject("Pile");
    SceneObject* marker = rt.createObject("Drop", root);
    StackSystem* stack = root->addComponent<StackSystem>();
    std::vector<Ref<SceneObject>> items;
    Pile(int x, int y) {
        data.x = 10;
        data.y = 100;
        data.z = 1;
        marker->setLocalPosition({1, 0, 2});
        stack->materialDropPos = marker;
        stack->stackData = &data;
        stack->_x = x;
        stack->_y = y;
        rt.frame(1 / 60.f);
    }
    Vec3 offset() const { return marker->localPosition() - Vec3{1, 0, 2}; }
    void add() {
        items.push_back(rt.createObject("Item"));
        stack->DropPointHandle();
    }
    void take() {
        items.pop_back();
        stack->SetTheStackPositonBack(items);
    }
};

struct Grid {
    int x, y;
    std::vector<Vec3> cells;  // offsets of cells 0.. (column*10, layer*100, line)
};
}  // namespace

TEST(StackSystem, FillsAndStepsBackCellByCell) {
    const Grid grids[] = {
        {1, 1, {{0, 0, 0}, {0, 0, 1}, {10, 0, 0}, {10, 0, 1}, {0, 100, 0}, {0, 100, 1}, {10, 100, 0}, {10, 100, 1}, {0, 200, 0}}},
        {0, 0, {{0, 0, 0}, {0, 100, 0}, {0, 200, 0}, {0, 300, 0}}},
        {3, 0, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 100, 0}, {0, 100, 1}}},
        {0, 2, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {0, 100, 0}, {10, 100, 0}}},
        {2, 1, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {10, 0, 0}, {10, 0, 1}, {10, 0, 2}, {0, 100, 0}, {0, 100, 1}}},
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(testing::Message() << "_x " << g.x << " _y " << g.y);
        Pile p(g.x, g.y);
        const int n = int(g.cells.size());
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(p.offset(), g.cells[size_t(k)]) << "filling, cell " << k;
            EXPECT_EQ((p.stack->CellPosition(k) - Vec3{1, 0, 2}), g.cells[size_t(k)]) << "cell table " << k;
            if (k + 1 < n) p.add();
        }
        // The marker stands on the last listed cell; step back through every cell to 0.
        for (int k = n - 2; k >= 0; --k) {
            p.take();
            EXPECT_EQ(p.offset(), g.cells[size_t(k)]) << "stepping back to cell " << k;
        }
        EXPECT_EQ(p.marker->localPosition(), p.stack->startPosOfDropPos);
        EXPECT_EQ(p.stack->line, 0);
        EXPECT_EQ(p.stack->column, 0);
    }
}

TEST(StackSystem, DefaultGridMatchesTheLayerTable) {
    Pile p(1, 1);
    for (int i = 0; i < 5; ++i) p.add();
    // Cell 5: layer 1, column 0, line 1.
    EXPECT_EQ(p.offset(), Vec3(0, 100, 1));
    EXPECT_EQ(p.stack->line, 1);
    EXPECT_EQ(p.stack->column, 0);
    p.take();
    EXPECT_EQ(p.offset(), Vec3(0, 100, 0));
    EXPECT_EQ(p.stack->height, 1);
    p.take();  // n = 3: the last cell of layer 0
    EXPECT_EQ(p.offset(), Vec3(10, 0, 1));
    EXPECT_EQ(p.stack->line, 1);
    EXPECT_EQ(p.stack->column, 1);
    // A new item lands on the freed cell and the marker goes on from there.
    p.add();
    EXPECT_EQ(p.offset(), Vec3(0, 100, 0));
    p.add();
    EXPECT_EQ(p.offset(), Vec3(0, 100, 1));
}

TEST(StackSystem, AnItemLaidBeforeTheFirstFrameKeepsCellZero) {
    Runtime rt;
    StackSO data;
    SceneObject* root = rt.createObject("Pile");
    SceneObject* marker = rt.createObject("Drop", root);
    marker->setLocalPosition({0, 0.5f, 0});
    auto* stack = root->addComponent<StackSystem>();
    stack->materialDropPos = marker;
    stack->stackData = &data;
    stack->DropPointHandle();  // before the pile's first frame
    rt.frame(1 / 60.f);
    EXPECT_EQ(stack->startPosOfDropPos, Vec3(0, 0.5f, 0));
    std::vector<Ref<SceneObject>> none;
    stack->SetTheStackPositonBack(none);
    EXPECT_EQ(marker->localPosition(), Vec3(0, 0.5f, 0));
}

// A pile whose designer left out the marker or the layout keeps its cell and moves nothing.
TEST(StackSystem, MissingLinksDoNothing) {
    Runtime rt;
    auto* stack = rt.createObject("Pile")->addComponent<StackSystem>();
    rt.frame(1 / 60.f);
    stack->DropPointHandle();  // neither link
    EXPECT_EQ(stack->line, 0);
    EXPECT_EQ(stack->column, 0);
    SceneObject* marker = rt.createObject("Drop");
    marker->setLocalPosition({1, 2, 3});
    stack->materialDropPos = Ref<SceneObject>(marker);
    stack->DropPointHandle();  // a marker but no layout
    EXPECT_EQ(marker->localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(stack->line, 0);
    EXPECT_EQ(stack->column, 0);
    std::vector<Ref<SceneObject>> none;
    stack->SetTheStackPositonBack(none);
    EXPECT_EQ(stack->line, 0);
    EXPECT_EQ(stack->column, 0);
    EXPECT_EQ(marker->localPosition(), Vec3(1, 2, 3));
}
