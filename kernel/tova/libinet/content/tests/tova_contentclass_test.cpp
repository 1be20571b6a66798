// Content class: sharing, aborts, the progress loop, reopening, and the
// about: and file: channels driven end to end.
#include <gtest/gtest.h>

#include "tova/libinet/content/tests/tova_content_test_peers.h"
#include "tova/libinet/content/tests/tova_content_test_support.h"

namespace {

class ContentClassTest : public ContentTest {};

TEST_F(ContentClassTest, EqualGetsShareOneSpecAndAbortOnlyOnceAllOwnersAsked)
{
    fScripted.fRounds = 3;
    TContent* a = Open("http://h/p");
    TContent* b = Open("http://h/p");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->fContentSpec, b->fContentSpec);
    EXPECT_EQ(fScripted.fOpens, 1);

    TContent_Abort(a);
    TContent_Abort(a);  // counted once
    EXPECT_EQ(fScripted.fAborts, 0);
    EXPECT_TRUE(TContent_IsAbort(a));
    EXPECT_FALSE(TContent_IsAbort(b));
    TContent_Abort(b);
    EXPECT_EQ(fScripted.fAborts, 1);
    EXPECT_TRUE(TContent_IsAbort(b));
    TContent_Delete(a);
    TContent_Delete(b);
    EXPECT_EQ(fScripted.fCloses, 1);

    // A completed load is not shared: a later request loads again.
    fScripted.fRounds = 0;
    fScripted.fBody = "x";
    TContent* c = Open("http://h/q");
    RunUntilIdle();
    TContent* d = Open("http://h/q");
    EXPECT_NE(c->fContentSpec, d->fContentSpec);
    EXPECT_EQ(fScripted.fOpens, 3);
    TContent_Delete(c);
    TContent_Delete(d);
}

TEST_F(ContentClassTest, RequestsThatNeverShare)
{
    fScripted.fRounds = 3;
    struct Row {
        const char* name;
        int32_t method;
        uint32_t flags;
        const char* post;
        uint32_t options;
    } rows[] = {
        {"POST", TOVA_CONTENT_METHOD_POST, 0, "a=1", 0},
        {"cache bypass 0x200", TOVA_CONTENT_METHOD_GET, TOVA_CONTENT_CACHEMODE_BYPASS, nullptr, 0},
        {"cache bypass 0x700", TOVA_CONTENT_METHOD_GET, TOVA_CONTENT_CACHEMODE_BYPASS2, nullptr, 0},
        {"no-share option", TOVA_CONTENT_METHOD_GET, 0, nullptr, TOVA_CONTENTREQUEST_OPT_NOSHARE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TContent* first = Open("http://h/s", r.method, r.flags, r.post, r.options);
        TContent* second = Open("http://h/s", r.method, r.flags, r.post, r.options);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first->fContentSpec, second->fContentSpec);
        TContent_Delete(first);
        TContent_Delete(second);
    }
    // A stream reader that consumed makes its spec unsharable.
    TContent* read = Open("http://h/t");
    read->fContentSpec->fConsumedLength = 1;
    TContent* later = Open("http://h/t");
    EXPECT_NE(read->fContentSpec, later->fContentSpec);
    TContent_Delete(read);
    TContent_Delete(later);
}

TEST_F(ContentClassTest, EmptyBodiesOfErrorStatusesAreErrors)
{
    struct Row {
        int32_t status;
        const char* body;
        int32_t error;
    } rows[] = {{404, "", TOVA_CONTENT_E_EMPTYSTATUS}, {404, "not found", 0}, {200, "", 0}, {304, "", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.status);
        fScripted.fStatus = r.status;
        fScripted.fBody = r.body;
        TContent* content = Open("http://h/e");
        RunUntilIdle();
        EXPECT_TRUE(TContent_CheckDone(content));
        EXPECT_EQ(TContent_ErrorCode(content), r.error);
        EXPECT_EQ(TContent_IsError(content) != 0, r.error != 0);
        TContent_Delete(content);
    }
}

