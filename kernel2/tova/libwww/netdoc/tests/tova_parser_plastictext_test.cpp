// The plain-text content parser over contents that arrive whole or in
// pieces: the document skeleton, the links and their addresses.
#include "tova/libwww/browser/tests/content_bytes_test_support.h"
#include "tova/libwww/netdoc/tova_parser_plastictext.h"

#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/netdoc/tova_html_elements.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace tova2 {
namespace {

// Holds one parser class with its three recognisers and one content for the whole test.
// StartParser makes a fresh outline and parser over them, so a test may parse many times.
class PlasticTextTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestClock::Set(0);
        TNetDocServices_Reset();
        TXXMLSchema_Init(&fRegistry);
        // The class is initialised before the recognisers are put in, since they go into its
        // tokenizer. The slots get pointers to fixture members, which therefore have to live as
        // long as the class.
        ASSERT_TRUE(PlasticTextParser_Initialize(&fClass, cTova_LangHTML, &fRegistry));
        WebAddressRecogniser_Initialize(&fWeb);
        PhoneNumberRecogniser_Initialize(&fPhone);
        // One scheme beyond the usual ones, so that "tel-av:0312345678" becomes a single link that
        // keeps its own prefix.
        ASSERT_TRUE(TPhoneNumberRecogniser_AddScheme(&fPhone, "tel-av:"));
        MailAddressRecogniser_Initialize(&fMail);
        fMail.fFlags = TOVA_MAIL_F_ANY_PARAMETER;
        ASSERT_TRUE(TPlainTextTokenizer_SetRecogniser(&fClass.fTokenizer, 1, &fWeb.fBase, 50));
        ASSERT_TRUE(TPlainTextTokenizer_SetRecogniser(&fClass.fTokenizer, 2, &fPhone.fBase, 50));
        ASSERT_TRUE(TPlainTextTokenizer_SetRecogniser(&fClass.fTokenizer, 3, &fMail.fBase, 50));
        fURL = FixedString_NewCS("http://a.example/t.txt");
        fContent = TBrowserContent_NewForURL(nullptr, fURL, 10, 0);
        ASSERT_NE(fContent, nullptr);
    }
    void TearDown() override
    {
        // The parser ends first, because it points at the content, the outline and the class that
        // go after it.
        EndParser();
        TContent_Release(fContent);
        TFixedString_Delete(fURL);
        PlasticTextParser_Finalize(&fClass);
        Tova2MemoryTest::TearDown();
    }

    tova_bool StartParser(int32_t charset)
    {
        EndParser();
        if (!TPageOutline_Setup(&fOutline, nullptr))
            return tova_false;
        // Set as soon as the outline is up, so that EndParser still tears it down when the
        // parser's initialise fails below.
        fOutlineUp = true;
        fParser = TPlasticTextParser{};
        fParser.fBase.fClass = &fClass.fBase;
        fParser.fBase.fContent = fContent;
        fParser.fBase.fOutline = &fOutline;
        TCharSetContext_Initialize(nullptr, &fParser.fBase.fCharSetState);
        TCharSetContext_SetCharSet(&fParser.fBase.fCharSetState, charset);
        fParser.fBase.fGuesser.fExplicitCharset = fParser.fBase.fGuesser.fExplicitLangSet = -1;
        fOutline.fCharSet = fOutline.fDeclaredCharSet = -1;
        if (!fClass.fBase.fInitialize(&fParser.fBase, fContent, nullptr, &fOutline)) {
            // A parser that failed to initialise must not be ended. With no class EndParser skips
            // fEnd but still tears down the outline.
            fParser.fBase.fClass = nullptr;
            return tova_false;
        }
        return tova_true;
    }
    // May be called at any time and more than once: fClass marks a live parser and fOutlineUp a
    // live outline, and both are cleared here. The parser goes before the outline it writes to.
    void EndParser()
    {
        if (fParser.fBase.fClass)
            fClass.fBase.fEnd(&fParser.fBase);
        fParser.fBase.fClass = nullptr;
        if (fOutlineUp)
            TPageOutline_Teardown(&fOutline);
        fOutlineUp = false;
    }

    // Feeds `text` in pieces ending at `cuts`, stepping after each; the last step's result.
    int32_t Parse(const std::string& text, const std::vector<size_t>& cuts, int32_t charset = TOVA_CHARSET_US_ASCII)
    {
        // Keeps the bytes in the fixture, so they outlast the caller's string for as long as the
        // parser runs.
        fText = text;
        if (!StartParser(charset))
            return -1;
        int32_t r = 0;
        for (size_t cut : cuts) {
            // A cut is the length of the text so far, not of the new piece: {5, 6} hands over the
            // first 5 bytes, then the first 6, from the same start. A repeated cut gives a step
            // without new bytes.
            if (!content_bytes_test::Receive(fContent, fText.data(), int32_t(cut)))
                return -1;
            // Without the done flag the parser has to expect more, so a step should return 0. Any
            // other result ends the feeding early.
            TContentSpec_ChangeFlag(fContent->fSpec, TOVA_SPEC_DONE, tova_false);
            r = TContentParser_Step(&fParser.fBase);
            if (r != 0)
                return r;
        }
        if (!content_bytes_test::Receive(fContent, fText))
            return -1;
        TContentSpec_ChangeFlag(fContent->fSpec, TOVA_SPEC_DONE, tova_true);
        // The limit keeps a parser that never finishes from hanging the test. It then returns 0,
        // which fails a check for 1.
        for (int guard = 0; guard < 1000 && (r = TContentParser_Step(&fParser.fBase)) == 0; ++guard) {
        }
        return r;
    }

    // Writes a subtree as name[href](children), with texts in quotes and commas between an
    // element's children. Items of other kinds, such as the root, add only what their children
    // give, so the string starts at "html(".
    std::string Dump(tova_pix item)
    {
        TTree* tree = &fOutline.fTree;
        std::string out;
        switch (TPageOutline_KindOf(&fOutline, item)) {
        case TOVA_OUTLINE_TYPEID_ELEMENT: {
            out = TOutlineItem_GetHTMLElementInfo(&fOutline, item)->fToken.fName;
            int32_t offset = 0;
            int32_t length = 0;
            // The address comes back as an offset and a length in the outline's text, so its bytes
            // are copied out while that text is locked.
            if (TOutlineItem_FindAttr(&fOutline, item, "href", 4, -1, cTova_LangHTML, &offset, &length)) {
                const char* bytes = TPageOutline_LockText(&fOutline);
                out += "[" + std::string(bytes + offset, size_t(length)) + "]";
                TPageOutline_UnlockText(&fOutline);
            }
            out += "(";
            for (tova_pix child = TTree_FirstChild(tree, item); child; child = TTree_Next(tree, child))
                out += Dump(child) + (TTree_Next(tree, child) ? "," : "");
            return out + ")";
        }
        case TOVA_OUTLINE_TYPEID_TEXT: {
            auto* text = static_cast<TOutlineText*>(TTree_LockItem(tree, item));
            // Both numbers are copied before the unlock, since the item's pointer is good only
            // while it is locked.
            const int32_t offset = text->fOffset;
            const int32_t length = text->fLength;
            TTree_UnlockItem(tree, item);
            const char* bytes = TPageOutline_LockText(&fOutline);
            out = "'" + std::string(bytes + offset, size_t(length)) + "'";
            TPageOutline_UnlockText(&fOutline);
            return out;
        }
        default:
            for (tova_pix child = TTree_FirstChild(tree, item); child; child = TTree_Next(tree, child))
                out += Dump(child);
            return out;
        }
    }
    std::string Tree() { return Dump(fOutline.fTree.fRootPix); }

    TPlasticTextParserClass fClass{};
    TXXMLSchema fRegistry{};
    TWebAddressRecogniser fWeb{};
    TPhoneNumberRecogniser fPhone{};
    TMailAddressRecogniser fMail{};
    TFixedString fURL = tova_handle_nil;
    TContent* fContent = nullptr;
    TPageOutline fOutline{};
    bool fOutlineUp = false;
    TPlasticTextParser fParser{};
    std::string fText;
};

