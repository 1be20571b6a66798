// Internationalised host names: Punycode both ways, name preparation, labels
// and hosts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libinet/tests/tova_url_test_support.h"
#include "tova/libinet/tova_idn.h"
#include "tova/libtova/i18n/tova_charset.h"

namespace {

using CodePoints = std::vector<uint32_t>;

// Writes each code point as four bytes, highest first, the form in which the label functions take
// their input: 0x30AB becomes 00 00 30 AB. The result is full of NUL bytes, so its length has to
// come from size(), which is four times the number of code points.
std::string UCS4(const CodePoints& cp)
{
    std::string out;
    for (uint32_t c : cp) {
        out += char(c >> 24);
        out += char(c >> 16);
        out += char(c >> 8);
        out += char(c);
    }
    return out;
}

// Widens each char to one code point, which holds only for bytes below 0x80. Where char is signed,
// a higher byte would turn into a value near 0xFFFFFFFF.
CodePoints FromASCII(const std::string& s) { return CodePoints(s.begin(), s.end()); }

// One string in both forms. encoded is bare Punycode without the "xn--" prefix, and ASCII letters
// keep their case in it, as the capital P of sample (D) shows.
struct PunycodeSample {
    const char* name;
    CodePoints cp;
    const char* encoded;
};

// RFC 3492 section 7.1.
const std::vector<PunycodeSample> kSamples = {
    {"(A) Arabic (Egyptian)",
     {0x0644, 0x064A, 0x0647, 0x0645, 0x0627, 0x0628, 0x062A, 0x0643, 0x0644, 0x0645, 0x0648, 0x0634, 0x0639, 0x0631,
      0x0628, 0x064A, 0x061F},
     "egbpdaj6bu4bxfgehfvwxn"},
    {"(B) Chinese (simplified)", {0x4ED6, 0x4EEC, 0x4E3A, 0x4EC0, 0x4E48, 0x4E0D, 0x8BF4, 0x4E2D, 0x6587},
     "ihqwcrb4cv8a8dqg056pqjye"},
    {"(C) Chinese (traditional)", {0x4ED6, 0x5011, 0x7232, 0x4EC0, 0x9EBD, 0x4E0D, 0x8AAA, 0x4E2D, 0x6587},
     "ihqwctvzc91f659drss3x8bo0yb"},
    {"(D) Czech",
     {0x0050, 0x0072, 0x006F, 0x010D, 0x0070, 0x0072, 0x006F, 0x0073, 0x0074, 0x011B, 0x006E, 0x0065, 0x006D, 0x006C,
      0x0075, 0x0076, 0x00ED, 0x010D, 0x0065, 0x0073, 0x006B, 0x0079},
     "Proprostnemluvesky-uyb24dma41a"},
    {"(E) Hebrew",
     {0x05DC, 0x05DE, 0x05D4, 0x05D4, 0x05DD, 0x05E4, 0x05E9, 0x05D5, 0x05D8, 0x05DC, 0x05D0, 0x05DE, 0x05D3, 0x05D1,
      0x05E8, 0x05D9, 0x05DD, 0x05E2, 0x05D1, 0x05E8, 0x05D9, 0x05EA},
     "4dbcagdahymbxekheh6e0a7fei0b"},
    {"(F) Hindi (Devanagari)",
     {0x092F, 0x0939, 0x0932, 0x094B, 0x0917, 0x0939, 0x093F, 0x0928, 0x094D, 0x0926, 0x0940, 0x0915, 0x094D, 0x092F,
      0x094B, 0x0902, 0x0928, 0x0939, 0x0940, 0x0902, 0x092C, 0x094B, 0x0932, 0x0938, 0x0915, 0x0924, 0x0947, 0x0939,
      0x0948, 0x0902},
     "i1baa7eci9glrd9b2ae1bj0hfcgg6iyaf8o0a1dig0cd"},
    {"(G) Japanese (kanji and hiragana)",
     {0x306A, 0x305C, 0x307F, 0x3093, 0x306A, 0x65E5, 0x672C, 0x8A9E, 0x3092, 0x8A71, 0x3057, 0x3066, 0x304F, 0x308C,
      0x306A, 0x3044, 0x306E, 0x304B},
     "n8jok5ay5dzabd5bym9f0cm5685rrjetr6pdxa"},
    {"(H) Korean (Hangul syllables)",
     {0xC138, 0xACC4, 0xC758, 0xBAA8, 0xB4E0, 0xC0AC, 0xB78C, 0xB4E4, 0xC774, 0xD55C, 0xAD6D, 0xC5B4, 0xB97C, 0xC774,
      0xD574, 0xD55C, 0xB2E4, 0xBA74, 0xC5BC, 0xB9C8, 0xB098, 0xC88B, 0xC744, 0xAE4C},
     "989aomsvi5e83db1d2a355cv1e0vak1dwrv93d5xbh15a0dt30a5jpsd879ccm6fea98c"},
    {"(I) Russian (Cyrillic)",
     {0x043F, 0x043E, 0x0447, 0x0435, 0x043C, 0x0443, 0x0436, 0x0435, 0x043E, 0x043D, 0x0438, 0x043D, 0x0435, 0x0433,
      0x043E, 0x0432, 0x043E, 0x0440, 0x044F, 0x0442, 0x043F, 0x043E, 0x0440, 0x0443, 0x0441, 0x0441, 0x043A, 0x0438},
     "b1abfaaepdrnnbgefbadotcwatmq2g4l"},
    {"(J) Spanish",
     {0x0050, 0x006F, 0x0072, 0x0071, 0x0075, 0x00E9, 0x006E, 0x006F, 0x0070, 0x0075, 0x0065, 0x0064, 0x0065, 0x006E,
      0x0073, 0x0069, 0x006D, 0x0070, 0x006C, 0x0065, 0x006D, 0x0065, 0x006E, 0x0074, 0x0065, 0x0068, 0x0061, 0x0062,
      0x006C, 0x0061, 0x0072, 0x0065, 0x006E, 0x0045, 0x0073, 0x0070, 0x0061, 0x00F1, 0x006F, 0x006C},
     "PorqunopuedensimplementehablarenEspaol-fmd56a"},
    {"(K) Vietnamese",
     {0x0054, 0x1EA1, 0x0069, 0x0073, 0x0061, 0x006F, 0x0068, 0x1ECD, 0x006B, 0x0068, 0x00F4, 0x006E, 0x0067, 0x0074,
      0x0068, 0x1EC3, 0x0063, 0x0068, 0x1EC9, 0x006E, 0x00F3, 0x0069, 0x0074, 0x0069, 0x1EBF, 0x006E, 0x0067, 0x0056,
      0x0069, 0x1EC7, 0x0074},
     "TisaohkhngthchnitingVit-kjcr8268qyxafd2f1b9g"},
    {"(L) 3<nen>B<gumi><kinpachi><sensei>", {0x0033, 0x5E74, 0x0042, 0x7D44, 0x91D1, 0x516B, 0x5148, 0x751F},
     "3B-ww4c5e180e575a65lsy2b"},
    {"(M) <amuro><namie>-with-SUPER-MONKEYS",
     {0x5B89, 0x5BA4, 0x5948, 0x7F8E, 0x6075, 0x002D, 0x0077, 0x0069, 0x0074, 0x0068, 0x002D, 0x0053, 0x0055, 0x0050,
      0x0045, 0x0052, 0x002D, 0x004D, 0x004F, 0x004E, 0x004B, 0x0045, 0x0059, 0x0053},
     "-with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n"},
    {"(N) Hello-Another-Way-<sorezore><no><basho>",
     {0x0048, 0x0065, 0x006C, 0x006C, 0x006F, 0x002D, 0x0041, 0x006E, 0x006F, 0x0074, 0x0068, 0x0065, 0x0072, 0x002D,
      0x0057, 0x0061, 0x0079, 0x002D, 0x305D, 0x308C, 0x305E, 0x308C, 0x306E, 0x5834, 0x6240},
     "Hello-Another-Way--fc4qua05auwb3674vfr0b"},
    {"(O) <hitotsu><yane><no><shita>2", {0x3072, 0x3068, 0x3064, 0x5C4B, 0x6839, 0x306E, 0x4E0B, 0x0032},
     "2-u9tlzr9756bt3uc0v"},
    {"(P) Maji<de>Koi<suru>5<byou><mae>",
     {0x004D, 0x0061, 0x006A, 0x0069, 0x3067, 0x004B, 0x006F, 0x0069, 0x3059, 0x308B, 0x0035, 0x79D2, 0x524D},
     "MajiKoi5-783gue6qz075azm5e"},
    {"(Q) <pafii>de<runba>", {0x30D1, 0x30D5, 0x30A3, 0x30FC, 0x0064, 0x0065, 0x30EB, 0x30F3, 0x30D0},
     "de-jg4avhby1noc0d"},
    {"(R) <sono><supiido><de>", {0x305D, 0x306E, 0x30B9, 0x30D4, 0x30FC, 0x30C9, 0x3067}, "d9juau41awczczp"},
    {"(S) -> $1.00 <-", {0x002D, 0x003E, 0x0020, 0x0024, 0x0031, 0x002E, 0x0030, 0x0030, 0x0020, 0x003C, 0x002D},
     "-> $1.00 <--"},
};

// Works on the raw coder, with no name preparation in between, so capitals and spaces must come
// back exactly as they went in.
TEST(IDNPunycode, SamplesBothWays)
{
    for (const PunycodeSample& s : kSamples) {
        char out[256];
        const int32_t n = tova_idn_punycode_encode(s.cp.data(), int32_t(s.cp.size()), 256, out);
        // Has to stop the test: a negative error code cast to size_t in the next line would ask
        // for a huge string. The length is taken from n, so no terminating NUL is expected in out.
        ASSERT_GT(n, 0) << s.name;
        EXPECT_EQ(std::string(out, size_t(n)), s.encoded) << s.name;

        // The decoder reads its input as code points, one per ASCII character, not as chars.
        const CodePoints in = FromASCII(s.encoded);
        uint32_t back[256];
        const int32_t m = tova_idn_punycode_decode(in.data(), int32_t(in.size()), 256, back);
        // A negative m would put the end of the range below before its start, so this too must be
        // an ASSERT.
        ASSERT_GT(m, 0) << s.name;
        EXPECT_EQ(CodePoints(back, back + m), s.cp) << s.name;
    }
}

// Two kinds of failure are told apart: malformed input or a number out of range gives
// TOVA_E_GENERIC, while output that does not fit the limit gives TOVA_E_INVAL. "bcher-kva" shows
// the limit at work: it decodes to 6 code points, so it passes with 63 and fails with 5.
// Upper-case digits are refused at this level; xn--BCHER-KVA is accepted only by the label
// function tested further down.
TEST(IDNPunycode, LimitsAndInvalidInput)
{
    struct Row {
        const char* name;
        std::string in;
        int32_t limit;
        int32_t result;
    } rows[] = {
        {"upper-case digits", "BCHER-KVA", 63, TOVA_E_GENERIC},
        {"input ends inside a number", "bcher-kv", 63, TOVA_E_GENERIC},
        {"not a digit", "bcher-k!a", 63, TOVA_E_GENERIC},
        {"output past the limit", "bcher-kva", 5, TOVA_E_INVAL},
        {"code point overflow", "a-99999999999", 63, TOVA_E_GENERIC},
        {"code point above U+10FFFF", "g693k", 63, TOVA_E_GENERIC},
        {"plain", "bcher-kva", 63, 6},
    };
    for (const Row& r : rows) {
        const CodePoints in = FromASCII(r.in);
        // Must hold at least the largest limit in the rows, 63, since the decoder is told r.limit
        // and not the size of the array.
        uint32_t out[64];
        EXPECT_EQ(tova_idn_punycode_decode(in.data(), int32_t(in.size()), r.limit, out), r.result) << r.name;
    }
    // The output limit when encoding. By the arithmetic of RFC 3492 the first code point alone is
    // a delta of 0x10FFFF - 0x80 = 1113983, which takes five digits, one more than the four
    // allowed.
    const CodePoints wide = {0x10FFFF, 0x10FFFF, 0x10FFFF};
    char out[8];
    EXPECT_EQ(tova_idn_punycode_encode(wide.data(), 3, 4, out), TOVA_E_INVAL);
    // Overflow of the delta. The leading 0x80 matters: once it is handled, the distance to
    // 0xFFFFFFFF is multiplied by 2, which no longer fits 32 bits. Alone, 0xFFFFFFFF would give a
    // delta that still fits. The buffer has room to spare, so the limit cannot be what fails here.
    const CodePoints huge = {0x80, 0xFFFFFFFFu};
    char big[64];
    EXPECT_EQ(tova_idn_punycode_encode(huge.data(), 2, 64, big), TOVA_E_GENERIC);
}

// Adds nothing to TovaURLTest; it groups the tests that go beyond raw Punycode under a name of
// their own.
class IDNTest : public TovaURLTest {};

// The rows pin down the order of the steps as well as the tables. Zero-width code points have to
// go before marks are composed, or 0x30AB 0x200B 0x3099 would not meet to form 0x30AC. Folding
// covers ASCII and full-width capitals only, so 0xDC stays as it is. Unwanted code points are
// removed and do not make the call fail.
TEST_F(IDNTest, NamePreparation)
{
    struct Row {
        const char* name;
        CodePoints in;
        CodePoints out;
    } rows[] = {
        {"full-width capitals fold, then map", {0xFF21, 0xFF22, 0xFF23}, {'a', 'b', 'c'}},
        {"only ASCII and full-width capitals fold", {0xDC, 'A'}, {0xDC, 'a'}},
        {"half-width katakana with voiced marks", {0xFF77, 0xFF9E, 0xFF76, 0xFF9E}, {0x30AE, 0x30AC}},
        {"semi-voiced mark", {0xFF8A, 0xFF9F}, {0x30D1}},
        {"second mark stays", {0x304B, 0x3099, 0x3099}, {0x304C, 0x3099}},
        {"mark after other code point stays", {'a', 0x3099}, {'a', 0x3099}},
        {"invisible code points dropped", {'a', 0xAD, 0xFE0F, 'b', 0x200B}, {'a', 'b'}},
        {"zero widths go before composing", {0x30AB, 0x200B, 0x3099, 0x304B, 0x200C, 0x3099, 0x30CF, 0x200D, 0x309A},
         {0x30AC, 0x304C, 0x30D1}},
        {"prohibited code points removed", {0x3000, 'x', 0xFFFE, 0x1FFFF, 0xD800, 0xE0041, 0x1D173}, {'x'}},
        {"private use stays", {0xE000}, {0xE000}},
        {"full-width digits and hyphen", {0xFF11, 0xFF0D, 0xFF5A}, {'1', '-', 'z'}},
        {"separators of other widths stay", {0xFF61, 0xFF64}, {0xFF61, 0xFF64}},
    };
    for (const Row& r : rows) {
        // The function rewrites its argument in place and returns the new length, so it gets a
        // copy and r.in stays intact.
        CodePoints cp = r.in;
        const int32_t n = tova_idn_nameprep(cp.data(), int32_t(cp.size()));
        // A negative result cast to size_t would make the resize below ask for an enormous vector.
        ASSERT_GE(n, 0) << r.name;
        cp.resize(size_t(n));
        EXPECT_EQ(cp, r.out) << r.name;
    }
}

// Runs one label through the byte form and returns the text, or "" when the result is zero or
// negative, in which case out is never read. The result goes out separately so that a test can
// tell the error codes apart.
std::string LabelToASCII(const CodePoints& cp, int32_t* out_result)
{
    const std::string bytes = UCS4(cp);
    // The call is given no size for this array, so it has to be as large as the longest label the
    // function may write.
    char out[TOVA_IDN_LABEL_MAX];
    *out_result = tova_idn_label_to_ascii(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), out);
    return *out_result > 0 ? std::string(out, size_t(*out_result)) : "";
}

