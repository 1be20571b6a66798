// MIME type registry: lookups, registrations, Content-Type values and sniffing.
#include <gtest/gtest.h>

#include <string>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Checks a registry of MIME types and the guessing of types from bytes. The fixture builds a new
// TTree and a TMIMEInfo on top of it for every test, so a type registered in one test is unknown
// in the next; the sniffing tests use neither and run without the fixture. Most tests walk a table
// of rows under SCOPED_TRACE, so that a failure names its row. Built-in ids are written as plain
// numbers, so renumbering the registry means editing these tables.
class MIMEInfoTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture comes first, then the tree, then the registry, which
        // is handed the tree's address.
        TovaTankTest::SetUp();
        ASSERT_TRUE(TTree_Initialize(&fStore));
        ASSERT_TRUE(MIMEInfo_Initialize(&fInfo, &fStore));
    }
    void TearDown() override
    {
        // Teardown runs in reverse, so the tree still exists while the registry built on it is
        // finalized.
        MIMEInfo_Finalize(&fInfo);
        TTree_Finalize(&fStore);
        TovaTankTest::TearDown();
    }
    int32_t Find(const std::string& text, uint32_t mode)
    {
        // The length is passed explicitly, so an empty text arrives as length 0 with a pointer
        // that is not null.
        return MIMEInfo_IDFindByX(&fInfo, text.data(), int32_t(text.size()), mode);
    }

    TTree fStore;
    TMIMEInfo fInfo;
};

TEST_F(MIMEInfoTest, FindsByNameAndExtensionWithAndWithoutStore)
{
    struct Row {
        const char* text;
        uint32_t mode;
        int32_t id;
    } rows[] = {
        {"TEXT/HTML", TOVA_MIMEFIND_NAME, 10},
        {"text/*", TOVA_MIMEFIND_NAME, -1},
        {"text/*", TOVA_MIMEFIND_NAME | TOVA_MIMEFIND_FALLBACK, 1},
        {"text/unknown", TOVA_MIMEFIND_NAME | TOVA_MIMEFIND_FALLBACK, 1},
        {"text/unknown", TOVA_MIMEFIND_NAME, -1},
        {"foo/bar", TOVA_MIMEFIND_NAME | TOVA_MIMEFIND_FALLBACK, 0},
        {"application/xml", TOVA_MIMEFIND_NAME, 105},
        {"JPG", TOVA_MIMEFIND_EXTENSION, 15},
        {"dm", TOVA_MIMEFIND_EXTENSION, 56},
        {"htm", TOVA_MIMEFIND_EXTENSION, 10},
        {"jpg", TOVA_MIMEFIND_EXTENSION | 0x10000, -1},  // another binding key
        {"nope", TOVA_MIMEFIND_EXTENSION, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Find(r.text, r.mode), r.id);
        // A registry without a store answers the same from the built-in rows.
        EXPECT_EQ(MIMEInfo_IDFindByX(nullptr, r.text, int32_t(strlen(r.text)), r.mode), r.id);
    }
    // In id mode the number passed as length is itself the answer, so the text may be null.
    EXPECT_EQ(MIMEInfo_IDFindByX(&fInfo, nullptr, 42, TOVA_MIMEFIND_ID), 42);
    // The recorder must exist before the call whose assertion it is asked about.
    TovaExpectAsserts asserts;
    EXPECT_EQ(Find("x", 3), -1);
    EXPECT_TRUE(asserts.Saw("tova_false"));
}

TEST_F(MIMEInfoTest, NamesAndFlags)
{
    // Nothing has registered 20001 in this test, so the name falls back to the general wildcard
    // instead of null.
    EXPECT_STREQ(MIMEInfo_IDToCS(&fInfo, 20001), "*/*");
    EXPECT_STREQ(MIMEInfo_IDToCS(&fInfo, 36), "text/vnd.wap.wml");
    EXPECT_EQ(MIMEInfo_IDTestFlags(&fInfo, 0, 0xFF), 0x80u);
    EXPECT_EQ(MIMEInfo_IDTestFlags(&fInfo, 11, 0xFF), 0x0Du);
    // The last argument is a mask: only the bits it holds can come back.
    EXPECT_EQ(MIMEInfo_IDTestFlags(&fInfo, 61, TOVA_MIMEFLAG_MULTIPART), 0x40u);
    EXPECT_EQ(MIMEInfo_IDTestFlags(&fInfo, 20005, 0xFF), 0u);
    EXPECT_EQ(MIMEInfo_NameTestFlags(&fInfo, "image/png", 9, 0xFF), 0x02u);
}

