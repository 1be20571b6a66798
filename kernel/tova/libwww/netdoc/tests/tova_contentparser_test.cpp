// Content-parser dispatch: binding, suspending and restarting, inserted input,
// the WBXML character-set exception and confirmed character-set changes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/netdoc/tova_contentparser.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/layout/tova_pmaker.h"
#include "written_content.h"
#include "tova/libwww/netdoc/tests/charset_names.h"

// Drives the content parser through a parser class whose procedures are fakes: they append words
// to a shared recorder, and the tests compare those words and the parser's fields after the calls.
// The fixture points the global recorder at its own in SetUp, so the fakes work only between SetUp
// and TearDown. Contents belong to the fixture and are deleted in TearDown, after the tests have
// unbound their parsers. The later tests send format calls through a real formatter class, start a
// page maker through counting fakes and check a table of item sizes. The tick count is a constant
// 0.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

namespace {

// A parser kind that records the class words it is called through.
struct Recorder {
    // In call order, since the fixture last emptied it through Calls().
    std::vector<std::string> fCalls;
    // Makes FakeStart refuse, which fails a bind after the pre-start and schema calls have already
    // been made.
    bool fStartFails = false;
};
// The class procedures are plain functions with no argument for the fixture, so they reach its
// recorder through this pointer. It is null outside a test, and Record dereferences it unchecked.
Recorder* gRecorder = nullptr;

void Record(const std::string& call) { gRecorder->fCalls.push_back(call); }

// The word carries the restart argument, so a first bind, "start(0)", can be told from a rebind,
// "start(1)". It is recorded before the result is chosen, so a refused start shows up too.
tova_bool FakeStart(TContentParser*, const TContentParserClass*, TContent*, void*, TPageOutline*, tova_bool restart)
{
    Record(restart ? "start(1)" : "start(0)");
    return gRecorder->fStartFails ? tova_false : tova_true;
}
void FakeUnbind(TContentParser*) { Record("unbind"); }
void FakeSuspend(TContentParser*) { Record("suspend"); }
void FakePreStart(TContentParser*) { Record("prestart"); }
// Records the number it is asked about, -1 in the binds whose words are compared, and supplies no
// schema entry.
const TxxMLSchemaEntry* FakeMLInfo(TContentParser*, int32_t ml, const TxxMLSchemaEntry*)
{
    Record("mlinfo(" + std::to_string(ml) + ")");
    return nullptr;
}
// Claims the whole input as consumed and touches neither the parser nor an outline, so effects
// seen after a parse come from the dispatching code. The consumed count is written unchecked, so
// callers must pass a place for it.
int32_t FakeParse(TContentParser*, const char*, int32_t length, int32_t, tova_bool, int32_t* out_consumed)
{
    Record("parse");
    *out_consumed = length;
    return TOVA_E_OK;
}

class ContentParserTest : public TovaTankTest {
protected:
    // The order follows the addresses handed on: the MIME table is ready before the sniffer
    // configuration that takes it, and both the configuration and the schema before the parser
    // class. The fakes are assigned after TContentParserClass_Init has set the class up.
    void SetUp() override
    {
        TovaTankTest::SetUp();
        gRecorder = &fRecorder;
        MIMEInfo_Initialize(&fMIME);
        TContentSnifferConfig_Init(&fConfig, &fLangPref, &fMIME);
        TContentSnifferConfig_InstallBrowserProcs(&fConfig);
        TxxMLSchema_Initialize(&fSchema);
        TContentParserClass_Init(&fClass, nullptr, nullptr, &fConfig, &fSchema, nullptr);
        fClass.fLangSetPref = &fLangPref;
        fClass.fMIMEInfo = &fMIME;
        fClass.fStart = FakeStart;
        fClass.fUnbind = FakeUnbind;
        fClass.fSuspend = FakeSuspend;
        fClass.fPreStart = FakePreStart;
        fClass.fMLInfo = FakeMLInfo;
        fClass.fParse = FakeParse;
    }
    // The contents go before the base class tears the tank down, and the recorder stays reachable
    // until they are gone.
    void TearDown() override
    {
        for (TContent* c : fContents)
            TContent_Delete(c);
        gRecorder = nullptr;
        TovaTankTest::TearDown();
    }
    // Makes a content from a header and a body. A negative header_charset leaves the charset
    // parameter out, so the response names no set. The fixture keeps the content for TearDown, so
    // tests must not delete it.
    TContent* NewContent(int32_t type, int32_t header_charset, const std::string& body, bool complete = true)
    {
        std::string header = std::string("Content-Type: ") + MIMEInfo_IDToCS(nullptr, type);
        if (header_charset >= 0)
            header += std::string("; charset=") + TCharSetInfo_Name(CharSetInfo_IDToInfo(header_charset));
        header += "\r\n\r\n";
        TContent* c = NewWrittenContent("http://h/", type, header, body, complete);
        fContents.push_back(c);
        return c;
    }
    // Joins the recorded words with single spaces and empties the record, so a comparison sees
    // just the calls made since the one before. No calls give an empty string.
    std::string Calls()
    {
        std::string out;
        for (const std::string& c : fRecorder.fCalls)
            out += (out.empty() ? "" : " ") + c;
        fRecorder.fCalls.clear();
        return out;
    }
    // Reads what is left in the parser's reader. The seven-byte buffer forces longer text through
    // several reads: the ten characters of "ABbody</p>" need at least two. A negative result ends
    // the loop just as the end of the text does.
    static std::string ReadAll(TContentParser* parser)
    {
        std::string out;
        char buffer[7];
        for (int32_t n; (n = TContentReader_Read(&parser->fContentReader, buffer, int32_t(sizeof buffer))) > 0;)
            out.append(buffer, size_t(n));
        return out;
    }

