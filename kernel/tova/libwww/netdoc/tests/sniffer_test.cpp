// Content sniffer: decisions from headers and data, resumption over pieces,
// limits and failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/netdoc/tova_sniffer.h"
#include "tova/libwww/netdoc/tests/charset_names.h"

// Runs the content sniffer over contents built in memory and checks the MIME type and character
// set it decides. A table of cases drives it with the body whole and byte by byte; the other tests
// set up a sniffer themselves to check limits, restarts, named sets, confidence thresholds and a
// failed allocation. The usual path is a content with its response headers, a sniffer started on
// it, the body written and ended, then a progress call, which gives 0 while waiting, 1 when
// decided and 3 on failure. Sniffers of one test share its configuration, so a changed limit or
// procedure holds for the cases after it. The tick count is a constant 0.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

namespace {

// Puts the little-endian mark FF FE in front and a zero byte after each character, so "<p" becomes
// FF FE 3C 00 70 00. Right for ASCII only: the bytes of a multibyte character would each become a
// unit of their own.
std::string UTF16LE(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

const std::string kMetaSJIS =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head><body>x</body></html>";
// The length is given because the data holds zero bytes: read as a C string it would end after 7
// of its 13 bytes.
const std::string kGIF("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
const std::string kRSS = "<rss version=\"0.91\"><channel><title>t</title></channel></rss>";

// What the server or file system tells about a content before its bytes; -1 stands for "not told".
// A character set counts only together with a header type, since it is written as a parameter of
// the Content-Type line.
struct Response {
    int32_t fHeaderType = -1;
    int32_t fHeaderCharSet = -1;
    int32_t fNameType = -1;  // 12 (a .txt file name) or none
    bool fLocalFile = false;
};

// One row of the decision table. The last field may be left out of a row, and then no explicit
// pair is handed to the sniffer.
struct DecisionCase {
    const char* fName;
    Response fResponse;
    std::string fBody;
    int32_t fType;     // decided MIME type
    int32_t fCharSet;  // decided character set, -1 when none is needed
    int32_t fExplicitLangSet = -1;
};

// A program-written content with the case's response and body, left incomplete.
struct ContentFixture {
    TContent* fContent = nullptr;
    explicit ContentFixture(const Response& r)
    {
        // The name type acts through the URL alone: 12 gives a path ending in .txt, any other
        // value a path with no file name to go by.
        const TURLString url = FixedString_NewCS(r.fNameType == 12 ? "http://h/f.txt" : "http://h/");
        EXPECT_EQ(Content_NewForWriting(nullptr, url, r.fHeaderType, -2, 0, &fContent), TOVA_E_OK);
        TFixedString_Delete(url);
        // The response as a spec carries it: a Content-Type header and where it came from.
        std::string header;
        if (r.fHeaderType >= 0) {
            // With type 10 and kEUCJP this builds a Content-Type line with a charset parameter,
            // then the blank line that ends a header block. With no header type the string stays
            // empty and the spec's header is left as it was.
            header = std::string("Content-Type: ") + MIMEInfo_IDToCS(nullptr, r.fHeaderType);
            if (r.fHeaderCharSet >= 0)
                header += std::string("; charset=") + TCharSetInfo_Name(CharSetInfo_IDToInfo(r.fHeaderCharSet));
            header += "\r\n\r\n";
        }
        TContentSpec* spec = TContent_ContentSpec(fContent);
        if (!header.empty())
            TContentCoreSpec_SetHeader(spec->fCoreSpec, String_NewSS(header.data(), int32_t(header.size())));
        if (r.fLocalFile)
            spec->fProgressStage = 8;
    }
    // The content lives as long as the fixture, so a sniffer started on it must not be progressed
    // after the fixture's scope ends.
    ~ContentFixture() { TContent_Delete(fContent); }
};

// Compared as a whole, so two runs agree only if the progress result matches along with the type
// and character set.
struct Outcome {
    int32_t fProgress;
    int32_t fType;
    int32_t fCharSet;
    bool operator==(const Outcome&) const = default;
};

// Lets a failed comparison print readable values. It has to stay in the namespace of Outcome,
// where gtest's printer finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    return os << "{progress " << o.fProgress << ", type " << o.fType << ", charset " << o.fCharSet << "}";
}

class SnifferTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        MIMEInfo_Initialize(&fMIME);
        TContentSnifferConfig_Init(&fConfig, &fLangPref, &fMIME);
        // Installed after the initialisation; a test that wants procedures of its own sets them
        // after this, as ConfidenceThresholds does.
        TContentSnifferConfig_InstallBrowserProcs(&fConfig);
    }

