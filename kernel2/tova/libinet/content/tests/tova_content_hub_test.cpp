// The content hub: sharing loads, the scheduler's passes, redirects, the
// errors the hub stores, size limits, references and aborts, body writing.
#include <cstring>

#include "content_hub_test_support.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libssl/cert/tova_cert.h"

namespace {

using namespace content_test;

using HubTest = ContentHubTest;

TEST_F(HubTest, TwoGetsWhileLoadingShareOneLoad)
{
    fHTTP.fWait = tova_true;
    TContent* first = Open("http://a/x");
    TContent* second = Open("http://a/x#frag");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->fSpec, second->fSpec);
    EXPECT_EQ(first->fSpec->fRefCount, 2);
    EXPECT_EQ(fHTTP.fOpens, 1);
    TContent_Release(second);
    TContent_Release(first);
}

// Each case opens the same URL twice and expects two specs with one user each. A reload flag, a
// post, or a first load that is already done is enough to prevent sharing.
TEST_F(HubTest, ReloadPostAndFinishedLoadsGetTheirOwnLoad)
{
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t method;
        tova_bool finish_first;
    } cases[] = {
        {"reload", TOVA_CONTENT_CACHE_RELOAD, TOVA_CONTENT_METHOD_GET, tova_false},
        {"post", 0, TOVA_CONTENT_METHOD_POST, tova_false},
        {"after the first finished", 0, TOVA_CONTENT_METHOD_GET, tova_true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the reload and post cases the first load must still be unfinished at the second open,
        // otherwise being finished would explain the separate load and the flag or method would go
        // untested.
        fHTTP.fWait = !c.finish_first;
        TContent* first = Open("http://a/x", 0, c.method, nullptr, c.method == 3 ? "q=1" : nullptr);
        if (c.finish_first)
            RunHub();
        // Only the flags can differ from the first open. The post repeats the same body, so a
        // different body cannot be what separates the two loads.
        TContent* second = Open("http://a/x", c.flags, c.method, nullptr, c.method == 3 ? "q=1" : nullptr);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first->fSpec, second->fSpec);
        EXPECT_EQ(first->fSpec->fRefCount, 1);
        TContent_Release(second);
        TContent_Release(first);
    }
}

TEST_F(HubTest, ThirtyRedirectsAreFollowedAndTheThirtyFirstRefused)
{
    fHTTP.fRedirectTo = "http://a/r";
    TContent* content = Open("http://a/start");
    ASSERT_TRUE(content);
    RunHub();
    TContentSpec* spec = content->fSpec;
    EXPECT_EQ(Text(spec->fURL), "http://a/r30");
    EXPECT_EQ(Text(spec->fStartURL), "http://a/start");
    // One open for the start URL plus one for each of the 30 redirects followed makes 31. The
    // refused redirect causes no further open.
    EXPECT_EQ(fHTTP.fOpens, 31);
    EXPECT_TRUE(TContent_IsError(content));
    EXPECT_EQ(TContent_ErrorCode(content), -17) << "the channel's refusal";
    TContent_Release(content);
}

// A starting URL is kept only when a redirect really changes the URL. A redirect back to the same
// URL must leave the field nil, and the load still goes on to deliver its body.
TEST_F(HubTest, ARedirectToTheSameURLStoresNoStartingURL)
{
    fHTTP.fRedirectSame = tova_true;
    fHTTP.fBody = "ok";
    TContent* content = Open("http://a/same");
    RunHub();
    EXPECT_TRUE(TContent_IsComplete(content));
    EXPECT_FALSE(content->fSpec->fStartURL);
    EXPECT_EQ(Body(content->fSpec), "ok");
    TContent_Release(content);
}

// The stored error depends on status and body together: 404 with no body gives -599, 404 with
// "gone" gives 0, and 200 with no body gives 0 because an empty page is a valid reply. The status
// itself stays readable in each case.
TEST_F(HubTest, AnEmptyReplyOtherThan200CarriesMinus599)
{
    struct Case {
        int32_t status;
        const char* body;
        int32_t error;
    } cases[] = {{404, "", -599}, {404, "gone", 0}, {200, "", 0}, {302, "", -599}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        fHTTP.fStatus = c.status;
        fHTTP.fBody = c.body;
        TContent* content = Open("http://a/page");
        // The run must end with no timer wanted, also in the cases that store an error, so a
        // failed load does not keep the scheduler awake.
        EXPECT_EQ(RunHub(), TOVA_CONTENT_NO_TIMER);
        EXPECT_TRUE(TContent_CheckDone(content));
        EXPECT_EQ(TContent_ErrorCode(content), c.error);
        EXPECT_EQ(TContent_StatusCode(content), c.status);
        TContent_Release(content);
    }
}

// The limit is inclusive. The body is 6 + 1994 = 2000 bytes in four steps of 500: after the first
// pass 500 bytes are in, after the second exactly 1000, which is still allowed, and the third pass
// ends in the abort.
TEST_F(HubTest, AGifAboveItsSizeLimitIsAbortedInTheFirstPassAfterTheLimit)
{
    // The limit belongs to a MIME type, so it can take effect only once the load's type is known.
    // The body therefore begins with "GIF89a", which lets the first step decide the type.
    ASSERT_TRUE(TContentHub_SetSizeLimit(&fHub, TOVA_MIME_IMAGE_GIF, 1000));
    fHTTP.fBody = "GIF89a" + std::string(1994, 'x');
    fHTTP.fWriteSteps = 4;  // 500 bytes a step
    TContent* content = Open("http://a/big.gif");
    TContentHub_Progress(&fHub, nullptr);
    EXPECT_EQ(TContent_ContentType(content), TOVA_MIME_IMAGE_GIF) << "sniffed from the first bytes";
    TContentHub_Progress(&fHub, nullptr);
    EXPECT_FALSE(TContent_CheckDone(content)) << "1000 bytes are within the limit";
    TContentHub_Progress(&fHub, nullptr);
    EXPECT_TRUE(TContent_IsAbort(content));
    EXPECT_EQ(TContent_ErrorCode(content), TOVA_CONTENT_E_TOO_LARGE);
    // The abort replaces neither the type nor the reason: a caller can still tell that it was a
    // GIF and that it was too large.
    EXPECT_EQ(TContent_ContentType(content), TOVA_MIME_IMAGE_GIF);
    TContent_Release(content);
}

// Cleanup happens inside the release and not in a later pass: the channel sees one abort and one
// close, and the hub's list is empty straight afterwards. The content must not be touched after
// this.
TEST_F(HubTest, DroppingTheLastReferenceOfAnUnfinishedLoadAbortsAndFreesIt)
{
    fHTTP.fWait = tova_true;
    TContent* content = Open("http://a/x");
    TContentHub_Progress(&fHub, nullptr);
    TContent_Release(content);
    EXPECT_EQ(fHTTP.fAborts, 1);
    EXPECT_EQ(fHTTP.fCloses, 1);
    EXPECT_EQ(fHub.fFirst, nullptr);
}

