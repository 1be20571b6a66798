// The content handler table and the helper applications: where a content
// goes by its type, what the host is told while a helper stream reads it,
// and what an unsupported content leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_standin.h"
#include "tova/libwww/helper/tova_helper_app.h"

namespace {

using namespace tova2;

// A content's MIME type is an index into this table, so the constants below have to follow its
// order. The last name is in mixed case on purpose: PaneHandlerSwitchesOnlyThePendingContent
// expects it to be sorted with the text types all the same.
const char* const kTypes[] = {"text/html", "application/octet-stream", "video/3gpp", "Text/Plain"};
const TMIMERegistry kRegistry{kTypes, 4, nullptr};
// Ids 0 to 3 are positions in kTypes. 9 lies past the four registered names, which gives the tests
// a type that the registry has no name for.
enum : int32_t { kHTML = 0, kOctets = 1, kVideo = 2, kPlain = 3, kUnregistered = 9 };

std::vector<std::string> gVisited;
// Stands in as the visit hook and keeps the URL text for the tests to compare. The text is copied
// while the handle is locked, since the block pointer is only good until the unlock. The other
// arguments are checked here, so a visit with a title or a charset fails whichever test caused it.
void RecordVisit(TBrowser*, TFixedString url, TString title, int32_t charset, tova_bool front)
{
    const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(url));
    gVisited.emplace_back(block->fText);
    tova2::tova_std_handle_unlock(url);
    EXPECT_FALSE(title);
    EXPECT_EQ(charset, -1);
    EXPECT_TRUE(front);
}

class HelperTest : public Tova2MemoryTest {
protected:
    // The base fixture comes first, then the browser, because the helper and the handler table are
    // both initialized with a pointer to it. fHelperNotices is 1 so that notices can be posted;
    // one test sets it to 0 to make posting fail. fDropReason starts at -1, so a 3 or 6 found
    // later was written by the code under test.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gVisited.clear();
        gTova2VisitHook = RecordVisit;
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        fBrowser.fHelperNotices = 1;
        ASSERT_TRUE(THelperApp_Initialize(&fHelper, &fBrowser));
        fBrowser.fHelperApp = &fHelper;
        ASSERT_TRUE(TContentHandlerTable_Initialize(&fTable, &fBrowser.fLocalParams, &kRegistry, &fBrowser));
        fBrowser.fHandlerTable = &fTable;
        fPane.fBrowser = &fBrowser;
        fPane.fWindow = &fWindow;
        fPane.fDropReason = -1;
        // A pane of its own class: dropping its pending content only lets it go.
        fPaneClass.fDropNextContent = [](TBrowserPane* pane, int32_t) {
            // The pointer is cleared with the release, so the drop in TearDown cannot release the
            // same content again after a test has already caused one.
            TContent_Release(pane->fNextContent);
            pane->fNextContent = nullptr;
        };
        fPane.fClass = &fPaneClass;
    }
    // Contents held by the pane go first, while the browser they belong to still stands; the
    // browser is finalized after the helper and the table that point to it. The pattern text is
    // freed only once the helper entries registered with it are gone.
    void TearDown() override
    {
        TBrowserPane_DropNextContent(&fPane, -1);
        TContent_Release(const_cast<TContent*>(fPane.fContent));
        THelperApp_Finalize(&fHelper);
        TContentHandlerTable_Finalize(&fTable);
        TBrowser_StandardFinalize(&fBrowser);
        if (fPattern)
            tova2::tova_std_vhandle_free(fPattern);
        gTova2VisitHook = nullptr;
        Tova2MemoryTest::TearDown();
    }
    // A content of the type from the URL with `received` bytes, complete when `done`.
    static TContent* Content(int32_t type, const char* url, int32_t received, tova_bool done)
    {
        // The caller receives one reference. TContentHandlerTable_HandleContent uses that
        // reference up, so a test that looks at the content afterwards must add another one first,
        // or keep the spec pointer instead.
        TContent* content = TContent_New();
        content->fSpec->fCore->fMIMEType = type;
        const TFixedString location = FixedString_NewCS(url);
        TContentSpec_StoreURL(content->fSpec, location);
        TFixedString_Delete(location);
        content->fSpec->fCore->fCurrentLength = received;
        TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, done);
        // The type counts as known only for a complete content. A test that needs a known type on
        // a content still loading sets this flag itself.
        TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_TYPE_KNOWN, done);
        return content;
    }
    // The pane's pending content (the pane holds its reference).
    TContent* Pending(TContent* content)
    {
        // The pane must have no pending content yet, as the old pointer is overwritten without a
        // release.
        fPane.fNextContent = content;
        return content;
    }
    TString Pattern(const char* text)
    {
        // One pattern for each test: fPattern has room for a single handle, and TearDown frees
        // just that one.
        fPattern = String_NewCS(text);
        return fPattern;
    }
    // The codes of the queued commands, in order, the queue emptied.
    std::vector<int32_t> Commands()
    {
        std::vector<int32_t> codes;
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, 0)) {
            // The code is copied out before the release, because the command may not be read after
            // it.
            codes.push_back(command->fCode);
            TBrowserCommand_Release(command);
        }
        return codes;
    }
    // Looks only at the first registered entry and returns the head of its list. A stream opened
    // under a later entry is not found here; such tests walk fEntries themselves.
    THelperStream* OnlyStream() { return fHelper.fEntries ? fHelper.fEntries->fStreams : nullptr; }

    TBrowser fBrowser{};
    THelperApp fHelper{};
    TContentHandlerTable fTable{};
    TBrowserWindow fWindow{};
    TBrowserPaneClass fPaneClass{};
    TBrowserPane fPane{};
    TString fPattern = tova_vhandle_nil;
};

