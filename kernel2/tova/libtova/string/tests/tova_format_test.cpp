// Writers: what each writes, and that measuring answers the same count.
#include <climits>
#include <functional>
#include <string>

#include "tova/libtova/string/tova_clib_format.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Runs each writer twice over one table of cases: first with a nil buffer, which must only answer
// a count, then into a real buffer, whose bytes must match. Both counts are held against the
// length of the expected bytes, so a writer cannot measure one thing and write another. A row
// wraps one call in a lambda that leaves only the buffer open, which lets writers with different
// parameters share the loop. The buffer is filled with a marker beforehand, and the marker just
// behind the text must survive.
struct WriterCase {
    const char* name;
    std::function<int32_t(char*)> write;
    std::string bytes;
};

TEST(Tova2FormatTest, WritersWriteWhatTheyMeasure)
{
    // Expected bytes are a std::string, so a row whose result ends in a NUL gives its length
    // explicitly; built from the plain literal, the bytes of length 256 would be one instead of
    // two. An empty string stands for a writer that writes nothing, as with radix 37. The length
    // rows sit on the edge: 255 is the last one-byte length and 256 the first of two bytes.
    const WriterCase cases[] = {
        {"most negative", [](char* b) { return tova_format_dec(b, INT32_MIN); }, "-2147483648"},
        {"unsigned", [](char* b) { return tova_format_udec(b, 4294967295u); }, "4294967295"},
        {"radix 37", [](char* b) { return tova_format_int_radix(b, 5, 37, tova_true); }, ""},
        {"negative radix 16", [](char* b) { return tova_format_int_radix(b, -255, 16, tova_true); }, "-FF"},
        {"radix 36 lower", [](char* b) { return tova_format_uint_radix(b, 35, 36, tova_false); }, "z"},
        {"zero pad", [](char* b) { return tova_format_uint_padded(b, 5, 10, '0', 3, tova_false); }, "005"},
        {"left-aligned", [](char* b) { return tova_format_uint_padded(b, 5, 10, ' ', -3, tova_false); }, "5  "},
        {"control pad", [](char* b) { return tova_format_uint_padded(b, 5, 10, '\t', 3, tova_false); }, "5"},
        {"narrow field", [](char* b) { return tova_format_uint_padded(b, 1234, 10, '0', 2, tova_false); }, "1234"},
        {"byte", [](char* b) { return tova_format_byte(b, 0xE3); }, "\xE3"},
        {"short length", [](char* b) { return tova_format_length(b, 44); }, "\x2C"},
        {"length 255", [](char* b) { return tova_format_length(b, 255); }, "\xFF"},
        {"length 256", [](char* b) { return tova_format_length(b, 256); }, std::string("\x01\0", 2)},
        {"long length", [](char* b) { return tova_format_length(b, 300); }, "\x01\x2C"},
        {"bytes", [](char* b) { return tova_format_bytes(b, "a\0b", 3); }, std::string("a\0b", 3)},
        {"text", [](char* b) { return tova_format_text(b, "abc"); }, "abc"},
        {"lower case", [](char* b) { return tova_format_case(b, "AbC\xC4", 4, tova_true); }, "abc\xC4"},
        {"upper case", [](char* b) { return tova_format_case(b, "AbC", 3, tova_false); }, "ABC"},
        {"hex", [](char* b) { return tova_format_hex(b, "\x0F\xA0", 2, tova_true); }, "0FA0"},
        {"escape", [](char* b) { return tova_format_escape(b, "a b~", 4, tova_true); }, "a%20b~"},
        {"escape marks", [](char* b) { return tova_format_escape(b, "-_.!*'()", 8, tova_true); }, "-_.!*'()"},
        {"escape lower", [](char* b) { return tova_format_escape(b, "\xE3/", 2, tova_false); }, "%e3%2f"},
        {"escape nothing", [](char* b) { return tova_format_escape(b, "", 0, tova_true); }, ""},
        {"unescape", [](char* b) { return tova_format_unescape(b, "a%41%4", 6); }, "aA"},
        {"unescape no digits", [](char* b) { return tova_format_unescape(b, "%zz", 3); }, "zz"},
        {"unescape one digit", [](char* b) { return tova_format_unescape(b, "%4z", 3); }, "z"},
        {"unescape lower digits", [](char* b) { return tova_format_unescape(b, "%e3%", 4); }, "\xE3"},
        {"unescape plain", [](char* b) { return tova_format_unescape(b, "a+b", 3); }, "a+b"},
        {"collapse, trimmed", [](char* b) { return tova_format_collapse_space(b, " a  b ", 6, tova_true); }, "a b"},
        {"collapse", [](char* b) { return tova_format_collapse_space(b, " a\t\r\nb ", 7, tova_false); }, " a b "},
        {"collapse spaces only", [](char* b) { return tova_format_collapse_space(b, "   ", 3, tova_true); }, " "},
        {"collapse nothing", [](char* b) { return tova_format_collapse_space(b, "", 0, tova_true); }, ""},
    };
    for (const WriterCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A writer that touched the buffer while measuring would write through nil here.
        EXPECT_EQ(row.write(nullptr), int32_t(row.bytes.size()));
        // Must stay longer than the longest expected text, the 11 bytes of the most negative
        // value, so that a marker is left behind it.
        char buffer[32];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        const int32_t n = row.write(buffer);
        // ASSERT, since n is used below as a length and as an index into the buffer.
        ASSERT_EQ(n, int32_t(row.bytes.size()));
        EXPECT_EQ(std::string(buffer, n), row.bytes);
        EXPECT_EQ(buffer[n], '#') << "wrote past its count";
    }
}

}  // namespace
