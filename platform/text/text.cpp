// Font faces over fontconfig and FreeType; extents and glyph drawing.
#include "platform/text/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GASP_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/sys/codepage.h"
#include "platform/sys/library.h"

namespace plat::text {

namespace {

// The desktop faces the system names, and the Debian faces that stand in.
const std::vector<FaceMap> kFaceMapping = {
    {"MS Gothic", "IPAGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS UI Gothic", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS Mincho", "IPAMincho"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"MS PMincho", "IPAPMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"monospace", "IPAGothic"},
    // No Chinese faces are installed: the Japanese face draws the shared Han.
    {"MingLiU", "IPAGothic"},
    {"NSimSun", "IPAGothic"},
};
// Stands in twice: MatchFamily uses it when the requested family is empty, and FaceFont::open
// takes its regular cut as the fallback for characters the primary face lacks.
constexpr std::string_view kDefaultFamily = "IPAGothic";

// Private-use code points of the operator's pictograms.
constexpr char32_t kPictogramFirst = 0xE63E;
// Both ends belong to the range; glyph() tests it with <=.
constexpr char32_t kPictogramLast = 0xE757;

// Process-wide font state. The mutex covers opening and closing faces, which change the FT_Library
// itself, and also pictogramFile, which can be replaced at run time.
struct Library {
    std::mutex mutex;
    // Null means FreeType did not start; FaceFont::open then fails for every request.
    FT_Library ft = nullptr;
    std::string pictogramFile;
};

// Sets up FreeType and fontconfig on first use. Function-local static initialisation makes
// concurrent first callers wait for a single setup, and the object is not destroyed at exit, so a
// font deleted during static destruction can still lock the mutex.
Library& Lib()
{
    static Library* lib = [] {
        auto* l = new Library;
        if (FT_Init_FreeType(&l->ft) != 0)
            l->ft = nullptr;
        FcInit();
        // The environment variable wins and is taken without checking that the file exists; a file
        // that cannot be opened later just leaves a font without pictograms.
        if (const char* env = std::getenv("NEXASIM_PICTOGRAM_FONT")) {
            l->pictogramFile = env;
        } else {
            // The installed layout keeps the skins beside the program.
            std::error_code ignored;
            const std::string installed = ProgramFolder() + "/skins/common/pictogram.bdf";
            if (std::filesystem::exists(installed, ignored))
                l->pictogramFile = installed;
        }
        return l;
    }();
    return *lib;
}

// Exact, case-sensitive comparison on UTF-8 names. An empty result means "not in the table", and
// the caller then goes on with the name it was given.
std::string_view MappedFamily(std::string_view face)
{
    for (const auto& m : kFaceMapping)
        if (m.desktopFace == face)
            return m.installedFamily;
    return {};
}

// What MatchFamily reports about the chosen file. The bold and italic flags tell whether the
// file's own design has the style, so the caller knows what it must still synthesise.
struct Match {
    std::string file;
    int index = 0;
    bool bold = false;
    bool italic = false;
    bool fixedSpacing = false;  // monospaced or dual-width (half and full)
};

// The installed font file fontconfig chooses for a family.
bool MatchFamily(std::string_view family, bool bold, bool italic, bool japanese, Match* out)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    // A named string is needed here: a string_view carries no terminating zero, which the C call
    // relies on.
    const std::string name(family.empty() ? kDefaultFamily : family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (japanese)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // Both substitutions must run before FcFontMatch: the first applies the configured aliases and
    // rules, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // fontconfig gives the nearest font, not an exact one, so an unknown family still succeeds
    // with some other face.
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found)
        return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        // The string belongs to the found pattern, so it is copied before that pattern is
        // destroyed below.
        out->file = reinterpret_cast<const char*>(file);
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        out->index = index;
        // A face that fontconfig only offers to embolden or slant keeps its
        // regular strokes: the glyphs are then emboldened or slanted here.
        FcBool embolden = FcFalse;
        FcMatrix* matrix = nullptr;
        // fontconfig can report a bold weight together with an embolden request, although the file
        // holds regular strokes. Taking that weight at face value would leave the text thin,
        // because open() would see nothing to add.
        const bool synthetic_bold = FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden;
        const bool synthetic_slant = FcPatternGetMatrix(found, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix &&
                                     matrix->xy != 0;
        out->bold = weight >= FC_WEIGHT_DEMIBOLD && !synthetic_bold;
        out->italic = slant != FC_SLANT_ROMAN && !synthetic_slant;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(found, FC_SPACING, 0, &spacing);
        // FC_DUAL sorts above proportional and below monospaced, so this comparison takes in both
        // fixed kinds.
        out->fixedSpacing = spacing >= FC_DUAL;
    }
    FcPatternDestroy(found);
    return ok;
}

// One rendered character as open() sized it. Coverage holds width * rows bytes, top row first,
// from 0 for no ink to 255 for full ink. A default Glyph draws nothing and does not move the pen.
struct Glyph {
    int32_t left = 0;  // from the pen position
    int32_t top = 0;   // above the baseline
    int32_t width = 0;
    int32_t rows = 0;
    int32_t advance = 0;
    std::vector<uint8_t> coverage;
};

// Rounds a 26.6 fixed-point value up to whole pixels: 64 gives 1, 65 gives 2.
int32_t Ceil26(FT_Long v) { return static_cast<int32_t>((v + 63) >> 6); }

// Clamps a 64-bit sum to the ends of the 32-bit range, so an overlong run reports the largest
// width and not a wrapped, possibly negative one.
int32_t Saturate(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// A font made of up to three faces: the primary one, an optional pictogram bitmap face and an
// optional fallback. open() must succeed before any other method is used; afterwards only the
// glyph cache and the FreeType faces behind it change, under mutex_.
class FaceFont final : public Font {
public:
    ~FaceFont() override
    {
        // FT_Done_Face unlinks the face from the shared library, so it needs the same lock as
        // FT_New_Face. This also cleans up after an open() that failed halfway, since faces not
        // opened are null.
        std::lock_guard lock(Lib().mutex);
        for (FT_Face f : {primary_, pictogram_, fallback_})
            if (f)
                FT_Done_Face(f);
    }

    bool open(const FontRequest& request)
    {
        // Stored first because sizeFaces() and decodeBytes() read the request from the member.
        request_ = request;
        Library& lib = Lib();
        std::lock_guard lock(lib.mutex);
        if (!lib.ft)
            return false;
        // Face names arrive in the ANSI code page, while the mapping table and fontconfig work in
        // UTF-8. A name that does not convert is tried with its bytes unchanged.
        std::string face = request.face;
        if (auto utf8 = AnsiToUtf8(request.face))
            face = *utf8;
        std::string_view family = MappedFamily(face);
        if (family.empty())
            family = face;
        const bool bold = request.weight >= 600;
        // Any charset but ANSI, the default one included, makes fontconfig prefer a face that
        // covers Japanese.
        const bool japanese = request.charset != kCharsetAnsi;
        Match match;
        if (!MatchFamily(family, bold, request.italic, japanese, &match))
            return false;
        if (FT_New_Face(lib.ft, match.file.c_str(), match.index, &primary_) != 0) {
            primary_ = nullptr;
            return false;
        }
        std::error_code ignored;
        // On failure the error_code overload yields an empty path, and the name as fontconfig gave
        // it is kept instead.
        file_ = std::filesystem::weakly_canonical(match.file, ignored).string();
        if (file_.empty())
            file_ = match.file;
        fixedSpacing_ = match.fixedSpacing;
        // Synthesise only what the file lacks: a bold request answered by a true bold file needs
        // no emboldening, and doing it anyway would thicken the strokes twice.
        emboldened_ = bold && !match.bold;
        slanted_ = request.italic && !match.italic;
        // Pictograms are optional: a failure here does not fail the font, and glyph() then looks
        // these characters up in the ordinary faces.
        if (!lib.pictogramFile.empty() && FT_New_Face(lib.ft, lib.pictogramFile.c_str(), 0, &pictogram_) != 0)
            pictogram_ = nullptr;
        // The fallback is skipped when it would be the primary's own file, as it could add no
        // characters. A failure to open it is tolerated too.
        Match fallback;
        if (MatchFamily(kDefaultFamily, false, false, true, &fallback) && fallback.file != match.file &&
            FT_New_Face(lib.ft, fallback.file.c_str(), fallback.index, &fallback_) != 0)
            fallback_ = nullptr;
        return sizeFaces();
    }

    const FontMetrics& metrics() const override { return metrics_; }
    const FontRequest& request() const override { return request_; }
    const std::string& file() const override { return file_; }

    int32_t extentUtf16(const char16_t* text, size_t length) const override
    {
        int64_t width = 0;
        // The width is the plain sum of whole-pixel advances, without kerning. drawUtf16 moves its
        // pen by the same advances, so measured and drawn widths agree.
        forEachChar(text, length, [&](char32_t c) { width += glyph(c).advance; });
        return Saturate(width);
    }
    int32_t extentAnsi(const char* text, size_t length) const override
    {
        const std::u16string wide = decodeBytes(text, length);
        return extentUtf16(wide.data(), wide.size());
    }

    int32_t drawUtf16(gfx::DrawContext& dc, int32_t x, int32_t y, const char16_t* text, size_t length,
                      gfx::ColorRef color) const override
    {
        const gfx::Rgb rgb = gfx::RgbFromColorRef(color);
        // Wide: a long run in a large size passes the 32-bit range, and its
        // pen must not come round into the view again.
        const int64_t baseline = int64_t{y} + metrics_.ascent;
        int64_t pen = x;
        // Only the pixels of each glyph that lie in the clip are walked: an
        // unbroken run may be millions of pixels longer than the view.
        const plat::Rect clip = dc.clipBox();
        forEachChar(text, length, [&](char32_t c) {
            const Glyph& g = glyph(c);
            const int64_t left = pen + g.left, top = baseline - g.top;
            // With the clip's left edge at 0 and a 10-pixel-wide glyph starting at -3, i0 is 3 and
            // the first three columns are skipped. A glyph wholly outside gets i0 >= i1, so its
            // loops do not run, yet its advance still counts.
            const int64_t i0 = std::max<int64_t>(0, clip.left - left), i1 = std::min<int64_t>(g.width, clip.right - left);
            const int64_t j0 = std::max<int64_t>(0, clip.top - top), j1 = std::min<int64_t>(g.rows, clip.bottom - top);
            for (int64_t j = j0; j < j1; ++j)
                for (int64_t i = i0; i < i1; ++i)
                    dc.blendPlot(static_cast<int32_t>(left + i), static_cast<int32_t>(top + j), rgb,
                                 g.coverage[static_cast<size_t>(j * g.width + i)]);
            pen += g.advance;
        });
        // Gives the distance the pen moved, whatever was clipped, clamped like the extent.
        return Saturate(pen - x);
    }
    int32_t drawAnsi(gfx::DrawContext& dc, int32_t x, int32_t y, const char* text, size_t length,
                     gfx::ColorRef color) const override
    {
        const std::u16string wide = decodeBytes(text, length);
        return drawUtf16(dc, x, y, wide.data(), wide.size(), color);
    }

private:
    // A byte run is in the code page of the font's charset, as the desktop
    // reads it: the ANSI charset's is Western whatever the system's is.
    std::u16string decodeBytes(const char* text, size_t length) const
    {
        return request_.charset == kCharsetAnsi ? DecodeWestern(text, length) : DecodeAnsi(text, length);
    }

    template <typename F>
    static void forEachChar(const char16_t* text, size_t length, F&& f)
    {
        // A null text yields no characters, whatever the length.
        for (size_t i = 0; text && i < length; ++i) {
            char32_t c = text[i];
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A lone
            // surrogate, or a high one at the very end of the run, is passed on as it stands. The
            // length check keeps the look-ahead inside the run.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            }
            f(c);
        }
    }

    // The em size from the request: a negative height is the em, a positive
    // one the cell (the face's Windows ascent and descent).
    bool sizeFaces()
    {
        // The table is absent in some font formats; the face's general ascender and descender
        // serve then. FreeType's descender is normally negative, hence the change of sign.
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(primary_, FT_SFNT_OS2));
        const int32_t upem = primary_->units_per_EM ? primary_->units_per_EM : 1000;
        int32_t winAscent = os2 ? os2->usWinAscent : primary_->ascender;
        int32_t winDescent = os2 ? os2->usWinDescent : -primary_->descender;
        // Their sum is a divisor below, so it must be positive; unusable values are replaced by an
        // 88 to 12 split of the em.
        if (winAscent + winDescent <= 0) {
            winAscent = upem * 88 / 100;
            winDescent = upem - winAscent;
        }
        // Wide: the smallest height has no 32-bit negation.
        int64_t wanted;
        if (request_.height < 0)
            wanted = -int64_t{request_.height};
        else {
            const int32_t cell = request_.height > 0 ? request_.height : 16;
            // With 1000 units per em, ascent 900 and descent 300, a cell of 24 gives an em of 24 *
            // 1000 / 1200 = 20. The lower bound of 1 keeps a tiny cell from asking for size zero.
            wanted = std::max<int64_t>(1, int64_t{cell} * upem / (winAscent + winDescent));
        }
        // The cap bounds the memory a glyph bitmap takes and keeps the 32-bit products in
        // renderPictogram small.
        const auto em = static_cast<int32_t>(std::min<int64_t>(wanted, 1024));
        em_ = em;
        if (FT_Set_Pixel_Sizes(primary_, 0, static_cast<FT_UInt>(em)) != 0)
            return false;
        if (fallback_ && FT_Set_Pixel_Sizes(fallback_, 0, static_cast<FT_UInt>(em)) != 0) {
            // Closing a face needs the library lock, which open() holds while it calls this
            // method.
            FT_Done_Face(fallback_);
            fallback_ = nullptr;
        }
        // A bitmap face has fixed strikes instead of free sizes. The first is selected, and
        // renderPictogram scales it to the em.
        if (pictogram_ && pictogram_->num_fixed_sizes > 0)
            FT_Select_Size(pictogram_, 0);
        primaryMono_ = Monochrome(primary_, em);
        fallbackMono_ = fallback_ && Monochrome(fallback_, em);
        if (request_.height < 0) {
            // For an em height both parts round up so that no ink is cut off: with ascent 900,
            // descent 300 and 1000 units, height -21 gives 19 and 7, a cell of 26 with an internal
            // leading of 5.
            metrics_.ascent = static_cast<int32_t>((int64_t{winAscent} * em + upem - 1) / upem);
            metrics_.descent = static_cast<int32_t>((int64_t{winDescent} * em + upem - 1) / upem);
        } else {
            // A cell height is kept exactly (the cell of the largest em when
            // more was asked); the ascent takes its share rounded.
            const int32_t asked = request_.height > 0 ? request_.height : 16;
            const int32_t cell = wanted > em ? static_cast<int32_t>(int64_t{em} * (winAscent + winDescent) / upem) : asked;
            metrics_.ascent = static_cast<int32_t>((int64_t{winAscent} * cell * 2 + (winAscent + winDescent)) /
                                                   (2 * int64_t{winAscent + winDescent}));
            // Taking the remainder, and not rounding the descent by itself, makes the two parts
            // add up to the cell: for 24 pixels split 900 to 300, 18 and 6.
            metrics_.descent = cell - metrics_.ascent;
        }
        metrics_.height = metrics_.ascent + metrics_.descent;
        metrics_.internalLeading = std::max(0, metrics_.height - em);
        metrics_.externalLeading = 0;
        metrics_.averageCharWidth =
            os2 && os2->xAvgCharWidth > 0 ? static_cast<int32_t>(int64_t{os2->xAvgCharWidth} * em / upem) : em / 2;
        // x_scale turns font units into 26.6 pixels and is valid only after FT_Set_Pixel_Sizes
        // above.
        metrics_.maxCharWidth = Ceil26(FT_MulFix(primary_->max_advance_width, primary_->size->metrics.x_scale));
        metrics_.weight = request_.weight >= 600 ? 700 : 400;
        metrics_.italic = request_.italic;
        const TT_Postscript* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(primary_, FT_SFNT_POST));
        // Any one sign is enough: fontconfig's spacing, FreeType's flag or the post table.
        // Dual-width faces have two advances, so FreeType's flag alone can miss them.
        metrics_.fixedPitch = fixedSpacing_ || FT_IS_FIXED_WIDTH(primary_) || (post && post->isFixedPitch != 0);
        // The default charset is reported as Shift-JIS, in line with decodeBytes(), which reads
        // its bytes through DecodeAnsi.
        metrics_.charset = request_.charset == kCharsetDefault ? kCharsetShiftJis : request_.charset;
        return true;
    }

