// Content parsers through their class record, the pane's document holder
// and the history's state objects.
#include "tova/libwww/browser/tests/content_bytes_test_support.h"
#include "tova/libwww/netdoc/tova_content_parser.h"

#include <map>
#include <string>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace tova2 {
namespace {

// Drives content parsers through a class record filled with callbacks from this code, whose
// answers are scripted and whose calls are counted. Direct tests call StartParser to put a bare
// parser on the fixture's outline, while holder tests let TDocHolder_Open create documents that
// reach the same class through fBinding. The map and counters are globals that outlive a test, so
// SetUp clears them. The history tests at the end stand apart and work on handles built by
// NewState.
std::map<const TContentParser*, int32_t> gStepStates;  // what each parser's step answers
int32_t gWrites = 0;
int32_t gResets = 0;
int32_t gStops = 0;

// Indexing the map inserts 0 for a parser no test has listed, so an unscripted parser answers 0,
// which the holder takes as not done.
int32_t AnswerStep(TContentParser* parser) { return gStepStates[parser]; }
int32_t TakeAll(TContentParser*, const char*, int32_t length, int32_t, tova_bool)
{
    ++gWrites;
    return length;
}

// The order in SetUp and TearDown matters: the class record is set up before its callbacks are
// assigned, and the holder is closed before the content and URL it was opened on are given up.
class ContentParserTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestClock::Set(0);
        TNetDocServices_Reset();
        gStepStates.clear();
        gWrites = gResets = gStops = 0;
        // Has to come before the assignments below, because a setup clears the callbacks;
        // MissingProceduresGiveTheirDefaults runs it a second time for just that effect.
        ContentParserClass_Setup(&fClass, 3, 4, cTova_LangHTML, &fRegistry);
        fClass.fStep = AnswerStep;
        fClass.fWrite = TakeAll;
        fClass.fReset = [](TContentParser*) { ++gResets; };
        fClass.fStop = [](TContentParser*) { ++gStops; };
        // Stores the name's length as the item and still fails, so a test can see that both the
        // out value and the error travel back unchanged: "img" gives item 3 with TOVA_E_NOMEM.
        fClass.fCreateElement = [](TContentParser*, const char*, int32_t length, int32_t, tova_pix* out) {
            *out = tova_pix(length);
            return int32_t(TOVA_E_NOMEM);
        };
        fBinding = {&fClass, nullptr};
        TXXMLSchema_Init(&fRegistry);
        TXXMLSchemaEntry html;
        TXXMLSchema_InitHTMLEntry(&html);
        TXXMLSchema_AddName(&fRegistry, &html);
        // The pool has a single slot. A holder's first document lives in the holder itself, the
        // second takes fSlots[0], and a third has to come from the heap.
        TNetDocPool_Initialize(&fPool, fSlots, 1, &fLimit, 0, 0);
        TDocHolder_Init(&fHolder, &fPool);
        fHolder.fPane = nullptr;
        fURL = FixedString_NewCS("http://a.example/");
        fContent = TBrowserContent_NewForURL(nullptr, fURL, 10, 0);
        TContentSpec_ChangeFlag(fContent->fSpec, TOVA_SPEC_DONE, tova_true);
    }
    void TearDown() override
    {
        // Closing the holder keeps the first document's tree, so the outline needs its own
        // teardown. The base class goes last, as its leak check would otherwise count what is
        // still held here.
        TDocHolder_Close(&fHolder);
        TPageOutline_Teardown(&fHolder.fFirst.fOutline);
        TContent_Release(fContent);
        TFixedString_Delete(fURL);
        Tova2MemoryTest::TearDown();
    }

    // A parser on an outline of its own, in the given character set.
    void StartParser(int32_t charset, const char* bytes = "")
    {
        EXPECT_TRUE(content_bytes_test::Receive(fContent, bytes));
        fParser = TContentParser{};
        fParser.fClass = &fClass;
        fParser.fContent = fContent;
        fParser.fOutline = &fOutline;
        TCharSetContext_Initialize(nullptr, &fParser.fCharSetState);
        TCharSetContext_SetCharSet(&fParser.fCharSetState, charset);
        // Zeroed records are not enough: -1 is the value that means no character set here, and the
        // first write fills the outline's sets only when it finds them unset.
        fParser.fGuesser.fExplicitCharset = fParser.fGuesser.fExplicitLangSet = -1;
        fOutline = TPageOutline{};
        fOutline.fCharSet = fOutline.fDeclaredCharSet = -1;
    }

    TContentParserClass fClass{};
    TXXMLSchema fRegistry{};
    TNetDocBinding fBinding{};
    TBrowserLoopLimit fLimit{0};
    TNetDoc fSlots[1];
    TNetDocPool fPool{};
    TDocHolder fHolder;
    TFixedString fURL = tova_handle_nil;
    TContent* fContent = nullptr;
    TContentParser fParser{};
    TPageOutline fOutline{};
};

