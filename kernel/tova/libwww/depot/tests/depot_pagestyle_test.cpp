// Page styles: sheets parsed in page order behind a sheet that still loads,
// title selection, imports and their cycles, and the step's time budget.
#include <algorithm>
#include <string>
#include <vector>

#include "tova/libwww/depot/tests/depot_test_support.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/netdoc/tova_sniffer.h"

namespace {

struct ParseLog {
    std::vector<std::string> fCalls;  // "<name> 1" first call, "<name> 2" second
    // Filled by Linked and Embedded, and by RecordParse for the imports named in fImports. NameOf
    // takes the first match, so if an id came up twice the older name would win.
    std::vector<std::pair<tova_pix, std::string>> fNames;
    std::vector<std::string> fImports;  // URLs that a sheet's first call imports
    tova_pix fImporter = tova_pix_nil;
    // One entry for each TPageDepot_AddImportedStyle call, refused ones included: 0 for an import
    // taken, TOVA_E_INVAL for one refused as a cycle.
    std::vector<int32_t> fImportResults;
    std::vector<int32_t> fCharsets;  // of each call
    std::vector<std::string> fTexts;  // of each call
    int32_t fFanOut = 0;  // new URLs that every sheet's first call imports
    // Runs on across parser calls, so two sheets with a fan-out of 2 import n1, n2 and then n3,
    // n4. No URL repeats, so a refusal cannot come from a sheet importing itself.
    int32_t fMadeURLs = 0;
    // Sheets made through fFanOut are not registered, so their calls are logged as "?".
    std::string NameOf(tova_pix style)
    {
        for (const auto& entry : fNames)
            if (entry.first == style)
                return entry.second;
        return "?";
    }
};

// RecordParse ignores its user pointer and finds the log here instead. It points into the running
// fixture from SetUp to TearDown, and assigning a fresh ParseLog to fParses leaves it valid, since
// the object stays in place.
ParseLog* gParses = nullptr;

// Takes the parser's place in the style step. It reads nothing out of the text: what a sheet
// imports comes from gParses. Imports are added in the first call alone, which lets the depot load
// and parse them before it makes the second call for the importing sheet.
int32_t RecordParse(void*, TPageDepot* depot, tova_pix style, const char* text, int32_t length, int32_t charset,
                    tova_bool first_part, uint32_t*)
{
    gParses->fCharsets.push_back(charset);
    // Copied by length, not up to a zero byte, because the UTF-16 row of the character set test
    // holds zeros inside its text.
    gParses->fTexts.emplace_back(text, size_t(length));
    gParses->fCalls.push_back(gParses->NameOf(style) + (first_part ? " 1" : " 2"));
    for (int32_t i = 0; first_part && i < gParses->fFanOut; ++i) {
        const std::string url = "http://example.test/n" + std::to_string(++gParses->fMadeURLs) + ".css";
        const TFixedString u = FixedString_NewCS(url.c_str());
        tova_pix made = tova_pix_nil;
        gParses->fImportResults.push_back(
            TPageDepot_AddImportedStyle(depot, style, tova_pix(i + 1), u, 1, TOVA_PAGESTYLE_APPLIES, &made));
        // Gives back the reference made by FixedString_NewCS, whether the import was taken or
        // refused.
        TFixedString_AddRefCount(u, -1);
    }
    if (first_part && style == gParses->fImporter) {
        for (const std::string& url : gParses->fImports) {
            const TFixedString u = FixedString_NewCS(url.c_str());
            tova_pix made = tova_pix_nil;
            // The size is read before push_back adds the result, so the numbers run 1, 2 and so
            // on. A refused import uses up its number too: with a.css refused first, b.css is
            // added as 2.
            gParses->fImportResults.push_back(TPageDepot_AddImportedStyle(
                depot, style, tova_pix(gParses->fImportResults.size() + 1), u, 1, TOVA_PAGESTYLE_APPLIES, &made));
            TFixedString_AddRefCount(u, -1);
            // made starts as nil, so an import that yields no sheet gets no name in the log.
            if (made)
                gParses->fNames.push_back({made, url});
        }
    }
    return 0;
}

// Gives the same three bytes for whichever embedded sheet is asked about. They are a string
// literal, so the pointer stays good after the return.
tova_bool EmbeddedText(void*, TPageDepot*, tova_pix, const char** out_text, int32_t* out_length)
{
    *out_text = "p{}";
    *out_length = 3;
    return tova_true;
}

// Gives each test a started depot whose style selection calls RecordParse and EmbeddedText. Tests
// add sheets with Linked or Embedded, run TPageDepot_StyleStep, deliver the text of a requested
// sheet with Arrive, and step again.
class PageStyleTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        Start();
        SetDocURL("http://example.test/page.html");
        gParses = &fParses;
        TPageStyleSelection& pane = fDepot.fStyleSelection;
        pane = TPageStyleSelection{};
        pane.fTitleBits = 0x1 | 0x40;  // untitled linked and embedded sheets apply
        // With a negative budget one step goes on through several parser calls until it finishes
        // or must wait. AStepEndsWhenItsBudgetIsSpent sets 0 to see the opposite.
        pane.fBudget = -1;
        pane.fParse = RecordParse;
        pane.fText = EmbeddedText;
    }
    // The order matters. The title handles are released while the selection still holds them,
    // since clearing it first would lose them. The selection, and with it the parser procedure, is
    // cleared before gParses becomes null, so no RecordParse call can meet a null log.
    void TearDown() override
    {
        // fPreferred needs releasing even where a test never set it, because adding a titled sheet
        // can make its title the preferred one.
        for (TFixedString* title : {&fDepot.fStyleSelection.fPreferred, &fDepot.fStyleSelection.fSelected})
            if (*title)
                TFixedString_AddRefCount(*title, -1);
        fDepot.fStyleSelection = TPageStyleSelection{};
        gParses = nullptr;
        DepotTest::TearDown();
    }
    // The name is both the sheet's URL and its label in the log. Without a title a nil handle is
    // passed, which makes the sheet an untitled one for the title bits.
    tova_pix Linked(const char* name, const char* title = nullptr, uint32_t flags = 0)
    {
        const TFixedString url = FixedString_NewCS(name);
        const TFixedString t = title ? FixedString_NewCS(title) : tova_handle_nil;
        tova_pix made = tova_pix_nil;
        EXPECT_EQ(TPageDepot_AddLinkedStyle(&fDepot, 1, url, 1, t, flags, &made), 0);
        TFixedString_AddRefCount(url, -1);
        if (t)
            TFixedString_AddRefCount(t, -1);
        fParses.fNames.push_back({made, name});
        return made;
    }
    // The default medium, 1, applies whichever medium the pane shows: in the media tests such a
    // sheet is parsed under screen and under print alike.
    tova_pix Embedded(const char* name, uint32_t media = 1)
    {
        tova_pix made = tova_pix_nil;
        EXPECT_EQ(TPageDepot_AddEmbeddedStyle(&fDepot, 2, media, tova_handle_nil, 0, &made), 0);
        fParses.fNames.push_back({made, name});
        return made;
    }
    // The sheet's inclusion receives its whole text, of the type it was served as.
    void Arrive(tova_pix style, const std::string& text = "a{}", int32_t type = -2)
    {
        const TPageStyle s = TPageDepot_ReadPageStyle(&fDepot, style);
        ASSERT_NE(s.fInclusion, tova_pix_nil);
        TContent* content = TPageDepot_InclusionContent(&fDepot, s.fInclusion);
        ASSERT_NE(content, nullptr);
        if (type != -2)
            TContentCoreSpec_SetContentType(TContent_ContentSpec(content)->fCoreSpec, type);
        ASSERT_TRUE(TContent_WriteData(content, text.data(), int32_t(text.size())));
        TContent_EndWrite(content);
    }
    // Reads the flag from the sheet's record as it stands now. No step has to run first, so
    // TitledSheetsApplyByTheSelection can check sheets it has just added.
    bool Applies(tova_pix style)
    {
        return (TPageDepot_ReadPageStyle(&fDepot, style).fPageStyleFlag & TOVA_PAGESTYLE_APPLIES) != 0;
    }
    ParseLog fParses;
};

