// The operator's plain-text tokenizers over whole texts and texts cut short,
// and the mailbox parser the mail links are read with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "package/brek/tova_tokenizer_ptext_brek.h"
#include "package/brek/tova_tokenizer_ptext_dtv.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

// Runs the prefix and mail tokenizers over short texts and compares the answer code and the span
// with a table of expected values. Once makes a single TTokenizer_NextToken call with a new
// tokenizer and reader, and Links repeats Once over the rest of a complete text, collecting the
// spans answered with 0. In these tables 0 means a link, 2 plain text and 1 a wait for more input.
// The mailbox tests need no tokenizer: they parse from a TInetMsgScan cursor and check where it
// stops.
struct Classes {
    TURLRecognizerClass fMedia;
    TURLRecognizerClass fPos;
    TMailRecognizerClass fMail;
    // Install prepares a class before a tokenizer is initialised from it. A test that needs a
    // limit or an option writes it into the installed class before its first call of Once or
    // Links.
    Classes()
    {
        TPTextDTVTokenizer_Install(&fMedia);
        TPTextPosTokenizer_Install(&fPos);
        TPTextMailTokenizer_Install(&fMail);
    }
    ~Classes()
    {
        TPTextDTVTokenizer_Tidy(&fMedia);
        TPTextPosTokenizer_Tidy(&fPos);
        TPTextMailTokenizer_Tidy(&fMail);
    }
};

// One answer of a tokenizer over a text: the result and the span as text.
struct Step {
    int32_t fResult;
    std::string fSpan;
    // Byte distance of the span from the start of the text given to Once, or -1 when the answer
    // carried no token.
    int32_t fOffset;
};

// The charset goes to both the tokenizer and the reader. With eof false the text counts as cut
// short, so the tokenizer may ask for more; with eof true it has to settle on what is there.
Step Once(const TTokenizerClass* cls, const std::string& text, bool eof, int32_t charset = TOVA_CHARSET_SHIFT_JIS)
{
    TRecognizerTokenizer tokenizer{};
    EXPECT_TRUE(TTokenizer_Init(&tokenizer.fBase, cls));
    TTokenizer_Reset(&tokenizer.fBase, charset);
    TReaderInput input;
    TReaderInput_Initialize(&input, text.data(), int32_t(text.size()), charset, eof);
    const int32_t r = TTokenizer_NextToken(&tokenizer.fBase, &input);
    Step step{r, {}, -1};
    // Only 0 and 2 come with a token to read. For other answers the span stays empty, which Links
    // treats as a failure.
    if (r == 0 || r == 2) {
        const TTextSlice whole = TTokenizer_CurrentToken(&tokenizer.fBase)->fWhole;
        // The span is copied while the reader still stands, so the Step doesn't depend on the
        // tokenizer, the reader or the text after the return.
        step.fSpan.assign(whole.s, size_t(whole.len));
        step.fOffset = int32_t(whole.s - text.data());
    }
    TReaderInput_Finalize(&input);
    TTokenizer_Tidy(&tokenizer.fBase);
    return step;
}

// The links a tokenizer finds in a complete text, read on as the reader does.
std::vector<std::string> Links(const TTokenizerClass* cls, const std::string& text,
                               int32_t charset = TOVA_CHARSET_SHIFT_JIS)
{
    std::vector<std::string> links;
    size_t at = 0;
    while (at < text.size()) {
        // Each round sees only the suffix from at on, with a new tokenizer that remembers nothing.
        // For "pos:1 and pos:2" the first answer is pos:1 at offset 0, at becomes 5, and the next
        // round reads " and pos:2".
        const Step step = Once(cls, text.substr(at), true, charset);
        if (step.fResult == 0)
            links.push_back(step.fSpan);
        // The text is complete, so a wait is a wrong answer here. An empty span at offset 0 would
        // leave at where it is and repeat the same call forever, hence the break.
        if ((step.fResult != 0 && step.fResult != 2) || step.fSpan.empty()) {
            ADD_FAILURE() << "answer " << step.fResult << " at " << at << " of \"" << text << "\"";
            break;
        }
        // fOffset counts from the suffix, not from the whole text, so it is added to at together
        // with the length of the span.
        at += size_t(step.fOffset) + step.fSpan.size();
    }
    return links;
}