    // Renders each character once and keeps it for the font's life. The reference stays good after
    // the lock is released because map nodes do not move and no entry is erased. A glyph that
    // failed to render is cached as empty too, so it is not tried again.
    const Glyph& glyph(char32_t c) const
    {
        std::lock_guard lock(mutex_);
        auto it = cache_.find(c);
        if (it != cache_.end())
            return it->second;
        Glyph g;
        // Pictograms come first, so they win even over a primary face with its own glyphs at these
        // private-use codes. Next comes the primary; when no face has the character, glyph 0, the
        // face's missing-character shape, is drawn.
        if (c >= kPictogramFirst && c <= kPictogramLast && pictogram_ && FT_Get_Char_Index(pictogram_, c) != 0)
            g = renderPictogram(c);
        else if (FT_Get_Char_Index(primary_, c) != 0 || !fallback_)
            g = renderOutline(primary_, c, emboldened_, slanted_, primaryMono_);
        else
            g = renderOutline(fallback_, c, emboldened_, slanted_, fallbackMono_);
        return cache_.emplace(c, std::move(g)).first->second;
    }

    // The desktop draws a face without smoothing at the sizes its own table
    // of grid-fitting and grey-scale ranges asks for (the Japanese faces: the
    // small text sizes), so that small kanji stay sharp.
    static bool Monochrome(FT_Face face, int32_t em)
    {
        // A face without the table is smoothed at every size. Otherwise the range holding this em
        // must ask for grid-fitting and not for grey.
        const FT_Int gasp = FT_Get_Gasp(face, static_cast<FT_UInt>(em));
        return gasp != FT_GASP_NO_TABLE && (gasp & FT_GASP_DO_GRAY) == 0 && (gasp & FT_GASP_DO_GRIDFIT) != 0;
    }