TEST_F(PageStyleTest, ALinkedSheetStillLoadingHoldsBackALaterEmbeddedOne)
{
    const tova_pix linked = Linked("a.css");
    Embedded("inline");
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), TOVA_DEPOT_STYLE_STEP_WAITING);
    EXPECT_TRUE(fParses.fCalls.empty());
    EXPECT_EQ(fOpenLog.fURLs, std::vector<std::string>({"http://example.test/a.css"}));
    // The embedded sheet has its text and waits to be parsed.
    EXPECT_EQ(TPageDepot_AllStylesReady(&fDepot, tova_true), TOVA_E_IOSLEEP);
    Arrive(linked);
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
    // Sheets that are ready together get their first calls in page order, and their second calls
    // follow in the same order. The two calls of one sheet are therefore not adjacent here.
    EXPECT_EQ(fParses.fCalls, std::vector<std::string>({"a.css 1", "inline 1", "a.css 2", "inline 2"}));
    EXPECT_EQ(TPageDepot_AllStylesReady(&fDepot, tova_true), 0);
}

// The sheets behind one that still loads are all asked for at once, and a
// sheet before it gets its second call meanwhile; none after it is parsed.
TEST_F(PageStyleTest, SheetsBehindALoadingOneLoadAtOnceButWaitToBeParsed)
{
    Embedded("first");
    const tova_pix a = Linked("a.css");
    const tova_pix b = Linked("b.css");
    Embedded("last");
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), TOVA_DEPOT_STYLE_STEP_WAITING);
    EXPECT_EQ(fOpenLog.fURLs, std::vector<std::string>({"http://example.test/a.css", "http://example.test/b.css"}));
    // No loading sheet stands before "first", so it gets both calls in this step, while "last" has
    // its text and still gets none.
    EXPECT_EQ(fParses.fCalls, std::vector<std::string>({"first 1", "first 2"}));
    Arrive(b);
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), TOVA_DEPOT_STYLE_STEP_WAITING);
    EXPECT_EQ(fParses.fCalls.size(), 2u) << "b.css waits for a.css";
    Arrive(a);
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
    EXPECT_EQ(fParses.fCalls, std::vector<std::string>({"first 1", "first 2", "a.css 1", "b.css 1", "last 1", "a.css 2",
                                                         "b.css 2", "last 2"}));
    // The later steps parsed what had arrived and opened no URL a second time.
    EXPECT_EQ(fOpenLog.fURLs.size(), 2u);
}