    Recorder fRecorder;
    // Both the sniffer configuration and the parser class are given its address, so it has to live
    // as long as they do.
    int32_t fLangPref = TOVA_I18N_LANGSET_JAPANESE;
    TMIMEInfo fMIME;
    TContentSnifferConfig fConfig;
    TxxMLSchema fSchema;
    TContentParserClass fClass;
    // Owned here; deleted in TearDown.
    std::vector<TContent*> fContents;
};

TEST_F(ContentParserTest, LifeCycleCallsTheClassWordsInOrder)
{
    // One call on the shared parser, the class words it should cause and the binding state it
    // should leave.
    struct Step {
        const char* fName;
        std::function<void(TContentParser*, TContent*)> fRun;
        const char* fCalls;
        uint32_t fBindFlag;
        bool fHasClass;
    };
    // The rows run on one parser, so each expectation depends on the rows above it. A rebind after
    // a suspend skips the pre-start and passes restart as true. Suspending or unbinding a second
    // time calls nothing, and a suspended parser keeps its class while an unbound one loses it.
    const std::vector<Step> steps = {
        {"bind", [this](auto* p, auto* c) { EXPECT_TRUE(TContentParser_Bind(p, &fClass, c, nullptr, nullptr)); },
         "prestart mlinfo(-1) start(0)", TOVA_CONTENTPARSER_BOUND, true},
        {"suspend", [](auto* p, auto*) { TContentParser_Suspend(p); }, "suspend", TOVA_CONTENTPARSER_SUSPENDED,
         true},
        {"suspend again", [](auto* p, auto*) { TContentParser_Suspend(p); }, "", TOVA_CONTENTPARSER_SUSPENDED,
         true},
        {"rebind", [this](auto* p, auto* c) {
             EXPECT_TRUE(TContentParser_Rebind(p, &fClass, c, nullptr, nullptr, tova_true));
         }, "mlinfo(-1) start(1)", TOVA_CONTENTPARSER_BOUND, true},
        {"unbind", [](auto* p, auto*) { TContentParser_Unbind(p); }, "unbind", 0, false},
        {"unbind again", [](auto* p, auto*) { TContentParser_Unbind(p); }, "", 0, false},
    };
    TContent* content = NewContent(TOVA_MIMEID_TEXT_HTML, -1, "<p>x");
    TContentParser parser{};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fName);
        s.fRun(&parser, content);
        EXPECT_EQ(Calls(), s.fCalls);
        EXPECT_EQ(parser.fBindFlag, s.fBindFlag);
        EXPECT_EQ(parser.fClass != nullptr, s.fHasClass);
    }
}