    static Glyph renderOutline(FT_Face face, char32_t c, bool bold, bool italic, bool mono)
    {
        Glyph g;
        const FT_UInt index = FT_Get_Char_Index(face, c);
        // Embedded bitmaps are refused because the slant and emboldening below, like the choice of
        // render mode, are meant for an outline.
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return g;
        FT_GlyphSlot slot = face->glyph;
        // Slant and weight must be applied before rendering, while the slot still holds the
        // outline. The advance is read afterwards, so it includes what emboldening adds.
        if (italic)
            FT_GlyphSlot_Oblique(slot);
        if (bold)
            FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return g;
        // Rounds 26.6 to the nearest pixel: 480, which is 7.5 pixels, gives 8.
        g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int32_t>(slot->bitmap.width);
        g.rows = static_cast<int32_t>(slot->bitmap.rows);
        g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
        for (int32_t j = 0; j < g.rows; ++j) {
            // Rows are found through the pitch, since FreeType may pad them beyond the width.
            const uint8_t* row = slot->bitmap.buffer + j * slot->bitmap.pitch;
            uint8_t* out = &g.coverage[static_cast<size_t>(j) * g.width];
            if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
                std::memcpy(out, row, static_cast<size_t>(g.width));
                continue;
            }
            // Monochrome rows hold eight pixels a byte, leftmost in the highest bit: pixel 10 is
            // bit 5 of byte 1. They are widened to 0 or 255 so that drawing treats both modes
            // alike.
            for (int32_t i = 0; i < g.width; ++i)
                out[i] = ((row[i >> 3] >> (7 - (i & 7))) & 1) != 0 ? 255 : 0;
        }
        return g;
    }

    // Pictograms are a bitmap face: scaled (nearest pixel) to an em square
    // that sits on the baseline.
    Glyph renderPictogram(char32_t c) const
    {
        Glyph g;
        if (FT_Load_Char(pictogram_, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            return g;
        const FT_Bitmap& bm = pictogram_->glyph->bitmap;
        const int32_t sw = static_cast<int32_t>(bm.width), sh = static_cast<int32_t>(bm.rows);
        // The advance is set before the check for an empty design, so a blank pictogram still
        // takes up one em.
        g.width = g.rows = g.advance = em_;
        g.left = 0;
        // When the em is taller than the ascent plus half the descent, the square is lowered: em
        // 16 with ascent 14 and descent 2 puts its top 15 above the baseline, leaving one row
        // below it.
        g.top = std::min(em_, metrics_.ascent + metrics_.descent / 2);
        g.coverage.assign(static_cast<size_t>(em_) * em_, 0);
        if (sw <= 0 || sh <= 0)
            return g;
        // A pixel shows ink when any pixel of the design it covers has some:
        // smaller than the design, one-pixel lines would otherwise fall
        // between the pixels taken and the picture would break up.
        auto source = [&](int32_t sx, int32_t sy) {
            const uint8_t* row = bm.buffer + sy * bm.pitch;
            return bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[sx >> 3] >> (7 - (sx & 7))) & 1) != 0 : row[sx] >= 128;
        };
        for (int32_t j = 0; j < em_; ++j) {
            // Output row j covers design rows y0 up to but not including y1. Shrinking 24 rows to
            // 10, row 2 covers rows 4 to 6. Enlarging 12 rows to 16, row 0 would cover none, so
            // the range is widened to one row.
            const int32_t y0 = j * sh / em_, y1 = std::max(y0 + 1, (j + 1) * sh / em_);
            for (int32_t i = 0; i < em_; ++i) {
                const int32_t x0 = i * sw / em_, x1 = std::max(x0 + 1, (i + 1) * sw / em_);
                bool on = false;
                for (int32_t sy = y0; sy < y1 && !on; ++sy)
                    for (int32_t sx = x0; sx < x1 && !on; ++sx)
                        on = source(sx, sy);
                g.coverage[static_cast<size_t>(j) * em_ + i] = on ? 255 : 0;
            }
        }
        return g;
    }

    FontRequest request_;
    FontMetrics metrics_;
    std::string file_;
    FT_Face primary_ = nullptr;
    FT_Face pictogram_ = nullptr;
    FT_Face fallback_ = nullptr;
    // Pixel em after the cap, shared by the primary and fallback faces and by the pictogram
    // square.
    int32_t em_ = 16;
    bool primaryMono_ = false;
    bool fallbackMono_ = false;
    // The synthetic styles apply to fallback glyphs as well, so mixed text keeps one look;
    // pictograms are left upright and unthickened.
    bool emboldened_ = false;
    bool slanted_ = false;
    bool fixedSpacing_ = false;
    // Guards the cache and the faces' glyph slots, which each load overwrites. It is mutable
    // because measuring and drawing are const yet may have to render.
    mutable std::mutex mutex_;
    mutable std::map<char32_t, Glyph> cache_;
};

}  // namespace

