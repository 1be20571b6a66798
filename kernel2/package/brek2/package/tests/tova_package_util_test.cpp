// Object parameter tables and the package request command.
#include <string>

#include "package/brek2/package/tova_package_util.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"

namespace {

using namespace tova2;

// Covers a table that stores a name, a value and a type per entry, and a browser command that
// carries two buffers and answers through a callback. The table tests read entries back by index
// and kind, or look an index up by name. The request tests post to a real TBrowser, fetch the
// queued command, then reply to it or cancel it, and count the callback's calls in a record passed
// as the user pointer. Both parts are also run with failing allocations.
std::string Get(const TObjectParams* t, int32_t index, int32_t kind)
{
    const char* text = TObjectParams_GetX(t, index, kind);
    return text ? text : "(none)";
}

class Tova2ObjectParamsTest : public Tova2MemoryTest {};

TEST_F(Tova2ObjectParamsTest, KeepsNamesValuesAndTypes)
{
    TObjectParams* t = TObjectParams_New(3);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(TObjectParams_SetX(t, 0, nullptr, "src", 3, 0), 1);
    ASSERT_EQ(TObjectParams_SetX(t, 0, nullptr, "movie.swf", 9, 1), 1);
    ASSERT_EQ(TObjectParams_SetX(t, 1, nullptr, "Loop", 4, 0), 1);
    ASSERT_EQ(TObjectParams_SetX(t, 1, nullptr, "ref", 3, 2), 1);
    ASSERT_EQ(TObjectParams_SetX(t, 2, nullptr, "quality", 7, 1), 1);
    const std::string big(300, 'x');
    // Entry 1 gets its 300-byte value after its name and type, so the reads below also show that
    // strings stored before the growth are still found.
    ASSERT_EQ(TObjectParams_SetX(t, 1, nullptr, big.data(), int32_t(big.size()), 1), 1) << "the table grows";
    EXPECT_EQ(Get(t, 0, 0), "src");
    EXPECT_EQ(Get(t, 0, 1), "movie.swf");
    EXPECT_EQ(Get(t, 0, 2), "(none)");
    EXPECT_EQ(Get(t, 1, 1), big);
    EXPECT_EQ(Get(t, 1, 2), "ref");
    EXPECT_EQ(Get(t, 2, 0), "(none)") << "a value without a name";
    // Entries run from 0 to 2 and kinds from 0 to 2; reading outside either range gives null and
    // not a neighbour's text.
    EXPECT_EQ(Get(t, 3, 0), "(none)");
    EXPECT_EQ(Get(t, -1, 0), "(none)");
    EXPECT_EQ(Get(t, 0, 3), "(none)");
    const int32_t used = t->fUsed;
    // A bad kind, a bad index, a negative length and a null text are all ignored, yet each call
    // returns 1. That result therefore does not prove that something was stored, so fUsed and the
    // old name are checked too.
    EXPECT_EQ(TObjectParams_SetX(t, 0, nullptr, "x", 1, 3), 1);
    EXPECT_EQ(TObjectParams_SetX(t, 5, nullptr, "x", 1, 0), 1);
    EXPECT_EQ(TObjectParams_SetX(t, 0, nullptr, "x", -1, 0), 1);
    EXPECT_EQ(TObjectParams_SetX(t, 0, nullptr, nullptr, 1, 0), 1);
    EXPECT_EQ(t->fUsed, used);
    EXPECT_EQ(Get(t, 0, 0), "src");
    // The last argument makes the search ignore case: "loop" finds "Loop" at index 1 with it and
    // nothing without it.
    EXPECT_EQ(TObjectParams_GetIndex(t, "loop", 4, tova_true), 1);
    EXPECT_EQ(TObjectParams_GetIndex(t, "loop", 4, tova_false), -1);
    EXPECT_EQ(TObjectParams_GetIndex(t, "Loop", 4, tova_false), 1);
    // Only names are searched; "quality" is the value of entry 2, which has no name.
    EXPECT_EQ(TObjectParams_GetIndex(t, "quality", 7, tova_true), -1);
    TObjectParams_Delete(t);

    // A negative count gives an empty table, not a failure, and lookups in it find nothing.
    TObjectParams* empty = TObjectParams_New(-4);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->fCount, 0);
    EXPECT_EQ(TObjectParams_GetX(empty, 0, 0), nullptr);
    EXPECT_EQ(TObjectParams_GetIndex(empty, "src", 3, tova_true), -1);
    TObjectParams_Delete(empty);
}

