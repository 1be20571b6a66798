// The operator's mailbox scanners and its mail-address recogniser.
#include <string>

#include "package/brek2/package/tova_tokenizer_ptext_brek2.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Table-driven tests feed literal texts to the mailbox scanners and the mail recogniser and
// compare the result code and the slices left behind. In these tables 1 comes only with an
// incomplete text, whose end could still change the answer, while 0 and 2 tell a fitting text from
// one that does not fit. Each scanner row builds a scan of its own, so nothing carries over from
// the text before. The slices point into the row's string, and this helper copies their bytes out
// so that they compare by content.
std::string S(const tova_slice& s) { return std::string(s.s, size_t(s.len)); }

TEST(Tova2Brek2Mailbox, ScansOneMailbox)
{
    struct Row {
        std::string fText;
        bool fComplete;
        uint32_t fFlags;
        int32_t fResult;
        const char* fAddr;
        int32_t fDisplay;
    };
    // The pairs that differ only in flag 8 pin its effect: "js", "js@" and "<js>" are taken under
    // flag 0 and refused under 8, so the flag asks for a domain.
    const Row rows[] = {
        {"a@b.c", true, 0, 0, "a@b.c", 0},
        {"a.b@host rest", true, 0, 0, "a.b@host", 0},
        {"John Smith <js@x.jp>", true, 0, 0, "js@x.jp", 11},
        {"<js@x.jp", true, 0, 2, "", 0},
        {"<js@x.jp", false, 0, 1, "", 0},
        {"<js>", true, 0, 0, "js", 0},
        {"<js>", true, 8, 2, "", 0},
        {"js", true, 0, 0, "js", 0},
        {"js", true, 8, 2, "", 0},
        {"js", false, 0, 1, "", 0},
        {"js@", true, 0, 0, "js@", 0},
        {"js@", true, 8, 2, "", 0},
        {"@b.c", true, 0, 2, "", 0},
        {"John js", true, 0, 2, "", 0},
        {"\"a b\"@c.d", true, 0, 0, "\"a b\"@c.d", 0},
        {"a@[10.0.0.1]", true, 0, 0, "a@[10.0.0.1]", 0},
        {"a@b.", true, 0, 0, "a@b", 0},
        {".a@b.c", true, 0, 0, ".a@b.c", 0},
        {"a@[1.2]", false, 0, 1, "", 0},
        {"<a@[1.2]", false, 0, 1, "", 0},
    };
    for (const Row& r : rows) {
        TBrek2MailScan scan{{r.fText.data(), int32_t(r.fText.size())}, {}, {}, 0};
        // EXPECT lets the rows after a mismatch still run. The address and display length are
        // checked for results 1 and 2 as well, where they must read empty and 0.
        EXPECT_EQ(TBrek2Mailbox_Scan(&scan, r.fComplete, r.fFlags), r.fResult) << r.fText;
        EXPECT_EQ(S(scan.fAddrSpec), r.fAddr) << r.fText;
        EXPECT_EQ(scan.fDisplayLength, r.fDisplay) << r.fText;
    }
}

