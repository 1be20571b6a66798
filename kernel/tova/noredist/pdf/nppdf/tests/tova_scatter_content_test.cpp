// The sparse store: block order and lookup, locks against purging, range-list
// arithmetic, what is still missing, and how wanted ranges become a header.
#include <cstdlib>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

namespace {

// The tests drive a store made without a content class: blocks are put in by hand, and requests
// are read from the store's tree instead of being sent. Each block added or purged reaches the
// fixture through the block callback and is kept as one of these events, in order. The fixture's
// separate range list serves the tests of list arithmetic and of subtracting what is stored.
// Helpers turn that list and the request header into plain values that can be compared whole.
struct BlockEvent {
    // The delta is 1 for a block added and -1 for one purged; total is the content length, or -1
    // while none is set.
    int32_t off, len, total, delta;
    bool operator==(const BlockEvent&) const = default;
};

class ScatterTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        store = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(TScatterRangeList_Initialize(&list));
        // The client set here is the pointer the block callback gets back and casts to the
        // fixture.
        TScatterContent_SetClient(store, this, nullptr, nullptr);
        TScatterContent_SetBlockProc(store, [](void* client, int32_t off, int32_t len, int32_t total, int32_t delta) {
            static_cast<ScatterTest*>(client)->events.push_back({off, len, total, delta});
        });
    }
    void TearDown() override
    {
        TList_Finalize(&list);
        TScatterContent_Delete(store);
        TovaTankTest::TearDown();
    }
    tova_pix Add(int32_t off, int32_t len, int32_t flag = 0)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(len));
        // Each byte holds the low eight bits of its own offset, so data shows where it belongs:
        // offset 300 holds 44.
        for (int32_t i = 0; i < len; i++) bytes[size_t(i)] = uint8_t(off + i);
        const tova_pix pix = TScatterContent_AddBlock(store, off, len, bytes.data(), flag);
        EXPECT_NE(pix, tova_pix_nil);
        return pix;
    }
    std::vector<TScatterRange> Items()
    {
        std::vector<TScatterRange> out;
        for (tova_pix pix = TList_First(&list); pix; pix = TList_Next(&list, pix)) {
            TScatterRange r{};
            TBag_GetSpec(&list.fBag, pix, &r);
            out.push_back(r);
        }
        return out;
    }
    // Offsets and lengths as standard pairs, which compare and print in the assertions without
    // help.
    std::vector<std::pair<int32_t, int32_t>> Pairs()
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const TScatterRange& r : Items()) out.emplace_back(r.off, r.len);
        return out;
    }
    // Builds the header without sending anything. The text is handed over to the caller, so it is
    // freed here after being copied.
    std::string Header(tova_pix request)
    {
        char* text = nullptr;
        EXPECT_TRUE(iTScatterContent_MakeRangeHeader(store, request, &text));
        std::string value = text ? text : "";
        tova_std_memory_free(text);
        return value;
    }
    // Looked up afresh on each call, since asking or purging can remove the request; nil when
    // there is none.
    tova_pix FirstRequest() { return TTree_FirstChild(&store->fTree, store->fRequestRoot); }

    TScatterContent* store = nullptr;
    TList list{};
    std::vector<BlockEvent> events;
};

TEST_F(ScatterTest, BlocksKeepOffsetOrderAndTheFirstOfEqualOffsetsIsFound)
{
    TScatterContent_SetContentLength(store, 1000);
    // Added first although it lies last, so that the order checked below comes from the offsets
    // and not from the adding.
    const tova_pix late = Add(500, 10);
    const tova_pix first_at_0 = Add(0, 100);
    const tova_pix second_at_0 = Add(0, 50);
    // Offset 20 lies in both blocks at 0; the one added first is found.
    EXPECT_EQ(TScatterContent_FindBlock(store, 20), first_at_0);
    EXPECT_EQ(TScatterContent_FindBlock(store, 505), late);
    // A block's end is exclusive: 0 + 100 is already outside the first block, as 500 + 10 is
    // outside the late one.
    EXPECT_EQ(TScatterContent_FindBlock(store, 100), tova_pix_nil);
    EXPECT_EQ(TScatterContent_FindBlock(store, 510), tova_pix_nil);
    // The sum of the block lengths, 100 + 50 + 10, so the 50 bytes held twice count twice.
    EXPECT_EQ(TScatterContent_CurrentLength(store), 160);
    EXPECT_EQ(TScatterContent_DebugCurrentLength(store), 160);
    EXPECT_EQ(events, (std::vector<BlockEvent>{{500, 10, 1000, 1}, {0, 100, 1000, 1}, {0, 50, 1000, 1}}));

    std::vector<int32_t> lens;
    for (tova_pix p = TTree_FirstChild(&store->fTree, store->fBlockRoot); p; p = TTree_Next(&store->fTree, p))
        lens.push_back(iTScatterContent_ReadBlock(store, p).fBlock.fRange.len);
    // By offset, and blocks of equal offset in the order they were added.
    EXPECT_EQ(lens, (std::vector<int32_t>{100, 50, 10}));
    // Emptied first, so the search below sees only this dump.
    TovaClearDebugText();
    TScatterContent_DebugDump(store);
    EXPECT_NE(TovaDebugText().find("CurrentLength / ContentLength = 160/1000\n[0,100(0:0)]\n[0,50(0:0)]\n"),
              std::string::npos) << TovaDebugText();
    (void)second_at_0;
}