TEST_F(IDNTest, LabelToASCII)
{
    // A result of -100 means the number is not checked, and a null out means the text is not
    // checked. The half-width kana row sets both, so here it only shows that the call returns; its
    // text is compared at the end of the test. Lengths include the prefix: "xn--" and "bcher-kva"
    // make 4 + 9 = 13. Since 0xDC is not folded, the two spellings of bücher give different
    // labels.
    struct Row {
        const char* name;
        CodePoints in;
        int32_t result;
        const char* out;
    } rows[] = {
        {"bücher", {'b', 0xFC, 'c', 'h', 'e', 'r'}, 13, "xn--bcher-kva"},
        {"BÜCHER keeps its capital", {'B', 0xDC, 'C', 'H', 'E', 'R'}, 13, "xn--bcher-2pa"},
        {"ASCII lower-cased", FromASCII("ExAmple"), 7, "example"},
        {"63 ASCII", CodePoints(63, 'a'), 63, nullptr},
        {"64 ASCII", CodePoints(64, 'a'), TOVA_E_INVAL, ""},
        {"ACE prefix on input needing encoding", {'x', 'n', '-', '-', 0xFC}, TOVA_E_INVAL, ""},
        {"U+200B removed", {'a', 0x200B, 'b'}, 2, "ab"},
        {"nothing left", {0x200B}, TOVA_E_INVAL, ""},
        {"half-width kana", {0xFF77, 0xFF9E, 0xFF76, 0xFF9E}, -100, nullptr},
    };
    for (const Row& r : rows) {
        int32_t result = 0;
        const std::string out = LabelToASCII(r.in, &result);
        if (r.result != -100) {
            EXPECT_EQ(result, r.result) << r.name;
        }
        if (r.out) {
            EXPECT_EQ(out, r.out) << r.name;
        }
    }
    // Every label written reads back.
    for (const CodePoints& in : {CodePoints{0x30AB, 0x200B, 0x3099}, CodePoints{0x304B, 0x200D, 0x3099, 'x'},
                                 CodePoints{0xFF77, 0xFF9E, 0xFEFF, 0xFF76, 0xFF9E}}) {
        // These inputs have an invisible code point between or next to a base and its mark. If
        // preparation left such a pair uncomposed, the label could decode to something that
        // encodes differently, and the reading side refuses labels that do not encode back.
        int32_t result = 0;
        const std::string ace = LabelToASCII(in, &result);
        // More than 4 means that something follows the "xn--" prefix.
        ASSERT_GT(result, 4) << ace;
        const std::string bytes = UCS4(FromASCII(ace));
        uint32_t back[TOVA_IDN_LABEL_MAX];
        EXPECT_GT(tova_idn_label_to_unicode(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), back),
                  0)
            << ace;
    }
    // ギガ: the half-width form gives the same label as the composed one.
    int32_t a = 0, b = 0;
    // Both forms prepare to 0x30AE 0x30AC, 0xFF77 with its voiced mark 0xFF9E composing to the
    // first and 0xFF76 with its mark to the second.
    EXPECT_EQ(LabelToASCII({0xFF77, 0xFF9E, 0xFF76, 0xFF9E}, &a), LabelToASCII({0x30AE, 0x30AC}, &b));
    // Without this, two failures would pass as equal, because LabelToASCII returns "" for each.
    EXPECT_GT(a, 4);
}

