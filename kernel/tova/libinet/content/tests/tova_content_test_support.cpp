// Test support of the content layer: the set-up and the scripted channel.
#include "tova/libinet/content/tests/tova_content_test_support.h"

#include <cstring>

namespace {

// Plays a load from a script held in the channel class, and builds the fixture that runs such
// loads beside the about: and file: channels. Opening a content makes a channel instance, each
// progress pass calls it until its rounds are used up, and it then redirects, reopens or writes
// the whole body in one go. The hooks count their calls on the class, so the counts outlive the
// instances.
void* ScriptedOpen(TContentChannelClass* base, TContentSpec*, uint32_t)
{
    // fBase is the first member of ScriptedChannelClass, so a pointer to it is also a pointer to
    // the whole.
    auto* klass = reinterpret_cast<ScriptedChannelClass*>(base);
    auto* channel = static_cast<ScriptedChannel*>(tova_std_memory_zeroalloc(int32_t(sizeof(ScriptedChannel))));
    if (channel) {
        channel->fClass = klass;
        // Rounds and sleep are copied at the open, so a test can change them for the next load
        // without touching one under way. Body, status and header are read from the class when the
        // load ends.
        channel->fRounds = klass->fRounds;
        channel->fSleep = klass->fSleep;
        ++klass->fOpens;
    }
    return channel;
}

void ScriptedClose(void* instance, TContentSpec*)
{
    // Counted before the free, as the class is reached through the instance.
    ++static_cast<ScriptedChannel*>(instance)->fClass->fCloses;
    tova_std_memory_free(instance);
}

void ScriptedAbort(void* instance, TContentSpec*) { ++static_cast<ScriptedChannel*>(instance)->fClass->fAborts; }
void ScriptedHint(void* instance, tova_bool) { ++static_cast<ScriptedChannel*>(instance)->fClass->fHints; }
void ScriptedIdle(TContentChannelClass* base) { ++reinterpret_cast<ScriptedChannelClass*>(base)->fIdles; }

int32_t ScriptedProgress(void* instance, TContentSpec* spec, int32_t* out_sleep)
{
    auto* channel = static_cast<ScriptedChannel*>(instance);
    ScriptedChannelClass* klass = channel->fClass;
    *out_sleep = INT_MAX;
    // The count is compared before it is raised: with fRounds 2, the first two calls report work
    // left and the third goes on to the ending.
    if (channel->fCalls++ < channel->fRounds) {
        if (channel->fSleep >= 0) {
            *out_sleep = channel->fSleep;
            return TOVA_CONTENT_SIGREOPEN;  // 4: sleeping
        }
        return 0;
    }
    if (!klass->fRedirect.empty()) {
        const std::string target = klass->fRedirect;
        // Cleared before the reopen, or the channel opened for the target would redirect again.
        klass->fRedirect.clear();
        TContentSpec_SetRedirectURL(spec, FixedString_NewSS(target.data(), int32_t(target.size())));
        return TOVA_CONTENT_SIGREOPEN | TOVA_CONTENT_SIGERROR;
    }
    // Gives the same answer as a redirect but sets no URL on the spec, which makes it a reopen
    // nobody asked for.
    if (klass->fBareReopen) {
        klass->fBareReopen = false;
        return TOVA_CONTENT_SIGREOPEN | TOVA_CONTENT_SIGERROR;
    }
    TContentSpec_SetStatusCode(spec, klass->fStatus);
    if (!klass->fHeader.empty())
        TContentCoreSpec_SetHeader(spec->fCoreSpec,
                                   String_NewSS(klass->fHeader.data(), int32_t(klass->fHeader.size())));
    TContentSpec_BeginWrite(spec, int32_t(klass->fBody.size()));
    if (!klass->fBody.empty()) {
        int32_t room = 0;
        void* buffer = TContentSpec_GetWriteBuffer(spec, int32_t(klass->fBody.size()), &room);
        if (buffer && room >= int32_t(klass->fBody.size()))
            memcpy(buffer, klass->fBody.data(), klass->fBody.size());
        // Without a buffer nothing was copied, so 0 is committed and the write is still ended
        // below.
        TContentSpec_CommitWrite(spec, buffer ? int32_t(klass->fBody.size()) : 0);
    }
    TContentSpec_EndWrite(spec);
    return TOVA_CONTENT_SIGDONE;
}

}  // namespace

// The hooks are set after the base set-up, so they are the ones that stand.
void ScriptedChannelClass_Initialize(ScriptedChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes)
{
    TContentChannelClass_Initialize(&klass->fBase, mime, schemes);
    klass->fBase.fOpen = ScriptedOpen;
    klass->fBase.fClose = ScriptedClose;
    klass->fBase.fProgress = ScriptedProgress;
    klass->fBase.fAbort = ScriptedAbort;
    klass->fBase.fCacheHint = ScriptedHint;
    klass->fBase.fIdle = ScriptedIdle;
}

