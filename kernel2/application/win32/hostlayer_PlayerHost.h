// Host layer: the services the embedded vector-animation player asks of the
// handset, the registration record that hands them to the operator package,
// and the player's time base.
//
// Services answer 16-bit values: 1 done, 0 failed or refused, -1 not
// available. What they need of the host object, the operator package and
// the plug-in window goes through TPlayerHostSide, which the host object fills.
#pragma once

#include <cstdint>

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TAWSDisplayProcs;

inline constexpr int16_t kPlayer_Done = 1;
inline constexpr int16_t kPlayer_Failed = 0;
inline constexpr int16_t kPlayer_NotAvailable = -1;

// The identity the movie reads.
inline constexpr char kPlayer_DeviceModel[] = "NXSM0603";
inline constexpr char kPlayer_Platform[] = "NXSM03";

inline constexpr int32_t kPlayer_IntervalMin = 8;
inline constexpr int32_t kPlayer_IntervalMax = 10000;
inline constexpr int32_t kPlayer_DownloadBytes = 102400;
inline constexpr int32_t kPlayer_InputMaxDefault = 30000;
// The buffers of the language, date and time texts hold this much, NUL included.
inline constexpr int32_t kPlayer_TextBytes = 32;

// Terminal values the host object keeps.
enum class PlayerTerminal : int32_t {
    Battery,
    BatteryMax,
    Signal,
    SignalMax,
    Volume,
    VolumeMax,
    PowerMode,
};

// A calendar time as the date and time services give it.
struct TPlayerClock {
    int32_t fYear;
    int32_t fMonth;    // 1-12
    int32_t fDay;      // 1-31
    int32_t fWeekday;  // 0 = Sunday
    int32_t fHour, fMinute, fSecond;
};

// A URL request of the movie (open and send data).
struct TPlayerURLRequest {
    const char* fURL;  // nil: no URL
    int32_t fKind;
    int32_t fWord1, fWord2;
};

// What the font request carries.
struct TPlayerFontRequest {
    int32_t fSize;
};

// The character metrics record, as 16-bit values.
struct TPlayerCharMetrics {
    int16_t fOne, fWidth, fHeight, fRowBytes, fZero, fAscent, fAdvance;
};

struct TPlayerHostSide {
    void* fUser;
    // Host object.
    tova_bool (*fUseTerminalInfo)(void* user);
    tova_bool (*fPhoneWaitMode)(void* user);
    tova_bool (*fEnglishInterface)(void* user);
    tova_bool (*fTerminalLanguageEnglish)(void* user);
    int32_t (*fTerminalValue)(void* user, PlayerTerminal which);
    // The terminal time setting; from 1 on, the simulated clock is read.
    int32_t (*fTerminalTimeSetting)(void* user);
    void (*fTerminalClock)(void* user, TPlayerClock* out);
    int32_t (*fSetting)(void* user, int32_t which);
    void (*fStartVibration)(void* user, uint16_t a, uint16_t b, uint16_t c);
    void (*fStopVibration)(void* user);
    // Non-zero while the host core shows one of its own pages.
    int32_t (*fPageState)(void* user);
    void (*fStartInputText)(void* user, const char* text, int32_t length, int32_t maxLength, uint32_t flags);
    void (*fNotifyPlayerError)(void* user, int32_t number, int32_t level);
    // Operator package.
    int32_t (*fAdjustFontSize)(void* user, int32_t size);
    tova_bool (*fMovieAllowsTerminal)(void* user);
    tova_bool (*fDownloadRunning)(void* user);
    tova_bool (*fOpenRequest)(void* user, int32_t number, const TPlayerURLRequest* request, void* buffer,
                              int32_t size);
    void (*fCloseRequest)(void* user, int32_t number);
    int16_t (*fSendData)(void* user, const TPlayerURLRequest* request, const char* text, int32_t length);
    int32_t (*fErrorState)(void* user);
    void (*fTellError)(void* user, int32_t code);
    // Plug-in window.
    void (*fFocusPluginWindow)(void* user);
};

// The registration record the operator set-up hands to the package.
using TPlayerProc = void (*)();
inline constexpr int32_t kPlayer_SlotCount = 64;
struct TPlayerServiceTable {
    uint16_t fVersion;  // 1
    uint16_t fSize;     // 264
    TPlayerProc fSlots[kPlayer_SlotCount];
};
inline constexpr int32_t kPlayer_KeyCount = 9;
struct TPlayerRegistration {
    int32_t fFirst, fSecond, fThird;  // 4, 10, 0
    void (*fEvent)(int32_t event);
    int32_t (*fAllocate)(int32_t size, void** out);
    void (*fFree)(void* block);
    int32_t (*fSetting)(int32_t which);
    void (*fNothing)();
    void* fFocusRect;
    const TPlayerServiceTable* fServices;
    int32_t fKeyCount;
    const uint32_t* fKeys;
};

