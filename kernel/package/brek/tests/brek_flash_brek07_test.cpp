// The BREK07-2nd build's animation host services on a started kernel: its
// notices told at once, its SaveData store with the quota message, the
// player list of the host's notify and the shared-object export over it.
#include "brek_flash_host_test_support.h"
#include "sound/melodyhost/tests/fake_melody_library.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "generation.h"

namespace {

constexpr TKernelGeneration kBrek07 = {
    .fVersionId = 165,
    .fName = "BREK07-2nd",
    .fFileTitle = "nexasim_0702",
    .fFlashNoticeAtOnce = true,
    .fFlashSaveData = true,
    .fFlashPlayerList = true,
};

// The kernel starts as that build, with room for two animations.
class Brek07FlashTest : public FlashHostTest {
protected:
    void SetUp() override
    {
        fSavedFlashNum = GetBrowserGlue()->fSettings.fFlashNum;
        (void)SetFlashNum(2);
        FlashHostTest::SetUp();
    }
    void TearDown() override
    {
        FlashHostTest::TearDown();
        GetBrowserGlue()->fSettings.fFlashNum = fSavedFlashNum;
    }
    const TSaveDataStore& Store() { return *FlashLiteHost_SaveDataStore(); }
    int16_t Write(Movie& movie, const char* key, const char* name, uint32_t size, uint8_t fill = 7)
    {
        const std::vector<uint8_t> data(size, fill);
        return FlashLiteHost_WriteSharedObject(movie.fPlayer, key, name, data.data(), size, 1);
    }
    // The bytes stored under the key and name, "(none)" when the read fails.
    std::string Read(Movie& movie, const char* key, const char* name)
    {
        std::vector<char> buffer(11000);
        if (FlashLiteHost_ReadSharedObject(movie.fPlayer, key, name, buffer.data(), uint32_t(buffer.size()), 2) != 1)
            return "(none)";
        return std::string(buffer.data(), movie.State().fLastReportSize);
    }

