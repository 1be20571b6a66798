// The browser's own MIME handler table: the handlers it starts with, and a
// pane's load of a type nothing handles.
#include <gtest/gtest.h>

#include <vector>

#include "browser_test_support.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_viewercontent.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_mimebuiltin.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_helperapp.h"
#include "tova/libwww/browser/tova_browser_winembed.h"

namespace {

// Checks which handler the table gives for a type id, then follows loads of a type that has none.
// A load is started and left pending as the pane's next content, handed to the table, and judged
// by the result code, by whether the pane still has a next content and by the commands left in the
// browser's queue. Registering a helper for the type turns the refusal into a handover. Commands
// taken from the queue belong to the test, which must tidy each one.
constexpr int32_t kOctets = 62;  // application/octet-stream: nothing the browser shows

class MIMEBuiltinTest : public BrowserWithWindowTest {
protected:
    TMIMEHandlerTable* Table() { return TBrowser_MIMEHandlerTable(&fBrowser); }
    // Starts a load and returns the content the pane now holds as its next one; the table has not
    // been asked yet. The URL and body are released before returning, so the load must not depend
    // on the caller's references. A failed load is only noted here, as a function returning a
    // value cannot use ASSERT, so callers check for null themselves.
    TContent* LoadOctets(const char* url)
    {
        const TFixedString fixed = FixedString_NewCS(url);
        const TString body = String_NewCS("bytes");
        EXPECT_TRUE(TBrowserPane_LoadString(fRoot, fixed, kOctets, body, -1, 0));
        (void)TFixedString_Delete(fixed);
        tova_std_vhandle_free(body);
        return TBrowserPane_NextContent(fRoot);
    }
    // Empties the queue, oldest state included, so a second call returns only what was posted
    // since the first.
    std::vector<TBrowserCommand> Taken()
    {
        std::vector<TBrowserCommand> commands;
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command))
            commands.push_back(command);
        return commands;
    }
};

TEST_F(MIMEBuiltinTest, StartsWithTheBuiltInHandlers)
{
    struct Row {
        // Type ids that must all share one handler item.
        std::vector<int32_t> fIds;
        int32_t fKind;
        uintptr_t fDocument;  // kind 0: the first evaluator word
    };
    const Row rows[] = {
        {{10, 11, 39}, TOVA_MIMEHANDLER_DATA, TOVA_MIMEDOC_MARKUP},
        {{12}, TOVA_MIMEHANDLER_DATA, TOVA_MIMEDOC_TEXT},
        {{TOVA_VIEWERCONTENT_ROOT_TYPE}, TOVA_MIMEHANDLER_DATA, TOVA_MIMEDOC_VIEWERROOT},
        {{14, 15, 17, 18}, TOVA_MIMEHANDLER_DATA, TOVA_MIMEDOC_IMAGE},
        {{29}, TOVA_MIMEHANDLER_DATA, TOVA_MIMEDOC_RDF},
        {{30}, TOVA_MIMEHANDLER_DATA, TOVA_MIMEDOC_RSS},
        {{31}, TOVA_MIMEHANDLER_DATA, TOVA_MIMEDOC_ATOM},
        {{24, 25, 26, 27}, TOVA_MIMEHANDLER_PROC, 0},
        {{-1}, TOVA_MIMEHANDLER_DEFAULT, 0},
    };
    std::vector<tova_pix> seen;
    for (const Row& row : rows) {
        // The group's first id sets the handler that its other ids must also yield: 10 is looked
        // up first, then 11 and 39 must give the same item. Comparing it with those in seen proves
        // that no two groups share one.
        const tova_pix shared = TMIMEHandlerTable_Handler(Table(), row.fIds.front());
        ASSERT_NE(shared, tova_pix_nil) << row.fIds.front();
        for (tova_pix other : seen)
            EXPECT_NE(other, shared) << "each group has a handler of its own: " << row.fIds.front();
        seen.push_back(shared);
        for (const int32_t id : row.fIds) {
            SCOPED_TRACE(id);
            EXPECT_EQ(TMIMEHandlerTable_Handler(Table(), id), shared);
            const TMIMEHandler h = TMIMEHandlerTable_Read(Table(), shared);
            EXPECT_EQ(h.fKind, row.fKind);
            // The document word is compared for data handlers only; the 0 in the other rows is a
            // filler that is not checked.
            if (row.fKind == TOVA_MIMEHANDLER_DATA) {
                EXPECT_EQ(h.fWord1, row.fDocument);
            }
        }
    }
    // The lookup answers nil for an id without an entry and does not fall back to the default
    // entry stored under -1.
    EXPECT_EQ(TMIMEHandlerTable_Handler(Table(), kOctets), tova_pix_nil);
}

