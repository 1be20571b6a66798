// The glue's search and selection over real documents with text: matching
// rules, the page range, time slices, highlight areas and selected text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_docjoin.h"
#include "../tova_docjoin_dest.h"
#include "../tova_pdfplugin.h"
#include "tova_docjoin_glue_support.h"

namespace tova2 {
namespace {

std::u16string U16(const char* text)
{
    std::u16string out;
    // Going through uint8_t keeps a byte above 127 from being sign-extended into a unit such as
    // 0xFFE9. Bytes are widened one by one, so UTF-8 sequences are not decoded.
    for (const char* c = text; *c; ++c) out += char16_t(uint8_t(*c));
    return out;
}

// A content stream showing the line at (10, 100) in 12-point Helvetica.
std::string Line(const std::string& text)
{
    // The text goes into a PDF string literal unescaped, so it must hold no backslash and no
    // unbalanced parenthesis.
    const std::string content = "BT /F1 12 Tf 10 100 Td (" + text + ") Tj ET";
    // Length counts the content alone; the newline before endstream is not part of it.
    return "<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream";
}

// Pages 0 to 5 of 200 x 200 points, each showing its text.
const char* const kTexts[] = {"Hello ABC world", "a-c xyz", "abc again", "nothing here", "more", "abc last"};

std::vector<std::string> TextPages()
{
    std::vector<std::string> pages;
    // Pages take the object numbers from 3 on and the extra objects follow them. With six texts
    // the pages are 3 to 8, so page 0 finds its content in object 6 + 3 + 0 = 9.
    for (size_t i = 0; i < std::size(kTexts); ++i)
        pages.push_back("/MediaBox[0 0 200 200]/Contents " + std::to_string(std::size(kTexts) + 3 + i) +
                        " 0 R/Resources<</Font<</F1<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>>>>>");
    return pages;
}

// These must stay in the order of kTexts and come first among the extra objects, since TextPages
// refers to them by number.
std::vector<std::string> TextObjects()
{
    std::vector<std::string> objects;
    for (const char* t : kTexts) objects.push_back(Line(t));
    return objects;
}

// A copy of one request the glue made through its side-effect callback: the kind, then the five
// words after it.
struct Request {
    int32_t fKind;
    std::vector<int32_t> fWords;
};

class DocJoinSearchTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The clock starts from the same time in each test, before any search runs.
        TovaTestClock::Set(0);
        // Pages 0 to 2 laid out: a continuous layout, then only its first three.
        ASSERT_TRUE(fDoc.OpenContinuous(TextPages(), 200, 400, 0, TextObjects()));
        // Cutting the range after the layout leaves pages 3 to 5 in the document but outside the
        // layout, which the tests of searching and of reported areas rely on.
        fDoc.fHandle->fEndPage = 3;
        // Set after opening, so requests made while the document opens are not recorded.
        TDocJoin_SetSideEffectProc(fDoc.fHandle, this, Record);
    }
    void TearDown() override
    {
        fDoc.Close();
        Tova2MemoryTest::TearDown();
    }
    static int32_t Record(void* user, int32_t* request)
    {
        auto* self = static_cast<DocJoinSearchTest*>(user);
        // The words are copied out during the call, so tests can look at them after it returns. A
        // request must hold at least six words.
        self->fRequests.push_back(Request{request[0], std::vector<int32_t>(request + 1, request + 6)});
        return 0;
    }
    // Runs a whole search in one step and returns the error of the start or the result of the
    // step: 0 for a hit, -9 for none. The page range counts only with the range flag.
    int32_t Search(const char* pattern, uint32_t flags, int32_t first = 0, int32_t end = 0)
    {
        const std::u16string p = U16(pattern);
        const int32_t started = TDocJoin_StartSearch(fDoc.fHandle, reinterpret_cast<const uint16_t*>(p.data()),
                                                     int32_t(p.size()), flags, first, end);
        if (started != 0) return started;
        return TDocJoin_SearchStep(fDoc.fHandle, 1000);
    }
    // Reads the string the glue makes of the selection: a 4-byte count of bytes, the UTF-16 units,
    // then a zero unit not in the count. For "ABC" the count is 6, the units stand at 4, 6 and 8
    // and the zero at 10. Units are narrowed to char, which suits the plain ASCII texts here.
    std::string Selected()
    {
        void* text = nullptr;
        if (TDocJoin_MakeSelectedTextString(fDoc.fHandle, &text) != 0) return "<none>";
        uint32_t bytes = 0;
        std::memcpy(&bytes, text, 4);
        std::string out;
        for (uint32_t i = 0; i < bytes / 2; ++i) {
            uint16_t unit = 0;
            std::memcpy(&unit, static_cast<const uint8_t*>(text) + 4 + 2 * i, 2);
            out += char(unit);
        }
        // Starts at 1 so that a zero can come only from the string itself.
        uint16_t closing = 1;
        std::memcpy(&closing, static_cast<const uint8_t*>(text) + 4 + bytes, 2);
        EXPECT_EQ(closing, 0);
        // The string belongs to the caller and goes back through the plugin's own function.
        TPDFPlugin_FreeGlueString(text);
        return out;
    }
    // Reads the selection's state directly, so call it only once a selection has been made.
    int32_t SelectedPage() { return fDoc.fHandle->fText->fStart.fPage; }
    std::vector<int32_t> Kinds()
    {
        std::vector<int32_t> kinds;
        for (const Request& r : fRequests) kinds.push_back(r.fKind);
        return kinds;
    }

