// Text link finder: the spans found in texts, the URLs they make, the limits,
// the phone schemes, the single-text checks and bad input.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_linkfinder.h"

namespace {

class LinkFinderTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        TLinkFinder_Setup(&fFinder);
        ASSERT_EQ(TLinkFinder_NewReader(&fReader, &fFinder), 1);
    }
    void TearDown() override
    {
        TLinkFinder_DeleteReader(fReader);
        TLinkFinder_Tidy(&fFinder);
        TovaTankTest::TearDown();
    }
    // "kind offset+length url" of every span, in order.
    std::vector<std::string> Find(const std::string& text, int32_t charset = TOVA_CHARSET_SHIFT_JIS,
                                  int32_t kinds = kLinkKind_All)
    {
        return FindIn(text.data(), int32_t(text.size()), charset, kinds);
    }
    // The same over the first `size` bytes of a longer buffer.
    std::vector<std::string> FindIn(const char* text, int32_t size, int32_t charset = TOVA_CHARSET_SHIFT_JIS,
                                    int32_t kinds = kLinkKind_All)
    {
        std::vector<std::string> found;
        EXPECT_EQ(TLinkFinder_ResetReader(fReader, text, size, charset, kinds), 0);
        TLinkSpan span;
        int32_t r;
        while ((r = TLinkFinder_ReadSpan(fReader, &span)) == 1) {
            EXPECT_EQ(span.fStart, text + span.fOffset);
            EXPECT_LE(span.fOffset + span.fLength, size);
            char url[64];
            const int32_t n = TLinkFinder_MakeURL(&span, url, int32_t(sizeof url));
            found.push_back(std::to_string(span.fKind) + " " + std::to_string(span.fOffset) + "+" +
                            std::to_string(span.fLength) + " " + std::string(url, n < 64 ? n : 64));
        }
        EXPECT_EQ(r, 0);
        return found;
    }
    TLinkFinder fFinder;
    TLinkReader* fReader = nullptr;
};

TEST_F(LinkFinderTest, FindsLinksInText)
{
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> spans;
    };
    const Row rows[] = {
        {"plain url", "see http://ex.com/a?b=1 now", {"1 4+19 http://ex.com/a?b=1"}},
        {"www gets http", "at www.ex.jp.", {"1 3+9 http://www.ex.jp"}},
        {"trailing punctuation", "(https://ex.com/x), ok!", {"1 1+16 https://ex.com/x"}},
        {"balanced bracket kept", "http://ex.com/a_(b)", {"1 0+19 http://ex.com/a_(b)"}},
        {"scheme without host", "http://. and www.", {}},
        {"inside a word", "xhttp://ex.com abc@", {}},
        {"mail", "to a.b+c@mail.ex.com.", {"4 3+17 mailto:a.b+c@mail.ex.com"}},
        {"mail needs a dot", "a@localhost", {}},
        {"mail with scheme", "mailto:x@ex.jp", {"4 0+14 mailto:x@ex.jp"}},
        {"phone hyphens", "call 090-1234-5678.", {"2 5+13 tel:090-1234-5678"}},
        {"phone ten digits", "0312345678", {"2 0+10 tel:0312345678"}},
        {"phone nine digits", "031234567", {}},
        {"phone international", "+81-3-1234-5678", {"2 0+15 tel:+81-3-1234-5678"}},
        {"phone runs into word", "0312345678x", {}},
        {"phone too many digits", "0123456789012345", {}},
        {"star code", "*1234 #123", {"2 0+5 tel:*1234"}},
        {"tel scheme", "tel:117", {"2 0+7 tel:117"}},
        {"tel scheme and one digit", "tel:1", {"2 0+5 tel:1"}},
        {"a colon is no scheme", "x :117", {}},
        {"several", "www.a.jp x@y.jp 0312345678",
         {"1 0+8 http://www.a.jp", "4 9+6 mailto:x@y.jp", "2 16+10 tel:0312345678"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Find(row.text), row.spans);
    }
}

TEST_F(LinkFinderTest, EnabledKindsOnly)
{
    EXPECT_EQ(Find("www.a.jp x@y.jp", TOVA_CHARSET_SHIFT_JIS, kLinkKind_Mail),
              std::vector<std::string>{"4 9+6 mailto:x@y.jp"});
}

TEST_F(LinkFinderTest, LimitsDropLongSpansWhole)
{
    // URL limit 12: the 14-byte URL goes and nothing of its tail is found; 0 keeps a limit.
    TLinkFinder_SetLimits(fReader, 12, 0, 0, 0);
    EXPECT_EQ(Find("http://ab.jp http://abcd.jp"), std::vector<std::string>{"1 0+12 http://ab.jp"});
    EXPECT_EQ(fReader->fLimits[kLinkLimit_Phone], 32);
    // At most two spans are read from one text.
    TLinkFinder_SetLimits(fReader, 0, 0, 0, 2);
    EXPECT_EQ(Find("a@b.jp c@d.jp e@f.jp").size(), 2u);
    TLinkFinder_SetPair(fReader, 3, 0x81, 0x40);
    TLinkFinder_SetPair(fReader, 4, 0x82, 0x41);  // no such pair: ignored
    EXPECT_EQ(fReader->fPairs[3][0], 0x81);
    EXPECT_EQ(fReader->fPairs[3][1], 0x40);
}