// Returns null when any required step of open() fails; the half-opened font then releases its
// faces through its destructor.
std::unique_ptr<Font> Font::Create(const FontRequest& request)
{
    auto font = std::make_unique<FaceFont>();
    if (!font->open(request))
        return nullptr;
    return font;
}

// The caller owns the result and hands it back to FontDelete. It is null when the font could not
// be made, and FontDelete accepts null.
Font* FontNew(const FontRequest& request) { return Font::Create(request).release(); }
void FontDelete(Font* font) { delete font; }

// Draws text into a packed one-bit bitmap of height rows by rowBytes bytes; out must hold their
// product, so 16 rows of 2 bytes need 32. Text beyond the bitmap is clipped. On a false return,
// out has not been written.
bool DrawAnsiGlyphRows(const Font& font, const char* text, size_t length, int32_t height, int32_t rowBytes,
                       uint8_t* out)
{
    if (height <= 0 || rowBytes <= 0 || !out)
        return false;
    gfx::DibHeader header;
    header.width = rowBytes * 8;
    // A negative height makes the bitmap top-down, so its first row is the top one, the order in
    // which out is filled.
    header.height = -height;
    header.bitsPerPixel = 1;
    // Entry 0 is the white paper and entry 1 the black ink, so set bits are ink.
    header.palette = {0xFFFFFF, 0x000000};
    std::unique_ptr<gfx::Surface> glyph = gfx::DibCreate(header);
    if (!glyph)
        return false;
    gfx::DrawContext dc(glyph.get(), {0, 0}, glyph->bounds());
    gfx::FillRect(dc, plat::Rect{0, 0, header.width, height}, 0xFFFFFF);
    (void)font.drawAnsi(dc, 0, 0, text, length, 0x000000);
    // Copied row by row because the surface's stride may be wider than rowBytes.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(out + size_t(y) * size_t(rowBytes), glyph->bits() + y * glyph->stride(), size_t(rowBytes));
    return true;
}