TEST_F(PlasticTextTest, DocumentsOfTexts)
{
    struct Case {
        const char* text;
        const char* tree;
    };
    const Case cases[] = {
        {"", "html(head(),body(pre()))"},
        {"call 03-1234-5678 now", "html(head(),body(pre('call ',a[tel:03-1234-5678]('03-1234-5678'),' now')))"},
        {"TEL:0312345678", "html(head(),body(pre(a[TEL:0312345678]('TEL:0312345678'))))"},
        {"tel-av:0312345678", "html(head(),body(pre(a[tel-av:0312345678]('tel-av:0312345678'))))"},
        {"a@b.cd mailto:a@b.cd",
         "html(head(),body(pre(a[mailto:a@b.cd]('a@b.cd'),' ',a[mailto:a@b.cd]('mailto:a@b.cd'))))"},
        {"see http://a.b/c\nnext", "html(head(),body(pre('see ',a[http://a.b/c]('http://a.b/c'),'\nnext')))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parse(c.text, {}), 1);
        EXPECT_EQ(Tree(), c.tree);
        EXPECT_TRUE(fOutline.fFlag & 0x2);
        // Back at the root, so the pre, the body and the html element have all been closed.
        EXPECT_EQ(fParser.fCurrentElement, fOutline.fTree.fRootPix);
    }
}

TEST_F(PlasticTextTest, PiecesGoOnWhereTheLastStopped)
{
    const std::string text = "x http://a.example/long/path y";
    const std::string whole = "html(head(),body(pre('x ',a[http://a.example/long/path]('http://a.example/long/path'),' y')))";
    for (size_t cut = 1; cut < text.size(); ++cut) {
        SCOPED_TRACE(cut);
        // The text has 30 bytes, so the cuts run from 1 to 29. Cut 5 feeds 5, 6 and then 30 bytes;
        // cut 29 repeats itself, which steps once with nothing new.
        EXPECT_EQ(Parse(text, {cut, cut + (cut < text.size() - 1 ? 1 : 0)}), 1);
        std::string tree = Tree();
        // Text tokens may be cut where the pieces ended; the links may not.
        std::string joined;
        // Drops each quote, comma, quote between two neighbouring texts, so 'x',' ' reads as 'x '.
        // A link split into two elements would still show, as "),a[" is not such a seam.
        for (size_t i = 0; i < tree.size(); ++i) {
            if (i + 2 < tree.size() && tree[i] == '\'' && tree[i + 1] == ',' && tree[i + 2] == '\'')
                i += 2;
            else
                joined += tree[i];
        }
        EXPECT_EQ(joined, whole);
    }
}

TEST_F(PlasticTextTest, FullWidthNumberGetsAnASCIIAddress)
{
    // Ten characters of two bytes each. The link's text keeps these bytes as they came, while its
    // href holds plain digits.
    const std::string digits = "\x82\x4f\x82\x52\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54\x82\x55\x82\x56\x82\x57";
    EXPECT_EQ(Parse(digits, {}, TOVA_CHARSET_SHIFT_JIS), 1);
    EXPECT_EQ(Tree(), "html(head(),body(pre(a[tel:0312345678]('" + digits + "'))))");
}

TEST_F(PlasticTextTest, LinksBeyondTheLimitStayText)
{
    // The limit belongs to the class and is read by the parse that follows. The second number
    // still comes out as a text of its own after the space, but without a link, and the count
    // stays at 1.
    fClass.fMaxLinks = 1;
    EXPECT_EQ(Parse("0312345678 0312345679", {}), 1);
    EXPECT_EQ(Tree(), "html(head(),body(pre(a[tel:0312345678]('0312345678'),' ','0312345679')))");
    EXPECT_EQ(fParser.fLinkCount, 1);
}

TEST_F(PlasticTextTest, LinkSourceOffsets)
{
    EXPECT_EQ(Parse("ab 0312345678", {}), 1);
    tova_pix found = tova_pix_nil;
    const TElementInfo* a = HTMLElementInfo_Find("a", 1);
    ASSERT_TRUE(TPageOutline_FindElementNamed(&fOutline, fOutline.fTree.fRootPix, nullptr, 0, a->fToken.fID,
                                              cTova_LangHTML, &found, tova_false));
    auto* element = static_cast<TOutlineElement*>(TTree_LockItem(&fOutline.fTree, found));
    const int32_t position = element->fPosition;
    TTree_UnlockItem(&fOutline.fTree, found);
    // The link's position is where it starts in the source: "ab " takes bytes 0 to 2, so the
    // number begins at 3.
    EXPECT_EQ(position, 3);
}

TEST_F(PlasticTextTest, StopClosesTheDocument)
{
    // The text ends inside a run of digits and the content is not done, so the step returns 0 and
    // the parse is still open when it is stopped.
    fText = "abc 031234";
    ASSERT_TRUE(StartParser(TOVA_CHARSET_US_ASCII));
    ASSERT_TRUE(content_bytes_test::Receive(fContent, fText));
    TContentSpec_ChangeFlag(fContent->fSpec, TOVA_SPEC_DONE, tova_false);
    EXPECT_EQ(TContentParser_Step(&fParser.fBase), 0);
    TContentParser_Stop(&fParser.fBase);
    EXPECT_EQ(fOutline.fReadable, fOutline.fTree.fRootPix);
    // After the stop a further step reports the end at once, although the content was never marked
    // done.
    EXPECT_EQ(TContentParser_Step(&fParser.fBase), 1);
}

TEST_F(PlasticTextTest, OutOfMemoryFailsTheParse)
{
    // The body has to leave the fixture as it found it, because it runs again for the next
    // failure. Hence the parser is ended and the content's bytes dropped whatever the result, and
    // only a complete parse counts as success.
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      // Two links of each kind and a long tail make the parse allocate in many
                      // places, which the lower bound of 10 relies on.
                      const int32_t r = Parse(
                          "x 0312345678 a@b.cd http://a.b/ y 0398765432 c@d.ef http://c.d/ " + std::string(600, 'z'),
                          {});
                      EndParser();
                      content_bytes_test::Drop(fContent);
                      return r == 1;
                  },
                  [&] {}),
              10);
}

}  // namespace
}  // namespace tova2
