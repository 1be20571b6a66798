// The plain-text parser bound to a content: the page skeleton with the text
// and its recognised links under `pre`, however the content arrives.
#include <gtest/gtest.h>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/netdoc/tova_plaintext.h"
#include "xmlparse_support.h"

namespace {

class PlainTextTest : public ParserSettingsTest {
protected:
    void SetUp() override
    {
        ParserSettingsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(NewOutline(&fOutline));
        ASSERT_TRUE(TPlainTextParserClass_Initialize(&fClass, nullptr, &fFormatterClass, nullptr, &fSchema, nullptr));
        UseSettings(&fClass.fBase);
        URLRecognizerClass_Initialize(&fURL);
        PhoneRecognizerClass_Initialize(&fPhone);
        MailRecognizerClass_Initialize(&fMail);
        ASSERT_TRUE(TPlainTextTokenizerClass_SetRecognizer(&fClass.fTokenizerClass, 1, &fURL.fBase, 50));
        ASSERT_TRUE(TPlainTextTokenizerClass_SetRecognizer(&fClass.fTokenizerClass, 3, &fMail.fBase, 50));
        ASSERT_TRUE(TPlainTextTokenizerClass_SetRecognizer(&fClass.fTokenizerClass, 2, &fPhone.fBase, 50));
    }
    void TearDown() override
    {
        TPlainTextParserClass_Finalize(&fClass);
        TPageOutline_Tidy(&fOutline);
        ParserSettingsTest::TearDown();
    }
    // The tree of the text given in pieces of `piece` bytes (0: whole), with progress after each.
    std::string Parse(const std::string& text, int32_t piece, int32_t* out_state, const char* charset = "Shift_JIS")
    {
        // A tree of its own each time: resetting one leaves its items to its owner.
        TPageOutline_Tidy(&fOutline);
        EXPECT_TRUE(NewOutline(&fOutline));
        TContent* content = nullptr;
        // No charset given: the sniffer decides.
        const std::string header =
            std::string("Content-Type: text/plain") + (*charset ? "; charset=" : "") + charset + "\r\n\r\n";
        EXPECT_EQ(NewContentForWriting("http://h/a.txt", TOVA_MIMEID_TEXT_PLAIN, header, &content), TOVA_E_OK);
        TPlainTextParser parser{};
        EXPECT_TRUE(TContentParser_Bind(&parser.fBase, &fClass.fBase, content, nullptr, &fOutline));
        const size_t step = piece > 0 ? size_t(piece) : text.size();
        int32_t state = 0;
        for (size_t at = 0; at < text.size(); at += step) {
            TContent_WriteData(content, text.data() + at, int32_t(std::min(step, text.size() - at)));
            state = TContentParser_Progress(&parser.fBase);
        }
        TContent_EndWrite(content);
        for (int32_t i = 0; i < 100 && (state == 0 || state == 2); ++i)
            state = TContentParser_Progress(&parser.fBase);
        *out_state = state;
        const std::string tree = XMLDumpTree(&fOutline, TPageOutline_Root(&fOutline));
        TContentParser_Unbind(&parser.fBase);
        TContent_Delete(content);
        return tree;
    }
    TPageOutline fOutline;
    TPlainTextParserClass fClass;
    TURLRecognizerClass fURL;
    TPhoneRecognizerClass fPhone;
    TMailRecognizerClass fMail;
};

TEST_F(PlainTextTest, TextAndLinksGoUnderPre)
{
    const std::string text = "Call 03-1234-5678.\nSee http://nexa.jp/a?b=1 or mail taro@nexa.jp\n\x82\xa0 end";
    const std::string tree =
        "<#html >\n"
        "  <#head >\n"
        "  <#body >\n"
        "    <#pre >\n"
        "      \"Call \"\n"
        "      <#a  #href=tel:03-1234-5678>\n"
        "        \"03-1234-5678\"\n"
        "      \".\nSee \"\n"
        "      <#a  #href=http://nexa.jp/a?b=1>\n"
        "        \"http://nexa.jp/a?b=1\"\n"
        "      \" or mail \"\n"
        "      <#a  #href=mailto:taro@nexa.jp>\n"
        "        \"taro@nexa.jp\"\n"
        "      \"\n\x82\xa0 end\"\n";
    // No charset given: the text waits for the sniffer's choice before it is read.
    for (const char* charset : {"Shift_JIS", ""})
    for (int32_t piece : {0, 1, 7}) {
        SCOPED_TRACE(std::string(charset) + " piece " + std::to_string(piece));
        int32_t state = 0;
        EXPECT_EQ(Parse(text, piece, &state, charset), tree);
        EXPECT_EQ(state, 1);
        EXPECT_TRUE(fOutline.fFlag & TOVA_OUTLINE_PARSED);
        EXPECT_EQ(fOutline.fDocKind, 10) << "an HTML document, as the page maker makes it";
    }
}

TEST_F(PlainTextTest, TheTablesHoldEightIds)
{
    // Four handlers and three recognisers are there from the set-up.
    for (int32_t id = 4; id < TOVA_PLAINTEXT_MAX_IDS; ++id)
        EXPECT_TRUE(TPlainTextParser_SetHandler(&fClass.fHandlers, id, nullptr));
    EXPECT_FALSE(TPlainTextParser_SetHandler(&fClass.fHandlers, TOVA_PLAINTEXT_MAX_IDS, nullptr));
    EXPECT_TRUE(TPlainTextParser_SetHandler(&fClass.fHandlers, 7, nullptr)) << "a replaced one needs no room";
    for (int32_t id = 4; id <= TOVA_PLAINTEXT_MAX_IDS; ++id)
        EXPECT_TRUE(TPlainTextTokenizerClass_SetRecognizer(&fClass.fTokenizerClass, id, &fURL.fBase, 1));
    EXPECT_FALSE(TPlainTextTokenizerClass_SetRecognizer(&fClass.fTokenizerClass, 99, &fURL.fBase, 1));
    EXPECT_EQ(fClass.fTokenizerClass.fCount, TOVA_PLAINTEXT_MAX_IDS);
}

TEST_F(PlainTextTest, SchemesAlreadyWrittenAreKeptAndTheLinkLimitHolds)
{
    int32_t state = 0;
    const std::string tree = Parse("tel:0312 mailto:a@b.jp", 0, &state);
    EXPECT_NE(tree.find("#href=tel:0312>"), std::string::npos) << tree;
    EXPECT_NE(tree.find("#href=mailto:a@b.jp>"), std::string::npos) << tree;
    // A number in full-width characters links to its ASCII form.
    const std::string wide = Parse("\x82\x4F\x82\x52\x81\x7C\x82\x50\x82\x51\x82\x52\x82\x53\x81\x7C"
                                   "\x82\x54\x82\x55\x82\x56\x82\x57", 0, &state);
    EXPECT_NE(wide.find("#href=tel:03-1234-5678>"), std::string::npos) << wide;
    const std::string latin = Parse("03-1234-5678", 0, &state, "ISO-8859-1");
    EXPECT_NE(latin.find("#href=tel:03-1234-5678>"), std::string::npos) << latin;
    fClass.fMaxLinks = 1;
    const std::string limited = Parse("http://a.jp/ http://b.jp/", 0, &state);
    EXPECT_NE(limited.find("#href=http://a.jp/"), std::string::npos) << limited;
    EXPECT_EQ(limited.find("#href=http://b.jp/"), std::string::npos) << limited;
    EXPECT_NE(limited.find("\"http://b.jp/\""), std::string::npos) << limited;
}

// A tab of a text file is a blank on the page, as in the pages' own `pre`:
// kept as the byte, it was drawn as the font's box for a missing letter.
TEST_F(PlainTextTest, TabsAreStoredAsSpacesOfTheTabWidth)
{
    int32_t state = 0;
    for (int32_t piece : {0, 1}) {
        SCOPED_TRACE(piece);
        const std::string tree = Parse("a\tb http://nexa.jp/\tc\n\td", piece, &state);
        EXPECT_EQ(tree.find('\t'), std::string::npos) << tree;
        EXPECT_NE(tree.find("\"a b \""), std::string::npos) << tree;
        EXPECT_NE(tree.find("\" c\n d\""), std::string::npos) << tree;
    }
}

// A UTF-8 text file saved with a byte-order mark: the mark is no text, and
// the text after it is all there.
TEST_F(PlainTextTest, AByteOrderMarkIsPassedOverAndTheTextAfterItKept)
{
    int32_t state = 0;
    for (const char* charset : {"UTF-8", ""})
    for (int32_t piece : {0, 1}) {
        SCOPED_TRACE(std::string(charset) + " piece " + std::to_string(piece));
        const std::string tree = Parse("\xEF\xBB\xBF" "ab http://nexa.jp/\n", piece, &state, charset);
        EXPECT_NE(tree.find("      \"ab \"\n"), std::string::npos) << tree;
        EXPECT_NE(tree.find("#href=http://nexa.jp/>"), std::string::npos) << tree;
    }
}

// UTF-16 text reaches the tokenizer and the tree as UTF-8, a unit or a
// pair cut between arrivals waiting for its other bytes.
TEST_F(PlainTextTest, WideTextIsReadAsUTF8)
{
    const std::u16string text = u"a\u65E5 http://nexa.jp/x \U0001F600 \uFF10\uFF13-1234-5678 end";
    int32_t state = 0;
    const std::string expected =
        Parse("a\xE6\x97\xA5 http://nexa.jp/x \xF0\x9F\x98\x80 \xEF\xBC\x90\xEF\xBC\x93-1234-5678 end", 0, &state,
              "UTF-8");
    ASSERT_NE(expected.find("#href=http://nexa.jp/x>"), std::string::npos) << expected;
    ASSERT_NE(expected.find("#href=tel:03-1234-5678>"), std::string::npos) << expected;
    struct Row {
        const char* fCharSet;
        bool fBig, fMark;
    };
    for (const Row row : {Row{"UTF-16LE", false, false}, Row{"UTF-16BE", true, false}, Row{"", false, true},
                          Row{"", true, true}}) {
        for (int32_t piece : {0, 1, 3}) {
            SCOPED_TRACE(std::string(row.fCharSet) + (row.fBig ? " big" : " little") + " piece " +
                         std::to_string(piece));
            EXPECT_EQ(Parse(TovaUTF16Bytes(text, row.fBig, row.fMark), piece, &state, row.fCharSet), expected);
            EXPECT_EQ(state, 1);
        }
    }
    // A unit the content ends in is dropped, not shown as a stray byte.
    const std::string cut = Parse(TovaUTF16Bytes(u"ab", false, false) + "c", 1, &state, "UTF-16LE");
    EXPECT_NE(cut.find("\"ab\"\n"), std::string::npos) << cut;
}

// The tree keeps the page's texts in the archetype set of its language set,
// as the HTML parser does: an EUC-JP text file's words are Shift_JIS there.
TEST_F(PlainTextTest, TextIsKeptInTheArchetypeSet)
{
    int32_t state = 0;
    const std::string tree = Parse("\xC6\xFC\xCB\xDC http://nexa.jp/ \xB8\xEC", 0, &state, "EUC-JP");
    EXPECT_NE(tree.find("\"\x93\xFA\x96\x7B \""), std::string::npos) << tree;
    EXPECT_NE(tree.find("\" \x8C\xEA\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("#href=http://nexa.jp/>"), std::string::npos) << tree;
}

// ISO-2022-JP text is read as Shift_JIS: its two-byte runs use ASCII's
// bytes, so read raw, a run looks like ASCII to the recognisers and a text
// cut inside one loses the escape that shifted it. A run cut between
// arrivals waits for its end; one the content ends in is ended.
TEST_F(PlainTextTest, ISO2022JPTextIsReadAsShiftJIS)
{
    int32_t state = 0;
    const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA \x82\x4F\x82\x52-1234-5678 \x8F\xDA\x82\xB5 http://nexa.jp/x "
                             "\x82\xF0\x81\x75\x8C\xA9\x82\xC4\x81\x76\x82\xA0\n";
    const std::string iso = "\x1B$BF|K\\8l\x1B(B \x1B$B#0#3\x1B(B-1234-5678 \x1B$B>\\$7\x1B(B http://nexa.jp/x "
                            "\x1B$B$r!V8+$F!W$\"\x1B(B\n";
    const std::string expected = Parse(sjis, 0, &state, "Shift_JIS");
    ASSERT_NE(expected.find("#href=tel:03-1234-5678>"), std::string::npos) << expected;
    for (int32_t piece : {0, 1, 4}) {
        SCOPED_TRACE("piece " + std::to_string(piece));
        EXPECT_EQ(Parse(iso, piece, &state, "ISO-2022-JP"), expected);
        EXPECT_EQ(state, 1);
    }
    // The content ends inside a run: what it holds is shown, the run ended.
    const std::string cut = Parse("a \x1B$B$\"$$", 1, &state, "ISO-2022-JP");
    EXPECT_NE(cut.find("\"a \x82\xA0\x82\xA2\""), std::string::npos) << cut;
}

// Empty, repeated, long and unended escapes and a lone byte of a run read
// alike however the text arrives: a run held whole to its end marked a
// repeated designation or an escape of many intermediates otherwise.
TEST_F(PlainTextTest, DamagedISO2022JPTextReadsAlikeInPieces)
{
    int32_t state = 0;
    for (const std::string text : {"a\x1B$B\x1B(Bb", "\x1B$B0!\x1B$B0\"\x1B(Bc", "\x1B$B0!0\x1B(Bq",
                                   "x\x1B$B0!\x1B$", "a\x1B$B", "x\x1B$((((B0!\x1B(B",
                                   "\x1B$B0!\x1B(B\x1B(Bz", "\x1B(B\x1B$B0!", "\x1B$B0!\x1B$(D0!\x1B(B"}) {
        SCOPED_TRACE(text);
        const std::string whole = Parse(text, 0, &state, "ISO-2022-JP");
        for (int32_t piece : {1, 2, 3})
            EXPECT_EQ(Parse(text, piece, &state, "ISO-2022-JP"), whole) << "pieces of " << piece;
    }
}

// Memory running out anywhere in reading a wide text leaves nothing behind,
// and the read fails (3) rather than going on: also where only the end of an
// ISO-2022-JP run, marking an empty one, needs more room.
TEST_F(PlainTextTest, MemoryRunningOutWhileReadingLeavesNothing)
{
    const struct {
        std::string fText;
        const char* fHeader;
    } rows[] = {
        {TovaUTF16Bytes(u"a\u65E5 http://nexa.jp/ b 03-1234-5678", false, true), "Content-Type: text/plain\r\n\r\n"},
        {"\x1B$B", "Content-Type: text/plain; charset=ISO-2022-JP\r\n\r\n"},
    };
    for (const auto& row : rows) {
        const auto read = [&] {
            TPageOutline outline;
            if (!NewOutline(&outline))
                return false;
            TContent* content = nullptr;
            const bool made =
                NewContentForWriting("http://h/a.txt", TOVA_MIMEID_TEXT_PLAIN, row.fHeader, &content) == TOVA_E_OK;
            TPlainTextParser parser{};
            const bool bound = made && TContentParser_Bind(&parser.fBase, &fClass.fBase, content, nullptr, &outline);
            int32_t state = 0;
            if (bound) {
                TContent_WriteData(content, row.fText.data(), int32_t(row.fText.size()));
                TContent_EndWrite(content);
                for (int32_t i = 0; i < 100 && (state == 0 || state == 2); ++i)
                    state = TContentParser_Progress(&parser.fBase);
                EXPECT_TRUE(state == 1 || state == 3) << state;
                TContentParser_Unbind(&parser.fBase);
            }
            if (made)
                TContent_Delete(content);
            TPageOutline_Tidy(&outline);
            return bound && state == 1;
        };
        EXPECT_GT(TovaFailEachAllocation(read, [] {}, [] {}), 5);
    }
}

// While the text still comes, the page maker may read what came but not the
// end of `pre`: it took a pause for the page's end and left out the rest.
TEST_F(PlainTextTest, TheEndOfThePageIsReadableOnlyOnceTheTextEnded)
{
    TContent* content = nullptr;
    ASSERT_EQ(NewContentForWriting("http://h/a.txt", TOVA_MIMEID_TEXT_PLAIN,
                                   "Content-Type: text/plain; charset=Shift_JIS\r\n\r\n", &content),
              TOVA_E_OK);
    TPlainTextParser parser{};
    ASSERT_TRUE(TContentParser_Bind(&parser.fBase, &fClass.fBase, content, nullptr, &fOutline));
    const std::string first = "ab http://nexa.jp/ c";
    TContent_WriteData(content, first.data(), int32_t(first.size()));
    for (int32_t i = 0; i < 5; ++i)
        (void)TContentParser_Progress(&parser.fBase);
    tova_pix item = tova_pix_nil;
    int32_t direction = 0;
    TPageOutline_FirstUnreadable(&fOutline, &item, &direction);
    EXPECT_EQ(item, parser.fPre);
    EXPECT_EQ(direction, TOVA_UP);
    const std::string rest = "d\n";
    TContent_WriteData(content, rest.data(), int32_t(rest.size()));
    TContent_EndWrite(content);
    int32_t state = 0;
    for (int32_t i = 0; i < 100 && (state == 0 || state == 2); ++i)
        state = TContentParser_Progress(&parser.fBase);
    EXPECT_EQ(state, 1);
    TPageOutline_FirstUnreadable(&fOutline, &item, &direction);
    EXPECT_EQ(item, tova_pix_nil) << "the whole tree is readable";
    TContentParser_Unbind(&parser.fBase);
    TContent_Delete(content);
}

// A text file may hold zero bytes: the text after one is shown, with its
// links, however the content arrives.
TEST_F(PlainTextTest, AZeroByteLeavesTheTextAfterIt)
{
    const std::string text("ab\0cd http://nexa.jp/ ef\n", 25);
    int32_t state = 0;
    for (const char* charset : {"ISO-8859-1", "Shift_JIS", ""})
        for (int32_t piece : {0, 1}) {
            SCOPED_TRACE(std::string(charset) + " piece " + std::to_string(piece));
            const std::string tree = Parse(text, piece, &state, charset);
            EXPECT_EQ(state, 1);
            EXPECT_NE(tree.find("#href=http://nexa.jp/>"), std::string::npos) << tree;
            EXPECT_NE(tree.find(" ef\n"), std::string::npos) << tree;
        }
}

}  // namespace
