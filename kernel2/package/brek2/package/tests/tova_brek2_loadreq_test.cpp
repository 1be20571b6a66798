// Deferred link requests through the browser's real command queue and pane
// loading.
#include "package/brek2/package/tova_brek2_loadreq.h"

#include <string>

#include <gtest/gtest.h>

#include "package/brek2/package/tests/tova_brek2_anim_test_support.h"
#include "package/brek2/package/tova_brek2_animpage.h"
#include "package/brek2/package/tova_brek2_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {
namespace {

using ParamList = brek2_anim_test::List;
using brek2_anim_test::Slice;

// What the pane class's opener was last asked.
struct Opened {
    // Open fills this in. The fragment is rewritten on each call, but the body is assigned only
    // when the request has one, so after a request without a body the previous text would still be
    // here.
    int32_t fCount = 0;
    std::string fURL, fFragment, fBody;
};
// Open is a static function called through a pointer in the pane class and has no access to the
// fixture, so its record has to be global.
Opened gOpened;

// Post queues a deferred request, Reply plays the host by finding that command and answering it,
// and the browser then calls Open, which records what it was asked and hands back a finished
// content. Tests compare gOpened before and after the reply.
class Brek2LoadRequestTest : public browser_pane_test::PaneTest {
protected:
    void SetUp() override
    {
        // The record outlives a single test, so it is cleared here; otherwise the counts would
        // carry over.
        gOpened = Opened{};
        PaneTest::SetUp();
        // Installed after the base set-up, so that the base cannot put its own opener back over
        // it.
        fPaneClass.fOpenContent = Open;
    }
    static int32_t Open(TBrowserPane*, const TContentRequest* request, TContent** out, intptr_t[2])
    {
        ++gOpened.fCount;
        char url[128] = {};
        tova_format_fixed_string(url, request->fURL);
        gOpened.fURL = url;
        // The marker tells a request without a fragment apart from one whose fragment is an empty
        // string.
        gOpened.fFragment = "(none)";
        if (request->fFragment) {
            gOpened.fFragment = static_cast<const char*>(tova2::tova_std_vhandle_lock(request->fFragment));
            tova2::tova_std_vhandle_unlock(request->fFragment);
        }
        if (request->fBody) {
            // The body is copied by its stated length while the handle is locked; the pointer must
            // not be used after the unlock.
            gOpened.fBody.assign(static_cast<const char*>(tova2::tova_std_vhandle_lock(request->fBody)),
                                 size_t(request->fBodyLength));
            tova2::tova_std_vhandle_unlock(request->fBody);
        }
        *out = TBrowserContent_NewForURL(nullptr, request->fURL, TOVA_MIME_TEXT_HTML, request->fFlags);
        if (!*out) return -6;
        // No stream is started for this content, so it is marked as done here.
        TContentSpec_ChangeFlag((*out)->fSpec, TOVA_SPEC_DONE, 1);
        return 0;
    }
    // Posts a request for the URL with a body that is gone once posted.
    bool Post(const char* url)
    {
        TContentRequest request{};
        request.fURL = FixedString_NewCS(url);
        if (!request.fURL) return false;
        request.fBody = String_NewCS("a=1");
        request.fBodyLength = 3;
        request.fFragment = String_NewCS("#f");
        // Either string may be missing when memory runs out. Clearing the request releases the URL
        // and whichever string was made, which the out-of-memory test relies on.
        if (!request.fBody || !request.fFragment) {
            TContentRequest_Clear(&request);
            return false;
        }
        const bool posted = TBrowser_BREK2_PostLoadRequest(fRoot, &request, tova_pix_nil, tova_false) != 0;
        // The request is cleared whether or not it was posted. From here on the command must live
        // on its own copies, and a later reply that still delivers the body "a=1" proves that it
        // does.
        TContentRequest_Clear(&request);
        return posted;
    }
    int32_t Reply(intptr_t present, const char* type, const char* url, const TBrek2ParamList* params)
    {
        // Opening a page queues commands of its own: the request is found by its code.
        TBrowserCommand* command = nullptr;
        for (int32_t i = 0; !command && i < TBrowser_CommandNum(&fBrowser); ++i) {
            // Peeking leaves the command in the queue. It is fetched only once its code matches,
            // so the other commands stay where they are.
            TBrowserCommand peek;
            if (TBrowser_CommandPeek(&fBrowser, i, &peek) && peek.fCode == TOVA_BREK2_CMD_LOAD_REQUEST)
                command = TBrowser_CommandFetch(&fBrowser, i);
        }
        EXPECT_TRUE(command);
        if (!command) return -100;
        // The reply's slots are, in order: whether the host answered, an unused zero, the content
        // type, a replacement URL and the parameter list. The pointers travel as integers, and a
        // null one leaves that part of the request unchanged.
        const TBrowserReply reply{{present, 0, reinterpret_cast<intptr_t>(type), reinterpret_cast<intptr_t>(url),
                                   reinterpret_cast<intptr_t>(params)}};
        return TBrowser_ReplyToCommand(&fBrowser, command, &reply);
    }
};

TEST_F(Brek2LoadRequestTest, TheHostSeesTheRequestFirstAndMayRedirectIt)
{
    ASSERT_TRUE(Post("http://a/page"));
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 1);
    EXPECT_EQ(gOpened.fCount, 0) << "nothing opens before the host replied";
    Reply(1, nullptr, nullptr, nullptr);
    EXPECT_EQ(gOpened.fCount, 1);
    EXPECT_EQ(gOpened.fURL, "http://a/page");
    EXPECT_EQ(gOpened.fFragment, "#f");
    EXPECT_EQ(gOpened.fBody, "a=1") << "the command keeps its own body";