// Aborts are counted per user. The load stops only when each of its users has aborted, so one
// content giving up cannot take the data away from another that shares the spec.
TEST_F(HubTest, AbortingOneOfTwoUsersLeavesTheLoadRunningTheSecondStopsIt)
{
    fHTTP.fWait = tova_true;
    TContent* first = Open("http://a/x");
    TContent* second = TContent_Duplicate(first);
    ASSERT_TRUE(second);
    TContent_Abort(first);
    EXPECT_FALSE(TContent_IsAbort(second));
    EXPECT_EQ(fHTTP.fAborts, 0);
    // With this call both users have aborted, and only now is the channel told, once.
    TContent_Abort(second);
    EXPECT_TRUE(TContent_IsAbort(second));
    EXPECT_EQ(fHTTP.fAborts, 1);
    // The contents are still held here, yet the aborted load asks for no further pass.
    EXPECT_EQ(RunHub(), TOVA_CONTENT_NO_TIMER);
    TContent_Release(first);
    TContent_Release(second);
}

// The two loads differ only in that one URL is held back. The finished one is merely counted in
// fCachePending while the other is active, and both are handed over in the pass that finishes the
// last load.
TEST_F(HubTest, FinishedLoadsAreHandedToTheCacheOnceNoLoadIsActive)
{
    fHTTP.fBody = "a";
    fHTTP.fWaitURL = "http://a/two";
    TContent* done = Open("http://a/one");
    TContent* waiting = Open("http://a/two");
    // The result is the sleep the waiting channel asks for. The finished load has no say in it.
    EXPECT_EQ(TContentHub_Progress(&fHub, nullptr), 50);
    EXPECT_TRUE(TContent_CheckDone(done));
    EXPECT_EQ(fHTTP.fKeeps, 0) << "a load is still active";
    EXPECT_EQ(fHub.fCachePending, 1);
    EXPECT_EQ(fHTTP.fIdles, 0);
    // Letting the second URL go makes the next pass do everything at once: it finishes the load,
    // hands over 2 bodies, brings the pending count to 0 and reports idle to the channel once.
    fHTTP.fWaitURL.clear();
    EXPECT_EQ(TContentHub_Progress(&fHub, nullptr), TOVA_CONTENT_NO_TIMER);
    EXPECT_EQ(fHTTP.fKeeps, 2);
    EXPECT_EQ(fHub.fCachePending, 0);
    EXPECT_EQ(fHTTP.fIdles, 1);
    TContent_Release(waiting);
    TContent_Release(done);
}

TEST_F(HubTest, WaitingLoadsGiveTheChannelsSleep)
{
    fHTTP.fWait = tova_true;
    TContent* content = Open("http://a/x");
    EXPECT_EQ(TContentHub_Progress(&fHub, nullptr), 50);
    EXPECT_EQ(fHTTP.fKeeps, 0);
    TContent_Release(content);
}

// A failed open returns null, and the reason comes only through the result argument. The two
// halves separate a scheme nobody handles from a channel that exists but refuses.
TEST_F(HubTest, NoChannelForTheSchemeIsNotFound)
{
    int32_t result = 0;
    EXPECT_EQ(Open("https://a/x", 0, TOVA_CONTENT_METHOD_GET, &result), nullptr);
    EXPECT_EQ(result, TOVA_E_NOTFOUND);
    // The scheme now has its channel, so the lookup succeeds and the failure comes from the
    // channel's open. That is reported as lack of memory and not as "not found".
    fHTTP.fRefuseOpen = tova_true;
    EXPECT_EQ(Open("http://a/x", 0, TOVA_CONTENT_METHOD_GET, &result), nullptr);
    EXPECT_EQ(result, TOVA_E_NOMEM);
}

// Registering a scheme a second time replaces the procs in its slot and takes no new one. This is
// what makes the count below come out at eight.
TEST_F(HubTest, ChannelSlotsReuseTheirSchemeAndHoldEight)
{
    ScriptedChannel other;
    ScriptedChannel_Init(&other);
    EXPECT_TRUE(TContentHub_RegisterChannel(fHub.fSlots, TOVA_URLSCHEME_HTTP, &other.fProcs));
    TURLString url = URL("http://a/");
    EXPECT_EQ(TContentHub_ChannelByScheme(&fHub, url, -1), &other.fProcs);
    // Ids 10 to 16 fill seven slots, and with http that makes eight. Id 20 is the ninth and is
    // refused, whereas replacing one of the eight would still work.
    for (int32_t id = 10; id < 17; ++id)
        EXPECT_TRUE(TContentHub_RegisterChannel(fHub.fSlots, id, &other.fProcs));
    EXPECT_FALSE(TContentHub_RegisterChannel(fHub.fSlots, 20, &other.fProcs));
    TContentHub_UnregisterChannel(fHub.fSlots, TOVA_URLSCHEME_HTTP);
    EXPECT_EQ(TContentHub_ChannelByScheme(&fHub, url, -1), nullptr);
    TFixedString_Delete(url);
}

// Consuming cuts bytes off the front of the body and returns how many were really taken. With 10
// bytes, asking for 4 gives 4, and asking for 100 gives the 6 that are left.
TEST_F(HubTest, AStreamReaderConsumesOnlyTheBytesThatArrived)
{
    fHTTP.fBody = "0123456789";
    TContent* content = Open("http://a/s");
    TStreamContent* stream = nullptr;
    ASSERT_EQ(StreamContent_Create(&fHub, content, &stream), TOVA_E_OK);
    RunHub();
    EXPECT_EQ(TStreamContent_Consume(stream, 4), 4);
    EXPECT_EQ(TStreamContent_AvailLength(stream), 6);
    EXPECT_EQ(Body(content->fSpec), "456789");
    EXPECT_EQ(TStreamContent_Consume(stream, 100), 6);
    EXPECT_EQ(TStreamContent_AvailLength(stream), 0);
    // Asking for 0 bytes changes nothing and must not reach the channel, which is why three calls
    // lead to only 2 drops.
    EXPECT_EQ(TStreamContent_Consume(stream, 0), 0);
    EXPECT_EQ(fHTTP.fDrops, 2) << "each consuming step tells the channel not to cache";
    TStreamContent_Release(stream);
    TContent_Release(content);
}

