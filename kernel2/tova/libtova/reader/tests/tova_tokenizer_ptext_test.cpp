// The plain-text tokenizer with the three recognisers as the browser
// registers them, over short texts fed in every split; and the recognisers'
// class set-up.
#include "tova/libtova/reader/tova_tokenizer_ptext.h"

#include <string>
#include <vector>

#include "reader_split_support.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;

namespace {

std::string Str(const tova_slice& s) { return s.s ? std::string(s.s, size_t(s.len)) : std::string(); }

// Registers web addresses as id 1, phone numbers as 2 and mail addresses as 3; the expected
// strings below begin with these ids, and 0 stands for plain text. The three share priority 50, so
// where finds overlap, their positions and lengths decide.
class PlainTextTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        WebAddressRecogniser_Initialize(&fWeb);
        PhoneNumberRecogniser_Initialize(&fPhone);
        ASSERT_TRUE(TPhoneNumberRecogniser_AddScheme(&fPhone, "tel-av:"));
        MailAddressRecogniser_Initialize(&fMail);
        fMail.fFlags = TOVA_MAIL_F_ANY_PARAMETER;
        ASSERT_TRUE(PlainTextTokenizer_Initialize(&fClass));
        ASSERT_TRUE(TPlainTextTokenizer_SetRecogniser(&fClass, 1, &fWeb.fBase, 50));
        ASSERT_TRUE(TPlainTextTokenizer_SetRecogniser(&fClass, 2, &fPhone.fBase, 50));
        ASSERT_TRUE(TPlainTextTokenizer_SetRecogniser(&fClass, 3, &fMail.fBase, 50));
    }
    void TearDown() override
    {
        PlainTextTokenizer_Finalize(&fClass);
        Tova2MemoryTest::TearDown();
    }

    // "id:text" per token, text tokens that follow each other joined.
    std::vector<std::string> Tokens(const std::string& text, const std::vector<size_t>& prefixes,
                                    int32_t charset = TOVA_CHARSET_US_ASCII)
    {
        TTokenizer* tokenizer = TTokenizer_New(&fClass.fBase.fBase);
        EXPECT_NE(tokenizer, nullptr);
        if (tokenizer == nullptr)
            return {};
        std::vector<std::string> out;
        int32_t last = -1;
        const int32_t r = ReadGrowing(tokenizer, text, prefixes, charset, [&](TReaderToken* t) {
            // The number of pieces a text run arrives in depends on the feeding; joining them
            // makes the result comparable between splits. Two links in a row stay two entries,
            // since id 0 is required on both sides.
            if (t->fID == 0 && last == 0)
                out.back() += Str(t->fWhole);
            else
                out.push_back(std::to_string(t->fID) + ":" + Str(t->fWhole));
            last = t->fID;
            return TOVA_SINK_TAKEN;
        });
        EXPECT_EQ(r, TOVA_READER_END);
        TTokenizer_Delete(tokenizer);
        return out;
    }

    void ExpectInEverySplit(const std::string& text, const std::vector<std::string>& tokens,
                            int32_t charset = TOVA_CHARSET_US_ASCII)
    {
        for (const std::vector<size_t>& feeding : FeedingsOf(text)) {
            SCOPED_TRACE(text + " fed at " + (feeding.empty() ? "once" : std::to_string(feeding[0])) + " in " +
                         std::to_string(feeding.size()));
            EXPECT_EQ(Tokens(text, feeding, charset), tokens);
        }
    }

    // The class keeps pointers to these objects' fBase rather than copies, as
    // SetRecogniserReplacesById checks. They must therefore live as long as fClass is in use, and
    // a limit changed after SetUp still reaches tokenizers made later, which LongestAddresses
    // relies on.
    TWebAddressRecogniser fWeb{};
    TPhoneNumberRecogniser fPhone{};
    TMailAddressRecogniser fMail{};
    TPlainTextTokenizerClass fClass{};
};