TEST_F(ContentClassTest, RedirectIsProgressedInTheSamePass)
{
    fScripted.fRedirect = "http://h/next#frag";
    fScripted.fBody = "moved here";
    TContent* content = Open("http://h/first");
    int32_t count;
    TContentClass_Progress(&fClass, &count);
    EXPECT_TRUE(TContent_IsComplete(content));
    EXPECT_EQ(Body(content), "moved here");
    EXPECT_EQ(Text(TContent_URL(content)), "http://h/next");
    EXPECT_EQ(Text(content->fContentSpec->fInitialURL), "http://h/first");
    EXPECT_EQ(fScripted.fOpens, 2);
    EXPECT_EQ(fScripted.fCloses, 1);
    TContent_Delete(content);
}

// A reopen answer is honoured only for a spec that asked for one (a redirect
// or a retry): a channel answering it otherwise fails its load, rather than
// being opened again and again on the same URL.
TEST_F(ContentClassTest, AReopenNobodyAskedForFailsTheLoad)
{
    fScripted.fBareReopen = true;
    fScripted.fBody = "again";
    TContent* content = Open("http://h/bare");
    RunUntilIdle();
    EXPECT_TRUE(TContent_CheckDone(content));
    EXPECT_TRUE(TContent_IsError(content));
    EXPECT_EQ(fScripted.fOpens, 1);
    EXPECT_EQ(Body(content), "<none>");
    TContent_Delete(content);
}

TEST_F(ContentClassTest, RemoteLoadNeverRedirectsOntoALocalFile)
{
    TestTempFile secret("secret");
    fScripted.fRedirect = "file://" + secret.Path();
    TContent* content = Open("http://h/evil");
    RunUntilIdle();
    EXPECT_TRUE(TContent_CheckDone(content));
    EXPECT_TRUE(TContent_IsError(content));
    EXPECT_EQ(TContent_ErrorCode(content), TOVA_E_NOTSUPPORTED);
    EXPECT_EQ(fFile.fOpens, 0);
    EXPECT_EQ(TestPeers_OpenFiles(), 0);
    EXPECT_EQ(Body(content), "<none>");
    TContent_Delete(content);
}

TEST_F(ContentClassTest, CacheModesSleepIdleAndLimits)
{
    // The class default 0x600 forces cache-only on every request.
    fClass.fDefaultCacheMode = TOVA_CONTENT_CACHEMODE_CACHEONLY;
    fScripted.fRounds = 2;
    TContent* forced = Open("http://h/c", TOVA_CONTENT_METHOD_GET, TOVA_CONTENT_CACHEMODE_BYPASS);
    EXPECT_EQ(forced->fContentSpec->fFlag & TOVA_CONTENT_CACHEMODE_MASK, uint32_t(TOVA_CONTENT_CACHEMODE_CACHEONLY));
    TContent_Delete(forced);
    fClass.fDefaultCacheMode = TOVA_CONTENT_CACHEMODE_DEFAULT;

    // One channel with work left makes the sleep 0; sleeping ones give their least wait.
    fScripted.fRounds = 2;
    fScripted.fSleep = 250;
    TContent* sleeping = Open("http://h/sleep");
    int32_t count;
    EXPECT_EQ(TContentClass_Progress(&fClass, &count), 250);
    fScripted.fSleep = -1;
    TContent* busy = Open("http://h/busy");
    fScripted.fSleep = 250;
    EXPECT_EQ(TContentClass_Progress(&fClass, &count), 0);
    RunUntilIdle();
    TContent_Delete(sleeping);
    TContent_Delete(busy);

    // With nothing active every registered entry idles: http and https both.
    fScripted.fIdles = 0;
    EXPECT_EQ(TContentClass_Progress(&fClass, &count), INT_MAX);
    EXPECT_EQ(fScripted.fIdles, 2);

    // A body over its type's limit fails with -600.
    ASSERT_TRUE(TContentClass_SetSizeLimit(&fClass, 12, 4));
    fScripted.fRounds = 0;
    fScripted.fSleep = -1;
    fScripted.fBody = "longer than four";
    TContent* big = Open("http://h/big.txt");
    big->fContentSpec->fCoreSpec->fContentType = 12;
    big->fContentSpec->fFlag |= TOVA_CONTENTSPEC_FLAG_TYPE;
    RunUntilIdle();
    EXPECT_EQ(TContent_ErrorCode(big), TOVA_CONTENT_E_TOOLARGE);
    TContent_Delete(big);

    // A scheme without a channel is not found and leaves nothing behind.
    EXPECT_EQ(Open("mailto:someone"), nullptr);
    EXPECT_EQ(fLastResult, TOVA_E_NOTFOUND);
}