    ASSERT_TRUE(Post("http://a/page"));
    Reply(1, nullptr, "http://b/other#top", nullptr);
    EXPECT_EQ(gOpened.fURL, "http://b/other");
    EXPECT_EQ(gOpened.fFragment, "#top");

    ASSERT_TRUE(Post("http://a/page"));
    // The posted request had the fragment "#f". It belongs to the old URL and must not be carried
    // over to the new one.
    Reply(1, nullptr, "http://b/plain", nullptr);
    EXPECT_EQ(gOpened.fURL, "http://b/plain");
    EXPECT_EQ(gOpened.fFragment, "(none)") << "the host's URL names no fragment";

    ASSERT_TRUE(Post("http://a/page"));
    // A zero in the first slot wins over the URL given with it. The count stays at 3, one for each
    // of the replies above.
    Reply(0, nullptr, "http://b/other", nullptr);
    EXPECT_EQ(gOpened.fCount, 3) << "no reply, no load";
    EXPECT_EQ(fWindow->fProgress[0], 0) << "the progress steps balance";
}

// The parameters are read back from the pane, so this covers the whole way from the host's list to
// the record the animation uses.
TEST_F(Brek2LoadRequestTest, AnAnimationTakesTheRepliedParameters)
{
    ParamList params{{"bgcolor", "#0000ff"}, {"loop", "true"}};
    ASSERT_TRUE(Post("http://a/anim.swf"));
    Reply(1, "application/x-shockwave-flash", nullptr, &params.fList);
    ASSERT_EQ(gOpened.fCount, 1);
    TBrek2AnimParams record;
    ASSERT_TRUE(TBrek2AnimParams_OfPane(fRoot, &record));
    EXPECT_EQ(Slice(record, TOVA_BREK2_PARAM_BGCOLOR), "#0000ff");
    EXPECT_EQ(Slice(record, TOVA_BREK2_PARAM_LOOP), "true");
}

TEST_F(Brek2LoadRequestTest, TheURLCheckerSeesTheURLAndCanRefuseIt)
{
    TVirusCheckerFactory checker{"evil", 3, 0};
    // The browser borrows a pointer to a local object, so it is set back to null before the test
    // ends and the object goes away.
    fBrowser.fVirusCheckerFactory = &checker;
    ASSERT_TRUE(Post("http://evil/"));
    EXPECT_EQ(checker.fLastCharset, 4) << "a pane without a document";
    TBrowserCommand command;
    // Other commands may be queued as well. The loop stops with the load request in the local
    // copy, and the assertion after it fails if the last command looked at was a different one.
    for (int32_t i = 0; i < TBrowser_CommandNum(&fBrowser); ++i)
        if (TBrowser_CommandPeek(&fBrowser, i, &command) && command.fCode == TOVA_BREK2_CMD_LOAD_REQUEST) break;
    ASSERT_EQ(command.fCode, TOVA_BREK2_CMD_LOAD_REQUEST);
    EXPECT_TRUE(static_cast<const TBrek2LoadRequest*>(command.fUser.fData)->fURLChecked);
    // The first request is still queued, so the second, refused one is judged by the difference:
    // one more command, not two.
    const int32_t queued = TBrowser_CommandNum(&fBrowser);
    checker.fOutcome = -1;
    EXPECT_FALSE(Post("http://evil/")) << "a failed check drops the request";
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), queued + 1) << "only the checker's notice";
    fBrowser.fVirusCheckerFactory = nullptr;
}