TEST_F(MIMEInfoTest, RegistersTypesWithExtensionsAndDefaults)
{
    // These strings have static storage and outlive the registry, which is finalized only in
    // TearDown, after the locals of the test body are gone.
    static constexpr char kOwn[] = "application/x-own";
    // The list is split at spaces and matched without regard to case: OWN2 is found as "own2"
    // below. Its "jpg" takes over an extension that the built-in rows give to 15.
    static constexpr char kOwnExt[] = "own OWN2 jpg";
    // An id of -1 asks the registry to assign one, and the first assigned is 20001.
    EXPECT_EQ(MIMEInfo_RegisterX(&fInfo, kOwn, kOwnExt, -1, 0x01, tova_false), 20001);
    EXPECT_EQ(Find("application/x-own", TOVA_MIMEFIND_NAME), 20001);
    EXPECT_STREQ(MIMEInfo_IDToCS(&fInfo, 20001), kOwn);
    EXPECT_EQ(MIMEInfo_IDTestFlags(&fInfo, 20001, 0xFF), 0x01u);
    EXPECT_EQ(Find("own2", TOVA_MIMEFIND_EXTENSION), 20001);
    EXPECT_EQ(Find("jpg", TOVA_MIMEFIND_EXTENSION), 20001);  // the last binding wins

    // A fixed id, a new major type with its own wildcard, and a second name
    // for a built-in id placed in front of the built-in one.
    static constexpr char kVendor[] = "vendor/thing";
    static constexpr char kVendorAny[] = "vendor/*";
    static constexpr char kHtml2[] = "text/html";
    EXPECT_EQ(MIMEInfo_RegisterX(&fInfo, kVendor, nullptr, 10001, 0, tova_false), 10001);
    EXPECT_EQ(MIMEInfo_RegisterX(&fInfo, kVendorAny, nullptr, 10002, 0x80, tova_false), 10002);
    // The wildcard of the name's own major type is preferred to the general id 0.
    EXPECT_EQ(Find("vendor/other", TOVA_MIMEFIND_NAME | TOVA_MIMEFIND_FALLBACK), 10002);
    EXPECT_EQ(MIMEInfo_RegisterX(&fInfo, kHtml2, nullptr, 10003, 0, tova_true), 10003);
    EXPECT_EQ(Find("text/html", TOVA_MIMEFIND_NAME), 10003);
    // Assigned ids go on from 20001; the fixed ids 10001 to 10003 registered in between do not
    // move the count.
    EXPECT_EQ(MIMEInfo_RegisterX(&fInfo, "text/y", nullptr, -1, 0, tova_false), 20002);

    // Without a store nothing can be registered.
    TMIMEInfo bare;
    ASSERT_TRUE(MIMEInfo_Initialize(&bare));
    EXPECT_EQ(MIMEInfo_RegisterX(&bare, kOwn, nullptr, -1, 0, tova_false), -1);
}

