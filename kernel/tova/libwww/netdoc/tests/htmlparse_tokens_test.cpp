// HTML parser: token handling seen in the trees of parsed strings: references,
// no-break spaces and soft hyphens, skipped line breaks, attributes, raw text,
// processing instructions, the content types, DOCTYPE modes and the charset
// switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <strings.h>

#include "htmlparse_support.h"
#include "tova/libwww/netdoc/tests/charset_names.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class HTMLTokensTest : public HTMLParseTest {
protected:
    std::string Tree(const std::string& html, HTMLParseOptions options = {})
    {
        if (options.fCharSet < 0)
            options.fCharSet = TOVA_CHARSET_UTF_8;
        EXPECT_TRUE(fPage.Parse(html, options));
        return fPage.Dump();
    }
    // A named piece of markup, the set it arrives in and the children its body gets.
    struct SetBodyRow {
        const char* fName;
        int32_t fCharSet;
        const char* fHTML;
        const char* fBody;
    };
    void ExpectBodiesInSets(std::initializer_list<SetBodyRow> rows)
    {
        for (const SetBodyRow& row : rows) {
            SCOPED_TRACE(row.fName);
            HTMLParseOptions options;
            options.fCharSet = row.fCharSet;
            EXPECT_EQ(Tree(row.fHTML, options), std::string("html(head,body(") + row.fBody + "))");
            fPage.Clear();
        }
    }
};

