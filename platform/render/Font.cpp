/*
 * Loads a font face through FreeType and caches its line metrics and glyphs by pixel size. Layout
 * can ask glyphMetrics() for advances without touching an atlas; glyph() builds on the same cache
 * entry and adds the bitmap when it is first needed or when the atlas generation has changed. The
 * methods share one face with one current size, so each of them sets the size before reading from
 * FreeType.
 */
#include "platform/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace sf::render {

namespace {
struct CachedGlyph {
    GlyphInfo info;
    std::uint32_t atlasGeneration = 0;  // 0 = metrics only, bitmap not placed yet
};
// Size fills the upper 32 bits and the code point the lower, so two different pairs cannot share a
// key.
std::uint64_t glyphKey(char32_t cp, int size) { return (std::uint64_t(size) << 32) | cp; }
}  // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int currentSize = 0;
    std::unordered_map<std::uint64_t, CachedGlyph> glyphs;
    std::unordered_map<int, FontMetrics> metrics;

    // The face belongs to the library and has to be released first.
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    void setSize(int size) {
        if (size == currentSize) return;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        currentSize = size;
    }
    // Light hinting keeps the shapes true to the design while snapping to the pixel grid
    // vertically, which reads best on small UI text.
    static constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::load(const std::string& path) {
    // A fresh Impl drops the old face together with its cached glyphs and metrics, so after a
    // failed load the previous font is gone as well.
    impl_ = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl_->library) != 0) return false;
    if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0) {
        impl_->face = nullptr;
        return false;
    }
    FT_Select_Charmap(impl_->face, FT_ENCODING_UNICODE);
    return true;
}

bool Font::loaded() const { return impl_->face != nullptr; }

int Font::clampSize(float pixelSize) {
    return std::clamp(static_cast<int>(std::lround(pixelSize)), kMinFontPixels, kMaxFontPixels);
}

FontMetrics Font::metrics(int size) {
    if (!loaded()) return {};
    auto it = impl_->metrics.find(size);
    if (it != impl_->metrics.end()) return it->second;
    impl_->setSize(size);
    const FT_Size_Metrics& m = impl_->face->size->metrics;
    // FreeType gives these in 1/64 pixel: an ascender of 850 is 13.28 and becomes 14. The
    // descender is negative below the baseline, so it is negated to a positive depth.
    FontMetrics fm{std::ceil(float(m.ascender) / 64.f), std::ceil(float(-m.descender) / 64.f), std::round(float(m.height) / 64.f)};
    impl_->metrics.emplace(size, fm);
    return fm;
}

// The entry is cached even if loading fails, so a failure is not retried here. The reference stays
// valid as the map grows, until load() replaces the cache.
const GlyphInfo& Font::glyphMetrics(char32_t cp, int size) {
    static const GlyphInfo kEmpty{};
    if (!loaded()) return kEmpty;
    auto [it, inserted] = impl_->glyphs.try_emplace(glyphKey(cp, size));
    if (inserted) {
        impl_->setSize(size);
        FT_UInt index = FT_Get_Char_Index(impl_->face, cp);
        if (FT_Load_Glyph(impl_->face, index, Impl::kLoadFlags) == 0) {
            FT_GlyphSlot g = impl_->face->glyph;
            it->second.info.advance = std::round(float(g->advance.x) / 64.f);
        }
    }
    return it->second.info;
}

const GlyphInfo* Font::glyph(char32_t cp, int size, GlyphAtlas& atlas) {
    if (!loaded()) return nullptr;
    glyphMetrics(cp, size);
    CachedGlyph& c = impl_->glyphs[glyphKey(cp, size)];
    // The same generation means the bitmap is still where info.uv says, so nothing is rendered
    // again.
    if (c.atlasGeneration == atlas.generation()) return &c.info;

    impl_->setSize(size);
    FT_UInt index = FT_Get_Char_Index(impl_->face, cp);
    if (FT_Load_Glyph(impl_->face, index, Impl::kLoadFlags | FT_LOAD_RENDER) != 0) return nullptr;
    FT_GlyphSlot g = impl_->face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    GlyphInfo& info = c.info;
    info.left = g->bitmap_left;
    info.top = g->bitmap_top;
    info.width = static_cast<int>(bm.width);
    info.height = static_cast<int>(bm.rows);
    // Blank glyphs such as a space take no atlas room but are still marked as placed below.
    if (info.width > 0 && info.height > 0) {
        int x = 0, y = 0;
        // A full atlas returns null before the generation is stored, so a later call tries again.
        if (!atlas.allocate(info.width, info.height, x, y)) return nullptr;
        atlas.blit(x, y, info.width, info.height, bm.buffer, bm.pitch);
        info.uv = atlas.uvOf(x, y, info.width, info.height);
    }
    c.atlasGeneration = atlas.generation();
    return &info;
}

float Font::kerning(char32_t left, char32_t right, int size) {
    if (!loaded() || !FT_HAS_KERNING(impl_->face)) return 0;
    impl_->setSize(size);
    FT_Vector k{};
    FT_Get_Kerning(impl_->face, FT_Get_Char_Index(impl_->face, left), FT_Get_Char_Index(impl_->face, right),
                   FT_KERNING_DEFAULT, &k);
    return std::round(float(k.x) / 64.f);
}

}  // namespace sf::render