// The test writes into the spec itself and never runs the hub, so the channel's own 100 bytes do
// not get in the way. Each WriteBuffer is paired with a CommitWrite, even when no byte was
// written.
TEST_F(HubTest, AWindowBoundsTheBodyBlock)
{
    fHTTP.fBody = std::string(100, 'w');
    fHTTP.fWriteSteps = 1;
    TContent* content = Open("http://a/w");
    TStreamContent* stream = nullptr;
    ASSERT_EQ(StreamContent_Create(&fHub, content, &stream), TOVA_E_OK);
    TStreamContent_SetWindowSize(stream, 16);
    TContentSpec* spec = content->fSpec;
    TContentSpec_OpenWrite(spec, -1);
    int32_t room = 0;
    char* buffer = TContentSpec_WriteBuffer(spec, 40, &room);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(room, 40) << "the first block is as wanted";
    std::memset(buffer, 'a', 10);
    TContentSpec_CommitWrite(spec, 10);
    // From the second block on, room is the window less the unconsumed bytes: 16 - 10 = 6,
    // although 40 were wanted.
    buffer = TContentSpec_WriteBuffer(spec, 40, &room);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(room, 6) << "the window holds 16 unconsumed bytes";
    std::memset(buffer, 'b', 6);
    TContentSpec_CommitWrite(spec, 6);
    // A full window is not a failure. The buffer is still non-null and only the room is 0, so a
    // writer has to look at both.
    ASSERT_TRUE(TContentSpec_WriteBuffer(spec, 40, &room));
    EXPECT_EQ(room, 0) << "a full window gives no room";
    TContentSpec_CommitWrite(spec, 0);
    // Taking 8 of the 16 bytes reopens the window by the same amount, so the next block has room
    // for 8. The bytes taken are the first eight, which leaves two of the ten a's and the six b's.
    EXPECT_EQ(TStreamContent_Consume(stream, 8), 8);
    ASSERT_TRUE(TContentSpec_WriteBuffer(spec, 40, &room));
    EXPECT_EQ(room, 8);
    TContentSpec_CommitWrite(spec, 0);
    TContentSpec_CloseWrite(spec);
    EXPECT_EQ(Body(spec), "aabbbbbb") << "the unconsumed bytes stay at the front";
    TStreamContent_Release(stream);
    TContent_Release(content);
}

// This load has no channel behind it: the caller creates it, appends the data and ends it with
// TContent_FinishWrite. Appending alone never completes it, so a content that is not finished
// would keep its readers waiting.
TEST_F(HubTest, TheEnginesOwnContentIsWrittenAndFinished)
{
    TURLString url = URL("about:page");
    TContent* content = nullptr;
    ASSERT_EQ(Content_CreateForWriting(&fHub, url, TOVA_MIME_TEXT_PLAIN, -2, TOVA_CONTENT_BY_INCLUSION, &content),
              TOVA_E_OK);
    TFixedString_Delete(url);
    // The type passed at creation is held but not yet marked as known. The first append makes it
    // final.
    EXPECT_FALSE(content->fSpec->fFlags & TOVA_SPEC_TYPE_KNOWN);
    EXPECT_TRUE(TContent_AppendData(content, "hello ", 6));
    EXPECT_TRUE(content->fSpec->fFlags & TOVA_SPEC_TYPE_KNOWN) << "the type given is decided";
    EXPECT_TRUE(TContent_AppendData(content, "world", 5));
    EXPECT_FALSE(TContent_CheckDone(content));
    TContent_FinishWrite(content);
    EXPECT_TRUE(TContent_IsComplete(content));
    EXPECT_EQ(TContent_ContentLength(content), 11);
    EXPECT_EQ(TContent_By(content), TOVA_CONTENT_BY_INCLUSION);
    // The caller gave only an origin and no cache mode. Written content is set to reload in any
    // case.
    EXPECT_EQ(content->fBy & TOVA_CONTENT_CACHE_MASK, TOVA_CONTENT_CACHE_RELOAD);
    TString text = TContent_TextString(content);
    EXPECT_EQ(Text(text), "hello world");
    // The text handed out belongs to the caller and is freed here, apart from the content's own
    // data.
    tova2::tova_std_vhandle_free(text);
    int32_t sleep = 0;
    // Progress may still be called on a finished content. It reports the end again and asks for no
    // timer.
    EXPECT_EQ(TContent_Progress(content, &sleep), TOVA_CHANNEL_FINISHED);
    EXPECT_EQ(sleep, TOVA_CONTENT_NO_TIMER);
    TContent_Release(content);
}

// An append to a spec nobody opened opens it for writing by itself, with -1 as the length. It
// stays open afterwards, so more appends can follow.
TEST_F(HubTest, AppendingOpensALoadForWritingAndRefusesWhatItsWindowCannotHold)
{
    TContentSpec* spec = ContentSpec_Create(&fHub, nullptr);
    ASSERT_NE(spec, nullptr);
    ASSERT_TRUE(TContentSpec_AppendData(spec, "abc", 3));
    EXPECT_TRUE(TContentSpec_IsWriteOpen(spec));
    EXPECT_EQ(spec->fCore->fContentLength, -1) << "no length announced";
    EXPECT_EQ(spec->fCore->fCurrentLength, 3);
    // The window is set below what the next append needs: 5 - 3 bytes held leaves 2. The six bytes
    // are refused as a whole, so no part of them is stored, the length stays 3 and the spec
    // carries the error.
    spec->fWindow = 5;
    EXPECT_FALSE(TContentSpec_AppendData(spec, "defghi", 6)) << "two bytes of room in the window";
    EXPECT_EQ(spec->fError, TOVA_E_NOMEM);
    EXPECT_EQ(spec->fCore->fCurrentLength, 3);
    TContentSpec_ChangeRefCount(spec, -1, tova_false);
}

TEST_F(HubTest, TheBrowsersWrittenContentReloadsAndReadsAsAStream)
{
    TURLString url = URL("about:written");
    // The cache mode given here is overridden by reload, while the 0x30000 part comes back
    // unchanged from TContent_By.
    TContent* content = Content_NewForURL(&fHub, url, TOVA_MIME_TEXT_HTML, TOVA_CONTENT_CACHE_DEFAULT | 0x30000);
    TFixedString_Delete(url);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->fBy & TOVA_CONTENT_CACHE_MASK, TOVA_CONTENT_CACHE_RELOAD) << "its origin bits are forced";
    EXPECT_EQ(TContent_By(content), 0x30000u);
    EXPECT_EQ(content->fCharset, -2);
    EXPECT_EQ(Text(TContent_URL(content)), "about:written");
    EXPECT_TRUE(TContent_WriteText(content, "<p>", 3));
    EXPECT_TRUE(TContent_WriteText(content, "hi", 2));
    TStreamContent* stream = nullptr;
    // The stream joins the content's load instead of opening its own. That is why it sees the 3 +
    // 2 = 5 bytes already written while the writing is still going on.
    ASSERT_EQ(StreamContent_FromContent(content, &stream), TOVA_E_OK);
    EXPECT_EQ(stream->fSpec, content->fSpec);
    EXPECT_EQ(TStreamContent_AvailLength(stream), 5);
    EXPECT_FALSE(TStreamContent_CheckDone(stream));
    // Finishing through the content is enough for the stream, since both read the state of one
    // spec.
    TContent_FinishWrite(content);
    EXPECT_TRUE(TStreamContent_CheckDone(stream));
    EXPECT_EQ(TStreamContent_ContentType(stream), TOVA_MIME_TEXT_HTML);
    TStreamContent_Release(stream);
    TContent_Release(content);
}