// The operator set-up registers some types by id and flags alone: lookups of
// names without a major type walk the items of "*", those nameless ones too.
TEST_F(MIMEInfoTest, ATypeRegisteredWithoutANameIsFoundByIdAndExtensionOnly)
{
    static constexpr char kExtension[] = "caz";
    ASSERT_EQ(MIMEInfo_RegisterX(&fInfo, nullptr, kExtension, 10001, 0x09, tova_false), 10001);
    struct Row {
        const char* text;
        uint32_t mode;
        int32_t id;
    } rows[] = {
        {"html", TOVA_MIMEFIND_NAME, -1},
        {"html", TOVA_MIMEFIND_NAME | TOVA_MIMEFIND_FALLBACK, 0},
        {"", TOVA_MIMEFIND_NAME, -1},
        {"*/*", TOVA_MIMEFIND_NAME | TOVA_MIMEFIND_FALLBACK, 0},
        {"caz", TOVA_MIMEFIND_EXTENSION, 10001},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Find(r.text, r.mode), r.id);
    }
    // A nameless type reads like an unregistered id here; only its flags, checked next, tell the
    // two apart.
    EXPECT_STREQ(MIMEInfo_IDToCS(&fInfo, 10001), "*/*");
    EXPECT_EQ(MIMEInfo_IDTestFlags(&fInfo, 10001, 0xFF), 0x09u);
    // "text" matches no name, so the answer is 0 and not the 0x09 of the nameless type.
    EXPECT_EQ(MIMEInfo_NameTestFlags(&fInfo, "text", 4, 0xFF), 0u);
    // 99 is a result no lookup here gives, so an output left unwritten would show.
    int32_t id = 99, charset = 99;
    static constexpr char kValue[] = "text; charset=Shift_JIS";
    EXPECT_TRUE(MIMEInfo_ParseContentType(&fInfo, kValue, int32_t(sizeof(kValue) - 1), &id, &charset));
    EXPECT_EQ(id, -1);
}

TEST_F(MIMEInfoTest, InitializeOutOfMemoryLeavesNothing)
{
    // SetUp has already initialized fInfo, so it is finalized before the runs below initialize it
    // again.
    MIMEInfo_Finalize(&fInfo);
    TovaFailEachAllocation([&] { return MIMEInfo_Initialize(&fInfo, &fStore) != 0; },
                           [&] { EXPECT_EQ(fInfo.fMajorList, tova_pix_nil); });
    // The lookup relies on a last run that succeeded, and TearDown finalizes what that run built.
    EXPECT_EQ(Find("text/css", TOVA_MIMEFIND_NAME), 20);
}

TEST_F(MIMEInfoTest, ParsesContentTypeValues)
{
    // The expected charset id is looked up by name, so the rows do not depend on its number.
    const int32_t sjis = TCharSetInfo_ID(CharSetInfo_FindByName("Shift_JIS", 9));
    struct Row {
        const char* text;
        tova_bool result;
        int32_t id;
        int32_t charset;
    } rows[] = {
        {"text/html; charset=Shift_JIS", 1, 10, sjis},
        {"  text/html ;foo=1; charset = Shift_JIS ", 1, 10, sjis},
        {"text/html; charset=\"Shift_JIS\"", 1, 10, -1},
        {"text/html", 1, 10, -1},
        {"x/y; charset=Shift_JIS", 1, -1, sjis},
        {"", 0, 99, 99},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        int32_t id = 99, charset = 99;
        // An unknown type such as "x/y" still counts as parsed: the result is 1, the id -1 and the
        // charset is filled in. Only the empty value returns 0, and it leaves both outputs at 99.
        EXPECT_EQ(MIMEInfo_ParseContentType(&fInfo, r.text, int32_t(strlen(r.text)), &id, &charset), r.result);
        EXPECT_EQ(id, r.id);
        EXPECT_EQ(charset, r.charset);
    }
}

