// Host layer: the vector-animation player's host services.
#include "application/win32/hostlayer_PlayerHost.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "application/win32/hostlayer_Display.h"
#include "application/win32/hostlayer_MelodyLib.h"
#include "platform/sys/codepage.h"
#include "platform/sys/time.h"
#include "platform/text/text.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

constexpr const char* kFaceEnglish = "MS Gothic";
// "ＭＳ ゴシック" in the page code page.
constexpr const char* kFaceJapanese = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr uint32_t kKeys[kPlayer_KeyCount] = {0x1000,  0x10000, 0x20000, 0x10011, 0x10021,
                                              0x10031, 0x10041, 0x10061, 0x10071};
constexpr int32_t kEventReleaseDownload = 25;
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

struct TPlayerState {
    const TPlayerHostSide* fHost;
    void* fBrowser;
    void* fInstance;
    void* fWindow;
    plat::text::Font* fFont;  // the current player font
    int32_t fInterval;
    uint32_t fTimeBase;
    void* fDownload;
    int32_t fDownloadUsers;
    TPlayerRegistration fRegistration;
    TPlayerServiceTable fTable;
    uint32_t fKeys[kPlayer_KeyCount];
    bool fRegistered;
};
TPlayerState gPlayer;

const TPlayerHostSide* Host() { return gPlayer.fHost; }

bool PhoneWaitMode()
{
    const TPlayerHostSide* h = Host();
    return h && h->fPhoneWaitMode && h->fPhoneWaitMode(h->fUser);
}

bool UseTerminalInfo()
{
    const TPlayerHostSide* h = Host();
    return h && h->fUseTerminalInfo && h->fUseTerminalInfo(h->fUser);
}

// The gate of the terminal services: the host's switch, or the running movie's record.
bool TerminalServed()
{
    if (UseTerminalInfo())
        return true;
    const TPlayerHostSide* h = Host();
    return h && h->fMovieAllowsTerminal && h->fMovieAllowsTerminal(h->fUser);
}

int16_t TerminalValue(PlayerTerminal which)
{
    if (!TerminalServed())
        return kPlayer_NotAvailable;
    const TPlayerHostSide* h = Host();
    return h->fTerminalValue ? int16_t(h->fTerminalValue(h->fUser, which)) : int16_t(0);
}

TPlayerClock Now()
{
    const TPlayerHostSide* h = Host();
    TPlayerClock clock{};
    if (h && h->fTerminalTimeSetting && h->fTerminalTimeSetting(h->fUser) >= 1 && h->fTerminalClock) {
        h->fTerminalClock(h->fUser, &clock);
        return clock;
    }
    const plat::LocalTime t = plat::CurrentLocalTime();
    return TPlayerClock{t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second};
}

// The caller's buffer takes the text with its NUL.
template <typename... A>
int16_t Format(char* buffer, const char* format, A... values)
{
    if (!buffer)
        return kPlayer_Failed;
    (void)std::snprintf(buffer, kPlayer_TextBytes, format, values...);
    return kPlayer_Done;
}

int16_t CopyIdentity(char* buffer, const char* text)
{
    if (!TerminalServed())
        return kPlayer_NotAvailable;
    if (!buffer)
        return kPlayer_Failed;
    const size_t length = std::strlen(text) + 1;
    std::memcpy(buffer, text, length);
    return int16_t(length);
}

bool IsRequestServed(const TPlayerURLRequest* request)
{
    return request && request->fURL && request->fKind != 18 && request->fKind != 24;
}

bool ShowsOwnPage()
{
    const TPlayerHostSide* h = Host();
    return h && h->fPageState && h->fPageState(h->fUser) != 0;
}

int32_t RegistrationAllocate(int32_t size, void** out)
{
    *out = size >= 0 ? tova_std_memory_alloc(size) : nullptr;
    return *out ? 0 : -2;
}

void RegistrationEvent(int32_t event)
{
    if (event == kEventReleaseDownload)
        PlayerHost_ReleaseDownloadBuffer();
}

