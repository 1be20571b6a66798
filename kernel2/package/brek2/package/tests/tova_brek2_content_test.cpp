// The operator's content types: registration, the two sniffers, the type
// and character-set decisions with their size checks, and names.
#include <string>
#include <vector>

#include "package/brek2/package/tova_brek2_content.h"
#include "package/brek2/package/tova_browser_brek2.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/helper/tova_helper_app.h"
#include "tova/libwww/layout/tova_pmaker_html.h"

#include "kernel/generation.h"

namespace {

using namespace tova2;

// The sniffer answers with a type number, with -2 while more bytes could still change the answer,
// and with -1 when the bytes are no known markup. The final flag turns an open -2 into -1: "<"
// alone waits while bytes may follow and fails once the data is complete.
TEST(Tova2Brek2Sniff, MarkupByItsFirstBytes)
{
    struct Row {
        std::string fData;
        bool fFinal;
        int32_t fType;
    };
    // Leading blanks and line ends are skipped and case is ignored, but other text before the tag
    // rules markup out. In these rows an opening "<b" or "<h" is enough for type 0, while "<p>" is
    // not. An XML declaration must be closed before it counts as type 11, and it needs exactly one
    // space after "<?xml": two spaces or none give -1 at once.
    const Row rows[] = {
        {"", false, -2},
        {" <", false, -2},
        {"<", true, -1},
        {"\r\n <html>", false, 0},
        {"<!DOCTYPE", false, 0},
        {"<Body>", false, 0},
        {"<b>", false, 0},
        {"<Hx", false, 0},
        {"<p>", false, -1},
        {"x<html>", false, -1},
        {"<?xml version=\"1.0\"?><html>", false, 11},
        {"<?xml version=\"1.0\"", false, -2},
        {"<?xml version=\"1.0\"", true, -1},
        {"<?xml  version=\"1.0\"?>", false, -1},
        {"<?xmlversion=?>", false, -1},
        {"<?php echo ?>", false, -1},
    };
    // The strings go in with an explicit size, so the sniffer has to keep to the length it is
    // given and cannot lean on a terminating zero.
    for (const Row& r : rows)
        EXPECT_EQ(TBrowser_BREK2_SniffMarkup(r.fData.data(), int32_t(r.fData.size()), r.fFinal), r.fType) << r.fData;
}

// The magic numbers at the start are compared first, then "ftyp" and "%PDF" are searched for
// within a limited distance. Unlike the markup sniffer, this one answers -2 for very short data
// even when it is final: the final rows of 1, 4, 5 and 15 bytes stay undecided, while 20 final
// bytes without a match give -1.
TEST(Tova2Brek2Sniff, BinaryByMagicsAndSearches)
{
    // The length is passed because the sequence contains zero bytes; built from a plain C string
    // it would end at the first of them. The avatar and ftyp rows pass a length for the same
    // reason.
    const std::string asf("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
    const std::string pad(20, 'x');
    struct Row {
        const char* fName;
        std::string fData;
        bool fFinal;
        int32_t fType;
    };
    // The search rows fix the limits on both sides: "ftyp" is found at offsets 0 to 100 and missed
    // at 101, "%PDF" is found at 1024 and missed at 1025. Where both words occur, the earlier one
    // wins: "ftyp" at 4 beats "%PDF" at 32, and "%PDF" at 0 beats "ftyp" at 50. 200 bytes without
    // a match still wait for a PDF mark, while 1024 bytes without one settle on -1.
    const Row rows[] = {
        {"one byte", "\xFF", true, -2},
        {"jpeg", "\xFF\xD8", false, 2},
        {"flash", "FWS", false, 33},
        {"midi", "MThd", false, 16},
        {"melody", "melo", false, 10010},
        {"four bytes of an avatar", std::string("AFD\0", 4), true, -2},
        {"avatar", std::string("AFD\0x", 5), false, 10007},
        {"five bytes of a GIF, final", "GIF89", true, -2},
        {"gif 87", "GIF87a", false, 1},
        {"gif 89", "GIF89a", false, 1},
        {"snippet card", "Clipa\r\n", false, 10019},
        {"15 bytes of ASF", asf.substr(0, 15), true, -2},
        {"asf", asf, false, 10012},
        {"gildnote", "Gildnote-Template\r\nbody", false, 10008},
        {"gildnote without its line end", "Gildnote-Template\n" + pad, true, -1},
        {"ftyp at 4", std::string("\0\0\0\x18", 4) + "ftyp3gp4" + pad + "%PDF", false, 10011},
        {"pdf at 0 before ftyp at 50", "%PDF" + std::string(46, ' ') + "ftyp" + pad, false, 29},
        {"ftyp past 100", std::string(101, ' ') + "ftyp", true, -1},
        {"ftyp at 100", std::string(100, ' ') + "ftyp", true, 10011},
        {"ftyp at 0", "ftyp3gp4" + pad, true, 10011},
        {"pdf at 1024", std::string(1024, ' ') + "%PDF", false, 29},
        {"pdf past 1024", std::string(1025, ' ') + "%PDF", false, -1},
        {"short, more to come", pad, false, -2},
        {"short but final", pad, true, -1},
        {"no ftyp in 100 bytes, pdf may come", std::string(200, ' '), false, -2},
        {"no pdf in 1024 bytes", std::string(1024, ' '), false, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TBrowser_BREK2_SniffBinary(r.fData.data(), int32_t(r.fData.size()), r.fFinal), r.fType) << r.fName;
    // A null pointer counts as no data in both sniffers, so the length of 40 must not be used to
    // read anything. The answers are then those of an empty buffer: -2 while more may come, -1 for
    // markup when final.
    EXPECT_EQ(TBrowser_BREK2_SniffBinary(nullptr, 40, tova_false), -2) << "no bytes, whatever the length says";
    EXPECT_EQ(TBrowser_BREK2_SniffMarkup(nullptr, 40, tova_true), -1);
}

// Fixture for the package's decisions about one content. The tests write the declared and the
// sniffed type straight into the guess, so a decision can be checked without running a sniffer.
// The fixture owns fContent and replaces it on each call of Guess, so a pointer into the old
// content must not be kept across calls.
class Tova2Brek2ContentTest : public Tova2MemoryTest {
protected:
    // The order follows the dependencies: the MIME info is initialised over the tree, and the
    // guess settings take the MIME info. A failing assertion ends this function early, and the
    // test body is then not run.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TTree_Init(&fTree));
        ASSERT_TRUE(MIMEInfo_Init(&fMIME, &fTree));
        TContentGuessSettings_Init(&fSettings, fLanguageDefaults, &fMIME);
    }
    // Undoes SetUp backwards: first the content a test may have left, then the MIME info, then the
    // nodes of the tree it was built over, and the base class last. A test that lends the content
    // a local hub has to take it back before this runs.
    void TearDown() override
    {
        if (fContent) TContent_Release(fContent);
        MIMEInfo_Finalize(&fMIME);
        TSpecArray_Release(&fTree.fBag.fNode);
        Tova2MemoryTest::TearDown();
    }
    // Builds a new content with the given URL, header and length and returns the fixture's one
    // guess, set up for it. A length or type of -1 stands for none. The next call releases the
    // content and reuses the same guess object.
    TContentGuess* Guess(const char* url, const char* header, int32_t length, int32_t declared, int32_t sniffed)
    {
        if (fContent) TContent_Release(fContent);
        const TFixedString u = FixedString_NewCS(url);
        fContent = TBrowserContent_NewForURL(nullptr, u, -1, 0);
        TFixedString_Delete(u);
        // A null header is stored as a nil handle, which gives a content that came without a
        // header.
        TContentCoreSpec_StoreHeader(fContent->fSpec->fCore, header ? String_NewCS(header) : tova_vhandle_nil);
        fContent->fSpec->fCore->fContentLength = length;
        // The two types are written after the initialisation, so they stand whatever values it
        // starts the guess with.
        TContentGuess_Init(&fGuess, &fSettings, fContent, -1, -1);
        fGuess.fHeaderType = declared;
        fGuess.fSniffedType = sniffed;
        return &fGuess;
    }
    // Looks at the content of the latest Guess call and needs one to have been made, as fContent
    // starts out null.
    bool Aborted() const { return (fContent->fSpec->fFlags & TOVA_SPEC_ABORTED) != 0; }
    // A finished answer arriving in a pane: what the package answers and
    // the type the content has then.
    struct Arrival {
        const char* fName;
        int32_t fStatus;
        // Must not exceed 11, because Arrive takes this many characters from an 11-character
        // literal. The same number serves as the announced length, so these answers are complete.
        int32_t fLength;
        uint32_t fBy;
        int32_t fType;
        // 1 in the rows where the pane takes the new answer, -1 in those where it stays with the
        // page it has.
        int32_t fResult;
        int32_t fTypeAfter;
    };
    // Runs one arrival with a fresh browser, window and pane, so nothing carries over from row to
    // row. The content stays in fContent afterwards, which lets the caller look at its error code.
    void Arrive(const Arrival& r, bool empty_reply_error)
    {
        TBrowser browser{};
        TBrowserWindow window{};
        // Called for the content it creates; the guess it returns plays no part in an arrival.
        Guess("http://a/", nullptr, -1, -1, -1);
        fContent->fBy = r.fBy;
        fContent->fOwnType = r.fType;
        fContent->fSpec->fStatus = r.fStatus;
        fContent->fSpec->fCore->fContentLength = r.fLength;
        TContentCoreSpec_StoreBody(fContent->fSpec->fCore, String_NewSS("12345678901", r.fLength), r.fLength);
        TContentSpec_ChangeFlag(fContent->fSpec, TOVA_SPEC_DONE, tova_true);
        // The error is stored after the content is marked done, so the pane meets a finished
        // answer that already carries an error.
        if (empty_reply_error) TContentSpec_StoreError(fContent->fSpec, TOVA_CONTENT_E_EMPTY_REPLY);
        TBrowserPane pane{};
        pane.fWindow = &window;
        pane.fNextContent = fContent;
        EXPECT_EQ(TBrowser_BREK2_PaneContentArrived(&browser, &pane), r.fResult) << r.fName;
        EXPECT_EQ(TContent_ContentType(fContent), r.fTypeAfter) << r.fName;
    }

    int32_t fLanguageDefaults[1] = {TOVA_I18N_LANGSET_JAPANESE};
    TTree fTree{};
    MIMEInfo fMIME{};
    TContentGuessSettings fSettings{};
    TContentGuess fGuess{};
    TContent* fContent = nullptr;
};

// Registration hands existing handlers on to the operator's types: 10016 gets the very handler of
// text/html and 10013 that of image/gif. It therefore fails as long as type 0 has no handler, and
// also without a MIME info.
TEST_F(Tova2Brek2ContentTest, RegistersTheOperatorTypes)
{
    TContentHandlerTable table{};
    static const char* const kTypes[] = {"text/html", "image/gif"};
    // The position in the list is the type number, so text/html is 0 and image/gif is 1. These are
    // the numbers the handlers are set for below.
    const TMIMERegistry types{kTypes, 2, nullptr};
    ASSERT_TRUE(TContentHandlerTable_Initialize(&table, &fTree, &types, nullptr));
    EXPECT_FALSE(TBrowser_BREK2_RegisterContentTypes(&fMIME, &table)) << "type 0 has no handler yet";
    EXPECT_FALSE(TBrowser_BREK2_RegisterContentTypes(nullptr, &table));
    TContentHandler* html = TContentHandlerTable_NewPaneHandler(&table, 1, 2);
    TContentHandler* gif = TContentHandlerTable_NewPaneHandler(&table, 3, 4);
    ASSERT_TRUE(html && gif);
    ASSERT_TRUE(TContentHandlerTable_SetHandler(&table, 0, html, nullptr));
    ASSERT_TRUE(TContentHandlerTable_SetHandler(&table, 1, gif, nullptr));
    ASSERT_TRUE(TBrowser_BREK2_RegisterContentTypes(&fMIME, &table));
    EXPECT_EQ(TContentHandlerTable_Handler(&table, 10016), html);
    EXPECT_EQ(TContentHandlerTable_Handler(&table, 10013), gif);
    struct Row {
        const char* fText;
        int32_t fMode;
        int32_t fType;
    };
    // Mode 0 looks a name up as a MIME type, regardless of case as "VIDEO/3GPP" shows, and mode 1
    // looks it up as a file extension.
    const Row rows[] = {
        {"audio/mid", 0, 16},
        {"application/x-jam", 0, 10003},
        {"VIDEO/3GPP", 0, 10011},
        {"application/x-dd+ext", 0, 10015},
        {"multipart/byteranges", 0, 10017},
        {"application/x-clipa", 0, 10019},
        {"application/x-poc", 0, 10018},
        {"ifm", 1, 10013},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MIMEInfo_IDFindByX(&fMIME, r.fText, int32_t(strlen(r.fText)), r.fMode), r.fType) << r.fText;
    MIMEEntry entry;
    MIMEInfo_EntryByID(&fMIME, 10005, &entry);
    EXPECT_EQ(entry.fFlags, 9u);
    MIMEInfo_EntryByID(&fMIME, 10013, &entry);
    EXPECT_EQ(entry.fFlags, 2u);
    // The table is local and was initialised over the fixture's tree, so it is finalised here,
    // before TearDown releases the nodes of that tree.
    TContentHandlerTable_Finalize(&table);
}

TEST_F(Tova2Brek2ContentTest, DecidesTheTypeFromDeclarationNameAndBytes)
{
    // The fixture's MIME info starts without the operator's types, and the rows about names ending
    // in ifm need this extension to lead to 10013. The flag 2 is the value the registration test
    // reads back for that type.
    ASSERT_EQ(MIMEInfo_RegisterWithFlag(&fMIME, "", "ifm", 10013, 2), 10013);
    // The extension is in capitals and the row's URL ends in .gif, so the answer 10013 shows both
    // that the name in the header goes before the URL and that case is ignored.
    const char* kDisposition = "HTTP/1.0 200 OK\r\nContent-Disposition: attachment; filename=\"pic.IFM\"\r\n\r\n";
    struct Row {
        const char* fName;
        const char* fURL;
        const char* fHeader;
        int32_t fDeclared, fSniffed;
        bool fFinal;
        int32_t fType;
        bool fAborted;
    };
    // A result of -1 ends the decision without a type, with the content aborted or not; -2 asks
    // for more bytes and becomes 7, text, once the data is final. A declared 7 with PDF bytes
    // depends on the name: doc.txt stays 7, doc turns into 29. A declared 10 gives way to the PDF
    // bytes even for doc.txt. The query in "x.ifm?q" is not part of the name.
    const Row rows[] = {
        {"application descriptor", "http://a/x", nullptr, 10003, 0, true, -1, false},
        {"gif", "http://a/x.gif", nullptr, 1, -1, false, 1, false},
        {"gif named ifm", "http://a/x.ifm?q", nullptr, 1, -1, false, 10013, false},
        {"gif named ifm by disposition", "http://a/x.gif", kDisposition, 1, -1, false, 10013, false},
        {"pdf over html bytes", "http://a/x", nullptr, 29, 0, true, 29, false},
        {"flash trusted", "http://a/x", nullptr, 33, -1, false, 33, false},
        {"xhtml trusted", "http://a/x", nullptr, 11, 0, false, 11, false},
        {"css aborted", "http://a/x.css", nullptr, 9, 0, true, -1, true},
        {"poc aborted", "http://a/x", nullptr, 10018, -1, true, -1, true},
        {"pdf bytes as text named txt", "http://a/doc.txt", nullptr, 7, 29, true, 7, false},
        {"pdf bytes as text", "http://a/doc", nullptr, 7, 29, true, 29, false},
        {"pdf bytes as octet stream", "http://a/doc.txt", nullptr, 10, 29, true, 29, false},
        {"sniffed gif named ifm", "http://a/p.ifm", nullptr, -1, 1, true, 10013, false},
        {"sniffed melody", "http://a/m", nullptr, -1, 10010, true, 10010, false},
        {"sniffed jam", "http://a/m", nullptr, -1, 10003, true, -1, false},
        {"sniffed asf aborted", "http://a/m", nullptr, -1, 10012, true, -1, true},
        {"undecided bytes", "http://a/m", nullptr, -1, -2, false, -2, false},
        {"undecided final bytes", "http://a/m", nullptr, -1, -2, true, 7, false},
    };
    for (const Row& r : rows) {
        TContentGuess* guess = Guess(r.fURL, r.fHeader, -1, r.fDeclared, r.fSniffed);
        EXPECT_EQ(TBrowser_BREK2_DecideType(guess, r.fFinal), r.fType) << r.fName;
        EXPECT_EQ(Aborted(), r.fAborted) << r.fName;
        // Content refused because of its type carries the too-large code as well, although these
        // rows announce no length at all.
        if (r.fAborted) {
            EXPECT_EQ(TContent_ErrorCode(fContent), TOVA_CONTENT_E_TOO_LARGE) << r.fName;
        }
    }
}

// The oldest handsets' own table: no PDF, extension-file or poc types, a
// melody only when sniffed, a style sheet aborted only when reported, text
// by its name only when nothing was sniffed, and no size check.
TEST_F(Tova2Brek2ContentTest, TheOldestPackageDecidesByItsOwnTable)
{
    TKernelGeneration oldest{};
    oldest.fPackageOldest = true;
    TKernelGenerationStandIn as_oldest(oldest);
    ASSERT_EQ(MIMEInfo_RegisterWithFlag(&fMIME, "", "ifm", 10013, 2), 10013);
    struct Row {
        const char* fName;
        const char* fURL;
        int32_t fDeclared, fSniffed;
        bool fFinal;
        int32_t fType;
        bool fAborted;
    };
    // A declared type this table lacks is passed over rather than refused: 29 falls back to the
    // sniffed 0, and with nothing sniffed it gives -2, or 7 when final as for 10018. The newer
    // table answers 29 to the same PDF declaration over HTML bytes. A style sheet is aborted when
    // declared as 9, but a sniffed 9 merely ends as text.
    const Row rows[] = {
        {"application descriptor", "http://a/x", 10003, 0, true, -1, false},
        {"gif named ifm", "http://a/x.ifm", 1, -1, false, 10013, false},
        {"flash", "http://a/x", 33, -1, false, 33, false},
        {"jpeg", "http://a/x", 2, -1, false, 2, false},
        {"sniffed wml", "http://a/x", -1, 16, false, 16, false},
        {"pdf is not known: the sniffed html", "http://a/x", 29, 0, true, 0, false},
        {"pdf is not known, nothing sniffed", "http://a/x", 29, -1, false, -2, false},
        {"css aborted", "http://a/x.css", 9, 0, true, -1, true},
        {"sniffed css is no answer", "http://a/x", -1, 9, true, 7, false},
        {"poc is not known", "http://a/x", 10018, -1, true, 7, false},
        {"reported melody is no answer", "http://a/m", 10010, -1, false, -2, false},
        {"sniffed melody", "http://a/m", -1, 10010, true, 10010, false},
        {"text named txt, nothing sniffed", "http://a/doc.txt", 7, -1, true, 7, false},
        {"text named txt, a gif sniffed", "http://a/doc.txt", 7, 1, true, 1, false},
        {"sniffed asf aborted", "http://a/m", -1, 10012, true, -1, true},
        {"sniffed jam", "http://a/m", -1, 10004, true, -1, false},
        {"undecided bytes", "http://a/m", -1, -2, false, -2, false},
    };
    for (const Row& r : rows) {
        TContentGuess* guess = Guess(r.fURL, nullptr, -1, r.fDeclared, r.fSniffed);
        EXPECT_EQ(TBrowser_BREK2_DecideType(guess, r.fFinal), r.fType) << r.fName;
        EXPECT_EQ(Aborted(), r.fAborted) << r.fName;
    }
    // The limit for type 33 is 1000 and the content announces 1001, one byte more than the hub
    // allows. The newer rules abort exactly this case.
    TContentHub hub{};
    TContentHubSizeLimit limits[1] = {{33, 1000}};
    hub.fSizeLimits = limits;
    hub.fSizeLimitCount = 1;
    TContentGuess* big = Guess("http://a/x.swf", nullptr, 1001, 33, -1);
    // The hub is attached after Guess, because Guess creates the content it belongs to.
    fContent->fSpec->fHub = &hub;
    EXPECT_EQ(TBrowser_BREK2_DecideType(big, true), 33);
    EXPECT_FALSE(Aborted()) << "no size check";
    // The hub is a local of this test, and the content outlives it until TearDown, so the pointer
    // has to be taken back here.
    fContent->fSpec->fHub = nullptr;
}

// The two limits are built in and inclusive: 2097152 bytes (2 * 1024 * 1024) for type 29 and
// 102400 (100 * 1024) for type 10015. One byte more aborts the content. Type 0 has no such limit.
TEST_F(Tova2Brek2ContentTest, CutsOversizedPDFAndExtensionFiles)
{
    struct Row {
        int32_t fDeclared, fLength;
        bool fAborted;
    };
    const Row rows[] = {
        {29, 2097152, false}, {29, 2097153, true}, {10015, 102400, false}, {10015, 102401, true}, {0, 9999999, false},
    };
    for (const Row& r : rows) {
        TContentGuess* guess = Guess("http://a/x", nullptr, r.fLength, r.fDeclared, -1);
        // An oversized content still gets its declared type back; the abort shows in the content's
        // flags and not in the result. This differs from a type refused outright, which gives -1.
        EXPECT_EQ(TBrowser_BREK2_DecideType(guess, true), r.fDeclared);
        EXPECT_EQ(Aborted(), r.fAborted) << r.fDeclared << " " << r.fLength;
    }
}

// The limit for animations comes from the hub's table and not from the package. It is inclusive
// too: a length equal to the limit of 1000 passes and 1001 is aborted, with 33 as the answer both
// times.
TEST_F(Tova2Brek2ContentTest, CutsAnimationsOverTheHubsLimit)
{
    TContentHub hub{};
    TContentHubSizeLimit limits[1] = {{33, 1000}};
    hub.fSizeLimits = limits;
    hub.fSizeLimitCount = 1;
    for (const int32_t length : {1000, 1001}) {
        TContentGuess* guess = Guess("http://a/x.swf", nullptr, length, 33, -1);
        fContent->fSpec->fHub = &hub;
        EXPECT_EQ(TBrowser_BREK2_DecideType(guess, true), 33);
        EXPECT_EQ(Aborted(), length > 1000);
        // Cleared within the loop, so that the Guess call of the next pass does not release a
        // content that still points at the hub.
        fContent->fSpec->fHub = nullptr;
    }
}

// The older handsets limit animations only: a PDF document of any size stays.
TEST_F(Tova2Brek2ContentTest, OlderHandsetsCutOnlyOversizedAnimations)
{
    TContentHub hub{};
    // The entry of 10 bytes for type 29 is there to be ignored: a PDF document of 2097153 bytes
    // passes although the hub lists a limit for its type.
    TContentHubSizeLimit limits[2] = {{33, 1000}, {29, 10}};
    hub.fSizeLimits = limits;
    hub.fSizeLimitCount = 2;
    struct Row {
        int32_t fDeclared, fLength;
        bool fHub, fAborted;
    };
    // The rows without a hub show where the limit comes from: an animation of 99999999 bytes stays
    // when there is no table to compare it with.
    const Row rows[] = {
        {29, 2097153, true, false}, {29, 99999999, false, false}, {10015, 102401, true, false},
        {33, 1000, true, false},    {33, 1001, true, true},       {33, 99999999, false, false},
    };
    for (const Row& r : rows) {
        TContentGuess* guess = Guess("http://a/x", nullptr, r.fLength, r.fDeclared, -1);
        if (r.fHub) fContent->fSpec->fHub = &hub;
        EXPECT_EQ(TBrowser_BREK2_DecideTypeOlder(guess, true), r.fDeclared);
        EXPECT_EQ(Aborted(), r.fAborted) << r.fDeclared << " " << r.fLength;
        if (r.fAborted) {
            EXPECT_EQ(TContent_ErrorCode(fContent), TOVA_CONTENT_E_TOO_LARGE);
        }
        fContent->fSpec->fHub = nullptr;
    }
}

// The sources are asked in turn: the header's charset, the preset, the first guess, the second
// guess, and finally 1 as the fallback. The guesses count only once the data is final.
TEST_F(Tova2Brek2ContentTest, DecidesTheCharacterSet)
{
    struct Row {
        const char* fName;
        const char* fHeader;
        // The two "Sure" fields are confidences. 100 makes a guess count, while 99 is still
        // unsure.
        int32_t fPreset, fFirst, fFirstSure, fSecond, fSecondSure;
        bool fFinal;
        int32_t fCharset;
    };
    const char* kEUC = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=EUC-JP\r\n\r\n";
    const char* kLatin = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=ISO-8859-1\r\n\r\n";
    // EUC-JP in the header gives 2 at once, against a preset of 1 and a sure guess of 3.
    // ISO-8859-1 in the header does not settle the matter, and the preset 3 is taken. Before the
    // data is final even a guess with confidence 100 gives -2. A sure guess of 4 is not accepted
    // and ends at 1.
    const Row rows[] = {
        {"header", kEUC, 1, 3, 100, -1, 0, false, 2},
        {"latin header passed over for the preset", kLatin, 3, -1, 0, -1, 0, false, 3},
        {"nothing yet", nullptr, -1, 1, 100, -1, 0, false, -2},
        {"a sure first guess", nullptr, -1, 2, 100, -1, 0, true, 2},
        {"an unsure first guess, a sure second", nullptr, -1, 2, 99, 30, 100, true, 30},
        {"a sure guess of a set not taken", nullptr, -1, 4, 100, -1, 0, true, 1},
        {"nothing sure", nullptr, -1, 2, 99, 30, 99, true, 1},
    };
    for (const Row& r : rows) {
        TContentGuess* guess = Guess("http://a/", r.fHeader, -1, 0, -1);
        guess->fExplicitCharset = r.fPreset;
        guess->fGuessedCharset = r.fFirst, guess->fGuessedConfidence = r.fFirstSure;
        guess->fUnicodeCharset = r.fSecond, guess->fUnicodeConfidence = r.fSecondSure;
        EXPECT_EQ(TBrowser_BREK2_DecideCharSet(guess, r.fFinal), r.fCharset) << r.fName;
    }
}

// The extension is compared regardless of case, and it must follow a dot in the name. A file name
// in the Content-Disposition header replaces the one in the URL, whichever way that turns the
// answer.
TEST_F(Tova2Brek2ContentTest, NamesEndInTheExtension)
{
    const char* kShort = "HTTP/1.0 200 OK\r\nContent-Disposition: attachment; filename=\".txt\"\r\n\r\n";
    const char* kNamed = "HTTP/1.0 200 OK\r\nContent-Disposition: attachment; filename=\"a.TXT\"\r\n\r\n";
    struct Row {
        const char* fURL;
        const char* fHeader;
        bool fHas;
    };
    // A fragment does not belong to the name, so "b.TxT#f" matches. The header name ".txt" is an
    // extension without a stem and gives false although the URL ends in b.txt, while "a.TXT" gives
    // true for a URL ending in .gif.
    const Row rows[] = {
        {"http://a/b.txt", nullptr, true}, {"http://a/b.TxT#f", nullptr, true}, {"http://a/b.text", nullptr, false},
        {"http://a/txt", nullptr, false},  {"http://a/b.txt", kShort, false},   {"http://a/b.gif", kNamed, true},
    };
    for (const Row& r : rows) {
        Guess(r.fURL, r.fHeader, -1, -1, -1);
        EXPECT_EQ(TBrowser_BREK2_NameHasExtension(fContent, "txt", 3) != 0, r.fHas) << r.fURL;
    }
    EXPECT_FALSE(TBrowser_BREK2_NameHasExtension(nullptr, "txt", 3));
    // The name ends in a dot and the extension asked for is empty. That must not count as a match.
    Guess("http://a/b.", nullptr, -1, -1, -1);
    EXPECT_FALSE(TBrowser_BREK2_NameHasExtension(fContent, "", 0));
    // With the hub's registry two extensions of one type name the same type.
    TContentHub hub{};
    hub.fMIMEInfo = &fMIME;
    // The extensions are given as one list separated by a blank, so both "own" and "owned" lead to
    // type 10100.
    ASSERT_EQ(MIMEInfo_RegisterWithFlag(&fMIME, "image/x-own", "own owned", 10100, 0), 10100);
    Guess("http://a/b.OWNED", nullptr, -1, -1, -1);
    EXPECT_FALSE(TBrowser_BREK2_NameHasExtension(fContent, "own", 3)) << "without the hub, the words differ";
    // From here on the name's OWNED and the requested "own" can be compared by the type they are
    // registered for, and both give 10100.
    fContent->fSpec->fHub = &hub;
    EXPECT_TRUE(TBrowser_BREK2_NameHasExtension(fContent, "own", 3));
    fContent->fSpec->fHub = nullptr;
}

TEST_F(Tova2Brek2ContentTest, PanesKeepTheirPageForEmptyAndInterimAnswers)
{
    // A page shown with a body of zero length depends on its status: 200 is taken, 204 is not.
    // 205, 302 and 401 leave the pane's page alone even though they bring 5 bytes. Byte ranges,
    // type 10017, are taken but leave as type 7.
    const Arrival rows[] = {
        {"a page", 200, 10, 0, 0, 1, 0},
        {"an empty page", 200, 0, 0, 0, 1, 0},
        {"an empty 204", 204, 0, 0, 0, -1, 0},
        {"an empty 404 of a history load", 404, 0, 0x10000, 0, 1, 0},
        {"a 404 with a body", 404, 5, 0, 0, 1, 0},
        {"205 resets the form", 205, 5, 0, 0, -1, 0},
        {"a redirect", 302, 5, 0, 0, -1, 0},
        {"an authentication request", 401, 5, 0x20000, 0, -1, 0},
        {"byte ranges shown as text", 206, 5, 0, 10017, 1, 7},
        {"a pdf", 200, 5, 0, 29, 1, 29},
    };
    // Both 404 rows arrive with the empty-reply error stored, the one with a body included.
    for (const Arrival& r : rows) {
        Arrive(r, r.fStatus == 404);
        // The rows with a load reason must end without an error. For the history load this means
        // that the stored empty-reply error has been cleared, and for the authentication request
        // that none was added.
        if (r.fBy) {
            EXPECT_EQ(TContent_ErrorCode(fContent), 0) << r.fName;
        }
    }
}

TEST_F(Tova2Brek2ContentTest, TheOldestPanesKeepTheirPageForEmptyAnswersOnly)
{
    TKernelGeneration oldest{};
    // The arrival rule is a setting of its own, separate from the package flag used for the type
    // decisions, so this test sets nothing else.
    oldest.fPaneArrivalRule = kPaneArrival_Oldest;
    TKernelGenerationStandIn as_oldest(oldest);
    // Here the body decides: an answer with bytes is taken whatever its status, 205 and 302
    // included, and an empty one is taken with status 200 but not with 204, 0 or 404. Type 10017
    // is left as it is.
    const Arrival rows[] = {
        {"a page", 200, 10, 0, 0, 1, 0},
        {"an empty page", 200, 0, 0, 0, 1, 0},
        {"an empty 204", 204, 0, 0, 0, -1, 0},
        {"an empty answer of status 0", 0, 0, 0, 0, -1, 0},
        {"an empty 404 of a history load", 404, 0, 0x10000, 0, -1, 0},
        {"a 404 with a body", 404, 5, 0, 0, 1, 0},
        {"205 with a body", 205, 5, 0, 0, 1, 0},
        {"a redirect with a body", 302, 5, 0, 0, 1, 0},
        {"byte ranges keep their type", 206, 5, 0, 10017, 1, 10017},
    };
    for (const Arrival& r : rows)
        Arrive(r, false);
}

// The answer is found by going from the page maker to its pane, to the window, to the window's
// root pane and to the type of that pane's content, which must be 10016. A null page maker gives
// false.
TEST_F(Tova2Brek2ContentTest, KnowsAPageMakerOfThePDFEmbeddingPage)
{
    EXPECT_FALSE(TBrowser_BREK2_RootIsPDFPage(nullptr));
    Guess("http://a/", nullptr, -1, -1, -1);
    fContent->fOwnType = 10016;
    TBrowserWindow window{};
    TBrowserPane root{}, frame{};
    root.fContent = fContent;
    frame.fWindow = &window;
    THTMLPageMaker maker{};
    maker.fPagePane = &frame;
    // The frame has no content here, so falling back to the frame must also cope with finding
    // nothing there.
    EXPECT_FALSE(TBrowser_BREK2_RootIsPDFPage(&maker)) << "a window without a root pane: the frame's own content";
    window.fRootPane = &root;
    EXPECT_TRUE(TBrowser_BREK2_RootIsPDFPage(&maker));
    fContent->fOwnType = 0;
    EXPECT_FALSE(TBrowser_BREK2_RootIsPDFPage(&maker));
}

// Fixture for the document size limit: a window whose root pane has one child frame, over an
// initialised browser. The tests place contents in the two panes and call
// TBrowser_BREK2_WindowProgress, which adds up what the panes hold against fDocumentSizeLimit. The
// panes store plain pointers, and the references belong to fContents until TearDown.
class Tova2Brek2PageLimitTest : public Tova2Brek2ContentTest {
protected:
    void SetUp() override
    {
        Tova2Brek2ContentTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        fWindow.fBrowser = &fBrowser;
        fWindow.fRootPane = &fRoot;
        fPaneClass.fBrowser = &fBrowser;
        // Dropping a pending content only lets it go: the test holds its own.
        fPaneClass.fDropNextContent = [](TBrowserPane* pane, int32_t) { pane->fNextContent = nullptr; };
        fRoot.fClass = fFrame.fClass = &fPaneClass;
        fRoot.fWindow = fFrame.fWindow = &fWindow;
        // The panes are linked by hand in both directions, so that going down from the root
        // reaches the frame and the frame knows its parent.
        fRoot.fFirstChild = &fFrame;
        fFrame.fParent = &fRoot;
    }
    // The contents are released while the browser still exists, then the browser is finalised, and
    // the base fixture takes down the tree and the MIME info at the end.
    void TearDown() override
    {
        for (TContent* c : fContents)
            TContent_Release(c);
        TBrowser_StandardFinalize(&fBrowser);
        Tova2Brek2ContentTest::TearDown();
    }
    // Makes a content that announces one length and has received another, as during a load. The
    // fixture keeps the reference, so callers must not release the result.
    TContent* Content(int32_t announced, int32_t received, bool done, int32_t type = 1)
    {
        const TFixedString url = FixedString_NewCS(("http://a/" + std::to_string(fContents.size())).c_str());
        TContent* c = TBrowserContent_NewForURL(nullptr, url, type, 0);
        TFixedString_Delete(url);
        const std::string body(size_t(received), 'x');
        TContentCoreSpec_StoreBody(c->fSpec->fCore, String_NewSS(body.data(), received), received);
        // Set after the body is stored, so that the announced length stands even where it differs
        // from the bytes received.
        c->fSpec->fCore->fContentLength = announced;
        TContentSpec_ChangeFlag(c->fSpec, TOVA_SPEC_DONE, done);
        fContents.push_back(c);
        return c;
    }
    TBrowser fBrowser{};
    TBrowserWindow fWindow{};
    TBrowserPaneClass fPaneClass{};
    TBrowserPane fRoot{}, fFrame{};
    std::vector<TContent*> fContents;

    // Counts the error notices waiting in the browser's command queue. It peeks and removes
    // nothing, so the count grows over a test and a repeated notice would show up as a higher
    // number.
    int32_t LoadErrors()
    {
        int32_t n = 0;
        for (int32_t i = 0; i < TBrowser_CommandNum(&fBrowser); ++i) {
            TBrowserCommand c;
            if (TBrowser_CommandPeek(&fBrowser, i, &c) && c.fCode == TOVA_BROWSER_CMD_ERROR_NOTICE) ++n;
        }
        return n;
    }
};

// The finished page counts 600 and the image announces 600 more, which makes 1200 against a limit
// of 1000. What counts is the announced length, as the image has received just 100 bytes. It is
// cut to 1000 - 600 = 400 and aborted, and the second call must not tell the window again.
TEST_F(Tova2Brek2PageLimitTest, CutsWhatPassesTheLimitAndTellsTheWindowOnce)
{
    fWindow.fDocumentSizeLimit = 1000;
    fRoot.fContent = Content(600, 600, true, 0);
    fRoot.fPaneFlag |= TOVA_PANE_CONTENT_COUNTED;  // the window's document counts are not this test's
    TContent* image = Content(600, 100, false);
    fFrame.fNextContent = image;
    ASSERT_TRUE(TBrowser_BREK2_WindowProgress(&fWindow));
    EXPECT_TRUE(TContent_IsAbort(image)) << "the content that passes the limit is aborted";
    EXPECT_EQ(TContent_ContentLength(image), 400) << "and cut to what is left";
    EXPECT_EQ(LoadErrors(), 1) << "load error 4";
    EXPECT_TRUE(fRoot.fPaneFlag & TOVA_PANE_ABORT);
    ASSERT_TRUE(TBrowser_BREK2_WindowProgress(&fWindow));
    EXPECT_EQ(LoadErrors(), 1) << "told once";
}

// The older handsets let a page past the limit load whole and tell the
// window once a page.
TEST_F(Tova2Brek2PageLimitTest, OlderHandsetsLoadAPageWholeAndTellOnce)
{
    TBrowserBrek2 package{};
    package.fOlderRules = tova_true;
    // The package's older rules reach the progress check through the browser. The pointer is taken
    // back at the end of the test, because the package is a local and TearDown still finalises the
    // browser.
    fBrowser.fBrek2 = &package;
    fWindow.fDocumentSizeLimit = 1000;
    fRoot.fContent = Content(600, 600, true, 0);
    fRoot.fPaneFlag |= TOVA_PANE_CONTENT_COUNTED;
    TContent* image = Content(600, 100, false);
    fFrame.fNextContent = image;
    ASSERT_TRUE(TBrowser_BREK2_WindowProgress(&fWindow));
    EXPECT_FALSE(TContent_IsAbort(image));
    EXPECT_EQ(TContent_ContentLength(image), 600) << "nothing is cut";
    EXPECT_FALSE(fRoot.fPaneFlag & TOVA_PANE_ABORT);
    EXPECT_EQ(LoadErrors(), 1) << "load error 4";
    ASSERT_TRUE(TBrowser_BREK2_WindowProgress(&fWindow));
    // The contents have not changed since the first call and are still 200 over the limit, so a
    // second notice could come only from forgetting that this page was told.
    EXPECT_EQ(LoadErrors(), 1) << "told once for the page";
    // The next page of the pane is told again; a saved page is not exempt.
    fRoot.fContent = Content(1200, 1200, true, 0);
    TBrowserContent_MarkSavedPage(fRoot.fContent, &fWindow);
    ASSERT_TRUE(TBrowser_BREK2_WindowProgress(&fWindow));
    EXPECT_EQ(LoadErrors(), 2);
    fBrowser.fBrek2 = nullptr;
}

TEST_F(Tova2Brek2PageLimitTest, OlderHandsetsCountThePagesInclusions)
{
    TBrowserBrek2 package{};
    package.fOlderRules = tova_true;
    fBrowser.fBrek2 = &package;
    fWindow.fDocumentSizeLimit = 1000;
    fRoot.fContent = Content(600, 600, true, 0);
    // The depot must be bound to the browser's depot class and to the pane, and then set up,
    // before an inclusion can be added to it.
    TPageDepot_Bind(&fRoot.fPageDepot, &fBrowser.fDepotClass, &fRoot);
    ASSERT_TRUE(TPageDepot_Setup(&fRoot.fPageDepot, tova_false));
    TContent* image = Content(500, 500, true);
    TContent_AddRef(image);  // the inclusion's own reference
    tova_pix pix = tova_pix_nil;
    ASSERT_EQ(TPageDepot_NewInclusion(&fRoot.fPageDepot, TOVA_PAGEINCL_TYPE_IMAGE, TContent_URL(image), image,
                                      TOVA_PAGEINCL_FLAG_END_COUNTED, &pix),
              TOVA_E_OK);
    ASSERT_TRUE(TBrowser_BREK2_WindowProgress(&fWindow));
    EXPECT_EQ(LoadErrors(), 1) << "600 and the image's 500 pass 1000";
    // The fixture's TearDown does not touch the pane's depot, so the test tidies it here, while
    // the browser and the pane are still in place.
    TPageDepot_Tidy(&fRoot.fPageDepot, tova_false);
    fBrowser.fBrek2 = nullptr;
}

TEST_F(Tova2Brek2PageLimitTest, OlderHandsetsCountAnAnimationsPageByWhatArrivedAndNoPDF)
{
    TBrowserBrek2 package{};
    package.fOlderRules = tova_true;
    fBrowser.fBrek2 = &package;
    struct Row {
        int32_t page_type;
        int32_t announced, received;  // of the frame's next content
        int32_t frame_type;
        int32_t errors;
    };
    // The announced 1200 passes the limit of 1000 on an ordinary page. On a page of type 33 the
    // same content counts with its 10 received bytes and passes it only with 1100. Type 29 adds
    // nothing, whether it is the page or the frame's content.
    const Row rows[] = {
        {0, 1200, 10, 1, 1},     // a page counts what is announced
        {33, 1200, 10, 1, 0},    // an animation's page what arrived
        {33, 1200, 1100, 1, 1},
        {29, 5000, 5000, 1, 0},  // nothing of a PDF document's page
        {0, 5000, 5000, 29, 0},  // no PDF document
    };
    for (const Row& row : rows) {
        fWindow.fDocumentSizeLimit = 1000;
        fRoot.fContent = Content(0, 0, true, row.page_type);
        fFrame.fNextContent = Content(row.announced, row.received, false, row.frame_type);
        // The notices of earlier rows are still in the queue, so a row is judged by the
        // difference. A new page content in each pass also makes the once-a-page notice possible
        // again.
        const int32_t before = LoadErrors();
        ASSERT_TRUE(TBrowser_BREK2_WindowProgress(&fWindow));
        EXPECT_EQ(LoadErrors() - before, row.errors) << row.page_type << " " << row.received << " " << row.frame_type;
        EXPECT_FALSE(TContent_IsAbort(fFrame.fNextContent));
    }
    fBrowser.fBrek2 = nullptr;
}

TEST_F(Tova2Brek2PageLimitTest, PDFContentsAndSavedPagesDoNotCount)
{
    fWindow.fDocumentSizeLimit = 1000;
    // The 5000 bytes of type 29 are left out of the sum, so the frame's 900 stay below 1000.
    // Counted, they would use up the limit before the frame is looked at.
    fRoot.fContent = Content(5000, 5000, true, 29);
    fFrame.fNextContent = Content(900, 900, true);
    ASSERT_TRUE(TBrowser_BREK2_WindowProgress(&fWindow));
    EXPECT_EQ(LoadErrors(), 0);
    fFrame.fNextContent = Content(1200, 1200, true);
    TBrowserContent_MarkSavedPage(fFrame.fNextContent, &fWindow);  // an item of a saved page
    ASSERT_TRUE(TBrowser_BREK2_WindowProgress(&fWindow));
    EXPECT_EQ(LoadErrors(), 0) << "a saved page is over the limit without telling";
    EXPECT_EQ(TContent_ContentLength(fFrame.fNextContent), 1000) << "but cut all the same";
    // A negative limit switches the check off: 99999 announced bytes pass without an abort.
    fWindow.fDocumentSizeLimit = -1;
    fFrame.fNextContent = Content(99999, 10, false);
    ASSERT_TRUE(TBrowser_BREK2_WindowProgress(&fWindow));
    EXPECT_FALSE(TContent_IsAbort(fFrame.fNextContent)) << "no limit";
}

}  // namespace
