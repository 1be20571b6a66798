// Number text: integer parsing and the writers.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// One parse: the input with its base, then the value, the unread remainder and the overflow flag
// that must come back.
struct LongRow {
    const char* name;
    std::string text;
    int32_t base;
    int32_t value;
    // When no digit is read this is the entire input, white space and sign included: " +" comes
    // back as " +" and not as an empty text.
    std::string rest;
    bool overflow;
};

TEST(TovaToLong, ReadsSignPrefixAndSaturates)
{
    // Base 0 picks the base from the prefix: "0x1F" is 31, "012" is 8 + 2 = 10, and "09" reads the
    // 0 as octal and leaves the 9. In base 36 "zz" is 35 * 36 + 35 = 1295. INT32_MIN itself is
    // returned exactly but still flagged, so a caller cannot tell it from a smaller number by the
    // flag.
    const LongRow rows[] = {
        {"white space and sign", "  -12x", 10, -12, "x", false},
        {"no digit consumes nothing", "x", 10, 0, "x", false},
        {"nothing after the sign", " +", 10, 0, " +", false},
        {"base 0 hex", "0x1F", 0, 31, "", false},
        {"base 0 octal", "012", 0, 10, "", false},
        {"base 0 octal stops at 9", "09", 0, 0, "9", false},
        {"base 16 prefix", "0XfFz", 16, 255, "z", false},
        {"base 16 prefix without digits", "0xg", 16, 0, "0xg", false},
        {"base 36", "zz", 36, 1295, "", false},
        {"largest", "2147483647", 10, INT32_MAX, "", false},
        {"one past the largest", "2147483648", 10, INT32_MAX, "", true},
        {"smallest reads as overflow", "-2147483648", 10, INT32_MIN, "", true},
        {"below the smallest", "-2147483649", 10, INT32_MIN, "", true},
        {"overflow still consumes the digits", "99999999999 r", 10, INT32_MAX, " r", true},
    };
    for (const LongRow& row : rows) {
        // The three outputs start with values no correct call leaves behind, so a missing store
        // shows up. The 7, for example, would read as overflow in the rows that expect none.
        const char* rest = nullptr;
        int32_t restLength = -1;
        tova_bool overflow = 7;
        const int32_t value = tova_ss_to_long(row.text.data(), int32_t(row.text.size()), &rest, &restLength,
                                              row.base, &overflow);
        EXPECT_EQ(value, row.value) << row.name;
        // Building the string from pointer and length checks both outputs in one comparison.
        EXPECT_EQ(std::string(rest, restLength), row.rest) << row.name;
        EXPECT_EQ(overflow != 0, row.overflow) << row.name;
    }
    // The three null outputs must be accepted, and of "42" only the 4 is read.
    EXPECT_EQ(tova_ss_to_long("42", 1, nullptr, nullptr, 10, nullptr), 4);  // the length bounds the read
}

TEST(TovaToLong, UnsignedTakesOnlyPlus)
{
    // A minus is not taken as a sign here, so "-1" gives 0 with nothing consumed and no overflow.
    // One past the largest value saturates to 0xFFFFFFFF and still consumes its ten digits.
    const struct {
        const char* text;
        uint32_t value;
        int32_t consumed;
        bool overflow;
    } rows[] = {
        {"-1", 0, 0, false},
        {"+7", 7, 2, false},
        {"4294967295", 0xFFFFFFFFu, 10, false},
        {"4294967296", 0xFFFFFFFFu, 10, true},
    };
    for (const auto& row : rows) {
        const char* rest = nullptr;
        tova_bool overflow = 0;
        const int32_t length = int32_t(std::string(row.text).size());
        EXPECT_EQ(tova_ss_to_ulong(row.text, length, &rest, nullptr, 10, &overflow), row.value) << row.text;
        // The remainder must point into the input itself, since the number of consumed bytes is
        // found by subtracting the two pointers.
        EXPECT_EQ(rest - row.text, row.consumed) << row.text;
        EXPECT_EQ(overflow != 0, row.overflow) << row.text;
    }
}

// Runs a writer twice, measuring with nil and writing; both counts must agree.
std::string Written(const std::function<int32_t(char*)>& writer)
{
    const int32_t measured = writer(nullptr);
    // Four extra bytes serve as a guard after the measured end. The fill also exposes a byte
    // inside the count that the writer skipped, as it would still be '#'.
    std::string out(size_t(measured) + 4, '#');
    const int32_t written = writer(out.data());
    // The EXPECT form is needed because the ASSERT macros of GoogleTest return without a value,
    // which a function returning a string does not allow.
    EXPECT_EQ(measured, written);
    EXPECT_EQ(out.substr(size_t(measured)), "####") << "wrote past its count";
    out.resize(size_t(measured));
    return out;
}