    // Sniffs the body given whole (one write, then complete) or byte by byte with
    // a progress call after each byte while the content may be examined early.
    Outcome Sniff(const DecisionCase& c, bool byte_by_byte)
    {
        ContentFixture content(c.fResponse);
        TContentSniffer sniffer;
        // The pair is {character set, language set}. Only the language set is ever named here;
        // without one the sniffer gets null rather than a pair of -1.
        const int32_t pair[2] = {-1, c.fExplicitLangSet};
        TContentSniffer_Start(&sniffer, &fConfig, content.fContent, c.fExplicitLangSet >= 0 ? pair : nullptr);
        if (byte_by_byte) {
            for (char b : c.fBody) {
                EXPECT_TRUE(TContent_WriteData(content.fContent, &b, 1));
                // The result may stay 0 for many bytes, as a window must fill or the content end
                // before some decisions. An early 1 ends the loop; a 3 is a failure at any byte.
                const int32_t p = TContentSniffer_Progress(&sniffer);
                EXPECT_NE(p, 3);
                if (p == 1)
                    break;
            }
            // Whatever is left arrives in one piece.
            const int32_t have = TContent_CurrentLength(content.fContent);
            // After an early decision the rest is still written, so both ways end with the same
            // complete content. If the loop ran to its end, nothing is left and nothing is
            // written.
            if (have < int32_t(c.fBody.size()))
                TContent_WriteData(content.fContent, c.fBody.data() + have, int32_t(c.fBody.size()) - have);
        } else {
            EXPECT_EQ(TContentSniffer_Progress(&sniffer), 0) << "an incomplete content is not examined";
            TContent_WriteData(content.fContent, c.fBody.data(), int32_t(c.fBody.size()));
        }
        TContent_EndWrite(content.fContent);
        // Braces evaluate their items from left to right, so the progress call has run before the
        // content type is read. As arguments of an ordinary call the two could run in either
        // order.
        Outcome o{TContentSniffer_Progress(&sniffer), TContent_ContentType(content.fContent), -1};
        // A type that needs no character set, such as the GIF's, reports -1. Where one is needed
        // the sniffer's value is reported as it stands, so a set left undecided shows up in the
        // comparison.
        if (!(sniffer.fFlag & TOVA_SNIFFER_NOCHARSET) || sniffer.fCharSet >= 0)
            o.fCharSet = sniffer.fCharSet;
        // The decision has to reach the content too, not only the sniffer's own field.
        EXPECT_EQ(o.fType, sniffer.fType);
        return o;
    }

    int32_t fLangPref = TOVA_I18N_LANGSET_JAPANESE;
    TMIMEInfo fMIME;
    TContentSnifferConfig fConfig;
};