// Phone cases turn on digit count and separators. 03-1234-5678 has ten digits and is found,
// 03-1234-567 has nine and stays text; after "tel:" three digits are enough, two are not. A run of
// 26 digits is a number, while one of 28 is left whole as text instead of being cut. Two hyphens
// in a row, as in 03--12345678, spoil the match, and a trailing hyphen is given back to the text.
TEST_F(PlainTextTest, FindsLinksInEverySplit)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"see http://a.example/x, and", {"0:see ", "1:http://a.example/x,", "0: and"}},
        {"go HTTPS://a.b/c.", {"0:go ", "1:HTTPS://a.b/c."}},
        {"hhttp://x.y", {"0:h", "1:http://x.y"}},
        {"http://a", {"1:http://a"}},
        {"http:/x.y and h", {"0:http:/x.y and h"}},
        {"call 03-1234-5678 now", {"0:call ", "2:03-1234-5678", "0: now"}},
        {"call 03-1234-567 now", {"0:call 03-1234-567 now"}},
        {"+81-3-1234-5678", {"2:+81-3-1234-5678"}},
        {"#123 or *12345", {"0:#123 or ", "2:*12345"}},
        {"tel:110", {"2:tel:110"}},
        {"TEL:+81312345678", {"2:TEL:+81312345678"}},
        {"tel-av:0312345678;", {"2:tel-av:0312345678", "0:;"}},
        {"tel:12", {"0:tel:12"}},
        {"03-1234-5678- x", {"2:03-1234-5678", "0:- x"}},
        {"0.3.1234.5678", {"2:0.3.1234.5678"}},
        {"(03)1234-5678", {"0:(", "2:03)1234-5678"}},
        {"03--12345678", {"0:03--12345678"}},
        {"0123456789012345678901234567", {"0:0123456789012345678901234567"}},
        {"01234567890123456789012345", {"2:01234567890123456789012345"}},
        {"mailto:a@b.c?subject= x", {"3:mailto:a@b.c?subject=", "0: x"}},
        {"<user@example.com>", {"0:<", "3:user@example.com", "0:>"}},
        {"abc:user@example.com", {"0:abc:", "3:user@example.com"}},
        {"mailto:user@example.com?subject=Hi&x=1 ok", {"3:mailto:user@example.com?subject=Hi&x=1", "0: ok"}},
        {"mailto:?to=a@b.c", {"3:mailto:?to=a@b.c"}},
        {"a@b.c,d@e.f.", {"3:a@b.c,d@e.f", "0:."}},
        {"no @ here", {"0:no @ here"}},
        {"http://a.b/?tel:0312345678", {"1:http://a.b/?tel:0312345678"}},
        {"mail x@y.org or 0312345678", {"0:mail ", "3:x@y.org", "0: or ", "2:0312345678"}},
    };
    for (const Case& c : cases)
        ExpectInEverySplit(c.text, c.tokens);
}

// Full-width characters count by their ASCII value, but the token keeps the source bytes: the
// number below is 12 characters in 24 bytes, and the slice has to cover all 24.
TEST_F(PlainTextTest, FullWidthDigitsInShiftJIS)
{
    // Full-width 0 3 - 1 2 3 4 - 5 6 7 8, then an ASCII address that a
    // full-width space ends.
    const std::string digits = "\x82\x4f\x82\x52\x81\x7c\x82\x50\x82\x51\x82\x52\x82\x53\x81\x7c\x82\x54\x82\x55"
                               "\x82\x56\x82\x57";
    ExpectInEverySplit("x" + digits + "y", {"0:x", "2:" + digits, "0:y"}, TOVA_CHARSET_SHIFT_JIS);
    ExpectInEverySplit("http://a.b/c\x81\x40z", {"1:http://a.b/c", "0:\x81\x40z"}, TOVA_CHARSET_SHIFT_JIS);
    // The second byte of a double-byte character is no letter h.
    ExpectInEverySplit("\x83\x68ttp://x.yz", {"0:\x83\x68ttp://x.yz"}, TOVA_CHARSET_SHIFT_JIS);
}

TEST_F(PlainTextTest, LongTextGrowsTheWindow)
{
    // The replacements are not all as long as what they replace: the first puts 12 bytes for 13
    // and the last 8 for 10, so the text ends up 1197 bytes long. That is more than twice the 500
    // that ParallelTokenizer_Initialize sets as window step.
    std::string text(1200, 'x');
    text.replace(100, 13, " 0312345678 ");
    text.replace(700, 14, " http://a.b/c ");
    text.replace(1150, 10, " a@b.cd ");
    const std::vector<std::string> tokens = Tokens(text, {}, TOVA_CHARSET_US_ASCII);
    std::vector<std::string> links;
    size_t total = 0;
    for (const std::string& t : tokens) {
        // Takes off the "0:" in front; this relies on ids of one digit, as does the look at t[0].
        // The sum checks that the tokens cover as many bytes as the text has.
        total += t.size() - 2;
        if (t[0] != '0')
            links.push_back(t);
    }
    EXPECT_EQ(links, (std::vector<std::string>{"2:0312345678", "1:http://a.b/c", "3:a@b.cd"}));
    EXPECT_EQ(total, text.size());
}