// The order follows the pointers: the MIME registry is built on fStore, the content class on the
// registry and the schemes, and the channels are registered once the class exists.
void ContentTest::SetUp()
{
    TovaTankTest::SetUp();
    FixedString_Initialize();
    ASSERT_TRUE(TTree_Initialize(&fStore));
    URLSchemeInfo_Initialize(&fSchemes, nullptr);
    ASSERT_TRUE(MIMEInfo_Initialize(&fMIME, &fStore));
    ASSERT_TRUE(TContentClass_Initialize(&fClass, nullptr, nullptr, &fMIME, &fSchemes));
    ScriptedChannelClass_Initialize(&fScripted, &fMIME, &fSchemes);
    AboutChannel_Initialize(&fAbout, &fMIME, &fSchemes);
    FilepChannel_Initialize(&fFile, &fMIME, &fSchemes);
    // One channel class serves both http and https, so its counters add up over the two, and a
    // single idle pass raises fIdles by 2.
    TContentClass_RegisterChannel(&fClass, TOVA_URLSCHEME_HTTP, &fScripted.fBase);
    TContentClass_RegisterChannel(&fClass, TOVA_URLSCHEME_HTTPS, &fScripted.fBase);
    TContentClass_RegisterChannel(&fClass, TOVA_URLSCHEME_FILE, &fFile.fBase);
    TContentClass_RegisterChannel(&fClass, TOVA_URLSCHEME_ABOUT, &fAbout.fBase);
}

// Takes things down in reverse, so the class goes before the registry it points to, and the tank
// base goes last.
void ContentTest::TearDown()
{
    TContentClass_Finalize(&fClass);
    MIMEInfo_Finalize(&fMIME);
    TTree_Finalize(&fStore);
    TovaTankTest::TearDown();
}

TContent* ContentTest::Open(const std::string& url, int32_t method, uint32_t flags, const char* post, uint32_t options)
{
    TContentRequest request;
    const TURLString u = URL(url);
    if (!u) {
        fLastResult = TOVA_E_NOMEM;
        return nullptr;
    }
    fLastResult = TContentRequest_InitWithURL(&request, &fClass, flags, method, tova_handle_nil, u, 0, nullptr);
    // Dropped whether or not the request was made, so no path below has to release it.
    TFixedString_Delete(u);
    if (fLastResult != TOVA_E_OK)
        return nullptr;
    // Added to the bits the request already carries, not put in their place.
    request.fOption |= options;
    if (post) {
        EXPECT_TRUE(TContentRequest_SetPostData(&request, TOVA_CONTENT_POST_URLENCODED, post, int32_t(strlen(post))));
    }
    TContent* content = nullptr;
    fLastResult = TContent_OpenRequest(&fClass, &request, &content);
    TContentRequest_Tidy(&request);
    return content;
}

// Looks for work before each pass, so once the loads are done no extra quiet pass runs; tests of
// the deferred persist make that pass themselves. Running out of cycles is not reported.
void ContentTest::RunUntilIdle(int cycles)
{
    for (int i = 0; i < cycles; ++i) {
        TContentSpecList* list = &fClass.fContentSpecList;
        const tova_pix first = TTree_FirstChild(&list->fTree, list->fRoot);
        // Nothing ahead of fBoundary means no active load. Parked ones are counted apart and keep
        // the loop going, since they still need passes to get their turn.
        if ((first == tova_pix_nil || first == list->fBoundary) && list->fParkedItems == 0)
            return;
        int32_t count;
        TContentClass_Progress(&fClass, &count);
    }
}

// Runs no progress, so it returns what the content holds right after opening. The text is a copy,
// which lets the content be deleted before the return.
std::string ContentTest::BodyWithin(TContent* parent, const std::string& url)
{
    TContentRequest request;
    const TURLString name = URL(url);
    std::string body = "<not opened>";
    TContent* within = nullptr;
    const int32_t made = TContentRequest_InitWithURL(&request, &fClass, 0, 1, tova_handle_nil, name, 0, parent);
    EXPECT_EQ(made, TOVA_E_OK);
    if (made == TOVA_E_OK) {
        EXPECT_EQ(TContent_OpenRequest(&fClass, &request, &within), TOVA_E_OK);
        if (within)
            body = Body(within);
        TContent_Delete(within);
        TContentRequest_Tidy(&request);
    }
    TFixedString_Delete(name);
    return body;
}