TEST_F(HelperTest, DefaultEntryStartsBoundToTheHelperHandler)
{
    // TOVA_MIME_NONE asks for the default entry. The video type has no entry yet, which FindEntry
    // shows with a null, and contents of such types fall back to this default.
    TContentHandler* helper = TContentHandlerTable_Handler(&fTable, TOVA_MIME_NONE);
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->fKind, TCONTENT_HANDLER_HELPER);
    EXPECT_EQ(TContentHandlerTable_FindHelperHandler(&fTable), helper);
    EXPECT_EQ(TContentHandlerTable_FindEntry(&fTable, kVideo), nullptr);
    EXPECT_EQ(fTable.fNextAllocID, 20001);
}

TEST_F(HelperTest, CompleteContentRunsThroughTheHelperInOneStep)
{
    // With TOVA_MIME_UNDECIDED the entry is not tied to a type and is chosen by its URL pattern,
    // here by the ending of clip.3gp.
    ASSERT_TRUE(TBrowser_HelperAppRegisterCommandTypeAvail(&fBrowser, TOVA_MIME_UNDECIDED, Pattern("*.3gp")));
    TContent* content = Pending(Content(kVideo, "http://a.jp/clip.3gp", 300, 1));
    // The handler takes the content; the stream reads its load through a content of its own.
    const TContentSpec* load = content->fSpec;
    // The video type has no entry of its own: the default entry's helper takes it.
    EXPECT_EQ(TContentHandlerTable_HandleContent(&fTable, kVideo, content, &fPane), 0);
    EXPECT_EQ(fPane.fDropReason, 6);
    EXPECT_EQ(fPane.fNextContent, nullptr);
    THelperStream* stream = OnlyStream();
    ASSERT_NE(stream, nullptr);
    const TContent* held = THelperApp_StreamContent(&fHelper, stream)->fContent;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->fSpec, load);
    EXPECT_EQ(load->fAbortCount, 0);  // the pane let go; the helper stream reads on
    // The content arrives with its type known, 300 bytes and the done flag, so the stream passes
    // through its states inside HandleContent, with no call to THelperApp_Progress.
    EXPECT_EQ(stream->fState, THELPER_STREAM_COMPLETE);
    EXPECT_EQ(stream->fReported, 300);
    EXPECT_EQ(Commands(), (std::vector<int32_t>{TOVA_BROWSER_CMD_HELPER_AVAIL, TOVA_BROWSER_CMD_HELPER_STREAM,
                                                TOVA_BROWSER_CMD_HELPER_COMMAND}));
    EXPECT_EQ(gVisited, (std::vector<std::string>{"http://a.jp/clip.3gp"}));
    EXPECT_EQ(THelperApp_StreamNum(&fHelper), 1);
    EXPECT_EQ(TBrowser_HelperAppStreamNum(&fBrowser), 1) << "the browser's count is its helper's";
    // A browser without a helper has a null fHelperApp, and its count must read as 0.
    TBrowser without_helpers{};
    EXPECT_EQ(TBrowser_HelperAppStreamNum(&without_helpers), 0);
}

