// The XML content parser bound to a content: it reads what has arrived in
// slices until the document ends, and the declaration's encoding counts
// only where the content's header named none.
#include <gtest/gtest.h>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "xmlparse_support.h"

namespace {

class XMLContentTest : public ParserSettingsTest {
protected:
    void SetUp() override
    {
        ParserSettingsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(NewOutline(&fOutline));
        XMLContentParserClass_Initialize(&fClass, nullptr, &fFormatterClass, &fSchema, nullptr);
        UseSettings(&fClass.fBase);
        fClass.fBase.fStart = [](TContentParser* self, const TContentParserClass* cls, TContent* content, void*,
                                 TPageOutline*, tova_bool) -> tova_bool {
            TXMLContentParser* parser = TXMLContentParser_From(self);
            return TXMLContentParser_Start(parser, reinterpret_cast<const TXMLContentParserClass*>(cls), content, -1) &&
                   TXMLContentParser_BeginDocument(parser, 20);
        };
    }
    void TearDown() override
    {
        if (fContent)
            TContent_Delete(fContent);
        XMLContentParserClass_Finalize(&fClass);
        TPageOutline_Tidy(&fOutline);
        ParserSettingsTest::TearDown();
    }
    void NewContent(const std::string& header_charset)
    {
        std::string header = "Content-Type: text/xml";
        if (!header_charset.empty())
            header += "; charset=" + header_charset;
        header += "\r\n\r\n";
        ASSERT_EQ(NewContentForWriting("http://h/a.xml", TOVA_MIMEID_TEXT_XML, header, &fContent), TOVA_E_OK);
    }
    // Progress until the parser answers other than "more"; the last answer.
    int32_t Run()
    {
        int32_t state = 0;
        for (int32_t i = 0; i < 100 && state == 0; ++i)
            state = TContentParser_Progress(&fParser.fBase);
        return state;
    }
    TPageOutline fOutline;
    TXMLContentParserClass fClass;
    TXMLContentParser fParser{};
    TContent* fContent = nullptr;
};

TEST_F(XMLContentTest, ReadsTheContentAsItArrives)
{
    NewContent("Shift_JIS");
    const std::string first = "<a k='1'><b>\x82\xa0";
    const std::string more = "</b><c/>";
    const std::string rest = "</a>";
    TContent_WriteData(fContent, first.data(), int32_t(first.size()));
    ASSERT_TRUE(TContentParser_Bind(&fParser.fBase, &fClass.fBase, fContent, nullptr, &fOutline));
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(fOutline.fFlag & TOVA_OUTLINE_PARSED);
    // The elements not closed yet are held open; what they hold is not.
    auto retained = [&](tova_pix item) { return fClass.fBase.fIsItemRetained(&fParser.fBase, item) != 0; };
    const tova_pix a = TTree_FirstChild(&fOutline.fTree, TPageOutline_Root(&fOutline));
    const tova_pix b = TTree_FirstChild(&fOutline.fTree, a);
    EXPECT_TRUE(retained(a) && retained(b));
    EXPECT_FALSE(retained(TTree_FirstChild(&fOutline.fTree, b)) || retained(tova_pix_nil));
    TContent_WriteData(fContent, more.data(), int32_t(more.size()));
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(retained(a));
    EXPECT_FALSE(retained(b) || retained(TTree_LastChild(&fOutline.fTree, a)));
    TContent_WriteData(fContent, rest.data(), int32_t(rest.size()));
    TContent_EndWrite(fContent);
    EXPECT_EQ(Run(), 1);
    EXPECT_FALSE(retained(a));
    EXPECT_TRUE(fOutline.fFlag & TOVA_OUTLINE_PARSED);
    EXPECT_EQ(XMLDumpTree(&fOutline, TPageOutline_Root(&fOutline)), "<a  k=1>\n  <b >\n    \"\x82\xa0\"\n  <c >\n");
    // Done stays done.
    EXPECT_EQ(TContentParser_Progress(&fParser.fBase), 1);
    TContentParser_Unbind(&fParser.fBase);
}

TEST_F(XMLContentTest, AMalformedContentFails)
{
    NewContent("UTF-8");
    const std::string body = "<a><b></a>";
    TContent_WriteData(fContent, body.data(), int32_t(body.size()));
    TContent_EndWrite(fContent);
    ASSERT_TRUE(TContentParser_Bind(&fParser.fBase, &fClass.fBase, fContent, nullptr, &fOutline));
    EXPECT_EQ(Run(), 3);
    EXPECT_FALSE(fOutline.fFlag & TOVA_OUTLINE_PARSED);
    // The error stands in the content it was found in.
    const TSAXParseException* exception = fParser.fReader.fReader.fException;
    ASSERT_NE(exception, nullptr);
    TFixedStringNilText system_id(exception->fLocator.fSystemID);
    EXPECT_EQ(std::string(system_id.Text() ? system_id.Text() : "", size_t(system_id.Length())), "http://h/a.xml");
    TContentParser_Unbind(&fParser.fBase);
}

// A feed whose header names a set its bytes are not in reads in the header's
// set, as the handset reads it, so that the author sees the wrong header; the
// declaration then changes nothing, and a mark of the header's set is skipped.
TEST_F(XMLContentTest, TheHeadersCharsetHoldsOverTheDeclarationAndTheMark)
{
    const std::string declared = "<?xml version='1.0' encoding='Shift_JIS'?><a>&#x3042;\x82\xa0</a>";
    const std::string marked = "\xEF\xBB\xBF<a>&#x3042;</a>";
    const struct {
        const char* fHeaderCharSet;
        std::string fBody;
        const char* fText;
    } cases[] = {
        {"", declared, "\x82\xa0\x82\xa0"},
        {"UTF-8", declared, "\xE3\x81\x82\x82\xa0"},
        {"EUC-JP", declared, "\xA4\xA2\x82\xa0"},
        // US-ASCII has no form for the reference's character.
        {"US-ASCII", declared, "\x82\xa0"},
        {"", marked, "\xE3\x81\x82"},
        {"UTF-8", marked, "\xE3\x81\x82"},
        {"ISO-2022-JP", "<a>\x1b$B!<\x1b(B&#x3042;</a>", "\x81[\x82\xa0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fHeaderCharSet) + " " + c.fBody);
        NewContent(c.fHeaderCharSet);
        TContent_WriteData(fContent, c.fBody.data(), int32_t(c.fBody.size()));
        TContent_EndWrite(fContent);
        TPageOutline outline;
        ASSERT_TRUE(NewOutline(&outline));
        ASSERT_TRUE(TContentParser_Bind(&fParser.fBase, &fClass.fBase, fContent, nullptr, &outline));
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(XMLDumpTree(&outline, TPageOutline_Root(&outline)), std::string("<a >\n  \"") + c.fText + "\"\n");
        TContentParser_Unbind(&fParser.fBase);
        TPageOutline_Tidy(&outline);
        TContent_Delete(fContent);
        fContent = nullptr;
    }
}

class XMLEncodingTest : public TovaTankTest {};

TEST_F(XMLEncodingTest, TheDeclarationNamesTheEncodingWhereNothingElseDid)
{
    const std::string text = "<?xml version='1.0' encoding='Shift_JIS'?><a>&#x3042;</a>";
    XMLParse undeclared;
    ASSERT_TRUE(undeclared.Started());
    EXPECT_EQ(undeclared.Parse(text), TOVA_E_EOF);
    EXPECT_EQ(undeclared.Dump(), "<a >\n  \"\x82\xa0\"\n");
    XMLParse header(TOVA_CHARSET_UTF_8);
    ASSERT_TRUE(header.Started());
    EXPECT_EQ(header.Parse(text), TOVA_E_EOF);
    EXPECT_EQ(header.Dump(), "<a >\n  \"\xE3\x81\x82\"\n");
    // A byte-order mark tells the encoding too.
    XMLParse marked;
    ASSERT_TRUE(marked.Started());
    EXPECT_EQ(marked.Parse("\xEF\xBB\xBF" + text), TOVA_E_EOF);
    EXPECT_EQ(marked.Dump(), "<a >\n  \"\xE3\x81\x82\"\n");
}

TEST_F(XMLEncodingTest, ISO2022JPIsReadInShiftJIS)
{
    // A document in the set of escape sequences is read in the Japanese
    // archetype, as a page is: the bytes of a shifted run are no markup, so a
    // long vowel ("!<") or a Greek letter ("&!") neither opens a tag nor a
    // reference, in a text or a value, however the bytes arrive.
    const std::string jis = "\x1b$B%K%e!<%9&!\x1b(B";
    const std::string sjis = "\x83j\x83\x85\x81[\x83X\x83\x9f";
    const std::string kana = "\x1b$B$\"\x1b(B";
    const struct {
        const char* fName;
        std::string fText;
        std::string fTree;
    } cases[] = {
        {"a text and a value", "<?xml version='1.0' encoding='ISO-2022-JP'?><a k='" + jis + "'>" + jis + "</a>",
         "<a  k=" + sjis + ">\n  \"" + sjis + "\"\n"},
        {"white space around runs collapses",
         "<?xml version='1.0' encoding='ISO-2022-JP'?><a>" + kana + "  x&#32;" + kana + "&#32; " + kana + "</a>",
         "<a >\n  \"\x82\xa0 x \x82\xa0 \x82\xa0\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        for (int32_t piece : {0, 1, 5}) {
            XMLParse parse;
            ASSERT_TRUE(parse.Started());
            EXPECT_EQ(parse.Parse(c.fText, piece), TOVA_E_EOF) << piece;
            EXPECT_EQ(parse.Dump(), c.fTree) << piece;
            EXPECT_EQ(TXMLContentParser_TextCharSet(&parse.fParser), TOVA_CHARSET_SHIFT_JIS);
        }
    }
}

TEST_F(XMLEncodingTest, AnEscapeWithoutEndIsNoSequenceToHoldBack)
{
    // An escape character followed by more intermediate bytes than any
    // sequence of the set has, up to the end of a piece, is an ordinary
    // byte: held back to wait for its end, it would fill the parser's room
    // for held bytes and run past it.
    const std::string head = "<?xml version='1.0' encoding='ISO-2022-JP'?><a>\x1b$B$\"\x1b(Bx";
    for (const int32_t run : {4, 200, 5000}) {
        SCOPED_TRACE(run);
        const std::string piece = head + "\x1b" + std::string(size_t(run), '!');
        XMLParse parse;
        ASSERT_TRUE(parse.Started());
        EXPECT_EQ(TXMLContentParser_Feed(&parse.fParser, piece.data(), int32_t(piece.size()), tova_false),
                  TOVA_E_WOULDBLOCK);
        EXPECT_LT(parse.fParser.fHeldLength, 8);
        EXPECT_EQ(TXMLContentParser_Feed(&parse.fParser, "y</a>", 5, tova_true), TOVA_E_EOF);
        EXPECT_EQ(TXMLContentParser_TextCharSet(&parse.fParser), TOVA_CHARSET_SHIFT_JIS);
        EXPECT_EQ(parse.Dump().rfind("<a >\n  \"\x82\xa0x", 0), 0u) << parse.Dump();
    }
}

TEST_F(XMLEncodingTest, BytesThatMakeNoCharacterOfAShiftedRunReadAlikeInPieces)
{
    // A lone byte before an escape, or a byte outside the set's range, is
    // no half of a character: paired with what follows, it hid the escape
    // back to ASCII, and the text after read differently as pieces came.
    const std::string head = "<?xml version='1.0' encoding='ISO-2022-JP'?><a>";
    for (const std::string& run : {std::string("\x1b$B$\"!\x1b(Bxyz"), std::string("\x1b$B$\"\x98$\"\x1b(Bxyz")}) {
        const std::string text = head + run + "</a>";
        std::string whole;
        for (int32_t piece : {0, 1, 2, 3, 5}) {
            SCOPED_TRACE(piece);
            XMLParse parse;
            ASSERT_TRUE(parse.Started());
            EXPECT_EQ(parse.Parse(text, piece), TOVA_E_EOF);
            const std::string tree = parse.Dump();
            EXPECT_NE(tree.find("xyz\""), std::string::npos) << tree;
            if (piece == 0)
                whole = tree;
            EXPECT_EQ(tree, whole);
        }
    }
}

TEST_F(XMLEncodingTest, DamagedEscapesReadAlikeInPieces)
{
    // An escape a piece began with only set the shift: an empty or a
    // repeated designation there was not marked as it is in the whole, and
    // a title ending in an unended escape read otherwise in pieces.
    const std::string head = "<?xml version='1.0' encoding='ISO-2022-JP'?><a>";
    for (const std::string run : {"a\x1B$B\x1B(Bb</a>", "\x1B$B0!\x1B$B0\"\x1B(Bc</a>",
                                  "\x1B$B0!0\x1B(Bq</a>", "<title>x\x1B$B0!\x1B$",
                                  "x\x1B$((((B0!\x1B(B</a>", "\x1B$B0!\x1B(B\x1B(Bz</a>", "\x1B(B\x1B$B0!</a>",
                                  "\x1B$B0!\x1B$(D0!\x1B(B</a>"}) {
        const std::string text = head + run;
        SCOPED_TRACE(run);
        XMLParse whole;
        ASSERT_TRUE(whole.Started());
        whole.Parse(text, 0);
        for (int32_t piece : {1, 2, 3}) {
            XMLParse parse;
            ASSERT_TRUE(parse.Started());
            parse.Parse(text, piece);
            EXPECT_EQ(parse.Dump(), whole.Dump()) << "pieces of " << piece;
        }
    }
}

TEST_F(XMLEncodingTest, UTF16HeldBytesAndLongPiecesMeet)
{
    // An odd byte waits for its pair; a long piece after it is joined with it.
    std::string utf8 = "<a>" + std::string(5000, 'x') + "</a>";
    TTextSlice span{utf8.data(), int32_t(utf8.size())};
    std::string utf16(size_t(CharSet_ConvertSS(nullptr, &span, TOVA_CHARSET_UTF_16LE, TOVA_CHARSET_UTF_8)), '\0');
    span = TTextSlice{utf8.data(), int32_t(utf8.size())};
    utf16.resize(size_t(CharSet_ConvertSS(utf16.data(), &span, TOVA_CHARSET_UTF_16LE, TOVA_CHARSET_UTF_8)));
    utf16 = "\xFF\xFE" + utf16;
    XMLParse parse;
    ASSERT_TRUE(parse.Started());
    EXPECT_EQ(TXMLContentParser_Feed(&parse.fParser, utf16.data(), 5, tova_false), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TXMLContentParser_Feed(&parse.fParser, utf16.data() + 5, int32_t(utf16.size()) - 5, tova_true),
              TOVA_E_EOF);
    EXPECT_EQ(parse.Dump(), "<a >\n  \"" + std::string(5000, 'x') + "\"\n");
}

TEST_F(XMLEncodingTest, UnmarkedUTF16IsToldFromItsFirstBytesInAnyPieces)
{
    // "<?" in UTF-16 tells the set without a byte-order mark, also when the
    // content arrives a byte at a time and the first piece is "<" alone.
    static const char kLE[] = "<\0?\0x\0?\0>\0<\0a\0>\0x\0<\0/\0a\0>\0";
    const std::string le(kLE, sizeof kLE - 1);
    std::string be = le;
    for (size_t i = 0; i + 1 < be.size(); i += 2)
        std::swap(be[i], be[i + 1]);
    for (const std::string& text : {le, be}) {
        for (const int32_t piece : {0, 1, 2, 3}) {
            XMLParse parse;
            ASSERT_TRUE(parse.Started());
            EXPECT_EQ(parse.Parse(text, piece), TOVA_E_EOF) << piece;
            EXPECT_EQ(parse.Dump(), "<a >\n  \"x\"\n") << piece;
        }
    }
}

}  // namespace
