// The host utilities over URLs and header dates.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/texts/sk3atx_Utilities.h"
#include "tova/libinet/tests/tova_url_test_support.h"

#include <cstring>
#include <string>

namespace {

using UtilitiesURLTest = URLSchemeRegistryTest<BrowserTest>;

// The months count from 0, as in a tm record: November is 10 and January is 0. The second row
// moves 03:04:05 at +09:00 back nine hours, to 18 o'clock on the 1st. The third row's date stands
// after the blank line that ends the headers, so it is not found, while an unreadable date gives
// an error of its own.
TEST_F(UtilitiesURLTest, HeaderDate)
{
    struct Row {
        const char* header;
        int32_t result;
        int32_t year, month, mday, hour;
    } rows[] = {
        {"HTTP/1.1 200 OK\r\nServer: x\r\nDATE: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n", TOVA_E_OK, 1994, 10, 6, 8},
        {"HTTP/1.1 200 OK\r\nDate: 2000-01-02T03:04:05+09:00\r\n\r\n", TOVA_E_OK, 2000, 0, 1, 18},
        {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n", TOVA_E_NOTFOUND, -1, 0, 0, 0},
        {"HTTP/1.1 200 OK\r\nDate: yesterday\r\n\r\n", TOVA_E_INVAL, -1, 0, 0, 0},
    };
    for (const Row& r : rows) {
        TDate date{};
        // The failing rows expect this -1 back, so a call that fails must not leave a half-read
        // year behind.
        date.year = -1;
        EXPECT_EQ(HTTPHeader_FindDate(r.header, int32_t(strlen(r.header)), &date), r.result) << r.header;
        EXPECT_EQ(date.year, r.year) << r.header;
        if (r.result != TOVA_E_OK) continue;
        EXPECT_EQ(date.month, r.month) << r.header;
        EXPECT_EQ(date.mday, r.mday) << r.header;
        EXPECT_EQ(date.hour, r.hour) << r.header;
    }
}

TEST_F(UtilitiesURLTest, FromFixedStringPassesTheSecureMark)
{
    const TFixedString page = FixedString_NewCS("https://secure.example/a");
    const TFixedString link = FixedString_NewCS("http://www.example/b");
    ASSERT_TRUE(page && link);
    TURLObject* base = nullptr;
    // 24 is the length of the text in bytes, without its terminator.
    ASSERT_EQ(URLString_NewFromText(&fRegistry, "https://secure.example/a", 24,
                                    TOVA_URLOBJECT_FLAGS_PAGE | TOVA_URLOBJECT_SECURE, &base),
              TOVA_E_OK);
    struct Row {
        const TURLObject* base;
        uint32_t flags;
    } rows[] = {{base, TOVA_URLOBJECT_FLAGS_PAGE | TOVA_URLOBJECT_SECURE}, {nullptr, TOVA_URLOBJECT_FLAGS_PAGE}};
    // The object's flags follow the base and not the link's scheme: the http link gets the secure
    // mark from the secure base, and without a base only the page flag is set.
    for (const Row& r : rows) {
        TURLObject* object = URL_FromFixedString(r.base, link);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(Text(object->fURL), "http://www.example/b");
        EXPECT_EQ(object->fFlags, r.flags);
        TURLObject_Delete(object);
    }
    // A nil link gives no object at all, even with a valid base.
    EXPECT_EQ(URL_FromFixedString(base, tova_handle_nil), nullptr);
    TURLObject_Delete(base);
    TFixedString_Delete(page);
    TFixedString_Delete(link);
}

// The result is the length of the whole resolved URL, however little of it fits. The base with
// "../up" is 24 bytes long, but a buffer of 11 takes 10 of them and the terminator. Size 1 holds
// the terminator alone, and size 0 goes with a null buffer and still gives the length.
TEST_F(UtilitiesURLTest, ResolveToBuffer)
{
    const std::string base = "http://www.example.jp/dir/page.html";
    struct Row {
        const char* relative;
        int32_t size;
        int32_t result;
        const char* buffer;
    } rows[] = {
        {"next.html", 64, 35, "http://www.example.jp/dir/next.html"},
        {"../up", 11, 24, "http://www"},
        {"/", 1, 22, ""},
        {"?q", 0, 37, nullptr},
    };
    for (const Row& r : rows) {
        char buffer[64];
        // The fill leaves no zero byte by chance, so the comparison below depends on the
        // terminator the call writes.
        memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(URL_ResolveToBuffer(&fRegistry, base.data(), int32_t(base.size()), r.relative,
                                      int32_t(strlen(r.relative)), r.size ? buffer : nullptr, r.size),
                  r.result)
            << r.relative;
        if (r.buffer) {
            EXPECT_STREQ(buffer, r.buffer) << r.relative;
        }
    }
}

TEST_F(UtilitiesURLTest, ObjectInitializeFinalize)
{
    TURLObject object;
    URLObject_Initialize(&object);
    EXPECT_FALSE(object.fURL);
    const TFixedString url = FixedString_NewCS("http://a.example/");
    ASSERT_TRUE(url);
    ASSERT_EQ(TURLObject_SetURL(&object, &fRegistry, url, TOVA_URLOBJECT_FLAGS_PAGE), TOVA_E_OK);
    // The caller's handle goes before the object's URL is read, so the object must have its own
    // hold on the text.
    TFixedString_Delete(url);
    EXPECT_EQ(Text(object.fURL), "http://a.example/");
    // The object lives on the stack, so it is finalized and not deleted. Its URL handle must be
    // empty afterwards.
    URLObject_Finalize(&object);
    EXPECT_FALSE(object.fURL);
}

}  // namespace