TEST(MIMEInfoSniff, MarkupSignatures)
{
    // What comes before a doctype counts: "<!DOCTYPE svg>" gives 13 after an XML declaration and
    // -1 without one. Leading spaces are skipped, as the first row shows.
    struct Row {
        const char* text;
        int32_t id;
    } rows[] = {
        {"  <?xml version=\"1.0\"?><html>", 11},
        {"<!DOCTYPE html PUBLIC \"x\">", 10},
        {"<?xml version=\"1.0\"?><!DOCTYPE svg>", 13},
        {"<!DOCTYPE svg>", -1},
        {"<head><title>t</title></head><body>", 10},
        {"<!doctype html>", -2},
        {"<wml><card/></wml>", 36},
        {"plain text", -2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(MIMEInfo_GuessMarkupIDByData(r.text, int32_t(strlen(r.text))), r.id);
    }
}

// A body is sniffed again as more of it arrives, and a type once found
// stays: no beginning of a document may decide another type than the whole.
TEST(MIMEInfoSniff, ABeginningNeverDecidesAnotherTypeThanTheWhole)
{
    struct Row {
        const char* name;
        std::string text;
        int32_t id;
    } rows[] = {
        {"XHTML", "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\">\n<html>", 11},
        {"XHTML, body first", "<?xml version=\"1.0\"?>\n<!DOCTYPE BODY>", 11},
        {"WML", "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\">\n<wml>", 36},
        {"SVG", "<?xml version=\"1.0\"?>\n<!DOCTYPE svg>", 13},
        {"HTML", "<!DOCTYPE html>\n<html><body>", 10},
        {"a tag", "<head><title>t</title></head><body>", 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(MIMEInfo_GuessID(r.text.data(), int32_t(r.text.size()), 0, -1), r.id);
        // Every proper prefix is tried, from one byte up. For the XHTML row a cut inside the
        // doctype may answer -1 or 11, but 10, the id of plain HTML, would fail.
        for (size_t n = 1; n < r.text.size(); ++n) {
            const int32_t guess = MIMEInfo_GuessID(r.text.data(), int32_t(n), 0, -1);
            EXPECT_TRUE(guess == -1 || guess == r.id) << r.text.substr(0, n) << " gives " << guess;
        }
    }
}

TEST(MIMEInfoSniff, BinarySignaturesAndTheChoice)
{
    struct Row {
        const char* name;
        // Data holding NUL bytes is built with an explicit length, since a plain literal would end
        // at the first NUL. The literal is split after \x18 because the "f" of "ftyp" is a hex
        // digit and would otherwise be read as part of the escape.
        std::string data;
        // Here -2 means too few bytes to decide and -1 means enough bytes but no known signature:
        // the "ftypqt" data gives -2 at 12 bytes and 67 at 16, while 17 letters give -1.
        int32_t id;
    } rows[] = {
        {"GIF of 8 bytes", "GIF89a\1\2", -2},
        {"GIF of 9 bytes", "GIF89a\1\2\3", 14},
        {"JPEG", std::string("\xFF\xD8\xFF\xE0.......", 11), 15},
        {"PNG", std::string("\x89PNG\r\n\x1A\n\0", 9), 17},
        {"zip", std::string("PK\x03\x04.....", 9), 65},
        {"ftyp isom", std::string("\0\0\0\x18" "ftypisom\0\0\0\0", 16), -1},
        {"ftyp qt", std::string("\0\0\0\x18" "ftypqt  \0\0\0\0", 16), 67},
        {"moov", std::string("\0\0\0\x18" "moov........", 16), 67},
        {"ftyp qt in 12 bytes", std::string("\0\0\0\x18" "ftypqt  ", 12), -2},
        {"ASF", std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16), 73},
        {"nothing", std::string("abcdefghijklmnopq"), -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(MIMEInfo_GuessIDByData(r.data.data(), int32_t(r.data.size())), r.id);
    }

    const std::string png("\x89PNG\r\n\x1A\n\0\0\0\0", 12);
    const std::string gif("GIF89a\1\2\3\4");
    // The bytes overrule a declared type in this case, but not in the next two, where the same GIF
    // data leaves 12 and 10005 standing. With nothing declared (-1) the GIF signature decides.
    EXPECT_EQ(MIMEInfo_GuessID(png.data(), int32_t(png.size()), 0, 14), 17);  // declared image/gif
    EXPECT_EQ(MIMEInfo_GuessID(gif.data(), int32_t(gif.size()), 0, 12), 12);  // declared text/plain
    EXPECT_EQ(MIMEInfo_GuessID(gif.data(), int32_t(gif.size()), 0, 10005), 10005);
    EXPECT_EQ(MIMEInfo_GuessID(gif.data(), int32_t(gif.size()), 0, -1), 14);
    EXPECT_EQ(MIMEInfo_GuessID("<html>", 6, 0, -1), 10);
    EXPECT_EQ(MIMEInfo_GuessID("<html>", 6, TOVA_MIMEGUESS_BINARY_ONLY, 12), 12);  // too short: declared stays
    // Eighteen bytes are enough for the binary check to finish without a match, so the declared 12
    // gives way to -1. The markup is not considered under this flag, although "<html>" gives 10
    // without it.
    EXPECT_EQ(MIMEInfo_GuessID("<html>xxxxxxxxxxxx", 18, TOVA_MIMEGUESS_BINARY_ONLY, 12), -1);
}

}  // namespace