TEST_F(PageStyleTest, TitledSheetsApplyByTheSelection)
{
    struct Row {
        const char* fName;
        uint32_t fBits;
        const char* fSelected;
        bool fFirst, fSecond, fUntitled;
    };
    // By these rows, 0x1 lets untitled linked sheets apply, 0x2 those with the chosen title and
    // 0x4 those with another title. With 0x4 and "Two" selected, "One" applies, "Two" does not,
    // and the untitled sheet fails for want of 0x1.
    const Row rows[] = {
        {"both titled bits: every titled sheet", 0x1 | 0x2 | 0x4, nullptr, true, true, true},
        {"selected only: the first title becomes the preferred one", 0x1 | 0x2, nullptr, true, false, true},
        {"not selected only: the others", 0x4, "Two", true, false, false},
        {"the user's selection wins over the preferred title", 0x2, "Two", false, true, false},
        {"no bits: nothing", 0, nullptr, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TPageStyleSelection& pane = fDepot.fStyleSelection;
        // The previous row's titles are released and cleared, so that the first titled sheet of
        // this row can become the preferred one again. Sheets from earlier rows stay in the depot,
        // but a row reads just the three it adds.
        for (TFixedString* title : {&pane.fPreferred, &pane.fSelected})
            if (*title)
                TFixedString_AddRefCount(*title, -1);
        pane.fPreferred = tova_handle_nil;
        pane.fSelected = row.fSelected ? FixedString_NewCS(row.fSelected) : tova_handle_nil;
        pane.fTitleBits = row.fBits;
        const tova_pix one = Linked("1.css", "One");
        const tova_pix two = Linked("2.css", "Two");
        const tova_pix plain = Linked("3.css");
        EXPECT_EQ(Applies(one), row.fFirst);
        EXPECT_EQ(Applies(two), row.fSecond);
        EXPECT_EQ(Applies(plain), row.fUntitled);
    }
}

TEST_F(PageStyleTest, ImportsAreParsedBeforeTheirSheetsSecondCallAndCyclesAreRefused)
{
    // Linked sheets carry the URL the parser resolved.
    const tova_pix sheet = Linked("http://example.test/a.css");
    fParses.fImporter = sheet;
    // The first URL is the importing sheet's own and is refused; the second is new and is taken.
    // Together they show that one refusal does not stop the imports after it.
    fParses.fImports = {"http://example.test/a.css", "http://example.test/b.css"};
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), TOVA_DEPOT_STYLE_STEP_WAITING);
    Arrive(sheet);
    // The next step parses a.css's first part, whose imports then load: b.css holds the step.
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), TOVA_DEPOT_STYLE_STEP_WAITING);
    EXPECT_EQ(fParses.fImportResults, std::vector<int32_t>({TOVA_E_INVAL, 0}));
    EXPECT_EQ(fOpenLog.fURLs,
              std::vector<std::string>({"http://example.test/a.css", "http://example.test/b.css"}));
    // The refused import left no child, so the first child of a.css is b.css.
    tova_pix import = TTree_FirstChild(&fDepot.fTree, sheet);
    ASSERT_NE(import, tova_pix_nil);
    Arrive(import);
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
    // Both calls for the import fall between the two calls for its importer: a.css 1, b.css 1,
    // b.css 2, a.css 2.
    EXPECT_EQ(fParses.fCalls, std::vector<std::string>({"http://example.test/a.css 1", "http://example.test/b.css 1",
                                                         "http://example.test/b.css 2", "http://example.test/a.css 2"}));
}