TEST_F(ContentClassTest, DeferredPersistRunsInAQuietCycle)
{
    fScripted.fBody = "x";
    TContent* content = Open("http://h/persist");
    RunUntilIdle();
    EXPECT_EQ(fClass.fPersistPending, 1);
    EXPECT_EQ(fScripted.fHints, 0);
    int32_t count;
    TContentClass_Progress(&fClass, &count);
    EXPECT_EQ(fClass.fPersistPending, 0);
    EXPECT_EQ(fScripted.fHints, 1);
    TContent_Delete(content);
}

// A load let go of before the quiet cycle leaves no persist waiting behind
// it: the count would never come back to zero, and every quiet cycle would
// walk all the done loads for one that is gone.
TEST_F(ContentClassTest, ALoadLetGoBeforeItsPersistLeavesNothingWaiting)
{
    fScripted.fBody = "x";
    TContent* quick = Open("http://h/quick");
    fScripted.fRounds = 3;
    TContent* slow = Open("http://h/slow");
    int32_t count;
    TContentClass_Progress(&fClass, &count);
    ASSERT_TRUE(TContent_IsComplete(quick));
    EXPECT_EQ(fClass.fPersistPending, 1);
    EXPECT_EQ(fScripted.fHints, 0);
    TContent_Delete(quick);
    EXPECT_EQ(fClass.fPersistPending, 0);
    EXPECT_EQ(fScripted.fHints, 1);  // the load's copy is still made persistent, once
    RunUntilIdle();
    EXPECT_EQ(fClass.fPersistPending, 1);
    TContentClass_Progress(&fClass, &count);
    EXPECT_EQ(fClass.fPersistPending, 0);
    EXPECT_EQ(fScripted.fHints, 2);
    TContent_Delete(slow);
}

// Two loads that ended on one kept copy (a revalidated load takes the
// cache's copy of one still shown) wait for one persist: a walk that finds
// no more marks leaves nothing counted, or every quiet cycle would walk again.
TEST_F(ContentClassTest, LoadsEndingOnOneKeptCopyWaitForOnePersist)
{
    fScripted.fBody = "x";
    TContent* shown = Open("http://h/logo");
    TContent* revalidated = Open("http://h/logo2");
    fScripted.fRounds = 3;
    TContent* slow = Open("http://h/slow");
    int32_t count;
    TContentClass_Progress(&fClass, &count);
    ASSERT_TRUE(TContent_IsComplete(shown) && TContent_IsComplete(revalidated));
    TContentSpec_SetCoreSpec(revalidated->fContentSpec, TContentCoreSpec_AddRef(shown->fContentSpec->fCoreSpec));
    EXPECT_EQ(fClass.fPersistPending, 2);
    RunUntilIdle();
    TContentClass_Progress(&fClass, &count);
    EXPECT_EQ(fClass.fPersistPending, 0);
    TContent_Delete(shown);
    TContent_Delete(revalidated);
    TContent_Delete(slow);
}

TEST_F(ContentClassTest, OpeningUnderMemoryExhaustionLeavesNothing)
{
    fScripted.fRounds = 1;
    TContent* content = nullptr;
    TovaFailEachAllocation([&] { return (content = Open("http://h/oom#f")) != nullptr; },
                           [&] { EXPECT_EQ(fLastResult, TOVA_E_NOMEM); });
    ASSERT_NE(content, nullptr);
    TContent_Delete(content);
}

// ---- about: and file: ----------------------------------------------------------------------
TEST_F(ContentClassTest, AboutPagesAreTheEmptyDocument)
{
    for (const char* url : {"about:blank", "ABOUT:BLANK", "about:anything"}) {
        SCOPED_TRACE(url);
        TContent* content = Open(url);
        ASSERT_NE(content, nullptr);
        RunUntilIdle();
        EXPECT_TRUE(TContent_IsComplete(content));
        EXPECT_EQ(Body(content), "<HTML></HTML>");
        EXPECT_EQ(TContent_ContentType(content), 10);
        TContent_Delete(content);
    }
    struct Row {
        const char* url;
        bool blank;
    } rows[] = {{"about:blank", true}, {"About:blank", true}, {"about:Blank", false}, {"about:blanks", false},
                {"about:", false}};
    for (const Row& r : rows) {
        const TURLString url = URL(r.url);
        EXPECT_EQ(TURLString_IsAboutBlank(url) != 0, r.blank) << r.url;
        TFixedString_Delete(url);
    }
}