int32_t RegistrationSetting(int32_t which)
{
    const TPlayerHostSide* h = Host();
    return h && h->fSetting ? h->fSetting(h->fUser, which) : 0;
}

void Nothing() {}
int16_t AnswerZero() { return 0; }
int16_t AnswerMinusOne() { return -1; }

template <typename F>
TPlayerProc Proc(F f)
{
    return reinterpret_cast<TPlayerProc>(f);
}

void FillTable(TPlayerServiceTable* t)
{
    t->fVersion = 1;
    t->fSize = 264;
    TPlayerProc* s = t->fSlots;
    for (int32_t i = 0; i < kPlayer_SlotCount; ++i)
        s[i] = Proc(AnswerZero);
    for (int32_t i : {3, 4, 6, 16, 22, 25, 63})
        s[i] = Proc(Nothing);
    for (int32_t i : {37, 46, 47, 48, 49, 56, 57, 58, 59, 61})
        s[i] = Proc(AnswerMinusOne);
    s[0] = Proc(PlayerHost_Allocate);
    s[1] = Proc(PlayerHost_Free);
    s[7] = Proc(PlayerHost_GlyphBitmap);
    s[8] = Proc(PlayerHost_CharacterMetrics);
    s[9] = Proc(PlayerHost_FontMetrics);
    s[10] = Proc(PlayerHost_TextExtent);
    s[11] = Proc(PlayerHost_CreateFont);
    s[12] = Proc(PlayerHost_DeleteFont);
    s[13] = Proc(PlayerHost_SelectFont);
    s[17] = Proc(PlayerHost_PlaySound);
    s[18] = Proc(PlayerHost_StopSound);
    s[26] = Proc(PlayerHost_StartTextInput);
    s[27] = Proc(PlayerHost_SendData);
    s[28] = Proc(PlayerHost_OpenRequest);
    s[29] = Proc(PlayerHost_CloseRequest);
    s[30] = Proc(PlayerHost_ErrorNotice);
    s[31] = Proc(PlayerHost_SetInterval);
    s[33] = Proc(PlayerHost_BatteryLevel);
    s[34] = Proc(PlayerHost_Date);
    s[35] = Proc(PlayerHost_DeviceModel);
    s[36] = Proc(PlayerHost_KeyMode);
    s[38] = Proc(PlayerHost_Language);
    s[39] = Proc(PlayerHost_LongDate);
    s[40] = Proc(PlayerHost_ShortDate);
    s[41] = Proc(PlayerHost_TimeText);
    s[43] = Proc(PlayerHost_BatteryMax);
    s[44] = Proc(PlayerHost_SignalMax);
    s[45] = Proc(PlayerHost_VolumeMax);
    s[50] = Proc(PlayerHost_PlatformName);
    s[51] = Proc(PlayerHost_PowerMode);
    s[52] = Proc(PlayerHost_SignalLevel);
    s[53] = Proc(PlayerHost_Time);
    s[54] = Proc(PlayerHost_TimeZoneValue);
    s[55] = Proc(PlayerHost_VolumeLevel);
    s[60] = Proc(PlayerHost_StartVibration);
    s[62] = Proc(PlayerHost_StopVibration);
}

struct Measured {
    int32_t fAscent, fDescent;
};

// The current font's ascent and descent; false for font 0 or without a current font.
bool Measure(uintptr_t font, Measured* out)
{
    *out = Measured{};
    if (font == 0 || !gPlayer.fFont)
        return false;
    *out = Measured{gPlayer.fFont->metrics().ascent, gPlayer.fFont->metrics().descent};
    return true;
}

}  // namespace

void PlayerHost_SetHost(const TPlayerHostSide* host) { gPlayer.fHost = host; }

void PlayerHost_SetCurrentPlugin(void* browser, void* instance, void* window)
{
    gPlayer.fBrowser = browser;
    gPlayer.fInstance = instance;
    gPlayer.fWindow = window;
}

