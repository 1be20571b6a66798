// A reader's fatal error told to the host: the browser command of a refused XML document.
#include <string>

#include "browser_test_support.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libxml/sax/tova_sax.h"

namespace {

class BrowserParseErrorTest : public BrowserWithWindowTest {};

TEST_F(BrowserParseErrorTest, TheCommandCarriesTheKindAndCopiesOfMessageAndPosition)
{
    TXMLLocator locator{};
    locator.fLine = 3;
    locator.fColumn = 17;
    TSAXParseException exception{};
    ASSERT_TRUE(TSAXParseException_Initialize(&exception, "rule 41", 7, 1, &locator));
    ASSERT_TRUE(TBrowser_PostParseError(&fBrowser, 10, &exception));
    // The command owns its copy: the exception may go before the host looks.
    TSAXParseException_Finalize(&exception);
    TBrowserCommand taken;
    ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &taken));
    EXPECT_EQ(taken.fType, TOVA_BROWSER_CMD_XMLERROR);
    EXPECT_EQ(taken.fValue, 10);
    EXPECT_EQ(taken.u.fNotice.fWords[0], 3);
    EXPECT_EQ(taken.u.fNotice.fWords[1], 17);
    const TString text = taken.u.fNotice.fTexts[0];
    ASSERT_NE(text, tova_vhandle_nil);
    EXPECT_EQ(std::string(static_cast<const char*>(tova_std_vhandle_lock(text)), size_t(TString_Length(text))),
              "rule 41");
    tova_std_vhandle_unlock(text);
    TBrowserCommand_Tidy(&taken);
}

TEST_F(BrowserParseErrorTest, NothingIsPostedWithoutAnExceptionOrABrowser)
{
    const TXMLLocator locator{};
    TSAXParseException exception{};
    ASSERT_TRUE(TSAXParseException_Initialize(&exception, "x", 1, 1, &locator));
    EXPECT_FALSE(TBrowser_PostParseError(nullptr, 10, &exception));
    EXPECT_FALSE(TBrowser_PostParseError(&fBrowser, 10, nullptr));
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    TSAXParseException_Finalize(&exception);
}

}  // namespace
