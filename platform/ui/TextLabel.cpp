/*
 * Registers the label's fields and its SetText operation under fixed names; the label itself only
 * holds data, and measuring and drawing the text happen elsewhere.
 */
#include "platform/ui/TextLabel.h"

namespace sf {

void TextLabel::describe(TypeBuilder<TextLabel>& t) {
    t.field<&TextLabel::text>("text");
    t.field<&TextLabel::fontSize>("fontSize");
    t.field<&TextLabel::color>("color");
    t.field<&TextLabel::alignment>("alignment");
    t.field<&TextLabel::bold>("bold");
    t.field<&TextLabel::raycastTarget>("raycastTarget");
    t.field<&TextLabel::shrinkToFit>("shrinkToFit");
    t.field<&TextLabel::minFontSize>("minFontSize");
    t.operation<&TextLabel::setText>("SetText");
}

}  // namespace sf