TEST(Tova2Brek2Mailbox, ScansListsAndDomains)
{
    struct Row {
        std::string fText;
        bool fComplete;
        int32_t fResult;
        const char* fSpan;
    };
    // A separator with no mailbox after it does not void the list: "a@b," and "a@b,@" both give
    // "a@b" with the comma left out. The same "a@b," in an incomplete text gives 1, since another
    // mailbox may follow.
    const Row lists[] = {
        {"a@b,c@d x", true, 0, "a@b,c@d"}, {"a@b,", true, 0, "a@b"}, {"a@b,", false, 1, ""},
        {"a@b,@", true, 0, "a@b"},
        {"<a@b.c>,<d@e.f> x", true, 0, "<a@b.c>,<d@e.f>"},        {"@@", true, 2, ""},
    };
    for (const Row& r : lists) {
        TBrek2MailScan scan{{r.fText.data(), int32_t(r.fText.size())}, {}, {}, 0};
        ASSERT_EQ(TBrek2Mailbox_ScanList(&scan, r.fComplete, 8), r.fResult) << r.fText;
        // The span is left open when more text is needed; for result 2 it must be empty.
        if (r.fResult != 1) {
            EXPECT_EQ(S(scan.fMailbox), r.fSpan) << r.fText;
        }
    }
    // The domain scan starts behind the at sign. It refuses "b." in a complete text, although the
    // mailbox scan above takes "a@b." as "a@b"; callers of the two must not expect the same answer
    // to a trailing full stop.
    const Row domains[] = {{"b.c>", true, 0, "b.c"}, {"b.", true, 2, ""}, {"b", false, 1, ""}, {"[1.2]", true, 0, "[1.2]"}};
    for (const Row& r : domains) {
        TBrek2MailScan scan{{r.fText.data(), int32_t(r.fText.size())}, {}, {}, 0};
        ASSERT_EQ(TBrek2Mailbox_ScanDomain(&scan, r.fComplete, 0), r.fResult) << r.fText;
        if (r.fResult == 0) {
            EXPECT_EQ(S(scan.fAddrSpec), r.fSpan) << r.fText;
        }
        if (r.fResult == 2) {
            EXPECT_EQ(S(scan.fRest), ".") << "left on the full stop";
        }
    }
}

TEST(Tova2Brek2Mailbox, OlderWordRunReadsDottedWordsUpToWhatEndsThem)
{
    struct Row {
        std::string fText;
        bool fComplete;
        int32_t fResult;
        const char* fToken;
        const char* fRest;
    };
    // Result 0 does not promise a token: "@x" and the empty text give 0 with nothing taken. A
    // trailing dot is fine before "@x" but gives 2 at the end of a complete text, and there the
    // token still holds "ab.".
    const Row rows[] = {
        {"ab.cd@x", true, 0, "ab.cd", "@x"},
        {"..ab@x", true, 0, "..ab", "@x"},
        {"ab.", false, 1, "ab.", ""},
        {"ab", false, 1, "", "ab"},
        {"ab", true, 0, "ab", ""},
        {"", false, 0, "", ""},
        {"ab.@x", true, 0, "ab.", "@x"},
        {"ab cd", true, 0, "ab", " cd"},
        {"\"ab", true, 2, "\"", "ab"},
        {"ab.", true, 2, "ab.", ""},
        {"a.\"b c\"", false, 1, "a.\"b c\"", ""},
        {"a.\"b c\"", true, 0, "a.\"b c\"", ""},
        {"@x", true, 0, "", "@x"},
    };
    for (const Row& r : rows) {
        TBrek2MailScan scan{{r.fText.data(), int32_t(r.fText.size())}, {}, {}, 0};
        ASSERT_EQ(TPTextMailTokenizer_ScanDottedWords(&scan, r.fComplete, TOVA_BREK2_MAILBOX_NO_CFWS), r.fResult)
            << r.fText;
        EXPECT_EQ(S(scan.fMailbox), r.fToken) << r.fText;
        EXPECT_EQ(S(scan.fAddrSpec), r.fToken) << r.fText;
        // Token and rest together give back the whole text in every row, also for results 1 and 2,
        // so a caller can tell how far the run got.
        EXPECT_EQ(S(scan.fRest), r.fRest) << r.fText;
    }
}

