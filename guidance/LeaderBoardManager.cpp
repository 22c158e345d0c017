/*
 * Fills a scrolling list with pooled rows of made-up players and rebuilds it around the player's
 * rank on request. The first frame makes a general fill; ChangeTheRankOfUser then hides the old
 * rows, lays out new ones with a blank placeholder at the player's place, scrolls to it and starts
 * a count on the separate sliding row. Both fills get their rows from makeRow, which may return
 * null, and such a row is skipped. The placeholder and the count routine are kept between
 * rebuilds, so one is reused and the other replaced.
 */
#include "guidance/LeaderBoardManager.h"

#include <algorithm>
#include <cmath>

#include "core/PoolSystem.h"
#include "guidance/NamesAndScores.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLabel.h"

namespace sf::game {

namespace {

void setText(const Ref<TextLabel>& label, std::string s) {
    if (TextLabel* l = label.get()) l->text = std::move(s);
}

// A number shown to the nearest whole number, halves away from zero.
std::string wholeNumber(float v) { return std::to_string(int64_t(std::round(v))); }

}  // namespace

void LeaderBoardManager::describe(TypeBuilder<LeaderBoardManager>& t) {
    t.field<&LeaderBoardManager::onePersonScorePrefYou>("onePersonScorePrefYou");
    t.field<&LeaderBoardManager::parent>("parent");
    t.field<&LeaderBoardManager::you>("you");
    t.field<&LeaderBoardManager::myScrollRect>("myScrollRect");
    t.field<&LeaderBoardManager::totalListCount>("totalListCount");
    t.field<&LeaderBoardManager::youButSliding>("youButSliding");
    t.field<&LeaderBoardManager::countryImages>("countryImages");
    t.field<&LeaderBoardManager::queueContents>("queueContents");
    t.operation<&LeaderBoardManager::ChangeTheRankOfUser>("ChangeTheRankOfUser");
    t.operation<&LeaderBoardManager::InitializeAllTheCharaters>("InitializeAllTheCharaters");
    t.operation<&LeaderBoardManager::ClearChildren>("ClearChildren");
}

const std::vector<std::string>& LeaderBoardManager::names() {
    static const std::vector<std::string> list = {
        "James", "Helen", "Stephanie", "Tyler",   "Noah",     "Amber",    "Jeffrey",  "Robert",  "John",    "Joe",
        "Bob",   "Orvek", "David",     "Banana",  "Mary",     "Patricia", "Jennifer", "Barbara", "Anthony", "Sandra"};
    return list;
}

// Turns a place in the list into the number added to every displayed rank. The first band whose
// upper end is not below r wins, so the bands must stay in ascending order. Rank 10 gives 100,
// rank 11 gives 200, and 501 or more gives 4000.
int32_t LeaderBoardManager::rankOffset(int32_t r) {
    struct Band {
        int32_t upTo, offset;
    };
    static constexpr Band bands[] = {{10, 100},   {20, 200},   {30, 300},   {40, 400},   {50, 500},  {100, 750},
                                     {200, 1000}, {250, 1500}, {350, 2000}, {400, 2500}, {500, 3000}};
    for (const Band& b : bands)
        if (r <= b.upTo) return b.offset;
    return 4000;
}

// The scroll view is looked up first because the fill sets its position.
void LeaderBoardManager::onFirstFrame() {
    myScrollRect = object().getComponentInChildren<ScrollView>();
    InitializeAllTheCharaters();
}

std::string LeaderBoardManager::randomNameGenerator() {
    const auto& list = names();
    return list[size_t(runtime().random().range(0, int32_t(list.size())))];
}

// Takes one row from the pool and writes its texts. Returns null when there is no pool, no free
// copy or no NamesAndScores on the row, so callers must test the result.
NamesAndScores* LeaderBoardManager::makeRow(int32_t rank, int32_t score) {
    PoolSystem* pool = PoolSystem::instance.get();
    SceneObject* row = pool ? pool->SpawnFromPool(kPoolTag, parent.get()) : nullptr;
    if (!row) return nullptr;
    // The pool keeps the world pose; in the list a row sits at its layout place, unscaled.
    row->setLocalPosition({0, 0, 0});
    row->setLocalRotation({});
    row->setLocalScale({1, 1, 1});
    NamesAndScores* n = row->getComponent<NamesAndScores>();
    if (!n) return nullptr;
    setText(n->rank, "#" + std::to_string(rank));
    setText(n->name, randomNameGenerator());
    setText(n->score, std::to_string(score));
    return n;
}

void LeaderBoardManager::InitializeAllTheCharaters() {
    auto fill = [this](int32_t k) {
        NamesAndScores* n = makeRow(4000 + k, 100 + k);
        if (!n || countryImages.empty()) return;
        if (Image* flag = n->countryImage.get())
            flag->sprite = countryImages[size_t(runtime().random().range(0, int32_t(countryImages.size())))];
    };
    // The fill is split around the scroll reset. With totalListCount 20, rows 1 to 19 come first,
    // then the position is set, then rows 20 to 29; row 1 reads "#4001" with score 101.
    for (int32_t k = 1; k <= totalListCount - 1; ++k) fill(k);
    if (ScrollView* sv = myScrollRect.get()) sv->setNormalizedPosition(0);
    for (int32_t k = totalListCount; k <= totalListCount + 9; ++k) fill(k);
}

void LeaderBoardManager::ClearChildren() {
    SceneObject* q = queueContents.get();
    if (!q) return;
    // Rows are hidden, not destroyed, so that the pool can hand them out again.
    for (SceneObject* c : q->children()) c->setActive(false);
}

// Builds the list in order: rows above, placeholder, rows below. With r = 3 and a total of 20 the
// offset is 100: the rows above read #101 and #102 with scores 119 and 118, the player is #103
// with 117, and the rows below run from #104 with 116 to #119 with 101.
void LeaderBoardManager::ChangeTheRankOfUser(int32_t r) {
    ClearChildren();
    const int32_t offset = rankOffset(r);
    const int32_t total = totalListCount;

    // Rows above the player keep whatever flag their pooled object showed last.
    for (int32_t i = 1; i <= r - 1; ++i)
        if (NamesAndScores* n = makeRow(offset + i, total - i + 100)) n->object().setSiblingIndex(int(i - 1));

    // The placeholder where the player stands: made once, then reused, so the list does not
    // grow by one object per rebuild.
    SceneObject* holder = you.get();
    if (!holder) {
        if (const Template* t = onePersonScorePrefYou.get()) holder = runtime().instantiate(*t, parent.get());
        you = holder;
    } else {
        if (holder->parent() != parent.get()) holder->setParent(parent.get(), false);
        // ClearChildren may have just hidden the placeholder along with the rows.
        holder->setActive(true);
    }
    if (holder) {
        // The placeholder is only a gap in the list, so its texts and flag are blanked;
        // youButSliding shows the player's data.
        if (NamesAndScores* n = holder->getComponent<NamesAndScores>()) {
            setText(n->rank, "");
            setText(n->name, "");
            setText(n->score, "");
            if (Image* flag = n->countryImage.get()) flag->setEnabled(false);
        }
        holder->setSiblingIndex(int(std::max(0, r - 1)));
    }

    if (NamesAndScores* y = youButSliding.get()) {
        setText(y->rank, "#" + std::to_string(offset + r));
        setText(y->name, "You");
        setText(y->score, std::to_string(total - r + 100));
        // Only the top two ranks get a fixed position here; for other ranks this method leaves the
        // sliding row where it is.
        if (r == 2) y->object().setLocalPosition({-10, 100, 0});
        if (r == 1) y->object().setLocalPosition({-10, 200, 0});
    }

    // Sibling index j follows directly after the placeholder at r - 1, which keeps the list in
    // rank order.
    for (int32_t j = r; j <= total - 2; ++j)
        if (NamesAndScores* n = makeRow(offset + j + 1, total + 99 - j)) n->object().setSiblingIndex(int(j));

    // Done after both loops, when the placeholder has its final place among the rows.
    if (ScrollView* sv = myScrollRect.get(); sv && holder) sv->scrollToRow(*holder, kScrollSpeed);
    // A rebuild during a count takes the labels over.
    if (count_) stopRoutine(count_);
    count_ = startRoutine(TextChangerForRank(youButSliding, offset + r, total - r + 100));
}

// Counts the rank down and the score up by 10 to their final values. For rank 103 and score 117 it
// starts from 113 and 107, and halfway it shows 108 and 112.
Routine LeaderBoardManager::TextChangerForRank(Ref<NamesAndScores> youTxt, int32_t newRank, int32_t newScore) {
    elapsedTime_ = 0;
    for (;;) {
        elapsedTime_ += runtime().deltaTime();
        // The clamp makes a long last frame land exactly on the final values instead of running
        // past them.
        float t = std::clamp(elapsedTime_ / kCountSeconds, 0.f, 1.f);
        float shownRank = float(newRank + 10) + (float(newRank) - float(newRank + 10)) * t;
        float shownScore = float(newScore - 10) + (float(newScore) - float(newScore - 10)) * t;
        // Tested on every pass, because the row can be destroyed between frames.
        if (NamesAndScores* n = youTxt.get()) {
            setText(n->rank, "#" + wholeNumber(shownRank));
            setText(n->score, wholeNumber(shownScore));
        }
        // Checked after the labels are written, so the final values are shown before the routine
        // ends.
        if (elapsedTime_ >= kCountSeconds) break;
        co_await nextFrame();
    }
    // Drops the handle of the finished count, so the next rebuild does not try to stop it.
    count_ = {};
}

}  // namespace sf::game