// Sheets that each import two new ones, as a server may answer them without
// end, stop loading: the page's import tree is bounded in size, not in depth
// alone, and the step finishes.
TEST_F(PageStyleTest, SheetsThatEachImportNewOnesStopLoading)
{
    const tova_pix sheet = Linked("http://example.test/a.css");
    // Without a bound on size the tree would double at each level, since a new sheet brings two
    // more.
    fParses.fFanOut = 2;
    bool finished = false;
    // The cap of 1000 rounds makes the test fail instead of running on if the tree never stops
    // growing.
    for (int32_t round = 0; round < 1000 && !finished; ++round) {
        finished = TPageDepot_StyleStep(&fDepot) == 1;
        const tova_pix root = fDepot.fPageStyleRoot;
        // Walks the sheet and its imports in tree order and answers those still open, so that the
        // next step can parse them and meet their imports.
        for (tova_pix at = sheet; at != tova_pix_nil; at = TTree_NextInOrder(&fDepot.fTree, at, root)) {
            const TPageStyle s = TPageDepot_ReadPageStyle(&fDepot, at);
            TContent* content = s.fInclusion ? TPageDepot_InclusionContent(&fDepot, s.fInclusion) : nullptr;
            // Complete contents are skipped, so a sheet met again in a later round is not written
            // twice.
            if (content && !TContent_IsComplete(content))
                Arrive(at);
        }
    }
    EXPECT_TRUE(finished);
    // Finishing is not enough: at least one import must have been refused, which shows that the
    // bound was what stopped the growth.
    EXPECT_NE(std::find(fParses.fImportResults.begin(), fParses.fImportResults.end(), TOVA_E_INVAL),
              fParses.fImportResults.end());
}

// A style element's sheet is the document's: importing the page itself (an
// empty URL resolves to it) is a cycle, and nothing is fetched for it.
TEST_F(PageStyleTest, AStyleElementImportingItsOwnPageIsACycle)
{
    const tova_pix sheet = Embedded("inline");
    fParses.fImporter = sheet;
    // The first URL is the one SetUp gave the document. An embedded sheet has no URL of its own,
    // so the page's address is what makes this import a cycle.
    fParses.fImports = {"http://example.test/page.html", "http://example.test/b.css"};
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), TOVA_DEPOT_STYLE_STEP_WAITING);
    EXPECT_EQ(fParses.fImportResults, std::vector<int32_t>({TOVA_E_INVAL, 0}));
    EXPECT_EQ(fOpenLog.fURLs, std::vector<std::string>({"http://example.test/b.css"}));
}

TEST_F(PageStyleTest, AStepEndsWhenItsBudgetIsSpent)
{
    Embedded("one");
    Embedded("two");
    fDepot.fStyleSelection.fBudget = 0;
    int32_t steps = 0;
    // Counts the steps that return 0, meaning there is more to do. Four steps make one parser call
    // each and the fifth reports the end, so the count stays at 4. The limit of 10 keeps a step
    // that never finishes from hanging the test.
    while (TPageDepot_StyleStep(&fDepot) == 0 && steps < 10)
        ++steps;
    // Each of the four parser calls spends a step's whole budget.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(fParses.fCalls, std::vector<std::string>({"one 1", "two 1", "one 2", "two 2"}));
}

