// The message-service viewer's deferred loads: the copy of a location
// command, and its posting as a load request the host sees first.
#include "package/brek2/package/tova_nuvoviewer_loadreq.h"

#include <string>

#include <gtest/gtest.h>

#include "package/brek2/package/tova_brek2_loadreq.h"
#include "package/brek2/package/tova_nuvoviewer_position.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {
namespace {

// Follows a load request from the viewer's location command to the opened content. The command's
// URL and body are copied into a request, posting moves the request into the browser's command
// queue and wakes the browser, and the content is opened once the host has replied to the queued
// command. The fixture replaces the pane's opener and the wake-up callback with ones that record
// what they receive. A last test reads and sets the viewer's scroll position through its window.
struct Seen {
    int32_t fOpened = 0;
    int32_t fWakeUps = 0;
    std::string fURL, fBody;
    int32_t fMethod = 0;
    uint32_t fFlags = 0;
};
// Global because the opener and the wake-up callback are plain functions with no access to the
// fixture. SetUp resets it, so nothing carries over between tests.
Seen gSeen;

std::string TextOf(TFixedString fixed)
{
    if (!fixed)
        return "(none)";
    // The zero fill ends the text whatever its length, as long as the URL is shorter than 256
    // characters.
    char text[256] = {};
    tova_format_fixed_string(text, fixed);
    return text;
}

std::string TextOf(TString string)
{
    if (!string)
        return "(none)";
    // Reads up to the terminating zero, not by length; the opener below therefore cuts a body to
    // the length given in the request.
    std::string text(static_cast<const char*>(tova2::tova_std_vhandle_lock(string)));
    tova2::tova_std_vhandle_unlock(string);
    return text;
}

class LoadRequestTest : public browser_pane_test::PaneTest {
protected:
    void SetUp() override
    {
        gSeen = Seen{};
        PaneTest::SetUp();
        // The hooks are put in after the base SetUp, so that its own preparation cannot replace
        // them.
        fPaneClass.fOpenContent = Open;
        TBrowser_SetWakeUpCallback(&fBrowser, [](void*) -> int32_t { return ++gSeen.fWakeUps; }, nullptr);
    }
    static int32_t Open(TBrowserPane*, const TContentRequest* request, TContent** out, intptr_t[2])
    {
        // Recorded before the content is created, so a request counts as opened even if creating
        // its content then fails.
        ++gSeen.fOpened;
        gSeen.fURL = TextOf(request->fURL);
        gSeen.fBody = request->fBody ? TextOf(request->fBody).substr(0, size_t(request->fBodyLength)) : "";
        gSeen.fMethod = request->fMethod;
        gSeen.fFlags = request->fFlags;
        *out = TBrowserContent_NewForURL(nullptr, request->fURL, TOVA_MIME_TEXT_HTML, request->fFlags);
        if (!*out)
            return -6;
        // The content is marked done at once, so nothing is left loading after the test.
        TContentSpec_ChangeFlag((*out)->fSpec, TOVA_SPEC_DONE, 1);
        return 0;
    }
    // A location command of the code, with its URL and body when given.
    static TBrowserCommand Location(int32_t code, const char* url, const char* body)
    {
        TBrowserCommand command{};
        command.fCode = code;
        // The command owns its two strings, and the caller has to give them back with Drop.
        command.fDeferredLocation.fURL = url ? FixedString_NewCS(url) : tova_handle_nil;
        command.fDeferredLocation.fText = body ? String_NewCS(body) : tova_vhandle_nil;
        return command;
    }
    // Frees the strings but leaves the handles in place, so a command must not be read or dropped
    // again afterwards.
    static void Drop(TBrowserCommand* command)
    {
        if (command->fDeferredLocation.fURL)
            TFixedString_Delete(command->fDeferredLocation.fURL);
        if (command->fDeferredLocation.fText)
            tova2::tova_std_vhandle_free(command->fDeferredLocation.fText);
    }
    int32_t ReplyToLoad()
    {
        for (int32_t i = 0; i < TBrowser_CommandNum(&fBrowser); ++i) {
            // Peeking copies a command and leaves it queued. The one found is then fetched at the
            // same index, which takes it out of the queue for the reply.
            TBrowserCommand peek;
            if (TBrowser_CommandPeek(&fBrowser, i, &peek) && peek.fCode == TOVA_BREK2_CMD_LOAD_REQUEST) {
                TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, i);
                // A reply with 1 as its first value plays the host letting the load go ahead.
                const TBrowserReply reply{{1, 0, 0, 0, 0}};
                return TBrowser_ReplyToCommand(&fBrowser, command, &reply);
            }
        }
        ADD_FAILURE() << "no load request queued";
        return -100;
    }
};