// The low bits of the flags a caller gives (a content's own, such as its
// counted reading) never mark the written load done, failed or aborted.
TEST_F(HubTest, AWrittenContentsLoadTakesNoStateFromTheFlags)
{
    TURLString url = URL("about:written");
    TContent* content = nullptr;
    // The flag word mixes an origin that must reach the spec with state bits that must be masked
    // out. If the state bits were copied, the load would count as done before its first byte was
    // written.
    ASSERT_EQ(Content_CreateForWriting(&fHub, url, TOVA_MIME_TEXT_HTML, -2, 0x30000u | TOVA_SPEC_STATE_BITS, &content),
              TOVA_E_OK);
    TFixedString_Delete(url);
    EXPECT_FALSE(TContent_CheckDone(content));
    EXPECT_FALSE(TContent_IsError(content));
    EXPECT_FALSE(TContent_IsAbort(content));
    EXPECT_FALSE(content->fSpec->fFlags & TOVA_SPEC_TYPE_KNOWN);
    EXPECT_EQ(content->fSpec->fFlags & 0x30000u, 0x30000u);
    EXPECT_TRUE(TContent_WriteText(content, "x", 1));
    TContent_FinishWrite(content);
    EXPECT_TRUE(TContent_CheckDone(content));
    TContent_Release(content);
}

// Bits outside the mask have to survive both directions. The high priority flag is there to show
// it: it is neither set nor cleared by the calls and is present after each.
TEST_F(HubTest, ChangingALoadsFlagsTouchesOnlyTheBitsGiven)
{
    TContentSpec* spec = ContentSpec_Create(&fHub, nullptr);
    ASSERT_NE(spec, nullptr);
    spec->fFlags = TOVA_SPEC_HIGH_PRIORITY;
    TContentSpec_ChangeFlag(spec, TOVA_SPEC_DONE | TOVA_SPEC_TYPE_KNOWN, tova_true);
    EXPECT_EQ(spec->fFlags, TOVA_SPEC_HIGH_PRIORITY | TOVA_SPEC_DONE | TOVA_SPEC_TYPE_KNOWN);
    // The error bit was not set before. Clearing it must leave it clear, which a toggle would not
    // do.
    TContentSpec_ChangeFlag(spec, TOVA_SPEC_DONE | TOVA_SPEC_ERROR, tova_false);
    EXPECT_EQ(spec->fFlags, TOVA_SPEC_HIGH_PRIORITY | TOVA_SPEC_TYPE_KNOWN);
    EXPECT_EQ(TContentSpec_ChangeRefCount(spec, -1, tova_false), 0);
}

// The type is checked before the hook. A text content gives "invalid" although no hook is there
// either, and only an image type gets as far as the error about the missing hook.
TEST_F(HubTest, AnImageQueryOnATextContentIsInvalid)
{
    fHTTP.fBody = "<html></html>";
    TContent* content = Open("http://a/t");
    RunHub();
    TContent_StoreContentType(content, TOVA_MIME_TEXT_HTML, tova_true);
    tova_handle image = tova_handle_nil;
    TContentImageInfo info;
    EXPECT_EQ(TContent_ImageInfo(content, &image, &info), TOVA_E_INVAL);
    TContent_StoreContentType(content, TOVA_MIME_IMAGE_GIF, tova_true);
    EXPECT_EQ(TContent_ImageInfo(content, &image, &info), TOVA_CONTENT_E_NO_IMAGE_HOOK);
    TContent_Release(content);
}

// An http referer goes to both schemes and an https referer only to an https target, so a secure
// address is not shown to a plain one. A file URL or a missing referer sends nothing.
TEST_F(HubTest, TheDefaultRefererIsSentFromHttpAndFromHttpsToHttpsOnly)
{
    struct Case {
        const char* target;
        const char* referer;
        tova_bool sent;
    } cases[] = {
        {"http://a/", "http://r/", 1},  {"https://a/", "http://r/", 1}, {"https://a/", "https://r/", 1},
        {"http://a/", "https://r/", 0}, {"http://a/", "file:///r", 0},  {"http://a/", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + std::string(" from ") + (c.referer ? c.referer : "none"));
        TURLString target = URL(c.target);
        TURLString referer = c.referer ? URL(c.referer) : tova_handle_nil;
        TURLString sent = ContentHub_DefaultReferer(&fHub, target, referer, 0);
        // The result must be the very handle passed in. The second condition is for the case
        // without a referer, where both are nil and would compare as equal although nothing is
        // sent.
        EXPECT_EQ(sent == referer && sent, c.sent != 0);
        // Result and referer can be the same handle and both are deleted, so the result carries a
        // reference of its own.
        if (sent)
            TFixedString_Delete(sent);
        if (referer)
            TFixedString_Delete(referer);
        TFixedString_Delete(target);
    }
}

// The first name is the last path segment without the query: "/dir/file.txt?q" gives "file.txt".
// Once a header with a file name is stored, that name wins and loses its quotes.
TEST_F(HubTest, AFileNameComesFromTheDispositionThenTheURL)
{
    fHTTP.fBody = "x";
    TContent* content = Open("http://a/dir/file.txt?q");
    RunHub();
    TString name = tova_vhandle_nil;
    ASSERT_EQ(TContent_MakeFileName(content, &name), TOVA_E_OK);
    EXPECT_EQ(Text(name), "file.txt");
    tova2::tova_std_vhandle_free(name);
    // Asked for on its own, the disposition name has no fallback and reports that it found none.
    // Only TContent_MakeFileName goes on to the URL.
    EXPECT_EQ(TContent_MakeDispositionFileName(content, &name), TOVA_E_NOTFOUND);
    TContentCoreSpec_StoreHeader(content->fSpec->fCore,
                                 String_NewCS("Content-Disposition: attachment; filename=\"report.pdf\"\r\n"));
    ASSERT_EQ(TContent_MakeFileName(content, &name), TOVA_E_OK);
    EXPECT_EQ(Text(name), "report.pdf");
    tova2::tova_std_vhandle_free(name);
    TContent_Release(content);
}

// The first lambda returns false when a step failed and true when the open went through. The
// second checks that the hub's list is empty, so a half-built load must not stay listed.
TEST_F(HubTest, OpeningLeavesNothingBehindWhenMemoryRunsOut)
{
    fHTTP.fWait = tova_true;
    TURLString url = URL("http://a/b#x");
    TContent* content = nullptr;
    Tova2FailEachAllocation(
        [&] {
            TContentRequest request;
            if (TContentRequest_Setup(&request, &fHub, 0, 1, tova_handle_nil, url, 0, nullptr) != TOVA_E_OK)
                return false;
            int32_t result = TContent_OpenForRequest(&fHub, &request, &content);
            // The request is cleared before the result is looked at, so a failed open gives back
            // the request's memory just as a successful one does.
            TContentRequest_Clear(&request);
            if (result != TOVA_E_OK)
                return false;
            TContent_Release(content);
            return true;
        },
        [&] { EXPECT_EQ(fHub.fFirst, nullptr); });
    TFixedString_Delete(url);
}

}  // namespace