TEST_F(ContentClassTest, LocalFilesLoadThroughTheFileChannel)
{
    std::string big(70000, 'b');
    TestTempFile page("<html>hi</html>", " page.html");
    TestTempFile plain(big, "");
    TestTempFile empty("", ".txt");
    struct Row {
        std::string url;
        std::string body;
        bool header;
    } rows[] = {
        {"file://" + page.Path().substr(0, page.Path().size() - 10) + "%20page.html", "<html>hi</html>", true},
        {"file://" + plain.Path(), big, false},
        {"file://" + empty.Path(), "", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.url);
        TContent* content = Open(r.url);
        ASSERT_NE(content, nullptr);
        RunUntilIdle();
        EXPECT_TRUE(TContent_IsComplete(content));
        EXPECT_EQ(TContent_CurrentLength(content), int32_t(r.body.size()));
        if (!r.body.empty()) {
            EXPECT_EQ(Body(content), r.body);
        }
        EXPECT_EQ(TContent_HTTPHeader(content) != tova_vhandle_nil, r.header);
        EXPECT_EQ(content->fContentSpec->fProgressStage, 8);
        TContent_Delete(content);
    }
    EXPECT_EQ(TestPeers_OpenFiles(), 0);
    EXPECT_EQ(fFile.fOpens, 0);

    // An escaped NUL would end the name the file peer opens before the name
    // the type was guessed from: another file than the URL names.
    for (const std::string& url : {std::string("file:///nonexistent/dir/file.html"),
                                   "file://" + plain.Path() + "%00.html"}) {
        SCOPED_TRACE(url);
        TContent* missing = Open(url);
        RunUntilIdle();
        EXPECT_TRUE(TContent_CheckDone(missing));
        EXPECT_EQ(TContent_ErrorCode(missing), TOVA_FILEP_E_OPEN);
        EXPECT_EQ(TContent_CurrentLength(missing), 0);
        TContent_Delete(missing);
    }
    EXPECT_EQ(TestPeers_OpenFiles(), 0);
}

// A read that fails part way keeps what came, carries the read error and
// still closes the file.
int32_t gReadsBeforeFailing = 0;
int32_t ReadThenFail(tova_file file, void* buffer, int32_t count)
{
    if (gReadsBeforeFailing-- <= 0)
        return -1;
    return tovaFileReadPeer(file, buffer, count < 5 ? count : 5);
}

TEST_F(ContentClassTest, AFailedReadKeepsWhatCameAndClosesTheFile)
{
    TestTempFile file("0123456789", ".html");
    struct Row {
        int32_t reads;
        const char* body;
    } rows[] = {{0, ""}, {1, "01234"}};
    fFile.fFileRead = ReadThenFail;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.reads);
        gReadsBeforeFailing = r.reads;
        TContent* content = Open("file://" + file.Path());
        ASSERT_NE(content, nullptr);
        RunUntilIdle();
        EXPECT_TRUE(TContent_CheckDone(content));
        EXPECT_FALSE(TContentSpec_IsWriteOpen(content->fContentSpec));
        EXPECT_EQ(TContent_ErrorCode(content), TOVA_FILEP_E_READ);
        EXPECT_EQ(TContent_CurrentLength(content), int32_t(strlen(r.body)));
        if (*r.body) {
            EXPECT_EQ(Body(content), r.body);
        }
        EXPECT_EQ(fFile.fOpens, 0);
        EXPECT_EQ(TestPeers_OpenFiles(), 0);
        TContent_Delete(content);
    }
}

