#pragma once
// Sends the NavAgent on the same object to a destination object (after `delay` seconds of
// game time) and reports its arrival once per trip: it traces
// {"kind": "event", "name": "AgentArrived", "object", "destination", "position"} and runs
// onArrived. The destination is re-read every frame, so a moved destination makes a new
// trip. GoTo sends it to another object, named by its path (an unknown path does nothing). Without an agent or a destination it does nothing.
#include <string_view>

#include "platform/scene/Component.h"

namespace sf {

class DemoNavigator : public Component {
public:
    Ref<SceneObject> destination;
    float delay = 0;             // seconds from its first frame (each activation) before it sets off
    float arriveDistance = 0.3f;  // units, on the floor plane: closer than this counts as there
    EventList onArrived;

    void GoTo(std::string_view path);
    bool hasArrived() const { return arrived_; }

    void onActivated();
    void onFrame();
    static void describe(TypeBuilder<DemoNavigator>& t);

private:
    double startAt_ = -1;  // game time from which the agent walks; -1 until the first frame
    bool arrived_ = false;
    Vec3 tripTarget_{};   // destination position of the current trip
};

}  // namespace sf