namespace {

// The position serves as a call counter here, so the test can see whether the reader called its
// progress step. Returning 0 adds no end bits of its own.
uint32_t CountingProgress(TContentReader* reader)
{
    ++reader->fPosition;
    return 0;
}

// Counting upwards from 0 never gives -1, so this value proves that the finalizer ran.
void ClearingFinalize(TContentReader* reader) { reader->fPosition = -1; }

// The spec's flags are set by hand to play the load's part. The reader calls its progress step
// only while the load has data, and a status without data leaves the position unchanged.
TEST_F(HubTest, AReaderRunsWhileDataArrivesAndTakesTheLoadsEndBits)
{
    TContentReader reader;
    TContentReader_Init(&reader, nullptr, CountingProgress, ClearingFinalize, nullptr, nullptr);
    EXPECT_EQ(TContentReader_Status(&reader), TOVA_READER_DONE) << "no content";
    fHTTP.fWait = tova_true;
    TContent* content = Open("http://a/r");
    TContentReader_Init(&reader, content, CountingProgress, ClearingFinalize, nullptr, nullptr);
    EXPECT_EQ(TContentReader_Status(&reader), 0u);
    EXPECT_EQ(reader.fPosition, 0) << "no data yet";
    content->fSpec->fFlags |= TOVA_SPEC_HAS_DATA;
    EXPECT_EQ(TContentReader_Status(&reader), 0u);
    EXPECT_EQ(reader.fPosition, 1);
    content->fSpec->fFlags &= ~TOVA_SPEC_HAS_DATA;
    // The error is stored before the done flag is set, and the reader turns the pair into done
    // plus failed.
    TContentSpec_StoreError(content->fSpec, -5);
    content->fSpec->fFlags |= TOVA_SPEC_DONE;
    EXPECT_EQ(TContentReader_Status(&reader), TOVA_READER_DONE | TOVA_READER_FAILED);
    // The load still carries its error, yet the status is plain done: a reader that has ended
    // answers from its own state and does not ask the load again. The extra 0x8 is filtered out.
    reader.fState = TOVA_READER_DONE | 0x8;
    EXPECT_EQ(TContentReader_Status(&reader), TOVA_READER_DONE) << "only the end bits";
    TContentReader_Finalize(&reader);
    EXPECT_EQ(reader.fPosition, -1);
    EXPECT_EQ(reader.fContent, nullptr);
    TContent_Release(content);
}

}  // namespace

namespace {

// The hook must stay the first member, because FakeDecode casts the hook pointer it receives back
// to this struct to reach the result and the counter.
struct FakeImageHook {
    TContentImageHook fHook;
    int32_t fResult = TOVA_E_OK;
    int32_t fCalls = 0;
};

// A call is counted even when it is set to fail, and in that case neither output is touched. On
// success the caller receives a newly allocated handle.
int32_t FakeDecode(TContentImageHook* hook, TContent*, tova_handle* out_image, void* out_info)
{
    auto* fake = reinterpret_cast<FakeImageHook*>(hook);
    ++fake->fCalls;
    if (fake->fResult != TOVA_E_OK)
        return fake->fResult;
    *out_image = tova2::tova_std_handle_alloc(8);
    auto* info = static_cast<TContentImageInfo*>(out_info);
    // The fake reports PNG for a body that begins like a GIF, so that a test can tell the hook's
    // answer from the load's own type.
    info->fKind = TOVA_MIME_IMAGE_PNG;
    info->fValues[0] = 640;
    info->fValues[1] = 320;
    return TOVA_E_OK;
}

// The first query comes too early and must not reach the hook, and the second successful one is
// answered from the stored image. That leaves exactly one decode for three queries.
TEST_F(HubTest, TheImageHookDecodesADoneImageOnce)
{
    FakeImageHook hook;
    hook.fHook.fDecode = FakeDecode;
    fHub.fImageHook = &hook.fHook;
    fHTTP.fWait = tova_true;
    fHTTP.fBody = "GIF89a....";
    TContent* content = Open("http://a/i.gif");
    // The load is held back and has no bytes to sniff, so the type is stored by hand. Without it
    // the query would not get as far as the answer that the data is not there yet.
    TContent_StoreContentType(content, TOVA_MIME_IMAGE_GIF, tova_false);
    tova_handle image = tova_handle_nil;
    TContentImageInfo info;
    EXPECT_EQ(TContent_ImageInfo(content, &image, &info), TOVA_E_WOULDBLOCK);
    fHTTP.fWait = tova_false;
    RunHub();
    ASSERT_EQ(TContent_ImageInfo(content, &image, &info), TOVA_E_OK);
    EXPECT_TRUE(image);
    EXPECT_EQ(TContent_ImageInfo(content, &image, &info), TOVA_E_OK);
    EXPECT_EQ(hook.fCalls, 1);
    EXPECT_TRUE(TContent_HasImageInfo(content));
    EXPECT_EQ(TContent_ImageFormat(content), TOVA_MIME_IMAGE_PNG);
    EXPECT_EQ(TContent_ContentType(content), TOVA_MIME_IMAGE_PNG);
    // After a decode the length queries return the image record's first two values and no longer
    // the body's size, which is 10 bytes here. Code that needs the byte count must not use them on
    // a decoded image.
    EXPECT_EQ(TContent_ContentLength(content), 640);
    EXPECT_EQ(TContent_CurrentLength(content), 320);
    EXPECT_EQ(TContent_ImageInfoValue(content, 0), 640);
    EXPECT_EQ(TContent_ImageInfoValue(content, 1), 320);
    EXPECT_EQ(TContent_ImageInfoValue(content, 2), 0) << "the fake's record holds no data handle";
    EXPECT_EQ(TContent_ExpectedLength(content), 640);
    TContent_Release(content);
}

// After a failed decode the queries fall back to the load: the sniffed GIF type and the 10 bytes
// of the body. The format, which only a decoded image has, is -1.
TEST_F(HubTest, AFailedDecodeDropsTheImageAndLeavesTheCoreValues)
{
    FakeImageHook hook;
    hook.fHook.fDecode = FakeDecode;
    hook.fResult = TOVA_CONTENT_E_NO_IMAGE_HOOK;
    fHub.fImageHook = &hook.fHook;
    fHTTP.fBody = "GIF89a....";
    TContent* content = Open("http://a/i.gif");
    RunHub();
    tova_handle image = tova_handle_nil;
    TContentImageInfo info;
    EXPECT_EQ(TContent_ImageInfo(content, &image, &info), TOVA_CONTENT_E_NO_IMAGE_HOOK);
    EXPECT_FALSE(TContent_HasImageInfo(content));
    // A non-null record is therefore no proof of a decoded image. TContent_HasImageInfo is the
    // test to use.
    EXPECT_TRUE(content->fImageInfo) << "an empty record is kept after this failure";
    EXPECT_EQ(TContent_ImageFormat(content), -1);
    EXPECT_EQ(TContent_ContentType(content), TOVA_MIME_IMAGE_GIF);
    EXPECT_EQ(TContent_ContentLength(content), 10);
    TContent_Release(content);
}

// The count goes up when the load is opened, before any pass, and comes down when the load
// finishes. The content is still held at that point, so the release must not lower the count a
// second time.
TEST_F(HubTest, AHighPriorityLoadIsCountedWhileActive)
{
    fHTTP.fWaitURL = "http://a/h";
    TContent* content = Open("http://a/h", TOVA_SPEC_HIGH_PRIORITY);
    EXPECT_EQ(fHub.fHighPriority, 1);
    EXPECT_EQ(TContentHub_Progress(&fHub, nullptr), 50);
    fHTTP.fWaitURL.clear();
    RunHub();
    EXPECT_TRUE(TContent_IsComplete(content));
    EXPECT_EQ(fHub.fHighPriority, 0);
    TContent_Release(content);
}

// Until the load knows its type the stream says "undecided", and a type stored through the content
// shows up in the stream at once.
TEST_F(HubTest, AStreamsTypeIsUndecidedUntilTheLoadKnowsIt)
{
    fHTTP.fWait = tova_true;
    TContent* content = Open("http://a/s");
    TStreamContent* stream = nullptr;
    ASSERT_EQ(StreamContent_Create(&fHub, content, &stream), TOVA_E_OK);
    EXPECT_EQ(TStreamContent_ContentType(stream), TOVA_MIME_UNDECIDED);
    TContent_StoreContentType(content, TOVA_MIME_TEXT_PLAIN, tova_false);
    EXPECT_EQ(TStreamContent_ContentType(stream), TOVA_MIME_TEXT_PLAIN);
    TContent_Release(content);
    EXPECT_EQ(fHTTP.fAborts, 0) << "the stream still holds the load";
    // After the content's release the stream is the only user left, so its abort alone stops the
    // load.
    TStreamContent_Abort(stream);
    EXPECT_TRUE(TStreamContent_IsAbort(stream));
    TStreamContent_Release(stream);
}

}  // namespace