TEST_F(HelperTest, StreamReportsArrivingBytesAndRepeatsAFailedNotice)
{
    ASSERT_TRUE(TBrowser_HelperAppRegisterCommand(&fBrowser, kOctets, tova_vhandle_nil));
    TContent* content = Content(kOctets, "http://a.jp/f.bin", 0, 0);
    TContentSpec* load = content->fSpec;  // what the stream's own content reads
    ASSERT_EQ(TContentHandlerTable_HandleContent(&fTable, kOctets, content, nullptr), 0);
    THelperStream* stream = OnlyStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->fState, THELPER_STREAM_WAITING);  // the type is not known yet

    // The content itself was given away to HandleContent, so the load is moved on through the
    // saved spec pointer.
    TContentSpec_ChangeFlag(load, TOVA_SPEC_TYPE_KNOWN, tova_true);
    load->fCore->fCurrentLength = 100;
    // The state advances even when the notice fails, but fReported stays at 0 and the step returns
    // 0 instead of TBROWSER_WAIT_IDLE. That difference is what makes the next step try the same
    // 100 bytes again.
    fBrowser.fHelperNotices = 0;  // the notice cannot be posted
    EXPECT_EQ(THelperApp_Progress(&fHelper), 0);
    EXPECT_EQ(stream->fState, THELPER_STREAM_RECEIVING);
    EXPECT_EQ(stream->fReported, 0);
    fBrowser.fHelperNotices = 1;
    EXPECT_EQ(THelperApp_Progress(&fHelper), TBROWSER_WAIT_IDLE);
    EXPECT_EQ(stream->fReported, 100);
    EXPECT_EQ(THelperApp_Progress(&fHelper), TBROWSER_WAIT_IDLE);  // nothing new
    // Three steps leave one command: the first could not post, the second reported 100 bytes, and
    // the third found nothing new.
    EXPECT_EQ(Commands(), (std::vector<int32_t>{TOVA_BROWSER_CMD_HELPER_STREAM}));
    EXPECT_TRUE(gVisited.empty());
}

TEST_F(HelperTest, CancelledByTypeAvailableGoesOnTheNextStep)
{
    THelperEntry entry{};
    entry.fSize = int32_t(sizeof entry);
    entry.fMimeId = kOctets;
    // A nonzero answer cancels the stream. The content is complete, so its type is known and this
    // runs during HandleContent.
    entry.fTypeAvailProc = [](THelperEntry*, THelperApp*, THelperStream*) { return 1; };
    ASSERT_TRUE(THelperApp_Register(&fHelper, &entry));
    TContent* content = Content(kOctets, "http://a.jp/f.bin", 10, 1);
    ASSERT_EQ(TContentHandlerTable_HandleContent(&fTable, kOctets, content, nullptr), 0);
    ASSERT_NE(OnlyStream(), nullptr);
    // The cancelled stream stays on its entry's list until the next progress step removes it, so
    // code that has just opened a stream can still read its state.
    EXPECT_EQ(OnlyStream()->fState, THELPER_STREAM_CANCELLED);
    THelperApp_Progress(&fHelper);
    EXPECT_EQ(THelperApp_StreamNum(&fHelper), 0);
}