// Binds the host side (nil: none; every service then refuses).
void PlayerHost_SetHost(const TPlayerHostSide* host);
// The current plug-in, recorded as the host makes a plug-in window, which
// the operator package's requests act on. The current font outlives it.
void PlayerHost_SetCurrentPlugin(void* browser, void* instance, void* window);
void PlayerHost_CurrentPlugin(void** browser, void** instance, void** window);

// Fills the record and the table once; the focus rectangle is the display's.
const TPlayerRegistration* PlayerHost_Register(const TAWSDisplayProcs* display);
// Rebuilds the key table and its count from the phone wait mode.
void PlayerHost_SetPhoneWaitMode(tova_bool on);
// The same from the host's stored phone-wait mode: 0 while the player is
// not registered, else 1.
int32_t RebuildPhoneWaitSoundSettings();
const TPlayerServiceTable* PlayerHost_Services();

// Engine start and end: the time base, and the end stops the engine's
// melody. The melody library the player plays through is the host core's,
// loaded at its start and unloaded at its end.
void PlayerHost_StartEngine();
void PlayerHost_EndEngine();
uint32_t PlayerHost_ElapsedMilliseconds();
uint32_t PlayerHost_ElapsedSeconds();

// The shared download buffer: taken (allocated at the first taker) and released.
void* PlayerHost_TakeDownloadBuffer();
void PlayerHost_ReleaseDownloadBuffer();
int32_t PlayerHost_DownloadBufferUsers();

// ---- Services --------------------------------------------------------------------------

void* PlayerHost_Allocate(uint16_t size);
void PlayerHost_Free(void* block);
// The snapped size of a font request already adjusted by the player.
int32_t PlayerHost_SnapFontSize(int32_t size);
int16_t PlayerHost_CreateFont(const TPlayerFontRequest* request, uintptr_t* outFont);
int16_t PlayerHost_DeleteFont(uintptr_t font);
int16_t PlayerHost_SelectFont(uintptr_t font);
int16_t PlayerHost_FontMetrics(uintptr_t font, int16_t* outAscent, int16_t* outDescent, int16_t* outSpace);
int16_t PlayerHost_TextExtent(uintptr_t font, const char* text, uint16_t length, int16_t* outWidth);
// The bytes of the Shift_JIS character at the text (1 or 2), 0 when it is none.
int32_t PlayerHost_CharacterBytes(const char* text, int32_t length);
int16_t PlayerHost_CharacterMetrics(uintptr_t font, const char* character, TPlayerCharMetrics* out);
int16_t PlayerHost_GlyphBitmap(uintptr_t font, const char* character, uint8_t* buffer, uint16_t size);
int16_t PlayerHost_PlaySound(void* ignored, const void* data, int32_t length, int32_t ignored2, int32_t loop);
int16_t PlayerHost_StopSound();
int16_t PlayerHost_StartTextInput(const char* text, int32_t length, int32_t maxLength, uint32_t flags);
int16_t PlayerHost_SendData(const TPlayerURLRequest* request, const char* text, int32_t length);
int16_t PlayerHost_OpenRequest(void* ignored, int32_t number, const TPlayerURLRequest* request);
int16_t PlayerHost_CloseRequest(void* ignored, int32_t number);
int16_t PlayerHost_ErrorNotice(int32_t code);
int16_t PlayerHost_SetInterval(int32_t value);
int32_t PlayerHost_Interval();
// The host's error number and level for a player error code.
void PlayerHost_MapError(int32_t code, int32_t* number, int32_t* level);

int16_t PlayerHost_BatteryLevel();
int16_t PlayerHost_Date(int16_t* day, int16_t* month, int16_t* year, int16_t* weekday);
int16_t PlayerHost_DeviceModel(char* buffer);
int16_t PlayerHost_KeyMode();
int16_t PlayerHost_Language(char* buffer);
int16_t PlayerHost_LongDate(char* buffer);
int16_t PlayerHost_ShortDate(char* buffer);
int16_t PlayerHost_TimeText(char* buffer);
int16_t PlayerHost_BatteryMax();
int16_t PlayerHost_SignalMax();
int16_t PlayerHost_VolumeMax();
int16_t PlayerHost_PlatformName(char* buffer);
int16_t PlayerHost_PowerMode();
int16_t PlayerHost_SignalLevel();
int16_t PlayerHost_Time(int16_t* hour, int16_t* minute, int16_t* second);
int16_t PlayerHost_TimeZoneValue();
int16_t PlayerHost_VolumeLevel();
int16_t PlayerHost_StartVibration(uint16_t a, uint16_t b, uint16_t c);
int16_t PlayerHost_StopVibration();

}  // namespace tova2