TEST_F(ScatterTest, LockedAndPinnedBlocksSurvivePurge)
{
    const tova_pix locked = Add(0, 16);
    const tova_pix pinned = Add(100, 16, TOVA_SCTBLK_FLAG_PINNED);
    Add(200, 16);

    uint8_t* data = nullptr;
    TScatterBlock* record = TScatterContent_LockBlock(store, locked, &data);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(record->fRange.off, 0);
    EXPECT_EQ(data[5], 5);
    // Locks are counted: the second one shows in the record already held, and each needs its own
    // unlock.
    ASSERT_NE(TScatterContent_LockBlock(store, locked, &data), nullptr);
    EXPECT_EQ(record->fLockCount, 2);

    // Purge returns the bytes that remain: 16 locked and 16 pinned, while the free block at 200
    // goes.
    EXPECT_EQ(TScatterContent_Purge(store), 32);
    TScatterContent_UnlockBlock(store, locked);
    // One of the two locks is still held, so nothing more may go.
    EXPECT_EQ(TScatterContent_Purge(store), 32);
    TScatterContent_UnlockBlock(store, locked);
    EXPECT_EQ(TScatterContent_Purge(store), 16);
    EXPECT_EQ(TScatterContent_FindBlock(store, 100), pinned);
    // The removal of the once locked block; its total is -1 because this test sets no content
    // length.
    EXPECT_EQ(events.back(), (BlockEvent{0, 16, -1, -1}));

    // Releasing does not override the pin either.
    TScatterContent_ReleaseBlock(store, pinned);
    EXPECT_EQ(TScatterContent_FindBlock(store, 100), pinned);
}

TEST_F(ScatterTest, CompletenessNeedsContiguousBlocksToTheLength)
{
    Add(0, 100);
    EXPECT_FALSE(TScatterContent_IsComplete(store));  // no length known
    TScatterContent_SetContentLength(store, 300);
    const tova_pix tail = Add(200, 100);
    // The block at 200 reaches the length, but bytes 100 to 199 are missing.
    EXPECT_FALSE(TScatterContent_IsComplete(store));
    TScatterContent_ReleaseBlock(store, tail);
    // Now 0 to 99 and 100 to 299 run without a gap up to 300.
    Add(100, 200);
    EXPECT_TRUE(TScatterContent_IsComplete(store));
}

TEST_F(ScatterTest, GapLengthRunsToTheNextStoredOrRequestedByte)
{
    EXPECT_EQ(TScatterContent_GapLength(store, 10), 0);  // no length yet
    EXPECT_EQ(TScatterContent_LastOffset(store), -1);
    TScatterContent_SetContentLength(store, 1000);
    Add(100, 100);
    // Wanted but not stored; it covers 600 to 649 and closes a gap just as a block does.
    ASSERT_TRUE(TScatterContent_AddRange(store, 600, 50, tova_false));
    struct Case {
        int32_t offset, gap;
    };
    // Offsets 150 and 640 are already covered, so their gap is 0. From 0 the gap ends at the block
    // at 100, from 200 at the wanted range (600 - 200), and from 650 at the length (1000 - 650).
    // 1200 lies past the length and gives 0.
    for (const Case c : {Case{150, 0}, Case{0, 100}, Case{200, 400}, Case{640, 0}, Case{650, 350}, Case{1200, 0}})
        EXPECT_EQ(TScatterContent_GapLength(store, c.offset), c.gap) << c.offset;
    // Once one body is followed, ranges that were only wanted no longer close the gap.
    TScatterContent_SetNoRange(store);
    // The wanted range at 600 is ignored, so the gap runs to the length: 1000 - 200.
    EXPECT_EQ(TScatterContent_GapLength(store, 200), 800);
}

