// The vector-animation player's host services over a stand-in host object
// and operator package, with the stand-in melody library.
#include "application/win32/hostlayer_PlayerHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "application/win32/hostlayer_Display.h"
#include "application/win32/hostlayer_MelodyLib.h"
#include "platform/sys/time.h"
#include "platform/text/text.h"
#include "sound/melodyhost/tests/fake_melody_library.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

struct FakeHost {
    bool terminalInfo = true, movieAllows = false, waitMode = false, english = false, languageEnglish = false;
    int32_t timeSetting = 1, pageState = 0;
    TPlayerClock clock{2027, 1, 4, 1, 9, 5, 3};
    bool downloading = false, openSucceeds = true;
    int32_t opened = 0, closed = 0, vibrations = 0, vibrationStops = 0, errorStates = 0;
    std::vector<int32_t> told;
    std::vector<std::pair<int32_t, int32_t>> notices;
    int32_t focus = 0, inputMax = -1;
    void* openBuffer = nullptr;
};

FakeHost& F(void* user) { return *static_cast<FakeHost*>(user); }

TPlayerHostSide SideOf(FakeHost* fake)
{
    TPlayerHostSide s{};
    s.fUser = fake;
    s.fUseTerminalInfo = [](void* u) -> tova_bool { return F(u).terminalInfo; };
    s.fPhoneWaitMode = [](void* u) -> tova_bool { return F(u).waitMode; };
    s.fEnglishInterface = [](void* u) -> tova_bool { return F(u).english; };
    s.fTerminalLanguageEnglish = [](void* u) -> tova_bool { return F(u).languageEnglish; };
    s.fTerminalValue = [](void*, PlayerTerminal which) { return 10 + int32_t(which); };
    s.fTerminalTimeSetting = [](void* u) { return F(u).timeSetting; };
    s.fTerminalClock = [](void* u, TPlayerClock* out) { *out = F(u).clock; };
    s.fStartVibration = [](void* u, uint16_t, uint16_t, uint16_t) { ++F(u).vibrations; };
    s.fStopVibration = [](void* u) { ++F(u).vibrationStops; };
    s.fPageState = [](void* u) { return F(u).pageState; };
    s.fStartInputText = [](void* u, const char*, int32_t, int32_t max, uint32_t) { F(u).inputMax = max; };
    s.fNotifyPlayerError = [](void* u, int32_t n, int32_t l) { F(u).notices.emplace_back(n, l); };
    s.fAdjustFontSize = [](void*, int32_t size) { return size; };
    s.fMovieAllowsTerminal = [](void* u) -> tova_bool { return F(u).movieAllows; };
    s.fDownloadRunning = [](void* u) -> tova_bool { return F(u).downloading; };
    s.fOpenRequest = [](void* u, int32_t, const TPlayerURLRequest*, void* buffer, int32_t size) -> tova_bool {
        ++F(u).opened;
        F(u).openBuffer = buffer;
        return F(u).openSucceeds && size == kPlayer_DownloadBytes;
    };
    s.fCloseRequest = [](void* u, int32_t) { ++F(u).closed; };
    s.fErrorState = [](void* u) { return ++F(u).errorStates; };
    s.fTellError = [](void* u, int32_t code) { F(u).told.push_back(code); };
    s.fFocusPluginWindow = [](void* u) { ++F(u).focus; };
    return s;
}

class PlayerHostTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fSide = SideOf(&fHost);
        PlayerHost_SetHost(&fSide);
        fRegistration = PlayerHost_Register(&fDisplay);
    }
    void TearDown() override
    {
        PlayerHost_SetCurrentPlugin(nullptr, nullptr, nullptr);
        while (PlayerHost_DownloadBufferUsers() > 0)
            PlayerHost_ReleaseDownloadBuffer();
        PlayerHost_SetHost(nullptr);
        Tova2MemoryTest::TearDown();
    }
    uintptr_t MakeCurrentFont(int32_t size)
    {
        uintptr_t font = 0;
        TPlayerFontRequest request{size};
        EXPECT_EQ(PlayerHost_CreateFont(&request, &font), 1);
        EXPECT_EQ(PlayerHost_SelectFont(font), 1);
        return font;
    }
    FakeHost fHost;
    TPlayerHostSide fSide{};
    TAWSDisplayProcs fDisplay{};
    const TPlayerRegistration* fRegistration = nullptr;
};