TEST_F(PlainTextTest, LongestAddresses)
{
    fMail.fMaxLength = 23;
    fWeb.fMaxLength = 12;
    ExpectInEverySplit("mailto:a@b.c?subject=Hello", {"3:mailto:a@b.c?subject=He", "0:llo"});
    ExpectInEverySplit("http://a.b/c http://a.b/cd", {"1:http://a.b/c", "0: http://a.b/cd"});
}

TEST_F(PlainTextTest, WithoutRecognisersAllIsText)
{
    TPlainTextTokenizerClass bare{};
    ASSERT_TRUE(PlainTextTokenizer_Initialize(&bare));
    TTokenizer* tokenizer = TTokenizer_New(&bare.fBase.fBase);
    ASSERT_NE(tokenizer, nullptr);
    std::vector<std::string> out;
    const std::string text = "a 0312345678";
    // The first feeding is the 3 bytes "a 0". With no recogniser to wait for, they go out at once
    // as text, and the remaining 9 bytes follow as a second token, which this sink does not join.
    EXPECT_EQ(ReadGrowing(tokenizer, text, {3}, 0,
                          [&](TReaderToken* t) {
                              out.push_back(std::to_string(t->fID) + ":" + Str(t->fWhole));
                              return TOVA_SINK_TAKEN;
                          }),
              TOVA_READER_END);
    EXPECT_EQ(out, (std::vector<std::string>{"0:a 0", "0:312345678"}));
    TTokenizer_Delete(tokenizer);
    PlainTextTokenizer_Finalize(&bare);
}

TEST_F(PlainTextTest, SetRecogniserReplacesById)
{
    TWebAddressRecogniser other{};
    WebAddressRecogniser_Initialize(&other);
    // Id 2 is taken, so its entry is overwritten in place: the count stays 3, and index 1 now has
    // the new class and priority.
    ASSERT_TRUE(TPlainTextTokenizer_SetRecogniser(&fClass, 2, &other.fBase, 60));
    EXPECT_EQ(fClass.fEntryCount, 3);
    EXPECT_EQ(fClass.fRecogniserEntries[1].fClass, &other.fBase);
    EXPECT_EQ(fClass.fRecogniserEntries[1].fPriority, 60);
    // The phone numbers are gone with their recogniser.
    EXPECT_EQ(Tokens("0312345678", {}), (std::vector<std::string>{"0:0312345678"}));
}

TEST_F(PlainTextTest, AllocationFailuresLeaveNothingBehind)
{
    TPhoneNumberRecogniser half{};
    PhoneNumberRecogniser_Initialize(&half);
    half.fFlags = TOVA_PHONE_F_HALF_WIDTH_SCHEMES;
    ASSERT_TRUE(TPlainTextTokenizer_SetRecogniser(&fClass, 2, &half.fBase, 50));
    Tova2FailEachAllocation(
        [&] {
            TTokenizer* tokenizer = TTokenizer_New(&fClass.fBase.fBase);
            if (tokenizer == nullptr)
                return false;
            TTokenizer_Delete(tokenizer);
            return true;
        },
        [] {});
    TPlainTextTokenizerClass grow{};
    ASSERT_TRUE(PlainTextTokenizer_Initialize(&grow));
    Tova2FailEachAllocation([&] { return TPlainTextTokenizer_SetRecogniser(&grow, 9, &fWeb.fBase, 1) != 0; },
                            [&] { EXPECT_EQ(grow.fEntryCount, 0); });
    PlainTextTokenizer_Finalize(&grow);
}

TEST_F(PlainTextTest, HalfWidthSchemesInJapaneseText)
{
    TPhoneNumberRecogniser half{};
    PhoneNumberRecogniser_Initialize(&half);
    half.fFlags = TOVA_PHONE_F_HALF_WIDTH_SCHEMES;
    ASSERT_TRUE(TPlainTextTokenizer_SetRecogniser(&fClass, 2, &half.fBase, 50));
    // Full-width t e l : then 1 1 0 in ASCII.
    const std::string scheme = "\x82\x94\x82\x85\x82\x8c\x81\x46";
    ExpectInEverySplit(scheme + "110", {"2:" + scheme + "110"}, TOVA_CHARSET_SHIFT_JIS);
}