TEST(Tova2Brek2Mailbox, OlderWordRunServesTheLocalPartsOfTheRecogniser)
{
    TMailAddressRecogniser cls;
    TBrek2MailTokenizer_Initialize(&cls);
    cls.fMaxLength = TOVA_BREK2_MAIL_MAX_TOKEN;
    struct Row {
        std::string fText;
        bool fComplete;
        int32_t fResult;
        const char* fToken;
    };
    const Row rows[] = {
        {"a.b@c.jp is mine", true, 0, "a.b@c.jp"},
        {"..a@c.jp", true, 0, "..a@c.jp"},
        {"mailto:x.y@z.jp?to=c.d@e.f", true, 0, "mailto:x.y@z.jp?to=c.d@e.f"},
        {"a.", false, 1, ""},
    };
    for (const Row& r : rows) {
        // One recogniser serves all rows, so its flags are set again ahead of each call.
        cls.fFlags = TOVA_BREK2_MAIL_DOTTED_WORDS;
        const TBrek2TextWindow window{r.fText.data(), r.fText.data() + r.fText.size(), r.fComplete};
        tova_slice token{nullptr, 0};
        ASSERT_EQ(TBrek2MailTokenizer_Recognize(&cls, &window, &token), r.fResult) << r.fText;
        // An incomplete text such as "a." settles no token, so only the result is checked there.
        if (r.fResult == 0) {
            EXPECT_EQ(S(token), r.fToken) << r.fText;
        }
    }
    // The local-part step takes the word run under its flag: a trailing dot
    // at the end of the text is no word run there, where the master ends on it.
    const std::string text = "ab.";
    TBrek2MailScan older{{text.data(), int32_t(text.size())}, {}, {}, 0};
    // Copied before either scan runs, so both steps start from the same unread text.
    TBrek2MailScan master = older;
    EXPECT_EQ(TBrek2Mailbox_ScanLocalPart(&older, tova_true, TOVA_BREK2_MAILBOX_DOTTED_WORDS), 2);
    EXPECT_EQ(TBrek2Mailbox_ScanLocalPart(&master, tova_true, 0), 0);
    EXPECT_EQ(S(master.fAddrSpec), "ab");
}

TEST(Tova2Brek2Mailbox, RecognisesMailTokensInPlainText)
{
    TMailAddressRecogniser cls;
    TBrek2MailTokenizer_Initialize(&cls);
    cls.fMaxLength = TOVA_BREK2_MAIL_MAX_TOKEN;
    struct Row {
        std::string fText;
        bool fComplete;
        int32_t fOptions;
        int32_t fResult;
        const char* fToken;
    };
    // Option 1 decides whether an unlisted query field stays in the token: "&x=1" is cut off under
    // 0 and kept under 1, while "to" and "body" stay under 0. A field without "=" is dropped with
    // its question mark. With result 2 the token is the run of plain text to step over, as in
    // "abc:def".
    const Row rows[] = {
        {"a@b.jp is mine", true, 0, 0, "a@b.jp"},
        {"a@host", true, 0, 0, "a@host"},
        {"mailto:?subject=Hi there", true, 0, 0, "mailto:?subject=Hi"},
        {"MailTo:a@b.jp?subject=Hi&x=1", true, 0, 0, "MailTo:a@b.jp?subject=Hi"},
        {"mailto:a@b.jp?subject=Hi&x=1", true, 1, 0, "mailto:a@b.jp?subject=Hi&x=1"},
        {"mailto:a@b.jp?to=c@d.e,f@g.h&body=x", true, 0, 0, "mailto:a@b.jp?to=c@d.e,f@g.h&body=x"},
        {"mailto:a@b.jp?subject", true, 0, 0, "mailto:a@b.jp"},
        {"see:mailto:x@y.z", true, 0, 0, "mailto:x@y.z"},
        {"@", true, 0, 2, "@"},
        {"abc:def", true, 0, 2, "abc:def"},
        {"  x", true, 0, 2, "  "},
        {"word", false, 0, 1, ""},
        {"word ", false, 0, 2, "word"},
        {"a@b", false, 0, 1, ""},
        {"mailto:a@b.c?subject", false, 0, 1, ""},
        {"", false, 0, 1, ""},
        {std::string(60, 'a') + "@b.c", true, 0, 2, ""},
    };
    for (const Row& r : rows) {
        cls.fFlags = r.fOptions;
        const TBrek2TextWindow window{r.fText.data(), r.fText.data() + r.fText.size(), r.fComplete};
        tova_slice token{nullptr, 0};
        ASSERT_EQ(TBrek2MailTokenizer_Recognize(&cls, &window, &token), r.fResult) << r.fText;
        // An empty expected token means that its text is not compared, as for the last row of 60 +
        // 4 = 64 bytes, where only the refusal counts.
        if (r.fResult != 1 && *r.fToken) {
            EXPECT_EQ(S(token), r.fToken) << r.fText;
        }
    }
}

}  // namespace