TEST_F(PageStyleTest, AStyleIsKnownByItsValuesAndLeavesWithItsElement)
{
    const tova_pix sheet = Linked("http://example.test/a.css", "T");
    const TFixedString url = FixedString_NewCS("http://example.test/a.css");
    const TFixedString title = FixedString_NewCS("T");
    const TFixedString other = FixedString_NewCS("U");
    // The one full match, followed by three checks that each change a single value, so a
    // comparison that skipped one of them would show up.
    EXPECT_TRUE(TPageDepot_PageStyleEquals(&fDepot, sheet, 1, url, 1, title, TOVA_PAGESTYLE_SRC_LINKED));
    EXPECT_FALSE(TPageDepot_PageStyleEquals(&fDepot, sheet, 1, url, 1, other, TOVA_PAGESTYLE_SRC_LINKED));
    EXPECT_FALSE(TPageDepot_PageStyleEquals(&fDepot, sheet, 1, url, 2, title, TOVA_PAGESTYLE_SRC_LINKED));
    EXPECT_FALSE(TPageDepot_PageStyleEquals(&fDepot, sheet, 2, url, 1, title, TOVA_PAGESTYLE_SRC_LINKED));
    TPageDepot_DetachPageStyle(&fDepot, sheet);
    // Detaching moves the sheet under the loose root instead of deleting it, which is why its
    // record can still be read afterwards.
    EXPECT_EQ(TTree_Parent(&fDepot.fTree, sheet), fDepot.fLooseStyleRoot);
    EXPECT_EQ(TPageDepot_ReadPageStyle(&fDepot, sheet).fElement, tova_pix_nil);
    // A loose sheet takes no part in the page's step.
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
    EXPECT_TRUE(fOpenLog.fURLs.empty());
    for (TFixedString s : {url, title, other})
        TFixedString_AddRefCount(s, -1);
}

TEST_F(PageStyleTest, ANewMediumThatASheetAsksForReevaluatesTheSheets)
{
    // Bits of the medium mask. A sheet made with kPrint applies when the pane's fMedia holds that
    // bit.
    constexpr uint32_t kScreen = 1u << 7, kPrint = 1u << 5;
    fDepot.fStyleSelection.fMedia = kScreen;
    Embedded("all");
    Embedded("print", kPrint);
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
    EXPECT_EQ(fParses.fCalls, std::vector<std::string>({"all 1", "all 2"}));
    // The print sheet applies once the pane shows print: everything is evaluated and parsed again.
    fParses.fCalls.clear();
    fDepot.fStyleSelection.fMedia = kPrint;
    // This step only notices the new medium and marks the sheets for another reading. It returns 0
    // with no parser call, and the parsing falls to the next step.
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 0);
    EXPECT_TRUE(fParses.fCalls.empty());
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
    EXPECT_EQ(fParses.fCalls, std::vector<std::string>({"all 1", "print 1", "all 2", "print 2"}));
    // A medium no sheet asks for changes nothing.
    fParses.fCalls.clear();
    // The print bit stays and 0x2 is new, but neither sheet names 0x2, so the step finishes
    // without reading anything again.
    fDepot.fStyleSelection.fMedia = kPrint | 0x2;
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
    EXPECT_TRUE(fParses.fCalls.empty());
}