namespace {

// Being found and being shareable are separate answers. The lookup compares the post body as well
// as the URL, so "a=1" finds the waiting load and "a=2" or no body does not, but a post is never
// offered for sharing.
TEST_F(HubTest, TheKeyHoldsTheBodyAndAPostIsFoundButNotShared)
{
    fHTTP.fWait = tova_true;
    TContent* post = Open("http://a/f", 0, TOVA_CONTENT_METHOD_POST, nullptr, "a=1");
    struct Case {
        const char* body;
        tova_bool found;
    } cases[] = {{"a=1", 1}, {"a=2", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body ? c.body : "no body");
        TContentRequest request;
        Request(&request, "http://a/f", 0, TOVA_CONTENT_METHOD_POST);
        if (c.body) {
            ASSERT_TRUE(TContentRequest_StorePostBytes(&request, 1, c.body, 3));
        }
        // Both outputs start with the opposite of what is expected, which shows that the lookup
        // writes them whether or not it finds a spec.
        tova_bool shareable = tova_true;
        uint32_t mode = 1;
        EXPECT_EQ(TContentHub_FindSpec(&fHub, &request, &shareable, &mode) == post->fSpec, c.found);
        EXPECT_FALSE(shareable);
        EXPECT_EQ(mode, 0u);
        TContentRequest_Clear(&request);
    }
    TContent_Release(post);
}

// The failed spec is made from the request without any channel. It keeps the request's URL, has an
// error from the start, and leaves its lengths and type at -1.
TEST_F(HubTest, AFailedLoadIsDoneWithAnErrorAndAOneByteBody)
{
    TContentRequest request;
    Request(&request, "http://a/x");
    TContentSpec* spec = ContentSpec_CreateFailed(&fHub, &request);
    ASSERT_TRUE(spec);
    // The mask looks at the three low bits only, so the check also proves that the third of them
    // is clear.
    EXPECT_EQ(spec->fFlags & 7, TOVA_SPEC_DONE | TOVA_SPEC_ERROR);
    EXPECT_EQ(spec->fError, TOVA_E_GENERIC);
    EXPECT_EQ(spec->fSource, TOVA_SPEC_SOURCE_ENGINE);
    EXPECT_EQ(spec->fCore->fContentLength, -1);
    EXPECT_EQ(spec->fCore->fExpectedLength, -1);
    EXPECT_EQ(spec->fCore->fMIMEType, -1);
    EXPECT_EQ(spec->fCore->fCurrentLength, 0);
    EXPECT_EQ(Text(spec->fURL), "http://a/x");
    EXPECT_EQ(TContentSpec_ChangeRefCount(spec, -1, tova_false), 0);
    TContentRequest_Clear(&request);
}

// The record is applied to the core, read back into a second record, and then applied again with
// other values to show which ones are taken.
TEST_F(HubTest, CacheInformationGoesBothWaysBetweenCoreAndRecord)
{
    TContentSpec* spec = ContentSpec_Create(&fHub, nullptr);
    ASSERT_TRUE(spec);
    ContentCacheInfo info;
    ContentCacheInfo_Init(&info);
    EXPECT_EQ(info.fContentLength, -1);
    EXPECT_EQ(info.fExpectedLength, -1);
    // 0x1C0 is 0x100 + 0xC0. The core keeps only the low byte, so 0xC0 arrives and the higher bit
    // is dropped.
    info.fFlags = 0x1C0;
    info.fContentLength = 0;
    info.fExpectedLength = 12;
    info.fExpireKind = TOVA_CONTENT_EXPIRE_TIME;
    info.fExpires.day = 20000;
    info.fValidator[0] = String_NewCS("\"etag\"");
    TContentSpec_ApplyCacheInfo(spec, &info);
    EXPECT_FALSE(info.fValidator[0]) << "moved over";
    TContentCoreSpec* core = spec->fCore;
    EXPECT_EQ(core->fFlags, 0xC0u) << "the eight low bits only";
    EXPECT_EQ(core->fContentLength, 0);
    EXPECT_EQ(core->fExpectedLength, 12);
    TTimeStamp expires{};
    EXPECT_EQ(TContentCoreSpec_GetExpires(core, &expires), TOVA_CONTENT_EXPIRE_TIME);
    EXPECT_EQ(expires.day, 20000);
    ContentCacheInfo back;
    ContentCacheInfo_Init(&back);
    ASSERT_TRUE(TContentCoreSpec_FillCacheInfo(core, &back));
    EXPECT_EQ(Text(back.fValidator[0]), "\"etag\"");
    EXPECT_EQ(back.fContentLength, 0);
    ContentCacheInfo_Clear(&back);
    // The record can be initialised again without a clear, because its validator was moved into
    // the core and it no longer owns a string.
    ContentCacheInfo_Init(&info);
    // A content length of 0 is a real value and was taken above, while -1 means none and leaves
    // the 0 in place. The expected length of 0 does replace the earlier 12.
    info.fContentLength = -1;
    info.fExpectedLength = 0;
    TContentSpec_ApplyCacheInfo(spec, &info);
    EXPECT_EQ(core->fContentLength, 0) << "a negative length is not taken";
    EXPECT_EQ(core->fExpectedLength, 0);
    TContentSpec_ChangeRefCount(spec, -1, tova_false);
}

}  // namespace