TEST_F(HelperTest, FirstRegisteredHelperOfATypeIsChosen)
{
    THelperEntry entries[2]{};
    for (THelperEntry& e : entries) {
        e.fSize = int32_t(sizeof e);
        e.fMimeId = kVideo;
        e.fExecuteProc = [](THelperEntry*, THelperApp*, THelperStream*) { return 0; };
    }
    entries[1].fMimeId = TOVA_MIME_UNDECIDED;  // never matches by type
    entries[1].fURLPattern = Pattern("http://a.jp/*");
    ASSERT_TRUE(THelperApp_Register(&fHelper, &entries[1]));
    ASSERT_TRUE(THelperApp_Register(&fHelper, &entries[0]));
    TContent* content = Content(kVideo, "http://a.jp/v.3gp", 0, 0);
    content->fBrowserWords->fId = 41;
    ASSERT_EQ(THelperApp_OpenStream(&fHelper, content), 0);
    // The type match wins over the earlier pattern match.
    ASSERT_NE(fHelper.fEntries->fNext->fStreams, nullptr);
    EXPECT_EQ(fHelper.fEntries->fStreams, nullptr);
    THelperStream* stream = fHelper.fEntries->fNext->fStreams;
    EXPECT_EQ(stream->fMimeId, kVideo);

    // The three kinds compare different keys: the id of the URL string, the content's fId (41
    // here), and the content's address. THelperApp_OpenStream leaves the caller's reference alone,
    // so the content is still valid here and is released at the end of the test.
    EXPECT_EQ(THelperApp_FindStream(&fHelper, intptr_t(TContent_URL(content).fId), THELPER_FIND_BY_URL), stream);
    EXPECT_EQ(THelperApp_FindStream(&fHelper, 41, THELPER_FIND_BY_ID), stream);
    EXPECT_EQ(THelperApp_FindStream(&fHelper, reinterpret_cast<intptr_t>(content), THELPER_FIND_BY_CONTENT_ID),
              stream);
    EXPECT_EQ(THelperApp_FindStream(&fHelper, 42, THELPER_FIND_BY_ID), nullptr);
    EXPECT_EQ(THelperApp_FindStream(&fHelper, reinterpret_cast<intptr_t>(content), 3), nullptr);  // no such kind

    // A content of no registered type reaches the pattern's entry.
    TContent* other = Content(kOctets, "http://a.jp/x.bin", 0, 0);
    ASSERT_EQ(THelperApp_OpenStream(&fHelper, other), 0);
    EXPECT_NE(fHelper.fEntries->fStreams, nullptr);
    TContent_Release(content);
    TContent_Release(other);
}

TEST_F(HelperTest, UnsupportedContentIsReportedForThePendingPane)
{
    TContent* content = Pending(Content(kVideo, "http://a.jp/v.3gp", 0, 1));
    // Only the bits under the mask 0xffc000 reach the error command: 0x12345678 becomes 0x344000.
    content->fBy = 0x12345678;
    EXPECT_EQ(TContentHandlerTable_HandleContent(&fTable, kVideo, content, &fPane), TOVA_E_NOTFOUND);
    EXPECT_EQ(fPane.fDropReason, 3);
    EXPECT_EQ(fPane.fNextContent, nullptr);
    // Two commands are queued for one failure, the error notice first and the content error after
    // it; the fetches below depend on that order.
    TBrowserCommand* load_error = TBrowser_CommandFetch(&fBrowser, 0);
    ASSERT_NE(load_error, nullptr);
    EXPECT_EQ(load_error->fCode, TOVA_BROWSER_CMD_ERROR_NOTICE);
    EXPECT_EQ(load_error->fErrorNotice.fKind, 2);
    EXPECT_EQ(load_error->fErrorNotice.fReason, 6);
    TBrowserCommand_Release(load_error);
    TBrowserCommand* error = TBrowser_CommandFetch(&fBrowser, 0);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->fCode, TOVA_BROWSER_CMD_CONTENT_ERROR);
    EXPECT_EQ(error->fContentError.fError, -596);
    EXPECT_EQ(error->fContentError.fValue, -1);
    EXPECT_EQ(error->fContentError.fBy, 0x12345678u & 0xffc000u);
    TBrowserCommand_Release(error);

    // Not the pane's pending content: aborted and released, nothing posted.
    // (Still loading, so that its abort shows: a complete content has nothing to stop.)
    TContent* stray = Content(kVideo, "http://a.jp/w.3gp", 0, 0);
    TContentSpec_ChangeFlag(stray->fSpec, TOVA_SPEC_TYPE_KNOWN, tova_true);
    // HandleContent gives up one reference even when it fails. This extra one keeps the content
    // readable, and the count of 1 checked below shows that exactly one was given up.
    TContent_AddRef(stray);
    EXPECT_EQ(TContentHandlerTable_HandleContent(&fTable, kVideo, stray, &fPane), TOVA_E_NOTFOUND);
    EXPECT_TRUE(TContent_IsAbort(stray));
    EXPECT_EQ(stray->fSpec->fAbortCount, 1);
    EXPECT_EQ(stray->fBrowserWords->fReferences, 1);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    TContent_Release(stray);
}