const std::vector<DecisionCase>& DecisionCases()
{
    // Built once, at the first call, and shared by both table tests. The literals split as "\x01"
    // "cd" must stay split: c and d are hexadecimal digits and would be taken into the escape. The
    // preference is Japanese, so an undeclared page comes out as kSJIS; rows that name EUC-JP in
    // the page show that the declaration was really read. In the first row the header says EUC-JP
    // and the meta Shift_JIS, and kEUCJP is expected.
    static const std::vector<DecisionCase> cases = {
        {"HeaderCharSetBeatsMeta", {10, kEUCJP}, kMetaSJIS, 10, kEUCJP},
        {"MetaHttpEquivWithoutHeaderCharSet", {10}, kMetaSJIS, 10, kSJIS},
        {"MetaCharsetAttributeAloneIsNotRead", {10}, "<html><head><meta charset=\"EUC-JP\"></head></html>", 10, kSJIS},
        // An HTML page's meta is read as HTML: bare attribute values and a bare tag name in capitals.
        {"MetaWithBareHttpEquivValue", {10},
         "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=EUC-JP\"></head></html>", 10,
         kEUCJP},
        {"MetaWithBareValues", {10}, "<HTML><HEAD><META HTTP-EQUIV=Content-Type CONTENT=text/html;charset=EUC-JP>",
         10, kEUCJP},
        {"HTMLPageXMLDeclarationEncoding", {10}, "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><html><body>x</body></html>",
         10, kEUCJP},
        {"ByteOrderMarkBeatsMeta", {10}, UTF16LE(kMetaSJIS), 10, kUTF16LE},
        {"MetaNamingUTF16IsIgnored", {10},
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-16\"><p>x", 10, kSJIS},
        {"PlainLatin1WithControlByteIsBinary", {12, kLatin1}, std::string("ab\x01" "cd", 5), 62, -1},
        {"PlainWithoutCharsetAndControlByteIsBinary", {12}, std::string("\x02hello", 6), 62, -1},
        {"RecordSeparatorIsBinary", {12, kLatin1}, "ab\x1E" "cd", 62, -1},
        {"EscapeIsNoBinaryByte", {12, kLatin1}, "ab\x1B" "cd", 12, kLatin1},
        {"UnitSeparatorIsNoBinaryByte", {12, kLatin1}, "ab\x1F" "cd", 12, kLatin1},
        {"PlainLatin1TextStaysText", {12, kLatin1}, "hello world", 12, kLatin1},
        {"RSSRootWithoutHeadersIsRSS", {}, kRSS, 30, kUTF8},
        {"RSSRootWithNameTypeTakesNameType", {-1, -1, 12}, kRSS, 12, kSJIS},
        {"RSSServedAsPlainStaysPlain", {12}, kRSS, 12, kSJIS},
        {"XMLWithXHTMLNamespaceRootIsXHTML", {13},
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body/></html>", 11, kUTF8},
        {"XMLWithHTMLLookingDataIsXHTML", {13}, "<html><body>x</body></html>", 11, kUTF8},
        {"XMLWithoutDeclarationIsUTF8", {13}, "<a>\xC3\xA9</a>", 13, kUTF8},
        {"XMLDeclarationEncodingIsTaken", {13}, "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a/>", 13, kEUCJP},
        {"XHTMLDoctypeWithoutHeaders", {},
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x.dtd\"><html><body/></html>", 11, kUTF8},
        {"SVGNamespaceWithoutHeaders", {}, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", 43, kUTF8},
        {"PrefixedRDFRootWithoutHeaders", {},
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"></rdf:RDF>", 29, kUTF8},
        {"AtomFeedRootName", {}, "<feed version=\"0.3\"><title>t</title></feed>", 31, kUTF8},
        {"BodyTagWithoutHeadersIsHTML", {}, "hello <BODY>text</BODY>", 10, kSJIS},
        {"GIFWithoutHeaders", {}, kGIF, 14, -1},
        {"DeclaredImageKeepsImage", {14}, kGIF, 14, -1},
        {"LocalFileWithoutTypeUsesMagic", {-1, -1, -1, true}, "%PDF-1.4 ....", 44, -1},
        {"EmptyBodyTakesPreferenceDefault", {10}, "", 10, kSJIS},
        // Unlabelled text: whole UTF-8 sequences and no bad byte make it UTF-8,
        // Shift_JIS read as UTF-8 is not, and ASCII keeps the language set's default.
        {"UnlabelledUTF8TextIsUTF8", {10},
         "<html><body><p>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8"
         "\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82</p></body></html>",
         10, kUTF8},
        {"UnlabelledShiftJISTextStaysShiftJIS", {10},
         "<html><body><p>\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x79\x81\x5B\x83\x57\x82\xC5\x82\xB7\x81\x42</p></body></html>",
         10, kSJIS},
        {"UnlabelledASCIIStaysShiftJIS", {10}, "<html><body><p>plain</p></body></html>", 10, kSJIS},
        {"UTF8WithABadByteIsNotSure", {10}, "<p>\xE6\x97\xA5\xE6\x9C\xAC\xFF</p>", 10, kSJIS},
        {"ExplicitLangSetIgnoresMarkAndHeader", {10, kEUCJP}, UTF16LE("<p>x</p>"), 10, kLatin1, 0},
    };
    return cases;
}

TEST_F(SnifferTest, DecidesTypeAndCharSet)
{
    for (const DecisionCase& c : DecisionCases()) {
        SCOPED_TRACE(c.fName);
        EXPECT_EQ(Sniff(c, false), (Outcome{1, c.fType, c.fCharSet}));
    }
}

TEST_F(SnifferTest, PiecesDecideAsTheWhole)
{
    // With the full windows and with windows shorter than most bodies, so that
    // both "wait for the window" and "window full" are crossed byte by byte.
    for (int32_t limit : {int32_t(TOVA_SNIFFER_DEFAULT_LIMIT), int32_t(7)}) {
        // These are the states that have a window, the same ones LimitsExistOnlyForExaminingStates
        // lists.
        for (int32_t state : {2, 3, 5, 10, 12, 15})
            ASSERT_TRUE(TContentSnifferConfig_SetLimit(&fConfig, state, limit));
        for (const DecisionCase& c : DecisionCases()) {
            SCOPED_TRACE(std::string(c.fName) + " limit " + std::to_string(limit));
            // The two ways are compared with each other, not with the table, since a short window
            // may rightly decide otherwise: the first 7 bytes of kMetaSJIS are "<html><", which
            // holds no meta.
            EXPECT_EQ(Sniff(c, true), Sniff(c, false));
        }
    }
}

TEST_F(SnifferTest, LimitsExistOnlyForExaminingStates)
{
    struct Row {
        int32_t fState;
        bool fHasLimit;
    };
    for (const Row& r : {Row{2, true}, Row{3, true}, Row{5, true}, Row{10, true}, Row{12, true}, Row{15, true},
                         Row{0, false}, Row{8, false}, Row{17, false}}) {
        SCOPED_TRACE(r.fState);
        EXPECT_EQ(TContentSnifferConfig_SetLimit(&fConfig, r.fState, 100) != 0, r.fHasLimit);
        // A state without a window refuses the new limit and still reads as 4096, so a refused
        // call changes nothing that can be read back.
        EXPECT_EQ(TContentSnifferConfig_Limit(&fConfig, r.fState), r.fHasLimit ? 100 : 4096);
        TContentSniffer sniffer;
        // A sniffer may be started with no content; setting its limits needs none.
        TContentSniffer_Start(&sniffer, &fConfig, nullptr, nullptr);
        EXPECT_EQ(TContentSniffer_SetLimit(&sniffer, r.fState, 5) != 0, r.fHasLimit);
    }
}

TEST_F(SnifferTest, KnownTypeSkipsTypeStatesAndUnknownTypeEndsAtOnce)
{
    ContentFixture content({10});
    TContentSniffer sniffer;
    TContentSniffer_Start(&sniffer, &fConfig, content.fContent, nullptr);
    // The header already names type 10, so one check goes straight to state 7 with the type set
    // and no byte looked at.
    TContentSniffer_CheckContentType(&sniffer);
    EXPECT_EQ(sniffer.fState, 7);
    EXPECT_EQ(sniffer.fType, 10);
    TContentSniffer_SetTypeUnknown(&sniffer);
    // The content is empty and not ended, which would otherwise mean waiting. An unknown type has
    // no character set to look for, so the sniffer is done at once.
    EXPECT_EQ(TContentSniffer_Progress(&sniffer), 1);
    EXPECT_EQ(sniffer.fCharSet, -1);
}

TEST_F(SnifferTest, ExplicitCharSetWinsAndCharsetFallsBack)
{
    ContentFixture content({10, kEUCJP});
    const std::string body = kMetaSJIS;
    TContent_WriteData(content.fContent, body.data(), int32_t(body.size()));
    TContent_EndWrite(content.fContent);
    TContentSniffer sniffer;
    const int32_t pair[2] = {kUTF8, -1};
    TContentSniffer_Start(&sniffer, &fConfig, content.fContent, pair);
    TCharSetState state;
    TCharSetState_Initialize(&fLangPref, &state);
    // Asked before any progress, so there is no decision yet and the answer comes from the header,
    // not from the explicit pair.
    TContentSniffer_Charset(&sniffer, &state);
    EXPECT_EQ(state.fCharSet, kEUCJP) << "undecided: the response's charset";
    EXPECT_EQ(TContentSniffer_Progress(&sniffer), 1);
    TContentSniffer_Charset(&sniffer, &state);
    EXPECT_EQ(state.fCharSet, kUTF8);
    EXPECT_EQ(state.fLangSet, TOVA_I18N_LANGSET_JAPANESE) << "a Unicode set keeps the preference's language set";
    // A restart keeps the explicit pair; a fresh start drops it.
    TContentSniffer_Restart(&sniffer, &fConfig, content.fContent);
    // Restart takes no pair, so UTF-8 can come only from the one given to Start: the header says
    // EUC-JP and the meta Shift_JIS.
    EXPECT_EQ(TContentSniffer_Progress(&sniffer), 1);
    EXPECT_EQ(sniffer.fCharSet, kUTF8);
    TContentSniffer_Start(&sniffer, &fConfig, content.fContent, nullptr);
    EXPECT_EQ(TContentSniffer_Progress(&sniffer), 1);
    // With the pair gone the header's set is decided again, still ahead of the meta's.
    EXPECT_EQ(sniffer.fCharSet, kEUCJP);
}

// The set a load names before any byte is read is the one the sniffer then
// decides, whatever the page's own meta says; with none named, or with an
// explicit language set, the bytes decide.
TEST_F(SnifferTest, TheGivenCharSetIsTheOneDecidedBeforeTheBytes)
{
    // Every row reads the same body, whose meta names Shift_JIS, so any other result shows that
    // something outranked the meta. In the fourth row the header says EUC-JP but the pair asks for
    // US-ASCII, and both the given and the decided set are kASCII. In the last, language set 0
    // alone puts the header aside: nothing is given beforehand and the guess ends at kLatin1.
    const struct {
        const char* fName;
        int32_t fHeaderCharSet;
        int32_t fExplicit[2];  // {character set, language set}; {-1, -1} none
        int32_t fForced;
        int32_t fGiven;
        int32_t fDecided;
    } cases[] = {
        {"nothing named", -1, {-1, -1}, -1, -1, kSJIS},
        {"the header's", kEUCJP, {-1, -1}, -1, kEUCJP, kEUCJP},
        {"the header's US-ASCII", kASCII, {-1, -1}, -1, kASCII, kASCII},
        {"the one asked for over the header's", kEUCJP, {kASCII, -1}, -1, kASCII, kASCII},
        {"the forced one over the header's", kEUCJP, {-1, -1}, kASCII, kASCII, kASCII},
        {"an explicit language set leaves it to the guess", kEUCJP, {-1, 0}, -1, -1, kLatin1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ContentFixture content({10, c.fHeaderCharSet});
        TContent_WriteData(content.fContent, kMetaSJIS.data(), int32_t(kMetaSJIS.size()));
        TContent_EndWrite(content.fContent);
        // Set in each round, -1 included, so that one row's forced set does not reach the next.
        fConfig.fForcedCharSet = c.fForced;
        TContentSniffer sniffer;
        // A pair with either half named is passed on; {-1, -1} becomes null, meaning nothing was
        // asked for.
        TContentSniffer_Start(&sniffer, &fConfig, content.fContent, c.fExplicit[0] >= 0 || c.fExplicit[1] >= 0 ? c.fExplicit : nullptr);
        EXPECT_EQ(TContentSniffer_GivenCharSet(&sniffer), c.fGiven);
        EXPECT_EQ(TContentSniffer_Progress(&sniffer), 1);
        EXPECT_EQ(sniffer.fCharSet, c.fDecided);
    }
    // Cleared first, so that the forced set of a row cannot answer for the sniffer without a
    // content.
    fConfig.fForcedCharSet = -1;
    TContentSniffer unbound;
    TContentSniffer_Start(&unbound, &fConfig, nullptr, nullptr);
    EXPECT_EQ(TContentSniffer_GivenCharSet(&unbound), -1);
}

// The universal guess looks at its window only: a window that ends inside a
// UTF-8 character is still sure UTF-8, and a bad byte beyond it is not seen.
TEST_F(SnifferTest, UTF8WindowCutInsideACharacter)
{
    // "<p>" takes bytes 0 to 2 and the three characters bytes 3 to 11. A window of 7 ends after
    // the first byte of the second character, one of 8 after its second byte, and one of 12
    // exactly after the third character. The bad byte is at 16, outside all three.
    const std::string body = "<p>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E</p>\xFF";
    for (int32_t limit : {7, 8, 12}) {
        SCOPED_TRACE(limit);
        // The first 12 is the state whose window the universal guess reads, not a length.
        ASSERT_TRUE(TContentSnifferConfig_SetLimit(&fConfig, 12, limit));
        EXPECT_EQ(Sniff({"cut", {10}, body, 10, kUTF8}, false), (Outcome{1, 10, kUTF8}));
    }
}

// A guesser and a declaration finder of the test's choosing, so that the
// confidences meet the thresholds exactly.
struct FakeGuess {
    // What the two fake procedures answer, and the language set the guesser was last asked about;
    // -2 means it was not asked.
    int32_t fDeclared = -1;
    int32_t fCharSet = -1;
    int32_t fConfidence = 0;
    int32_t fAskedLangSet = -2;
};
// Global because the procedures are plain functions, called without the test object.
FakeGuess gFake;

int32_t FakeGuessCharSet(TContentSniffer*, int32_t langset, const char*, int32_t, int32_t* out_confidence)
{
    gFake.fAskedLangSet = langset;
    *out_confidence = gFake.fConfidence;
    return gFake.fCharSet;
}
int32_t FakeFindDeclaration(TContentSniffer*, const char*, int32_t) { return gFake.fDeclared; }

TEST_F(SnifferTest, ConfidenceThresholds)
{
    fConfig.fGuessCharSet = FakeGuessCharSet;
    fConfig.fFindDeclaration = FakeFindDeclaration;
    // The body is ASCII: the universal guess finds nothing in it, so a
    // Unicode guess set before the run stands as a sure or an unsure one.
    struct Row {
        // The Unicode pair is put into the sniffer itself, the declared set and the guess into
        // gFake. A fCharSet of -2 means the decided set is not checked.
        const char* fName;
        int32_t fDeclared;
        int32_t fUnicode, fUnicodeConfidence;
        int32_t fGuess, fConfidence;
        int32_t fCharSet;
        int32_t fAskedLangSet;
    };
    constexpr int32_t kJapanese = TOVA_I18N_LANGSET_JAPANESE, kUniversal = TOVA_I18N_LANGSET_UNIVERSAL;
    // Both thresholds are strict. Against a declared Shift_JIS, an EUC-JP guess of 96 loses and
    // one of 97 wins; the same step decides against a sure UTF-16BE guess. A declared UTF-16LE
    // confirmed at 90 still asks the guesser about Japanese, at 91 about the universal set.
    const Row rows[] = {
        {"a same-set guess of 96 keeps the declaration", kSJIS, -1, 0, kEUCJP, 96, kSJIS, kJapanese},
        {"a same-set guess above 96 overrules it", kSJIS, -1, 0, kEUCJP, 97, kEUCJP, kJapanese},
        {"a guess of 96 leaves a sure Unicode guess", -1, kUTF16BE, 100, kSJIS, 96, kUTF16BE, kJapanese},
        {"a guess above 96 beats it", -1, kUTF16BE, 100, kSJIS, 97, kSJIS, kJapanese},
        {"a declared Unicode set confirmed at 90 is not", kUTF16LE, kUTF16LE, 90, -1, 0, -2, kJapanese},
        {"confirmed above 90 it chooses the language set", kUTF16LE, kUTF16LE, 91, -1, 0, -2, kUniversal},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        // Renewed for each row, which also puts fAskedLangSet back to -2: a language set left from
        // the row before cannot pass for this one's.
        gFake = FakeGuess{r.fDeclared, r.fGuess, r.fConfidence};
        ContentFixture content({10});
        TContent_WriteData(content.fContent, "<p>x", 4);
        TContent_EndWrite(content.fContent);
        TContentSniffer sniffer;
        TContentSniffer_Start(&sniffer, &fConfig, content.fContent, nullptr);
        // These must be set between Start, which prepares the sniffer, and the progress call that
        // weighs them.
        sniffer.fUnicodeCharSet = r.fUnicode;
        sniffer.fUnicodeConfidence = r.fUnicodeConfidence;
        EXPECT_EQ(TContentSniffer_Progress(&sniffer), 1);
        EXPECT_EQ(gFake.fAskedLangSet, r.fAskedLangSet);
        if (r.fCharSet != -2) {
            EXPECT_EQ(sniffer.fCharSet, r.fCharSet);
        }
    }
}

TEST_F(SnifferTest, FailedConversionFailsTheSniffer)
{
    ContentFixture content({10});
    // Two-byte text has to be converted before it can be examined, and that conversion is what
    // asks for memory here.
    const std::string body = UTF16LE("<html><body>x</body></html>");
    TContent_WriteData(content.fContent, body.data(), int32_t(body.size()));
    TContent_EndWrite(content.fContent);
    // Taken after the content is written, so only what the sniffer allocates can make a
    // difference.
    const TTankUsage before = TovaTankUsage();
    TContentSniffer sniffer;
    TContentSniffer_Start(&sniffer, &fConfig, content.fContent, nullptr);
    // The very next allocation fails; 0 further down turns the failing off again.
    TovaFailAllocationAt(1);
    EXPECT_EQ(TContentSniffer_Progress(&sniffer), 3);
    TovaFailAllocationAt(0);
    // Memory is back by now, yet the result stays 3: a failure is remembered, not tried again.
    EXPECT_EQ(TContentSniffer_Progress(&sniffer), 3) << "a failed sniffer stays failed";
    TovaExpectSameUsage(before, "after the failed conversion");
    // Only a new start clears the failure. The content itself was not harmed, so the same bytes
    // now give UTF-16LE by their mark.
    TContentSniffer_Start(&sniffer, &fConfig, content.fContent, nullptr);
    EXPECT_EQ(TContentSniffer_Progress(&sniffer), 1);
    EXPECT_EQ(sniffer.fCharSet, kUTF16LE);
}

}  // namespace