// A recogniser of runs of the bytes of its class's set.
struct RunClass {
    TTokenizerClass fBase;
    const char* fSet;
};
// The base comes first for the casts in RunScan and RunToken. The classes are set up with this
// struct's size, which is what makes room for fToken.
struct RunTokenizer {
    TTokenizer fBase;
    TReaderToken fToken;
};

// Reports one of three things: text before a run as TOVA_TKNZ_E_INVAL, with the token covering the
// bytes to pass over; a finished run as TOVA_TKNZ_OK; and TOVA_TKNZ_E_TOOSHORT where more input
// could lengthen the run. With the set "abc" over "xabcx", successive calls give x to skip, abc as
// the token, and x to skip again.
int32_t RunScan(TTokenizer* tokenizer, TReaderInput* input)
{
    auto* self = reinterpret_cast<RunTokenizer*>(tokenizer);
    const char* set = reinterpret_cast<const RunClass*>(tokenizer->fClass)->fSet;
    auto in_set = [&](int32_t at) { return std::string(set).find(input->fData[at]) != std::string::npos; };
    int32_t p = input->fPosition;
    while (p < input->fLength && !in_set(p))
        ++p;
    // Nothing left at the end of input gives an empty token with TOVA_TKNZ_OK. Without the end of
    // input, the same position falls through to TOVA_TKNZ_E_TOOSHORT below.
    if (p > input->fPosition || (p == input->fLength && input->fEOF)) {
        self->fToken.fWhole = tova_slice{input->fData + input->fPosition, p - input->fPosition};
        return p > input->fPosition ? TOVA_TKNZ_E_INVAL : TOVA_TKNZ_OK;
    }
    int32_t end = p;
    while (end < input->fLength && in_set(end))
        ++end;
    // A run touching the edge of unfinished input may go on in the next feeding; returning it now
    // would make the tokens depend on the split.
    if (end == input->fLength && !input->fEOF)
        return TOVA_TKNZ_E_TOOSHORT;
    self->fToken.fWhole = tova_slice{input->fData + p, end - p};
    return TOVA_TKNZ_OK;
}

TReaderToken* RunToken(TTokenizer* tokenizer) { return &reinterpret_cast<RunTokenizer*>(tokenizer)->fToken; }

class ParallelStandInTest : public Tova2MemoryTest {};