void PlayerHost_CurrentPlugin(void** browser, void** instance, void** window)
{
    if (browser)
        *browser = gPlayer.fBrowser;
    if (instance)
        *instance = gPlayer.fInstance;
    if (window)
        *window = gPlayer.fWindow;
}

const TPlayerRegistration* PlayerHost_Register(const TAWSDisplayProcs* display)
{
    FillTable(&gPlayer.fTable);
    TPlayerRegistration& r = gPlayer.fRegistration;
    r.fFirst = 4;
    r.fSecond = 10;
    r.fThird = 0;
    r.fEvent = RegistrationEvent;
    r.fAllocate = RegistrationAllocate;
    r.fFree = tova_std_memory_free;
    r.fSetting = RegistrationSetting;
    r.fNothing = Nothing;
    r.fFocusRect = display ? display->fSlots[kDisplay_FocusRect] : nullptr;
    r.fServices = &gPlayer.fTable;
    r.fKeys = gPlayer.fKeys;
    gPlayer.fRegistered = true;
    PlayerHost_SetPhoneWaitMode(PhoneWaitMode());
    return &r;
}

void PlayerHost_SetPhoneWaitMode(tova_bool on)
{
    std::memcpy(gPlayer.fKeys, kKeys, sizeof kKeys);
    gPlayer.fRegistration.fKeyCount = on ? 1 : kPlayer_KeyCount;
}

int32_t RebuildPhoneWaitSoundSettings()
{
    if (!gPlayer.fRegistered)
        return 0;
    PlayerHost_SetPhoneWaitMode(PhoneWaitMode());
    return 1;
}

const TPlayerServiceTable* PlayerHost_Services() { return gPlayer.fRegistered ? &gPlayer.fTable : nullptr; }

void PlayerHost_StartEngine() { gPlayer.fTimeBase = tovaGetTickCountPeer(); }

void PlayerHost_EndEngine() { (void)MelodyLib_Stop(); }

uint32_t PlayerHost_ElapsedMilliseconds() { return tovaGetTickCountPeer() - gPlayer.fTimeBase; }

uint32_t PlayerHost_ElapsedSeconds() { return PlayerHost_ElapsedMilliseconds() / 1000; }

void* PlayerHost_TakeDownloadBuffer()
{
    if (gPlayer.fDownloadUsers == 0) {
        gPlayer.fDownload = tova_std_memory_alloc(kPlayer_DownloadBytes);
        if (!gPlayer.fDownload)
            return nullptr;
    }
    ++gPlayer.fDownloadUsers;
    return gPlayer.fDownload;
}

void PlayerHost_ReleaseDownloadBuffer()
{
    if (gPlayer.fDownloadUsers == 0)
        return;
    if (--gPlayer.fDownloadUsers == 0) {
        tova_std_memory_free(gPlayer.fDownload);
        gPlayer.fDownload = nullptr;
    }
}

int32_t PlayerHost_DownloadBufferUsers() { return gPlayer.fDownloadUsers; }

// ---- Memory and fonts ------------------------------------------------------------------

void* PlayerHost_Allocate(uint16_t size) { return tova_std_memory_alloc(size); }

void PlayerHost_Free(void* block) { tova_std_memory_free(block); }

int32_t PlayerHost_SnapFontSize(int32_t size) { return size >= 24 ? 24 : size > 15 ? 16 : 12; }

int16_t PlayerHost_CreateFont(const TPlayerFontRequest* request, uintptr_t* outFont)
{
    const TPlayerHostSide* h = Host();
    if (!request || !outFont)
        return kPlayer_Failed;
    int32_t size = request->fSize;
    if (h && h->fAdjustFontSize)
        size = h->fAdjustFontSize(h->fUser, size);
    plat::text::FontRequest font;
    font.face = h && h->fEnglishInterface && h->fEnglishInterface(h->fUser) ? kFaceEnglish : kFaceJapanese;
    font.height = -PlayerHost_SnapFontSize(size);
    font.charset = plat::text::kCharsetShiftJis;
    plat::text::Font* made = plat::text::FontNew(font);
    if (!made)
        return kPlayer_Failed;
    *outFont = reinterpret_cast<uintptr_t>(made);
    return kPlayer_Done;
}