namespace {

// If the second abort were counted too, the count would reach 2 and match the number of users, and
// the load would stop although the second content never asked for it.
TEST_F(HubTest, AbortingAUserTwiceCountsOnceAndADoneContentNotAtAll)
{
    fHTTP.fWait = tova_true;
    TContent* first = Open("http://a/x");
    TContent* second = TContent_Duplicate(first);
    TContent_Abort(first);
    TContent_Abort(first);
    EXPECT_EQ(first->fSpec->fAbortCount, 1);
    EXPECT_FALSE(TContent_IsAbort(second));
    TContent_Release(first);
    TContent_Release(second);
    fHTTP.fWait = tova_false;
    fHTTP.fBody = "x";
    TContent* done = Open("http://a/d");
    RunHub();
    // An abort that comes after the end leaves no trace, neither in the spec's count nor in the
    // content's flag, so the finished data stays usable.
    TContent_Abort(done);
    EXPECT_EQ(done->fSpec->fAbortCount, 0);
    EXPECT_FALSE(done->fFlags & TOVA_CONTENT_FLAG_ABORTED);
    TContent_Release(done);
}

TEST_F(HubTest, AStreamReadsTheLoadsStateAndConsumesSingleBytes)
{
    fHTTP.fBody = "abc";
    int32_t result = 0;
    TContent* content = Open("https://a/s", 0, TOVA_CONTENT_METHOD_GET, &result);
    EXPECT_EQ(content, nullptr) << "no https channel";
    // The same scripted procs now serve a second scheme, which is all that the https open needed
    // to succeed.
    ASSERT_TRUE(TContentHub_RegisterChannel(fHub.fSlots, TOVA_URLSCHEME_HTTPS, &fHTTP.fProcs));
    content = Open("https://a/s");
    TStreamContent* stream = nullptr;
    ASSERT_EQ(StreamContent_Create(&fHub, content, &stream), TOVA_E_OK);
    EXPECT_FALSE(TStreamContent_CheckDone(stream));
    EXPECT_FALSE(TStreamContent_IsSecure(stream));
    RunHub();
    EXPECT_TRUE(TStreamContent_CheckDone(stream));
    EXPECT_TRUE(TStreamContent_IsComplete(stream));
    EXPECT_TRUE(TStreamContent_IsHTTPS(stream));
    EXPECT_EQ(TStreamContent_ContentLength(stream), 3);
    EXPECT_EQ(TStreamContent_Consume(stream, 1), 1);
    EXPECT_EQ(Body(content->fSpec), "bc");
    // The https URL alone did not make the stream secure before the run. The answer changes once
    // the core holds a certificate list, and stream and content agree because both read that core.
    TContentCoreSpec_SetCertList(content->fSpec->fCore, CertList_New(TOVA_CERTLIST_TYPE_SERVER), 16);
    EXPECT_TRUE(TStreamContent_IsSecure(stream));
    EXPECT_TRUE(TContent_IsSecure(content));
    TStreamContent_Release(stream);
    TContent_Release(content);
}

}  // namespace

namespace {

// Each content that points at the multi-content holds one reference, and a duplicate takes its
// own: the user object, the content and the copy make 3. Releasing the contents leaves the 1 that
// closing the user gives up.
TEST_F(HubTest, AContentAndItsDuplicatesHoldTheirMultiContent)
{
    fHTTP.fWait = tova_true;
    TMultiContentChannel channel;
    TMultiContentChannel_Init(&channel, 0, 0);
    TMultiContentClass cls;
    UserContent_Initialize(&cls, &fHub, &fTree, &channel);
    TUserContent* user = UserContent_New(&cls);
    ASSERT_NE(user, nullptr);
    TMultiContent* multi = &user->fBase;
    TContent* content = Open("http://a/m");
    TContent_SetMultiContent(content, multi);
    TContent* copy = TContent_Duplicate(content);
    EXPECT_EQ(copy->fMultiContent, multi);
    EXPECT_EQ(multi->fRefCount, 3);
    TContentRequest request;
    // The content is passed along as the context of the request, so its multi-content could supply
    // the item. Having none, it must let the open go on to the normal channel instead of failing
    // it.
    Request(&request, "http://a/item", 0, 1, content);
    TContent* item = nullptr;
    ASSERT_EQ(TContent_OpenForRequest(&fHub, &request, &item), TOVA_E_OK) << "the multi-content knows no item";
    EXPECT_EQ(item->fSpec->fChannel, &fHTTP.fProcs) << "the network loads it";
    TContentRequest_Clear(&request);
    TContent_Release(item);
    TContent_Release(copy);
    TContent_Release(content);
    EXPECT_EQ(multi->fRefCount, 1);
    TUserContent_Close(user);
}

}  // namespace

