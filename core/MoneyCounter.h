#pragma once
// The money label's motion. The wallet tells it each new balance (UIManager::showScore); the
// label then counts to it over countSeconds instead of jumping, down as well as up (a zone
// being paid). Every gain also punches `punch` (a short scale bounce) and shows "+N" rising
// from the player and fading: gains that follow each other within gatherSeconds (a pile of
// notes collected one a frame) add up on one rising label. The labels are a fixed set placed
// under the interface (`popups`, inactive); the oldest is reused when all are showing, so
// nothing is allocated after start-up.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf {
class TextLabel;
}

namespace sf::game {

class MoneyCounter : public Component {
public:
    Ref<TextLabel> label;          // shows the balance
    Ref<SceneObject> punch;        // scaled by the bounce (the money pill)
    float countSeconds = 0.4f;
    float punchScale = 1.15f;      // the bounce's peak, times the rest scale
    float punchSeconds = 0.2f;
    std::vector<Ref<TextLabel>> popups;  // the "+N" labels, children of a screen canvas
    float popupRise = 220;         // canvas units over popupSeconds
    float popupSeconds = 0.9f;
    float gatherSeconds = 0.3f;
    float popupHeight = 2.2f;      // world units above the player's feet where a label starts

    // The balance to show. The first call shows it at once.
    void Show(int32_t balance);
    // What the label reads now (tests, the dump).
    int32_t shown() const { return int32_t(shown_); }
    int32_t target() const { return to_; }

    void onCreated();
    void onFrame();

    static void describe(TypeBuilder<MoneyCounter>& t);

private:
    struct Popup {
        float age = -1;    // < 0: free
        int32_t amount = 0;
        Vec3 start;        // where it starts, in its parent's local space
    };
    void gain(int32_t amount);
    void writeLabel();
    Vec3 popupStart(const TextLabel& l) const;

    bool started_ = false;
    double shown_ = 0, from_ = 0;
    int32_t to_ = 0;
    int32_t written_ = 0;
    bool anyWritten_ = false;
    float countAge_ = 0;
    float punchAge_ = -1;
    Vec3 restScale_{1, 1, 1};
    std::vector<Popup> popupState_;
    int newest_ = -1;
    Ref<SceneObject> player_;
};

}  // namespace sf::game