// With style changes forced (as once the page's layout began) a new medium
// re-evaluates nothing, and a sheet read marks the page for the layout's
// restyle; page styles switched off make the step finished at once. A
// re-evaluation switches them on again and clears both marks.
TEST_F(PageStyleTest, ForcedStyleChangesLeaveTheRestyleToTheLayoutAndStylesOffFinishTheStep)
{
    constexpr uint32_t kScreen = 1u << 7, kPrint = 1u << 5;
    fDepot.fStyleSelection.fMedia = kScreen;
    Embedded("all");
    Embedded("print", kPrint);
    // Set before the first step, so that reading the two sheets counts as a change made under the
    // layout and leaves the restyle mark checked below.
    fDepot.fFlag |= TOVA_DEPOT_FORCE_STYLE_CHANGES;
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
    EXPECT_EQ(fParses.fCalls, std::vector<std::string>({"all 1", "all 2"}));
    EXPECT_TRUE(fDepot.fStyleFlag & TOVA_DEPOT_STYLE_RESTYLE);
    fParses.fCalls.clear();
    fDepot.fStyleSelection.fMedia = kPrint;
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
    EXPECT_TRUE(fParses.fCalls.empty()) << "nothing read again under the layout's matches";

    fDepot.fFlag &= ~uint32_t(TOVA_DEPOT_FORCE_STYLE_CHANGES);
    fDepot.fFlag |= TOVA_DEPOT_PAGE_STYLES_OFF;
    // Set by hand so that the re-evaluation below has this mark to clear as well as the restyle
    // mark left from the first step.
    fDepot.fStyleFlag |= TOVA_DEPOT_STYLE_SHEETS_CHANGED;
    const tova_pix late = Linked("late.css");
    // late.css was never requested, yet it counts as ready: with page styles off nothing waits for
    // a sheet.
    EXPECT_EQ(TPageDepot_StyleReady(&fDepot, late), 0);
    EXPECT_EQ(TPageDepot_AllStylesReady(&fDepot, tova_true), 0);
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
    EXPECT_TRUE(fOpenLog.fURLs.empty());

    EXPECT_EQ(TPageDepot_ReevaluatePageStyles(&fDepot), 0);
    EXPECT_FALSE(fDepot.fFlag & TOVA_DEPOT_PAGE_STYLES_OFF);
    EXPECT_FALSE(fDepot.fStyleFlag & (TOVA_DEPOT_STYLE_RESTYLE | TOVA_DEPOT_STYLE_SHEETS_CHANGED));
    // Allows a few steps before late.css is asked for, and requires each of them to report
    // waiting. The loop ends as soon as a URL has been opened.
    for (int32_t steps = 0; steps < 4 && fOpenLog.fURLs.empty(); ++steps)
        EXPECT_EQ(TPageDepot_StyleStep(&fDepot), TOVA_DEPOT_STYLE_STEP_WAITING);
    EXPECT_EQ(fOpenLog.fURLs, std::vector<std::string>({"http://example.test/late.css"}));
    Arrive(late);
    EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
    // The sheets before late.css were read whole while it loaded.
    EXPECT_EQ(fParses.fCalls,
              std::vector<std::string>({"all 1", "print 1", "all 2", "print 2", "late.css 1", "late.css 2"}));
}