TEST_F(HelperTest, PaneHandlerSwitchesOnlyThePendingContent)
{
    TContentHandler* pane_handler = TContentHandlerTable_NewPaneHandler(&fTable, 7, 8);
    // Starts out non-null, so the null seen after the call proves that SetHandler wrote the former
    // handler, here none.
    TContentHandler* old = pane_handler;
    ASSERT_TRUE(TContentHandlerTable_SetHandler(&fTable, kHTML, pane_handler, &old));
    EXPECT_EQ(old, nullptr);
    ASSERT_TRUE(TContentHandlerTable_SetHandler(&fTable, kPlain, pane_handler, nullptr));
    ASSERT_TRUE(TContentHandlerTable_SetHandler(&fTable, kUnregistered, pane_handler, nullptr));
    // Text types and the others hang on their own lists, in the order made.
    ASSERT_NE(fTable.fTextTypes, nullptr);
    EXPECT_EQ(fTable.fTextTypes->fMimeId, kHTML);
    ASSERT_NE(fTable.fTextTypes->fNext, nullptr);
    EXPECT_EQ(fTable.fTextTypes->fNext->fMimeId, kPlain);
    ASSERT_NE(fTable.fOtherTypes, nullptr);
    EXPECT_EQ(fTable.fOtherTypes->fMimeId, kUnregistered);

    TContentHandlerKey key{};
    key.fKind = TCONTENT_HANDLER_PANE;
    // Both words take part in the match: 7 and 8 find the handler, 7 and 9 do not. The same two
    // words end up in the pane's fEvaluator once the handler has switched its content.
    key.fWords[0] = 7, key.fWords[1] = 8;
    EXPECT_EQ(TContentHandlerTable_FindHandler(&fTable, &key), pane_handler);
    key.fWords[1] = 9;
    EXPECT_EQ(TContentHandlerTable_FindHandler(&fTable, &key), nullptr);
    EXPECT_EQ(TContentHandlerTable_NewHandler(&fTable, 3), nullptr);

    TContent* content = Pending(Content(kHTML, "http://a.jp/", 0, 1));
    EXPECT_EQ(TContentHandlerTable_HandleContent(&fTable, kHTML, content, &fPane), 0);
    // The pending reference has moved to fContent, which TearDown releases.
    EXPECT_EQ(fPane.fContent, content);
    EXPECT_EQ(fPane.fEvaluator[0], 7);
    EXPECT_EQ(fPane.fEvaluator[1], 8);

    TContent* stray = Content(kHTML, "http://a.jp/b", 0, 0);
    TContentSpec_ChangeFlag(stray->fSpec, TOVA_SPEC_TYPE_KNOWN, tova_true);
    TContent_AddRef(stray);
    EXPECT_EQ(TContentHandlerTable_HandleContent(&fTable, kHTML, stray, &fPane), TOVA_E_INVAL);
    EXPECT_TRUE(TContent_IsAbort(stray));
    EXPECT_EQ(stray->fSpec->fAbortCount, 1);
    TContent_Release(stray);
}

