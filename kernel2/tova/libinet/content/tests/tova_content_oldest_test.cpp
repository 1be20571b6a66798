// The contents of the oldest build: shared loads that end only when every
// user aborted them, the receive buffer held to its limit, contents that
// keep none of their request's option flags, and the network question
// asked only for a request that names a cache mode.
#include <cstring>

#include "content_hub_test_support.h"

#include "kernel/generation.h"

namespace {

using namespace content_test;

// Fixture that supplies a generation record with fContentsOldest set. A test puts the record in
// force by building a TKernelGenerationStandIn from it on the stack. The place of that line
// matters: contents opened above it are made under the setting that held before, which the
// option-flags test relies on. Tests that compare builds loop over false and true, with a default
// record named master for the first pass.
class OldestContentTest : public ContentHubTest {
protected:
    static const TKernelGeneration& Oldest()
    {
        static const TKernelGeneration record = [] {
            // Every other member keeps its default, as in the empty master records below, so the
            // two builds differ in this one flag.
            TKernelGeneration g{};
            g.fContentsOldest = true;
            return g;
        }();
        return record;
    }
};

TEST_F(OldestContentTest, OneOfTwoSharersAbortingKeepsTheLoadGoing)
{
    TKernelGenerationStandIn as_oldest(Oldest());
    // The load has to be still running when the aborts arrive; a finished one would carry
    // TOVA_SPEC_DONE already and the check after the first abort would fail.
    fHTTP.fWait = tova_true;
    TContent* first = Open("http://a/picture.gif", TOVA_CONTENT_BY_INCLUSION);
    TContent* second = Open("http://a/picture.gif", TOVA_CONTENT_BY_INCLUSION);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->fSpec, second->fSpec) << "the two share one load";
    TContent_Abort(first);
    EXPECT_FALSE(TContent_IsAbort(second));
    EXPECT_FALSE(second->fSpec->fFlags & TOVA_SPEC_DONE);
    // fAborts counts what reached the channel: nothing while the second content still uses the
    // load, then one abort when the last user gives up.
    EXPECT_EQ(fHTTP.fAborts, 0);
    TContent_Abort(second);
    // Masked and compared with both bits, because a plain truth test would pass with either one
    // alone.
    EXPECT_EQ(second->fSpec->fFlags & (TOVA_SPEC_DONE | TOVA_SPEC_ABORTED), TOVA_SPEC_DONE | TOVA_SPEC_ABORTED);
    EXPECT_EQ(fHTTP.fAborts, 1);
    TContent_Release(first);
    TContent_Release(second);
}

TEST_F(OldestContentTest, TheFirstReceiveBufferIsHeldTo204800)
{
    // The expected room in the master is the announced length cut to 204800, raised to the wanted
    // size and to at least 1; the oldest cuts that result to 204800 again. So 250000 announced and
    // 300000 wanted gives 300000 against 204800, and 500000 announced with 10 wanted gives 204800
    // in both. An announced length of -1 adds nothing.
    const struct {
        int32_t announced, wanted;
        int32_t master, oldest;
    } cases[] = {
        {-1, 300000, 300000, 204800}, {500000, 10, 204800, 204800}, {250000, 300000, 300000, 204800},
        {1000, 40, 1000, 1000},       {100, 300, 300, 300},          {-1, 0, 1, 1},
    };
    for (const bool oldest : {false, true}) {
        const TKernelGeneration master{};
        TKernelGenerationStandIn generation(oldest ? Oldest() : master);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.announced) + " announced, " + std::to_string(c.wanted) + " wanted" +
                         (oldest ? ", oldest" : ", master"));
            fHTTP.fWait = tova_true;
            TContent* content = Open("http://a/big");
            ASSERT_TRUE(content);
            TContentSpec* spec = content->fSpec;
            TContentSpec_OpenWrite(spec, c.announced);
            // No case expects -1, so a call that leaves the room unwritten fails the comparison.
            int32_t room = -1;
            ASSERT_TRUE(TContentSpec_WriteBuffer(spec, c.wanted, &room));
            EXPECT_EQ(room, oldest ? c.oldest : c.master);
            EXPECT_EQ((spec->fFlags & TOVA_SPEC_HAS_DATA) != 0, oldest) << "the oldest marks data at the buffer";
            TContentSpec_CommitWrite(spec, 0);
            // Cleared by hand so that the next check sees a mark set by the second WriteBuffer and
            // not one left over from the first.
            spec->fFlags &= ~TOVA_SPEC_HAS_DATA;
            ASSERT_TRUE(TContentSpec_WriteBuffer(spec, 10, &room));
            EXPECT_EQ((spec->fFlags & TOVA_SPEC_HAS_DATA) != 0, oldest) << "and at every later buffer";
            TContentSpec_CommitWrite(spec, 0);
            // The load is closed, aborted and released, and the hub run, within the same pass,
            // while this pass's generation is still in force; the next case opens the same URL
            // again.
            TContentSpec_CloseWrite(spec);
            TContent_Abort(content);
            TContent_Release(content);
            RunHub();
        }
    }
}