TEST_F(LoadRequestTest, ALocationCommandIsCopiedWithItsURLMethodAndBody)
{
    struct Case {
        int32_t code;
        const char* url;
        const char* body;
        const char* kept_url;
        int32_t method;
        const char* kept_body;
        // The body decides the method: none gives GET, and "q=1&r=2" gives POST with length 7. The
        // last row has a URL and a body but another command code, so nothing is copied from it.
        int32_t length;
    } cases[] = {
        {TOVA_BROWSER_CMD_DEFERRED_LOCATION, "http://a/link", nullptr, "http://a/link", TOVA_LOADREQUEST_METHOD_GET,
         "(none)", 0},
        {TOVA_BROWSER_CMD_DEFERRED_LOCATION, "http://a/form", "q=1&r=2", "http://a/form",
         TOVA_LOADREQUEST_METHOD_POST, "q=1&r=2", 7},
        {TOVA_BROWSER_CMD_DEFERRED_LOCATION, nullptr, nullptr, "(none)", TOVA_LOADREQUEST_METHOD_GET, "(none)", 0},
        {TOVA_BROWSER_CMD_VIEWER_REFERENCE, "http://a/other", "q=1", "(none)", TOVA_LOADREQUEST_METHOD_GET, "(none)",
         0},
    };
    for (const Case& c : cases) {
        TBrowserCommand command = Location(c.code, c.url, c.body);
        TLoadRequest request;
        TLoadRequest_InitFromCommand(&request, &command);
        // The command's strings are freed before the checks, so the request passes only if it
        // holds copies of its own.
        Drop(&command);
        EXPECT_EQ(TextOf(request.fURL), c.kept_url) << c.code << c.url;
        EXPECT_EQ(request.fMethod, c.method) << c.url;
        EXPECT_EQ(TextOf(request.fPostData), c.kept_body) << c.url;
        EXPECT_EQ(request.fPostLength, c.length) << c.url;
        EXPECT_EQ(request.fType, tova_vhandle_nil);
        // Tidy must leave a reusable empty request, with the method back at GET.
        TLoadRequest_Tidy(&request);
        EXPECT_EQ(request.fURL, tova_handle_nil);
        EXPECT_EQ(request.fMethod, TOVA_LOADREQUEST_METHOD_GET);
    }
}

TEST_F(LoadRequestTest, APostedRequestWaitsForTheHostThenLoadsWithItsMethodAndBody)
{
    TBrowserCommand command = Location(TOVA_BROWSER_CMD_DEFERRED_LOCATION, "http://a/form", "q=1");
    TLoadRequest request;
    TLoadRequest_InitFromCommand(&request, &command);
    Drop(&command);
    request.fType = String_NewCS("text/html");
    ASSERT_TRUE(TLoadRequest_Post(&fBrowser, fWindow, &request));
    // Posting takes the request over: its fields are cleared, so the caller has nothing left to
    // release.
    EXPECT_EQ(request.fURL, tova_handle_nil) << "the request is left empty";
    EXPECT_EQ(request.fPostData, tova_vhandle_nil);
    EXPECT_EQ(request.fType, tova_vhandle_nil);
    EXPECT_GE(gSeen.fWakeUps, 1);
    // Posting only queues the load. The opener runs inside the reply below, and there the URL,
    // body, method and load flag must all have survived the queue.
    EXPECT_EQ(gSeen.fOpened, 0) << "the host sees it first";
    EXPECT_EQ(ReplyToLoad(), 1);
    EXPECT_EQ(gSeen.fOpened, 1);
    EXPECT_EQ(gSeen.fURL, "http://a/form");
    EXPECT_EQ(gSeen.fBody, "q=1");
    EXPECT_EQ(gSeen.fMethod, TOVA_LOADREQUEST_METHOD_POST);
    EXPECT_NE(gSeen.fFlags & TOVA_LOADREQUEST_FLAG, 0u);
}