TEST_F(ContentParserTest, BindReadsTheContentAndItsRequestedCharSet)
{
    TContent* content = NewContent(TOVA_MIMEID_TEXT_HTML, -1, "<p>x");
    // Set on the content itself, with no charset in the header, so the sniffer can learn of it
    // only through the bind.
    content->fCharSet = kEUCJP;
    TContentParser parser{};
    ASSERT_TRUE(TContentParser_Bind(&parser, &fClass, content, nullptr, nullptr));
    EXPECT_EQ(parser.fContentMIMEType, TOVA_MIMEID_TEXT_HTML);
    EXPECT_EQ(parser.fSniffer.fState, 7) << "the reader checked the known type";
    EXPECT_EQ(parser.fSniffer.fExplicitCharSet, kEUCJP);
    // One step settles the set, and fCharSet is compared after it.
    EXPECT_EQ(TContentSniffer_Progress(&parser.fSniffer), 1);
    EXPECT_EQ(parser.fSniffer.fCharSet, kEUCJP);
    TContentParser_Unbind(&parser);
}

TEST_F(ContentParserTest, FailedBindUndoesEverything)
{
    fRecorder.fStartFails = true;
    TContent* content = NewContent(TOVA_MIMEID_TEXT_HTML, -1, "<p>x");
    TContentParser parser{};
    EXPECT_FALSE(TContentParser_Bind(&parser, &fClass, content, nullptr, nullptr));
    // The class's unbind is not called when its start fails; the bind clears the parser's own
    // state instead.
    EXPECT_EQ(Calls(), "prestart mlinfo(-1) start(0)");
    EXPECT_EQ(parser.fBindFlag, 0u);
    EXPECT_EQ(parser.fClass, nullptr);
    EXPECT_EQ(parser.fSniffer.fContent, nullptr) << "sniffer reset";
    // An unbound parser has no class to call, and both progress and inserted input must cope with
    // that: progress gives 0 and the insert is refused.
    EXPECT_EQ(TContentParser_Progress(&parser), 0);
    EXPECT_FALSE(TContentParser_Bind(&parser, &fClass, nullptr, nullptr, nullptr)) << "no content to read";
    EXPECT_FALSE(TContentParser_InsertInput(&parser, "x", 1));
}

TEST_F(ContentParserTest, InsertedInputComesBeforeTheRestOfTheBody)
{
    TContent* content = NewContent(TOVA_MIMEID_TEXT_HTML, -1, "<p>body</p>");
    TContentParser parser{};
    // Taken once the content exists, so the comparisons cover just what binding and inserting
    // take.
    const TTankUsage before = TovaTankUsage();
    // Each failure leaves the reader's text as it was and nothing allocated.
    TovaFailEachAllocation(
        [&] {
            // This function is run again for successive failing allocations. A false result
            // promises that everything is given back: a failed bind has cleaned up after itself,
            // but a failed insert leaves the parser bound, so that path unbinds.
            if (!TContentParser_Bind(&parser, &fClass, content, nullptr, nullptr))
                return false;
            char first[3];
            TContentReader_Read(&parser.fContentReader, first, 3);  // "<p>"
            // Each insert goes in at the reading position, ahead of what was inserted earlier.
            // With "<p>" already read, inserting "B" and then "A" makes the rest read "AB"
            // followed by "body</p>".
            const bool ok = TContentParser_InsertInput(&parser, "B", 1) && TContentParser_InsertInput(&parser, "A", 1);
            if (!ok) {
                TContentParser_Unbind(&parser);
                return false;
            }
            // The successful run leaves the parser bound for the read below.
            return true;
        },
        [&] { TovaExpectSameUsage(before, "after a failed insert"); });
    EXPECT_EQ(ReadAll(&parser), "ABbody</p>");
    TContentParser_Unbind(&parser);
    TovaExpectSameUsage(before, "after unbind");
}

