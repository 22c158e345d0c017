#pragma once
// The prize panel. Each completed level brings the current prize a quarter of the way: on
// LevelCompletedEvent the panel grows in, waits 1.5 s and counts its bar up by 25 over 1 s
// while the prize's picture fills its greyed silhouette from the bottom. When the picture is
// full the panel's button claims the prize: it runs the prize's designer-wired claimEvent once.
// Prizes come in ascending `order`; once every one is won the panel leaves after the next scene
// load and, on later starts, on its first frame.
//
// Progress lives in "PrizeSpriteOrder" (the current prize) and "PrizeSpritePercentage" (its
// fill, 0 to 100). It is stored when a count starts, so quitting during the count loses no
// completion; the panel's own fields move when the count ends. A won prize whose reward has
// not been claimed yet is kept in "PrizeSpriteClaim" (its index + 1, 0 once paid): a game
// closed before the claim offers it again on the button from the next start.
//
// The panel's object is expected to survive scene loads (it sits in the boot interface).
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf {
class Image;
class RectTransform;
class Slider;
class TextLabel;
}  // namespace sf

namespace sf::game {

struct PrizeSprites {
    int32_t order = 0;          // prizes are offered in ascending order
    std::string maskedVersion;  // the silhouette, the panel's background
    std::string original;       // the picture revealed by the fill
    EventList claimEvent;       // the reward

    static void describe(TypeBuilder<PrizeSprites>& t) {
        t.field<&PrizeSprites::order>("order");
        t.field<&PrizeSprites::maskedVersion>("maskedVersion");
        t.field<&PrizeSprites::original>("original");
        t.field<&PrizeSprites::claimEvent>("claimEvent");
    }
};

class PrizeSpritesManager : public Component {
public:
    static constexpr float kStep = 25;  // percent per completed level

    Ref<Slider> _slider;            // on prizeSpriteArea, range 0..100
    bool destroyAfterLoad = false;  // every prize won: leave after the next scene load
    int32_t prizeSpritesOrder = 0;  // index of the current prize in the sorted list
    std::vector<PrizeSprites> prizeSprites;
    float percentage = 0;           // the current prize's fill, 0..100
    Ref<TextLabel> percentageText;  // "25%"
    Ref<SceneObject> prizeSpriteArea;
    Ref<Image> light;               // the glow behind the button
    Ref<Image> sliderBackground;    // shows maskedVersion
    Ref<Image> fillImage;           // shows original, filled vertically
    Ref<RectTransform> fillArea;
    Ref<SceneObject> nextButton;    // carries an Image and a Button
    std::string getImage;           // button picture when this level completes the prize
    std::string nextImage;          // button picture otherwise

    void ReplaceSprites();
    void ShowSprites();
    Routine IncreaseAmount();
    void IncreaseOrder();
    void OnSceneLoaded();
    Routine DestroyAfterSeconds(float seconds);
    void HideSprites();

    // The text of a fill: the nearest whole number, halves to the even neighbour, and "%".
    static std::string percentText(float value);

    void onCreated();
    void onActivated();
    void onFirstFrame();
    void onDeactivated();

    static void describe(TypeBuilder<PrizeSpritesManager>& t);

private:
    int32_t prizeCount() const { return int32_t(prizeSprites.size()); }
    void setButtonPicture(const std::string& sprite);
    // Makes the button run prize `index`'s claimEvent on its next click, once.
    void addClaimListener(int32_t index);
    // The prize index whose reward is still owed from an earlier run, or -1.
    int32_t owedClaim() const;

    int showSubscription_ = 0;
    int replaceSubscription_ = 0;
    int sceneListener_ = 0;
    int32_t claimListenerPrize_ = -1;  // the prize the button's claim listener pays, or -1
};

}  // namespace sf::game