int gReleases = 0;
TEST_F(HelperTest, ProcedureHandlerAndReleases)
{
    struct Case {
        // A procedure that returns 0 or TOVA_E_NOMEM has released the content itself, while one
        // that returns TOVA_E_NOTFOUND leaves it untouched for the table to deal with. A handler
        // with no procedure gives the same result as the latter.
        TContentHandlerProc proc;
        int32_t result;
    } const cases[] = {
        {[](TContentHandler*, TContent* c, TBrowserPane*) { TContent_Release(c); return 0; }, 0},
        {[](TContentHandler*, TContent* c, TBrowserPane*) { TContent_Release(c); return int32_t(TOVA_E_NOMEM); },
         TOVA_E_NOMEM},
        {[](TContentHandler*, TContent*, TBrowserPane*) { return int32_t(TOVA_E_NOTFOUND); }, TOVA_E_NOTFOUND},
        {nullptr, TOVA_E_NOTFOUND},
    };
    gReleases = 0;
    for (const Case& c : cases) {
        TContentHandler* handler = TContentHandlerTable_NewHandler(&fTable, TCONTENT_HANDLER_PROC);
        ASSERT_NE(handler, nullptr);
        handler->fProc = c.proc;
        handler->fRelease = [](TContentHandler*) { ++gReleases; };
        // Every round puts a new handler on the same type, in place of the one from the round
        // before.
        ASSERT_TRUE(TContentHandlerTable_SetHandler(&fTable, kOctets, handler, nullptr));
        TContent* content = Content(kOctets, "http://a.jp/p", 0, 1);
        EXPECT_EQ(TContentHandlerTable_HandleContent(&fTable, kOctets, content, nullptr), c.result);
    }
    THelperEntry entry{};
    entry.fSize = int32_t(sizeof entry);
    entry.fMimeId = kOctets;
    entry.fExecuteProc = [](THelperEntry*, THelperApp*, THelperStream*) { return 0; };
    entry.fRelease = [](THelperEntry*, THelperApp*) { gReleases += 10; };
    ASSERT_TRUE(THelperApp_Register(&fHelper, &entry));
    // Finalized here so that the releases can be counted; TearDown finalizes both objects again,
    // so a second call has to find nothing left to release.
    THelperApp_Finalize(&fHelper);
    TContentHandlerTable_Finalize(&fTable);
    // Four handlers add 1 each and the helper entry adds 10, so 14 means that each was released
    // exactly once.
    EXPECT_EQ(gReleases, 14);
}

TEST_F(HelperTest, RegistrationChecksItsEntry)
{
    // Expects three asserts, one for each refused registration: a type id of -3, an entry 4 bytes
    // too short, and an entry of the right size with no procedure set.
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TBrowser_HelperAppRegisterCommand(&fBrowser, -3, tova_vhandle_nil));
    THelperEntry small{};
    small.fSize = int32_t(sizeof small) - 4;
    small.fExecuteProc = [](THelperEntry*, THelperApp*, THelperStream*) { return 0; };
    EXPECT_FALSE(THelperApp_Register(&fHelper, &small));
    THelperEntry idle{};
    idle.fSize = int32_t(sizeof idle);
    EXPECT_FALSE(THelperApp_Register(&fHelper, &idle));
    EXPECT_EQ(asserts.Count(), 3u);
    EXPECT_EQ(fHelper.fEntries, nullptr);

    // A registered type gets the one helper handler.
    ASSERT_TRUE(TBrowser_HelperAppRegisterCommand(&fBrowser, kVideo, tova_vhandle_nil));
    EXPECT_EQ(TContentHandlerTable_Handler(&fTable, kVideo), TContentHandlerTable_FindHelperHandler(&fTable));
    // fSize may be larger than THelperEntry: a command registration stores a longer entry, and the
    // list node keeps that full size.
    EXPECT_EQ(fHelper.fEntries->fEntry.fSize, int32_t(sizeof(THelperCommandEntry)));
}

}  // namespace