TEST_F(PageStyleTest, ALoadedSheetIsReadInItsOwnCharacterSetAndOnlyWhenServedAsASheet)
{
    int32_t langset = TOVA_I18N_LANGSET_JAPANESE;
    TContentSnifferConfig sniffer;
    TContentSnifferConfig_Init(&sniffer, &langset, &fBrowser.fMIMEInfo);
    TContentSnifferConfig_InstallBrowserProcs(&sniffer);
    const int32_t document = TPageDepot_DocumentCharset(&fDepot, 1);
    // If the document's own set were UTF-8, the byte order mark row would pass even with the mark
    // ignored.
    ASSERT_NE(document, TOVA_CHARSET_UTF_8);
    // fCharset is -1 where a row is about being parsed or not, and the set is then left unchecked.
    struct Row {
        const char* fName;
        bool fSniff, fTypesOnly;
        std::string fText;
        int32_t fType;
        bool fParsed;
        int32_t fCharset;
    } const rows[] = {
        {"a byte order mark", true, false, "\xEF\xBB\xBFp{}", TOVA_MIMEID_TEXT_CSS, true, TOVA_CHARSET_UTF_8},
        {"without a sniffer: the document's", false, false, "\xEF\xBB\xBFp{}", TOVA_MIMEID_TEXT_CSS, true, document},
        {"ISO-2022-JP is read in the document's", true, false, "p{}\x1B$B%\"\x1B(B", TOVA_MIMEID_TEXT_CSS, true, document},
        {"UTF-16 is read in the document's", true, false, std::string("\xFF\xFEp\0{\0}\0", 8), TOVA_MIMEID_TEXT_CSS, true,
         document},
        {"a sheet type is read with the option", true, true, "p{}", TOVA_MIMEID_TEXT_PLAIN, true, -1},
        {"an image type is not read with the option", true, true, "p{}", TOVA_MIMEID_GIF, false, -1},
        {"an image type is read without it", true, false, "p{}", TOVA_MIMEID_GIF, true, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        // Empties the log, so that index 0 below belongs to this row's sheet.
        fParses = ParseLog{};
        fDepot.fStyleSelection.fSniffer = row.fSniff ? &sniffer : nullptr;
        // The class flag outlives a row, so the bit is written both ways instead of being set only
        // when wanted.
        fClass.fFlag = row.fTypesOnly ? (fClass.fFlag | TOVA_DEPOTCLASS_CSS_TYPES_ONLY)
                                      : (fClass.fFlag & ~uint32_t(TOVA_DEPOTCLASS_CSS_TYPES_ONLY));
        const tova_pix sheet = Linked(row.fName);
        EXPECT_EQ(TPageDepot_StyleStep(&fDepot), TOVA_DEPOT_STYLE_STEP_WAITING);
        Arrive(sheet, row.fText, row.fType);
        EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
        // A sheet that is refused for its type still ends as done, so it cannot hold up the sheets
        // after it or the step.
        EXPECT_EQ(TPageDepot_ReadPageStyle(&fDepot, sheet).fStyleState, TOVA_PAGESTYLE_STATE_DONE);
        EXPECT_EQ(fParses.fCalls.empty(), !row.fParsed);
        if (row.fParsed && row.fCharset >= 0) {
            ASSERT_FALSE(fParses.fCharsets.empty());
            EXPECT_EQ(fParses.fCharsets[0], row.fCharset);
        }
        // Takes the sheet out of the page, so that the next row's step deals with its own sheet
        // alone.
        TPageDepot_DetachPageStyle(&fDepot, sheet);
    }
    TContentSnifferConfig_Tidy(&sniffer);
}

// Editors save sheets with a byte-order mark: read as text, it would join the
// first selector and that rule would match nothing. The mark goes only where
// the sheet is read in the mark's own set; elsewhere its bytes are characters.
TEST_F(PageStyleTest, ASheetIsReadWithoutTheByteOrderMarkOfItsSet)
{
    int32_t langset = TOVA_I18N_LANGSET_JAPANESE;
    TContentSnifferConfig sniffer;
    TContentSnifferConfig_Init(&sniffer, &langset, &fBrowser.fMIMEInfo);
    TContentSnifferConfig_InstallBrowserProcs(&sniffer);
    // fRead is what the parser must be given for fText. Only a leading mark of the sheet's own set
    // goes: in the last row the 3 UTF-8 mark bytes are dropped from 8, and the 2 UTF-16 mark bytes
    // stay as text. A sheet that is just a mark still reaches the parser, with length 0.
    struct Row {
        const char* fName;
        bool fSniff, fImported;
        std::string fText, fRead;
    } const rows[] = {
        {"a UTF-8 mark", true, false, "\xEF\xBB\xBFp{}", "p{}"},
        {"a UTF-8 mark of an imported sheet", true, true, "\xEF\xBB\xBFp{}", "p{}"},
        {"a UTF-8 mark alone", true, false, "\xEF\xBB\xBF", ""},
        {"no mark", true, false, "p{}", "p{}"},
        {"the mark's bytes in a sheet of another set", false, false, "\xEF\xBB\xBFp{}", "\xEF\xBB\xBFp{}"},
        {"a UTF-16 mark in a UTF-8 sheet", true, false, "\xEF\xBB\xBF\xFF\xFEp{}", "\xFF\xFEp{}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fParses = ParseLog{};
        fDepot.fStyleSelection.fSniffer = row.fSniff ? &sniffer : nullptr;
        const tova_pix sheet = Linked(row.fName);
        // The sheet whose text the row checks: the linked one, or its import once that exists.
        tova_pix read = sheet;
        if (row.fImported) {
            fParses.fImporter = sheet;
            fParses.fImports = {"http://example.test/imported.css"};
            EXPECT_EQ(TPageDepot_StyleStep(&fDepot), TOVA_DEPOT_STYLE_STEP_WAITING);
            // The @import text is for the reader's benefit. The import itself comes from fImports
            // when RecordParse gets the first call for this sheet.
            Arrive(sheet, "@import 'imported.css';", TOVA_MIMEID_TEXT_CSS);
            EXPECT_EQ(TPageDepot_StyleStep(&fDepot), TOVA_DEPOT_STYLE_STEP_WAITING);
            read = TTree_FirstChild(&fDepot.fTree, sheet);
            ASSERT_NE(read, tova_pix_nil);
        } else {
            EXPECT_EQ(TPageDepot_StyleStep(&fDepot), TOVA_DEPOT_STYLE_STEP_WAITING);
        }
        Arrive(read, row.fText, TOVA_MIMEID_TEXT_CSS);
        EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
        // With an import, text 0 is the importer's first call and text 1 the import's first call,
        // by the order in which imports are parsed.
        const size_t at = row.fImported ? 1 : 0;
        ASSERT_GT(fParses.fTexts.size(), at);
        EXPECT_EQ(fParses.fTexts[at], row.fRead);
        TPageDepot_DetachPageStyle(&fDepot, sheet);
    }
    TContentSnifferConfig_Tidy(&sniffer);
}

}  // namespace

// A sheet read while changes are forced (as once the layout has begun) asks
// the page maker for a restyle, unless the page waits for its sheets as a
// whole; a first part alone changes nothing yet.
TEST_F(PageStyleTest, ASheetReadOnceTheLayoutBeganAsksForARestyleUnlessSheetsArePending)
{
    struct Row {
        const char* fName;
        bool fForced, fPending;
        bool fRestyle;
    } const rows[] = {
        {"before the layout", false, false, false},
        {"forced", true, false, true},
        {"forced while pending", true, true, false},
    };
    // Gives the rows different URLs: s0.css, s1.css and s2.css.
    int32_t n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::string name = "s" + std::to_string(n++) + ".css";
        // Replaces the whole word, which also clears the restyle mark that the "forced" row leaves
        // behind. The check before Arrive depends on that. In fFlag just the one bit is changed,
        // so the depot's other flags survive.
        fDepot.fStyleFlag = row.fPending ? uint32_t(TOVA_DEPOT_STYLES_PENDING) : 0u;
        fDepot.fFlag = row.fForced ? (fDepot.fFlag | TOVA_DEPOT_FORCE_STYLE_CHANGES)
                                   : (fDepot.fFlag & ~uint32_t(TOVA_DEPOT_FORCE_STYLE_CHANGES));
        const tova_pix linked = Linked(name.c_str());
        EXPECT_EQ(TPageDepot_StyleStep(&fDepot), TOVA_DEPOT_STYLE_STEP_WAITING);
        // Asking for the sheet is not yet a change. The mark may appear only after the text has
        // arrived and been read.
        EXPECT_FALSE(fDepot.fStyleFlag & TOVA_DEPOT_STYLE_RESTYLE);
        Arrive(linked);
        EXPECT_EQ(TPageDepot_StyleStep(&fDepot), 1);
        EXPECT_EQ((fDepot.fStyleFlag & TOVA_DEPOT_STYLE_RESTYLE) != 0, row.fRestyle);
        TPageDepot_DetachPageStyle(&fDepot, linked);
    }
}

