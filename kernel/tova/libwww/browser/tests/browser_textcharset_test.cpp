// A page's text reaches the host in the character set its document names, also when a meta element names it.
#include <string>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/browser/tests/page_draw_support.h"

namespace {

class BrowserTextCharsetTest : public BrowserWithDrawnPageTest {};

// The internal set is known only once the parser has read the document's
// start: a page whose meta element names Latin-1 is not drawn as the
// Japanese set the window starts its pages in.
TEST_F(BrowserTextCharsetTest, TheTextIsDrawnInTheSetTheDocumentNames)
{
    const struct {
        const char* name;
        const char* head;
        const char* text;
        int32_t charset;
    } rows[] = {
        {"Latin-1 by its meta element", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
         "caf\xe9", TOVA_CHARSET_ISO_8859_1},
        {"Shift_JIS by its meta element", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">",
         "\x88\x9f", TOVA_CHARSET_SHIFT_JIS},
        {"no set named", "", "plain", TOVA_CHARSET_SHIFT_JIS},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Load(std::string("<html><head>") + row.head + "</head><body><p>" + row.text + "</p></body></html>"));
        DrawView();
        int32_t drawn = -2;
        for (const DrawnItem& d : Drawn())
            if (d.fWhat == "text" && d.fText == row.text) drawn = d.fCharset;
        EXPECT_EQ(drawn, row.charset);
    }
}

}  // namespace
