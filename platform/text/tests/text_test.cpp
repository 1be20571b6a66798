// Faces by name and height, metrics, extents, drawing and the pictogram face.
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using namespace plat::text;
namespace gfx = plat::gfx;

const std::string kPictogramFont = std::string(NX_SOURCE_DIR) + "/skins/common/pictogram.bdf";

struct HeightRow {
    const char* name;
    const char* face;  // CP932
    int32_t height;
    int32_t expectEm;  // internal leading = cell - em
    const char* fileEnd;
};

TEST(TextFont, FacesMapAndHeightsFollowTheSignConvention)
{
    const HeightRow rows[] = {
        {"desktop gothic by character height", "MS Gothic", -16, 16, "ipag.ttf"},
        {"full-width desktop name", "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", -12, 12, "ipag.ttf"},
        {"proportional gothic", "MS PGothic", -20, 20, "ipagp.ttf"},
        {"mincho by cell height", "MS Mincho", 16, 0, "ipam.ttf"},
        {"no height: a cell of 16", "MS Mincho", 0, 0, "ipam.ttf"},
        {"monospace alias", "monospace", -10, 10, "ipag.ttf"},
        {"a huge character height stops at the largest em", "MS Gothic", -5000, 1024, "ipag.ttf"},
        {"so does the smallest height of all", "MS Gothic", INT32_MIN, 1024, "ipag.ttf"},
        {"and the largest cell, whose cell is then that em's", "MS Gothic", INT32_MAX, 1024, "ipag.ttf"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto font = Font::Create({.face = row.face, .height = row.height});
        ASSERT_TRUE(font);
        const std::string& file = font->file();
        EXPECT_EQ(file.substr(file.size() - std::string(row.fileEnd).size()), row.fileEnd);
        const FontMetrics& m = font->metrics();
        EXPECT_EQ(m.height, m.ascent + m.descent);
        if (row.height >= 0 && row.expectEm == 0) {
            EXPECT_EQ(m.height, row.height > 0 ? row.height : 16);  // the cell asked for (none: 16)
        } else {
            EXPECT_EQ(m.height - m.internalLeading, row.expectEm);
            EXPECT_LE(m.height, 2 * row.expectEm);  // the cell of that em, not of a size not drawn
        }
    }
}

TEST(TextFont, ExtentsOfAnsiAndWideRunsAgree)
{
    auto font = Font::Create({.face = "MS Gothic", .height = -16});
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->metrics().fixedPitch);
    // "亜" and the full-width zero are em wide, "a" half of it in the fixed face.
    EXPECT_EQ(font->extentAnsi("\x88\x9f", 2), 16);
    EXPECT_EQ(font->extentAnsi("\x82\x4f", 2), 16);
    EXPECT_EQ(font->extentAnsi("abc", 3), 24);
    const std::u16string wide = u"a\u4e9c";
    EXPECT_EQ(font->extentUtf16(wide.data(), wide.size()), font->extentAnsi("a\x88\x9f", 3));
    // A lone lead byte measures as one '?'.
    EXPECT_EQ(font->extentAnsi("\x88", 1), font->extentAnsi("?", 1));
    EXPECT_EQ(DecodeAnsi("\xf8\x9f", 2), std::u16string(1, u'\ue63e'));
}