// A writer that hands more than the first block holds still gets every
// byte in: the rest goes into the grown body.
TEST_F(OldestContentTest, AppendingMoreThanTheFirstBlockKeepsEveryByte)
{
    TKernelGenerationStandIn as_oldest(Oldest());
    fHTTP.fWait = tova_true;
    TContent* content = Open("http://a/large");
    ASSERT_TRUE(content);
    // 300000 bytes are 95200 more than the 204800 the oldest allows in its first block, so the
    // append cannot finish in one buffer.
    std::string bytes(300000, 'x');
    // Letters at uneven places make a lost, doubled or swapped piece show up: offset 0 gets 'a',
    // offset 997 gets 'j', since 997 % 26 is 9.
    for (size_t i = 0; i < bytes.size(); i += 997)
        bytes[i] = char('a' + i % 26);
    ASSERT_TRUE(TContentSpec_AppendData(content->fSpec, bytes.data(), int32_t(bytes.size())));
    TContentSpec_CloseWrite(content->fSpec);
    EXPECT_EQ(content->fSpec->fCore->fCurrentLength, 300000);
    // Compared inside EXPECT_TRUE, so a failure does not print two strings of 300000 bytes.
    EXPECT_TRUE(Body(content->fSpec) == bytes);
    TContent_Abort(content);
    TContent_Release(content);
    RunHub();
}

TEST_F(OldestContentTest, AContentFromARequestStartsWithoutItsOptionFlags)
{
    fHTTP.fWait = tova_true;
    const uint32_t flags = TOVA_CONTENT_BY_INCLUSION | TOVA_CONTENT_CACHE_RELOAD;
    TContent* master = Open("http://a/m", flags);
    ASSERT_TRUE(master);
    // The mask leaves other bits out of the question here. For the oldest the whole word must be
    // 0, so not even a default cache mode may be filled in.
    EXPECT_EQ(master->fBy & flags, flags);
    TKernelGenerationStandIn as_oldest(Oldest());
    TContent* oldest = Open("http://a/o", flags);
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->fBy, 0u);
    EXPECT_EQ(TContent_By(oldest), 0u);
    TContent_Release(oldest);
    TContent_Release(master);
}

TEST_F(OldestContentTest, OnlyARequestWithACacheModeAsksTheChannelAboutTheNetwork)
{
    TKernelGenerationStandIn as_oldest(Oldest());
    fHTTP.fWait = tova_true;
    // Opened with a reload mode, so that taking the mode over from the origin would show as
    // TOVA_CONTENT_CACHE_RELOAD instead of the default the last case expects.
    TContent* origin = Open("http://a/origin", TOVA_CONTENT_CACHE_RELOAD);
    const struct {
        const char* name;
        uint32_t flags;
        TContent* origin;
        tova_bool needed;
        uint32_t mode;  // what the channel was asked with, 0 not asked
    } cases[] = {
        {"no cache mode", 0, nullptr, 0, 0},
        {"a history move without a mode", TOVA_CONTENT_BY_HISTORY, nullptr, 0, 0},
        {"a reload", TOVA_CONTENT_CACHE_RELOAD, nullptr, 1, TOVA_CONTENT_CACHE_RELOAD},
        {"the origin's mode takes the default, not the origin's", TOVA_CONTENT_CACHE_ORIGIN, origin, 1,
         TOVA_CONTENT_CACHE_DEFAULT},
    };
    // The channel would answer that the network is needed, so a 0 in the needed column means that
    // it was not asked.
    fHTTP.fNetworkAnswer = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set back for each case, as a mode recorded by an earlier question would look like a new
        // one.
        fHTTP.fLastMode = 0;
        TContentRequest request;
        Request(&request, "http://a/b", c.flags, TOVA_CONTENT_METHOD_GET,
                c.origin);
        EXPECT_EQ(TContentRequest_IsNetworkConnectionRequired(&request), c.needed);
        EXPECT_EQ(fHTTP.fLastMode, c.mode);
        TContentRequest_Clear(&request);
    }
    TContent_Release(origin);
}