using Strings = std::vector<std::string>;

TEST(PlainTextTokenizers, PrefixSpans)
{
    Classes c;
    // The two prefixes differ in where they end: a quote closes a media span but belongs to a pos
    // span, which runs on to the blank. The trail byte literal is split after \x6d because the
    // escape would otherwise also take in the following e and d as hex digits.
    const struct {
        const char* fName;
        const TTokenizerClass* fClass;
        std::string fText;
        Strings fLinks;
    } rows[] = {
        {"media in capitals", &c.fMedia.fBase, "see MEDIA:ch1/x now", {"MEDIA:ch1/x"}},
        {"media stops at a quote", &c.fMedia.fBase, "<media:a\"b>", {"media:a"}},
        {"pos keeps a quote", &c.fPos.fBase, "pos:a\"b c", {"pos:a\"b"}},
        {"pos in capitals", &c.fPos.fBase, "at POS:35.6,139.7.", {"POS:35.6,139.7."}},
        {"two spans", &c.fPos.fBase, "pos:1 and pos:2", {"pos:1", "pos:2"}},
        {"prefix alone", &c.fMedia.fBase, "media:", {"media:"}},
        {"no prefix", &c.fMedia.fBase, "mmm medium: mediax:", {}},
        {"short tail", &c.fPos.fBase, "map po", {}},
        {"stops at a double-byte character", &c.fMedia.fBase, "media:ab\x82\xa0", {"media:ab"}},
        // A trail byte in the ASCII range is no letter m.
        {"trail byte", &c.fMedia.fBase, "\x83\x6d" "edia:x", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(Links(row.fClass, row.fText), row.fLinks);
    }
}

TEST(PlainTextTokenizers, PrefixWaitsForTheRestOfTheSpan)
{
    Classes c;
    const TTokenizerClass* media = &c.fMedia.fBase;
    // Cut in the prefix: the text before it is plain, the prefix waits.
    EXPECT_EQ(Once(media, "x medi", false).fResult, 2);
    // The plain part in front is handed out at once, so only the four bytes that may begin
    // "media:" are held back.
    EXPECT_EQ(Once(media, "x medi", false).fSpan, "x ");
    // Here the possible prefix starts at the first byte, so there is no plain text to answer with
    // and the tokenizer must wait.
    EXPECT_EQ(Once(media, "medi", false).fResult, 1);
    const Step at_end = Once(media, "medi", true);
    EXPECT_EQ(at_end.fResult, 2);
    EXPECT_EQ(at_end.fSpan, "medi");
    // Cut in the span: it may go on.
    EXPECT_EQ(Once(media, "media:ab", false).fResult, 1);
    // The end of input closes the span just as the blank in the next line does; with the blank
    // there, no end of input is needed.
    EXPECT_EQ(Once(media, "media:ab", true).fResult, 0);
    EXPECT_EQ(Once(media, "media:ab ", false).fResult, 0);
    // No letter at all: plain at once, input or not.
    EXPECT_EQ(Once(media, "abc", false).fSpan, "abc");
    // An empty text that isn't at its end gives neither a link nor plain text, so the answer is a
    // wait.
    EXPECT_EQ(Once(media, "", false).fResult, 1);
    // Cut inside a double-byte character.
    EXPECT_EQ(Once(media, "\x82", false).fResult, 1);
    // 0x82 is a Shift_JIS lead byte. Without its second byte it waits, and at the end of input it
    // is given out as plain text.
    EXPECT_EQ(Once(media, "\x82", true).fResult, 2);
}

TEST(PlainTextTokenizers, MediaSpanLongerThanTheLimitIsPlain)
{
    Classes c;
    // The limit counts the prefix: "media:ab" has 6 + 2 = 8 bytes and is still a link, while
    // "media:abcdef" has 12 and is refused. The refused span joins the plain text before it, so
    // the answer covers 2 + 12 = 14 bytes and stops at the blank.
    c.fMedia.fMaxLength = 8;
    const Step step = Once(&c.fMedia.fBase, "a media:abcdef b", true);
    EXPECT_EQ(step.fResult, 2);
    EXPECT_EQ(step.fSpan, "a media:abcdef");
    EXPECT_EQ(Once(&c.fMedia.fBase, "media:ab", true).fResult, 0);
}

TEST(PlainTextTokenizers, MailLinks)
{
    // A link ends after its last acceptable piece. With x-id unknown, "?subject=Hi&x-id=1&body=b"
    // is cut before the second header, and the valid body after it is lost too. In "?cc=zz&body=b"
    // the first header is already bad, so the question mark goes as well and the bare address
    // remains.
    const struct {
        const char* fName;
        std::string fText;
        uint32_t fOptions;
        Strings fLinks;
    } rows[] = {
        {"bare address", "write to a.b@example.com today", 0, {"a.b@example.com"}},
        {"two headers", "mailto:x@y.jp?subject=Hi&body=See%20you", 0, {"mailto:x@y.jp?subject=Hi&body=See%20you"}},
        {"unknown header ends the span", "mailto:x@y.jp?subject=Hi&x-id=1&body=b", 0, {"mailto:x@y.jp?subject=Hi"}},
        {"unknown header taken", "mailto:x@y.jp?subject=Hi&x-id=1&body=b", TOVA_MAIL_ANY_FIELD,
         {"mailto:x@y.jp?subject=Hi&x-id=1&body=b"}},
        {"address headers", "MailTo:x@y.jp?CC=a@b.c,d@e.f&to=g@h.i", 0, {"MailTo:x@y.jp?CC=a@b.c,d@e.f&to=g@h.i"}},
        {"bad address header", "mailto:x@y.jp?cc=zz&body=b", 0, {"mailto:x@y.jp"}},
        {"headers only", "mailto:?to=a@b.c", 0, {"mailto:?to=a@b.c"}},
        {"glued to a word", "Mail:mailto:x@y.jp", 0, {"mailto:x@y.jp"}},
        {"glued without colon", "seemailto:x@y.jp", 0, {"mailto:x@y.jp"}},
        {"address list", "mailto:a@b.c,d@e.f", 0, {"mailto:a@b.c,d@e.f"}},
        {"question mark without headers", "mailto:a@b.c?", 0, {"mailto:a@b.c"}},
        {"other scheme", "http://host/a:b", 0, {}},
        {"local part alone", "mailto:someone", 0, {}},
        {"ends in an at sign", "someone@", 0, {}},
        {"at sign first", "@mailto:b@c.d", 0, {"mailto:b@c.d"}},
        {"quoted local part", "\"a.b\"@c.d", 0, {"\"a.b\"@c.d"}},
        {"after a double-byte character", "\x82\xa0x@y.z\x82\xa0", 0, {"x@y.z"}},
        {"two links", "a@b.c mailto:d@e.f", 0, {"a@b.c", "mailto:d@e.f"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        // New classes for each row, so that the options of one row don't reach the next.
        Classes c;
        c.fMail.fOptions = row.fOptions;
        EXPECT_EQ(Links(&c.fMail.fBase, row.fText), row.fLinks);
    }
}

TEST(PlainTextTokenizers, MailWaitsForTheEndOfTheWord)
{
    Classes c;
    const TTokenizerClass* mail = &c.fMail.fBase;
    const struct {
        const char* fName;
        std::string fText;
        bool fEOF;
        int32_t fResult;
        std::string fSpan;
    } rows[] = {
        {"address cut", "abc@de", false, 1, ""},
        {"address at the end", "abc@de", true, 0, "abc@de"},
        {"word cut", "abc", false, 1, ""},
        {"word complete", "abc def", false, 2, "abc"},
        {"separators", " \t\r\nabc", false, 2, " \t\r\n"},
        {"header name cut", "mailto:a@b.c?subj", false, 1, ""},
        {"header value cut", "mailto:a@b.c?subject=x", false, 1, ""},
        {"header value complete", "mailto:a@b.c?subject=x ", false, 0, "mailto:a@b.c?subject=x"},
        {"scheme cut", "mailto:", false, 1, ""},
        {"double-byte character cut", "\x82", false, 1, ""},
        {"double-byte character cut at the end", "\x82", true, 2, "\x82"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        const Step step = Once(mail, row.fText, row.fEOF);
        EXPECT_EQ(step.fResult, row.fResult);
        // A waiting answer has no token, so the span column means something only for the other
        // rows.
        if (row.fResult != 1) {
            EXPECT_EQ(step.fSpan, row.fSpan);
        }
    }
}

TEST(PlainTextTokenizers, MailSearchBoundedByTheLimit)
{
    Classes c;
    c.fMail.fMaxLength = 4;
    EXPECT_EQ(Links(&c.fMail.fBase, "abcdef@g.h ab@c.d"), Strings{"ab@c.d"});
}

TEST(PlainTextTokenizers, MailboxParser)
{
    // Answer 0 is a parsed mailbox, 2 a refusal and 1 a text that may go on. In the first row the
    // cursor ends at 3 + 1 + 7 = 11, on the comma after the closing bracket.
    const struct {
        const char* fName;
        std::string fText;
        bool fEOF;
        uint32_t fFlags;
        int32_t fResult;
        std::string fAddress;
        std::string fPhrase;
        int32_t fCursor;  // where the cursor stands after the parse
    } rows[] = {
        {"angle address", "Joe <j@x.y>,", true, 0, 0, "j@x.y", "Joe", 11},
        {"local part", "j", true, 0, 0, "j", "", 1},
        {"local part refused", "j", true, TOVA_PTEXT_MAILBOX_ADDR_ONLY, 2, "", "", 0},
        {"phrase before a bare address", "Joe j@x.y", true, 0, 2, "", "", 0},
        {"phrase, reset to the address", "Joe j@x.y", true, TOVA_PTEXT_MAILBOX_RESET_WORD, 2, "", "", 4},
        {"question mark ends", "j@x.y?s=1", true, TOVA_PTEXT_MAILBOX_ADDR_ONLY, 0, "j@x.y", "", 5},
        {"question mark taken", "j@x.y?s=1", true, TOVA_PTEXT_MAILBOX_URL_CHARS, 0, "j@x.y?s=1", "", 9},
        {"at sign last", "j@", true, TOVA_PTEXT_MAILBOX_ADDR_ONLY, 2, "", "", 0},
        {"cut", "j@x", false, 0, 1, "", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        // The parse starts with the cursor over the whole text and two empty slices for its
        // results.
        TInetMsgScan scan{{row.fText.data(), int32_t(row.fText.size())}, {}, {}};
        EXPECT_EQ(TPTextMailbox_Parse(&scan, row.fEOF, row.fFlags), row.fResult);
        EXPECT_EQ(scan.fCursor.s - row.fText.data(), row.fCursor);
        if (row.fResult == 0) {
            EXPECT_EQ(std::string(scan.fToken.s, size_t(scan.fToken.len)), row.fAddress);
            EXPECT_EQ(std::string(scan.fSecond.s, size_t(scan.fSecond.len)), row.fPhrase);
        }
    }
    // A named string, because the slices in the scan point into its bytes.
    const std::string list = "a@b.c, d@e.f;";
    TInetMsgScan scan{{list.data(), int32_t(list.size())}, {}, {}};
    // A list comes back as one slice from the first mailbox to the last, comma and blank included:
    // 12 of the 13 bytes, without the semicolon.
    EXPECT_EQ(TPTextMailbox_ParseList(&scan, tova_true, TOVA_PTEXT_MAILBOX_ADDR_ONLY), 0);
    EXPECT_EQ(std::string(scan.fToken.s, size_t(scan.fToken.len)), "a@b.c, d@e.f");
}

TEST(PlainTextTokenizers, HeaderKinds)
{
    // The comparison ignores case and takes the whole length: "Subject" is 5, but "subjects", one
    // letter longer, falls to 6 like the empty name. 6 stands for no known header.
    const struct {
        const char* fName;
        int32_t fKind;
    } rows[] = {{"TO", 0}, {"from", 1}, {"Cc", 2}, {"bcc", 3}, {"body", 4}, {"Subject", 5}, {"subjects", 6}, {"", 6}};
    for (const auto& row : rows)
        EXPECT_EQ(TPTextMailTokenizer_HeaderKind(row.fName, int32_t(std::strlen(row.fName))), row.fKind) << row.fName;
}

}  // namespace