// A content kept whole holds no more than the class's store limit: a file
// past it keeps the limit's bytes, as they came, and ends as one that found
// no room in the tank; one within it, or a class without a limit, comes whole.
TEST_F(ContentClassTest, AFilePastTheStoreLimitKeepsWhatCameAndEndsWithTheMemoryError)
{
    std::string body;
    for (int i = 0; body.size() < 300000; ++i) body += std::to_string(i) + ",";
    TestTempFile file(body, ".html");
    struct Row {
        int32_t limit;
        int32_t kept;
        int32_t error;
    } rows[] = {
        {10000, 10000, TOVA_E_NOMEM},    // below the first block the channel asks for
        {250001, 250001, TOVA_E_NOMEM},  // reached while the content grows
        {int32_t(body.size()) + 1, int32_t(body.size()), TOVA_E_OK},
        {0, int32_t(body.size()), TOVA_E_OK},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.limit);
        TContentClass_SetStoreLimit(&fClass, r.limit);
        TContent* content = Open("file://" + file.Path());
        ASSERT_NE(content, nullptr);
        RunUntilIdle();
        EXPECT_TRUE(TContent_CheckDone(content));
        EXPECT_FALSE(TContentSpec_IsWriteOpen(content->fContentSpec));
        EXPECT_EQ(TContent_CurrentLength(content), r.kept);
        EXPECT_TRUE(Body(content) == body.substr(0, size_t(r.kept))) << "the bytes as they came";
        EXPECT_EQ(TContent_ErrorCode(content), r.error);
        TContent_Delete(content);
    }
    TContentClass_SetStoreLimit(&fClass, -1);
    EXPECT_EQ(fClass.fStoreLimit, 0) << "below 0 is no limit";
    EXPECT_EQ(TestPeers_OpenFiles(), 0);
}

// A file whose bytes find no room in the tank ends its load with the memory
// error: its write is ended and its file closed, as after a read error.
TEST_F(ContentClassTest, AFileThatFindsNoRoomEndsWithTheMemoryError)
{
    TestTempFile file(std::string(70000, 'b'), ".html");
    int32_t short_of_memory = 0;
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        TContent* content = Open("file://" + file.Path());
        ASSERT_NE(content, nullptr);
        RunUntilIdle(1);  // opened
        TovaFailAllocationAt(n);
        RunUntilIdle();
        TovaFailAllocationAt(0);
        EXPECT_TRUE(TContent_CheckDone(content));
        EXPECT_FALSE(TContentSpec_IsWriteOpen(content->fContentSpec));
        short_of_memory += TContent_ErrorCode(content) == TOVA_E_NOMEM ? 1 : 0;
        TContent_Delete(content);
    }
    EXPECT_GT(short_of_memory, 0);
    EXPECT_EQ(TestPeers_OpenFiles(), 0);
}

// A local file's name types it; its bytes then correct only an image whose
// name says otherwise, as for a response with a Content-Type.
TEST_F(ContentClassTest, LocalFilesAreTypedByTheirNameThenSniffed)
{
    const std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    struct Row {
        const char* name;
        std::string body;
        const char* suffix;
        int32_t type;
    } rows[] = {
        {"a page that starts with a paragraph", "<p>Hello</p>", ".html", 10},
        {"a page that starts with text", "Hello, world", ".htm", 10},
        {"a text file with markup in it", "<html><body>x</body></html>", ".txt", 12},
        {"a picture named by another picture's suffix", png, ".gif", 17},
        {"a page without a suffix", "<html><body>x</body></html>", "", 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestTempFile file(r.body, r.suffix);
        TContent* content = Open("file://" + file.Path());
        ASSERT_NE(content, nullptr);
        RunUntilIdle();
        EXPECT_TRUE(TContent_IsComplete(content));
        EXPECT_EQ(TContent_ContentType(content), r.type);
        TContent_Delete(content);
    }
}

TEST_F(ContentClassTest, AtMostFiveFilesAreOpenAtATime)
{
    TestTempFile file("data");
    std::vector<TContent*> contents;
    for (int i = 0; i < 6; ++i)
        contents.push_back(Open("file://" + file.Path() + "?" + std::to_string(i)));
    int32_t count;
    TContentClass_Progress(&fClass, &count);  // five open, the sixth waits
    EXPECT_EQ(fFile.fOpens, 5);
    EXPECT_EQ(TestPeers_OpenFiles(), 5);
    RunUntilIdle();
    for (TContent* content : contents) {
        EXPECT_EQ(Body(content), "data");
        TContent_Delete(content);
    }
    EXPECT_EQ(TestPeers_OpenFiles(), 0);
}

}  // namespace