const std::vector<FaceMap>& FaceMapping() { return kFaceMapping; }

// Affects fonts created from now on; those already open keep the face they loaded. An empty path
// turns pictograms off for new fonts.
void SetPictogramFontFile(const std::string& path)
{
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.pictogramFile = path;
}

// Returns a copy, made under the lock, so a later change of the path cannot reach the caller's
// string.
std::string PictogramFontFile()
{
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return lib.pictogramFile;
}

namespace {

// Text to UTF-16 through `converter`; what does not convert becomes one
// `unknownUnit`, `skip` saying how many bytes it takes.
std::u16string DecodeWith(CodeConverter& converter, const char* text, size_t length, char16_t unknownUnit,
                          CodeConverter::SkipProc skip)
{
    if (!text)
        return {};
    char unknown[2];
    // The replacement is handed over as raw bytes and the result is copied back the same way.
    // Since the converters write UTF-16LE, both copies count on a little-endian machine.
    std::memcpy(unknown, &unknownUnit, 2);
    const std::string bytes =
        converter.convertWithFallback(std::string_view(text, length), std::string_view(unknown, 2), skip);
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

}  // namespace

std::u16string DecodeAnsi(const char* text, size_t length)
{
    // One converter per thread, so its conversion state is not shared and needs no lock.
    thread_local CodeConverter converter("UTF-16LE", "CP932");
    // A character that does not convert shows as one '?': a lead byte takes
    // whatever byte follows it along.
    return DecodeWith(converter, text, length, u'?', [](const char* p, size_t left) -> size_t {
        // A lead byte that ends the text has no partner, so just that one byte is skipped.
        return IsAnsiLeadByte(static_cast<unsigned char>(p[0])) && left >= 2 ? 2 : 1;
    });
}

// Gives exactly one unit per byte, so positions in the bytes and in the result match. Unlike the
// converter-based decoders it does not test for null: text must point to length readable bytes.
std::u16string DecodeWestern(const char* text, size_t length)
{
    // Windows-1252 gives 0x80 to 0x9F letters and signs of its own; the five
    // it leaves open stand for themselves, as every other byte does.
    static constexpr char16_t kUpperControls[32] = {
        u'\u20ac', u'\u0081', u'\u201a', u'\u0192', u'\u201e', u'\u2026', u'\u2020', u'\u2021',
        u'\u02c6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008d', u'\u017d', u'\u008f',
        u'\u0090', u'\u2018', u'\u2019', u'\u201c', u'\u201d', u'\u2022', u'\u2013', u'\u2014',
        u'\u02dc', u'\u2122', u'\u0161', u'\u203a', u'\u0153', u'\u009d', u'\u017e', u'\u0178',
    };
    std::u16string out(length, u'\0');
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Byte 0x93 picks entry 19, the left double quotation mark; 0xE9 lies outside the block
        // and becomes U+00E9 directly.
        out[i] = byte >= 0x80 && byte <= 0x9F ? kUpperControls[byte - 0x80] : char16_t(byte);
    }
    return out;
}