TEST_F(ScatterTest, RangeListAddMergesOneNeighbourOrInserts)
{
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> before;
        TScatterRange add;
        std::vector<std::pair<int32_t, int32_t>> after;
    };
    // In the last row 5 to 25 overlaps both ranges but joins only the second, giving 5 to 30, and
    // 0 to 10 stays as it was. The list can therefore hold overlapping ranges, and its total
    // length may count bytes twice.
    const std::vector<Case> cases = {
        {{{0, 10}}, {10, 10}, {{0, 20}}},               // touching merges
        {{{0, 10}}, {21, 9}, {{0, 10}, {21, 9}}},       // a gap inserts after
        {{{50, 10}}, {0, 10}, {{0, 10}, {50, 10}}},     // before everything goes first
        {{{0, 10}, {20, 10}}, {5, 20}, {{0, 10}, {5, 25}}},  // only the last overlapping one merges
    };
    for (const Case& c : cases) {
        TScatterRangeList_Clear(&list);
        for (auto [off, len] : c.before) {
            const TScatterRange r{off, len};
            // Appended directly, not through the add under test, so the starting list is exactly
            // the one in the table.
            TSpecList_AppendAfter(&list, TList_Last(&list), &r);
        }
        ASSERT_NE(TScatterRangeList_Add(&list, &c.add), tova_pix_nil);
        EXPECT_EQ(Pairs(), c.after) << c.add.off;
    }
}

TEST_F(ScatterTest, RangeArithmetic)
{
    TScatterRange out{};
    const TScatterRange a{0, 100}, b{50, 100}, apart{200, 10}, empty{30, 0};
    EXPECT_TRUE(TScatterRange_Intersect(&a, &b, &out));
    EXPECT_EQ(std::make_pair(out.off, out.len), std::make_pair(50, 50));
    // Without an overlap the result is cleared to 0, 0, so the earlier intersection does not
    // linger in it.
    EXPECT_FALSE(TScatterRange_Intersect(&a, &apart, &out));
    EXPECT_EQ(std::make_pair(out.off, out.len), std::make_pair(0, 0));
    // Starts at the exclusive end of a, so the two share no byte.
    const TScatterRange touching{100, 5};
    EXPECT_FALSE(TScatterRange_Intersect(&a, &touching, &out));

    // The union is one span from the lowest start to the highest end, so it includes the 100 bytes
    // between the two that belong to neither.
    TScatterRange_Union(&a, &apart, &out);
    EXPECT_EQ(std::make_pair(out.off, out.len), std::make_pair(0, 210));
    // An empty operand does not leave the other unchanged: the result is the empty range itself.
    TScatterRange_Union(&a, &empty, &out);
    EXPECT_EQ(std::make_pair(out.off, out.len), std::make_pair(30, 0));

    // Taking a range out of the middle leaves a piece on either side, so the caller provides room
    // for two.
    TScatterRange parts[2]{};
    const TScatterRange middle{40, 20};
    ASSERT_EQ(TScatterRange_Subtract(&a, &middle, parts), 2);
    EXPECT_EQ(std::make_pair(parts[0].off, parts[0].len), std::make_pair(0, 40));
    EXPECT_EQ(std::make_pair(parts[1].off, parts[1].len), std::make_pair(60, 40));
    EXPECT_EQ(TScatterRange_Subtract(&a, &a, parts), 0);
    // b runs on past the end of a, so only the piece before 50 is left.
    ASSERT_EQ(TScatterRange_Subtract(&a, &b, parts), 1);
    EXPECT_EQ(std::make_pair(parts[0].off, parts[0].len), std::make_pair(0, 50));
    ASSERT_EQ(TScatterRange_Subtract(&a, &empty, parts), 1);
    EXPECT_EQ(std::make_pair(parts[0].off, parts[0].len), std::make_pair(0, 100));
}