// Every character that does not convert is one '?', a lead byte with the
// byte after it.
TEST(TextDecode, AnsiTextToUtf16)
{
    const struct {
        const char* name;
        std::string ansi;
        std::u16string wide;
    } rows[] = {
        {"ASCII and a pair", "a\x88\x9f", u"a\u4e9c"},
        {"half-width katakana", "\xb1", u"\uff71"},
        {"a lone lead byte at the end", "x\x88", u"x?"},
        {"a lead byte before a byte that ends no pair", "x\x88\x20y", u"x?y"},
        {"the same at the end", "x\x88\x20", u"x?"},
        {"a byte that opens nothing", "x\x80y", u"x?y"},
        {"an embedded zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"nothing", "", u""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DecodeAnsi(row.ansi.data(), row.ansi.size()), row.wide) << row.name;
}

// A font of the ANSI charset reads its bytes in that charset's code page,
// Windows-1252, whatever the system's is; any other font in the system's.
TEST(TextFont, AFontsBytesAreReadInTheCodePageOfItsCharset)
{
    const struct {
        const char* name;
        uint8_t charset;
        std::string bytes;
        std::u16string wide;
    } rows[] = {
        {"Latin-1 letters", kCharsetAnsi, "caf\xe9 na\xefve \xa9", u"caf\u00e9 na\u00efve \u00a9"},
        {"the code page's own upper controls", kCharsetAnsi, "\x80\x9f\x81", u"\u20ac\u0178\u0081"},
        {"a Shift_JIS pair is two letters there", kCharsetAnsi, "\x88\x9f", u"\u02c6\u0178"},
        {"a Shift_JIS font", kCharsetShiftJis, "\x88\x9f", u"\u4e9c"},
        {"a font of the default charset", kCharsetDefault, "\x88\x9f", u"\u4e9c"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.charset == kCharsetAnsi) {
            EXPECT_EQ(DecodeWestern(row.bytes.data(), row.bytes.size()), row.wide);
        }
        auto font = Font::Create({.face = "MS PGothic", .height = -16, .charset = row.charset});
        ASSERT_TRUE(font);
        EXPECT_EQ(font->extentAnsi(row.bytes.data(), row.bytes.size()),
                  font->extentUtf16(row.wide.data(), row.wide.size()));
        auto fromBytes = gfx::Surface::Create(160, 20, 32);
        auto fromWide = gfx::Surface::Create(160, 20, 32);
        gfx::DrawContext a(fromBytes.get(), {}, fromBytes->bounds()), b(fromWide.get(), {}, fromWide->bounds());
        gfx::FillRect(a, fromBytes->bounds(), 0xFFFFFF);
        gfx::FillRect(b, fromWide->bounds(), 0xFFFFFF);
        (void)font->drawAnsi(a, 0, 0, row.bytes.data(), row.bytes.size(), 0);
        (void)font->drawUtf16(b, 0, 0, row.wide.data(), row.wide.size(), 0);
        int32_t differ = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 160; ++x)
                differ += fromBytes->pixel(x, y) != fromWide->pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST(TextFont, DrawsTextAndPictogramsInTheGivenColour)
{
    SetPictogramFontFile(kPictogramFont);
    auto font = Font::Create({.face = "MS Gothic", .height = -16});
    ASSERT_TRUE(font);
    auto s = gfx::Surface::Create(64, 20, 32);
    gfx::DrawContext dc(s.get(), {}, s->bounds());
    gfx::FillRect(dc, s->bounds(), 0xFFFFFF);
    EXPECT_EQ(font->drawAnsi(dc, 0, 0, "\x88\x9f\xf8\x9f", 4, 0x0000FF), 32);
    int32_t red = 0, other = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const gfx::Rgb p = s->pixel(x, y);
            red += p == 0xFF0000;
            other += p != 0xFF0000 && p != 0xFFFFFF && ((p >> 8) & 0xFF) != (p & 0xFF);
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(other, 0);  // only blends of red over white
    // The pictogram is the generated circle: its top row has ink at the centre.
    bool pictogramInk = false;
    for (int32_t x = 16; x < 32; ++x)
        for (int32_t y = 0; y < 20; ++y)
            pictogramInk |= s->pixel(x, y) == 0xFF0000;
    EXPECT_TRUE(pictogramInk);
}

// A run far longer than the view (an unbroken word of a hostile page in a
// large size) costs only what shows, and a pen that passes the 32-bit range
// goes on to the right instead of coming round into the view again.
TEST(TextFont, ALongRunDrawsOnlyWhatShowsAndNeverWrapsRound)
{
    auto font = Font::Create({.face = "MS Gothic", .height = -1024});
    ASSERT_TRUE(font);
    const std::u16string one = u"\u5168";  // full width: one em
    const int32_t advance = font->extentUtf16(one.data(), one.size());
    ASSERT_EQ(advance, 1024);
    auto draw = [&](int32_t x, size_t count, int32_t* advanced) {
        auto s = gfx::Surface::Create(64, 64, 32);
        gfx::DrawContext dc(s.get(), {}, s->bounds());
        gfx::FillRect(dc, s->bounds(), 0xFFFFFF);
        const std::u16string run(count, one[0]);
        *advanced = font->drawUtf16(dc, x, -400, run.data(), run.size(), 0x000000);
        EXPECT_EQ(*advanced, font->extentUtf16(run.data(), run.size()));
        std::vector<gfx::Rgb> pixels;
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t i = 0; i < 64; ++i)
                pixels.push_back(s->pixel(i, y));
        return pixels;
    };
    int32_t advanced = 0;
    constexpr int32_t kAt = -480;  // the middle of the character in view
    const std::vector<gfx::Rgb> alone = draw(kAt, 1, &advanced);
    ASSERT_NE(std::count(alone.begin(), alone.end(), 0xFFFFFFu), 64 * 64) << "the character shows";
    const struct {
        const char* name;
        int32_t x;
        size_t count;
        int32_t advanced;
    } rows[] = {
        {"two million characters from the view on", kAt, 2000000, 2000000 * 1024},
        {"two million ending in the view", kAt - 1999999 * 1024, 2000000, 2000000 * 1024},
        {"a pen passing the 32-bit range", kAt, 4300000, INT32_MAX},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(draw(row.x, row.count, &advanced) == alone) << row.name;
        EXPECT_EQ(advanced, row.advanced) << row.name;
    }
}

// The Japanese face asks, in its own size table, for no smoothing from 9 to
// 16 pixels: the desktop draws its small kanji sharp, and smooths larger ones.
TEST(TextFont, SmallKanjiAreDrawnWithoutSmoothingAndLargeOnesSmoothed)
{
    const struct {
        int32_t height;
        bool smoothed;
    } rows[] = {{-8, true}, {-9, false}, {-12, false}, {-16, false}, {-17, true}, {-24, true}, {12, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.height);
        auto font = Font::Create({.face = "MS Gothic", .height = row.height});
        ASSERT_TRUE(font);
        auto s = gfx::Surface::Create(64, 32, 32);
        gfx::DrawContext dc(s.get(), {}, s->bounds());
        gfx::FillRect(dc, s->bounds(), 0xFFFFFF);
        (void)font->drawAnsi(dc, 0, 0, "\x8a\xbf\x8e\x9a", 4, 0x000000);  // 漢字
        int32_t ink = 0, grey = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const gfx::Rgb p = s->pixel(x, y);
                ink += p != 0xFFFFFF;
                grey += p != 0x000000 && p != 0xFFFFFF;
            }
        EXPECT_GT(ink, 20);
        if (row.smoothed)
            EXPECT_GT(grey, 10);
        else
            EXPECT_EQ(grey, 0);
    }
}

// The pictogram designs are 16 pixels; drawn smaller, their one-pixel lines
// must not fall out: the bar of U+E642 keeps its top and bottom edges, and
// only they run across the glyph. At twice the design each pixel is four.
TEST(TextFont, PictogramsSmallerThanTheirDesignKeepTheirLines)
{
    SetPictogramFontFile(kPictogramFont);
    int32_t design_ink = 0;
    for (int32_t em : {16, 9, 11, 12, 13, 24, 32}) {
        SCOPED_TRACE(em);
        auto font = Font::Create({.face = "MS Gothic", .height = -em});
        ASSERT_TRUE(font);
        auto s = gfx::Surface::Create(48, 48, 32);
        gfx::DrawContext dc(s.get(), {}, s->bounds());
        gfx::FillRect(dc, s->bounds(), 0xFFFFFF);
        EXPECT_EQ(font->drawAnsi(dc, 0, 8, "\xf8\xa3", 2, 0x000000), em);
        int32_t full_rows = 0, ink = 0;
        for (int32_t y = 0; y < 48; ++y) {
            int32_t run = 0;
            for (int32_t x = 0; x < 48; ++x) {
                const bool on = s->pixel(x, y) == 0x000000;
                ink += on;
                run += on && x < em;
            }
            full_rows += run == em;
        }
        // Its top and bottom edges, each one row at the design's size or
        // smaller, as many as one row of the design covers when larger.
        EXPECT_GE(full_rows, 2);
        EXPECT_LE(full_rows, 2 * ((em + 15) / 16));
        if (em == 16) design_ink = ink;
        if (em == 32) {
            EXPECT_EQ(ink, 4 * design_ink);
        }
    }
}

// The Japanese faces have no bold or italic files: fontconfig only offers to
// embolden or slant them, which the glyphs must then show.
TEST(TextFont, BoldAndItalicOfAFaceWithoutSuchFilesAreMadeFromItsGlyphs)
{
    auto ink = [](const FontRequest& request, std::string* out_rows) {
        auto font = Font::Create(request);
        EXPECT_TRUE(font);
        if (!font)
            return 0;
        auto s = gfx::Surface::Create(64, 24, 32);
        gfx::DrawContext dc(s.get(), {}, s->bounds());
        gfx::FillRect(dc, s->bounds(), 0xFFFFFF);
        (void)font->drawAnsi(dc, 0, 0, "Hl", 2, 0x000000);
        int32_t dark = 0;
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const bool on = s->pixel(x, y) != 0xFFFFFF;
                dark += on;
                *out_rows += on ? '#' : '.';
            }
        return dark;
    };
    std::string regular_rows, bold_rows, italic_rows;
    const int32_t regular = ink({.face = "MS Gothic", .height = -20}, &regular_rows);
    const int32_t bold = ink({.face = "MS Gothic", .height = -20, .weight = 700}, &bold_rows);
    (void)ink({.face = "MS Gothic", .height = -20, .italic = true}, &italic_rows);
    EXPECT_GT(bold, regular + regular / 5);
    EXPECT_TRUE(italic_rows != regular_rows) << "the italic glyphs are the upright ones";
}

TEST(TextFont, EnumerationOffersJapaneseFacesForBothCharsets)
{
    const auto faces = EnumerateFaces();
    bool gothicSjis = false, gothicAnsi = false, mappedDesktop = false;
    for (const auto& f : faces) {
        gothicSjis |= f.face == "IPAGothic" && f.charset == kCharsetShiftJis;
        gothicAnsi |= f.face == "IPAGothic" && f.charset == kCharsetAnsi;
        mappedDesktop |= f.face == "MS Gothic" && f.charset == kCharsetShiftJis;
    }
    EXPECT_TRUE(gothicSjis);
    EXPECT_TRUE(gothicAnsi);
    EXPECT_TRUE(mappedDesktop);
}

}  // namespace
