// A host's helper-command registration hands its type to the helper
// applications in the MIME handler table, and a stream whose command cannot
// be posted ends with the memory error.
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_mimetable.h"
#include "tova/libwww/browser/tova_browser_winembed.h"
#include "tova/libwww/browser/tova_helperapp.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class BrowserHelperCmdTest : public BrowserWithShownPageTest {};

TEST_F(BrowserHelperCmdTest, ARegisteredTypeIsHandedToTheHelperApplications)
{
    TMIMEHandlerTable* table = &fBrowser.fMIMEHandlerTable;
    const tova_pix helpers = TMIMEHandlerTable_DefaultHandler(table);
    ASSERT_NE(helpers, tova_pix_nil);
    EXPECT_EQ(TMIMEHandlerTable_Read(table, helpers).fKind, 1);
    ASSERT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, 10015, nullptr), 1);
    EXPECT_EQ(TMIMEHandlerTable_Handler(table, 10015), helpers);
    ASSERT_EQ(TBrowser_HelperAppRegisterCommandTypeAvail(&fBrowser, 10015, nullptr), 1);
    EXPECT_EQ(TMIMEHandlerTable_Handler(table, 10015), helpers) << "registered again: still the helpers'";
    ASSERT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, TOVA_MIME_UNCERTAIN, "example.com"), 1);
    EXPECT_EQ(TMIMEHandlerTable_Handler(table, 10016), TMIMEHandlerTable_Handler(table, 10017))
        << "a pattern without a type names no type in the table";
}

// Types are ids (0 or more), unknown (-1) or any (-2): another value is
// reported and registered all the same.
TEST_F(BrowserHelperCmdTest, ATypeThatIsNoIdIsReportedAndRegistered)
{
    TovaExpectAsserts asserts;
    for (const int32_t type : {10015, 0, int32_t(TOVA_MIMEID_UNKNOWN), TOVA_MIME_UNCERTAIN})
        ASSERT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, type, nullptr), 1) << type;
    EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, -7, nullptr), 1);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_TRUE(asserts.Saw("in_mimetype >= 0 || in_mimetype == TOVA_MIME_UNKNOWN"));
}

// The entry's procedures: the plain form has no type-available one; each
// answers 0 when its command is posted and the memory error when it is not.
TEST_F(BrowserHelperCmdTest, AStreamWhoseCommandCannotBePostedEndsWithTheMemoryError)
{
    ASSERT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, 10015, nullptr), 1);
    const TBrowserHelperCommand* command = TBrowser_HelperAppFindCommand(&fBrowser, 10015, nullptr, 0);
    ASSERT_NE(command, nullptr);
    THelperApp* app = &fBrowser.fHelperApp;
    struct Entry {
        THelperEntry fEntry;
        TBrowser* fBrowser;
    };
    Entry entry = TTree_ReadItem<Entry>(app->fTree, command->fEntry);
    EXPECT_EQ(entry.fEntry.fTypeAvailProc, nullptr);
    ASSERT_NE(entry.fEntry.fExecuteProc, nullptr);
    ASSERT_NE(entry.fEntry.fTidyProc, nullptr);
    EXPECT_EQ(entry.fEntry.fExecuteProc(&entry.fEntry, app, tova_pix(1)), TOVA_E_OK);
    TovaFailAllocationAt(1);
    EXPECT_EQ(entry.fEntry.fExecuteProc(&entry.fEntry, app, tova_pix(1)), TOVA_E_NOMEM);
    EXPECT_TRUE(TovaAllocationFailureDelivered());
    TovaFailAllocationAt(0);
}

}  // namespace

namespace {

// A registration that runs out of memory leaves the type with the handler it
// had and the host with no command for it; the next one goes through.
TEST_F(BrowserHelperCmdTest, ARegistrationWithoutMemoryKeepsTheTypesFormerHandler)
{
    TMIMEHandlerTable* table = &fBrowser.fMIMEHandlerTable;
    const tova_pix former = TMIMEHandlerTable_NewDataHandler(table, 0x11, 0x22);
    ASSERT_NE(former, tova_pix_nil);
    ASSERT_TRUE(TMIMEHandlerTable_Set(table, 10015, former, nullptr));
    TovaFailEachAllocation([&] { return TBrowser_HelperAppRegisterCommandTypeAvail(&fBrowser, 10015, "a.test") == 1; },
                           [&] {
                               EXPECT_EQ(TMIMEHandlerTable_Handler(table, 10015), former);
                               EXPECT_EQ(TBrowser_HelperAppFindCommand(&fBrowser, 10015, nullptr, 0), nullptr);
                           });
    EXPECT_EQ(TMIMEHandlerTable_Handler(table, 10015), TMIMEHandlerTable_DefaultHandler(table));
    const TBrowserHelperCommand* command = TBrowser_HelperAppFindCommand(&fBrowser, 10015, nullptr, 0);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->fTypeAvail);
    // Registered again: a failed change keeps the registration as it was.
    TovaFailEachAllocation([&] { return TBrowser_HelperAppRegisterCommand(&fBrowser, 10015, "b.test") == 1; },
                           [&] {
                               EXPECT_TRUE(TBrowser_HelperAppFindCommand(&fBrowser, 10015, nullptr, 0)->fTypeAvail);
                               EXPECT_NE(TBrowser_HelperAppFindCommand(&fBrowser, 7, "http://a.test/", -1), nullptr);
                           });
    EXPECT_FALSE(TBrowser_HelperAppFindCommand(&fBrowser, 10015, nullptr, 0)->fTypeAvail);
}

}  // namespace
