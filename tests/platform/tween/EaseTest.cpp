/*
 * Checks the easing curves by sampling easeValue: the ends first, then single points worked out by
 * hand, then the shape over thousands of small steps. The last test turns from values to names and
 * checks that the enumeration table, easeName and the reflected fields of TweenSettings agree on
 * them. The first test casts a plain index below kEaseCount to Ease, so it relies on the
 * enumerators running from 0 without gaps. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace sf {
namespace {

TEST(Ease, EveryCurveRunsFromZeroToOneWithoutAJumpAtTheEnds) {
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = Ease(i);
        SCOPED_TRACE(easeName(e));
        EXPECT_NEAR(easeValue(e, 0.f), 0.f, 1e-6f);
        EXPECT_NEAR(easeValue(e, 1.f), 1.f, 1e-6f);
        // A step of 0.00001 inside either end may move the value by at most 0.01. The circular
        // form 1 - sqrt(1 - t * t) still fits: at t = 0.99999 it is about 0.9955, which is 0.0045
        // short of 1.
        EXPECT_NEAR(easeValue(e, 1e-5f), 0.f, 0.01f);
        EXPECT_NEAR(easeValue(e, 1.f - 1e-5f), 1.f, 0.01f);  // Circ is steep there
        // Outside [0, 1] the curve holds its end values.
        EXPECT_EQ(easeValue(e, -0.5f), easeValue(e, 0.f));
        EXPECT_EQ(easeValue(e, 1.5f), easeValue(e, 1.f));
    }
}

TEST(Ease, CurvesMatchHandComputedValues) {
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.25f, 0.25f},          {Ease::InSine, 0.5f, 0.292893f},
        {Ease::OutSine, 0.5f, 0.707107f},      {Ease::InOutSine, 0.25f, 0.146447f},
        {Ease::InQuad, 0.5f, 0.25f},           {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},      {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},         {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},    {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},       {Ease::InOutQuart, 0.75f, 0.96875f},
        {Ease::InQuint, 0.5f, 0.03125f},       {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},  {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},       {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 0.133975f},       {Ease::OutCirc, 0.5f, 0.866025f},
        {Ease::InOutCirc, 0.25f, 0.0669873f},  {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},     {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InElastic, 0.5f, -0.015625f},   {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InBounce, 0.5f, 0.234375f},     {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InOutBounce, 0.25f, 0.1171875f}, {Ease::InOutFlash, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(easeName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(easeValue(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(Ease, PlainCurvesRiseMonotonicallyAndTheOthersLeaveTheStraightRange) {
    const Ease monotonic[] = {Ease::Linear,    Ease::InSine,    Ease::OutSine,    Ease::InOutSine,
                              Ease::InQuad,    Ease::OutQuad,   Ease::InOutQuad,  Ease::InCubic,
                              Ease::OutCubic,  Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
                              Ease::InOutQuart, Ease::InQuint,  Ease::OutQuint,   Ease::InOutQuint,
                              Ease::InExpo,    Ease::OutExpo,   Ease::InOutExpo,  Ease::InCirc,
                              Ease::OutCirc,   Ease::InOutCirc};
    for (Ease e : monotonic) {
        SCOPED_TRACE(easeName(e));
        float prev = easeValue(e, 0);
        for (int i = 1; i <= 2000; ++i) {
            float v = easeValue(e, float(i) / 2000);
            // Equal neighbours pass, because rounding can give two close samples on a flat stretch
            // the same value; only a fall fails.
            ASSERT_GE(v, prev) << "at step " << i;
            prev = v;
        }
    }
    auto range = [](Ease e) {
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i <= 2000; ++i) {
            float v = easeValue(e, float(i) / 2000);
            lo = std::min(lo, v), hi = std::max(hi, v);
        }
        return std::pair{lo, hi};
    };
    // The midpoint is one of the samples, and the table above puts InBack at -0.0877 and InElastic
    // at -0.0156 there, so both already pass these limits.
    EXPECT_LT(range(Ease::InBack).first, -0.05f);
    EXPECT_GT(range(Ease::OutBack).second, 1.05f);
    EXPECT_LT(range(Ease::InElastic).first, -0.01f);
    EXPECT_GT(range(Ease::OutElastic).second, 1.01f);
    // Bounces stay inside the range.
    EXPECT_GE(range(Ease::OutBounce).first, 0.f);
    EXPECT_LE(range(Ease::OutBounce).second, 1.f + 1e-6f);
}

TEST(Ease, InOutFlashBlinksThreeTimesAndStaysOn) {
    // Count arrivals at "on" (near 1) and returns to "off" (near 0) along the curve.
    int ons = 0, offs = 0;
    // The flag gives the count two thresholds: once on, the curve must drop below 0.02 before
    // another arrival counts, so wobbling around 0.98 adds nothing. Three arrivals with two
    // returns between them leave it on at the end.
    bool on = false;
    for (int i = 1; i <= 4000; ++i) {
        float v = easeValue(Ease::InOutFlash, float(i) / 4000);
        if (!on && v > 0.98f) on = true, ++ons;
        if (on && v < 0.02f) on = false, ++offs;
    }
    EXPECT_EQ(ons, 3);
    EXPECT_EQ(offs, 2);
    EXPECT_TRUE(on);
}

TEST(Ease, NamesAreUniqueAndReachableFromContentFields) {
    auto values = EnumNames<Ease>::values();
    ASSERT_EQ(int(values.size()), kEaseCount);
    std::set<std::string> names;
    for (auto& [name, value] : values) {
        EXPECT_EQ(name, easeName(Ease(value)));
        names.insert(name);
    }
    // A name used twice would collapse in the set and make it smaller than kEaseCount.
    EXPECT_EQ(int(names.size()), kEaseCount);

    // The settings record is what content sets: its "ease" field is an enumeration by name.
    const TypeInfo& t = typeOf<TweenSettings>();
    const FieldInfo* f = t.field("ease");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->type->kind, FieldKind::Enum);
    int v = -1;
    ASSERT_TRUE(f->type->enumInfo->valueOf("InOutFlash", v));
    EXPECT_EQ(Ease(v), Ease::InOutFlash);
    const FieldInfo* loopType = t.field("loopType");
    ASSERT_NE(loopType, nullptr);
    // The variable still holds the ease looked up before, so the lookup has to succeed before the
    // value is compared.
    ASSERT_TRUE(loopType->type->enumInfo->valueOf("Yoyo", v));
    EXPECT_EQ(LoopType(v), LoopType::Yoyo);
    EXPECT_EQ(std::string(easeName(kDefaultEase)), "OutQuad");
}

}  // namespace
}  // namespace sf
