/*
 * Turns one amount of money into kPieces flying notes or coins whose shares add up to the whole
 * amount. SpawnMoney, called directly or through the event, creates the pieces under the score
 * label and hands them with the amount to the SendMoneys routine, which starts one flight after
 * another and pays each share on landing. TotalOf and PieceShare do the integer arithmetic, and
 * pay() carries every share to the wallet. If the template, camera or label canvas is absent, the
 * total is paid at once.
 */
#include "trade/MoneyTransformer.h"

#include <cmath>
#include <cstdlib>

#include "core/Events.h"
#include "core/HapticPulse.h"
#include "core/UIManager.h"
#include "core/UISecondManager.h"
#include "platform/camera/Camera.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiLayout.h"

namespace sf::game {

void MoneyTransformer::describe(TypeBuilder<MoneyTransformer>& t) {
    t.field<&MoneyTransformer::money2D>("money2D");
    t.field<&MoneyTransformer::coin2D>("coin2D");
    t.field<&MoneyTransformer::scaleOfCoinOrMoney>("scaleOfCoinOrMoney");
    t.field<&MoneyTransformer::isCoin>("isCoin");
    t.field<&MoneyTransformer::objectToSpawn>("objectToSpawn");
}

// The choice is made once, so changing isCoin later has no effect, and an objectToSpawn set
// beforehand is overwritten.
void MoneyTransformer::onCreated() { objectToSpawn = isCoin ? coin2D : money2D; }

void MoneyTransformer::onActivated() {
    subscription_ = Events::SpawnMoneyEvent.subscribe([self = Ref<MoneyTransformer>(this)](Vec3 p, float amount) {
        if (MoneyTransformer* m = self.get()) m->SpawnMoney(p, amount);
    });
}

void MoneyTransformer::onDeactivated() {
    Events::SpawnMoneyEvent.unsubscribe(subscription_);
    subscription_ = 0;
}

int32_t MoneyTransformer::TotalOf(float moneyCount) {
    // Only NaN differs from itself. Without this test fmin would drop the NaN and return kMax,
    // paying the largest amount instead of 0.
    if (!(moneyCount == moneyCount)) return 0;
    constexpr float kMax = 2147483520.f;  // the largest float below 2^31
    // The clamp has to come before the cast, since converting a float outside the int32_t range is
    // undefined.
    return int32_t(std::trunc(std::fmax(-kMax, std::fmin(kMax, moneyCount))));
}

int32_t MoneyTransformer::PieceShare(int32_t total, int pieces, int index) {
    if (pieces <= 0) return 0;
    const int32_t base = total / pieces, rest = total % pieces;  // both truncate toward zero
    // The first |rest| pieces take one unit more, in the direction of the sign: -25 over 10 gives
    // base -2 and rest -5, so five pieces pay -3 and five pay -2.
    return base + (index < std::abs(rest) ? (rest > 0 ? 1 : -1) : 0);
}

namespace {
// Pays into the level's wallet; without a level manager the boot's wallet listens directly.
void pay(int32_t amount) {
    // Small amounts leave pieces with nothing to pay: of 7 over ten pieces, the last three carry
    // 0.
    if (amount == 0) return;
    if (UISecondManager* w = UISecondManager::instance.get()) w->ScoreAdd(amount);
    else Events::ScoreAdded.raise(amount);
}
}  // namespace

void MoneyTransformer::SpawnMoney(Vec3 position, float moneyCount) {
    Managers::UIManager* ui = Managers::UIManager::Instance.get();
    TextLabel* label = ui ? ui->scoreText.get() : nullptr;
    const Template* piece = objectToSpawn.get();
    Camera* camera = Camera::main(runtime());
    Canvas* canvas = label ? rootCanvasOf(label->object()) : nullptr;
    if (!piece || !camera || !canvas) {
        // Nothing to show it with: the money still arrives.
        pay(TotalOf(moneyCount));
        return;
    }
    SceneObject& target = label->object();
    Random& rng = runtime().random();
    std::vector<Ref<SceneObject>> moneys;
    moneys.reserve(kPieces);
    for (int i = 0; i < kPieces; ++i) {
        const float dx = rng.range(-kJitter, kJitter);
        const float dy = rng.range(-kJitter, kJitter);
        // The jitter is applied in the world, then the point goes from world to screen to canvas
        // and back to a world position on the canvas, which is what instantiate gets.
        const Vec3 screen = camera->worldToScreenPoint({position.x + dx, position.y + dy, position.z});
        const Vec2 c = canvas->screenToCanvas({screen.x, screen.y});
        const Vec3 at = canvas->object().transformPoint({c.x, c.y, 0});
        SceneObject* o = runtime().instantiate(*piece, at, target.rotation(), &target);
        o->setLocalScale(scaleOfCoinOrMoney);
        moneys.push_back(o);
    }
    startRoutine(SendMoneys(std::move(moneys), moneyCount));
}

Routine MoneyTransformer::SendMoneys(std::vector<Ref<SceneObject>> moneys, float moneyCount) {
    const int32_t total = TotalOf(moneyCount);
    const int count = int(moneys.size());
    for (int i = 0; i < count; ++i) {
        Ref<SceneObject> ref = moneys[size_t(i)];
        // The share depends on the index alone, so a piece that has vanished still pays its part
        // and the sum stays exact.
        const int32_t share = PieceShare(total, count, i);
        SceneObject* piece = ref.get();
        // Looked up again for each piece, because the label can disappear during the wait between
        // two of them.
        Managers::UIManager* ui = Managers::UIManager::Instance.get();
        TextLabel* label = ui ? ui->scoreText.get() : nullptr;
        if (!piece || !label) {
            pay(share);  // the piece is gone with its label: pay without the flight
        } else {
            moveTo(*piece, label->object().position(), kFlySeconds).setEase(Ease::InOutFlash).onComplete([ref, share] {
                // Paid before the piece is checked, so the money does not depend on the object
                // still existing.
                pay(share);
                if (SceneObject* o = ref.get()) {
                    HapticPulse(o->runtime(), kPulseMs);
                    o->setActive(false);  // stays, hidden, under the label
                }
            });
            const float half = piece->localScale().x * 0.5f;
            scaleTo(*piece, Vec3{half, half, half}, kFlySeconds);
        }
        co_await seconds(kGapSeconds);
    }
}

}  // namespace sf::game
