#pragma once
// Turns a layout pass into draw items in drawing order (see UiPainter.h for the spaces).
#include <vector>

#include "platform/ui/UiPainter.h"

namespace sf {

class UiLayoutPass;
class SpriteSizeCache;

// measure, when given, sizes labels that shrink to fit; out is cleared first.
void buildDrawList(const UiLayoutPass& pass, SpriteSizeCache& sprites, UiPainter* measure,
                   std::vector<UiDrawItem>& out);

}  // namespace sf