// The prefix is required and something must follow it. Capitals are accepted here although the raw
// decoder refuses them as digits. A Punycode error keeps its own code, TOVA_E_GENERIC, and is not
// turned into TOVA_E_INVAL.
TEST_F(IDNTest, LabelToUnicode)
{
    struct Row {
        const char* in;
        int32_t result;
        CodePoints out;
    } rows[] = {
        {"xn--BCHER-KVA", 6, {'b', 0xFC, 'c', 'h', 'e', 'r'}},
        {"bcher", TOVA_E_INVAL, {}},
        {"xn--", TOVA_E_INVAL, {}},
        {"xn--abc-", TOVA_E_INVAL, {}},  // decodes to ASCII, which does not encode back
        {"xn--bcher-kv", TOVA_E_GENERIC, {}},
    };
    for (const Row& r : rows) {
        const std::string bytes = UCS4(FromASCII(r.in));
        uint32_t out[TOVA_IDN_LABEL_MAX];
        const int32_t n =
            tova_idn_label_to_unicode(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), out);
        EXPECT_EQ(n, r.result) << r.in;
        // On failure the contents of out are not looked at; only the code counts.
        if (n > 0) {
            EXPECT_EQ(CodePoints(out, out + n), r.out) << r.in;
        }
    }
}