    TKernelGenerationStandIn fStandIn{kBrek07};
    int32_t fSavedFlashNum = 0;
};

TEST_F(Brek07FlashTest, EveryNoticeReachesTheHostAtOnceByItsTable)
{
    Movie movie(GetGlueBrowserRootPane());
    const struct {
        int16_t code;
        const char* heard;
    } rows[] = {{1, "0/0"},   {2, "1/0"},  {3, "2/0"},   {4, "3/0"},   {5, "11/1"},  {6, "8/1"},    {7, "9/1"},
                {8, "10/0"},  {9, "13/1"}, {10, "49/-1"}, {11, "12/1"}, {12, "6/0"}, {13, "7/1"}, {0, "49/-1"},
                {300, "49/-1"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        host.Clear();
        (void)HostWnd_SetFocus(0);
        EXPECT_EQ(FlashLiteHost_NotifyError(movie.fPlayer, row.code), 1);
        ASSERT_EQ(host.Of(28).size(), 1u) << "told before any tick";
        EXPECT_EQ(host.Of(28)[0].args[0] + "/" + host.Of(28)[0].args[1], row.heard);
        EXPECT_EQ(HostWnd_GetFocus(), GetBrowserWnd()->fWindow) << "the focus back on the browser window";
    }
    EXPECT_EQ(FlashLiteHost_PendingErrors(), 0) << "nothing queued";
    EXPECT_EQ(movie.fHost.fFatal, 0) << "no code marks the instance";
    EXPECT_EQ(movie.Record()->fErrorStop, 1) << "the instance's own notification still heard code 1";
    host.Clear();
    EXPECT_EQ(FlashLiteHost_NotifyError(nullptr, 1), 0);
    EXPECT_TRUE(host.Of(28).empty());

    // A melody the library refused for its 3D sound makes code 7 the 3D one.
    gFake = FakeSound{};
    gFake.sources = 1;
    SoundLibraryQto5API api = FakeApi();
    ASSERT_TRUE(SoundLib_UseEntry(&api));
    EXPECT_EQ(SoundLib_PlayMelody("melo", 4, 1), 0);
    EXPECT_EQ(FlashLiteHost_NotifyError(movie.fPlayer, 7), 1);
    ASSERT_EQ(host.Of(28).size(), 1u);
    EXPECT_EQ(host.Of(28)[0].args[0] + "/" + host.Of(28)[0].args[1], "14/1");
    SoundLib_Unload();
}

TEST_F(Brek07FlashTest, TheNamesAreTheBuildsOwn)
{
    Movie movie(GetGlueBrowserRootPane());
    Terminal().fUseTerminalInfo = 1;
    char text[16] = {};
    EXPECT_EQ(FlashLiteHost_GetPlatformVersion(movie.fPlayer, text), 1);
    EXPECT_STREQ(text, "NXSM0605");
    EXPECT_EQ(FlashLiteHost_GetPlatform(movie.fPlayer, text), 1);
    EXPECT_STREQ(text, "NXSM05");
}

// The setting allows 1 to 10 KB; past it, or with any other setting, the
// write is refused and the quota message shown, one at a time.
TEST_F(Brek07FlashTest, AWriteIsHeldToTheSettingsQuota)
{
    Movie movie(GetGlueBrowserRootPane());
    const struct {
        int32_t setting;
        uint32_t size;
        int16_t answer;
    } rows[] = {{1, 1024, 1}, {1, 1025, 0}, {10, 10240, 1}, {10, 10241, 0}, {0, 1, 0},
                {11, 1, 0},   {-1, 1, 0},   {0, 0, 1},       {11, 0, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.setting << " / " << row.size);
        movie.Record()->fMaxStorage = row.setting;
        EXPECT_EQ(Write(movie, "k", "a", row.size), row.answer);
        EXPECT_EQ(movie.State().fLastReportKind, row.answer ? kFlashReport_WriteDone : kFlashReport_WriteFailed);
        EXPECT_EQ(Read(movie, "k", "a"), row.answer && row.size ? std::string(row.size, '\7') : "(none)");
        (void)FlashLiteHost_SaveDataRemoveKey("k");
    }
    for (int round = 0; round < 5; ++round) BrowserTest_RunUntilIdle();
    EXPECT_FALSE(FlashLiteHost_StoreFullPending());

    // Refusals before the message comes, and one while it shows, make one message.
    host.Clear();
    movie.Record()->fMaxStorage = 11;
    int boxes = 0;
    host.onCall = [&](int slot) {
        if (slot != 0) return;
        ++boxes;
        EXPECT_EQ(Write(movie, "k", "a", 1), 0);
    };
    EXPECT_EQ(Write(movie, "k", "a", 1), 0);
    EXPECT_EQ(Write(movie, "k", "b", 5), 0);
    EXPECT_TRUE(FlashLiteHost_StoreFullPending());
    for (int round = 0; round < 5; ++round) BrowserTest_RunUntilIdle();
    host.onCall = nullptr;
    EXPECT_EQ(boxes, 1);
    ASSERT_EQ(host.Of(0).size(), 1u);
    EXPECT_EQ(host.Of(0)[0].args[0], UIText_Get(144, GetGlueLanguage()));
    EXPECT_FALSE(FlashLiteHost_StoreFullPending());
    EXPECT_EQ(Write(movie, "k", "a", 1), 0);
    EXPECT_TRUE(FlashLiteHost_StoreFullPending()) << "the next refusal shows it again";
    FlashLiteHost_SaveDataQuotaTimer();
}

// Writing a name again replaces its bytes, its old size not counted; the
// key's other entries count, an entry without a name among them: it is
// never the entry of a given name.
TEST_F(Brek07FlashTest, AnEntryWrittenAgainIsReplacedAndOtherNamesCount)
{
    Movie movie(GetGlueBrowserRootPane());
    movie.Record()->fMaxStorage = 1;
    EXPECT_EQ(Write(movie, "k", "a", 1000, 1), 1);
    EXPECT_EQ(Write(movie, "k", "a", 1000, 2), 1) << "its own 1000 bytes do not count";
    EXPECT_EQ(Store().fCount, 1);
    EXPECT_EQ(Read(movie, "k", "a"), std::string(1000, '\2'));
    EXPECT_EQ(Write(movie, "k", "b", 100), 0) << "1000 + 100 > 1024";
    EXPECT_EQ(Write(movie, "other", "b", 100), 1) << "another key counts apart";

    // No name: the key's first entry is taken, all of the key's bytes count.
    EXPECT_EQ(Write(movie, "k", nullptr, 25), 0) << "25 + 1000 > 1024";
    EXPECT_EQ(Write(movie, "k", nullptr, 24, 3), 1);
    EXPECT_EQ(Read(movie, "k", "a"), "(none)") << "the entry lost its name";
    EXPECT_EQ(Read(movie, "k", nullptr), std::string(24, '\3'));
    EXPECT_EQ(Write(movie, "k", "a", 1001), 0) << "the nameless entry's 24 count";
    EXPECT_EQ(Write(movie, "k", "a", 1000, 4), 1);
    EXPECT_EQ(Store().fCount, 3) << "a new entry beside the nameless one";
    EXPECT_EQ(Read(movie, "k", "a"), std::string(1000, '\4'));
    int32_t free = 0;
    EXPECT_EQ(FlashLiteHost_SharedObjectSpace(movie.fPlayer, "k", &free), 1);
    EXPECT_EQ(free, 0);
    EXPECT_EQ(FlashLiteHost_SharedObjectSize(movie.fPlayer, "k", "a", 3), 1);
    EXPECT_EQ(movie.State().fLastReportSize, 1000u);

    // Without a player, a key or the store nothing is written.
    EXPECT_EQ(FlashLiteHost_WriteSharedObject(movie.fPlayer, nullptr, "a", "x", 1, 4), 0);
    FLPlayer* player = movie.fInstance.fPlayer;
    movie.fInstance.fPlayer = nullptr;
    EXPECT_EQ(Write(movie, "k", "z", 1), 0);
    movie.fInstance.fPlayer = player;
    EXPECT_EQ(Store().fCount, 3);
    // Nor is anything read or removed without a player or a key.
    char buffer[4] = {};
    EXPECT_EQ(FlashLiteHost_ReadSharedObject(nullptr, "k", "a", buffer, 4, 5), 0);
    EXPECT_EQ(FlashLiteHost_ReadSharedObject(movie.fPlayer, nullptr, "a", buffer, 4, 5), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(FlashLiteHost_SaveDataRemoveKey(nullptr), 0);
    EXPECT_EQ(FlashLiteHost_SaveDataRemoveKey("k"), 2);
    EXPECT_EQ(Store().fCount, 1);
}

// However an allocation fails, the entry being written is gone and the
// others stay whole: no entry keeps blocks that were freed.
TEST_F(Brek07FlashTest, AFailedAllocationLeavesNoHalfWrittenEntry)
{
    Movie movie(GetGlueBrowserRootPane());
    movie.Record()->fMaxStorage = 10;
    for (const bool reused : {false, true}) {
        int failures = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << (reused ? "reused" : "new") << ", allocation " << n);
            // A new entry comes first to a store of no room: the list is made for it.
            FlashLiteHost_FreeSaveDataStore();
            ASSERT_TRUE(FlashLiteHost_MakeSaveDataStore());
            if (reused) {
                ASSERT_EQ(Write(movie, "k", "a", 5, 1), 1);
                ASSERT_EQ(Write(movie, "other", "0", 1), 1);
            }
            FailAllocationAt(n);
            const int16_t answer = Write(movie, "k", "a", 10, 9);
            const bool failed = AllocationFailureDelivered();
            FailAllocationAt(0);
            if (!failed) {
                EXPECT_EQ(answer, 1);
                EXPECT_EQ(Read(movie, "k", "a"), std::string(10, '\11'));
                break;
            }
            ++failures;
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(movie.State().fLastReportKind, kFlashReport_WriteFailed);
            EXPECT_EQ(Read(movie, "k", "a"), "(none)");
            EXPECT_EQ(Store().fCount, reused ? 1 : 0);
            if (reused) {
                EXPECT_EQ(Read(movie, "other", "0"), std::string(1, '\7'));
            }
        }
        EXPECT_EQ(failures, reused ? 2 : 4) << "the name and the data; a new entry's key and the list too";
    }
}

TEST(SaveDataListGrowth, AnEighthOfTheLengthWithinItsBoundsOrTheFixedStep)
{
    const struct {
        int32_t length, step, growth;
    } rows[] = {{0, 0, 4}, {39, 0, 4}, {40, 0, 5}, {800, 0, 100}, {8192, 0, 1024}, {9000, 0, 1024}, {10, 3, 3},
                {9000, 1, 1}};
    for (const auto& r : rows) EXPECT_EQ(FlashLiteHost_ListGrowth(r.length, r.step), r.growth) << r.length;
}

// Notify 17 takes the first free word and the instance's record; 24 clears
// the word and every player's record.
TEST_F(Brek07FlashTest, ThePlayerListTakesTheBrowsersNumberOfPlayers)
{
    Movie first(GetGlueBrowserRootPane()), second(GetGlueBrowserRootPane()), third(GetGlueBrowserRootPane());
    for (Movie* m : {&first, &second, &third}) BREK2Glue_EndSlot(&m->fInstance);
    const TFlashPlayerList* list = BREK2Glue_PlayerList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->fCount, 2);
    for (Movie* m : {&first, &second, &third})
        EXPECT_EQ(BREK2Glue_PlayerListEvent(&m->fInstance, TOVA_FLASHLITE_NOTIFYEX_NEW), 0);
    EXPECT_EQ(list->fWords[0], &first.fInstance);
    EXPECT_EQ(list->fWords[1], &second.fInstance);
    EXPECT_EQ(BREK2Glue_PageWindow(&third.fInstance), nullptr) << "no word left for the third";
    EXPECT_NE(BREK2Glue_PageWindow(&second.fInstance), nullptr);
    ASSERT_NE(TFlashLitePlugin_BREK_HostRecord(&third.fInstance), nullptr) << "its font record all the same";
    for (int32_t code : {int32_t(TOVA_FLASHLITE_NOTIFYEX_PLAYER_CREATED), 33, 35, 37})
        EXPECT_EQ(BREK2Glue_PlayerListEvent(&second.fInstance, code), 0);
    EXPECT_NE(BREK2Glue_PageWindow(&second.fInstance), nullptr) << "other codes change nothing";