    GlueTestDocument fDoc;
    std::vector<Request> fRequests;
};

TEST_F(DocJoinSearchTest, CharactersMatchByCaseWildcardAndPlane)
{
    struct Case {
        uint32_t flags;
        uint32_t character;
        char16_t unit;
        bool match;
    };
    const Case cases[] = {
        {0, 'A', u'a', true},
        {TOVA_DOCJOIN_SEARCH_EXACT, 'A', u'a', false},
        {TOVA_DOCJOIN_SEARCH_EXACT, 'a', u'a', true},
        {0, '-', u'?', false},
        {TOVA_DOCJOIN_SEARCH_WILDCARD, '-', u'?', true},
        {TOVA_DOCJOIN_SEARCH_WILDCARD | TOVA_DOCJOIN_SEARCH_EXACT, 'b', u'?', true},
        {0, 0x10041, u'a', false},  // beyond the first plane: never without exact
        {0, 0x10041, u'A', false},
        {0, 0x10000, u'\0', false},
        {0, 0xFFFF, u'\uFFFF', true},
    };
    for (const Case& c : cases) {
        // The end passed below is pattern + 1, so the pattern is one unit long and the 0 is not
        // part of it.
        const uint16_t pattern[2] = {uint16_t(c.unit), 0};
        const uint16_t* at = pattern;
        EXPECT_EQ(bool(TDocJoin_CompareChar(c.flags, c.character, &at, pattern + 1)), c.match) << c.character;
        // A match moves the pattern pointer on by one unit and a mismatch leaves it. The
        // characters 0x10041 and 0x10000 would look like 'A' and 0 if cut to 16 bits, so their
        // cases catch a comparison that truncates.
        EXPECT_EQ(at, c.match ? pattern + 1 : pattern) << c.character;
    }
}

