/*
 * Describes itself to the runtime by string names: each component, asset and nested struct here
 * hands its members to a TypeBuilder in describe(), and registerTestTypes() touches the top-level
 * types. Between them the fields cover plain values, an enum, references, lists and event calls.
 * At run time Roller's timer and routine both draw from the runtime's one random generator, so the
 * order in which they run decides which number each of them gets.
 */
#pragma once
// Component and asset types that the content tests load by name.
#include "platform/scene/Runtime.h"
#include "platform/scene/Template.h"

namespace sf::test {

enum class Flavour : int32_t { Plain = 0, Salty = 1, Sweet = 2 };
}  // namespace sf::test

// The specialization has to stand in a namespace that encloses sf, which sf::test does not, so
// that namespace is closed above and opened again below. It also has to come before Probe, whose
// describe() registers a Flavour field.
template <>
struct sf::EnumNames<sf::test::Flavour> {
    static std::vector<std::pair<std::string, int>> values() { return {{"Plain", 0}, {"Salty", 1}, {"Sweet", 2}}; }
};

namespace sf::test {

struct Slot {
    std::string label;
    int32_t size = 0;
    Ref<SceneObject> anchor;
    static void describe(TypeBuilder<Slot>& t) {
        t.field<&Slot::label>("label");
        t.field<&Slot::size>("size");
        t.field<&Slot::anchor>("anchor");
    }
};

class SpacingAsset : public Asset {
public:
    float gap = 1;
    Vec3 offset;
    Ref<SpacingAsset> next;
    static void describe(TypeBuilder<SpacingAsset>& t) {
        t.field<&SpacingAsset::gap>("gap");
        t.field<&SpacingAsset::offset>("offset");
        t.field<&SpacingAsset::next>("next");
    }
};

class Probe : public Component {
public:
    int32_t count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vec3 target;
    Color tint;
    Flavour flavour = Flavour::Plain;
    Ref<SceneObject> other;
    Ref<Probe> peer;
    Ref<Template> prefab;
    Ref<SpacingAsset> spacing;
    std::vector<Ref<SceneObject>> items;
    std::vector<Slot> slots;
    EventList onPoke;
    int32_t copies = 0;   // a count with a range of its own
    std::string picture;  // a file in the content folder

    // Not registered in describe(), so it is reachable from C++ only, and Bump() is what changes
    // it.
    int32_t bumps = 0;
    static void describe(TypeBuilder<Probe>& t) {
        t.field<&Probe::count>("count");
        t.field<&Probe::speed>("speed");
        t.field<&Probe::flag>("flag");
        t.field<&Probe::label>("label");
        t.field<&Probe::target>("target");
        t.field<&Probe::tint>("tint");
        t.field<&Probe::flavour>("flavour");
        t.field<&Probe::other>("other");
        t.field<&Probe::peer>("peer");
        t.field<&Probe::prefab>("prefab");
        t.field<&Probe::spacing>("spacing");
        t.field<&Probe::items>("items");
        t.field<&Probe::slots>("slots");
        t.field<&Probe::onPoke>("onPoke");
        t.field<&Probe::copies>("copies", range(0, 100));
        t.field<&Probe::picture>("picture", contentFile());
        t.operation<&Probe::Bump>("Bump");
        t.operation<&Probe::AddCount>("AddCount");
    }
    void Bump() { ++bumps; }
    void AddCount(int n) { count += n; }
};

// Rolls the run's random numbers every frame and traces them, with a routine and a timer,
// so that a run's trace depends on the seed, the frame order and the input script.
class Roller : public Component {
public:
    int32_t rolls = 0;
    static void describe(TypeBuilder<Roller>& t) {
        t.field<&Roller::rolls>("rolls");
        t.operation<&Roller::Roll>("Roll");
    }
    void onFirstFrame() {
        // Both start here, so neither draws a random number before the first frame. "Roll" must
        // match the operation name given in describe().
        startRoutine(Loop());
        invokeRepeating("Roll", 0.25f, 0.5f);
    }
    void onFrame() {
        Vec2 s = runtime().input().stick;
        // Stick y becomes world z and height is untouched. A stick of {1, 0} moves the object one
        // unit per second along x.
        if (runtime().input().stickOverride) object().setPosition(object().position() + Vec3{s.x, 0, s.y} * runtime().deltaTime());
    }
    void Roll() {
        ++rolls;
        runtime().trace().record("event", {{"name", std::string("Roll")}, {"value", int64_t(runtime().random().range(0, 100))}});
    }
    // Never finishes by itself. The co_await in each pass is what hands control back to the frame.
    Routine Loop() {
        for (;;) {
            co_await seconds(runtime().random().range(0.1f, 0.3f));
            runtime().trace().record("event", {{"name", std::string("Tick")}, {"position", object().position()}});
        }
    }
};


inline void registerTestTypes() {
    typeOf<Probe>();
    typeOf<SpacingAsset>();
    typeOf<Roller>();
}

}  // namespace sf::test