TEST_F(MIMEBuiltinTest, ALoadOfATypeNoneTakesIsReportedAndEnded)
{
    TContent* content = LoadOctets("http://h.example/data.bin");
    ASSERT_NE(content, nullptr);
    // Clears what starting the load posted, so the counts below cover the handling alone.
    for (TBrowserCommand& command : Taken())
        TBrowserCommand_Tidy(&command);
    EXPECT_EQ(TMIMEHandlerTable_HandleContent(Table(), kOctets, content, fRoot), TOVA_E_NOTFOUND);
    EXPECT_EQ(TBrowserPane_NextContent(fRoot), nullptr) << "the pane ended its load";
    // One refusal must give exactly one notice to the user and one load error, not one for each
    // step that fails.
    int32_t notices = 0, errors = 0;
    for (TBrowserCommand& command : Taken()) {
        if (command.fType == TOVA_BROWSER_CMD_ERRORNOTICE) {
            ++notices;
            EXPECT_EQ(command.fNoticeKind, 6);
            EXPECT_EQ(command.fPane, fRoot);
        } else if (command.fType == TOVA_BROWSER_CMD_LOADERROR) {
            ++errors;
            EXPECT_EQ(command.fErrorCode, -596);
        }
        TBrowserCommand_Tidy(&command);
    }
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(errors, 1);
}

TEST_F(MIMEBuiltinTest, AHelperTakesTheLoadThroughTheDefaultEntry)
{
    // Without this registration the same load ends in TOVA_E_NOTFOUND, as in the test before.
    ASSERT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, kOctets, nullptr), 1);
    TContent* content = LoadOctets("http://h.example/data.bin");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(TMIMEHandlerTable_HandleContent(Table(), kOctets, content, fRoot), TOVA_E_OK);
    EXPECT_EQ(TBrowserPane_NextContent(fRoot), nullptr) << "handed over";
    EXPECT_EQ(TBrowser_HelperAppStreamNum(&fBrowser), 1) << "the helper reads it on";
    for (TBrowserCommand& command : Taken()) {
        EXPECT_NE(command.fType, TOVA_BROWSER_CMD_LOADERROR);
        TBrowserCommand_Tidy(&command);
    }
}

// The pane ends its load by how the content was handled: 3 when nothing
// took it, 6 when a helper reads it on (the content is not aborted then);
// a pane class that ends loads its own way hears which.
TEST_F(MIMEBuiltinTest, ThePaneEndsItsLoadWithTheReasonOfItsHandling)
{
    // Static so that the hook below can set it without capturing anything. It returns to -1 in
    // each round, which would show that the hook was never called.
    static int32_t gMode = -1;
    // The round without a helper has to come first: the registration made in the second stays with
    // the browser.
    for (const bool helper : {false, true}) {
        SCOPED_TRACE(helper);
        gMode = -1;
        if (helper) {
            ASSERT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, kOctets, nullptr), 1);
        }
        TContent* content = LoadOctets("http://h.example/data.bin");
        ASSERT_NE(content, nullptr);
        // The hook only records the reason and leaves the content pending, so the load still has
        // to be ended afterwards.
        fBrowser.fPaneClass.fAbortNext = [](TBrowserPane*, int32_t mode) { gMode = mode; };
        (void)TMIMEHandlerTable_HandleContent(Table(), kOctets, content, fRoot);
        fBrowser.fPaneClass.fAbortNext = nullptr;
        EXPECT_EQ(gMode, helper ? 6 : 3);
        // With the hook removed, the pane ends the load itself, using the reason just recorded: 3
        // in the first round, 6 in the second.
        TBrowserPane_AbortNextContent(fRoot, gMode);
        for (TBrowserCommand& command : Taken())
            TBrowserCommand_Tidy(&command);
    }
}

// A helper that cannot open its stream for lack of memory leaves a request's
// content with no owner: the table lets it go rather than keep it forever.
TEST_F(MIMEBuiltinTest, AHelperOutOfMemoryLetsTheRequestedContentGo)
{
    ASSERT_EQ(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)), 1);
    ASSERT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, kOctets, nullptr), 1);
    // Made outside the repeated run, so its own allocation is not among those made to fail, and
    // freed once after the last run.
    const TFixedString url = FixedString_NewCS("http://h.example/data.bin");
    THelperApp* app = &fBrowser.fHelperApp;
    const auto dropStreams = [&] {
        // Takes the last stream until none is left. The loop ends only because deleting a stream
        // and letting the helper progress removes it from the tree; otherwise the same stream
        // would be found for ever.
        while (const tova_pix stream = TTree_LastChild(app->fTree, THelperApp_LastEntry(app))) {
            THelperApp_DeleteStream(app, stream);
            (void)THelperApp_Progress(app);
        }
        for (TBrowserCommand& command : Taken())
            TBrowserCommand_Tidy(&command);
    };
    // Every failed run must leave the tank as before it (checked by the kit).
    TovaFailEachAllocation(
        [&] {
            TContentRequest request;
            int32_t result = TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, 0,
                                                         TOVA_CONTENT_METHOD_GET, tova_handle_nil, url, 1, nullptr);
            // The table is asked only if the request was set up, and the run counts as a success
            // only if both steps worked.
            if (result == TOVA_E_OK)
                result = TMIMEHandlerTable_HandleRequest(Table(), &request, kOctets);
            // Runs after a failed set-up too, so TContentRequest_InitWithURL must leave a request
            // that can be tidied whatever it returns.
            TContentRequest_Tidy(&request);
            // Drained on failure as well, because a command left in the queue would outlive the
            // run.
            for (TBrowserCommand& command : Taken())
                TBrowserCommand_Tidy(&command);
            return result == TOVA_E_OK;
        },
        [] {}, dropStreams);
    dropStreams();
    (void)TFixedString_Delete(url);
}

}  // namespace