int16_t PlayerHost_DeleteFont(uintptr_t font)
{
    auto* f = reinterpret_cast<plat::text::Font*>(font);
    if (!f)
        return kPlayer_Failed;
    plat::text::FontDelete(f);
    // The player has one current font; any delete leaves it without one.
    gPlayer.fFont = nullptr;
    return kPlayer_Done;
}

int16_t PlayerHost_SelectFont(uintptr_t font)
{
    gPlayer.fFont = reinterpret_cast<plat::text::Font*>(font);
    return gPlayer.fFont ? kPlayer_Done : kPlayer_Failed;
}

int16_t PlayerHost_FontMetrics(uintptr_t font, int16_t* outAscent, int16_t* outDescent, int16_t* outSpace)
{
    if (!outAscent || !outDescent || !outSpace)
        return kPlayer_Failed;
    Measured m;
    const bool measured = Measure(font, &m);
    *outAscent = int16_t(m.fAscent);
    *outDescent = int16_t(m.fDescent);
    *outSpace = measured ? int16_t(gPlayer.fFont->extentAnsi(" ", 1)) : int16_t(0);
    return measured ? kPlayer_Done : kPlayer_Failed;
}

int16_t PlayerHost_TextExtent(uintptr_t font, const char* text, uint16_t length, int16_t* outWidth)
{
    if (!outWidth)
        return kPlayer_Failed;
    *outWidth = 0;
    Measured m;
    if (!Measure(font, &m) || !text)
        return kPlayer_Failed;
    *outWidth = int16_t(gPlayer.fFont->extentAnsi(text, length));
    return kPlayer_Done;
}

int32_t PlayerHost_CharacterBytes(const char* text, int32_t length) { return plat::AnsiCharacterBytes(text, length); }

int16_t PlayerHost_CharacterMetrics(uintptr_t font, const char* character, TPlayerCharMetrics* out)
{
    Measured m;
    if (!out || !Measure(font, &m))
        return kPlayer_Failed;
    const int32_t n = PlayerHost_CharacterBytes(character, 2);
    if (n == 0)
        return kPlayer_Failed;
    const int32_t width = gPlayer.fFont->extentAnsi(character, size_t(n));
    *out = TPlayerCharMetrics{1,
                              int16_t(width),
                              int16_t(m.fAscent + m.fDescent),
                              int16_t((width + 7) / 8),
                              0,
                              int16_t(m.fAscent),
                              int16_t(width)};
    return kPlayer_Done;
}

int16_t PlayerHost_GlyphBitmap(uintptr_t font, const char* character, uint8_t* buffer, uint16_t size)
{
    Measured m;
    if (!buffer || !Measure(font, &m))
        return kPlayer_Failed;
    const int32_t height = m.fAscent + m.fDescent;
    const int32_t rowBytes = height > 0 ? size / height : 0;
    const int32_t n = PlayerHost_CharacterBytes(character, 2);
    std::memset(buffer, 0, size);
    if (n == 0 || rowBytes <= 0)
        return kPlayer_Done;
    // Opaque over the whole bitmap, so the rows hold no earlier ink.
    return plat::text::DrawAnsiGlyphRows(*gPlayer.fFont, character, size_t(n), height, rowBytes, buffer)
               ? kPlayer_Done
               : kPlayer_Failed;
}

// ---- Sound, input, requests, errors ----------------------------------------------------

int16_t PlayerHost_PlaySound(void*, const void* data, int32_t length, int32_t, int32_t loop)
{
    if (PhoneWaitMode())
        return kPlayer_Done;
    if (MelodyLib_Play(data, length, loop == 0 ? 1 : 0) == 1)
        return kPlayer_Done;
    if (MelodyLib_LoadState() == -2)
        (void)PlayerHost_ErrorNotice(12);
    return kPlayer_Failed;
}

int16_t PlayerHost_StopSound()
{
    if (!PhoneWaitMode())
        (void)MelodyLib_Stop();
    return kPlayer_Done;
}