// An empty label is fine when the host was written that way, as in "a..b.", but a label that
// becomes empty or unreadable through conversion fails the whole host. Otherwise "a.", a dropped
// label and ".b" would quietly turn into another name.
TEST_F(IDNTest, Hosts)
{
    struct Row {
        const char* name;
        // A std::string because one row is a single NUL byte, which a C string would turn into the
        // empty host. Literals are split after an escape, as in "\xBC" "cher", because the c would
        // otherwise be read as another hex digit.
        std::string host;
        bool to_ascii;
        // Compared only in rows whose out is null; the other rows take the expected length from
        // out itself.
        int32_t result;  // > 0: the length of out
        const char* out;
    } rows[] = {
        {"labels", "b\xC3\xBC" "cher.Example", true, 20, "xn--bcher-kva.example"},
        {"escapes ending the host", "a.%E4%B8%AD", true, 0, "a.xn--fiq"},
        {"empty labels keep their dots", "a..b.", true, 0, "a..b."},
        {"a label of a byte-order mark fails", "a.\xEF\xBB\xBF.b", true, TOVA_E_INVAL, nullptr},
        {"a label of an invalid byte fails", "a.\xFF.b", true, TOVA_E_INVAL, nullptr},
        {"a label of U+200B fails", "a.\xE2\x80\x8B.b", true, TOVA_E_INVAL, nullptr},
        {"both fail back to Unicode too", "a.\xFF.b", false, TOVA_E_INVAL, nullptr},
        {"a mark inside a label is dropped", "b\xEF\xBB\xBF" "c.d", true, 0, "bc.d"},
        {"ideographic full stop", "a\xE3\x80\x82" "b", true, 0, "a.b"},
        {"empty host", "", true, TOVA_E_INVAL, nullptr},
        {"one bad label fails the host", "a." + std::string(64, 'x'), true, TOVA_E_INVAL, nullptr},
        {"back to Unicode", "xn--bcher-kva.example", false, 0, "b\xC3\xBC" "cher.example"},
        {"converts to nothing", std::string(1, '\0'), false, TOVA_E_INVAL, nullptr},
        {"ASCII label through ToASCII", "WWW.xn--bcher-kva", false, 0, "www.b\xC3\xBC" "cher"},
        // Shown in Unicode, these would read back as the labels "a" and "b".
        {"a decoded ideographic full stop", "xn--ab-r13a.example", false, 0, "xn--ab-r13a.example"},
        {"a decoded full-width full stop", "xn--ab-yu3n", false, 0, "xn--ab-yu3n"},
        {"a decoded half-width full stop", "xn--ab-213n", false, 0, "xn--ab-213n"},
    };
    for (const Row& r : rows) {
        // Starts as nil for every row, so the check in the failing branch shows that no handle is
        // handed out along with an error.
        TString out = tova_vhandle_nil;
        const int32_t n = r.to_ascii
                              ? tova_idn_host_to_ascii(r.host.data(), int32_t(r.host.size()), TOVA_CHARSET_UTF_8, &out)
                              : tova_idn_host_to_unicode(r.host.data(), int32_t(r.host.size()), TOVA_CHARSET_UTF_8,
                                                         &out);
        if (r.out) {
            ASSERT_GT(n, 0) << r.name;
            // The length counts UTF-8 bytes, not code points: bücher.example has 14 characters but
            // gives 15, as the ü takes two bytes.
            EXPECT_EQ(n, int32_t(std::string(r.out).size())) << r.name;
            EXPECT_EQ(Take(out), r.out) << r.name;
        } else {
            EXPECT_EQ(n, r.result) << r.name;
            EXPECT_FALSE(out) << r.name;
        }
    }
}