TEST_F(ContentParserTest, WBXMLContentKeepsItsOwnCharSet)
{
    // fApplied tells whether the parser's character set should reach the outline.
    struct Row {
        int32_t fType;
        bool fApplied;
    };
    for (const Row& r : {Row{TOVA_MIMEID_WMLC, false}, Row{TOVA_MIMEID_WML, true}, Row{TOVA_MIMEID_TEXT_HTML, true}}) {
        SCOPED_TRACE(r.fType);
        TPageOutline outline{};
        TOutlineEnv env;
        TOutlineEnv_Init(&env, &fSchema);
        TPageOutline_SetEnv(&outline, &env);
        ASSERT_TRUE(TPageOutline_Initialize(&outline, nullptr));
        TPageOutline_Reset(&outline, 10);
        TContent* content = NewContent(r.fType, -1, "abc");
        TContentParser parser{};
        ASSERT_TRUE(TContentParser_Bind(&parser, &fClass, content, nullptr, &outline));
        // Put on the parser directly, with no sniffing, so the test depends only on what the parse
        // call does with it.
        TCharSetState_SetCharSet(&parser.fCharSetState, kSJIS);
        const char data[] = "abc";
        int32_t consumed = 0;
        EXPECT_EQ(TContentParser_Parse(&parser, data, 3, data, -1, tova_false, &consumed), TOVA_E_OK);
        // FakeParse never sees the outline, so a changed set was put there by
        // TContentParser_Parse. For WMLC the outline must keep -1, which is no set.
        EXPECT_EQ(outline.fCharSet, r.fApplied ? kSJIS : -1);
        // The parser was bound to this outline, so it lets go before the outline is tidied.
        TContentParser_Unbind(&parser);
        TPageOutline_Tidy(&outline);
    }
}