// Each byte that does not convert becomes its own U+FFFD, and decoding resumes at the next byte,
// so a valid character after a broken sequence is kept.
std::u16string DecodeUtf8(const char* text, size_t length)
{
    thread_local CodeConverter converter("UTF-16LE", "UTF-8");
    return DecodeWith(converter, text, length, u'\uFFFD', [](const char*, size_t) -> size_t { return 1; });
}

std::vector<FaceInfo> EnumerateFaces()
{
    std::vector<FaceInfo> faces;
    // Called for its side effect: fontconfig must be initialised before the listing.
    Lib();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, FC_SPACING, FC_LANG, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    std::vector<std::string> seen;
    auto add = [&](const std::string& utf8, bool japanese, bool outline, bool fixed) {
        // fontconfig lists a family once for each of its styles, so repeats are dropped and the
        // first listing settles the flags. A name that has no ANSI form is also remembered and
        // left out.
        if (std::find(seen.begin(), seen.end(), utf8) != seen.end())
            return;
        seen.push_back(utf8);
        const auto ansi = Utf8ToAnsi(utf8);
        if (!ansi)
            return;
        // A Japanese face is entered twice, first under Shift-JIS and then under ANSI. The stable
        // sort below keeps that order between the two equal names.
        if (japanese)
            faces.push_back({*ansi, kCharsetShiftJis, outline, fixed});
        faces.push_back({*ansi, kCharsetAnsi, outline, fixed});
    };
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family)
                continue;
            FcBool scalable = FcFalse;
            FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
            FcLangSet* langs = nullptr;
            bool japanese = FcPatternGetLangSet(set->fonts[i], FC_LANG, 0, &langs) == FcResultMatch && langs &&
                            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
            // The family string belongs to the set, which is destroyed after the loop; add()
            // copies it.
            add(reinterpret_cast<const char*>(family), japanese, scalable == FcTrue, spacing >= FC_DUAL);
        }
        FcFontSetDestroy(set);
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    // fontconfig lists families in no stable order: sort for a stable registry.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const FaceInfo& a, const FaceInfo& b) { return a.face < b.face; });
    // The mapped names follow the sorted part in table order. Going through the same add() drops
    // those that an installed font already bears.
    for (const auto& m : kFaceMapping) {
        if (m.desktopFace == "monospace")
            continue;  // an alias the caller adds itself
        const bool fixed = m.installedFamily == "IPAGothic" || m.installedFamily == "IPAMincho";
        add(std::string(m.desktopFace), true, true, fixed);
    }
    return faces;
}

}  // namespace plat::text

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps blocks of its configuration parse unreachable for the
// life of the process; they are not this layer's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