TEST_F(LinkFinderTest, MultiByteTextIsSteppedOverWhole)
{
    // The Shift_JIS character 0x82 0x77 has an ASCII trail byte ('w'), which
    // must not become the start of the link after it.
    EXPECT_EQ(Find("\x82wwww.ex.jp"), std::vector<std::string>{"1 2+9 http://www.ex.jp"});
    // A link right after a double-byte character, and a lone lead byte at the end.
    EXPECT_EQ(Find("\x88\xC0http://ex.jp\x88"), std::vector<std::string>{"1 2+12 http://ex.jp"});
    // Broken UTF-8 sequences count as single bytes and end a span.
    EXPECT_EQ(Find("\xE3\x81http://ex.jp\xC3", TOVA_CHARSET_UTF_8),
              std::vector<std::string>{"1 2+12 http://ex.jp"});
    EXPECT_EQ(Find("\xE3\x81\x82x@ex.jp", TOVA_CHARSET_UTF_8), std::vector<std::string>{"4 3+7 mailto:x@ex.jp"});
}

TEST_F(LinkFinderTest, LongTextAndBadArguments)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "x@ex.jp \x82\x60 ";
    text += std::string(5000, 'h');
    text += "http://" + std::string(5000, 'a');
    EXPECT_EQ(Find(text).size(), 3000u);
    EXPECT_EQ(TLinkFinder_ResetReader(fReader, nullptr, 4, TOVA_CHARSET_UTF_8, kLinkKind_All), -1);
    EXPECT_EQ(TLinkFinder_ResetReader(fReader, "abc", -1, TOVA_CHARSET_UTF_8, kLinkKind_All), -1);
    EXPECT_EQ(TLinkFinder_IsURL(fReader, nullptr, 0), -1);
    // The phone check goes on to split the text, which no text cannot be.
    EXPECT_EQ(TLinkFinder_IsPhone(fReader, nullptr, 4), -8);
    EXPECT_EQ(TLinkFinder_IsPhone(fReader, "0312345678", -1), -8);
    for (auto check : {TLinkFinder_IsURL, TLinkFinder_IsPhone, TLinkFinder_IsMail})
        EXPECT_EQ(check(nullptr, "0312345678", 10), -1) << "no reader";
}

TEST_F(LinkFinderTest, LongRunsAreScannedOnce)
{
    // Runs that start a span at every character but are no link in the end:
    // each must be read once, not again from each of its characters.
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"dial codes into a word", std::string(4000000, '*') + "x"},
        {"dial codes and digits into a word", [] {
             std::string s;
             for (int i = 0; i < 2000000; ++i)
                 s += "#1";
             return s + "x";
         }()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Find(row.text + " *1234"), std::vector<std::string>{"2 " + std::to_string(row.text.size() + 1) +
                                                                      "+5 tel:*1234"});
    }
}

TEST_F(LinkFinderTest, MemoryShortageEndsTheReadCleanly)
{
    // The phone check's own rules never stand in for a read that found no memory.
    for (auto check : {TLinkFinder_IsMail, TLinkFinder_IsPhone}) {
        const char* text = check == TLinkFinder_IsMail ? "x@ex.jp" : "0312345678";
        // A new reader, whose span list has no room yet.
        TLinkFinder_DeleteReader(fReader);
        ASSERT_EQ(TLinkFinder_NewReader(&fReader, &fFinder), 1);
        int32_t r = 0;
        const int failures = TovaFailEachAllocation(
            [&] { return (r = check(fReader, text, int32_t(std::strlen(text)))) == 0; }, [&] { EXPECT_EQ(r, -6); });
        EXPECT_GE(failures, 1);
    }
}