TEST_F(HTMLTokensTest, TextAndReferences)
{
    struct Row {
        const char* fName;
        const char* fHTML;
        const char* fBody;
    };
    const Row rows[] = {
        {"amp without semicolon", "<p>a &amp b", "p(\"a & b\")"},
        // Kept in Shift_JIS, which has no euro sign: the converter's stand-in, the ideographic space.
        {"euro needs its semicolon", "<p>&euro x &euro;", "p(\"&euro x \x81@\")"},
        {"names match case (AMP is an alias)", "<p>&Amp; &AMP;", "p(\"&Amp; &\")"},
        {"numeric references", "<p>&#65;&#x42;&#X43;", "p(\"ABC\")"},
        {"nbsp and shy are items", "<p>a&nbsp;b&#160;&shy;c", "p(\"a\",&nbsp;,\"b\",&nbsp;,&shy;,\"c\")"},
        {"pre drops its first line break", "<pre>\nx\n</pre>", "pre(\"x\\n\")"},
        {"and only one", "<pre>\r\n\nx</pre>", "pre(\"\\nx\")"},
        {"textarea too", "<textarea>\nx</textarea>", "textarea(\"x\")"},
        // A CR and an LF are one line break though references give them apart.
        {"CR LF references are one break", "<textarea>m1&#13;&#10;m2</textarea>", "textarea(\"m1\\nm2\")"},
        {"a CR reference before a raw LF too", "<pre>a&#13;\nb\r&#10;c</pre>", "pre(\"a\\nb\\nc\")"},
        {"two LF references stay two", "<pre>a&#10;&#10;b</pre>", "pre(\"a\\n\\nb\")"},
        {"an element between keeps both", "<pre>a&#13;<b></b>&#10;c</pre>", "pre(\"a\\n\",b,\"\\nc\")"},
        {"first id wins", "<p id=a id=b class=c>x", "p[id=a,class=c](\"x\")"},
        {"unknown names repeat", "<p foo=1 FOO=2>x", "p[foo=1,FOO=2](\"x\")"},
        {"unknown elements keep their name", "<blah x=1>y</blah>z", "blah[x=1](\"y\"),\"z\""},
        {"raw text holds tags and comments", "<p><script>a<b>&amp;<!--c--></p></script>",
         "p(script(\"a<b>&amp;<!--c--></p>\"))"},
        {"title text is text", "<title>a<b>&amp;</title>x", "x"},
        {"comments", "<p>a<!-- c -->b", "p(\"a\",<!-- c -->,\"b\")"},
        {"processing instructions are dropped in HTML", "<p>a<?php x ?>b", "p(\"ab\")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::string tree = Tree(row.fHTML);
        if (std::string(row.fName) == "title text is text") {
            EXPECT_EQ(tree, "html(head(title(\"a<b>&\")),body(\"x\"))");
            continue;
        }
        EXPECT_EQ(tree, std::string("html(head,body(") + row.fBody + "))");
    }
}

// Sites for the handsets write a pictogram of a Shift_JIS page as the
// decimal number of its Shift_JIS code.
namespace {

// A derived language as the operator dialects are: no blink element, no
// colour on font and no bgcolor anywhere; every other name as in HTML.
const void* DialectElement(const char* name, int32_t length)
{
    if (name && length == 5 && strncasecmp(name, "blink", 5) == 0)
        return nullptr;
    return HTMLElementInfo_GetAny(name, length);
}
const void* DialectAttribute(void*, int32_t element, const char* name, int32_t length)
{
    if (name && length == 7 && strncasecmp(name, "bgcolor", 7) == 0)
        return nullptr;
    if (element == TOVA_HTML_TAG_FONT && name && length == 5 && strncasecmp(name, "color", 5) == 0)
        return nullptr;
    return HTMLAttrInfo_GetAny(name, length);
}
const TxxMLSchemaEntry* DialectInfo(TContentParser*, int32_t, const TxxMLSchemaEntry*)
{
    static const TxxMLSchemaEntry entry = [] {
        TxxMLSchemaEntry e{};
        TxxMLSchemaEntry_Init(&e, 90, TOVA_xxML_HTML, DialectElement, DialectAttribute, nullptr, nullptr);
        return e;
    }();
    return &entry;
}

}  // namespace

// A derived class's language may refuse a name: the tag is ignored (its text
// stays), the attribute dropped, except on applet, embed and object, which
// keep it as text for their plug-ins.
TEST_F(HTMLTokensTest, ADerivedLanguageThatRefusesANameIgnoresTheTagOrDropsTheAttribute)
{
    THTMLParserClass* cls = fPage.ParserClass();
    const auto own = cls->fBase.fMLInfo;
    cls->fBase.fMLInfo = DialectInfo;
    struct Row {
        const char* fName;
        const char* fHTML;
        const char* fBody;
    };
    const Row rows[] = {
        {"refused element", "<p>a<blink>b</blink>c", "p(\"abc\")"},
        {"refused attribute", "<p><font color=red size=2>d</font>", "p(font[size=2](\"d\"))"},
        {"refused everywhere", "<p bgcolor=x id=y>e", "p[id=y](\"e\")"},
        {"kept as text on object", "<object bgcolor=x></object>", "object[bgcolor=x]"},
        {"unknown names stay", "<blah x=1>y</blah>", "blah[x=1](\"y\")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::string tree = Tree(row.fHTML);
        EXPECT_NE(tree.find(row.fBody), std::string::npos) << tree;
    }
    cls->fBase.fMLInfo = own;
    EXPECT_NE(Tree("<p>a<blink>b</blink>c").find("blink("), std::string::npos) << "HTML itself knows blink";
}

TEST_F(HTMLTokensTest, DecimalReferencesToPictogramCodesOfAShiftJISPageAreThosePictograms)
{
    ExpectBodiesInSets({
        {"the first, a middle and the last code of both blocks", TOVA_CHARSET_SHIFT_JIS,
         "<p>&#63647;&#63740;&#63808;&#63996;", "p(\"\xF8\x9F\xF8\xFC\xF9\x40\xF9\xFC\")"},
        {"numbers beside the blocks are characters", TOVA_CHARSET_SHIFT_JIS, "<p>&#12354;&#63646;&#63997;",
         "p(\"\x82\xA0\x81@\x81@\")"},
        {"a code between the blocks is no pictogram", TOVA_CHARSET_SHIFT_JIS, "<p>&#63807;", "p(\"\x81@\")"},
        {"a hexadecimal reference is the character it names", TOVA_CHARSET_SHIFT_JIS, "<p>&#xF89F;&#xE63E;",
         "p(\"\x81@\xF8\x9F\")"},
        {"without its semicolon too", TOVA_CHARSET_SHIFT_JIS, "<p>&#63647 x", "p(\"\xF8\x9F x\")"},
        {"in a UTF-8 page the number is the character", TOVA_CHARSET_UTF_8, "<p>&#63647;", "p(\"\x81@\")"},
    });
}

// A reference is the character it names in the page's own set: one that set
// has no form for is dropped, as the same character written out would be,
// and only a reference that names nothing stays as its text.
TEST_F(HTMLTokensTest, AReferenceToACharacterThePagesSetLacksIsDropped)
{
    ExpectBodiesInSets({
        {"a kanji outside EUC-JP", kEUCJP, "<p>a&#x4E02;b", "p(\"ab\")"},
        {"a kana in a Latin-1 page", kLatin1, "<p>a&#x3042;b", "p(\"ab\")"},
        // A Latin-1 page is kept in Latin-1: a named or numbered reference is
        // the same byte as the character written out.
        {"Latin-1 letters in a Latin-1 page", kLatin1, "<p>&eacute;&#233;\xE9&copy;",
         "p(\"\xE9\xE9\xE9\xA9\")"},
        {"a code above U+FFFF in an EUC-JP page", kEUCJP, "<p>a&#x1F600;b", "p(\"ab\")"},
        // Shift_JIS has a stand-in for the characters it lacks, those above
        // U+FFFF too, written out in a UTF-8 page or referred to.
        {"a kanji outside Shift_JIS is its stand-in", kSJIS, "<p>a&#x4E02;b", "p(\"a\x81@b\")"},
        {"a code above U+FFFF in a Shift_JIS page", kSJIS, "<p>a&#x1F600;b&#128512;c", "p(\"a\x81@b\x81@c\")"},
        {"as in a UTF-8 page, written out or referred to", kUTF8, "<p>a\xF0\x9F\x98\x80" "b&#x1F600;c",
         "p(\"a\x81@b\x81@c\")"},
        {"references that name nothing stay", kSJIS, "<p>a&#0;b&bogus;c", "p(\"a&#0;b&bogus;c\")"},
    });
}

TEST_F(HTMLTokensTest, WAPXHTMLIsParsedAsHTMLAndXHTMLAsXHTML)
{
    struct Row {
        int32_t fType;
        bool fXHTML;
        bool fWrite;
    };
    const Row rows[] = {{TOVA_MIMEID_TEXT_HTML, false, true},
                        {TOVA_MIMEID_WAP_XHTML, false, true},
                        {TOVA_MIMEID_XHTML, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fType);
        HTMLParseOptions options;
        options.fType = row.fType;
        Tree("<p>a<br/>b</p>", options);
        EXPECT_EQ((fPage.Parser()->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML) != 0, row.fXHTML);
        EXPECT_EQ((fPage.Doc()->fFlag & TOVA_NETDOC_DOCWRITE_SUPPORTED) != 0, row.fWrite);
        EXPECT_EQ(fPage.Doc()->fFlag & TOVA_NETDOC_HTML_TREE, uint32_t(TOVA_NETDOC_HTML_TREE));
    }
}

TEST_F(HTMLTokensTest, DoctypeDecidesTheDocumentMode)
{
    struct Row {
        const char* fName;
        const char* fDoctype;
        int32_t fMode;  // 0 quirks, 1 almost standards, 2 standards
    };
    const Row rows[] = {
        {"none", "", 0},
        {"4.01 transitional", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", 0},
        {"4.01 transitional with system id",
         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">", 1},
        {"4.01 strict", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", 2},
        {"no quoted strings", "<!DOCTYPE html>", 2},
        {"3.2", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">", 0},
        {"nothing after html", "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">", 0},
        {"html without a version number", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML Draft//EN\">", 2},
        // 4294967300 is 4 once it wraps in 32 bits.
        {"a version too long for a word", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4294967300//EN\">", 0},
        {"xhtml strict", "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">", 2},
        {"xhtml transitional", "<!doctype html public '-//W3C//DTD XHTML 1.0 Transitional//EN'>", 1},
        {"after a start tag", "<p><!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Tree(std::string(row.fDoctype) + "<p>x");
        const uint32_t flags = fPage.Doc()->fOutline.fFlag;
        EXPECT_EQ(fPage.Parser()->fDocMode, row.fMode);
        EXPECT_EQ((flags & TOVA_OUTLINE_QUIRKSMODE) != 0, row.fMode == 0);
        EXPECT_EQ((flags & TOVA_OUTLINE_STANDARDSMODE) != 0, row.fMode == 2);
        EXPECT_EQ((fPage.Parser()->fFlag & TOVA_HTML_PARSER_FLAG_QUIRKS) != 0, row.fMode == 0);
    }
    // The pane can force a mode.
    HTMLParseOptions options;
    options.fOptionWords[13] = 3;
    Tree("<p>x", options);
    EXPECT_EQ(fPage.Parser()->fDocMode, 2);
}

// Declarations before the page never show in it nor stop it: a second
// DOCTYPE (the tree keeps the first one's name), one without its literal, and
// declarations the tokenizer does not know.
TEST_F(HTMLTokensTest, DeclarationsAreNoPartOfThePage)
{
    struct Row {
        const char* fName;
        const char* fHead;
        const char* fDocTypeName;
    };
    const Row rows[] = {
        {"a second DOCTYPE", "<!DOCTYPE html><!DOCTYPE other>", "html"},
        {"SYSTEM without its literal", "<!DOCTYPE html SYSTEM>", "html"},
        {"PUBLIC without its literal", "<!DOCTYPE html PUBLIC>", "html"},
        {"an element declaration", "<!ELEMENT p - O (#PCDATA)>", nullptr},
        {"an entity declaration after the DOCTYPE", "<!DOCTYPE html><!ENTITY copy CDATA \"&#169;\">", "html"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::string tree = Tree(std::string(row.fHead) + "words <b>bold</b>");
        EXPECT_EQ(tree.substr(tree.find("body")), "body(\"words \",b(\"bold\")))");
        const TPageOutline* outline = &fPage.Doc()->fOutline;
        if (row.fDocTypeName) {
            EXPECT_TRUE(TFixedString_IsEqualSS(outline->fDocTypeName, row.fDocTypeName,
                                               int32_t(strlen(row.fDocTypeName))));
        } else {
            EXPECT_EQ(outline->fDocTypeName, tova_handle_nil);
        }
        fPage.Clear();
    }
}

TEST_F(HTMLTokensTest, JapaneseTextAndTitleAreKeptInShiftJISWhateverTheyCameIn)
{
    struct Row {
        int32_t fCharSet;
        const char* fNihon;  // the two kanji of "Japan" in that set
    };
    const Row rows[] = {{TOVA_CHARSET_UTF_8, "\xE6\x97\xA5\xE6\x9C\xAC"},
                        {TOVA_CHARSET_EUC_JP, "\xC6\xFC\xCB\xDC"},
                        {TOVA_CHARSET_SHIFT_JIS, "\x93\xFA\x96\x7B"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fCharSet);
        HTMLParseOptions options;
        options.fCharSet = row.fCharSet;
        const std::string nihon = row.fNihon;
        const std::string tree = Tree("<title>" + nihon + "</title><p>" + nihon + "&#x672C;", options);
        EXPECT_EQ(tree.substr(tree.find("body")), "body(p(\"\x93\xFA\x96\x7B\x96\x7B\")))");
        ASSERT_NE(fPage.Pane()->fTitle, nullptr);
        EXPECT_STREQ(fPage.Pane()->fTitle, "\x93\xFA\x96\x7B");
        fPage.Clear();
    }
}

// Plain ASCII texts are the same bytes in Shift_JIS and are kept as they came;
// texts longer than the parser's room on the stack are converted into a block.
TEST_F(HTMLTokensTest, AsciiAndLongTextsKeepTheirCharactersInShiftJIS)
{
    std::string long_utf8, long_sjis;
    for (int i = 0; i < 300; ++i) {
        long_utf8 += "\xE6\x97\xA5" "a";
        long_sjis += "\x93\xFA" "a";
    }
    const auto marks = [](int n) {
        std::string kept;
        for (int i = 0; i < n; ++i)
            kept += "\x81\x40";
        return kept;
    };
    std::string iso_breaks;
    for (int i = 0; i < 3000; ++i)
        iso_breaks += "\x81\x40 ";
    struct Row {
        const char* fName;
        int32_t fCharSet;
        std::string fText, fKept;
    };
    const Row rows[] = {
        {"ascii from UTF-8", TOVA_CHARSET_UTF_8, "a\\b~c{x}'q'|", "a\\b~c{x}'q'|"},
        {"ascii from EUC-JP", TOVA_CHARSET_EUC_JP, "a\\b~c{x}'q'|", "a\\b~c{x}'q'|"},
        {"ascii then kanji", TOVA_CHARSET_UTF_8, "ab\xE6\x97\xA5", "ab\x93\xFA"},
        {"a long text from UTF-8", TOVA_CHARSET_UTF_8, long_utf8, long_sjis},
        {"a long text from EUC-JP", TOVA_CHARSET_EUC_JP, std::string(600, 'z') + "\xC6\xFC",
         std::string(600, 'z') + "\x93\xFA"},
        // Stray bytes each become a two-byte mark, the most a byte can grow
        // to: around the stack's room the text is converted whole.
        {"stray bytes of UTF-8 filling the stack room", TOVA_CHARSET_UTF_8, std::string(256, '\xFF'), marks(256)},
        {"stray bytes of UTF-8 past the stack room", TOVA_CHARSET_UTF_8, std::string(257, '\xFF'), marks(257)},
        // Each one-byte character inside a two-byte run gets a mark before it:
        // three bytes kept for every byte that came (the tree shows the break
        // as a space).
        {"line breaks inside a two-byte run of ISO-2022-JP", TOVA_CHARSET_ISO_2022_JP,
         "\x1B$BF|" + std::string(3000, '\n') + "F|\x1B(B", "\x93\xFA" + iso_breaks + "\x93\xFA"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        HTMLParseOptions options;
        options.fCharSet = row.fCharSet;
        const std::string tree = Tree("<p>" + row.fText, options);
        EXPECT_EQ(tree.substr(tree.find("body")), "body(p(\"" + row.fKept + "\")))");
        fPage.Clear();
    }
}

TEST_F(HTMLTokensTest, AMetaCharsetRestartsTheParseOnce)
{
    // Past the sniffer's window, so that only the parser sees the declarations.
    const std::string padding = "<!--" + std::string(5000, '-') + "-->";
    HTMLParseOptions options;
    options.fCharSet = -1;
    const std::string html = padding +
                             "<meta http-equiv=Content-Type content=\"text/html; charset=iso-8859-1\">"
                             "<meta http-equiv=Content-Type content=\"text/html; charset=euc-jp\">"
                             "<p>caf\xE9";
    ASSERT_TRUE(fPage.Parse(html, options));
    EXPECT_EQ(fPage.Parser()->fBase.fCharSetState.fCharSet, TOVA_CHARSET_ISO_8859_1);
    EXPECT_NE(fPage.Parser()->fFlag & TOVA_HTML_PARSER_FLAG_CHARSETFIXED, 0u);
    const std::string tree = fPage.Dump(false);
    EXPECT_EQ(tree.substr(tree.find("body")), "body(p(\"caf\xE9\")))");
    EXPECT_EQ(tree.find("<!--"), tree.rfind("<!--")) << "the tree was built once more from the start, not twice";
}

// A page in UTF-16 is a page of its characters: the same tree as the page in
// UTF-8, with its mark or without (told by the header or seen in the bytes),
// whole or in pieces that cut its units, and also where the parse reads part
// of it again (a title left open).
TEST_F(HTMLTokensTest, AUTF16PageIsTheSamePageAsInUTF8)
{
    const std::u16string page = u"<title>\u65E5</title><p id=x>a\u672C<b>b</b>\U0001F600 &#x65E5;";
    const std::string page8 = "<title>\xE6\x97\xA5</title><p id=x>a\xE6\x9C\xAC<b>b</b>\xF0\x9F\x98\x80 &#x65E5;";
    const std::u16string open_title = u"<title>t\u65E5<p>x<b>y</b>";
    const std::string open_title8 = "<title>t\xE6\x97\xA5<p>x<b>y</b>";
    struct Row {
        const char* fName;
        std::u16string_view fPage;
        const std::string& fPage8;
        bool fBig, fMark;
        int32_t fHeaderCharSet;
        size_t fPiece;
    };
    const Row rows[] = {
        {"little-endian with its mark", page, page8, false, true, -1, 0},
        {"big-endian with its mark, in pieces of 3 bytes", page, page8, true, true, -1, 3},
        {"little-endian told by the header", page, page8, false, false, TOVA_CHARSET_UTF_16LE, 0},
        {"big-endian seen in the bytes, in pieces of 5 bytes", page, page8, true, false, -1, 5},
        {"a title left open, in pieces of 7 bytes", open_title, open_title8, false, true, -1, 7},
        // A piece may hold less than one unit: nothing converts until its other byte comes.
        {"little-endian with its mark, a byte at a time", page, page8, false, true, -1, 1},
        {"big-endian told by the header, a byte at a time", page, page8, true, false, TOVA_CHARSET_UTF_16BE, 1},
        {"a title left open, in pieces of 2 bytes", open_title, open_title8, true, true, -1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        HTMLParseOptions utf8;
        utf8.fCharSet = TOVA_CHARSET_UTF_8;
        ASSERT_TRUE(fPage.Parse(row.fPage8, utf8));
        const std::string expected = fPage.Dump();
        const std::string title = fPage.Pane()->fTitle ? fPage.Pane()->fTitle : "";
        HTMLParseOptions wide;
        wide.fHeaderCharSet = row.fHeaderCharSet;
        wide.fPiece = row.fPiece;
        ASSERT_TRUE(fPage.Parse(TovaUTF16Bytes(row.fPage, row.fBig, row.fMark), wide));
        EXPECT_EQ(fPage.Parser()->fBase.fCharSetState.fCharSet,
                  row.fBig ? TOVA_CHARSET_UTF_16BE : TOVA_CHARSET_UTF_16LE);
        EXPECT_EQ(fPage.Dump(), expected);
        EXPECT_EQ(fPage.Pane()->fTitle ? fPage.Pane()->fTitle : "", title);
        fPage.Clear();
    }
}


// A page in ISO-2022-JP is the page of its characters in Shift_JIS: the bytes
// of a two-byte run are no markup ('"' and '<' among them), whether the set is
// told by the header, a meta or the sniffer, whole or in pieces that cut its
// escape sequences, and also when the page ends inside a run.
TEST_F(HTMLTokensTest, AnISO2022JPPageIsTheSamePageAsInShiftJIS)
{
    // "/z/" a, the kanji of "day" and of "book" (JIS 24 22, 46 7C, 4B 5C) and
    // the long-vowel mark (21 3C): their JIS bytes hold '"', '|', '\' and '<'.
    const std::string jis_body = "<p id=x><a href=\"/z/\x1B$B$\"\x1B(B\">\x1B$BF|K\\!<\x1B(B</a>b";
    const std::string sjis_body = "<p id=x><a href=\"/z/\x82\xA0\">\x93\xFA\x96\x7B\x81[</a>b";
    const std::string meta = "<meta http-equiv=Content-Type content=\"text/html; charset=ISO-2022-JP\">";
    const std::string cut_jis = "<p>a\x1B$BF|K\\";
    const std::string cut_sjis = "<p>a\x93\xFA\x96\x7B";
    std::string long_jis = "<p>\x1B$B", long_sjis = "<p>";
    for (int i = 0; i < 40000; ++i) {
        long_jis += "F|";
        long_sjis += "\x93\xFA";
    }
    long_jis += "\x1B(B";
    struct Row {
        const char* fName;
        std::string fJIS, fShiftJIS;
        int32_t fCharSet, fHeaderCharSet;
        size_t fPiece;
    };
    const Row rows[] = {
        {"told by the header", jis_body, sjis_body, -1, TOVA_CHARSET_ISO_2022_JP, 0},
        {"told by a meta", meta + jis_body, meta + sjis_body, -1, -1, 0},
        {"told by the header, a byte at a time", jis_body, sjis_body, -1, TOVA_CHARSET_ISO_2022_JP, 1},
        {"told by a meta, in pieces of 3 bytes", meta + jis_body, meta + sjis_body, -1, -1, 3},
        {"arriving in it", jis_body, sjis_body, TOVA_CHARSET_ISO_2022_JP, -1, 0},
        {"ending inside a run", cut_jis, cut_sjis, TOVA_CHARSET_ISO_2022_JP, -1, 0},
        {"ending inside a run, in pieces of 2 bytes", cut_jis, cut_sjis, TOVA_CHARSET_ISO_2022_JP, -1, 2},
        {"a run longer than the parser reads at once", long_jis, long_sjis, TOVA_CHARSET_ISO_2022_JP, -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        HTMLParseOptions sjis;
        sjis.fCharSet = TOVA_CHARSET_SHIFT_JIS;
        ASSERT_TRUE(fPage.Parse(row.fShiftJIS, sjis));
        const std::string expected = fPage.Dump();
        HTMLParseOptions jis;
        jis.fCharSet = row.fCharSet;
        jis.fHeaderCharSet = row.fHeaderCharSet;
        jis.fPiece = row.fPiece;
        ASSERT_TRUE(fPage.Parse(row.fJIS, jis));
        EXPECT_EQ(fPage.Parser()->fBase.fCharSetState.fCharSet, TOVA_CHARSET_ISO_2022_JP);
        EXPECT_EQ(fPage.Dump(), expected);
        fPage.Clear();
    }
}


// Empty, repeated, long and unended escapes and a lone byte of a run make the
// same page however the page is cut: a run read again from its escape marked
// a repeated designation, an escape of many intermediates or one of a set the
// handset lacks otherwise than the whole page did.
TEST_F(HTMLTokensTest, ADamagedISO2022JPPageIsTheSameInPieces)
{
    const std::string bodies[] = {
        "<title>x\x1B$B0!\x1B$",
        "<p>a\x1B$B\x1B(Bb",
        "<p>\x1B$B0!\x1B$B0\"\x1B(Bc",
        "<p>\x1B$B0!0\x1B(Bq",
        "<p>\x1B$B0!0",
        "<p>a\x1B$B",
        "<p>x\x1B$((((B0!\x1B(B",
        "<p>\x1B$B0!\x1B(B\x1B(Bz",
        "<p>\x1B(B\x1B$B0!",
        "<p>\x1B$B0!\x1B$(D0!\x1B(B",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        HTMLParseOptions jis;
        jis.fCharSet = TOVA_CHARSET_ISO_2022_JP;
        ASSERT_TRUE(fPage.Parse(body, jis));
        const std::string whole = fPage.Dump();
        fPage.Clear();
        for (size_t piece : {1, 2, 3, 5}) {
            jis.fPiece = piece;
            ASSERT_TRUE(fPage.Parse(body, jis));
            EXPECT_EQ(fPage.Dump(), whole) << "pieces of " << piece;
            fPage.Clear();
        }
    }
}

// Comment openings that never close are a script's text, tags between them
// too; a large script of them is read in one pass, not one pass over the rest
// of it per opening.
TEST_F(HTMLTokensTest, AScriptOfUnclosedCommentsIsItsText)
{
    std::string source;
    while (source.size() < 1000000)
        source += "a<!--<b>";
    HTMLParseOptions options;
    options.fCharSet = TOVA_CHARSET_UTF_8;
    ASSERT_TRUE(fPage.Parse("<script>" + source, options));
    const std::string tree = fPage.Dump(false);
    EXPECT_EQ(tree.find("script(\"" + source + "\")"), tree.find("script(")) << tree.substr(0, 80);
}

}  // namespace

// The parser takes a large page in read steps: its own copy of the input
// stays a few steps long, so a page about half as large as the tank is
// parsed instead of failing on a copy of itself before any of it is read.
TEST_F(HTMLTokensTest, ALargePageIsTakenInStepsNotCopiedWhole)
{
    std::string html = "<html><body>";
    for (int i = 0; html.size() < (1u << 20); ++i)
        html += "<p>para " + std::to_string(i) + " lorem ipsum dolor sit amet</p>\n";
    html += "<p>END</p></body></html>";
    struct Watch {
        HTMLParseHarness* fPage;
        int32_t fLargest = 0;
    } watch{&fPage};
    HTMLParseOptions options;
    options.fCharSet = TOVA_CHARSET_UTF_8;
    options.fScriptUser = &watch;
    options.fAfterSlice = [](void* user) {
        auto* w = static_cast<Watch*>(user);
        const TTextHTMLParser* parser = w->fPage->Parser();
        if (parser->fPending)
            w->fLargest = std::max(w->fLargest, tova_std_vhandle_size(parser->fPending));
    };
    ASSERT_TRUE(fPage.Parse(html, options));
    EXPECT_GT(watch.fLargest, 0);
    EXPECT_LE(watch.fLargest, 4 * 65536);
    const std::string tree = fPage.Dump();
    EXPECT_EQ(tree.substr(tree.size() - 10), "p(\"END\")))");
}

// A long token arriving a byte at a time: the tree is the whole arrival's, and
// what the token makes is in it after the very piece whose byte ends it (a
// text's next markup, a tag's '>', a comment's "-->"), however many pieces of
// it came before with nothing in them to end it.
TEST_F(HTMLTokensTest, ALongTokenInPiecesIsMadeByThePieceThatEndsIt)
{
    const std::string words(300, 'w');
    struct Row {
        const char* fName;
        std::string fHead;   // the markup before the piece that makes fShows
        const char* fTail;   // from that piece on
        std::string fShows;  // in the tree from that piece on ("": the tree alone is compared)
    };
    const Row rows[] = {
        {"text before a tag", "<p>" + words, "<b>x</b></p>", words + "\""},
        {"text of lines before a reference", "<p>a\n" + words + "\nb" + words, "&amp;c</p>", "b" + words},
        {"text with a CR", "<p>" + words + "\r" + words, "<i>y</i></p>", words + "\""},
        {"quoted value", "<p><a href=\"/" + words + "?q=1'x\"", ">a</a></p>", "a["},
        {"single-quoted value", "<p><a title='" + words + "\"y\"" + words + "'", ">a</a></p>", "a["},
        {"unquoted value", "<p><a href=" + words, ">a</a></p>", "a["},
        {"many attributes", "<p><span a=1 b='2' c=\"" + words + "\" d" + words, ">s</span></p>", "span["},
        {"comment with dashes", "<p><!-- " + words + " - -x- " + words + "--", ">t</p>", "<!--"},
        {"end tag", "<p>t</p a" + words, "><i>v</i>", ""},
        {"raw text read as text", "<p><xmp>a < b && " + words, "</xmp></p>", words + "\""},
        // Longer than the parser takes in at one step.
        {"value of 70,000 bytes", "<p><a href=\"/" + std::string(70000, 'v') + "\"", ">a</a></p>", "a["},
        {"text of 70,000 bytes", "<p>" + std::string(70000, 't'), "<b>x</b></p>", "ttt\""},
    };
    // Pieces of two and three bytes put the ending byte beside the one before
    // it in some piece: a step must see every byte of what came.
    for (const Row& row : rows) {
        for (const size_t piece : {1, 2, 3}) {
            SCOPED_TRACE(std::string(row.fName) + ", pieces of " + std::to_string(piece));
            const std::string html = "<html><body>" + row.fHead + row.fTail + "</body></html>";
            const std::string whole = Tree(html);
            ASSERT_NE(whole.find(row.fShows), std::string::npos);
            const size_t tail_at = std::string("<html><body>").size() + row.fHead.size();
            const int32_t shows_at = row.fShows.empty() ? 1 : int32_t(tail_at / piece + 1);
            struct Watch {
                HTMLParseHarness* fPage;
                const std::string* fShows;
                int32_t fSlice = 0;
                int32_t fFirst = -1;
            } watch{&fPage, &row.fShows};
            HTMLParseOptions options;
            options.fCharSet = TOVA_CHARSET_UTF_8;
            options.fPiece = piece;
            options.fScriptUser = &watch;
            options.fAfterSlice = [](void* user) {
                auto* w = static_cast<Watch*>(user);
                ++w->fSlice;
                if (w->fFirst < 0 && w->fPage->Dump().find(*w->fShows) != std::string::npos)
                    w->fFirst = w->fSlice;
            };
            EXPECT_EQ(Tree(html, options), whole);
            EXPECT_EQ(watch.fFirst, shows_at);
        }
    }
}
