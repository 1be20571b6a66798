// An external script's text in the character set its element names.
#include <string>

#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/depot/tova_depot_script.h"

namespace {

using ExternalScriptTest = ServedPageTest;

// A Shift_JIS page runs a script that comes in UTF-8 as its charset
// attribute says, and one without the attribute in the page's own.
TEST_F(ExternalScriptTest, AnExternalScriptIsReadInTheCharacterSetItsElementNames)
{
    const std::string kScript = "var t = '\xE3\x81\x82';";
    const std::string kSentAsUTF8 = "HTTP/1.1 200 OK\r\nContent-Type: application/x-javascript; charset=UTF-8\r\n"
                                    "Content-Length: " + std::to_string(kScript.size()) +
                                    "\r\nConnection: close\r\n\r\n" + kScript;
    // The same script in UTF-16 with its mark, each unit in the order named.
    const auto utf16 = [](bool big) {
        const std::u16string units = u"var t = '\u3042';";
        std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : units) {
            const char high = char(unit >> 8), low = char(unit & 0xFF);
            bytes += big ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    const std::string kLittle = utf16(false), kBig = utf16(true);
    struct Row {
        const char* fName;
        const char* fAttribute;
        std::string fBody;
        const char* fRun;
    } const rows[] = {
        {"named UTF-8", " charset=\"UTF-8\"", "var t = '\xE3\x81\x82';", "var t = '\x82\xA0';"},
        {"the page's own", "", "var t = '\x82\xA0';", "var t = '\x82\xA0';"},
        {"a name nobody knows", " charset=\"no-such-set\"", "var t = '\x82\xA0';", "var t = '\x82\xA0';"},
        {"UTF-8 told by its byte-order mark", "", "\xEF\xBB\xBFvar t = '\xE3\x81\x82';", "var t = '\x82\xA0';"},
        {"UTF-8 told by its response", "", kSentAsUTF8, "var t = '\x82\xA0';"},
        {"UTF-16LE told by its mark", "", kLittle, "var t = '\x82\xA0';"},
        {"UTF-16BE told by its mark", "", kBig, "var t = '\x82\xA0';"},
        // An empty script saved with its mark.
        {"a UTF-8 mark alone", "", "\xEF\xBB\xBF", ""},
        {"a UTF-16LE mark alone", "", "\xFF\xFE", ""},
        {"a UTF-16BE mark alone", "", "\xFE\xFF", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::string page = std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                             "charset=Shift_JIS\"><script src=\"/s.js\"") +
                                 row.fAttribute + "></script></head><body><p>p</p></body></html>";
        TovaTestPageServer server(TovaTestPageServer::Pages{{"/p", page}, {"/s.js", row.fBody}});
        ASSERT_TRUE(Show(server, "/p"));
        const TPageScriptContext* scripts = fRoot->fScriptContext;
        ASSERT_NE(scripts, nullptr);
        ASSERT_NE(scripts->fLastSource, nullptr);
        EXPECT_EQ(std::string(scripts->fLastSource, size_t(scripts->fLastSourceLength)), row.fRun);
        EXPECT_EQ(scripts->fErrors, 0);
    }
}

// A script whose fetch failed has nothing to run: the server's error page is
// no script, and running it would only report an error the page never made.
TEST_F(ExternalScriptTest, AScriptThatCouldNotBeFetchedRunsNothing)
{
    const std::string missing = "<html><body><h1>Not here</h1></body></html>";
    for (const char* status : {"400 Bad Request", "404 Not Found"}) {
        SCOPED_TRACE(status);
        const std::string reply = std::string("HTTP/1.1 ") + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                                  std::to_string(missing.size()) + "\r\nConnection: close\r\n\r\n" + missing;
        TovaTestPageServer server(TovaTestPageServer::Pages{
            {"/p", "<html><head><script src=\"/s.js\"></script></head><body><p>p</p></body></html>"},
            {"/s.js", reply}});
        ASSERT_TRUE(Show(server, "/p"));
        const TPageScriptContext* scripts = fRoot->fScriptContext;
        ASSERT_NE(scripts, nullptr);
        EXPECT_EQ(scripts->fLastSource, nullptr);
        EXPECT_EQ(scripts->fErrors, 0);
    }
}

}  // namespace