TEST_F(ContentParserTest, ChangeCharSetNeedsTheSnifferToConfirm)
{
    // This body declares no character set, while the next one names its own in a meta element.
    const std::string plain = "<html><body>plain ascii text</body></html>";
    const std::string meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"><p>x";
    struct Row {
        const char* fName;
        int32_t fHeaderCharSet;
        std::string fBody;
        bool fComplete;
        int32_t fCurrent;  // the parser's set before, -1 none; -2: the one its sniffer decided
        int32_t fNew;
        bool fChanged;
    };
    // Moving from Latin-1 to Shift_JIS shows the rule: a complete body without a declaration
    // allows it, but a charset in the response, an incomplete body or a declaration the sniffer
    // has read refuses it. Shift_JIS to EUC-JP changes nothing because both serve Japanese. A
    // parser with no set yet takes the new one.
    const Row rows[] = {
        {"FirstSetIsTaken", -1, plain, true, -1, kEUCJP, true},
        {"NoneChangesNothing", -1, plain, true, kSJIS, -1, false},
        {"SameSetChangesNothing", -1, plain, true, kSJIS, kSJIS, false},
        {"SameLanguageSetChangesNothing", -1, plain, true, kSJIS, kEUCJP, false},
        {"ConfirmedBySniffingAgain", -1, plain, true, kLatin1, kSJIS, true},
        {"ResponseCharSetIsNotOverruled", kLatin1, plain, true, kLatin1, kSJIS, false},
        {"IncompleteContentCannotConfirm", -1, plain, false, kLatin1, kSJIS, false},
        {"SnifferReadTheDeclaration", -1, meta, true, -2, kSJIS, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        TContent* content = NewContent(TOVA_MIMEID_TEXT_HTML, r.fHeaderCharSet, r.fBody, r.fComplete);
        TContentParser parser{};
        ASSERT_TRUE(TContentParser_Bind(&parser, &fClass, content, nullptr, nullptr));
        // Lets the sniffer decide and copies its answer to the parser, so the row starts from the
        // declared set. With -1 the parser stays as the bind left it.
        if (r.fCurrent == -2) {
            ASSERT_EQ(TContentSniffer_Progress(&parser.fSniffer), 1);
            TContentSniffer_Charset(&parser.fSniffer, &parser.fCharSetState);
        } else if (r.fCurrent >= 0) {
            TCharSetState_SetCharSet(&parser.fCharSetState, r.fCurrent);
        }
        // Read after the row's setup, because a refused change must leave exactly this value,
        // whether it was forced, sniffed or absent.
        const int32_t before = parser.fCharSetState.fCharSet;
        EXPECT_EQ(TContentParser_ChangeCharSet(&parser, r.fNew) != 0, r.fChanged);
        EXPECT_EQ(parser.fCharSetState.fCharSet, r.fChanged ? r.fNew : before);
        TContentParser_Unbind(&parser);
    }
}

TEST_F(ContentParserTest, FormatCallsUseTheContextOfTheInstance)
{
    TCDataFormatterClass formatter_class;
    CDataFormatterClass_Initialize(&formatter_class, nullptr);
    // Set before the bind, which prepares the parser's own formatter from it.
    fClass.fFormatterClass = &formatter_class;
    TContentParser parser{};
    ASSERT_TRUE(TContentParser_Bind(&parser, &fClass, NewContent(TOVA_MIMEID_TEXT_HTML, -1, "x"), nullptr, nullptr));
    // The formatter sits inside the parser and points back at it, so a bound parser cannot simply
    // be copied or moved: the pointer would still name the old one.
    EXPECT_EQ(parser.fFormatter.fUserData, &parser);
    // fCall measures when given null and writes when given a buffer.
    struct Row {
        const char* fName;
        std::function<int32_t(char*)> fCall;
        std::string fOut;
    };
    // Four white-space characters stand between the letters. Context 0 folds them into one space,
    // giving three characters; context 1 keeps all six; context 2 turns the newline and tab into
    // spaces without folding, which again gives six.
    const std::string text = "a \n\t b";
    const Row rows[] = {
        {"TextFoldsInContextZero",
         [&](char* out) {
             return TContentParser_FormatText(&parser, out, text.data(), int32_t(text.size()), kASCII, kASCII, 0);
         },
         "a b"},
        {"TextStaysInContextOne",
         [&](char* out) {
             return TContentParser_FormatText(&parser, out, text.data(), int32_t(text.size()), kASCII, kASCII, 1);
         },
         text},
        {"TextWithATemporaryFormatter",
         [&](char* out) {
             return TContentParser_FormatTextWith(&formatter_class, out, text.data(), int32_t(text.size()), kASCII,
                                                  kASCII, 2);
         },
         "a    b"},
        {"Char", [&](char* out) { return TContentParser_FormatChar(&parser, out, 'Z', kASCII, 1); }, "Z"},
        {"Reference",
         [&](char* out) { return TContentParser_FormatReference(&parser, out, "amp", 3, tova_true, kASCII, 1); },
         "&"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        // The white-space state is put back before both calls, so measuring and writing start
        // alike and no row inherits what the row before it left.
        parser.fFormatter.fWhiteSpace = 0;
        const int32_t need = r.fCall(nullptr);
        // The measure may be larger than the text but never smaller, since the buffer is sized
        // from it and cut to the written length afterwards.
        ASSERT_GE(need, int32_t(r.fOut.size()));
        std::string out(size_t(need), '\0');
        parser.fFormatter.fWhiteSpace = 0;
        const int32_t written = r.fCall(out.data());
        ASSERT_GE(written, 0);
        out.resize(size_t(written));
        EXPECT_EQ(out, r.fOut);
    }
    TContentParser_Unbind(&parser);
}

// ---- The second HTML page-maker kind -------------------------------------------------------------
int gPageMakerStarts = 0;
// A global, so it outlasts the test that sets it and has to be put back to false.
bool gPageMakerStartFails = false;
int gPageMakerResets = 0;
// Counts before choosing the result, so a refused start is counted as well.
tova_bool CountingStart(TPageMaker*)
{
    ++gPageMakerStarts;
    return gPageMakerStartFails ? tova_false : tova_true;
}
void CountingReset(TPageMaker*) { ++gPageMakerResets; }
// Calls the page maker's progress from inside itself. If the inner call did anything but return 0
// at once, the outer one would report 9 and not 2.
int32_t ReenteringProgress(TPageMaker* self) { return TPageMaker_Progress(self) == 0 ? 2 : 9; }

TEST_F(ContentParserTest, SecondHTMLKindStartsThePanesPageMakerOnItsClass)
{
    TPageMakerClass cls;
    PageMaker_Initialize(&cls);
    cls.fStart = CountingStart;
    cls.fReset = CountingReset;
    cls.fProgress = ReenteringProgress;
    TPageMakerKind kind;
    HTMLPageMakerKind_Init(&kind, &cls);
    // The next test calls this same function directly.
    EXPECT_EQ(kind.fItemSizeProc, &THTMLPageMaker_ItemDataSize);

    // The step reads its document's state and looks through the pane for its
    // browser: a zeroed document is still going, a pane of no window has none.
    std::vector<uint8_t> netdoc_space(sizeof(TNetDoc));
    // The vector's bytes start as zero, which gives a document with all fields zero without
    // constructing one.
    TNetDoc& netdoc = *reinterpret_cast<TNetDoc*>(netdoc_space.data());
    std::vector<uint8_t> pane_space(sizeof(TBrowserPane));
    TBrowserPane& pane = *reinterpret_cast<TBrowserPane*>(pane_space.data());
    TPageMaker maker{};
    gPageMakerStarts = gPageMakerResets = 0;
    ASSERT_TRUE(kind.fStartProc(&kind, &netdoc, &maker, &pane));
    EXPECT_EQ(maker.fClass, &cls);
    EXPECT_EQ(maker.fNetDoc, &netdoc);
    EXPECT_EQ(maker.fPane, &pane);
    EXPECT_EQ(TPageMaker_Progress(&maker), 2) << "the inner call returns 0 at once";

    // The second attempt reuses the maker that the first one bound. Both reach fStart, while
    // fReset runs once in all.
    gPageMakerStartFails = true;
    EXPECT_FALSE(kind.fStartProc(&kind, &netdoc, &maker, &pane));
    gPageMakerStartFails = false;
    EXPECT_EQ(gPageMakerStarts, 2);
    EXPECT_EQ(gPageMakerResets, 1);
    EXPECT_EQ(maker.fClass, nullptr) << "a failed start drops the binding";
    // With no class left there is nothing to run, and progress answers 1.
    EXPECT_EQ(TPageMaker_Progress(&maker), 1);
}

TEST_F(ContentParserTest, HTMLItemSizesAddThePageMakerWords)
{
    // The no-case flag lets "INPUT" and "TextArea" match the names the size function looks for.
    TxxMLInfo info;
    TxxMLInfo_Fill(&info, 0, TOVA_xxMLINFO_FLAG_NOCASE | TOVA_xxMLINFO_FLAG_USEFS, nullptr, xxMLInfo_FixedStringText,
                   xxMLInfo_FixedStringRelease, nullptr, xxMLInfo_FixedStringText, xxMLInfo_FixedStringRelease,
                   nullptr, nullptr, nullptr);
    // Sizes are counted in pointer-sized words so the table holds for different targets: "INPUT"
    // comes to 124 with eight-byte words and 112 with four-byte ones.
    constexpr int32_t kWord = int32_t(sizeof(uintptr_t));
    constexpr int32_t kBase = 100;
    struct Row {
        int32_t fType;
        const char* fName;
        int32_t fSize;
    };
    // "fram" and "textareas" fall just short of and just past known names, and must get the single
    // word of an ordinary element such as "p". Text and CDATA get that word without a name;
    // comments and the root add nothing to the base.
    const Row rows[] = {
        {TOVA_OUTLINE_TYPEID_ELEMENT, "INPUT", kBase + 3 * kWord},
        {TOVA_OUTLINE_TYPEID_ELEMENT, "img", kBase + 2 * kWord},
        {TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT, "script", kBase + 4 * kWord},
        {TOVA_OUTLINE_TYPEID_ELEMENT, "p", kBase + kWord},
        {TOVA_OUTLINE_TYPEID_ELEMENT, "ol", kBase + 2 * kWord},
        {TOVA_OUTLINE_TYPEID_ELEMENT, "bgsound", kBase + 2 * kWord},
        {TOVA_OUTLINE_TYPEID_ELEMENT, "TextArea", kBase + 3 * kWord},
        {TOVA_OUTLINE_TYPEID_ELEMENT, "frameset", kBase + 2 * kWord},
        {TOVA_OUTLINE_TYPEID_ELEMENT, "fram", kBase + kWord},
        {TOVA_OUTLINE_TYPEID_ELEMENT, "textareas", kBase + kWord},
        {TOVA_OUTLINE_TYPEID_TEXT, nullptr, kBase + kWord},
        {TOVA_OUTLINE_TYPEID_CDATASECTION, nullptr, kBase + kWord},
        {TOVA_OUTLINE_TYPEID_COMMENT, nullptr, kBase},
        {TOVA_OUTLINE_TYPEID_ROOT, nullptr, kBase},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName ? r.fName : "no name");
        TMarkupName name{};
        if (r.fName) {
            ASSERT_TRUE(TMarkupName_InitString(&name, &info, r.fName, int32_t(strlen(r.fName))));
        }
        // Nameless types pass null, so the function must settle those by type alone.
        EXPECT_EQ(THTMLPageMaker_ItemDataSize(r.fType, r.fName ? &name : nullptr, kBase), r.fSize);
        if (r.fName)
            TMarkupName_Tidy(&name);
    }
}

}  // namespace