namespace {

// The redirect changes the key under which the hub finds the load. One step leads from "old" to
// "new1", where the load is held back so that it is still unfinished and can be shared.
TEST_F(HubTest, ARedirectedLoadIsFoundUnderItsNewURL)
{
    fHTTP.fRedirectTo = "http://a/new";
    fHTTP.fRedirectSteps = 1;
    fHTTP.fWaitURL = "http://a/new1";
    TContent* first = Open("http://a/old");
    EXPECT_EQ(TContentHub_Progress(&fHub, nullptr), 50);
    EXPECT_EQ(Text(first->fSpec->fURL), "http://a/new1");
    TContent* second = Open("http://a/new1");
    EXPECT_EQ(second->fSpec, first->fSpec) << "the load is listed under the URL it moved to";
    // The old URL no longer leads to the moved load, so this open starts a new one.
    TContent* third = Open("http://a/old");
    EXPECT_NE(third->fSpec, first->fSpec);
    TContent_Release(third);
    TContent_Release(second);
    TContent_Release(first);
}

// Ten bytes in two steps take two passes. After the first there is work left, so the hub wants to
// be called again at once, and after the second nothing is left to wait for.
TEST_F(HubTest, WorkingLoadsAskForAtOnceAndCountTheirNetworkUse)
{
    fHTTP.fBody = "0123456789";
    fHTTP.fWriteSteps = 2;
    TContent* content = Open("http://a/n");
    // The network count covers loads marked with this word. The variable starts at -1 so that the
    // 1 and the later 0 are known to come from the pass.
    TContentSpec_StoreWord(content->fSpec, TOVA_SPEC_WORD_NETWORK, kNetworkUser);
    int32_t network = -1;
    EXPECT_EQ(TContentHub_Progress(&fHub, &network), 0) << "a working channel sleeps 0";
    EXPECT_EQ(network, 1);
    EXPECT_EQ(TContentHub_Progress(&fHub, &network), TOVA_CONTENT_NO_TIMER);
    EXPECT_EQ(network, 0);
    TContent_Release(content);
}

// Zero is a real window and does not mean "no limit". The first block is still given as wanted,
// and committing 0 bytes uses up that exception, so the next block has no room although the body
// is empty.
TEST_F(HubTest, AZeroWindowGivesNoRoomAfterTheFirstBlock)
{
    fHTTP.fWait = tova_true;
    TContent* content = Open("http://a/z");
    TContentSpec* spec = content->fSpec;
    spec->fWindow = 0;
    TContentSpec_OpenWrite(spec, -1);
    int32_t room = 0;
    ASSERT_TRUE(TContentSpec_WriteBuffer(spec, 8, &room));
    TContentSpec_CommitWrite(spec, 0);
    ASSERT_TRUE(TContentSpec_WriteBuffer(spec, 8, &room));
    EXPECT_EQ(room, 0);
    TContentSpec_CommitWrite(spec, 0);
    TContentSpec_CloseWrite(spec);
    TContent_Release(content);
}

// A disposition header without a file name is no error for TContent_MakeFileName. It goes on to
// the URL just as if there were no header.
TEST_F(HubTest, ADispositionWithoutAFileNameLeavesTheNameToTheURL)
{
    fHTTP.fBody = "x";
    TContent* content = Open("http://a/get/name.bin");
    RunHub();
    TContentCoreSpec_StoreHeader(content->fSpec->fCore, String_NewCS("Content-Disposition: attachment\r\n"));
    TString name = tova_vhandle_nil;
    ASSERT_EQ(TContent_MakeFileName(content, &name), TOVA_E_OK);
    EXPECT_EQ(Text(name), "name.bin");
    tova2::tova_std_vhandle_free(name);
    TContent_Release(content);
}

// The override has two parts: a length and a done flag. While the flag is clear the content counts
// as unfinished, although its load is done, and only the current length follows the override.
TEST_F(HubTest, ALengthOverrideAnswersForItsContentOnly)
{
    fHTTP.fBody = "0123456789";
    TContent* content = Open("http://a/o");
    RunHub();
    content->fLengthOverride = 4;
    EXPECT_FALSE(TContent_CheckDone(content)) << "the override's done flag is clear";
    EXPECT_EQ(TContent_CurrentLength(content), 4);
    EXPECT_EQ(TContent_ContentLength(content), 10) << "not done: the core's length";
    content->fDoneOverride = tova_true;
    EXPECT_TRUE(TContent_CheckDone(content));
    EXPECT_EQ(TContent_ContentLength(content), 4);
    // Zero overrides the lengths like any other value, so the absence of an override cannot be
    // marked by 0.
    content->fLengthOverride = 0;
    EXPECT_EQ(TContent_ContentLength(content), 0) << "an empty item is a length too";
    EXPECT_EQ(TContent_CurrentLength(content), 0);
    TContent_Release(content);
}

}  // namespace

namespace {

// Policy 0 never hands anything over, policy 1 does it while another load is still active, and
// policy 2 waits until no load is. The last two end with both bodies handed over.
TEST_F(HubTest, TheCachePolicyDecidesWhenFinishedDataIsHandedOver)
{
    struct Case {
        int32_t policy;
        int32_t keeps_while_active;
        int32_t keeps_in_all;
    } cases[] = {{0, 0, 0}, {1, 1, 2}, {2, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        fHub.fCachePolicy = c.policy;
        // The channel is shared by all cases, so its counter has to start again at 0 for each.
        fHTTP.fKeeps = 0;
        fHTTP.fBody = "a";
        fHTTP.fWaitURL = "http://a/slow";
        TContent* done = Open("http://a/quick");
        TContent* slow = Open("http://a/slow");
        TContentHub_Progress(&fHub, nullptr);
        EXPECT_EQ(fHTTP.fKeeps, c.keeps_while_active);
        fHTTP.fWaitURL.clear();
        RunHub();
        // One more pass after the run shows that the total is final and that no body is handed
        // over twice.
        TContentHub_Progress(&fHub, nullptr);
        EXPECT_EQ(fHTTP.fKeeps, c.keeps_in_all);
        TContent_Release(slow);
        TContent_Release(done);
    }
}

}  // namespace

namespace {

// The partial flag turns the next open into an extension: the announced length is added to what is
// held, 5 + 10 = 15, instead of replacing it.
TEST_F(HubTest, APartialBodyIsExtendedByTheNextWrite)
{
    TContentSpec* spec = ContentSpec_Create(&fHub, nullptr);
    ASSERT_TRUE(spec);
    TContentCoreSpec* core = spec->fCore;
    core->fFlags |= TOVA_CORESPEC_FLAG_PARTIAL;
    core->fCurrentLength = core->fContentLength = 5;
    TContentSpec_OpenWrite(spec, 10);
    EXPECT_EQ(core->fContentLength, 15);
    EXPECT_EQ(core->fCurrentLength, 5) << "the bytes held stay";
    TContentSpec_CloseWrite(spec);
    // With an unknown extension the total is unknown as well, even though 5 bytes are already
    // there.
    TContentSpec_OpenWrite(spec, -1);
    EXPECT_EQ(core->fContentLength, -1) << "an extension of unknown length";
    TContentSpec_CloseWrite(spec);
    TContentSpec_ChangeRefCount(spec, -1, tova_false);
}

TEST_F(HubTest, AttachingAnotherLoadLetsGoOfTheFirst)
{
    fHTTP.fWait = tova_true;
    TContent* content = Open("http://a/first");
    TContentRequest request;
    Request(&request, "http://a/second");
    TContentSpec* second = nullptr;
    ASSERT_EQ(TContentHub_OpenSpec(&fHub, &request, &second), TOVA_E_OK);
    TContentRequest_Clear(&request);
    // The abort marks the content, so the check after attaching can show that the mark is cleared.
    // It belonged to the old load and must not carry over to the new one.
    TContent_Abort(content);
    TContent_AttachSpec(content, second);
    EXPECT_EQ(fHTTP.fCloses, 1) << "the first load had no other user";
    EXPECT_FALSE(content->fFlags & TOVA_CONTENT_FLAG_ABORTED);
    // Attaching the load already held must be recognised first. Letting go of it before taking it
    // again would drop its only user and close it.
    TContent_AttachSpec(content, second);
    EXPECT_EQ(second->fRefCount, 1) << "the same load again changes nothing";
    TContent_Release(content);
    EXPECT_EQ(fHTTP.fCloses, 2);
}

}  // namespace
