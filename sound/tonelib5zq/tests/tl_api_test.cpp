// The library's entry block, result tables and error texts; the pool and
// helpers of the command layer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "platform/sys/thread.h"
#include "platform/ui/message_box.h"
#include "sound/tonelib5zq/tl_api.h"
#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/tl_service.h"
#include "sound/tonelib5zq/zap_command.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/zap_lock.h"
#include "sound/tonelib5zq/zap_pool.h"

namespace {

TEST(TlApiTest, EntryBlockHasTheSizeWordsAndSlotsInOrder)
{
    // The pointer is fetched before the attach on purpose: the attach fills the block in place, so
    // a caller's earlier pointer stays good.
    const SoundLibraryQto5API* before = SoundLibraryQto5Entry();
    ASSERT_TRUE(Tl_Attach(before, NX_BIN_DIR "/Lib/tonelib5zq.so"));
    const SoundLibraryQto5API* api = SoundLibraryQto5Entry();
    EXPECT_EQ(api, before);
    // The block's own size word and its four tables: 4 + 44 + 20 + 64 + 52 = 184. These are sizes
    // with 4-byte slots, so they must not be replaced by sizeof in a build with wider pointers.
    EXPECT_EQ(api->size, 184u);
    EXPECT_EQ(api->mediaResource.size, 44u);
    EXPECT_EQ(api->info.size, 20u);
    EXPECT_EQ(api->player.size, 64u);
    EXPECT_EQ(api->audio3d.size, 52u);
    // Each size word counts its slots the handset's way.
    EXPECT_EQ((api->mediaResource.size - 4) / 4, 10u);
    EXPECT_EQ((api->player.size - 4) / 4, 15u);
    EXPECT_EQ((api->audio3d.size - 4) / 4, 12u);
    EXPECT_EQ(api->info.unused, nullptr);
    EXPECT_NE(api->info.GetVersion, nullptr);
    // The two reserved slots share one function and are not null, so a call through either still
    // lands somewhere.
    EXPECT_EQ(api->audio3d.Reserved1, api->audio3d.Reserved2);
    EXPECT_NE(api->audio3d.Reserved1, nullptr);
    // Null handles give -2 or 0 and a bad output pointer -3.
    EXPECT_EQ(api->player.Free(nullptr), -2);
    EXPECT_EQ(api->player.GetState(nullptr), 0);
    EXPECT_EQ(api->player.GetErrorText(nullptr), nullptr);
    EXPECT_EQ(api->mediaResource.GetInfo(nullptr, 0, nullptr), -3);
    // The folder comes from the library's path: the file name is dropped and the relative part is
    // added with backslashes, even after a path written with slashes. The next check shows that
    // loading copes with the mixture.
    EXPECT_STREQ(Tl_ConfigurationFolder(), NX_BIN_DIR "/Lib/..\\Conf\\");
    EXPECT_TRUE(zap_EmuOutputReady()) << "the modules load from the sibling Conf folder";
    Tl_Detach();
    EXPECT_FALSE(Tl_Attach(nullptr, "x"));
}

TEST(TlApiTest, AttachSetsUpNineSlotsAndDetachStopsTheServiceThread)
{
    ASSERT_TRUE(Tl_Attach(SoundLibraryQto5Entry(), NX_BIN_DIR "/Lib/tonelib5zq.so"));
    EXPECT_EQ(zap_CommandSlotCount(), 9);
    // Static, because the work below is a lambda without captures, and atomic, because the service
    // thread counts while the test reads. It is zeroed by hand since a static keeps its value when
    // the test is repeated in one process.
    static std::atomic<int> rounds;
    rounds = 0;
    // Set before the service starts, so the thread finds the work in place from its first round.
    Tl_ServiceSetRoundWork([] { ++rounds; });
    ASSERT_TRUE(Tl_ServiceStart(ZapOutputParameters{0, 0, 0, 1.0f, 1.0f}));
    EXPECT_TRUE(Tl_ServiceRunning());
    EXPECT_TRUE(Tl_ServiceStart(ZapOutputParameters{})) << "one thread: a second start changes nothing";
    // Half a minute at the most for what takes milliseconds: a loaded
    // machine may hold the service's thread back for seconds.
    constexpr int kLooks = 6000;
    for (int i = 0; i < kLooks && rounds < 3; ++i)
        plat::SleepMs(5);
    EXPECT_GE(rounds.load(), 3);
    // With the device on, a pending chip interrupt is served by a round. The
    // register is read under the command layer's lock, which every round
    // takes, so no round can serve it before the read.
    static uint32_t pending;
    pending = 0;
    // The order matters: the device is switched on first, then the chip's lock is taken inside the
    // command layer's, and the event is raised and read back before either is let go. The result
    // leaves through a static, again because the lambda captures nothing.
    ZapApiCall([] {
        Device_Switch(true);
        ZapNamedLock chip(kEmuMutex);
        Emu_RaiseEvent(0, kEmuEventEmpty);
        pending = Emu_ReadRegister(6);
        return 0;
    });
    EXPECT_NE(pending, 0u);
    // The test does not serve the interrupt itself; it only watches the register until a round of
    // the service has cleared it.
    for (int i = 0; i < kLooks && Emu_ReadRegister(6) != 0; ++i)
        plat::SleepMs(5);
    EXPECT_EQ(Emu_ReadRegister(6), 0);
    Tl_Detach();
    EXPECT_FALSE(Tl_ServiceRunning());
    EXPECT_EQ(zap_CommandSlotCount(), 0);
    // Read only after Tl_Detach has returned, since until then a round could still add to the
    // count.
    const int after = rounds;
    plat::SleepMs(30);
    EXPECT_EQ(rounds.load(), after) << "no rounds after the detach";
    // Takes the counting work out again, so a later test's service does not run it.
    Tl_ServiceSetRoundWork(nullptr);
}

// The engine's memory plan asks a kind for its lists once and the pools
// once more: answering more records the second time leaves the arena short,
// so the command layer cannot be set up.
int listCountCalls;
// The counter goes up before it is compared: the first call answers 5 records, and each later one
// 1 << 20, or 1048576. It must be zeroed before an attach, or the first answer is already the
// large one.
void GrowingRecords(int32_t* lists, int32_t* records)
{
    *lists = 2;
    *records = ++listCountCalls > 1 ? 1 << 20 : 5;
}

TEST(TlApiTest, AFailedAttachLeavesTheEntryBlockEmpty)
{
    // A copy of the real descriptor with one function replaced, so the kind differs in nothing but
    // its record count.
    KindDescriptor growing = *Engine_Descriptor(14);
    growing.listCount = GrowingRecords;
    Engine_OverrideDescriptor(14, &growing);
    listCountCalls = 0;
    // EXPECT rather than ASSERT: the override points at a local, so the line that removes it must
    // run even when this check fails.
    EXPECT_FALSE(Tl_Attach(SoundLibraryQto5Entry(), NX_BIN_DIR "/Lib/tonelib5zq.so"));
    Engine_OverrideDescriptor(14, nullptr);
    const SoundLibraryQto5API* api = SoundLibraryQto5Entry();
    EXPECT_EQ(api->size, 0u) << "a caller must not find slots into a library that is not set up";
    EXPECT_EQ(api->player.Create, nullptr);
    EXPECT_EQ(zap_CommandSlotCount(), 0);
    // With the override gone the same block attaches normally, which shows that the failed attempt
    // left nothing behind that blocks a retry.
    ASSERT_TRUE(Tl_Attach(api, NX_BIN_DIR "/Lib/tonelib5zq.so"));
    EXPECT_EQ(api->size, 184u);
    Tl_Detach();
}

TEST(TlApiTest, MissingSoundOutputShowsOneBoxAndLoadsNoSynthesizer)
{
    std::vector<std::string> boxes;
    // The hook records every request and answers 1. It holds a reference to the local `boxes`, so
    // the previous hook has to be put back before the test returns.
    auto previous = plat::ui::MessageBoxSetHook([&](const plat::ui::MessageBoxRequest& r) -> std::optional<int> {
        boxes.push_back(r.caption + ": " + r.text);
        return 1;
    });
    zap_EmuInit("/nonexistent/Conf/");
    EXPECT_EQ(boxes, std::vector<std::string>{"DLL Error: DirectSound Load NG"});
    EXPECT_FALSE(zap_EmuOutputReady());
    EXPECT_EQ(zap_EmuQuit(), 0);
    EXPECT_EQ(zap_EmuQuit(), 0) << "nothing loaded: nothing to do";
    // Counted again after both quits, as neither of them may bring up a second box.
    EXPECT_EQ(boxes.size(), 1u);
    plat::ui::MessageBoxSetHook(previous);
}

TEST(TlApiTest, InternalCodesMapThroughThreeTablesAndTexts)
{
    // Each row gives an internal code and its result in the three tables. The same code can differ
    // in all of them: 3 is -2 for the player, -14 for media and -10 for 3D audio. -14 is also what
    // codes without a result of their own get, including -1, which lies outside the range.
    struct Row {
        int32_t code;
        int32_t player, media, audio3d;
    } rows[] = {{0, 0, 0, 0},        {1, -3, -3, -3},      {2, -14, -4, -14},    {3, -2, -14, -10},
                {4, -2, -14, -14},    {5, -4, -1, -14},     {6, -1, -14, -14},    {7, -14, -5, -14},
                {8, -5, -6, -14},     {9, -6, -7, -14},     {10, -7, -8, -14},    {11, -8, -14, -14},
                {12, -14, -10, -14},  {13, -10, -12, -14},  {14, -12, -14, -14},  {15, -14, -14, -14},
                {16, -14, -14, -14},  {17, -14, -14, -14},  {18, -14, -14, -14},  {19, -14, -14, -14},
                {20, -14, -14, -14},  {21, -14, -14, -14},  {22, -14, -14, -14},  {-1, -14, -14, -14}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(Tl_PlayerResult(row.code), row.player);
        EXPECT_EQ(Tl_MediaResult(row.code), row.media);
        EXPECT_EQ(Tl_Audio3DResult(row.code), row.audio3d);
    }
    const char* text = "";
    Tl_SetErrorText(&text, 2);
    EXPECT_STREQ(text, "\x8C\xC4\x82\xD1\x8F\x6F\x82\xB5\x8F\xF0\x8C\x8F\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7");
    const char* kept = text;
    Tl_SetErrorText(&text, 0);
    // This compares the pointers, not the characters: code 0 must not even write the same text
    // again.
    EXPECT_EQ(text, kept) << "code 0 leaves the text";
    Tl_SetErrorText(&text, 22);
    EXPECT_STREQ(text, "\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\x82\xCC\x83\x47\x83\x89\x81\x5B\x82\xC5\x82\xB7");
}

TEST(ZapPoolTest, TwoPassesCarveBlocksAndTakeIsBestFit)
{
    ZapPool_Reset();
    EXPECT_EQ(ZapPool_Reserve(5, 2), 0);
    // Two blocks of 5 bytes count as 32, 16 for each, because a block also needs its header and
    // rounding. Before the arena exists, a reservation only adds to this total.
    EXPECT_EQ(Zap_Pool().needed, 32u);
    // Drops the trial reservation, which would otherwise be counted into the arena below.
    ZapPool_Reset();
    auto reservations = [] {
        ZapPool_Reserve(180, 1);
        ZapPool_Reserve(64, 1);
        ZapPool_Reserve(180, 1);
    };
    // The first pass only measures. After the allocation the same calls run again and carve the
    // blocks, so both passes must ask for the same sizes and counts.
    reservations();
    ASSERT_EQ(ZapPool_Allocate(true), 1);
    reservations();
    EXPECT_EQ(Zap_Pool().used, Zap_Pool().needed) << "both passes made the same calls";
    EXPECT_EQ(ZapPool_Reserve(8, 1), 0);
    EXPECT_EQ(Zap_Pool().used, Zap_Pool().needed) << "a carving past the sized total is not made";
    // The mode is saved because the pool is still needed: 3 makes the reservation answer 2, and
    // then the real mode goes back.
    const int32_t mode = Zap_Pool().mode;
    Zap_Pool().mode = 3;
    EXPECT_EQ(ZapPool_Reserve(8, 1), 2) << "an unusable pool answers its mode less one";
    Zap_Pool().mode = mode;
    // The free blocks are 180, 64 and 180. A request for 60 takes the 64 and leaves both large
    // ones; taking the first that fits would waste a 180.
    void* small = ZapPool_Take(60);
    void* large = ZapPool_Take(100);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // A block's size is kept in the 32-bit word just before the address handed out.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(small)[-1], 64u) << "the smallest block that fits";
    EXPECT_GE(reinterpret_cast<const uint32_t*>(large)[-1], 180u);
    // One large block is still free, but it is too small for 200, and blocks are not joined to
    // make room.
    EXPECT_EQ(ZapPool_Take(200), nullptr);
    // Dirties the block, so that the zero read after the next take proves the clearing.
    std::memset(large, 0xAB, 100);
    ZapPool_Return(large);
    void* again = ZapPool_Take(100);
    EXPECT_EQ(again, large) << "the returned block is on the list again";
    EXPECT_EQ(static_cast<uint8_t*>(again)[0], 0) << "a taken block is cleared";
    ZapPool_Return(nullptr);
    // `small` and `again` are still out here. They end with the arena and must not be used or
    // returned afterwards.
    ZapPool_Release();
    EXPECT_EQ(Zap_Pool().base, nullptr);
}

TEST(ZapPoolTest, HelpersAndFixedItemLists)
{
    int32_t remainder = 0;
    // The product is divided by 0x10000 and the rest carried into the next call: 3 x 0x8000 =
    // 0x18000 gives 1 and leaves 0x8000. The second call adds that, reaches 0x20000 and gives 2
    // with nothing left.
    EXPECT_EQ(Zap_Multiply16(3, 0x8000, &remainder), 1);
    EXPECT_EQ(remainder, 0x8000);
    EXPECT_EQ(Zap_Multiply16(3, 0x8000, &remainder), 2);
    EXPECT_EQ(remainder, 0);
    EXPECT_EQ(Zap_Multiply16(0x12345, 0x10000, &remainder), 0x12345);
    // The product is 0x180000000, which needs more than 32 bits before it is divided.
    EXPECT_EQ(Zap_Multiply16(0x30000, 0x8000, &remainder), 0x18000);
    struct Hex {
        char c;
        int32_t v;
    } hex[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', 0}, {'/', 0}, {':', 0}};
    // '/' and ':' are the neighbours of '0' and '9' in ASCII and catch a range that is one too
    // wide. A character that is no digit gives 0, just as '0' does.
    for (const Hex& h : hex)
        EXPECT_EQ(Zap_HexDigit(h.c), h.v) << h.c;
    EXPECT_EQ(Zap_BitCount(0xF0F00001u), 9);
    EXPECT_EQ(Zap_TextLength("abc"), 3u);
    uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    // Only six of the seven bytes are cleared; the last one shows that the fill stops in time.
    Zap_ZeroFill(bytes, 6);
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(bytes[6], 7);

    // Room for the list's header and three items, each with an item header and 13 bytes rounded up
    // to 16.
    alignas(8) uint8_t memory[sizeof(ZapFixedList) + 3 * (16 + sizeof(ZapFixedItem))];
    auto* list = reinterpret_cast<ZapFixedList*>(memory);
    // Without a list the call just reports the rounded item size, so memory can be measured before
    // it exists.
    EXPECT_EQ(ZapFixedList_Init(nullptr, 13, 3), 16u);
    EXPECT_EQ(ZapFixedList_Init(list, 13, 3), 16u);
    EXPECT_EQ(list->count, 3u);
    void* a = ZapFixedList_Pop(*list);
    void* b = ZapFixedList_Pop(*list);
    void* c = ZapFixedList_Pop(*list);
    EXPECT_NE(a, b);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(ZapFixedList_Pop(*list), nullptr);
    // The list is empty at this point, so the next pop can only give back `b`.
    ZapFixedList_Push(*list, b);
    EXPECT_EQ(ZapFixedList_Pop(*list), b);
}

}  // namespace