// A style record of a source or state the depot never makes is reported,
// not read as one of its own kinds.
TEST_F(PageStyleTest, AStyleOfNoKnownSourceOrStateIsReported)
{
    const tova_pix sheet = Linked("a.css");
    // Each row spoils one field and gives the other a valid value, so the report can come only
    // from the spoiled one.
    const struct {
        const char* fName;
        uint32_t fSource, fState;
        const char* fReport;
    } rows[] = {
        {"a source above imported", 3, TOVA_PAGESTYLE_STATE_NONE, "a page style of no source"},
        {"a state above done", TOVA_PAGESTYLE_SRC_LINKED, 5, "a page style of no state"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TPageStyle s = TPageDepot_ReadPageStyle(&fDepot, sheet);
        // Only the source bits are replaced; the other flags of the record stay. Source and state
        // are both rewritten in each row because the record read back still holds the previous
        // row's values.
        s.fPageStyleFlag = (s.fPageStyleFlag & ~uint32_t(TOVA_PAGESTYLE_SRC_MASK)) | row.fSource;
        s.fStyleState = row.fState;
        // Writes the record straight into the tree, since the functions that add sheets would not
        // make one like this.
        TTree_WriteItem(&fDepot.fTree, sheet, s);
        // Lives for one row, so a report seen in the first row cannot satisfy the second.
        TovaExpectAsserts asserts;
        (void)TPageDepot_StyleReady(&fDepot, sheet);
        // Both readers of the record are run, and the check is met if either of them reports the
        // bad value.
        TPageDepot_RefreshPageStyle(&fDepot, sheet, tova_true);
        EXPECT_TRUE(asserts.Saw(row.fReport));
    }
}