// Only the host may change. The path holds the same two bytes for ü as the host and must keep
// them, as must the user, port, query and fragment around it.
TEST_F(IDNTest, WholeURLs)
{
    const std::string url = "http://u@b\xC3\xBC" "cher.example:81/p\xC3\xBC?q#f";
    EXPECT_EQ(Take(tova_idn_convert_to_ascii(url.data(), int32_t(url.size()), TOVA_CHARSET_UTF_8)),
              "http://u@xn--bcher-kva.example:81/p\xC3\xBC?q#f");
    const std::string ace = "http://xn--bcher-kva.example/";
    EXPECT_EQ(Take(tova_idn_convert_to_unicode(ace.data(), int32_t(ace.size()), TOVA_CHARSET_UTF_8)),
              "http://b\xC3\xBC" "cher.example/");
    // The label decodes to one containing an ideographic full stop, which would read as a
    // separator, so the URL comes back unchanged and without an error.
    const std::string dotted = "http://xn--ab-r13a.example/";
    EXPECT_EQ(Take(tova_idn_convert_to_unicode(dotted.data(), int32_t(dotted.size()), TOVA_CHARSET_UTF_8)), dotted);
    TURLString u = NewURL(ace);
    EXPECT_EQ(Take(TURLString_IDNConvetToUnicode(u, TOVA_CHARSET_UTF_8)), "http://b\xC3\xBC" "cher.example/");
    // Lowers the count by one, so it has to stay after the last use of u.
    TFixedString_AddRefCount(u, -1);
}

TEST_F(IDNTest, NoMemoryIsReportedAsSuch)
{
    const std::string host = "b\xC3\xBC" "cher.example";
    // Lives outside the callback so that the text of a successful run can still be checked at the
    // end. If no run succeeded it stays empty and that check fails.
    std::string made;
    TovaFailEachAllocation(
        [&] {
            // Declared inside the callback, so each run begins with a nil handle.
            TString out = tova_vhandle_nil;
            const int32_t n = tova_idn_host_to_ascii(host.data(), int32_t(host.size()), TOVA_CHARSET_UTF_8, &out);
            // Any failure has to be reported as lack of memory; TOVA_E_INVAL would blame a host
            // that is valid. The callback returns false for a failed run and true for a completed
            // one. EXPECT is needed here because ASSERT returns without a value, which does not
            // compile in a lambda returning bool.
            if (n < 0) {
                EXPECT_EQ(n, TOVA_E_NOMEM);
                return false;
            }
            made = Take(out);
            return true;
        },
        [] {});
    EXPECT_EQ(made, "xn--bcher-kva.example");
}

}  // namespace
