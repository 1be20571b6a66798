// URL attribute values: references decoded, the query part in the
// document's form character set, errors kept apart.
#include <string>

#include "tova/libinet/tests/tova_url_test_support.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tests/document_charset_support.h"

namespace {

class WWWURLTest : public TovaURLTest {
protected:
    // The made URL, or "error N".
    std::string Make(const std::string& text, int32_t charset, const TBrowserPane* pane, int32_t* out_charset = nullptr)
    {
        TURLString base = NewURL("http://h/a/");
        TURLString url = tova_handle_nil;
        const int32_t r = WWWUtil_MakeURLFromText(&url, text.data(), int32_t(text.size()), charset, base, pane,
                                                  &fRegistry, out_charset);
        TFixedString_AddRefCount(base, -1);
        if (r != TOVA_E_OK) {
            EXPECT_FALSE(url) << text;
            return "error " + std::to_string(r);
        }
        return Take(url);
    }
};

TEST_F(WWWURLTest, QueryCharsetFollowsTheDocument)
{
    // HIRAGANA A in UTF-8; %82%A0 is the same in Shift_JIS.
    const std::string text = "b?q=\xE3\x81\x82";
    struct Row {
        const char* name;
        int32_t document_charset;
        const char* out;
        int32_t query_charset;
    } rows[] = {
        {"utf-8", TOVA_CHARSET_UTF_8, "http://h/a/b?q=%E3%81%82", TOVA_CHARSET_UTF_8},
        {"utf-16 is unicode too", TOVA_CHARSET_UTF_16BE, "http://h/a/b?q=%E3%81%82", TOVA_CHARSET_UTF_8},
        {"shift_jis", TOVA_CHARSET_SHIFT_JIS, "http://h/a/b?q=%82%A0", TOVA_CHARSET_SHIFT_JIS},
        // No set: US-ASCII, which has no hiragana.
        {"none", -1, "http://h/a/b?q=", TOVA_CHARSET_US_ASCII},
    };
    for (const Row& r : rows) {
        TURLString base = NewURL("http://h/a/");
        TURLString url = tova_handle_nil;
        int32_t charset = -9;
        EXPECT_EQ(WWWUtil_MakeURL(&url, text.data(), int32_t(text.size()), TOVA_CHARSET_UTF_8, r.document_charset, base,
                                  &fRegistry, &charset),
                  TOVA_E_OK)
            << r.name;
        TFixedString_AddRefCount(base, -1);
        EXPECT_EQ(Take(url), r.out) << r.name;
        EXPECT_EQ(charset, r.query_charset) << r.name;
    }
}

TEST_F(WWWURLTest, ReferencesDecodedBeforeTheURLIsMade)
{
    TBrowserPane utf8_pane{};
    const DocumentCharsets utf8(&utf8_pane, TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8);
    TBrowserPane bare_pane{};
    struct Row {
        const char* name;
        const char* text;
        int32_t charset;
        const TBrowserPane* pane;
        const char* out;
    } rows[] = {
        {"references into the document's set", "b?x=&#x3042;&amp;y=1", TOVA_CHARSET_SHIFT_JIS, nullptr,
         "http://h/a/b?x=%82%A0&y=1"},
        {"unicode document", "b?x=&#12354;", TOVA_CHARSET_UTF_8, nullptr, "http://h/a/b?x=%E3%81%82"},
        {"the pane's arrival set wins", "b?x=&#x3042;", TOVA_CHARSET_SHIFT_JIS, &utf8_pane, "http://h/a/b?x=%E3%81%82"},
        {"a pane without a set", "b?x=&#x3042;", TOVA_CHARSET_UTF_8, &bare_pane, "http://h/a/b?x="},
        {"empty text is the base", "", TOVA_CHARSET_UTF_8, nullptr, "http://h/a/"},
        // A reference to no character stays in the URL as written.
        {"code point 0", "b?x=&#0;", TOVA_CHARSET_UTF_8, nullptr, "http://h/a/b?x=&#0;"},
        {"beyond unicode", "&#x110000;", TOVA_CHARSET_UTF_8, nullptr, "http://h/a/%EF%BF%BD"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Make(r.text, r.charset, r.pane), r.out) << r.name;
}

// A page in a set the parser reads converted (UTF-16, ISO-2022-JP) holds its
// attribute texts in the set it read them in; the URL is made of those
// characters, not of their bytes read in the page's own set.
TEST_F(WWWURLTest, TextsOfAPageReadConvertedAreInTheSetTheyWereReadIn)
{
    struct Row {
        const char* name;
        const char* text;
        int32_t charset;
        const char* out;
    } rows[] = {
        {"iso-2022-jp, held in shift_jis", "z/\x82\xA0?q=\x82\xA0", TOVA_CHARSET_ISO_2022_JP,
         "http://h/a/z/%1B%24B%24%22%1B(B?q=%1B%24B%24%22%1B(B"},
        {"utf-16, held in utf-8", "z/\xE3\x81\x82?q=\xE3\x81\x82", TOVA_CHARSET_UTF_16LE,
         "http://h/a/z/%E3%81%82?q=%E3%81%82"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Make(r.text, r.charset, nullptr), r.out) << r.name;
}

TEST_F(WWWURLTest, NoRoomForTheDecodedText)
{
    TURLString base = NewURL("http://h/a/");
    TURLString url = tova_handle_nil;
    // The first allocation is the decoded text's block.
    TovaFailAllocationAt(1);
    EXPECT_EQ(WWWUtil_MakeURLFromText(&url, "b?x=&amp;", 9, TOVA_CHARSET_UTF_8, base, nullptr, &fRegistry, nullptr),
              TOVA_E_NOMEM);
    EXPECT_TRUE(TovaAllocationFailureDelivered());
    TovaFailAllocationAt(0);
    EXPECT_FALSE(url);
    TFixedString_AddRefCount(base, -1);
}

}  // namespace
