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
    ASSERT_NO_FATAL_FAILURE(ExpectXMLErrorCommand(&fBrowser, 10, 3, 17, "rule 41"));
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
