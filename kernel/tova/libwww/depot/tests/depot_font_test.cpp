// Page fonts: sharing by key, size steps under magnification and limits, family matching, text width.
#include "tova/libwww/depot/tests/depot_test_support.h"

namespace {

using DepotFontTest = DepotTest;

// Tests that need another font copy this and change one field, so a different result comes from
// that field alone.
const TPageFontRequest kRequest = {16, 0, 4, 0, 0, 3};

TEST_F(DepotFontTest, EqualRequestsShareOneFontAndOneHostFont)
{
    Start();
    // Counted after Start, so that fonts made up to then do not enter the comparison below; the
    // two equal calls together may add just one.
    const size_t made = fFontLog.fMadeCharsets.size();
    const TFixedString family = FixedString_NewCS("MS Gothic");
    const tova_pix a = TPageDepot_FindOrMakeFont(&fDepot, family, &kRequest, 0, TOVA_CHARSET_SHIFT_JIS);
    const tova_pix b = TPageDepot_FindOrMakeFont(&fDepot, family, &kRequest, 0, TOVA_CHARSET_SHIFT_JIS);
    EXPECT_EQ(a, b);
    EXPECT_EQ(fFontLog.fMadeCharsets.size(), made + 1);
    // One differing field of the request is enough for a font of its own.
    TPageFontRequest bold = kRequest;
    bold.fWeight = 6;
    EXPECT_NE(TPageDepot_FindOrMakeFont(&fDepot, family, &bold, 0, TOVA_CHARSET_SHIFT_JIS), a);
    // The size in thousandths belongs to the key too: the request is the same as for a, yet 16500
    // must give another font.
    EXPECT_NE(TPageDepot_FindOrMakeFont(&fDepot, family, &kRequest, 16500, TOVA_CHARSET_SHIFT_JIS), a);
    TPageDepot_Tidy(&fDepot, 0);
    // Compared with the whole count, not with made: tidying has to release the fonts from before
    // this test's calls as well.
    EXPECT_EQ(fFontLog.fReleased, int32_t(fFontLog.fMadeCharsets.size()));
    // Gives back the test's own reference to the family name.
    TFixedString_AddRefCount(family, -1);
}

TEST_F(DepotFontTest, SizeStepsFollowMagnificationAndLimits)
{
    struct Case {
        const char* name;
        int32_t step;
        int32_t database_size;
        uint32_t mag_flags;
        int32_t factor;  // 256ths
        // 0 sets no limit: the first row has a maximum of 0 and still gives 15.
        int32_t min, max;
        // The size in whole pixels, and in thousandths when it is not whole. 10 * 384 / 256 is 15
        // with milli 0; 11 * 384 / 256 is 16.5, which gives 17 and 16500.
        int32_t pixels, milli;
    };
    // The limits hold for the magnified size: in the fifth row 10 becomes 15 and is raised to 20,
    // where raising it first and magnifying after would give 30. A size of 0 still comes out as
    // one pixel.
    const Case cases[] = {
        {"150 percent, whole", -8, 10, 1, 384, 0, 0, 15, 0},
        {"150 percent, fractional", -8, 11, 1, 384, 0, 0, 17, 16500},
        {"no magnification, over the maximum", -3, 12, 0, 256, 0, 10, 10, 0},
        {"no magnification, under the minimum", -3, 12, 0, 256, 14, 0, 14, 0},
        {"magnified under the minimum", -8, 10, 1, 384, 20, 0, 20, 0},
        {"zero size", -1, 0, 0, 256, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps count down from -1 at index 0, so step -8 is index 7.
        fDatabase.fSizes[-c.step - 1] = c.database_size;
        // Each row sets all the pane's words, as the pane is shared and would otherwise keep those
        // of the row before.
        fPane->fPage.fMagFlags = c.mag_flags;
        fPane->fPage.fMagFactor[0] = c.factor;
        fPane->fPage.fFontSizeMin = c.min;
        fPane->fPage.fFontSizeMax = c.max;
        // Neither is an expected result, so an output left unwritten fails the row.
        int32_t pixels = -1, milli = -1;
        TPageDepot_StepToSizes(&fDatabase, fPane, c.step, 0, &pixels, &milli);
        EXPECT_EQ(pixels, c.pixels);
        EXPECT_EQ(milli, c.milli);
    }
    // Fixed sizes keep the database's size whatever the pane magnifies.
    fClass.fFlag |= TOVA_DEPOTCLASS_FIXED_FONT_SIZES;
    fPane->fPage.fMagFlags = 1;
    fPane->fPage.fMagFactor[0] = 512;
    fPane->fPage.fFontSizeMin = fPane->fPage.fFontSizeMax = 0;
    int32_t pixels, milli;
    // Step -8 still has the 10 that the fifth row stored. A factor of 512 would double it, so 10
    // here means the factor was passed over.
    TPageDepot_StepToSizes(&fDatabase, fPane, -8, 0, &pixels, &milli);
    EXPECT_EQ(pixels, 10);
    EXPECT_EQ(TPageDepot_StepSize(&fDatabase, fPane, -8), 10);
    fClass.fFlag &= ~uint32_t(TOVA_DEPOTCLASS_FIXED_FONT_SIZES);
    // With the flag cleared the same pane magnifies again: 10 * 512 / 256 is 20.
    EXPECT_EQ(TPageDepot_StepSize(&fDatabase, fPane, -8), 20);
    // Without a pane there is nothing to magnify by, and the database's size comes back.
    EXPECT_EQ(TPageDepot_StepSize(&fDatabase, nullptr, -8), 10);
    // Step 0 has no entry in the table; it gives the smallest size, 1.
    EXPECT_EQ(TPageDepot_StepSize(&fDatabase, fPane, 0), 1);
}

TEST_F(DepotFontTest, SizeToStepFindsTheStepOfASize)
{
    const int32_t sizes[8] = {24, 22, 20, 16, 14, 12, 10, 8};  // steps -1 to -8
    struct Case {
        int32_t size;
        int32_t step;
    };
    // A negative size is already a step and is only held to the last one, so -12 gives -8. A
    // positive size takes the smallest entry that is not below it: 9 passes over 8 and takes 10,
    // step -7. Above the largest entry the answer is 0; below the smallest it is -8.
    const Case cases[] = {{-3, -3}, {-12, -8}, {8, -8}, {9, -7}, {10, -7}, {24, -1}, {30, 0}, {4, -8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(TPageDepot_SizeToStep(sizes, nullptr, c.size), c.step);
    }
}

TEST_F(DepotFontTest, FamilyListTriesEachNameUnquotedThenAnyEntry)
{
    static const uint8_t italic[] = {1};
    // The order matters, since the first entry that fits wins. Two entries are called Gothic and
    // differ only in their character set, and the fourth has no name.
    const TPageFontEntry entries[] = {
        {TOVA_CHARSET_SHIFT_JIS, "Gothic", 0, 0, -1, -1, nullptr, 0, nullptr, 0, 0, nullptr, nullptr},
        {TOVA_CHARSET_SHIFT_JIS, "Mincho", 0, 0, -1, -1, italic, 1, nullptr, 0, 0, nullptr, nullptr},
        {TOVA_CHARSET_SHIFT_JIS, "Big", 20, 40, -1, -1, nullptr, 0, nullptr, 0, 0, nullptr, nullptr},
        {TOVA_CHARSET_SHIFT_JIS, nullptr, 0, 0, -1, -1, nullptr, 0, nullptr, 0, 0, nullptr, nullptr},
        {TOVA_CHARSET_ISO_8859_1, "Gothic", 0, 0, -1, -1, nullptr, 0, nullptr, 0, 0, nullptr, nullptr},
    };
    // The UTF-8 row ends here, because no entry above has that character set.
    const TPageFontEntry fallback = {0, nullptr, 0, 0, -1, -1, nullptr, 0, nullptr, 0, 0, nullptr, nullptr};
    TPageFontDatabase db{};
    db.fEntries = entries;
    db.fEntryCount = 5;
    db.fFallbacks = &fallback;
    db.fFallbackCount = 1;
    struct Case {
        const char* list;
        int32_t charset;
        int32_t size;
        // Compared by address, as the name alone would not tell the two Gothic entries apart.
        const TPageFontEntry* expected;
    };
    // When no listed name fits, the entries are gone through again without regard to names. That
    // is why Big at 12 and the lone quote get the first entry, Gothic, and not the nameless fourth
    // one.
    const Case cases[] = {
        {"'gothic', Mincho", TOVA_CHARSET_SHIFT_JIS, 16, &entries[0]},
        {"'Nothing', \"Gothic\"", TOVA_CHARSET_SHIFT_JIS, 16, &entries[0]},
        {"Mincho, Gothic", TOVA_CHARSET_SHIFT_JIS, 16, &entries[0]},  // Mincho wants italic
        {"Big", TOVA_CHARSET_SHIFT_JIS, 12, &entries[0]},  // out of its size range: the first that admits any name
        {"Big", TOVA_CHARSET_SHIFT_JIS, 24, &entries[2]},
        {"Gothic", TOVA_CHARSET_ISO_8859_1, 16, &entries[4]},
        {"Nothing", TOVA_CHARSET_UTF_8, 16, &fallback},
        {"'", TOVA_CHARSET_SHIFT_JIS, 16, &entries[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(TPageDepot_MatchFamilyList(&db, c.list, int32_t(strlen(c.list)), &kRequest, c.size, c.charset),
                  c.expected);
    }
    TPageFontRequest request = kRequest;
    // Style 1 is in Mincho's list, so the entry refused above is now taken.
    request.fStyle = 1;
    EXPECT_EQ(TPageDepot_MatchFamilyList(&db, "Mincho", 6, &request, 16, TOVA_CHARSET_SHIFT_JIS), &entries[1]);
    // Called this way, an unknown name finds nothing: neither the nameless entry nor the fallback
    // stands in for it.
    EXPECT_EQ(TPageDepot_MatchFont(&db, tova_true, "Nothing", 7, &kRequest, 16, TOVA_CHARSET_SHIFT_JIS), nullptr);
}

// Gives each test a font whose width table holds 6 for every byte, and a Shift_JIS scanner. Tests
// then change single entries, so an expected width can be added up by hand.
class DepotTextWidthTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        for (int16_t& w : fFontLog.fTable) w = 6;
        // Has to be set before the font is made, as a font gets its table, or none, when it is
        // made.
        fFontLog.fGiveTable = true;
        Start();
        const TPageFontRequest request = {12, 0, 4, 0, 0, 3};
        fFont = TPageDepot_FindOrMakeFont(&fDepot, tova_handle_nil, &request, 0, TOVA_CHARSET_SHIFT_JIS);
        // A fatal failure in SetUp keeps the test body from running with a nil font.
        ASSERT_NE(fFont, tova_pix_nil);
        TPageCharScanner_Init(&fScanner, CharSetInfo_IDToInfo(TOVA_CHARSET_SHIFT_JIS));
        // Measuring done during the setup must not count in the tests.
        fFontLog.fMeasured = 0;
    }
    // Writes into the table that the font's record points to. Width copies the record but not the
    // table, so its next call sees the new entry.
    void SetLeadWidth(uint8_t lead, int16_t width)
    {
        auto* f = static_cast<TPageFont*>(TTree_LockItem(&fDepot.fTree, fFont));
        int16_t* table = f->fWidthTable;
        TTree_UnlockItem(&fDepot.fTree, fFont);
        table[lead] = width;
    }
    // Measures with a copy of the record, so the tree's item is no longer locked while the text is
    // measured.
    int32_t Width(const char* text, int32_t length, int32_t charset = TOVA_CHARSET_SHIFT_JIS)
    {
        auto* f = static_cast<TPageFont*>(TTree_LockItem(&fDepot.fTree, fFont));
        TPageFont font;
        memcpy(&font, f, sizeof(font));
        TTree_UnlockItem(&fDepot.fTree, fFont);
        return TPageDepot_TextWidth(&fDepot, &font, text, length, charset, &fScanner);
    }
    tova_pix fFont = tova_pix_nil;
    TPageCharScanner fScanner{};
};

TEST_F(DepotTextWidthTest, TwoByteCharacterAndLetterComeFromTheTable)
{
    SetLeadWidth(0x82, 12);
    // 12 for the lead byte and 6 for the letter; the trail byte 0xA0 adds nothing, though its own
    // entry is 6.
    EXPECT_EQ(Width("\x82\xA0" "A", 3), 18);
    EXPECT_EQ(fFontLog.fMeasured, 0);
}

TEST_F(DepotTextWidthTest, NegativeEntriesAreMeasuredByTheHost)
{
    SetLeadWidth(0x82, -1);
    fFontLog.fMeasureWidth = 5;  // per byte
    // The host gets both bytes of the character, 2 * 5, while the letters still come from the
    // table.
    EXPECT_EQ(Width("A\x82\xA0" "B", 4), 6 + 10 + 6);
    EXPECT_EQ(fFontLog.fMeasured, 1);
    EXPECT_EQ(fFontLog.fMeasuredBytes, 2);
    SetLeadWidth('Z', -1);
    EXPECT_EQ(Width("Z", 1), 5);  // a last single byte goes to the host as well
    EXPECT_EQ(Width("", 0), 0);
}

// A negative length tells the walk to pass over that many bytes without any width.
int32_t SkipTwo(const uint8_t*, int32_t, void*) { return -2; }
int32_t NoBytes(const uint8_t*, int32_t, void*) { return 0; }

TEST_F(DepotTextWidthTest, CharacterLengthProcedureMaySkipBytes)
{
    // With no single-byte shortcut and no character set, the length procedure decides.
    fScanner.fAsciiSingle = tova_false;
    fScanner.fInfo = nullptr;
    fScanner.fCharLength = SkipTwo;
    EXPECT_EQ(Width("\x1B(" "A", 3), 6);  // two bytes skipped; the last byte is measured alone
    // A length of 0 would never move the walk forward; it has to stop with one assert and no
    // width.
    fScanner.fCharLength = NoBytes;
    TovaExpectAsserts asserts;
    EXPECT_EQ(Width("AB", 2), 0);
    EXPECT_EQ(asserts.Count(), 1u);
}

// A text in a set, as the width tests' tables give it.
struct CharSetText {
    const char* name;
    int32_t charset;
    const char* text;
    // Given in bytes, because the UTF-16LE texts contain zero bytes that would end a strlen early.
    int32_t length;
};

// Characters the two-byte class test does not cover are measured whole by
// the set's own length: one table entry for the first byte, none for the rest.
TEST_F(DepotTextWidthTest, LongerCharactersOfTheScannersSetAreOneWidth)
{
    const CharSetText cases[] = {
        {"UTF-8 three bytes", TOVA_CHARSET_UTF_8, "\xE3\x81\x82" "a", 4},
        {"UTF-8 four bytes", TOVA_CHARSET_UTF_8, "\xF0\x9F\x98\x80" "a", 5},
        {"EUC-JP supplementary plane", TOVA_CHARSET_EUC_JP, "\x8F\xB0\xA1" "a", 4},
        {"UTF-16LE units", TOVA_CHARSET_UTF_16LE, "\x42\x30" "a\0", 4},
    };
    for (const CharSetText& c : cases) {
        SCOPED_TRACE(c.name);
        TPageCharScanner_Init(&fScanner, CharSetInfo_IDToInfo(c.charset));
        SetLeadWidth(uint8_t(c.text[0]), 12);
        // 12 for the first byte and 6 for the letter. Were the later bytes counted as well, the
        // three-byte UTF-8 row would give 30.
        EXPECT_EQ(Width(c.text, c.length, c.charset), 18);
        EXPECT_EQ(fFontLog.fMeasured, 0);
        // The rows share one table, and the check after the loop needs 0xE3 back at 6.
        SetLeadWidth(uint8_t(c.text[0]), 6);
    }
    // Without a character set every byte is a character of its own.
    TPageCharScanner_Init(&fScanner, nullptr);
    // The scanner decides, not the character set passed along: three bytes of 6 each.
    EXPECT_EQ(Width("\xE3\x81\x82", 3, TOVA_CHARSET_UTF_8), 18);
}

// A character the end of the text cuts off is one character of its first
// byte's width: the letters before it keep theirs, and no invariant fails.
TEST_F(DepotTextWidthTest, ACharacterCutOffByTheEndIsOneWidth)
{
    const CharSetText cases[] = {
        {"UTF-8 three bytes, one missing", TOVA_CHARSET_UTF_8, "ab\xE3\x81", 4},
        {"UTF-8 four bytes, one missing", TOVA_CHARSET_UTF_8, "ab\xF0\x9F\x98", 5},
        {"EUC-JP supplementary plane, one missing", TOVA_CHARSET_EUC_JP, "ab\x8F\xB0", 4},
        {"UTF-16LE surrogate pair, one unit missing", TOVA_CHARSET_UTF_16LE, "a\0b\0\x3D\xD8", 6},
    };
    for (const CharSetText& c : cases) {
        SCOPED_TRACE(c.name);
        TPageCharScanner_Init(&fScanner, CharSetInfo_IDToInfo(c.charset));
        // The cut character follows two letters, which take two bytes each in UTF-16LE and one in
        // the other sets.
        const uint8_t lead = uint8_t(c.text[c.charset == TOVA_CHARSET_UTF_16LE ? 4 : 2]);
        SetLeadWidth(lead, 12);
        TovaExpectAsserts asserts;
        EXPECT_EQ(Width(c.text, c.length, c.charset), 6 + 6 + 12);
        EXPECT_EQ(asserts.Count(), 0u);
        SetLeadWidth(lead, 6);
    }
}

TEST_F(DepotTextWidthTest, FontWithoutTableIsMeasuredWhole)
{
    fFontLog.fGiveTable = false;
    // Size 13, not the fixture's 12, so that the request does not find the font already made with
    // a table.
    const TPageFontRequest request = {13, 0, 4, 0, 0, 3};
    const tova_pix other = TPageDepot_FindOrMakeFont(&fDepot, tova_handle_nil, &request, 0, TOVA_CHARSET_SHIFT_JIS);
    auto* f = static_cast<TPageFont*>(TTree_LockItem(&fDepot.fTree, other));
    TPageFont font;
    memcpy(&font, f, sizeof(font));
    TTree_UnlockItem(&fDepot.fTree, other);
    EXPECT_EQ(font.fWidthTable, nullptr);
    // The table's widths would have given 18; 21 is the host's answer, taken in one call for the
    // whole text.
    EXPECT_EQ(TPageDepot_TextWidth(&fDepot, &font, "abc", 3, TOVA_CHARSET_SHIFT_JIS, &fScanner), 21);
    EXPECT_EQ(fFontLog.fMeasured, 1);
}

TEST_F(DepotFontTest, FontMadeWithoutMemoryLeavesNothing)
{
    Start();
    const TPageFontRequest request = {20, 0, 4, 0, 0, 3};
    // The number of host fonts in being. A failed attempt may make one, provided it releases it
    // again, so the difference is compared and not the count made.
    const int32_t alive = int32_t(fFontLog.fMadeCharsets.size()) - fFontLog.fReleased;
    TovaFailEachAllocation(
        [&] { return TPageDepot_FindOrMakeFont(&fDepot, tova_handle_nil, &request, 0, 1) != tova_pix_nil; },
        [&] { EXPECT_EQ(int32_t(fFontLog.fMadeCharsets.size()) - fFontLog.fReleased, alive); });
}

}  // namespace