// The master steps its high-priority loads in a pass of their own first;
// the oldest handsets step every load in one pass, in the order listed.
TEST_F(OldestContentTest, EveryLoadIsSteppedInOnePassInListOrder)
{
    fHTTP.fWait = tova_true;
    // The low-priority load is opened first on purpose: with the high one first, both builds would
    // step them in the same order and the test would tell nothing.
    TContent* low = Open("http://a/low");
    TContent* high = Open("http://a/high", TOVA_SPEC_HIGH_PRIORITY);
    ASSERT_TRUE(low && high);
    ASSERT_TRUE(high->fSpec->fFlags & TOVA_SPEC_HIGH_PRIORITY);
    for (const bool oldest : {false, true}) {
        const TKernelGeneration master{};
        TKernelGenerationStandIn generation(oldest ? Oldest() : master);
        // Both passes step the same two loads, so without this the second pass would compare a log
        // of four entries.
        fHTTP.fStepped.clear();
        EXPECT_EQ(TContentHub_Progress(&fHub, nullptr), 50);
        EXPECT_EQ(fHTTP.fStepped, oldest ? (std::vector<std::string>{"http://a/low", "http://a/high"})
                                         : (std::vector<std::string>{"http://a/high", "http://a/low"}));
    }
    TContent_Release(low);
    TContent_Release(high);
    RunHub();
}

// A reference keeps the load after its content goes; the oldest handsets'
// reference keeps nothing but the load and the content's own type.
TEST_F(OldestContentTest, AReferenceKeepsTheLoadAndWhatTheBuildKeeps)
{
    fHTTP.fWait = tova_true;
    for (const bool oldest : {false, true}) {
        SCOPED_TRACE(oldest ? "oldest" : "master");
        const TKernelGeneration master{};
        TKernelGenerationStandIn generation(oldest ? Oldest() : master);
        // Opened anew in each pass, because the build in force at opening decides which flags the
        // content gets.
        TContent* content = Open("http://a/page#part", TOVA_CONTENT_BY_INCLUSION);
        ASSERT_TRUE(content);
        TContent_StoreContentType(content, TOVA_MIME_TEXT_HTML, tova_true);
        // Saved now, since the content is released before the count is read. Once the reference is
        // released as well, this pointer must not be used.
        TContentSpec* spec = content->fSpec;
        TContentReference* reference = nullptr;
        ASSERT_EQ(TContent_NewReference(content, &reference), TOVA_E_OK);
        EXPECT_EQ(reference->fSpec, spec);
        EXPECT_EQ(reference->fMIMEType, TOVA_MIME_TEXT_HTML);
        EXPECT_EQ(reference->fFlags & TOVA_CONTENT_BY_INCLUSION, oldest ? 0u : TOVA_CONTENT_BY_INCLUSION);
        EXPECT_EQ(Text(reference->fFragment), oldest ? "(none)" : "#part");
        TContent_Release(content);
        EXPECT_EQ(spec->fRefCount, 1) << "the reference holds the load";
        TContent_ReleaseReference(reference);
        RunHub();
    }
    TContent* plain = Open("http://a/plain");
    TContentReference* reference = nullptr;
    // Creation is repeated with allocations refused; after a refusal the out pointer must still be
    // null. The run that succeeds leaves its reference for the checks below, which then release
    // it.
    Tova2FailEachAllocation([&] { return TContent_NewReference(plain, &reference) == TOVA_E_OK; },
                            [&] { EXPECT_EQ(reference, nullptr); });
    // No type was stored on this content, and -1 says so.
    EXPECT_EQ(reference->fMIMEType, -1);
    TContent_ReleaseReference(reference);
    TContent_Release(plain);
}

}  // namespace