TEST(TovaFormat, NumberWriters)
{
    // The sign of the padded width chooses the side: 4 turns FF into 00FF, and -4 turns it into
    // FF00. A pad byte that is not printable means no padding, and a width below the digit count
    // cuts nothing. Bases 1 and 37 lie just outside the accepted range and give a count of 0.
    // INT32_MIN is included because its magnitude does not fit in a signed 32-bit integer.
    const struct {
        const char* name;
        // Wrapping each call in a std::function lets writers with different arguments share one
        // table; only the buffer stays open.
        std::function<int32_t(char*)> writer;
        std::string expected;
    } rows[] = {
        {"int", [](char* b) { return tova_format_int(b, -305); }, "-305"},
        {"int smallest", [](char* b) { return tova_format_int(b, INT32_MIN); }, "-2147483648"},
        {"int zero", [](char* b) { return tova_format_int(b, 0); }, "0"},
        {"uint", [](char* b) { return tova_format_uint(b, 4294967295u); }, "4294967295"},
        {"radix negative", [](char* b) { return tova_format_radix(b, -255, 16, tova_true); }, "-FF"},
        {"radix 36", [](char* b) { return tova_format_radix(b, 35, 36, tova_false); }, "z"},
        {"radix 1 writes nothing", [](char* b) { return tova_format_radix(b, 5, 1, tova_false); }, ""},
        {"radix 37 writes nothing", [](char* b) { return tova_format_uradix(b, 5, 37, tova_false); }, ""},
        {"uradix binary", [](char* b) { return tova_format_uradix(b, 5, 2, tova_false); }, "101"},
        {"padded left", [](char* b) { return tova_format_padded_radix(b, 255, 16, '0', 4, tova_true); }, "00FF"},
        {"padded right", [](char* b) { return tova_format_padded_radix(b, 255, 16, '0', -4, tova_true); }, "FF00"},
        {"pad not printable", [](char* b) { return tova_format_padded_radix(b, 255, 16, '\t', 4, tova_true); }, "FF"},
        {"width below digits", [](char* b) { return tova_format_padded_radix(b, 255, 16, ' ', 1, tova_false); }, "ff"},
        {"hex", [](char* b) { return tova_format_hex(b, "\x01\xAB", 2, tova_false); }, "01ab"},
        {"hex upper", [](char* b) { return tova_format_hex(b, "\xFE", 1, tova_true); }, "FE"},
        {"case lower", [](char* b) { return tova_format_case_ss(b, "AbC\xC0", 4, tova_true); }, "abc\xC0"},
        {"case upper", [](char* b) { return tova_format_case_ss(b, "AbC", 3, tova_false); }, "ABC"},
        {"char", [](char* b) { return tova_format_char(b, 'q'); }, "q"},
        {"cs", [](char* b) { return tova_format_cs(b, "text"); }, "text"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Written(row.writer), row.expected) << row.name;
}

TEST(TovaFormat, EscapesAndUnescapes)
{
    // An incomplete escape is copied as it stands and reading goes on with the next byte. In
    // "%%41" the first percent is not followed by two hex digits and stays, then "%41" becomes
    // 'A', giving "%A".
    const struct {
        const char* name;
        std::string input;
        int which;  // 0 url escape, 1 uri escape, 2 unescape
        // The nul row needs an explicit length of 2, because a string made from the bare literal
        // would end before its first byte.
        std::string expected;
    } rows[] = {
        {"url space and tilde", " ~", 0, "%20~"},
        {"uri space and tilde", " ~", 1, "%20~"},
        {"url keeps the marks", "!*'()-_.", 0, "!*'()-_."},
        {"uri escapes the marks", "!*'()", 1, "%21%2A%27%28%29"},
        {"url escapes high bytes", "\x82\xA0", 0, "%82%A0"},
        {"single digit at the end", "%4", 2, "%4"},
        {"no hex digits", "%zz", 2, "%zz"},
        {"one hex digit", "%4z", 2, "%4z"},
        {"two hex digits", "%41", 2, "A"},
        {"lower-case digits", "a%2fb", 2, "a/b"},
        {"percent before an escape", "%%41", 2, "%A"},
        {"nul byte", std::string("%00x"), 2, std::string("\0x", 2)},
    };
    for (const auto& row : rows) {
        const char* in = row.input.data();
        const int32_t n = int32_t(row.input.size());
        // The lambdas capture in and n by reference, so the writer must be used within this pass
        // of the loop, as it is below.
        std::function<int32_t(char*)> writer;
        if (row.which == 0)
            writer = [&](char* b) { return tova_format_url_escape(b, in, n, tova_true); };
        else if (row.which == 1)
            writer = [&](char* b) { return tova_format_uri_escape(b, in, n, tova_true); };
        else
            writer = [&](char* b) { return tova_format_unescape(b, in, n); };
        EXPECT_EQ(Written(writer), row.expected) << row.name;
    }
    // The last argument selects the case of the hex digits: false gives "%2f" where true would
    // give "%2F".
    EXPECT_EQ(Written([](char* b) { return tova_format_url_escape(b, "/", 1, tova_false); }), "%2f");
}

TEST(TovaFormat, CollapsesWhiteSpace)
{
    // Each run of white space becomes one space. Trimming removes the outer runs, but an input of
    // nothing except white space still leaves one space; only an empty input gives an empty
    // result. The last input is written as two literals because the b would otherwise be read as a
    // further digit of the hex escape.
    const struct {
        const char* name;
        std::string input;
        bool trim;
        std::string expected;
    } rows[] = {
        {"runs untrimmed", "  a \t b  ", false, " a b "},
        {"runs trimmed", "  a \t b  ", true, "a b"},
        {"only blanks trimmed", "   ", true, " "},
        {"only a tab trimmed", "\t", true, " "},
        {"empty", "", true, ""},
        {"control bytes count as white", "a\x01\x7F" "b", false, "a b"},
    };
    for (const auto& row : rows) {
        const std::string in = row.input;
        EXPECT_EQ(Written([&](char* b) {
                      return tova_format_collapse_space(b, in.data(), int32_t(in.size()), row.trim);
                  }),
                  row.expected)
            << row.name;
    }
}

}  // namespace