TEST_F(PlayerHostTest, FontRequestsSnapToTheHandsetsThreeSizes)
{
    const struct {
        int32_t asked, height;
    } rows[] = {{1, 12}, {15, 12}, {16, 16}, {23, 16}, {24, 24}, {72, 24}};
    for (const auto& row : rows) {
        uintptr_t font = MakeCurrentFont(row.asked);
        EXPECT_EQ(reinterpret_cast<plat::text::Font*>(font)->request().height, -row.height) << row.asked;
        EXPECT_EQ(PlayerHost_DeleteFont(font), 1);
    }
}

TEST_F(PlayerHostTest, TheFaceFollowsTheInterfaceLanguageAndThePlayersAdjustmentComesFirst)
{
    fSide.fAdjustFontSize = [](void*, int32_t size) { return size * 2; };
    fHost.english = true;
    uintptr_t font = MakeCurrentFont(8);
    const plat::text::FontRequest& r = reinterpret_cast<plat::text::Font*>(font)->request();
    EXPECT_EQ(r.face, "MS Gothic");
    EXPECT_EQ(r.height, -16) << "8 doubled to 16 before the snap";
    EXPECT_EQ(r.charset, plat::text::kCharsetShiftJis);
    EXPECT_EQ(PlayerHost_DeleteFont(font), 1);
    int16_t ascent = 7, descent = 7, space = 7;
    EXPECT_EQ(PlayerHost_FontMetrics(font, &ascent, &descent, &space), 0) << "the deleted font was the current one";
    EXPECT_EQ(ascent + descent + space, 0);
}

