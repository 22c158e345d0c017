#pragma once
// One row of the leaderboard: its rank, score and name labels and its flag.
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace sf::game {

class NamesAndScores : public Component {
public:
    Ref<TextLabel> rank;
    Ref<TextLabel> score;
    Ref<TextLabel> name;
    Ref<Image> countryImage;

    static void describe(TypeBuilder<NamesAndScores>& t) {
        t.field<&NamesAndScores::rank>("rank");
        t.field<&NamesAndScores::score>("score");
        t.field<&NamesAndScores::name>("name");
        t.field<&NamesAndScores::countryImage>("countryImage");
    }
};

}  // namespace sf::game
