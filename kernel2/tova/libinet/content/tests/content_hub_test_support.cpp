/*
 * Stands in for a real network channel, so that hub tests can decide step by step how a load
 * behaves. The hub calls the scripted procs through a table; each open makes a state word, and
 * each step reads the script in the channel record and logs or counts what happened there. The
 * fixture builds the tree, the MIME and scheme classes and the hub in that order, and takes them
 * down in reverse. Tests change the script in fHTTP, open a content and then drive the hub until
 * the load ends.
 */
#include "content_hub_test_support.h"

#include <cstring>

namespace content_test {

namespace {

// The cast holds only while fProcs is the first member of ScriptedChannel, because the hub hands
// back the address of that member.
ScriptedChannel* Of(TContentChannel* procs) { return reinterpret_cast<ScriptedChannel*>(procs); }
ScriptedState* StateOf(intptr_t word) { return reinterpret_cast<ScriptedState*>(word); }

intptr_t ScriptedOpen(TContentChannel* procs, TContentSpec*, uint32_t)
{
    ScriptedChannel* channel = Of(procs);
    // A refused open answers the word 0, makes no state and is not counted in fOpens.
    if (channel->fRefuseOpen)
        return 0;
    ++channel->fOpens;
    return reinterpret_cast<intptr_t>(new ScriptedState{channel, 0});
}

void ScriptedClose(intptr_t word, TContentSpec*)
{
    // The count comes first, since the channel is reached through the state that the next line
    // deletes.
    ++StateOf(word)->fChannel->fCloses;
    delete StateOf(word);
}

void ScriptedAbort(intptr_t word) { ++StateOf(word)->fChannel->fAborts; }

void ScriptedHandOver(intptr_t word, tova_bool keep)
{
    ++(keep ? StateOf(word)->fChannel->fKeeps : StateOf(word)->fChannel->fDrops);
}

int32_t ScriptedNetwork(TContentChannel* procs, TURLString, int32_t, TString, uint32_t mode, int32_t kind,
                        intptr_t*)
{
    Of(procs)->fLastKind = kind;
    Of(procs)->fLastMode = mode;
    return Of(procs)->fNetworkAnswer;
}

void ScriptedIdle(TContentChannel* procs) { ++Of(procs)->fIdles; }

int32_t ScriptedProgress(intptr_t word, TContentSpec* spec, int32_t* out_sleep)
{
    ScriptedState* state = StateOf(word);
    ScriptedChannel* channel = state->fChannel;
    // Logged before the wait is checked, so a load that waits three times appears three times.
    channel->fStepped.push_back(Text(spec->fURL));
    *out_sleep = 0;
    // Waiting leaves before fStep is raised, so the load later goes on with the same part of the
    // body.
    if (channel->fWait || Text(spec->fURL) == channel->fWaitURL) {
        *out_sleep = 50;
        return TOVA_CHANNEL_WAITING;
    }
    ++state->fStep;
    // With fRedirectSteps 2 a load redirects while its count is 0 or 1; with -1 it redirects until
    // TContentSpec_CountRedirect refuses, which ends it with error -17.
    tova_bool redirects = !channel->fRedirectTo.empty() &&
                          (channel->fRedirectSteps < 0 || spec->fRedirectCount < channel->fRedirectSteps);
    if (redirects || channel->fRedirectSame) {
        if (!TContentSpec_CountRedirect(spec)) {
            TContentSpec_StoreError(spec, -17);
            return TOVA_CHANNEL_FAILED;
        }
        std::string to = channel->fRedirectSame ? Text(spec->fURL)
                                                : channel->fRedirectTo + std::to_string(spec->fRedirectCount);
        TURLString url = FixedString_NewSS(to.data(), int32_t(to.size()));
        TContentSpec_StoreRedirectURL(spec, url);
        TFixedString_Delete(url);
        // Cleared after one use, so the next step no longer redirects for this reason.
        if (channel->fRedirectSame)
            channel->fRedirectSame = tova_false;
        return TOVA_CHANNEL_REDIRECT;
    }
    if (state->fStep == 1)
        TContentSpec_OpenWrite(spec, -1);
    // The body arrives in fWriteSteps equal parts.
    auto part = int32_t(channel->fBody.size()) / channel->fWriteSteps;
    // The division rounds down and the last step takes the rest: 10 bytes in 3 steps give a part
    // of 3, starts 0, 3 and 6, and counts 3, 3 and 4.
    int32_t from = (state->fStep - 1) * part;
    int32_t count = state->fStep == channel->fWriteSteps ? int32_t(channel->fBody.size()) - from : part;
    // An empty body writes nothing but still reaches the status below.
    if (count > 0) {
        int32_t room = 0;
        char* buffer = TContentSpec_WriteBuffer(spec, count, &room);
        if (!buffer) {
            // The write is closed with 0 bytes even though no buffer came, before the error is
            // stored.
            TContentSpec_CommitWrite(spec, 0);
            TContentSpec_StoreError(spec, TOVA_E_NOMEM);
            return TOVA_CHANNEL_FAILED;
        }
        std::memcpy(buffer, channel->fBody.data() + from, size_t(count));
        TContentSpec_CommitWrite(spec, count);
    }
    if (state->fStep < channel->fWriteSteps)
        return 0;
    TContentSpec_StoreStatus(spec, channel->fStatus);
    return TOVA_CHANNEL_FINISHED;
}

}  // namespace

void ScriptedChannel_Init(ScriptedChannel* channel)
{
    // Fills the proc table alone; the script and the counters keep their values. The entries go by
    // position, so the nil must stay in its place.
    channel->fProcs = TContentChannel{ScriptedOpen,     ScriptedClose, ScriptedProgress, ScriptedAbort,
                                      ScriptedHandOver, nullptr,       ScriptedNetwork,  ScriptedIdle};
}

void ContentHubTest::SetUp()
{
    Tova2MemoryTest::SetUp();
    ASSERT_TRUE(TTree_Init(&fTree));
    ASSERT_TRUE(MIMEInfo_Init(&fMIME, &fTree));
    ASSERT_TRUE(URLSchemeInfo_Init(&fSchemes, &fTree));
    ASSERT_TRUE(ContentHub_Init(&fHub, nullptr, nullptr, &fMIME, &fSchemes));
    ScriptedChannel_Init(&fHTTP);
    ASSERT_TRUE(TContentHub_RegisterChannel(fHub.fSlots, TOVA_URLSCHEME_HTTP, &fHTTP.fProcs));
}

void ContentHubTest::TearDown()
{
    ContentHub_Finalize(&fHub);
    URLSchemeInfo_Finalize(&fSchemes);
    MIMEInfo_Finalize(&fMIME);
    // The tree's own node array goes last, after the classes that were set up on it.
    TSpecArray_Release(&fTree.fBag.fNode);
    Tova2MemoryTest::TearDown();
}

// The caller owns the string and must delete it.
TURLString ContentHubTest::URL(const char* text)
{
    TURLString url = FixedString_NewCS(text);
    EXPECT_TRUE(url);
    return url;
}

void ContentHubTest::Request(TContentRequest* request, const char* text, uint32_t flags, int32_t method,
                             TContent* origin)
{
    TURLString url = URL(text);
    EXPECT_EQ(TContentRequest_Setup(request, &fHub, flags, method, tova_handle_nil, url, 0, origin), TOVA_E_OK);
    TFixedString_Delete(url);
}

TContent* ContentHubTest::Open(const char* url, uint32_t flags, int32_t method, int32_t* out_result,
                               const char* body)
{
    TContentRequest request;
    Request(&request, url, flags, method);
    if (body) {
        EXPECT_TRUE(TContentRequest_StorePostBytes(&request, 1, body, int32_t(std::strlen(body))));
    }
    TContent* content = nullptr;
    int32_t result = TContent_OpenForRequest(&fHub, &request, &content);
    TContentRequest_Clear(&request);
    // Without out_result a failure to open fails the test; with it the caller judges the code, and
    // the content may be nil.
    if (out_result) {
        *out_result = result;
    } else {
        EXPECT_EQ(result, TOVA_E_OK);
    }
    return content;
}

int32_t ContentHubTest::RunHub()
{
    int32_t sleep = 0;
    // The limit of 200 keeps a script that waits forever from hanging the test. The answer is the
    // sleep of the last run, or 0 if none was needed.
    for (int32_t i = 0; i < 200 && fHub.fFirst && fHub.fFirst != fHub.fCursor; ++i)
        sleep = TContentHub_Progress(&fHub, nullptr);
    return sleep;
}

}  // namespace content_test