TEST_F(DocJoinSearchTest, TheFirstHitBecomesTheSelectionAndIsShown)
{
    struct Case {
        const char* pattern;
        uint32_t flags;
        int32_t page;
        const char* text;
    };
    // Case decides the page: "abc" takes "ABC" on page 0, and with the exact flag passes on to
    // page 2. "a?c" needs both flags to land on "a-c", as without exact it would also fit "ABC" on
    // page 0. The third search finds page 1 though the hit before it was on page 2.
    const Case cases[] = {
        {"abc", 0, 0, "ABC"},
        {"abc", TOVA_DOCJOIN_SEARCH_EXACT, 2, "abc"},
        {"a?c", TOVA_DOCJOIN_SEARCH_WILDCARD | TOVA_DOCJOIN_SEARCH_EXACT, 1, "a-c"},
        {"xyz", 0, 1, "xyz"},
    };
    for (const Case& c : cases) {
        fRequests.clear();
        ASSERT_EQ(Search(c.pattern, c.flags), 0) << c.pattern;
        EXPECT_TRUE(TDocJoin_IsTextSelectionValid(fDoc.fHandle));
        EXPECT_EQ(SelectedPage(), c.page) << c.pattern;
        EXPECT_EQ(Selected(), c.text) << c.pattern;
        // Shown: the hit's centre on its page, a point to centre.
        ASSERT_FALSE(fRequests.empty());
        // The last request is the one to check, because a search also reports highlight areas
        // before it asks for the page to be shown.
        const Request& show = fRequests.back();
        EXPECT_EQ(show.fKind, TOVA_DOCJOIN_REQUEST_GOTO);
        EXPECT_EQ(show.fWords[0], c.page);
        EXPECT_EQ(show.fWords[1], 1);
        EXPECT_EQ(show.fWords[3], 1);
        // The text starts at x 10 on a baseline at y 100, so a centre lies right of 10 and near
        // 100. The bounds are loose because the exact centre depends on the font's measures.
        EXPECT_GT(show.fWords[2], 10);
        EXPECT_LT(show.fWords[2], 100);
        EXPECT_GT(show.fWords[4], 95);
        EXPECT_LT(show.fWords[4], 115);
    }
    EXPECT_EQ(Search("zzz", 0), -9);
    // Page 5 is outside the layout, yet it is searched and selected.
    EXPECT_EQ(Search("last", 0), 0);
    EXPECT_EQ(SelectedPage(), 5);
}

TEST_F(DocJoinSearchTest, TheRangeFlagSearchesOnlyItsPages)
{
    // Exact leaves lower-case hits on pages 2 and 5. The last search here depends on it, since
    // otherwise "ABC" on page 0 would come first.
    const uint32_t exact_range = TOVA_DOCJOIN_SEARCH_EXACT | TOVA_DOCJOIN_SEARCH_RANGE;
    EXPECT_EQ(Search("abc", exact_range, 3, 5), -9);  // hits on 2 and 5 lie outside [3, 5)
    EXPECT_EQ(Search("abc", exact_range, 3, 6), 0);
    EXPECT_EQ(SelectedPage(), 5);
    EXPECT_EQ(Search("abc", TOVA_DOCJOIN_SEARCH_EXACT, 3, 5), 0);  // without the flag: every page
    EXPECT_EQ(SelectedPage(), 2);
}

TEST_F(DocJoinSearchTest, AStepWithoutTimeLeavesTheSearchRunning)
{
    const std::u16string p = U16("again");
    ASSERT_EQ(TDocJoin_StartSearch(fDoc.fHandle, reinterpret_cast<const uint16_t*>(p.data()), int32_t(p.size()), 0, 0, 0),
              0);
    // A step with no time answers -2, which means call again; the second such step shows that the
    // search is still there to go on.
    EXPECT_EQ(TDocJoin_SearchStep(fDoc.fHandle, 0), -2);
    EXPECT_EQ(TDocJoin_SearchStep(fDoc.fHandle, 0), -2);
    EXPECT_EQ(TDocJoin_SearchStep(fDoc.fHandle, 1000), 0);
    EXPECT_EQ(TDocJoin_SearchStep(fDoc.fHandle, 1000), -5);  // over
    ASSERT_EQ(TDocJoin_StartSearch(fDoc.fHandle, reinterpret_cast<const uint16_t*>(p.data()), int32_t(p.size()), 0, 0, 0),
              0);
    // After an abort a step answers -5, the same as after a finished search.
    TDocJoin_AbortSearch(fDoc.fHandle);
    EXPECT_EQ(TDocJoin_SearchStep(fDoc.fHandle, 1000), -5);
    EXPECT_EQ(Selected(), "again");  // the abort keeps the selection
    // Without a document a search cannot start at all and answers -1.
    TDocJoin_DeleteDoc(fDoc.fHandle);
    EXPECT_EQ(TDocJoin_StartSearch(fDoc.fHandle, reinterpret_cast<const uint16_t*>(p.data()), int32_t(p.size()), 0, 0, 0),
              -1);
}

