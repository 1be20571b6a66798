// Scripts of pages in sets other than Shift_JIS see the page's texts as the
// page has them: counted, compared and escaped by one rule.
#include <string>

#include "tova/libwww/browser/tests/served_page_support.h"

namespace {

using ScriptCharsetTest = ServedPageTest;

// A Japanese text of the page read by an inline script, by an external one
// that comes in UTF-8 as its element says and by the body's load handler,
// which is kept in the page's own bytes, on a page of each set.
TEST_F(ScriptCharsetTest, AScriptReadsThePagesTextsInTheSetItRunsIn)
{
    struct Row {
        const char* fSet;
        std::string fText;   // "元の文" in the page's set
        std::string fNichi;  // "日" in the page's set
    } const rows[] = {
        {"Shift_JIS", "\x8C\xB3\x82\xCC\x95\xB6", "\x93\xFA"},
        {"UTF-8", "\xE5\x85\x83\xE3\x81\xAE\xE6\x96\x87", "\xE6\x97\xA5"},
        {"EUC-JP", "\xB8\xB5\xA4\xCE\xCA\xB8", "\xC6\xFC"},
        {"ISO-2022-JP", "\x1B\x24\x42\x38\x35\x24\x4E\x4A\x38\x1B\x28\x42", "\x1B\x24\x42\x46\x7C\x1B\x28\x42"},
    };
    const std::string external = "document.title += ' ' + (document.getElementById('a').firstChild.nodeValue == "
                                 "'\xE5\x85\x83\xE3\x81\xAE\xE6\x96\x87');";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSet);
        const std::string page =
            std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + row.fSet +
            "\"></head><body onload=\"document.title += ' ' + ('" + row.fText +
            "' == document.getElementById('a').firstChild.nodeValue)\"><p id=\"a\">" + row.fText +
            "</p><script>var t = document.getElementById('a').firstChild.nodeValue;"
            "document.title = t.length + ' ' + (t == '" + row.fText + "') + ' ' + ('\\u65e5' == '" + row.fNichi +
            "');</script><script src=\"/s.js\" charset=\"UTF-8\"></script></body></html>";
        TovaTestPageServer server(TovaTestPageServer::Pages{{"/p", page}, {"/s.js", external}});
        ASSERT_TRUE(Show(server, "/p"));
        ASSERT_NE(fRoot->fTitle, nullptr);
        EXPECT_EQ(std::string(fRoot->fTitle), "3 true true true true");
    }
}

}  // namespace
