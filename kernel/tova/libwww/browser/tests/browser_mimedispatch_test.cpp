// A pane's load goes through the browser's MIME handler table: a type
// nothing takes is refused, a helper registered for a type takes its loads,
// and the handler of a type decides which document the pane builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "browser_page_support.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser_mimebuiltin.h"
#include "tova/libwww/browser/tova_browser_winembed.h"

namespace {

constexpr int32_t kPlainText = 12;

class MIMEDispatchTest : public BrowserPageTest {
protected:
    void SetUp() override
    {
        BrowserPageTest::SetUp();
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    }
    TMIMEHandlerTable* Table() { return TBrowser_MIMEHandlerTable(&fBrowser); }
    // Loads the file into the window and lets the browser rest.
    void Open(const char* name, const std::string& body)
    {
        const std::string url = "file://" + WriteTempFile(name, body);
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1),
                  1);
        fCodes = RunBrowser();
    }
    int32_t Count(int32_t code) const { return int32_t(std::count(fCodes.begin(), fCodes.end(), code)); }
    int32_t ShownType() const { return fRoot->fPageContent ? TContent_ContentType(fRoot->fPageContent) : -100; }

    std::vector<int32_t> fCodes;
};

// A binary type has no handler; a style sheet or an XML document that is no
// feed is the browser's own type but no page: neither may leave a blank page.
TEST_F(MIMEDispatchTest, ALoadOfATypeNothingTakesIsRefusedAndThePageBeforeStays)
{
    struct Row {
        const char* fName;
        std::string fBody;
    } rows[] = {
        {"archive.bin", std::string("\x7f" "ELF binary", 11)},
        {"style.css", "p { color: red }"},
        // Its bytes name no kind the browser reads (a feed's root would).
        {"note.xml", "<?xml version=\"1.0\"?><note><to>t</to></note>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fNoticeKinds.clear();
        Open("first.html", "<p>first</p>");
        ASSERT_EQ(ShownType(), 10);
        const TContent* shown = fRoot->fPageContent;
        Open(row.fName, row.fBody);
        EXPECT_EQ(fRoot->fPageContent, shown) << "the page before is still shown";
        EXPECT_EQ(fRoot->fNextContent, nullptr) << "the refused load ended";
        EXPECT_EQ(std::count(fNoticeKinds.begin(), fNoticeKinds.end(), 6), 1) << "the user hears of the type";
        EXPECT_EQ(Count(TOVA_BROWSER_CMD_LOADERROR), 1);
        EXPECT_EQ(TBrowser_HelperAppStreamNum(&fBrowser), 0);
    }
}

TEST_F(MIMEDispatchTest, AHelperRegisteredForAShownTypeTakesItsLoads)
{
    const tova_pix before = TMIMEHandlerTable_Handler(Table(), kPlainText);
    ASSERT_EQ(TMIMEHandlerTable_Read(Table(), before).fKind, TOVA_MIMEHANDLER_DATA);
    ASSERT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, kPlainText, nullptr), 1);
    const tova_pix after = TMIMEHandlerTable_Handler(Table(), kPlainText);
    EXPECT_EQ(TMIMEHandlerTable_Read(Table(), after).fKind, TOVA_MIMEHANDLER_DEFAULT);
    EXPECT_EQ(after, TMIMEHandlerTable_Handler(Table(), -1)) << "the one helper handler, shared with the default";
    Open("notes.txt", "plain words");
    EXPECT_EQ(fRoot->fPageContent, nullptr) << "the pane does not show it";
    EXPECT_EQ(Count(TOVA_BROWSER_CMD_LOADERROR), 0);
    EXPECT_TRUE(std::find(fCodes.begin(), fCodes.end(), TOVA_BROWSER_CMD_HELPERDONE) != fCodes.end())
        << "the host's helper command hears of the complete content";
}

TEST_F(MIMEDispatchTest, TheTypesHandlerNamesTheDocumentThePaneBuilds)
{
    const std::string body = "<p id=x>words</p>";
    Open("plain.txt", body);
    ASSERT_EQ(ShownType(), kPlainText);
    EXPECT_EQ(fRoot->fDocument, uintptr_t(TOVA_MIMEDOC_TEXT));
    // A text document is a page of the plain-text parser.
    ASSERT_NE(TBrowserPane_PageParts(fRoot), nullptr);
    EXPECT_EQ(TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fHandler, &fBrowser.fPageClasses->fPlainTextHandler);
    // Handed the markup handler, the same text is built as a markup page.
    const tova_pix markup = TMIMEHandlerTable_Handler(Table(), 10);
    ASSERT_TRUE(TMIMEHandlerTable_Set(Table(), kPlainText, markup, nullptr));
    Open("markup.txt", body);
    ASSERT_EQ(ShownType(), kPlainText);
    EXPECT_EQ(fRoot->fDocument, uintptr_t(TOVA_MIMEDOC_MARKUP));
    ASSERT_NE(TBrowserPane_PageParts(fRoot), nullptr);
    EXPECT_EQ(TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fHandler, &fBrowser.fPageClasses->fHTMLHandler);
}

TEST_F(MIMEDispatchTest, TheBrowsersOtherShownTypesStayItsOwn)
{
    struct Row {
        int32_t fType;
        const char* fName;
    } rows[] = {{36, "text/vnd.wap.wml"}, {13, "text/xml"}, {37, "image/vnd.wap.wbmp"}, {20, "text/css"}};
    const tova_pix own = TMIMEHandlerTable_FindDataHandler(Table(), TOVA_MIMEDOC_OWN, 0);
    ASSERT_NE(own, tova_pix_nil);
    for (const Row& row : rows)
        EXPECT_EQ(TMIMEHandlerTable_Handler(Table(), row.fType), own) << row.fName;
    EXPECT_EQ(TMIMEHandlerTable_Handler(Table(), 62), tova_pix_nil) << "application/octet-stream has none";
    EXPECT_EQ(TMIMEHandlerTable_Handler(Table(), 44), tova_pix_nil) << "application/pdf has none";
}

}  // namespace