TEST_F(ParallelStandInTest, OverlapsGoByPriorityAndOrder)
{
    struct Case {
        const char* first_set;
        int32_t first_priority;
        const char* second_set;
        int32_t second_priority;
        const char* text;
        std::vector<std::string> tokens;
    };
    // At equal priority the earlier start wins and, from the same start, the longer run: "abc"
    // beats "cde" over "abcde" and leaves "de" as text. A priority of 60 for "cde" reverses that
    // and leaves "ab". The rows with the sets swapped show that registration order does not change
    // this; it settles two equal finds, as in the first row.
    const Case cases[] = {
        {"abc", 50, "abc", 50, "xabcx", {"0:x", "1:abc", "0:x"}},
        {"abc", 50, "abc", 60, "xabcx", {"0:x", "2:abc", "0:x"}},
        {"abc", 50, "cde", 50, "abcde", {"1:abc", "0:de"}},
        {"abc", 50, "cde", 60, "abcde", {"0:ab", "2:cde"}},
        {"cde", 50, "abc", 50, "abcde", {"2:abc", "0:de"}},
        {"cde", 60, "abc", 50, "abcde", {"0:ab", "1:cde"}},
        {"ab", 50, "abc", 50, "abc", {"2:abc"}},
        {"abc", 50, "ab", 50, "abc", {"1:abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first_set) + "/" + c.second_set + " over " + c.text);
        RunClass first{{}, c.first_set};
        RunClass second{{}, c.second_set};
        TTokenizerClass_Setup(&first.fBase, sizeof(RunTokenizer), RunToken, RunScan, nullptr, nullptr, nullptr);
        TTokenizerClass_Setup(&second.fBase, sizeof(RunTokenizer), RunToken, RunScan, nullptr, nullptr, nullptr);
        TPlainTextTokenizerClass cls{};
        ASSERT_TRUE(PlainTextTokenizer_Initialize(&cls));
        ASSERT_TRUE(TPlainTextTokenizer_SetRecogniser(&cls, 1, &first.fBase, c.first_priority));
        ASSERT_TRUE(TPlainTextTokenizer_SetRecogniser(&cls, 2, &second.fBase, c.second_priority));
        const std::string text = c.text;
        for (const std::vector<size_t>& feeding : FeedingsOf(text)) {
            TTokenizer* tokenizer = TTokenizer_New(&cls.fBase.fBase);
            ASSERT_NE(tokenizer, nullptr);
            std::vector<std::string> out;
            int32_t last = -1;
            EXPECT_EQ(ReadGrowing(tokenizer, text, feeding, 0,
                                  [&](TReaderToken* t) {
                                      if (t->fID == 0 && last == 0)
                                          out.back() += Str(t->fWhole);
                                      else
                                          out.push_back(std::to_string(t->fID) + ":" + Str(t->fWhole));
                                      last = t->fID;
                                      return TOVA_SINK_TAKEN;
                                  }),
                      TOVA_READER_END);
            EXPECT_EQ(out, c.tokens);
            TTokenizer_Delete(tokenizer);
        }
        PlainTextTokenizer_Finalize(&cls);
    }
}

TEST(PhoneNumberRecogniserClass, AddScheme)
{
    TPhoneNumberRecogniser cls{};
    PhoneNumberRecogniser_Initialize(&cls);
    EXPECT_EQ(std::string(cls.fInitials, size_t(cls.fInitialCount)), "tT");
    EXPECT_TRUE(TPhoneNumberRecogniser_AddScheme(&cls, "TEL:"));  // there already
    EXPECT_EQ(cls.fSchemeCount, 1);
    EXPECT_FALSE(TPhoneNumberRecogniser_AddScheme(&cls, ":x"));
    EXPECT_FALSE(TPhoneNumberRecogniser_AddScheme(&cls, "abcdefghijklmnopq"));
    EXPECT_TRUE(TPhoneNumberRecogniser_AddScheme(&cls, "abcdefghijklmnop"));
    EXPECT_TRUE(TPhoneNumberRecogniser_AddScheme(&cls, "Callto"));
    EXPECT_EQ(std::string(cls.fInitials, size_t(cls.fInitialCount)), "tTaAcC");
    // Three schemes are present, so these five fill the table to eight and the ninth, "i1", is
    // refused.
    const char* more[] = {"d1", "e1", "f1", "g1", "h1"};
    for (const char* m : more)
        EXPECT_TRUE(TPhoneNumberRecogniser_AddScheme(&cls, m));
    EXPECT_EQ(cls.fSchemeCount, 8);
    EXPECT_FALSE(TPhoneNumberRecogniser_AddScheme(&cls, "i1"));
    EXPECT_EQ(Str(cls.fSchemes[2]), "Callto");
}

TEST(PlainTextChars, ASCIIValues)
{
    struct Case {
        const char* bytes;
        int32_t length;
        int32_t charset;
        int32_t ascii;
        int32_t cls;
    };
    // The ASCII value is -1 for the control character and the Latin-1 letter. A full-width zero
    // gives '0' and a full-width space ' ', from two bytes each, and the zero has the same class
    // in Shift_JIS and EUC-JP.
    const Case cases[] = {
        {"a", 1, TOVA_CHARSET_US_ASCII, 'a', 2},
        {"\x01", 1, TOVA_CHARSET_US_ASCII, -1, 1},
        {"\x82\x4f", 2, TOVA_CHARSET_SHIFT_JIS, '0', 21},
        {"\xa3\xb0", 2, TOVA_CHARSET_EUC_JP, '0', 21},
        {"\xe9", 1, TOVA_CHARSET_ISO_8859_1, -1, 5},
        {"\x81\x40", 2, TOVA_CHARSET_SHIFT_JIS, ' ', 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const TPTextChar ch = PText_NextChar(c.bytes, c.length, c.charset);
        EXPECT_EQ(ch.fASCII, c.ascii);
        EXPECT_EQ(ch.fClass, c.cls);
        EXPECT_EQ(ch.fBytes, c.length);
    }
}

}  // namespace