TEST_F(DocJoinSearchTest, ADragBackwardsSelectsWhatTheForwardDragSelects)
{
    // Inside "A" and inside "C" of "Hello ABC world" on page 0.
    EXPECT_EQ(TDocJoin_TextSelectStart(fDoc.fHandle, 0, 44, 104), 0);
    EXPECT_FALSE(TDocJoin_IsTextSelectionValid(fDoc.fHandle));  // the start changes nothing
    // In Helvetica at 12 points "Hello " ends near x 40.7, so "A" spans about 40.7 to 48.7 and "C"
    // about 56.7 to 65.3. The points 44 and 60 fall inside them, and both characters are taken
    // whole.
    ASSERT_EQ(TDocJoin_TextSelectRect(fDoc.fHandle, 0, 44, 104, 0, 60, 104), 0);
    EXPECT_EQ(Selected(), "ABC");
    ASSERT_EQ(TDocJoin_TextSelectRect(fDoc.fHandle, 0, 60, 104, 0, 44, 104), 0);
    EXPECT_EQ(Selected(), "ABC");
    // Across pages: from "world" on page 0 to "xyz" on page 1.
    ASSERT_EQ(TDocJoin_TextSelectRect(fDoc.fHandle, 1, 60, 104, 0, 70, 104), 0);
    const std::string across = Selected();
    // The end of page 0 adds a space, so words on the two pages do not run together.
    EXPECT_EQ(across.substr(0, 6), "world ");
    EXPECT_EQ(across.substr(across.size() - 3), "xyz");
    int32_t r[4] = {};
    EXPECT_TRUE(TDocJoin_PageHighlight(fDoc.fHandle, 1, r));
    EXPECT_FALSE(TDocJoin_PageHighlight(fDoc.fHandle, 2, r));
}

TEST_F(DocJoinSearchTest, WithoutMemoryTheOldSelectionStays)
{
    ASSERT_EQ(TDocJoin_TextSelectRect(fDoc.fHandle, 0, 44, 104, 0, 60, 104), 0);
    // A selection from page 1 to page 2 in place of it, with each allocation failing in turn.
    Tova2FailEachAllocation(
        [&] { return TDocJoin_TextSelectRect(fDoc.fHandle, 1, 12, 104, 2, 60, 104) == 0; },
        [&] {
            EXPECT_TRUE(TDocJoin_IsTextSelectionValid(fDoc.fHandle));
            // The new selection would start on page 1 and stop on page 2, so a half-made change
            // would show in one of these two ends.
            EXPECT_EQ(fDoc.fHandle->fText->fStart.fPage, 0);
            EXPECT_EQ(fDoc.fHandle->fText->fStop.fPage, 0);
        },
        // The kit may free its cache and try again: the old selection back for the next run.
        [&] { ASSERT_EQ(TDocJoin_TextSelectRect(fDoc.fHandle, 0, 44, 104, 0, 60, 104), 0); });
}

TEST_F(DocJoinSearchTest, ClearingReportsTheAreasOfTheLaidOutPagesOfTheSelection)
{
    // Page 2 to page 3: page 3 lies outside the layout.
    ASSERT_EQ(TDocJoin_TextSelectRect(fDoc.fHandle, 2, 12, 104, 3, 60, 104), 0);
    fRequests.clear();
    ASSERT_EQ(TDocJoin_TextSelectClear(fDoc.fHandle), 0);
    // One request and not two: the selection covers pages 2 and 3, but only page 2 has a place in
    // the layout to redraw.
    ASSERT_EQ(Kinds(), std::vector<int32_t>{TOVA_DOCJOIN_REQUEST_AREA});
    EXPECT_EQ(fRequests[0].fWords[0], 2);
    EXPECT_GT(fRequests[0].fWords[3], 0);  // the old highlight's width
    EXPECT_FALSE(TDocJoin_IsTextSelectionValid(fDoc.fHandle));
    EXPECT_EQ(Selected(), "<none>");
    fRequests.clear();
    ASSERT_EQ(Search("abc", 0), 0);
    // The old selection is already cleared, so this area belongs to the new hit, and it is
    // reported before the request to show it.
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{TOVA_DOCJOIN_REQUEST_AREA, TOVA_DOCJOIN_REQUEST_GOTO}));
    fRequests.clear();
    ASSERT_EQ(TDocJoin_ClearSearch(fDoc.fHandle), 0);
    EXPECT_EQ(Kinds(), std::vector<int32_t>{TOVA_DOCJOIN_REQUEST_AREA});
}