TEST_F(Brek2LoadRequestTest, TheRepliedTypeOfADownloadBecomesTheContents)
{
    struct Case {
        const char* fName;
        int32_t fId;
        bool fTaken;
    };
    // The last type is registered like the others but is not taken over, so being known to the
    // browser is not enough.
    const Case cases[] = {
        {"application/x-jam", TOVA_BREK2_MIME_JAM, true},
        {"audio/3gpp", TOVA_BREK2_MIME_AUDIO_3GPP, true},
        {"video/3gpp", TOVA_BREK2_MIME_VIDEO_3GPP, true},
        {"application/x-clipa", TOVA_BREK2_MIME_CLIPA, true},
        {"application/x-other", 10012, false},
    };
    for (const Case& c : cases)
        ASSERT_EQ(MIMEInfo_RegisterWithFlag(&fBrowser.fMIMEInfo, c.fName, "", c.fId, 0), c.fId);
    for (const Case& c : cases) {
        ASSERT_TRUE(Post("http://a/file"));
        Reply(1, c.fName, nullptr, nullptr);
        ASSERT_TRUE(fRoot->fNextContent) << c.fName;
        // Open creates the content as text/html, so a matching id can only have come from the
        // reply. The content and its core specification must agree, hence the two checks.
        EXPECT_EQ(TContent_ContentType(fRoot->fNextContent) == c.fId, c.fTaken) << c.fName;
        EXPECT_EQ(fRoot->fNextContent->fSpec->fCore->fMIMEType == c.fId, c.fTaken) << c.fName;
    }
}

TEST_F(Brek2LoadRequestTest, TheRequestMatchesItsPaneAndWindow)
{
    ASSERT_TRUE(Post("http://a/page"));
    TBrowserCommand command;
    ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, 0, &command));
    // This pane is there for its address alone, as a key that belongs to neither the request's
    // pane nor its window.
    TBrowserPane other{};
    struct Case {
        int32_t fKind;
        uintptr_t fKey;
        bool fMatch;
    };
    // Both the kind and the key have to fit: the last row uses the right pane's address under the
    // stream kind and must not match.
    const Case cases[] = {
        {TOVA_BROWSER_FILTER_PANE, uintptr_t(fRoot), true},
        {TOVA_BROWSER_FILTER_PANE_MODE, uintptr_t(fRoot), true},
        {TOVA_BROWSER_FILTER_PANE, uintptr_t(&other), false},
        {TOVA_BROWSER_FILTER_WINDOW, uintptr_t(fWindow), true},
        {TOVA_BROWSER_FILTER_WINDOW_CANCEL, uintptr_t(fWindow), true},
        {TOVA_BROWSER_FILTER_WINDOW, uintptr_t(&other), false},
        {TOVA_BROWSER_FILTER_STREAM, uintptr_t(fRoot), false},
    };
    for (const Case& c : cases) {
        const TBrowserCommandFilter filter{c.fKind, c.fKey, 0};
        EXPECT_EQ(TBrowser_BREK2_LoadRequestMatch(&command, &filter), c.fMatch ? tova_true : tova_false) << c.fKind;
    }
}

TEST_F(Brek2LoadRequestTest, OutOfMemoryPostsNothingAndLeaksNothing)
{
    Tova2FailEachAllocation(
        [&] {
            const bool posted = Post("http://a/page");
            // A successful attempt leaves a command in the queue. Answering with "no reply" takes
            // it out and releases it without opening a page, so that it is not mistaken for a
            // leak.
            if (posted) Reply(0, nullptr, nullptr, nullptr);
            return posted;
        },
        [&] { EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0); });
}

}  // namespace
}  // namespace tova2