TEST_F(ContentParserTest, SetupFillsTheClassFromTheLanguageEntry)
{
    EXPECT_EQ(fClass.fZero, 0);
    EXPECT_EQ(fClass.fLanguageFlags, cTova_LangHTML->fFlags);
    EXPECT_STREQ(fClass.fLanguageName, "HTML");
    EXPECT_EQ(fClass.fValue1, 3);
    EXPECT_EQ(fClass.fValue2, 4);
    EXPECT_EQ(fClass.fRegistry, &fRegistry);
    // Setup supplies no procedures of its own, so what SetUp did not assign stays null.
    EXPECT_EQ(fClass.fPrepare, nullptr);
    EXPECT_EQ(fClass.fDictionary, nullptr);
}

TEST_F(ContentParserTest, ChangeCharSet)
{
    // あいうえおかきくけこ in each set.
    const char* sjis = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1";
    const char* eucjp = "\xa4\xa2\xa4\xa4\xa4\xa6\xa4\xa8\xa4\xaa\xa4\xab\xa4\xad\xa4\xaf\xa4\xb1\xa4\xb3";
    struct Case {
        const char* name;
        int32_t from;
        int32_t to;
        const char* bytes;
        int32_t preset;  // the guesser's explicit set, -1 none
        tova_bool taken;
    };
    // A parser without a set takes the first one offered; after that the bytes must fit the new
    // set. The "same language set" row has bytes that do fit EUC-JP and is still refused, so
    // agreement of the bytes is not sufficient there. "preset" and "bytes agree" differ only in
    // the guesser's explicit set, which is what blocks the change.
    const Case cases[] = {
        {"first set", -1, TOVA_CHARSET_SHIFT_JIS, "", -1, tova_true},
        {"none asked", TOVA_CHARSET_ISO_8859_1, -1, "", -1, tova_false},
        {"same language set", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP, eucjp, -1, tova_false},
        {"same set", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_SHIFT_JIS, sjis, -1, tova_false},
        {"preset", TOVA_CHARSET_ISO_8859_1, TOVA_CHARSET_SHIFT_JIS, sjis, TOVA_CHARSET_ISO_8859_1, tova_false},
        {"bytes agree", TOVA_CHARSET_ISO_8859_1, TOVA_CHARSET_SHIFT_JIS, sjis, -1, tova_true},
        {"bytes disagree", TOVA_CHARSET_ISO_8859_1, TOVA_CHARSET_SHIFT_JIS, eucjp, -1, tova_false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartParser(c.from, c.bytes);
        // Must follow StartParser, which puts the guesser's explicit set back to -1.
        fParser.fGuesser.fExplicitCharset = c.preset;
        EXPECT_EQ(TContentParser_ChangeCharSet(&fParser, c.to), c.taken);
        // A refused change leaves the current set as it was, so "none asked" stays at ISO-8859-1
        // and does not become -1.
        EXPECT_EQ(fParser.fCharSetState.fCurrent, c.taken ? c.to : c.from);
    }
}

TEST_F(ContentParserTest, WriteCountsOnlyTheContentsOwnBytes)
{
    StartParser(TOVA_CHARSET_SHIFT_JIS);
    // The result is what the class's fWrite took, here all 4 bytes, and fConsumed moves from 0 to
    // 4 with it.
    EXPECT_EQ(TContentParser_Write(&fParser, "abcd", 4, TOVA_CHARSET_SHIFT_JIS, tova_false), 4);
    EXPECT_EQ(fOutline.fConsumed, 4);
    // Set once the write found them unset, without marking them set.
    EXPECT_EQ(fOutline.fDeclaredCharSet, TOVA_CHARSET_SHIFT_JIS);
    EXPECT_EQ(fOutline.fCharSet, CharSet_LangSetDefault(TOVA_I18N_LANGSET_JAPANESE));
    EXPECT_EQ(fOutline.fFlag & TOVA_OUTLINE_CHARSETS_SET, 0u);

    // While this is nonzero the bytes still reach the class, so 2 are taken, but they are not
    // counted as the content's own and fConsumed stays at 4.
    fParser.fExternalParsingContents = 1;
    EXPECT_EQ(TContentParser_Write(&fParser, "ef", 2, TOVA_CHARSET_SHIFT_JIS, tova_false), 2);
    EXPECT_EQ(fOutline.fConsumed, 4);

    // Once per document: a later change of the parser's set stays out of the outline.
    TContentParser_SetDocumentCharSets(&fParser);
    EXPECT_TRUE(fOutline.fFlag & TOVA_OUTLINE_CHARSETS_SET);
    TCharSetContext_SetCharSet(&fParser.fCharSetState, TOVA_CHARSET_ISO_8859_1);
    TContentParser_SetDocumentCharSets(&fParser);
    EXPECT_EQ(fOutline.fDeclaredCharSet, TOVA_CHARSET_SHIFT_JIS);

    // Without a class the write takes nothing and calls nothing: gWrites stays at 2, for "abcd"
    // and "ef".
    fParser.fClass = nullptr;
    EXPECT_EQ(TContentParser_Write(&fParser, "gh", 2, 0, tova_false), 0);
    EXPECT_EQ(gWrites, 2);
}

TEST_F(ContentParserTest, MissingProceduresGiveTheirDefaults)
{
    StartParser(0);
    // Clears the callbacks from SetUp. The effect shows in CreateElement, which now answers
    // TOVA_E_INVAL and not the callback's TOVA_E_NOMEM.
    ContentParserClass_Setup(&fClass, 0, 0, nullptr, nullptr);
    tova_pix item = tova_pix_nil;
    EXPECT_EQ(TContentParser_Step(&fParser), 0);
    EXPECT_EQ(TContentParser_CreateElement(&fParser, "img", 3, 0, &item), TOVA_E_INVAL);
    // Stop and Reset return nothing to compare; the check is that they get past a null procedure.
    TContentParser_Stop(&fParser);
    TContentParser_Reset(&fParser);
    EXPECT_EQ(TContentParser_ElementInfo(&fParser, "HTML", "p", 1), nullptr);  // no registry
    // Gives the reader a content so that the null found after TContentParser_End shows it was
    // dropped, not merely never set.
    fParser.fReader = TContentReader{.fContent = fContent, .fPosition = 9};
    TContentParser_End(&fParser);
    EXPECT_EQ(fParser.fClass, nullptr);
    EXPECT_EQ(fParser.fReader.fContent, nullptr);
    EXPECT_EQ(fParser.fGuesser.fContent, nullptr);
    // The parser has no class at all now, and a step still answers 0, as it did with a class
    // lacking fStep.
    EXPECT_EQ(TContentParser_Step(&fParser), 0);
}

TEST_F(ContentParserTest, DictionariesByName)
{
    StartParser(0);
    const TToken* div = TContentParser_ElementInfo(&fParser, "HTML", "div", 3);
    ASSERT_NE(div, nullptr);
    EXPECT_EQ(std::string(div->fName), "div");
    // SetUp registered only the HTML entry, so another language's name finds nothing even though
    // "div" is a known element.
    EXPECT_EQ(TContentParser_ElementInfo(&fParser, "WML", "div", 3), nullptr);
    EXPECT_EQ(TContentParser_ElementInfo(&fParser, nullptr, "div", 3), nullptr);  // the parser has none
    // The HTML entry was the first one added and so sits in slot 0. A null language name now falls
    // back to this dictionary and yields the very same token record.
    fParser.fDictionary = &fRegistry.fSlots[0];
    EXPECT_EQ(TContentParser_ElementInfo(&fParser, nullptr, "div", 3), div);
    EXPECT_NE(TContentParser_AttributeInfo(&fParser, "HTML", div->fID, "class", 5, nullptr), nullptr);
    EXPECT_EQ(TContentParser_AttributeInfo(&fParser, "SVG", div->fID, "class", 5, nullptr), nullptr);
}

TEST_F(ContentParserTest, ReferencesWithoutAParserUseTheDefaultOnes)
{
    char out[16] = {};
    // Seven bytes shrink to three, since "&amp;" becomes "&". The returned length bounds the
    // result, so the test does not rely on a terminator.
    const int32_t length = ContentParser_ExpandReferences(nullptr, out, "a&amp;b", 7, TOVA_CHARSET_US_ASCII,
                                                          TOVA_CHARSET_US_ASCII, TOVA_REF_HTML_SYNTAX);
    EXPECT_EQ(std::string(out, size_t(length)), "a&b");
    uint32_t code = 0;
    EXPECT_TRUE(TContentParser_IsEntity(nullptr, "lt", 2, tova_true, &code, 0));
    EXPECT_EQ(code, uint32_t('<'));
}

TEST_F(ContentParserTest, HolderStepsUntilEveryDocumentIsDone)
{
    int32_t next = 0;
    // An empty holder counts as done, so a caller stepping until 1 does not wait on it.
    EXPECT_EQ(TDocHolder_Step(&fHolder, &next), 1);  // nothing open
    ASSERT_TRUE(TDocHolder_Open(&fHolder, fContent, &fBinding));
    ASSERT_TRUE(TDocHolder_Open(&fHolder, fContent, &fBinding));
    // The document opened last is the current one and is chained behind fFirst.
    TNetDoc* second = fHolder.fCurrent;
    EXPECT_EQ(fHolder.fFirst.fNext, second);
    EXPECT_EQ(second->fHolder, &fHolder);
    // Only the first document is done; the second is not in the map and answers 0, which holds the
    // whole result at 0.
    gStepStates[&fHolder.fFirst.fParser] = 1;
    EXPECT_EQ(TDocHolder_Step(&fHolder, &next), 0);
    // Any nonzero answer counts as done: 1 and 3 together give 1, not the parser's own value.
    gStepStates[&second->fParser] = 3;
    EXPECT_EQ(TDocHolder_Step(&fHolder, &next), 1);
}

TEST_F(ContentParserTest, HolderCloseKeepsOnlyTheFirstTree)
{
    // Three opens cover all three places a document can live: the holder, the pool slot and the
    // heap.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(TDocHolder_Open(&fHolder, fContent, &fBinding));
    TNetDoc* second = fHolder.fFirst.fNext;
    EXPECT_EQ(second, &fSlots[0]);
    EXPECT_TRUE(second->fNext->fFlag & TOVA_NETDOC_HEAP);
    TDocHolder_Close(&fHolder);
    EXPECT_EQ(fHolder.fCurrent, nullptr);
    // A cleared flag hands the slot back to the pool for a later open.
    EXPECT_EQ(fSlots[0].fFlag, 0u);
    EXPECT_EQ(fHolder.fFirst.fFlag & TOVA_NETDOC_USED, 0u);
    EXPECT_EQ(fHolder.fFirst.fParser.fClass, nullptr);
    EXPECT_NE(fHolder.fFirst.fOutline.fTree.fRootPix, tova_pix_nil);  // for the page being shown
    // The heap document went: the fixture's leak check sees it.
}

TEST_F(ContentParserTest, HolderResetKeepsTheFirstDocumentOnItsContent)
{
    ASSERT_TRUE(TDocHolder_Open(&fHolder, fContent, &fBinding));
    ASSERT_TRUE(TDocHolder_Open(&fHolder, fContent, &fBinding));
    tova_pix item = tova_pix_nil;
    EXPECT_EQ(TNetDoc_CreateElement(fHolder.fCurrent, "img", 3, 0, &item), TOVA_E_NOMEM);
    EXPECT_EQ(item, tova_pix(3));
    TDocHolder_Abort(&fHolder);
    EXPECT_TRUE(fHolder.fCurrent->fFlag & TOVA_NETDOC_FINISHED);
    // One stop for each of the two open documents.
    EXPECT_EQ(gStops, 2);
    TDocHolder_Abort(&fHolder);
    EXPECT_EQ(gStops, 2);  // finished documents are not stopped again
    TDocHolder_Reset(&fHolder);
    EXPECT_EQ(gResets, 1);  // the later one was closed, not reset
    EXPECT_EQ(fHolder.fCurrent, &fHolder.fFirst);
    EXPECT_EQ(fHolder.fFirst.fNext, nullptr);
    EXPECT_EQ(fSlots[0].fFlag, 0u);
    EXPECT_EQ(fHolder.fFirst.fContent, fContent);
    EXPECT_EQ(fHolder.fFirst.fBaseURL, tova_handle_nil);
    // Between reset and reopen the first document keeps its content but has no base URL and no
    // state flags; TDocHolder_Reopen takes the URL from the content again and resets the parser
    // once more, hence the second count.
    EXPECT_EQ(fHolder.fFirst.fFlag & TOVA_NETDOC_STATE, 0u);
    ASSERT_TRUE(TDocHolder_Reopen(&fHolder));
    EXPECT_EQ(fHolder.fFirst.fBaseURL, fURL);
    EXPECT_EQ(gResets, 2);
}

TEST_F(ContentParserTest, ReopenWithoutMemoryLeavesNothingOpen)
{
    // The first callback reports whether open, reset and reopen all went through. Whether the open
    // or the reopen fails, the first document must be left holding no content, which the second
    // callback checks.
    Tova2FailEachAllocation(
        [&] {
            if (!TDocHolder_Open(&fHolder, fContent, &fBinding))
                return false;
            TDocHolder_Reset(&fHolder);
            const tova_bool reopened = TDocHolder_Reopen(&fHolder);
            if (reopened)
                TDocHolder_Close(&fHolder);
            else
                fHolder.fCurrent = nullptr;  // the pane drops a document that failed
            // Needed on both paths, because closing the holder leaves the first document's tree
            // alive.
            TPageOutline_Teardown(&fHolder.fFirst.fOutline);
            return reopened != 0;
        },
        [&] { EXPECT_EQ(fHolder.fFirst.fContent, nullptr); }, [] {});
}

// ---- History state objects -------------------------------------------------------------

struct PageSaveState {
    // Must stay the first member: the class procedures receive a THistoryState pointer and cast it
    // to the whole record.
    THistoryState fBase;
    int32_t fKind;
    // The first word decides equality and the second is what a restore hands out, so two states
    // can be equal and still restore differently.
    int32_t fWords[2];
};

tova_bool SameWords(const THistoryState* a, const THistoryState* b)
{
    return reinterpret_cast<const PageSaveState*>(a)->fWords[0] == reinterpret_cast<const PageSaveState*>(b)->fWords[0];
}
// The caller's out pointer must refer to an int32_t, since the class interface passes it untyped.
int32_t RestoreWords(THistoryState* state, void* out)
{
    *static_cast<int32_t*>(out) = reinterpret_cast<PageSaveState*>(state)->fWords[1];
    return 0;
}

// The record is locked only while it is filled. The caller owns the returned handle and has to
// free it.
tova_handle NewState(const THistoryStateClass* cls, int32_t first, int32_t second)
{
    const tova_handle handle = tova2::tova_std_handle_alloc(int32_t(sizeof(PageSaveState)));
    auto* state = static_cast<PageSaveState*>(tova2::tova_std_handle_lock(handle));
    THistoryState_Init(&state->fBase, cls);
    state->fKind = 4;
    state->fWords[0] = first;
    state->fWords[1] = second;
    tova2::tova_std_handle_unlock(handle);
    return handle;
}

TEST_F(ContentParserTest, HistoryStatesCompareAndRestoreThroughTheirClass)
{
    const THistoryStateClass page = {{nullptr, nullptr}, SameWords, RestoreWords};
    const THistoryStateClass bare = {{nullptr, nullptr}, nullptr, nullptr};
    const tova_handle a = NewState(&page, 1, 10);
    const tova_handle b = NewState(&page, 1, 20);
    const tova_handle c = NewState(&page, 2, 30);
    // Shares its first word with a, so only the differing class can make the two unequal.
    const tova_handle d = NewState(&bare, 1, 40);
    EXPECT_TRUE(THistoryState_Equals(a, a));
    EXPECT_TRUE(THistoryState_Equals(a, b));
    EXPECT_FALSE(THistoryState_Equals(a, c));
    EXPECT_FALSE(THistoryState_Equals(a, d));
    int32_t restored = 0;
    EXPECT_EQ(THistoryState_Restore(b, &restored), 0);
    EXPECT_EQ(restored, 20);
    // The bare class has no restore procedure, which is reported as an error and not as a silent
    // success.
    EXPECT_EQ(THistoryState_Restore(d, &restored), TOVA_E_INVAL);
    auto* record = static_cast<PageSaveState*>(tova2::tova_std_handle_lock(a));
    // NewState never writes the version, so the 1 comes from THistoryState_Init.
    EXPECT_EQ(record->fBase.fVersion, 1);
    tova2::tova_std_handle_unlock(a);
    for (tova_handle h : {a, b, c, d})
        tova2::tova_std_handle_free(h);
}

}  // namespace
}  // namespace tova2