TEST_F(DocJoinSearchTest, PointsWithoutTextHaveNoPosition)
{
    fDoc.Close();
    // Page 0 has no content and page 1 shows "Hi". The two pages are objects 3 and 4, which makes
    // the text stream object 5. Opening makes a new handle, so the recorder and the shortened
    // range from SetUp do not apply here.
    ASSERT_TRUE(fDoc.OpenContinuous({"/MediaBox[0 0 200 200]", "/MediaBox[0 0 200 200]/Contents 5 0 R/Resources<</Font<</F1<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>>>>>"}, 200, 400, 0, {Line("Hi")}));
    EXPECT_EQ(TDocJoin_TextSelectStart(fDoc.fHandle, 0, 10, 10), -5);
    // One end without text fails the whole drag, even though the other lies on "Hi".
    EXPECT_EQ(TDocJoin_TextSelectRect(fDoc.fHandle, 1, 10, 104, 0, 10, 10), -5);
    EXPECT_EQ(TDocJoin_TextSelectStart(fDoc.fHandle, 1, 12, 104), 0);
    EXPECT_EQ(TDocJoin_TextSelectStart(fDoc.fHandle, 7, 12, 104), -1);
}

// The object number of the structure page of the item object, 0 on the kit's error.
int32_t StructurePageObject(fz_context* ctx, pdf_document* pdf, int32_t item_object, int32_t place)
{
    int32_t found = -1;
    pdf_obj* item = nullptr;
    // Both variables change inside fz_try and are read after it; fz_var keeps their values when an
    // error jumps out.
    fz_var(found);
    fz_var(item);
    fz_try(ctx)
    {
        item = pdf_load_object(ctx, pdf, item_object);
        // Only the loaded item is dropped afterwards; the page object that comes back is treated
        // as borrowed.
        found = pdf_to_num(ctx, TDocJoin_StructurePage(ctx, item, place));
    }
    fz_always(ctx) { pdf_drop_obj(ctx, item); }
    fz_catch(ctx) { found = 0; }
    return found;
}

TEST_F(DocJoinSearchTest, TheStructurePageComesFromTheReferenceTheItemOrItsAncestors)
{
    struct Case {
        const char* item;
        // The position in the item's K of the entry whose page is asked for. That entry's own Pg
        // wins (4 over 3), then the item's, then the nearest ancestor's.
        int32_t place;
        int32_t page_object;  // 0: the kit's error
    };
    // Pages are objects 3 to 5, the items 6 on; 1 0 R is the catalogue, without "Pg".
    const Case cases[] = {
        {"<</Type/StructElem/K[<</Type/MCR/Pg 4 0 R/MCID 0>>]/Pg 3 0 R>>", 0, 4},
        {"<</Type/StructElem/K[0 <</Type/MCR/MCID 1>>]/Pg 3 0 R>>", 1, 3},
        {"<</Type/StructElem/K[0]/P<</Type/StructElem/P<</Pg 5 0 R>>>>>>", 0, 5},
        {"<</Type/StructElem/K 0/P 1 0 R>>", 0, 0},
        {"<</Type/StructElem/K 0/P 10 0 R>>", 0, 0},  // its parent is its own parent
    };
    // The items become objects 6 to 10 in the order of the cases. The last one names object 10,
    // itself, as its parent, so a case added before it would shift its number and undo the loop it
    // is meant to make.
    std::vector<std::string> items;
    for (const Case& c : cases) items.push_back(c.item);
    fDoc.Close();
    ASSERT_TRUE(fDoc.Open(std::vector<std::string>(3, "/MediaBox[0 0 200 200]"), 200, 200, 0, items));
    fz_context* ctx = DocJoin_Kit()->fFz;
    pdf_document* pdf = pdf_document_from_fz_document(ctx, fDoc.fHandle->fDocument);
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i)
        EXPECT_EQ(StructurePageObject(ctx, pdf, 6 + i, cases[i].place), cases[i].page_object) << cases[i].item;
}

}  // namespace
}  // namespace tova2
