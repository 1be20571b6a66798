// The Shift_JIS character helpers, paths, decimals and telephone links.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/texts/sk3atx_Utilities.h"
#include "tova/libtova/tank/tova_memory.h"

#include <string>

namespace {

// Feeds literal inputs to the text helpers and compares results, mostly through tables whose rows
// hold the input and what must come out. The tests built on this fixture share one output text,
// fOut, which the helpers refill and TearDown frees before the base fixture ends. The decimal and
// telephone tests need neither the browser nor fOut, so they stand as plain tests.
class UtilitiesTest : public BrowserTest {
protected:
    void TearDown() override
    {
        // Also runs after a test that has already freed fOut, so freeing a text twice in a row has
        // to stay harmless.
        KernelText_Free(&fOut);
        BrowserTest::TearDown();
    }
    TKernelText fOut{};
};

// A katakana pair (0x83 0x41) then "A"; 0x5C after a lead byte is a trail
// byte, not a path separator.
TEST_F(UtilitiesTest, DoubleByteCharacters)
{
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // last A would join \x41.
    const char* text = "\x83\x41" "A";
    EXPECT_EQ(MBText_IsDoubleByteAt(text, 0), 1);
    EXPECT_EQ(MBText_IsDoubleByteAt(text, 2), 0);
    // The bytes are 83 41 41 00. Bytes 1 and 2 have the same value, so only the lead byte before
    // it makes byte 1 a trail byte; index 3 is the terminator.
    EXPECT_EQ(MBText_IsTrailByteAt(text, 1), 1);
    EXPECT_EQ(MBText_IsTrailByteAt(text, 3), 0);
    EXPECT_EQ(MBText_IsTrailByteAt(nullptr, 1), 0);
    // A pair is returned as lead byte times 256 plus trail byte, a single byte as its own value,
    // and null as 0.
    EXPECT_EQ(MBText_FirstChar(text), 0x8341);
    EXPECT_EQ(MBText_CharAt(text, 2), 'A');
    EXPECT_EQ(MBText_FirstChar(nullptr), 0);

    // The append call is given no size, so the caller leaves the room: x, a pair, y and the
    // terminator take 5 of the 8 bytes. It returns the bytes added, 0 for character 0.
    char buffer[8] = "x";
    EXPECT_EQ(MBText_AppendChar(buffer, 0x8140), 2);
    EXPECT_EQ(MBText_AppendChar(buffer, 'y'), 1);
    EXPECT_EQ(MBText_AppendChar(buffer, 0), 0);
    EXPECT_STREQ(buffer, "x\x81\x40y");

    ASSERT_TRUE(KernelText_Set(&fOut, "\x83\x41" "B", 3));
    // Popping takes a whole character off the front, so the pair goes in one call; an empty text
    // gives 0.
    EXPECT_EQ(MBString_PopChar(&fOut), 0x8341);
    EXPECT_STREQ(KernelText_Get(&fOut), "B");
    EXPECT_EQ(MBString_PopChar(&fOut), 'B');
    EXPECT_EQ(MBString_PopChar(&fOut), 0);
}

// A text set again gives its old bytes back to the tank.
TEST_F(UtilitiesTest, ATextSetAgainKeepsNoOldCopy)
{
    TTankUsage before{}, after{};
    // Only the difference between the two counts matters, so nothing else may take or return tank
    // memory between them.
    tova_std_memory_debug_usage(&before);
    ASSERT_TRUE(KernelText_Set(&fOut, "first", 5));
    ASSERT_TRUE(KernelText_Set(&fOut, "second", 6));
    EXPECT_STREQ(KernelText_Get(&fOut), "second");
    KernelText_Free(&fOut);
    tova_std_memory_debug_usage(&after);
    EXPECT_EQ(after.fFragments, before.fFragments);
    EXPECT_EQ(after.fRunBlocks, before.fRunBlocks);
}

// Tokens skip the leading delimiters, the full-width space among them.
TEST_F(UtilitiesTest, Tokens)
{
    const char* rest = nullptr;
    // The token ends before its delimiter, which stays at the start of the rest. A null set means
    // the default delimiters.
    ASSERT_TRUE(MBText_Token(&fOut, "\x81\x40 \tone two", nullptr, &rest));
    EXPECT_STREQ(KernelText_Get(&fOut), "one");
    EXPECT_STREQ(rest, " two");
    EXPECT_STREQ(MBText_SkipSet("\r\n\x1a" "x", nullptr), "x");
    // A set is a list of characters ended by 0. It replaces the default one, so the space in "a b"
    // no longer separates.
    const TMBChar commas[] = {',', 0};
    EXPECT_STREQ(MBText_SkipSet(",,a b", commas), "a b");

    TKernelText string{};
    ASSERT_TRUE(KernelText_Set(&string, "a,\x83\x41,c", 7));
    ASSERT_TRUE(MBString_Token(&fOut, &string, commas));
    EXPECT_STREQ(KernelText_Get(&fOut), "a");
    // The first call left the comma in front of the pair; this one skips it as a leading delimiter
    // before taking the token.
    ASSERT_TRUE(MBString_Token(&fOut, &string, commas));
    EXPECT_STREQ(KernelText_Get(&fOut), "\x83\x41");
    EXPECT_STREQ(KernelText_Get(&string), ",c");
    KernelText_Free(&string);
}

TEST_F(UtilitiesTest, Paths)
{
    struct Row {
        const char* path;
        const char* directory;
        const char* title;
        const char* extension;
        const char* fileName;
    };
    const Row rows[] = {
        {"C:\\dir\\report.final.pdf", "C:\\dir", "report.final", "pdf", "report.final.pdf"},
        {"C:\\dir\\", "C:\\dir", "", "", ""},
        {"name.", "", "name", "", "name"},
        {"C:\\a.txt", "C:\\", "a", "txt", "a.txt"},
        {"\\a.txt", "\\", "a", "txt", "a.txt"},
        {"a.txt", "", "a", "txt", "a.txt"},
        {".txt", "", "", "txt", ".txt"},
        {"C:x.y", "C:", "x", "y", "x.y"},
        {"/d.x/file", "/d.x", "file", "", "file"},
        // The pair 0x95 0x5C is one character: no separator inside it.
        {"C:\\\x95\x5C.txt", "C:\\", "\x95\x5C", "txt", "\x95\x5C.txt"},
    };
    for (const Row& row : rows) {
        // An empty part still counts as success, and must replace what the previous row left in
        // fOut.
        ASSERT_TRUE(PathDirectory(row.path, &fOut));
        EXPECT_STREQ(KernelText_Get(&fOut), row.directory) << row.path;
        ASSERT_TRUE(PathTitle(row.path, &fOut));
        EXPECT_STREQ(KernelText_Get(&fOut), row.title) << row.path;
        ASSERT_TRUE(PathExtension(row.path, &fOut));
        EXPECT_STREQ(KernelText_Get(&fOut), row.extension) << row.path;
        ASSERT_TRUE(PathFileName(row.path, &fOut));
        EXPECT_STREQ(KernelText_Get(&fOut), row.fileName) << row.path;
    }
    // All slashes after the scheme go, three as well as two; a scheme without slashes is left
    // whole.
    EXPECT_STREQ(URL_StripScheme("http:///a/b"), "a/b");
    EXPECT_STREQ(URL_StripScheme("http://host/b"), "host/b");
    EXPECT_STREQ(URL_StripScheme("mailto:x"), "mailto:x");
}

TEST(Decimals, UnsignedAndSigned)
{
    struct URow {
        const char* text;
        int32_t result;
        uint32_t value;  // what `out` holds after (7 when untouched)
    };
    for (const URow row : {URow{"", 0, 0}, URow{"1,234", 1, 1234}, URow{"4294967295", 1, 4294967295u},
                           URow{"4294967296", 0, 7}, URow{",,", 0, 0}, URow{"12a", 0, 7}, URow{"-1", 0, 7},
                           URow{"\x82\x4f", 0, 7}}) {
        // Starting from 7 tells an untouched output from a written 0: empty text and bare commas
        // fail but write 0, while bad characters and overflow leave the 7.
        uint32_t value = 7;
        EXPECT_EQ(ParseUnsignedDecimal(row.text, &value), row.result) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
    // Unlike the unsigned parser, this one leaves the output alone on empty text too. The limits
    // differ by sign: 2147483648 is accepted only with a minus.
    struct SRow {
        const char* text;
        int32_t result;
        int32_t value;
    };
    for (const SRow row : {SRow{"", 0, 7}, SRow{"-2147483648", 1, INT32_MIN}, SRow{"2147483648", 0, 7},
                           SRow{"+2147483647", 1, INT32_MAX}, SRow{"+2147483648", 0, 7}, SRow{"-2147483649", 0, 7},
                           SRow{"-1,000", 1, -1000}, SRow{"--1", 0, 7}}) {
        int32_t value = 7;
        EXPECT_EQ(ParseSignedDecimal(row.text, &value), row.result) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
}

TEST(TelLink, SchemesAndLengths)
{
    // Three to 26 digits pass, and the scheme may be missing or in capitals. allowAV matters only
    // for tel-av; it does not let other schemes in.
    struct Row {
        const char* text;
        int32_t allowAV;
        int32_t result;
    };
    const Row rows[] = {
        {"tel:0312345678", 0, 1},
        {"  TEL:0312345678 ", 0, 1},
        {"0312345678", 0, 1},
        {"tel:12", 0, 0},
        {"tel:123", 0, 1},
        {"tel:123456789012345678901234567", 0, 0},  // 27 digits
        {"tel:12345678901234567890123456", 0, 1},   // 26 digits
        {"tel-av:0312345678", 0, 0},
        {"tel-av:0312345678", 1, 1},
        {"fax:0312345678", 1, 0},
        {"", 0, 0},
    };
    for (const Row& row : rows) {
        const std::string text = row.text;
        // The length covers the outer spaces too, 17 bytes for the second row, so skipping them is
        // the helper's work.
        EXPECT_EQ(Glue_IsTelLink(text.c_str(), static_cast<int32_t>(text.size()), 0, row.allowAV), row.result)
            << row.text << " " << row.allowAV;
    }
}

}  // namespace
