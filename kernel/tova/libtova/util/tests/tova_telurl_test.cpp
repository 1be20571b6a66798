// Telephone links: scheme, number and post-dial parts; counting dialled characters.
#include <string>
#include <string_view>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/util/tova_telurl.h"

namespace {

// Rows of literal links go through TelURL_Parse, and the resulting slices are compared as string
// views, since a slice carries a pointer and a length. The parser takes its input from fRest and,
// on success, leaves the unread tail there. The ASCII check and the dial count are tested on plain
// text, without a TTelURL.
std::string_view View(const TTextSlice& s) { return {s.s, static_cast<size_t>(s.len)}; }

struct ParseRow {
    const char* name;
    const char* text;
    int32_t flags;
    bool ok;
    const char* scheme;
    const char* number;
    const char* post_dial;
    const char* rest;
};

TEST(TelURLTest, ParseTable)
{
    // Refused rows hold null in the expected parts, so the loop must leave such a row before it
    // builds string views from them.
    const ParseRow rows[] = {
        {"tel scheme", "tel:+12-3-4567-8901", 0, true, "tel:", "+12-3-4567-8901", "", ""},
        {"tel-av scheme any case", "TEL-AV:0312", 0, true, "TEL-AV:", "0312", "", ""},
        {"post dial", "0123456789/,,123#", 0, true, "", "0123456789", "/,,123#", ""},
        {"leading space is the scheme", " 0123456789/,,123#", 0, true, " ", "0123456789", "/,,123#", ""},
        {"rest after post dial", "012/,1x9", 0, true, "", "012", "/,1", "x9"},
        {"trailing separator", "03-", 0, true, "", "03-", "", ""},
        {"other scheme", "abc123", 0, true, "abc", "123", "", ""},
        {"double separator", "03--1234", 0, false, nullptr, nullptr, nullptr, nullptr},
        {"no number", "tel:", 0, false, nullptr, nullptr, nullptr, nullptr},
        {"junk after number", "123abc", 0, false, nullptr, nullptr, nullptr, nullptr},
        {"slash alone is the post-dial", "123/x", 0, true, "", "123", "/", "x"},
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.name);
        TTelURL url{};
        url.fRest = {row.text, static_cast<int32_t>(std::char_traits<char>::length(row.text))};
        // The marker shows that a refused parse leaves fNumber as it was; "03--1234" must not
        // store a partial number.
        url.fNumber = {"untouched", 9};
        ASSERT_EQ(TelURL_Parse(&url, 32, 0) != 0, row.ok);
        if (!row.ok) {
            EXPECT_EQ(View(url.fNumber), "untouched");
            continue;
        }
        EXPECT_EQ(View(url.fScheme), row.scheme);
        EXPECT_EQ(View(url.fNumber), row.number);
        EXPECT_EQ(View(url.fPostDial), row.post_dial);
        EXPECT_EQ(View(url.fRest), row.rest);
    }
}

TEST(TelURLTest, AsciiCheckFollowsFlagAndCharset)
{
    // An invalid UTF-8 byte is passed over; a decoded non-ASCII character is refused.
    EXPECT_TRUE(TelURL_IsAsciiText("12\xFF" "3", 4, 32));
    EXPECT_FALSE(TelURL_IsAsciiText("12\xC3\xA9", 4, 32));
    EXPECT_FALSE(TelURL_IsAsciiText("12\xE9", 3, 4));
    EXPECT_TRUE(TelURL_IsAsciiText("1\t2", 3, 4));
}

TEST(TelURLTest, CountDialChars)
{
    struct Row {
        const char* text;
        int32_t count;
    };
    // A plus counts only when no digit comes before it: "+12-3-4567-8901" gives 11 digits and the
    // plus, 12, and "-+1" gives 2, while "1+2" gives 2 because its plus is passed over. Hyphens,
    // brackets and spaces add nothing.
    for (const Row& row : {Row{"+12-3-4567-8901", 12}, Row{"(03) 1234", 6}, Row{"+", 1}, Row{"-+1", 2},
                           Row{"1+2", 2}, Row{"", 0}, Row{"*#5", 3}}) {
        EXPECT_EQ(TelURL_CountDialChars(row.text, static_cast<int32_t>(std::char_traits<char>::length(row.text))),
                  row.count)
            << row.text;
    }
}

}  // namespace