int16_t PlayerHost_StartTextInput(const char* text, int32_t length, int32_t maxLength, uint32_t flags)
{
    const TPlayerHostSide* h = Host();
    if (!h || !h->fStartInputText)
        return kPlayer_Failed;
    h->fStartInputText(h->fUser, text, length, maxLength == 0 ? kPlayer_InputMaxDefault : maxLength, flags);
    return kPlayer_Done;
}

int16_t PlayerHost_SendData(const TPlayerURLRequest* request, const char* text, int32_t length)
{
    const TPlayerHostSide* h = Host();
    if (!h || !h->fSendData || ShowsOwnPage() || !IsRequestServed(request))
        return kPlayer_Failed;
    return h->fSendData(h->fUser, request, text, length);
}

int16_t PlayerHost_OpenRequest(void*, int32_t number, const TPlayerURLRequest* request)
{
    const TPlayerHostSide* h = Host();
    if (!h || ShowsOwnPage())
        return kPlayer_Failed;
    const bool downloading = h->fDownloadRunning && h->fDownloadRunning(h->fUser);
    if (IsRequestServed(request) && !downloading && h->fOpenRequest) {
        void* buffer = PlayerHost_TakeDownloadBuffer();
        if (!buffer)
            return kPlayer_Failed;
        if (h->fOpenRequest(h->fUser, number, request, buffer, kPlayer_DownloadBytes))
            return kPlayer_Done;
        PlayerHost_ReleaseDownloadBuffer();
        return kPlayer_Failed;
    }
    (void)PlayerHost_CloseRequest(nullptr, number);
    return kPlayer_Failed;
}

int16_t PlayerHost_CloseRequest(void*, int32_t number)
{
    const TPlayerHostSide* h = Host();
    if (h && h->fCloseRequest)
        h->fCloseRequest(h->fUser, number);
    return kPlayer_Done;
}

void PlayerHost_MapError(int32_t code, int32_t* number, int32_t* level)
{
    struct Row {
        int32_t fNumber, fLevel;
    };
    static constexpr Row kRows[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1},  {5, 0},
                                    {6, 0}, {7, 0}, {7, 1}, {11, 1}, {8, 1}, {9, 1}, {10, 0}};
    if (code < 1 || code > 13) {
        *number = 49;
        *level = 255;
        return;
    }
    *number = kRows[code - 1].fNumber;
    *level = kRows[code - 1].fLevel;
    if (code == 12 && MelodyLib_LoadState() == -2)
        *number = 14;
}

int16_t PlayerHost_ErrorNotice(int32_t code)
{
    int32_t number = 0, level = 0;
    PlayerHost_MapError(code, &number, &level);
    const TPlayerHostSide* h = Host();
    if (!h)
        return kPlayer_Failed;
    if (level == 0 && h->fErrorState)
        (void)h->fErrorState(h->fUser);
    if (h->fTellError)
        h->fTellError(h->fUser, code);
    if (h->fNotifyPlayerError)
        h->fNotifyPlayerError(h->fUser, number, level);
    if (h->fFocusPluginWindow)
        h->fFocusPluginWindow(h->fUser);
    return kPlayer_Done;
}

int16_t PlayerHost_SetInterval(int32_t value)
{
    gPlayer.fInterval = value < kPlayer_IntervalMin   ? kPlayer_IntervalMin
                        : value > kPlayer_IntervalMax ? kPlayer_IntervalMax
                                                      : value;
    return kPlayer_Done;
}

int32_t PlayerHost_Interval() { return gPlayer.fInterval; }

// ---- Terminal ---------------------------------------------------------------------------

int16_t PlayerHost_BatteryLevel() { return TerminalValue(PlayerTerminal::Battery); }
int16_t PlayerHost_BatteryMax() { return TerminalValue(PlayerTerminal::BatteryMax); }
int16_t PlayerHost_SignalLevel() { return TerminalValue(PlayerTerminal::Signal); }
int16_t PlayerHost_SignalMax() { return TerminalValue(PlayerTerminal::SignalMax); }
int16_t PlayerHost_VolumeLevel() { return TerminalValue(PlayerTerminal::Volume); }
int16_t PlayerHost_VolumeMax() { return TerminalValue(PlayerTerminal::VolumeMax); }

