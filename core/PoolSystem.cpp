/*
 * Builds pools of copies at creation and then recycles them by rotating one queue per tag; a
 * second component sets the frame pacing and keeps one persistent instance of itself.
 */
#include "core/PoolSystem.h"

#include <cstdio>

#include "platform/scene/Runtime.h"

namespace sf::game {

void PoolSystem::onCreated() {
    if (!instance) instance = this;
    poolDictionary.clear();
    for (const Pool& p : pools) {
        if (poolDictionary.count(p.tag)) {
            // A designer fault: the pools listed before this entry stay usable.
            std::fprintf(stderr, "PoolSystem on %s: a pool with tag \"%s\" exists already\n", object().path().c_str(),
                         p.tag.c_str());
            return;
        }
        std::deque<Ref<SceneObject>> queue;
        const Template* t = p.prefab.get();
        // A missing template or a size of 0 still registers the tag, with an empty queue that
        // yields nullptr later.
        for (int i = 0; t && i < p.size; ++i) {
            SceneObject* copy = runtime().instantiate(*t, &object());
            copy->setActive(false);
            queue.push_back(copy);
        }
        poolDictionary[p.tag] = std::move(queue);
    }
}

SceneObject* PoolSystem::SpawnFromPool(const std::string& tag, SceneObject* parent) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) return nullptr;
    auto& queue = it->second;
    // Looks at each entry at most once per call: with A busy in A, B, C, B is returned and the
    // queue becomes C, A, B.
    for (size_t n = queue.size(); n > 0; --n) {
        Ref<SceneObject> ref = queue.front();
        queue.pop_front();
        queue.push_back(ref);
        SceneObject* o = ref.get();
        if (!o || o->activeInHierarchy()) continue;  // in use (or destroyed with its parent)
        // Moved while still inactive, so it does not become active under the pool's own object.
        o->setParent(parent, true);
        o->setActive(true);
        return o;
    }
    return nullptr;
}

void GameManager::onCreated() {
    runtime().setVSync(false);
    runtime().setTargetFrameRate(60);
    // The frame settings above are applied even by a duplicate, which then destroys its own
    // object.
    if (Instance) {
        runtime().destroy(&object());
    } else {
        Instance = this;
        object().markPersistent();
    }
    setLogEnabled(false);
}

}  // namespace sf::game