TEST_F(LinkFinderTest, SpansEndWithTheTextGiven)
{
    // The bytes after the given length would carry each span on: none may be read.
    struct Row {
        const char* name;
        std::string buffer;
        int32_t length;
        std::vector<std::string> spans;
    };
    const Row rows[] = {
        {"service code", "*12345", 5, {"2 0+5 tel:*1234"}},
        {"number", "03123456789", 10, {"2 0+10 tel:0312345678"}},
        {"url", "http://ex.jp/ab", 13, {"1 0+13 http://ex.jp/"}},
        {"mail", "a@ex.jpn", 7, {"4 0+7 mailto:a@ex.jp"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FindIn(row.buffer.data(), row.length), row.spans);
    }
}

TEST_F(LinkFinderTest, SingleTextChecks)
{
    EXPECT_EQ(TLinkFinder_AddPhoneScheme(&fFinder, "tel-av:"), 1);
    struct Row {
        const char* name;
        int32_t (*check)(TLinkReader*, const char*, int32_t);
        std::string text;
        int32_t result;
    };
    const Row rows[] = {
        {"url whole", TLinkFinder_IsURL, "http://ex.jp/a", 0},
        {"url and words", TLinkFinder_IsURL, "http://ex.jp/a and more", -8},
        {"url empty", TLinkFinder_IsURL, "", -8},
        {"mail whole", TLinkFinder_IsMail, "a@ex.jp", 0},
        {"mail with dot after", TLinkFinder_IsMail, "a@ex.jp.", -8},
        {"phone taken whole", TLinkFinder_IsPhone, "090-1234-5678", 0},
        {"phone 0 with 10 characters", TLinkFinder_IsPhone, "03 1234 56", 0},
        {"phone 0 with 9 characters", TLinkFinder_IsPhone, "03 1234 5", -8},
        {"phone star 5", TLinkFinder_IsPhone, "*12 3", 0},
        {"phone star 4", TLinkFinder_IsPhone, "#1 2", -8},
        {"phone letters", TLinkFinder_IsPhone, "0abcdefghij", -8},
        {"phone over 26", TLinkFinder_IsPhone, "0 1 2 3 4 5 6 7 8 9 0 1 2 3", -8},
        {"tel link", TLinkFinder_IsPhone, "tel:03 1234 5678", 0},
        {"tel-av link", TLinkFinder_IsPhone, "tel-av:03 1234 5678", 0},
        {"other scheme", TLinkFinder_IsPhone, "http:0312345678", -8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.check(fReader, row.text.data(), int32_t(row.text.size())), row.result);
    }
}

TEST_F(LinkFinderTest, PhoneSchemesAndTelCheck)
{
    EXPECT_EQ(TLinkFinder_AddPhoneScheme(&fFinder, "tel-av:"), 1);
    EXPECT_EQ(TLinkFinder_AddPhoneScheme(&fFinder, "TEL-AV:"), 1);
    EXPECT_EQ(fFinder.fPhoneSchemeCount, 1);
    EXPECT_EQ(Find("tel-av:117 callto:117"), std::vector<std::string>{"2 0+10 tel-av:117"});
    EXPECT_EQ(Find("tel-av:1"), std::vector<std::string>{"2 0+8 tel-av:1"});
    EXPECT_EQ(TLinkFinder_AddPhoneScheme(&fFinder, ":"), 0);
    EXPECT_EQ(TLinkFinder_AddPhoneScheme(&fFinder, "tel"), 0);
    EXPECT_EQ(TLinkFinder_AddPhoneScheme(&fFinder, "abcdefghijklmnopq:"), 0);
    EXPECT_EQ(TLinkFinder_AddPhoneScheme(&fFinder, "abcdefghijklmnop:"), 1);
    for (char c = 'a'; fFinder.fPhoneSchemeCount < kLinkFinder_PhoneSchemeCapacity; ++c) {
        const char scheme[] = {'s', c, ':', 0};
        EXPECT_EQ(TLinkFinder_AddPhoneScheme(&fFinder, scheme), 1);
    }
    EXPECT_EQ(TLinkFinder_AddPhoneScheme(&fFinder, "more:"), 0);
    // A given phone-link check decides for scheme links the scanner did not take whole.
    TLinkFinder_SetTelCheck(&fFinder, [](const char*, int32_t, tova_bool allow_av) -> tova_bool { return allow_av; });
    EXPECT_EQ(TLinkFinder_IsPhone(fReader, "tel:1 2", 7), 0);
    // A scheme of the finder's own may start inside a run of service-code characters.
    TLinkFinder_Tidy(&fFinder);
    TLinkFinder_Setup(&fFinder);
    EXPECT_EQ(TLinkFinder_AddPhoneScheme(&fFinder, "#av:"), 1);
    EXPECT_EQ(Find("*#av:117"), std::vector<std::string>{"2 1+7 tel:#av:117"});
    // And a scheme that gave no link says nothing of the service codes after its first character.
    EXPECT_EQ(TLinkFinder_AddPhoneScheme(&fFinder, "*#####:"), 1);
    EXPECT_EQ(Find("*#####:x"), std::vector<std::string>{"2 1+5 tel:#####"});
}

TEST_F(LinkFinderTest, OperatorSpansPassTheirCheck)
{
    // An operator scanner that takes "#op"; its check keeps only spans after the first.
    int32_t seen = 0;
    TLinkFinder_SetOperatorScanner(
        &fFinder, kLinkKind_OperatorA,
        [](const TLinkReader*, const char* at, const char* end) -> int32_t {
            return end - at >= 3 && at[0] == '!' && at[1] == 'o' && at[2] == 'p' ? 3 : 0;
        },
        [](void* user, const char*, int32_t) -> tova_bool { return ++*static_cast<int32_t*>(user) > 1; }, &seen);
    EXPECT_EQ(Find("!op !op"), std::vector<std::string>{"8 4+3 !op"});
    EXPECT_EQ(seen, 2);
}

}  // namespace
