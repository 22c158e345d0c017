#pragma once
// Ready-made inactive copies of a few templates, grouped by tag, handed out in rotation. A copy
// returns to its pool by being deactivated by its user; no copy is ever made on demand.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

namespace sf::game {

class PoolSystem : public Component {
public:
    struct Pool {
        std::string tag;
        Ref<Template> prefab;
        int32_t size = 0;
        static void describe(TypeBuilder<Pool>& t) {
            t.field<&Pool::tag>("tag");
            t.field<&Pool::prefab>("prefab");
            t.field<&Pool::size>("size", range(0, 10000));
        }
    };

    // The pool system callers use: the first one created that is still alive.
    // One per process: the game has one of each (see the README's list of what sessions share).
    static inline Ref<PoolSystem> instance;

    std::vector<Pool> pools;
    std::map<std::string, std::deque<Ref<SceneObject>>> poolDictionary;

    // An active copy moved under `parent` (nullptr: the scene root) keeping its world pose, or
    // nullptr when the tag has no pool or every copy is in use.
    SceneObject* SpawnFromPool(const std::string& tag, SceneObject* parent);

    void onCreated();

    static void describe(TypeBuilder<PoolSystem>& t) { t.field<&PoolSystem::pools>("pools"); }
};

class GameManager : public Component {
public:
    // One per process: the game has one of each (see the README's list of what sessions share).
    static inline Ref<GameManager> Instance;
    void onCreated();
};

}  // namespace sf::game