TEST_F(Tova2ObjectParamsTest, FailedAllocationsLeaveNothingBehind)
{
    Tova2FailEachAllocation(
        [&] {
            TObjectParams* t = TObjectParams_New(2);
            if (!t) return false;
            const std::string big(400, 'v');
            // If the name fails, "&&" skips the value; if the value fails, nothing of it may
            // remain. Either way the value must read as null below.
            const bool ok = TObjectParams_SetX(t, 0, nullptr, "name", 4, 0) == 1 &&
                            TObjectParams_SetX(t, 0, nullptr, big.data(), int32_t(big.size()), 1) == 1;
            if (ok) EXPECT_EQ(Get(t, 0, 1), big);
            else EXPECT_EQ(TObjectParams_GetX(t, 0, 1), nullptr);
            TObjectParams_Delete(t);
            return ok;
        },
        [] {});
}

struct TReplySeen {
    int32_t fCalls = 0;
    // A reply carries five words but the callback receives three, so 7, 8, 9, 10, 11 arrives here
    // as 7, 8, 9.
    intptr_t fWords[3] = {};
};

int32_t Record(void* user, intptr_t a, intptr_t b, intptr_t c)
{
    auto* seen = static_cast<TReplySeen*>(user);
    ++seen->fCalls;
    seen->fWords[0] = a, seen->fWords[1] = b, seen->fWords[2] = c;
    return 0;
}

class Tova2PackageRequestTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
    }
    void TearDown() override
    {
        TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }
    TBrowser fBrowser{};
};

TEST_F(Tova2PackageRequestTest, PostsCopiesAndRepliesOnce)
{
    TReplySeen seen;
    const char first[] = "key", second[] = "block to sign";
    // The lengths leave out the terminating zeros: "key" has 3 characters and "block to sign" has
    // 13.
    ASSERT_TRUE(TPackageRequest_Post(&seen, Record, nullptr, first, 3, second, 13, &fBrowser));
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 1);
    TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, 0);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->fCode, 101);
    // The request is reached through the command, so nothing here reads it once the command has
    // been answered.
    const auto* request = static_cast<const TPackageRequest*>(command->fUser.fData);
    EXPECT_EQ(request->fFirstLength, 3);
    EXPECT_EQ(request->fSecondLength, 13);
    EXPECT_EQ(std::string(static_cast<const char*>(tova2::tova_std_handle_lock(request->fSecond)), 13), second);
    tova2::tova_std_handle_unlock(request->fSecond);
    const TBrowserReply reply{{7, 8, 9, 10, 11}};
    TBrowser_ReplyToCommand(&fBrowser, command, &reply);
    EXPECT_EQ(seen.fCalls, 1);
    EXPECT_EQ(seen.fWords[0], 7);
    EXPECT_EQ(seen.fWords[1], 8);
    EXPECT_EQ(seen.fWords[2], 9);
}

TEST_F(Tova2PackageRequestTest, TakesAnEmptyFirstBuffer)
{
    TReplySeen seen;
    ASSERT_TRUE(TPackageRequest_Post(&seen, Record, nullptr, nullptr, 0, "b", 1, &fBrowser));
    TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, 0);
    ASSERT_NE(command, nullptr);
    // A null first buffer of length 0 is accepted and kept as an empty handle; the second buffer
    // has no such exception, as the next test shows.
    EXPECT_FALSE(static_cast<const TPackageRequest*>(command->fUser.fData)->fFirst);
    const TBrowserReply reply{{1, 2, 3, 4, 5}};
    TBrowser_ReplyToCommand(&fBrowser, command, &reply);
    EXPECT_EQ(seen.fCalls, 1);
}

TEST_F(Tova2PackageRequestTest, RefusesWithoutASecondBufferOrAReply)
{
    TReplySeen seen;
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TPackageRequest_Post(&seen, Record, nullptr, "a", 1, nullptr, 0, &fBrowser));
    EXPECT_FALSE(TPackageRequest_Post(&seen, nullptr, nullptr, "a", 1, "b", 1, &fBrowser));
    // Both refusals come before anything is queued, so no command is left without a buffer or a
    // callback.
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    EXPECT_TRUE(asserts.Saw("in_buf"));
}

TEST_F(Tova2PackageRequestTest, ADroppedRequestFreesItsBuffers)
{
    TReplySeen seen;
    // After a failed post the queue has to be empty; a post that succeeds leaves its request there
    // for the cancel below.
    Tova2FailEachAllocation([&] { return TPackageRequest_Post(&seen, Record, nullptr, "a", 1, "bc", 2, &fBrowser) != 0; },
                            [&] { EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0); });
    const TBrowserCommandFilter all{TOVA_BROWSER_FILTER_ALL, 0, 0};
    TBrowser_CancelCommands(&fBrowser, &all);
    // Cancelling drops the request without calling the callback, so whoever posts must not count
    // on an answer.
    EXPECT_EQ(seen.fCalls, 0);
}

}  // namespace