int16_t PlayerHost_PowerMode()
{
    if (!TerminalServed())
        return kPlayer_NotAvailable;
    return TerminalValue(PlayerTerminal::PowerMode) != 0 ? 1 : 0;
}

int16_t PlayerHost_Date(int16_t* day, int16_t* month, int16_t* year, int16_t* weekday)
{
    if (!TerminalServed())
        return kPlayer_NotAvailable;
    if (!day || !month || !year || !weekday)
        return kPlayer_Failed;
    const TPlayerClock c = Now();
    *day = int16_t(c.fDay);
    *month = int16_t(c.fMonth);
    *year = int16_t(c.fYear);
    *weekday = int16_t(c.fWeekday);
    return kPlayer_Done;
}

int16_t PlayerHost_Time(int16_t* hour, int16_t* minute, int16_t* second)
{
    if (!TerminalServed())
        return kPlayer_NotAvailable;
    if (!hour || !minute || !second)
        return kPlayer_Failed;
    const TPlayerClock c = Now();
    *hour = int16_t(c.fHour);
    *minute = int16_t(c.fMinute);
    *second = int16_t(c.fSecond);
    return kPlayer_Done;
}

int16_t PlayerHost_DeviceModel(char* buffer) { return CopyIdentity(buffer, kPlayer_DeviceModel); }

int16_t PlayerHost_PlatformName(char* buffer) { return CopyIdentity(buffer, kPlayer_Platform); }

int16_t PlayerHost_KeyMode() { return PhoneWaitMode() ? 1 : 9; }

int16_t PlayerHost_Language(char* buffer)
{
    if (!TerminalServed())
        return kPlayer_NotAvailable;
    const TPlayerHostSide* h = Host();
    const bool english = h->fTerminalLanguageEnglish && h->fTerminalLanguageEnglish(h->fUser);
    return Format(buffer, "%s", english ? "en-US" : "jp");
}

int16_t PlayerHost_LongDate(char* buffer)
{
    if (!TerminalServed())
        return kPlayer_NotAvailable;
    const TPlayerClock c = Now();
    const char* month = c.fMonth >= 1 && c.fMonth <= 12 ? kMonths[c.fMonth - 1] : "";
    return Format(buffer, "%d %s %d", c.fDay, month, c.fYear);
}

int16_t PlayerHost_ShortDate(char* buffer)
{
    if (!TerminalServed())
        return kPlayer_NotAvailable;
    const TPlayerClock c = Now();
    return Format(buffer, "%d/%d/%d", c.fYear, c.fMonth, c.fDay);
}

int16_t PlayerHost_TimeText(char* buffer)
{
    // The clock text answers to the host's switch alone, not to the movie's record.
    if (!UseTerminalInfo())
        return kPlayer_NotAvailable;
    const TPlayerClock c = Now();
    return Format(buffer, "%d:%02d:%02d", c.fHour, c.fMinute, c.fSecond);
}

int16_t PlayerHost_TimeZoneValue() { return TerminalServed() ? int16_t(540) : kPlayer_NotAvailable; }

int16_t PlayerHost_StartVibration(uint16_t a, uint16_t b, uint16_t c)
{
    const TPlayerHostSide* h = Host();
    if (PhoneWaitMode() || !h)
        return kPlayer_NotAvailable;
    if (h->fStartVibration)
        h->fStartVibration(h->fUser, a, b, c);
    return kPlayer_Done;
}

int16_t PlayerHost_StopVibration()
{
    const TPlayerHostSide* h = Host();
    if (PhoneWaitMode() || !h)
        return kPlayer_NotAvailable;
    if (h->fStopVibration)
        h->fStopVibration(h->fUser);
    return kPlayer_Done;
}

}  // namespace tova2