TEST_F(ScatterTest, SubtractStoredLeavesWhatTheStoreLacks)
{
    TScatterContent_SetContentLength(store, 800);
    Add(0, 100);
    Add(500, 100);
    const TScatterRange whole{0, 1000};
    ASSERT_NE(TScatterRangeList_Add(&list, &whole), tova_pix_nil);
    ASSERT_TRUE(TScatterContent_SubtractStored(store, &list));
    // The blocks take out 0 to 99 and 500 to 599, and the part beyond the content length of 800 is
    // dropped, so the second piece ends at 800 and not at 1000.
    EXPECT_EQ(Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{100, 400}, {600, 200}}));
    EXPECT_EQ(TScatterRangeList_TotalLength(&list), 600);
}

TEST_F(ScatterTest, WantedRangesAreSentInTheOrderAdded)
{
    ASSERT_TRUE(TScatterContent_AddRange(store, 100, 50, tova_false));
    ASSERT_TRUE(TScatterContent_AddRange(store, 0, TOVA_SCTRANGE_TO_END, tova_false));
    // The ranges are neither sorted nor merged, although the second covers the first. The last
    // byte is inclusive, 100 + 50 - 1, and a range to the end names none.
    EXPECT_EQ(Header(FirstRequest()), "bytes=100-149,0-");
    EXPECT_EQ(TTree_Next(&store->fTree, FirstRequest()), tova_pix_nil);  // one request gathers both
}

// A wanted range's last byte is named as the offsets can hold it: one
// reaching past the last offset a range can name asks up to that offset.
TEST_F(ScatterTest, TheRangeHeaderNamesTheLastByteWithinTheOffsets)
{
    struct Row {
        TScatterRange wanted;
        const char* header;
    };
    // In the second row the end is 2147483647, the largest 32-bit offset, so the last byte is
    // 2147483646. The third row would end beyond that and is cut to the same last byte.
    const Row rows[] = {
        {{0, 1}, "bytes=0-0"},
        {{2147483547, 100}, "bytes=2147483547-2147483646"},
        {{2147483547, 200}, "bytes=2147483547-2147483646"},
        {{2147483646, TOVA_SCTRANGE_TO_END}, "bytes=2147483646-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.header);
        TScatterContent_Delete(store);
        // A new store for each row, so the first request holds this row's range alone; TearDown
        // deletes the last one.
        store = TScatterContent_New(nullptr, nullptr);
        ASSERT_TRUE(TScatterContent_AddRange(store, row.wanted.off, row.wanted.len, tova_false));
        EXPECT_EQ(Header(FirstRequest()), row.header);
    }
}

TEST_F(ScatterTest, RequestsCoverOffsetsUntilDoneAndPurgeDropsUnkept)
{
    TScatterContent_SetContentLength(store, 10000);
    ASSERT_TRUE(TScatterContent_AddRange(store, 0, 1024, tova_false));
    EXPECT_TRUE(TScatterContent_IsRequested(store, 1000));
    EXPECT_FALSE(TScatterContent_IsRequested(store, 1024));
    EXPECT_TRUE(TScatterContent_IsIdle(store));  // pending is not open

    // The item read is a copy, so the flags take effect only once it is written back. They stand
    // in for a finished answer, as nothing is loaded here.
    TScatterRequest request = TTree_ReadItem<TScatterRequest>(&store->fTree, FirstRequest());
    request.fFlag |= TOVA_SCTREQ_FLAG_OPENED | TOVA_SCTREQ_FLAG_DONE;
    TTree_WriteItem(&store->fTree, FirstRequest(), request);
    EXPECT_TRUE(TScatterContent_FindRequested(store, 10) == tova_false);
    EXPECT_NE(FirstRequest(), tova_pix_nil);  // finding drops nothing
    EXPECT_FALSE(TScatterContent_IsRequested(store, 10));
    EXPECT_EQ(FirstRequest(), tova_pix_nil);  // asking drops the done request

    ASSERT_TRUE(TScatterContent_AddRange(store, 0, 10, tova_true));
    ASSERT_TRUE(TScatterContent_AddRange(store, 20, 10, tova_false));
    TScatterContent_Purge(store);
    EXPECT_NE(FirstRequest(), tova_pix_nil);  // a kept request stays
    // The range added without being kept survives the purge too, because it shares its request
    // with the kept one.
    EXPECT_EQ(Header(FirstRequest()), "bytes=0-9,20-29");
}

}  // namespace
