#pragma once
// Navigation for one runtime: owns the NavMesh and the Crowd. The mesh is built from the
// active NavSurface / NavObstacle components when a scene is loaded, and rebuilt once in the
// next navigation step after any of them is activated or deactivated. The navigation step
// moves every active NavAgent and writes the result into its object's transform.
#include <memory>
#include <vector>

#include "platform/nav/Crowd.h"
#include "platform/nav/NavMesh.h"
#include "platform/scene/Runtime.h"

namespace sf {

class NavAgent;

class NavSystem : public RuntimeSystem {
public:
    explicit NavSystem(Runtime& rt, const nav::NavMeshSettings& settings = {},
                       const nav::CrowdSettings& crowd = {});
    ~NavSystem() override;

    nav::NavMesh& mesh() { return mesh_; }
    nav::Crowd& crowd() { return crowd_; }

    void markDirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    // Rebuilds the mesh from the scene's active shapes now. False if the build failed (the
    // previous mesh stays).
    bool rebuild();

    void sceneLoaded(int buildIndex) override;
    FrameProfiler::Section profileSection() const override { return FrameProfiler::Navigation; }
    void navigation(float dt) override;

    // Called by NavAgent on activation / deactivation.
    void addAgent(NavAgent& a);
    void removeAgent(NavAgent& a);

private:
    bool join(NavAgent& a);

    Runtime& rt_;
    nav::NavMesh mesh_;
    nav::Crowd crowd_;
    // Active agents; each removes itself on deactivation. Refs, because the runtime frees its
    // objects without hooks when it goes, before or after this system.
    std::vector<Ref<NavAgent>> agents_;
    bool dirty_ = true;
};

// For registerSystemFactory.
std::unique_ptr<RuntimeSystem> makeNavSystem(Runtime& rt);

}  // namespace sf