    EXPECT_EQ(BREK2Glue_PlayerListEvent(&first.fInstance, TOVA_FLASHLITE_NOTIFYEX_INSTANCE_DESTROY), 0);
    EXPECT_EQ(list->fWords[0], nullptr);
    EXPECT_EQ(list->fWords[1], &second.fInstance);
    EXPECT_EQ(BREK2Glue_PageWindow(&first.fInstance), nullptr);
    EXPECT_EQ(BREK2Glue_PageWindow(&second.fInstance), nullptr) << "the other player's record is zero too";
    EXPECT_EQ(TFlashLitePlugin_BREK_HostRecord(&first.fInstance), nullptr);
    Movie fourth(GetGlueBrowserRootPane());
    BREK2Glue_EndSlot(&fourth.fInstance);
    EXPECT_EQ(BREK2Glue_PlayerListEvent(&fourth.fInstance, TOVA_FLASHLITE_NOTIFYEX_NEW), 0);
    EXPECT_EQ(list->fWords[0], &fourth.fInstance) << "the freed word taken again";
    // Leaving the list restores the fixture's records for the movies' ends.
    for (Movie* m : {&second, &third, &fourth}) {
        EXPECT_EQ(BREK2Glue_PlayerListEvent(&m->fInstance, TOVA_FLASHLITE_NOTIFYEX_INSTANCE_DESTROY), 0);
        TFlashLitePlugin_BREK_SetHostRecord(&m->fInstance, &m->fHost);
    }
    TFlashLitePlugin_BREK_SetHostRecord(&first.fInstance, &first.fHost);
}