TEST_F(LoadRequestTest, ARequestThatCannotBePostedIsReleasedAndTheBrowserStillWoken)
{
    struct Case {
        bool window;
        const char* url;
    } cases[] = {{false, "http://a/"}, {true, nullptr}};
    for (const Case& c : cases) {
        // Cleared for each row, so that the single wake-up expected below belongs to that row.
        gSeen = Seen{};
        TLoadRequest request{};
        request.fURL = c.url ? FixedString_NewCS(c.url) : tova_handle_nil;
        request.fMethod = TOVA_LOADREQUEST_METHOD_GET;
        request.fType = String_NewCS("text/html");
        // A request may carry this extra block too. Post has to free it and clear the pointer even
        // when it returns false.
        request.fRecord = tova2::tova_std_memory_alloc(8);
        EXPECT_FALSE(TLoadRequest_Post(&fBrowser, c.window ? fWindow : nullptr, &request)) << c.window;
        EXPECT_EQ(request.fType, tova_vhandle_nil);
        EXPECT_EQ(request.fRecord, nullptr);
        EXPECT_EQ(gSeen.fWakeUps, 1);
    }
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
}

TEST_F(LoadRequestTest, FailingAllocationsLeaveNoLeak)
{
    Tova2FailEachAllocation(
        [&] {
            TBrowserCommand command = Location(TOVA_BROWSER_CMD_DEFERRED_LOCATION, "http://a/form", "q=1");
            // If the command itself could not be built, the round ends here as a failure; going on
            // would test a command without a URL or body instead of a failing copy.
            if (!command.fDeferredLocation.fURL || !command.fDeferredLocation.fText) {
                Drop(&command);
                return false;
            }
            TLoadRequest request;
            TLoadRequest_InitFromCommand(&request, &command);
            Drop(&command);
            // Noted before posting, because Post empties the request.
            const bool copied = request.fURL && request.fPostData;
            const bool posted = TLoadRequest_Post(&fBrowser, fWindow, &request);
            // What was posted holds its own copies: take it back out.
            while (TBrowser_CommandNum(&fBrowser) > 0)
                TBrowserCommand_Release(TBrowser_CommandFetch(&fBrowser, 0));
            // A request posted without its body still counts as failed, so the rounds go on until
            // the copy and the posting both succeed.
            return posted && copied;
        },
        [] {}, [] {});
}

TEST_F(LoadRequestTest, TheViewersPositionIsReadFromItsPaneAndSetBackDeferred)
{
    fRoot->fPageLayout.fScrollX = 12;
    fRoot->fPageLayout.fScrollY = 340;
    // The start values differ from the expected results, so an output left unwritten would show.
    int32_t x = -1, y = -1, frame = -2;
    TNuvoViewer_GetPosition(fWindow, &x, &y, &frame);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 340);
    EXPECT_EQ(frame, -1) << "nothing focused";
    TNuvoViewer_GetPosition(nullptr, &x, &y, &frame);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // The new position goes into the pane's pending fields, from where it is applied later, not
    // straight into the scroll fields.
    TNuvoViewer_SetPosition(fWindow, 5, 60, 2);
    EXPECT_EQ(fRoot->fPageLayout.fPendingX, 5);
    EXPECT_EQ(fRoot->fPageLayout.fPendingY, 60);
    EXPECT_EQ(fRoot->fPageLayout.fPendingFocusIndex, 2);
    TNuvoViewer_SetPosition(nullptr, 1, 1, 1);  // a free slot has nothing to set
}

}  // namespace
}  // namespace tova2
