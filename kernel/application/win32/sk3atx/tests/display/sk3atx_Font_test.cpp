// The font registry, font objects, width tables and pictogram colours.
#include "application/win32/sk3atx/display/sk3atx_Font.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/gfx/gfx.h"
#include "platform/text/text.h"
#include "application/win32/sk3atx/texts/sk3atx_Prefs.h"
#include "sk3atx_host_test.h"

namespace {

namespace gfx = plat::gfx;

// Checks how text gets its faces, widths and colours. The registry keeps a chain of font records
// for each charset; entries are filled from those chains, a font object is created from an entry,
// and the width and drawing calls take that font. The pictogram colour and out-of-range tests run
// on their own, while the others use the browser fixture, whose start has already built the
// registry. The registry and the glue's language are shared state, so the test that switches the
// language has to free and enumerate the registry again before it looks at the faces.
struct PictogramRow {
    const char* name;
    const char* text;
    int32_t length;
    TColor expect;
    int32_t charLength;
    int32_t isPictogram;
};

TEST(FontPictogram, ColoursComeFromTheTableOnlyForPictograms)
{
    // A gap code such as F94C still counts as one two-byte character, so length and pictogram flag
    // are checked separately. Anything that is not a pictogram must hand back the run colour
    // 0x123456 unchanged.
    const PictogramRow rows[] = {
        {"F89F is red", "\xf8\x9f", 2, 0xFF0000, 2, 1},
        {"F8A0 is blue", "\xf8\xa0", 2, 0x0000FF, 2, 1},
        {"F8A3 is orange", "\xf8\xa3", 2, 0xFFC800, 2, 1},
        {"F9B6 is navy", "\xf9\xb6", 2, 0x000080, 2, 1},
        {"F9FC is purple", "\xf9\xfc", 2, 0x800080, 2, 1},
        {"F94C is a gap: run colour", "\xf9\x4c", 2, 0x123456, 2, 0},
        {"F97F is a gap", "\xf9\x7f", 2, 0x123456, 2, 0},
        {"a kanji keeps the run colour", "\x88\x9f", 2, 0x123456, 2, 0},
        {"a single byte in a run", "ab", 2, 0x123456, 1, 0},
        {"a lone byte", "a", 1, 0x123456, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both start at -1, a value no row expects, so an output the call failed to write is
        // noticed.
        int32_t n = -1, pict = -1;
        EXPECT_EQ(Win32GUI_PictogramColor(row.text, row.length, &n, 0x123456, &pict), row.expect);
        EXPECT_EQ(n, row.charLength);
        EXPECT_EQ(pict, row.isPictogram);
    }
}

TEST(FontText, TextWhoseBoxPassesTheEndOfTheRangeDrawsNothing)
{
    // The box's right edge passed the 32-bit range as it was worked out.
    auto surface = gfx::Surface::Create(8, 8, 32);
    gfx::DrawContext dc;
    dc.select(surface.get());
    gfx::FillRect(dc, surface->bounds(), 0xFFFFFF);
    // INT32_MAX - 5 + 100 does not fit in 32 bits. The surface is white beforehand and the text
    // black, so a box that wrapped round and drew something would show.
    Win32GUI_DrawText(nullptr, &dc, nullptr, "abc", 3, 1, INT32_MAX - 5, 0, 100, 8, 0x000000, 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(surface->pixel(x, y), 0xFFFFFFu);
}

class FontTest : public BrowserTest {};

TEST_F(FontTest, RegistryPrefersTheDesktopFacesAndAddsMonospace)
{
    // The browser's start built the registry in the glue's language (Japanese).
    const FontRecord* front = FontRegistry_Front(kWinCharset_ShiftJis);
    ASSERT_NE(front, nullptr);
    EXPECT_STREQ(front->fLogFont.fFaceName, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");
    ASSERT_NE(FontRegistry_Front(kWinCharset_Ansi), nullptr);
    EXPECT_STREQ(FontRegistry_Front(kWinCharset_Ansi)->fLogFont.fFaceName, "MS Gothic");
    // No Chinese faces are installed: those charsets have no list and no alias.
    EXPECT_EQ(FontRegistry_CharsetCount(kWinCharset_Big5), 0);
    // An alias is added to an existing list only, so a charset without faces refuses it.
    EXPECT_FALSE(FontRegistry_AddAlias(kWinCharset_Big5, "MingLiU", "monospace"));
    // The entries: Shift_JIS first with id 1, ANSI last with id 4, each list once.
    const int32_t sjis = FontRegistry_CharsetCount(kWinCharset_ShiftJis);
    // The array is sized by the count, and the fill must return that same number, since it writes
    // one entry for each listed face.
    std::vector<TAWSFontEntry> entries(static_cast<size_t>(sjis));
    ASSERT_EQ(FontRegistry_FillEntries(kWinCharset_ShiftJis, 1, entries.data()), sjis);
    EXPECT_EQ(entries[0].fCharsetId, 1);
    EXPECT_EQ(entries[0].fWork[2], -1);
    // The monospace alias comes after the real faces.
    EXPECT_STREQ(entries.back().fFaceName, "monospace");
    EXPECT_EQ(FontRegistry_Prefer(kWinCharset_Big5, "MingLiU"), false);
}

struct WidthRow {
    const char* name;
    uint8_t pitch;  // the logical font's pitch byte
    // True when asking for the character widths must leave a per-character table on the font.
    bool expectTable;
};

TEST_F(FontTest, EnglishPrefersMSGothicAndAliasesOnlyAnsiAndShiftJis)
{
    CBrowserGlue* glue = GetBrowserGlue();
    // The language has to be set before the registry is enumerated, because it decides which face
    // comes first. The old registry is freed so that the new order is not mixed with it.
    glue->fLanguage = 1;
    FontRegistry_Free();
    FontRegistry_Enumerate();
    for (int32_t charset : {kWinCharset_ShiftJis, kWinCharset_Ansi}) {
        const FontRecord* r = FontRegistry_Front(charset);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->fLogFont.fFaceName, "MS Gothic");
        // Walks to the last record of the charset's chain, where the alias belongs.
        while (r->fNextCharset)
            r = r->fNextCharset;
        EXPECT_STREQ(r->fLogFont.fFaceName, "monospace");
    }
    FontRegistry_Free();
    glue->fLanguage = 0;
    // The registry was freed just above and is not enumerated again by the test, so entries can
    // only be present if the build fills it itself.
    TAWSFontInfo* info = TAWSFontInfo_Build();
    ASSERT_GT(info->fEntryCount, 0);
    EXPECT_EQ(info->fEntryCount, info->fEntryCount2);
    // The two entry lists have equal counts but must be separate arrays.
    EXPECT_NE(info->fEntries, info->fEntries2);
    // The size words: the seventh preference twice, then the sixth down to the first.
    for (int32_t i = 0; i < kGluePref_FontSizeCount; ++i)
        glue->fPrefs.fFontSize[i] = (i + 1) * 10;
    // Scales by 3/2 the preferences 10 to 70 set above: 70 gives 105, 60 gives 90, and 10 gives
    // 15. The result appears in the info built earlier, although the call is not handed it.
    TAWSFontInfo_Scale(3, 2);
    const int32_t expect[8] = {105, 105, 90, 75, 60, 45, 30, 15};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(info->fSizes[i], expect[i]) << i;
}

TEST_F(FontTest, ShiftJisWidthTables)
{
    // Pitch 2 is the Win32 variable pitch and 1 the fixed pitch.
    const WidthRow rows[] = {
        {"variable pitch: markers and a table", 2, true},
        {"fixed pitch: the width of 亜", 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TAWSFontEntry entry{};
        FontRecord record{};
        std::strcpy(record.fLogFont.fFaceName, "MS PGothic");
        record.fLogFont.fCharSet = kWinCharset_ShiftJis;
        record.fLogFont.fPitchAndFamily = row.pitch;
        entry.fFont = &record;
        const TAWSFontStyle style{3, 0};
        CSK3Font* font = Win32GUI_CreateFont(nullptr, &entry, -16, nullptr, &style, nullptr);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->fHandle, nullptr);
        EXPECT_EQ(font->fLogFont.fWeight, 400);
        int16_t table[256] = {};
        EXPECT_EQ(Win32GUI_GetCharWidths(nullptr, font, nullptr, table), 1);
        // A negative height asks for a character height of 16 pixels, and a full-width character
        // is as wide as it is high.
        EXPECT_EQ(table[0x88], 16);
        EXPECT_EQ(table[0xE0], 16);
        if (row.expectTable) {
            // The marker replaces a width for lead bytes whose characters differ in width; the
            // caller then has to measure the character with Win32GUI_GetTextWidth.
            EXPECT_EQ(table[0x81], kCharWidth_AskTextWidth);
            ASSERT_NE(font->fWidthTable, nullptr);
            // The full-width zero from the table; a 3-byte run through the platform.
            EXPECT_EQ(Win32GUI_GetTextWidth(nullptr, font, "\x82\x4f", 2, 1),
                      font->fWidthTable[(0x82 - 0x81) * 256 + (0x4F - 0x40)]);
            // Overwrites the cell for 82 4F, index 1 * 256 + 15 = 271, with a width no real
            // measurement gives. Reading 99 back proves the table was used.
            font->fWidthTable[(0x82 - 0x81) * 256 + (0x4F - 0x40)] = 99;
            EXPECT_EQ(Win32GUI_GetTextWidth(nullptr, font, "\x82\x4f", 2, 1), 99);
            // The literal is split because a hex escape would otherwise take the following a as
            // another digit. Three bytes are not a single character, so the planted 99 must not
            // appear.
            EXPECT_NE(Win32GUI_GetTextWidth(nullptr, font, "\x82\x4f" "a", 3, 1), 99);
            // With 4 as the last argument the same two bytes must bypass the table too.
            EXPECT_NE(Win32GUI_GetTextWidth(nullptr, font, "\x82\x4f", 2, 4), 99);
        } else {
            // With fixed pitch one width serves both lead bytes, so no table is allocated.
            EXPECT_EQ(table[0x81], table[0x88]);
            EXPECT_EQ(font->fWidthTable, nullptr);
        }
        Win32GUI_DisposeFont(font);
    }
    // Charsets other than 0 and 128 have no table.
    TAWSFontEntry entry{};
    FontRecord record{};
    record.fLogFont.fCharSet = kWinCharset_Big5;
    entry.fFont = &record;
    CSK3Font* big5 = Win32GUI_CreateFont(nullptr, &entry, -12, nullptr, nullptr, nullptr);
    // The 7 shows that a refused charset leaves the caller's array untouched.
    int16_t table[256] = {7};
    EXPECT_EQ(Win32GUI_GetCharWidths(nullptr, big5, nullptr, table), 0);
    EXPECT_EQ(table[0], 7);
    Win32GUI_DisposeFont(big5);
}

TEST_F(FontTest, PictogramRunsDrawEachCharacterInItsColour)
{
    // Names the pictogram font before anything is drawn, as the two pictograms need its glyphs.
    plat::text::SetPictogramFontFile(std::string(NX_SOURCE_DIR) + "/skins/common/pictogram.bdf");
    auto surface = gfx::Surface::Create(80, 20, 32);
    gfx::DrawContext dc;
    dc.select(surface.get());
    gfx::FillRect(dc, surface->bounds(), 0xFFFFFF);
    TAWSFontEntry entry{};
    FontRecord record{};
    std::strcpy(record.fLogFont.fFaceName, "MS Gothic");
    record.fLogFont.fCharSet = kWinCharset_ShiftJis;
    entry.fFont = &record;
    CSK3Font* font = Win32GUI_CreateFont(nullptr, &entry, -16, nullptr, nullptr, nullptr);
    // a, F89F (red), F8A0 (blue), F94C (not a pictogram: the run colour, green).
    Win32GUI_DrawText(nullptr, &dc, font, "a\xf8\x9f\xf8\xa0", 5, 1, 0, 0, 80, 20, 0x0100FF00, 0);
    // Some ink of the colour: anti-aliased glyphs blend it with the white.
    auto has = [&](int32_t x0, int32_t x1, gfx::Rgb color) {
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const gfx::Rgb p = surface->pixel(x, y);
                if (p == 0xFFFFFF)
                    continue;
                bool matches = true;
                // A channel that is zero in the wanted colour must have dropped to 0x80 or less in
                // the pixel. Half-covered red on white, FF8080, still counts as red, while pure
                // blue fails on its blue channel.
                for (int shift = 0; shift <= 16; shift += 8)
                    if (((color >> shift) & 0xFF) == 0 && ((p >> shift) & 0xFF) > 0x80)
                        matches = false;
                if (matches)
                    return true;
            }
        return false;
    };
    // At 16 pixels the letter takes columns 0 to 7 and each pictogram 16 more: 8 to 23, then 24 to
    // 39.
    EXPECT_TRUE(has(0, 8, 0x00FF00));     // a in the run colour
    EXPECT_TRUE(has(8, 24, 0xFF0000));    // F89F
    EXPECT_FALSE(has(8, 24, 0x0000FF));
    EXPECT_TRUE(has(24, 40, 0x0000FF));   // F8A0
    Win32GUI_DisposeFont(font);

    const char* text = nullptr;
    int32_t length = -1;
    // A kind without a default label returns 0 and must leave the text pointer null.
    EXPECT_EQ(Win32GUI_GetDefaultLabel(6, nullptr, &text, &length), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(Win32GUI_GetDefaultLabel(4, nullptr, &text, &length), 1);
    ASSERT_NE(text, nullptr);
    // The length excludes the terminating zero.
    EXPECT_EQ(length, static_cast<int32_t>(std::strlen(text)));
}

}  // namespace