TEST_F(PlayerHostTest, MetricsComeFromTheCurrentFontAndFontZeroMeasuresNothing)
{
    const uintptr_t font = MakeCurrentFont(16);
    int16_t ascent = 0, descent = 0, space = 0, width = 0;
    ASSERT_EQ(PlayerHost_FontMetrics(font, &ascent, &descent, &space), 1);
    EXPECT_GT(ascent, 0);
    EXPECT_GT(space, 0);
    EXPECT_EQ(PlayerHost_TextExtent(font, "AB", 2, &width), 1);
    EXPECT_GT(width, space);

    TPlayerCharMetrics m{};
    ASSERT_EQ(PlayerHost_CharacterMetrics(font, "\x82\xA0", &m), 1);
    EXPECT_EQ(m.fOne, 1);
    EXPECT_EQ(m.fHeight, ascent + descent);
    EXPECT_EQ(m.fRowBytes, (m.fWidth + 7) / 8);
    EXPECT_EQ(m.fZero, 0);
    EXPECT_EQ(m.fAscent, ascent);
    EXPECT_EQ(m.fAdvance, m.fWidth);
    EXPECT_EQ(PlayerHost_CharacterMetrics(font, "\x80", &m), 0);
    int window = 0;
    PlayerHost_SetCurrentPlugin(nullptr, nullptr, &window);
    void* current = nullptr;
    PlayerHost_CurrentPlugin(nullptr, nullptr, &current);
    EXPECT_EQ(current, &window);
    EXPECT_EQ(PlayerHost_TextExtent(font, "AB", 2, &width), 1) << "the font lives on with a new plug-in window";
    EXPECT_EQ(PlayerHost_TextExtent(0, "AB", 2, &width), 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(PlayerHost_FontMetrics(0, &ascent, &descent, &space), 0);
    EXPECT_EQ(ascent + descent + space, 0);
    EXPECT_EQ(PlayerHost_DeleteFont(font), 1);
}

TEST_F(PlayerHostTest, CharactersAreOneOrTwoShiftJisBytes)
{
    const struct {
        const char* text;
        int32_t bytes;
    } rows[] = {{"A", 1}, {"\xB1", 1}, {"\x82\xA0", 2}, {"\xE0\x40", 2}, {"\xFC\xFC", 2}, {"\x82\x7F", 0},
                {"\x82", 0}, {"\x80", 0}, {"\xA0", 0}, {"\xFD\x40", 0}};
    for (const auto& row : rows)
        EXPECT_EQ(PlayerHost_CharacterBytes(row.text, int32_t(std::strlen(row.text))), row.bytes) << row.text;
}

TEST_F(PlayerHostTest, AGlyphIsDrawnFromItsOwnBytesAndNeverFromMore)
{
    const uintptr_t font = MakeCurrentFont(16);
    TPlayerCharMetrics m{};
    ASSERT_EQ(PlayerHost_CharacterMetrics(font, "\x82\xA0", &m), 1);
    const uint16_t size = uint16_t(m.fHeight * 4);
    std::vector<uint8_t> alone(size, 0xAA), followed(size, 0xAA), broken(size, 0xAA);
    ASSERT_EQ(PlayerHost_GlyphBitmap(font, "\x82\xA0\0", alone.data(), size), 1);
    ASSERT_EQ(PlayerHost_GlyphBitmap(font, "\x82\xA0\x82\xA2", followed.data(), size), 1);
    EXPECT_EQ(alone, followed);
    EXPECT_NE(alone, std::vector<uint8_t>(size, 0)) << "the glyph has ink";
    EXPECT_EQ(PlayerHost_GlyphBitmap(font, "\x82\x20", broken.data(), size), 1);
    EXPECT_EQ(broken, std::vector<uint8_t>(size, 0)) << "no valid character: an empty buffer";
    EXPECT_EQ(PlayerHost_DeleteFont(font), 1);
}

TEST_F(PlayerHostTest, TerminalServicesAnswerOnlyWhenTheHostOrTheMovieAllows)
{
    const struct {
        bool host, movie;
        int16_t battery, clockText;
    } rows[] = {{true, false, 10, 1}, {false, true, 10, -1}, {false, false, -1, -1}, {true, true, 10, 1}};
    for (const auto& row : rows) {
        fHost.terminalInfo = row.host;
        fHost.movieAllows = row.movie;
        char text[kPlayer_TextBytes] = {};
        EXPECT_EQ(PlayerHost_BatteryLevel(), row.battery) << row.host << row.movie;
        EXPECT_EQ(PlayerHost_TimeText(text), row.clockText) << row.host << row.movie;
        const bool served = row.battery != -1;
        EXPECT_EQ(PlayerHost_DeviceModel(text), served ? 9 : -1);
        if (served) {
            EXPECT_STREQ(text, "NXSM0603");
        }
        EXPECT_EQ(PlayerHost_PlatformName(text), served ? 7 : -1);
        if (served) {
            EXPECT_STREQ(text, "NXSM03");
        }
        EXPECT_EQ(PlayerHost_TimeZoneValue(), served ? 540 : -1);
        EXPECT_EQ(PlayerHost_VolumeMax(), served ? 15 : -1);
    }
}

TEST_F(PlayerHostTest, ThePowerModeIsOneOrZero)
{
    EXPECT_EQ(PlayerHost_PowerMode(), 1) << "the host's value 16";
    fSide.fTerminalValue = [](void*, PlayerTerminal) { return 0; };
    EXPECT_EQ(PlayerHost_PowerMode(), 0);
    fHost.terminalInfo = false;
    EXPECT_EQ(PlayerHost_PowerMode(), -1);
}

TEST_F(PlayerHostTest, DatesAndTimesAreWrittenFromTheSimulatedClockOrTheDesktops)
{
    char text[kPlayer_TextBytes] = {};
    EXPECT_EQ(PlayerHost_LongDate(text), 1);
    EXPECT_STREQ(text, "4 January 2027");
    EXPECT_EQ(PlayerHost_ShortDate(text), 1);
    EXPECT_STREQ(text, "2027/1/4");
    EXPECT_EQ(PlayerHost_TimeText(text), 1);
    EXPECT_STREQ(text, "9:05:03");
    int16_t d = 0, mo = 0, y = 0, wd = 9, h = 0, mi = 0, s = 0;
    EXPECT_EQ(PlayerHost_Date(&d, &mo, &y, &wd), 1);
    EXPECT_EQ(d * 10000 + mo * 100 + wd, 40101);
    EXPECT_EQ(y, 2027);
    EXPECT_EQ(PlayerHost_Time(&h, &mi, &s), 1);
    EXPECT_EQ(h * 10000 + mi * 100 + s, 90503);
    EXPECT_EQ(PlayerHost_Language(text), 1);
    EXPECT_STREQ(text, "jp");
    fHost.languageEnglish = true;
    EXPECT_EQ(PlayerHost_Language(text), 1);
    EXPECT_STREQ(text, "en-US");
    fHost.timeSetting = 0;
    fHost.clock.fYear = 1999;
    EXPECT_EQ(PlayerHost_Date(&d, &mo, &y, &wd), 1);
    EXPECT_GE(y, 2024) << "below 1 the desktop's clock is read";
}

TEST_F(PlayerHostTest, TheIntervalIsKeptWithinEightToTenThousand)
{
    const struct {
        int32_t given, kept;
    } rows[] = {{5, 8}, {-3, 8}, {8, 8}, {9, 9}, {100, 100}, {10000, 10000}, {10001, 10000}, {20000, 10000}};
    for (const auto& row : rows) {
        EXPECT_EQ(PlayerHost_SetInterval(row.given), 1);
        EXPECT_EQ(PlayerHost_Interval(), row.kept) << row.given;
    }
}

TEST_F(PlayerHostTest, PlayerErrorsMapToTheHostsNumbersAndLevels)
{
    const struct {
        int32_t code, number, level;
    } rows[] = {{1, 0, 0}, {4, 3, 0}, {5, 4, 1}, {6, 5, 0}, {8, 7, 0},   {9, 7, 1},  {10, 11, 1},
                {11, 8, 1}, {12, 9, 1}, {13, 10, 0}, {0, 49, 255}, {14, 49, 255}};
    for (const auto& row : rows) {
        int32_t number = -1, level = -1;
        PlayerHost_MapError(row.code, &number, &level);
        EXPECT_EQ(number, row.number) << row.code;
        EXPECT_EQ(level, row.level) << row.code;
    }
    EXPECT_EQ(PlayerHost_ErrorNotice(5), 1);
    EXPECT_EQ(fHost.errorStates, 0) << "only level-0 errors ask for the player's error state";
    EXPECT_EQ(PlayerHost_ErrorNotice(2), 1);
    EXPECT_EQ(fHost.errorStates, 1);
    EXPECT_EQ(fHost.told, (std::vector<int32_t>{5, 2}));
    EXPECT_EQ(fHost.notices, (std::vector<std::pair<int32_t, int32_t>>{{4, 1}, {1, 0}}));
    EXPECT_EQ(fHost.focus, 2);
}

class PlayerSoundTest : public PlayerHostTest {
protected:
    void SetUp() override
    {
        PlayerHostTest::SetUp();
        gFake = FakeSound{};
        fApi = FakeApi();
        ASSERT_TRUE(MelodyLib_UseEntry(&fApi));
    }
    void TearDown() override
    {
        MelodyLib_Unload();
        PlayerHostTest::TearDown();
    }
    SoundLibraryQto5API fApi{};
};

const uint8_t kMelody[] = {'m', 'e', 'l', 'o', 0, 0, 0, 8};

TEST_F(PlayerSoundTest, TheEngineEndStopsTheMelodyAndKeepsTheLibrary)
{
    PlayerHost_StartEngine();
    ASSERT_EQ(MelodyLib_Play(kMelody, int32_t(sizeof kMelody), 1), 1);
    const int32_t stops = gFake.stops;
    PlayerHost_EndEngine();
    EXPECT_GT(gFake.stops, stops);
    EXPECT_EQ(gFake.freedPlayers, 0);
    EXPECT_EQ(MelodyLib_Stop(), 1) << "the library stays for the next animation";
}

TEST_F(PlayerSoundTest, MelodiesPlayOnceOrWithoutEnd)
{
    EXPECT_EQ(PlayerHost_PlaySound(nullptr, kMelody, sizeof kMelody, 0, 0), 1);
    EXPECT_EQ(gFake.loopValue, 0);
    EXPECT_EQ(PlayerHost_PlaySound(nullptr, kMelody, sizeof kMelody, 0, 1), 1);
    EXPECT_EQ(gFake.loopValue, -1);
    EXPECT_EQ(gFake.plays, 2);
    EXPECT_TRUE(fHost.notices.empty());
}

TEST_F(PlayerSoundTest, ARestrictedMelodyRaisesErrorFourteen)
{
    gFake.sources = 1;
    EXPECT_EQ(PlayerHost_PlaySound(nullptr, kMelody, sizeof kMelody, 0, 0), 0);
    EXPECT_EQ(fHost.notices, (std::vector<std::pair<int32_t, int32_t>>{{14, 1}}));
    EXPECT_EQ(fHost.told, std::vector<int32_t>{12});
    gFake.sources = 0;
    gFake.refuseMedia = true;
    EXPECT_EQ(PlayerHost_PlaySound(nullptr, kMelody, sizeof kMelody, 0, 0), 0);
    EXPECT_EQ(fHost.notices.size(), 1u) << "a melody that cannot start for another reason raises nothing";
}

TEST_F(PlayerSoundTest, ThePhoneWaitModeSilencesSoundAndVibration)
{
    fHost.waitMode = true;
    EXPECT_EQ(PlayerHost_PlaySound(nullptr, kMelody, sizeof kMelody, 0, 0), 1);
    EXPECT_EQ(gFake.plays, 0);
    EXPECT_EQ(PlayerHost_StartVibration(100, 100, 3), -1);
    EXPECT_EQ(PlayerHost_StopVibration(), -1);
    EXPECT_EQ(fHost.vibrations + fHost.vibrationStops, 0);
    EXPECT_EQ(PlayerHost_KeyMode(), 1);
    PlayerHost_SetPhoneWaitMode(true);
    EXPECT_EQ(fRegistration->fKeyCount, 1);
    EXPECT_EQ(fRegistration->fKeys[0], 0x1000u);

    fHost.waitMode = false;
    PlayerHost_SetPhoneWaitMode(false);
    EXPECT_EQ(fRegistration->fKeyCount, 9);
    EXPECT_EQ(fRegistration->fKeys[8], 0x10071u);
    EXPECT_EQ(PlayerHost_KeyMode(), 9);
    EXPECT_EQ(PlayerHost_StartVibration(100, 100, 3), 1);
    EXPECT_EQ(PlayerHost_StopVibration(), 1);
    EXPECT_EQ(fHost.vibrations, 1);
    EXPECT_EQ(fHost.vibrationStops, 1);
}

TEST_F(PlayerHostTest, RequestsShareOneDownloadBufferUntilItsLastRelease)
{
    TPlayerURLRequest request{"http://example.test/a.swf", 1, 0, 0};
    ASSERT_EQ(PlayerHost_OpenRequest(nullptr, 1, &request), 1);
    void* first = fHost.openBuffer;
    ASSERT_EQ(PlayerHost_OpenRequest(nullptr, 2, &request), 1);
    EXPECT_EQ(fHost.openBuffer, first);
    EXPECT_EQ(PlayerHost_DownloadBufferUsers(), 2);
    fRegistration->fEvent(24);
    EXPECT_EQ(PlayerHost_DownloadBufferUsers(), 2);
    fRegistration->fEvent(25);
    fRegistration->fEvent(25);
    EXPECT_EQ(PlayerHost_DownloadBufferUsers(), 0);

    fHost.openSucceeds = false;
    EXPECT_EQ(PlayerHost_OpenRequest(nullptr, 3, &request), 0);
    EXPECT_EQ(PlayerHost_DownloadBufferUsers(), 0) << "a failed start gives the buffer back";
}

TEST_F(PlayerHostTest, RequestsThatCannotDownloadAreClosed)
{
    TPlayerURLRequest kinds18{"http://example.test/", 18, 0, 0}, kinds24{"http://example.test/", 24, 0, 0},
        noURL{nullptr, 1, 0, 0}, fine{"http://example.test/", 1, 0, 0};
    EXPECT_EQ(PlayerHost_OpenRequest(nullptr, 1, &kinds18), 0);
    EXPECT_EQ(PlayerHost_OpenRequest(nullptr, 1, &kinds24), 0);
    EXPECT_EQ(PlayerHost_OpenRequest(nullptr, 1, &noURL), 0);
    fHost.downloading = true;
    EXPECT_EQ(PlayerHost_OpenRequest(nullptr, 1, &fine), 0);
    EXPECT_EQ(fHost.closed, 4);
    fHost.downloading = false;
    fHost.pageState = 1;
    EXPECT_EQ(PlayerHost_OpenRequest(nullptr, 1, &fine), 0);
    EXPECT_EQ(fHost.closed, 4) << "over the host's own page nothing is asked at all";
    EXPECT_EQ(fHost.opened, 0);
    EXPECT_EQ(PlayerHost_DownloadBufferUsers(), 0);
}

TEST_F(PlayerHostTest, TheRegistrationCarriesTheTableAndTheDisplaysFocusRectangle)
{
    int marker = 0;
    fDisplay.fSlots[kDisplay_FocusRect] = &marker;
    fRegistration = PlayerHost_Register(&fDisplay);
    EXPECT_EQ(fRegistration->fFirst * 100 + fRegistration->fSecond * 10 + fRegistration->fThird, 500);
    EXPECT_EQ(fRegistration->fFocusRect, &marker);
    const TPlayerServiceTable* table = fRegistration->fServices;
    EXPECT_EQ(table->fVersion, 1);
    EXPECT_EQ(table->fSize, 264);
    auto interval = reinterpret_cast<int16_t (*)(int32_t)>(table->fSlots[31]);
    EXPECT_EQ(interval(5), 1);
    EXPECT_EQ(PlayerHost_Interval(), 8);
    char text[kPlayer_TextBytes] = {};
    EXPECT_EQ(reinterpret_cast<int16_t (*)(char*)>(table->fSlots[35])(text), 9);
    // The player calls by slot: the services stand where it looks for them.
    const struct {
        int32_t slot;
        TPlayerProc proc;
    } services[] = {
        {0, TPlayerProc(PlayerHost_Allocate)},          {1, TPlayerProc(PlayerHost_Free)},
        {7, TPlayerProc(PlayerHost_GlyphBitmap)},       {8, TPlayerProc(PlayerHost_CharacterMetrics)},
        {9, TPlayerProc(PlayerHost_FontMetrics)},       {10, TPlayerProc(PlayerHost_TextExtent)},
        {11, TPlayerProc(PlayerHost_CreateFont)},       {12, TPlayerProc(PlayerHost_DeleteFont)},
        {13, TPlayerProc(PlayerHost_SelectFont)},       {17, TPlayerProc(PlayerHost_PlaySound)},
        {18, TPlayerProc(PlayerHost_StopSound)},        {26, TPlayerProc(PlayerHost_StartTextInput)},
        {27, TPlayerProc(PlayerHost_SendData)},         {28, TPlayerProc(PlayerHost_OpenRequest)},
        {29, TPlayerProc(PlayerHost_CloseRequest)},     {30, TPlayerProc(PlayerHost_ErrorNotice)},
        {31, TPlayerProc(PlayerHost_SetInterval)},      {33, TPlayerProc(PlayerHost_BatteryLevel)},
        {34, TPlayerProc(PlayerHost_Date)},             {35, TPlayerProc(PlayerHost_DeviceModel)},
        {36, TPlayerProc(PlayerHost_KeyMode)},          {38, TPlayerProc(PlayerHost_Language)},
        {39, TPlayerProc(PlayerHost_LongDate)},         {40, TPlayerProc(PlayerHost_ShortDate)},
        {41, TPlayerProc(PlayerHost_TimeText)},         {43, TPlayerProc(PlayerHost_BatteryMax)},
        {44, TPlayerProc(PlayerHost_SignalMax)},        {45, TPlayerProc(PlayerHost_VolumeMax)},
        {50, TPlayerProc(PlayerHost_PlatformName)},     {51, TPlayerProc(PlayerHost_PowerMode)},
        {52, TPlayerProc(PlayerHost_SignalLevel)},      {53, TPlayerProc(PlayerHost_Time)},
        {54, TPlayerProc(PlayerHost_TimeZoneValue)},    {55, TPlayerProc(PlayerHost_VolumeLevel)},
        {60, TPlayerProc(PlayerHost_StartVibration)},   {62, TPlayerProc(PlayerHost_StopVibration)},
    };
    for (const auto& row : services)
        EXPECT_EQ(table->fSlots[row.slot], row.proc) << row.slot;
    const int32_t zero[] = {2, 5, 14, 15, 19, 20, 21, 23, 24, 32, 42};
    const int32_t minusOne[] = {37, 46, 47, 48, 49, 56, 57, 58, 59, 61};
    for (int32_t slot : zero)
        EXPECT_EQ(reinterpret_cast<int16_t (*)()>(table->fSlots[slot])(), 0) << slot;
    for (int32_t slot : minusOne)
        EXPECT_EQ(reinterpret_cast<int16_t (*)()>(table->fSlots[slot])(), -1) << slot;
    for (int32_t slot : {3, 4, 6, 16, 22, 25, 63})
        reinterpret_cast<void (*)()>(table->fSlots[slot])();
    void* block = nullptr;
    EXPECT_EQ(fRegistration->fAllocate(64, &block), 0);
    ASSERT_NE(block, nullptr);
    fRegistration->fFree(block);
    TPlayerFontRequest request{16};
    EXPECT_EQ(PlayerHost_CreateFont(&request, nullptr), 0);
    EXPECT_EQ(fRegistration->fAllocate(16 * 1024 * 1024, &block), -2) << "more than the whole area";
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(PlayerHost_StartTextInput("abc", 3, 0, 0), 1);
    EXPECT_EQ(fHost.inputMax, 30000);
}

uint32_t gTick = 0;

TEST_F(PlayerHostTest, ElapsedTimeCountsFromTheEngineStart)
{
    plat::SetTickSource([] { return gTick; });
    gTick = 0xFFFFF000u;  // the base may lie just before the tick wraps
    PlayerHost_StartEngine();
    gTick += 2999;
    EXPECT_EQ(PlayerHost_ElapsedMilliseconds(), 2999u);
    EXPECT_EQ(PlayerHost_ElapsedSeconds(), 2u);
    gTick += 1;
    EXPECT_EQ(PlayerHost_ElapsedSeconds(), 3u);
    PlayerHost_EndEngine();
    plat::SetTickSource(nullptr);
}

}  // namespace