// A player that goes while it owns the sound output leaves it free: its
// finished buffers would otherwise reach a player that is gone.
TEST_F(Brek07FlashTest, APlayerThatGoesLetsTheSoundOutputGo)
{
    Movie first(GetGlueBrowserRootPane()), second(GetGlueBrowserRootPane());
    ASSERT_EQ(FlashLiteHost_OpenSound(first.fPlayer), 1);
    EXPECT_EQ(BREK2Glue_PlayerListEvent(&first.fInstance, TOVA_FLASHLITE_NOTIFYEX_PLAYER_DESTROY), 0);
    EXPECT_EQ(FlashLiteHost_OpenSound(second.fPlayer), 1);
    EXPECT_EQ(FlashLiteHost_CloseSound(second.fPlayer), 1);
}

// The export clears what the loaded players stored, nothing else, and
// answers 1; without a player list it answers 0.
TEST_F(Brek07FlashTest, TheExportClearsTheSaveDataOfTheLoadedPlayers)
{
    Movie loaded(GetGlueBrowserRootPane()), waiting(GetGlueBrowserRootPane());
    loaded.Record()->fMaxStorage = 10;
    const std::string file = swf_writer::Write(swf_writer::Movie{}, false);
    ASSERT_EQ(loaded.fPlayer->fInterface->fLoad(loaded.fPlayer, "http://a.test/m.swf",
                                                reinterpret_cast<const uint8_t*>(file.data()), int32_t(file.size()), 0,
                                                1, 0),
              1);
    loaded.fInstance.fMovieValid = 1;
    char* guid = nullptr;
    ASSERT_EQ(TFlashLitePlugin_BREK_SharedObjectGUID(&loaded.fInstance, nullptr, 0, &guid), 1);
    const std::string key = guid;
    tova_std_memory_free(guid);
    for (const char* name : {"a", "b"}) ASSERT_EQ(Write(loaded, key.c_str(), name, 10), 1);
    ASSERT_EQ(Write(loaded, "another movie", "a", 10), 1);

    EXPECT_EQ(ClearFlashMobileSharedObject(), 1) << "no player in the list";
    EXPECT_EQ(Store().fCount, 3);
    for (Movie* m : {&loaded, &waiting}) {
        BREK2Glue_EndSlot(&m->fInstance);
        ASSERT_EQ(BREK2Glue_PlayerListEvent(&m->fInstance, TOVA_FLASHLITE_NOTIFYEX_NEW), 0);
    }
    EXPECT_EQ(ClearFlashMobileSharedObject(), 1);
    ASSERT_EQ(Store().fCount, 1);
    EXPECT_STREQ(Store().fEntries[0].fKey, "another movie");
    for (Movie* m : {&loaded, &waiting}) {
        EXPECT_EQ(BREK2Glue_PlayerListEvent(&m->fInstance, TOVA_FLASHLITE_NOTIFYEX_INSTANCE_DESTROY), 0);
        TFlashLitePlugin_BREK_SetHostRecord(&m->fInstance, &m->fHost);
    }
}

// The master's export answers 0 and clears its own store, whose records
// the build's list knows nothing of.
TEST_F(FlashHostTest, TheMastersExportKeepsItsWay)
{
    EXPECT_EQ(BREK2Glue_PlayerList(), nullptr);
    EXPECT_EQ(FlashLiteHost_SaveDataStore(), nullptr);
    Movie movie(GetGlueBrowserRootPane());
    movie.Record()->fMaxStorage = 1;
    std::vector<uint8_t> data(10, 1);
    ASSERT_EQ(FlashLiteHost_WriteSharedObject(movie.fPlayer, "k/", "a", data.data(), 10, 1), 1);
    EXPECT_EQ(ClearFlashMobileSharedObject(), 0);
    EXPECT_EQ(BREK2Glue_SharedObjectStore()->fCount, 0);
    EXPECT_EQ(OperatorGlue_ClearPlayersSaveData(), 0) << "the build's clearing, without its list";
    EXPECT_EQ(FlashLiteHost_SaveDataRemoveKey("k/"), 0) << "nor its store";
}

}  // namespace
