#pragma once
// Turns UTF-8 strings into positioned glyph quads. Lines break at '\n'; no wrapping.
#include <string_view>
#include <vector>

#include "platform/render/Font.h"

namespace sf::render {

struct GlyphQuad {
    Rect screen;  // view pixels
    Rect uv;      // in the glyph atlas
};

// Decodes the code point at `pos` and moves `pos` past it. Malformed or truncated
// sequences, overlong forms and surrogates give U+FFFD and skip one byte.
char32_t decodeUtf8(std::string_view text, size_t& pos);

// Width of the widest line and height of the block: ascender + descender of one line plus
// one line height per extra line, in pixels.
Vec2 measureText(Font& font, std::string_view text, float pixelSize);

// Appends one quad per visible glyph, placed according to `align` around `position`.
// Returns false when some glyph found no room in the atlas (it is left out).
bool layoutText(Font& font, GlyphAtlas& atlas, std::string_view text, Vec2 position, float pixelSize,
                TextAlign align, std::vector<GlyphQuad>& out);

}  // namespace sf::render
