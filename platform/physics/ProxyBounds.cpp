#include "platform/physics/ProxyBounds.h"

namespace sf::physics::detail {

bool setProxyBounds(btDbvtBroadphase& broadphase, btBroadphaseProxy* proxy, const btVector3& aabbMin,
                    const btVector3& aabbMax, btDispatcher* dispatcher, bool held) {
    auto* p = static_cast<btDbvtProxy*>(proxy);
    if (p->stage == btDbvtBroadphase::STAGECOUNT) {
        broadphase.setAabb(proxy, aabbMin, aabbMax, dispatcher);
        return false;
    }
    if (!held) {
        // Bullet's own tests, from its header: in the dynamic set, the leaf met ("moving", not
        // "teleporting") and holding the bounds (so its tree update returns at once). A NaN
        // fails them here as there.
        const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
        const btDbvtVolume& leaf = p->leaf->volume;
        if (!Intersect(leaf, bounds) || !leaf.Contain(bounds)) {
            broadphase.setAabb(proxy, aabbMin, aabbMax, dispatcher);
            return false;
        }
    }
    ++broadphase.m_updates_call;
    // Out of its stage's doubly linked list...
    btDbvtProxy*& from = broadphase.m_stageRoots[p->stage];
    if (p->links[0])
        p->links[0]->links[1] = p->links[1];
    else
        from = p->links[1];
    if (p->links[1]) p->links[1]->links[0] = p->links[0];
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    // ...and in at the head of the current one's.
    p->stage = broadphase.m_stageCurrent;
    btDbvtProxy*& to = broadphase.m_stageRoots[broadphase.m_stageCurrent];
    p->links[0] = nullptr;
    p->links[1] = to;
    if (to) to->links[0] = p;
    to = p;
    return true;
}

}  // namespace sf::physics::detail
