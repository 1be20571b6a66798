// Host layer: the player's host-service table and its small services (heap,
// frame interval, terminal state, texts, clock, screen, vibrator, menu
// commands, text input, error reports, URL requests).
#include "application/win32/sk3atx/flash/sk3atx_FlashHost.h"

#include <cstdio>
#include <cstring>

#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "common/kernel_abi.h"
#include "generation.h"
#include "outside/flashlite3/flashlite3.h"
#include "package/brek/package/flash3/brek_flash3.h"
#include "package/brek/package/tova_nuvoviewer.h"
#include "package/brek/tova_browser_brek.h"
#include "package/tova/package/libfl3/flash_glue.h"
#include "package/tova/package/libfl3/flash_plugin.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// The id of the interface text that reports a file loaded by the menu. It is used as a format and
// must take exactly one string.
constexpr int32_t kUIText_FlashMenuLoad = 55;

TFlashLitePlugin* InstanceOf(const FLPlayer* object)
{
    return object ? static_cast<TFlashLitePlugin*>(object->fInstance) : nullptr;
}

// Without a browser window the mode counts as normal, so the services limited to or barred from
// other modes behave as on an ordinary page.
int32_t DisplayMode()
{
    const CBrowserWnd* wnd = GetBrowserWnd();
    return wnd ? wnd->fTerminal.fFlashDispMode : kFlashDisp_Normal;
}

// Points into the browser window's own state and is null without a window. Callers read it afresh
// on each call and do not keep it.
const TTerminalState* Terminal()
{
    const CBrowserWnd* wnd = GetBrowserWnd();
    return wnd ? &wnd->fTerminal : nullptr;
}

// The queue's reports (host code and level in step), kept for the whole
// kernel: reports that come before the next tick simply queue, however many.
struct TFlashErrorReport {
    int16_t fCode;
    int16_t fLevel;
};
// fCount reports are in use out of fRoom allocated. The list is owned here, grown by
// FlashLiteHost_NotifyError and released by FlashLiteHost_ResetServices.
struct TFlashErrorQueue {
    int32_t fCount;
    int32_t fRoom;
    TFlashErrorReport* fReports;
};
TFlashErrorQueue gErrors{};

// One line of the translation from the player's error code to the host's id and level. fFatal
// marks the errors after which the instance's record is flagged.
struct ErrorRow {
    int16_t fPlayer;
    int16_t fHost;
    int16_t fLevel;
    bool fFatal;
};
constexpr ErrorRow kErrorRows[] = {
    {1, 0, 0, true},   {2, 1, 0, true},   {3, 2, 0, true},   {4, 3, 0, true},  {5, 11, 1, false},
    {6, 8, 1, false},  {7, 9, 1, false},  {8, 10, 0, true},  {9, 13, 1, false}, {11, 12, 1, false},
    {12, 6, 0, true},  {13, 7, 1, false},
};
// The host's id for any player code without a row in the table; player code 10, for example, is
// told as 49.
constexpr int16_t kError_Other = 49;
constexpr int16_t kError_Melody3D = 14;

int16_t Answer(bool done) { return done ? 1 : 0; }

// Copies the text with its terminator and without a limit, so the buffer must have room for both.
void CopyText(char* buffer, const char* text) { std::memcpy(buffer, text, std::strlen(text) + 1); }

// Splits a time of ms since 1970 into the kernel's days and ms of the day;
// false when its high word does not fit 16 bits.
bool SplitTime(int64_t time, TTime* out)
{
    // Six bytes of time are the accepted range. It also keeps the day count far inside the 32 bits
    // it is stored in.
    const int64_t high = time >> 32;
    if (high < -32768 || high > 32767) return false;
    int64_t day = time / TOVA_TIME_MSECS_PER_DAY;
    int64_t ms = time % TOVA_TIME_MSECS_PER_DAY;
    // Division rounds towards zero, so a time before 1970 leaves a negative rest. The time -1
    // first gives day 0 and rest -1, and becomes day -1 with the last millisecond of that day.
    if (ms < 0) {
        ms += TOVA_TIME_MSECS_PER_DAY;
        --day;
    }
    *out = TTime{int32_t(day), int32_t(ms)};
    return true;
}

// Formats a date or time and hands it to the player's receiver, whose answer is passed on. The
// text lives on the stack, so it is valid only during the receiver's call.
int16_t Format(FLPlayer* object, int64_t time, const char* format, FLTextReceiver* receiver)
{
    TTime split{};
    if (!SplitTime(time, &split)) return 0;
    TDate date{};
    tova_time_utcdate(&split, &date);
    const TTerminalState* t = Terminal();
    // Once the terminal's clock has been set, its fields replace those of the time passed in. That
    // time must still be in range, because it is split first.
    if (t && t->fTimeSetup > 0) {
        date.year = t->fYear;
        // The terminal counts months from 1 and the date record from 0, so a terminal month of 3
        // is stored as 2.
        date.month = t->fMonth - 1;
        date.mday = t->fDay;
        date.hour = t->fHour;
        date.minute = t->fMinute;
        date.second = t->fSecond;
    }
    (void)object;
    char text[128];
    if (tova_time_format(text, int32_t(sizeof(text)), format, &date) <= 0) return 0;
    return receiver->fProc(receiver, text);
}

// The content type of the page in the instance's pane, or -1 when there is no instance, depot,
// pane or page.
int32_t PageType(const TFlashLitePlugin* instance)
{
    TBrowserPane* pane = instance && instance->fDepot ? instance->fDepot->fPane : nullptr;
    const TContent* page = pane ? TBrowser_PaneContent(TBrowserPane_Browser(pane), pane) : nullptr;
    return page ? TContent_ContentType(page) : -1;
}

// Only the text is folded to lower case, so the prefix must be given in lower case. A text shorter
// than the prefix stops at its terminator, which matches no prefix character.
bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] + 32) : text[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

// The player's origin names a source whose kind refuses requests.
bool RefusedBySource(const void* originRecord)
{
    const auto* origin = static_cast<const FLOrigin*>(originRecord);
    if (!origin || !origin->fSource) return false;
    // These two source kinds are refused. An origin that is missing or has no source is not
    // refused here.
    return origin->fSource->fKind == 18 || origin->fSource->fKind == 26;
}

// Nothing: a service the table names but that has no work here.
void Nothing() {}
// Takes no arguments and answers 0, for table entries that must give a result but have no work
// behind them.
int16_t AnswerZero() { return 0; }

// Casts services of different signatures to the table's one pointer type. The compiler no longer
// checks them, so a service's parameters and result must keep matching what the player passes and
// expects at that offset.
template <typename F>
TFlashHostProc Proc(F f)
{
    return reinterpret_cast<TFlashHostProc>(f);
}

}  // namespace

// The offset is the entry's position in the player's table, as used in the rows below.
TFlashHostProc* FlashLiteHost_Slot(TFlashLiteHostServices* table, int32_t offset) { return FLHostSlot(table, offset); }

void FlashLiteHost_InitServices(TFlashLiteHostServices* table)
{
    struct Row {
        int32_t fOffset;
        TFlashHostProc fProc;
    };
    // Each row ties a table offset to its service. Offsets without a row are not written and keep
    // what the table held before the call.
    const Row rows[] = {
        {100, Proc(FlashLiteHost_FreeHeap)},
        {104, Proc(FlashLiteHost_Unsupported)},
        {108, Proc(FlashLiteHost_AllocHeap)},
        {112, Proc(FlashLiteHost_UpdateFrameInterval)},
        {116, Proc(FlashLiteHost_UpdateBackground)},
        {188, Proc(FlashLiteHost_WriteSharedObject)},
        {192, Proc(FlashLiteHost_SharedObjectSize)},
        {196, Proc(FlashLiteHost_ReadSharedObject)},
        {200, Proc(FlashLiteHost_SharedObjectSpace)},
        {204, Proc(Nothing)},
        {216, Proc(FlashLiteHost_GetURL)},
        {220, Proc(FlashLiteHost_OpenURLStream)},
        {224, Proc(FlashLiteHost_LoadURLStreamBuffer)},
        {228, Proc(FlashLiteHost_CancelURLStream)},
        {232, Proc(Nothing)},
        {236, Proc(FlashLiteHost_SetURLStreamBuffer)},
        {240, Proc(FlashLiteHost_GetURLStreamLength)},
        {244, Proc(FlashLiteHost_GetInputText)},
        {248, Proc(Nothing)},
        {252, Proc(FlashLiteHost_CreateFont)},
        {256, Proc(FlashLiteHost_DrawText)},
        {260, Proc(AnswerZero)},
        {264, Proc(FlashLiteHost_DeleteFont)},
        {268, Proc(Nothing)},
        {272, Proc(FlashLiteHost_GetGlyphBitmap)},
        {276, Proc(FlashLiteHost_GetGlyphMetrics)},
        {280, Proc(FlashLiteHost_GetFontMetrics)},
        {284, Proc(FlashLiteHost_GetTextWidth)},
        {288, Proc(FlashLiteHost_SetFont)},
        {292, Proc(FlashLiteHost_NotifyError)},
        {296, Proc(AnswerZero)},
        {300, Proc(FlashLiteHost_CreateSoundDecompressor)},
        {304, Proc(FlashLiteHost_CloseSound)},
        {308, Proc(FlashLiteHost_DecompressSound)},
        {312, Proc(FlashLiteHost_DestroySoundDecompressor)},
        {316, Proc(Nothing)},
        {320, Proc(FlashLiteHost_OpenSound)},
        {324, Proc(FlashLiteHost_PlayMelody)},
        {328, Proc(AnswerZero)},
        {332, Proc(FlashLiteHost_WriteSound)},
        {336, Proc(FlashLiteHost_SetupSoundDecompressor)},
        {340, Proc(FlashLiteHost_StopMelody)},
        {352, Proc(FlashLiteHost_LocalToUTC)},
        {356, Proc(FlashLiteHost_UTCToLocal)},
        {360, Proc(FlashLiteHost_FSCommand)},
        {364, Proc(FlashLiteHost_FormatDate)},
        {368, Proc(FlashLiteHost_FormatTime)},
        {372, Proc(FlashLiteHost_GetBattery)},
        {376, Proc(FlashLiteHost_GetPlatformVersion)},
        {380, Proc(FlashLiteHost_GetDeviceMode)},
        {384, Proc(FlashLiteHost_Unsupported)},
        {388, Proc(FlashLiteHost_GetLanguage)},
        {392, Proc(FlashLiteHost_GetMaxBattery)},
        {396, Proc(FlashLiteHost_GetMaxVolume)},
        {400, Proc(FlashLiteHost_GetPlatform)},
        {404, Proc(FlashLiteHost_GetPowerSource)},
        {408, Proc(FlashLiteHost_GetCurrentTime)},
        {412, Proc(FlashLiteHost_GetVolume)},
        {416, Proc(FlashLiteHost_Launch)},
        {420, Proc(FlashLiteHost_Quit)},
        {428, Proc(AnswerZero)},
        {444, Proc(FlashLiteHost_StartVibrate)},
        {448, Proc(FlashLiteHost_StopVibrate)},
        {456, Proc(FlashLiteHost_GetScreenSize)},
        {460, Proc(FlashLiteHost_GetSignal)},
        {464, Proc(FlashLiteHost_Unsupported)},
        {528, Proc(FlashLiteHost_ConvertToUTF16)},
        {532, Proc(FlashLiteHost_ConvertFromUTF16)},
        {556, Proc(Nothing)},
    };
    for (const Row& r : rows) *FlashLiteHost_Slot(table, r.fOffset) = r.fProc;
}

namespace {

// The text as the host's text input reads it, UTF-8, with its byte length:
// 8-bit text from the page code page, other text as UTF-16 up to its
// terminator (the terminator not counted).
char* UTF8Text(const FLTextRecord* record, int32_t* outLength)
{
    *outLength = 0;
    // The result is a new block that the caller frees, or null with length 0 for a missing record
    // or text.
    if (!record || !record->fText) return nullptr;
    if (record->fEncoding == 1)
        return TFlashLitePlugin_ConvertText(record->fText, int32_t(record->fLength), TOVA_CHARSET_UTF_8,
                                            TOVA_CHARSET_SHIFT_JIS, outLength);
    const auto* units = reinterpret_cast<const uint16_t*>(record->fText);
    int32_t count = 0;
    while (units[count]) ++count;
    // The converter takes bytes, hence two for each UTF-16 unit counted.
    return TFlashLitePlugin_ConvertText(record->fText, count * 2, TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_16LE, outLength);
}

}  // namespace

// Gives the text in the page code page as a new block, which the caller must release with
// tova_std_memory_free. The length differs by encoding: 8-bit text reports its own length, UTF-16
// text one more for the terminator. On failure the result is null and outLength is not written.
char* FlashLiteHost_AnsiText(const FLTextRecord* record, int32_t* outLength)
{
    if (!record || !record->fText) return nullptr;
    if (record->fEncoding == 1) {
        const int32_t length = int32_t(record->fLength);
        // One byte more than the text, because the player's 8-bit text comes with a length and the
        // copy is given its own terminator.
        char* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
        if (!copy) return nullptr;
        std::memcpy(copy, record->fText, size_t(length));
        copy[length] = 0;
        if (outLength) *outLength = length;
        return copy;
    }
    // UTF-16 up to its terminator, the terminator counted in the length.
    const auto* units = reinterpret_cast<const uint16_t*>(record->fText);
    int32_t count = 0;
    while (units[count]) ++count;
    int32_t length = 0;
    char* ansi =
        TFlashLitePlugin_ConvertText(record->fText, count * 2, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_16LE, &length);
    // The converter's count has no terminator in it, so two characters of one byte each are
    // reported as 3.
    if (ansi && outLength) *outLength = length + 1;
    return ansi;
}

// The services here answer 1 for done, 0 for failed or bad arguments, and -1 for a service not
// offered in the present state.
int16_t FlashLiteHost_Unsupported(FLPlayer*) { return -1; }

// The player asks for memory in blocks of 32768 bytes, and the instance's allocator supplies it.
// The address is written only on success.
int16_t FlashLiteHost_AllocHeap(FLPlayer* object, uint32_t count, void** outAddress)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!object || count == 0 || !instance || !outAddress) return 0;
    void* block = nullptr;
    // The limit works out at 65535 blocks, or 2147450880 bytes, the largest multiple that fits a
    // signed 32-bit size. The test must precede the multiplication, which could otherwise wrap.
    if (count > uint32_t(INT32_MAX) / 32768u ||
        BREK2Glue_AllocPlayerMemory(instance, int32_t(count * 32768u), &block) != 0)
        return 0;
    *outAddress = block;
    return 1;
}

// The block goes back through the same instance that supplied it in FlashLiteHost_AllocHeap.
int16_t FlashLiteHost_FreeHeap(FLPlayer* object, void* address)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!object || !address || !instance) return 0;
    BREK2Glue_FreePlayerMemory(instance, address);
    return 1;
}

int16_t FlashLiteHost_UpdateFrameInterval(FLPlayer* object, uint32_t milliseconds)
{
    if (!object) return 0;
    TFlashLitePlugin_SIUpdateFrameInterval(InstanceOf(object), milliseconds);
    return 1;
}

int16_t FlashLiteHost_UpdateBackground(FLPlayer* object, const void* record, int16_t count)
{
    if (!object || !record || count == 0) return -1;
    // The plug-in reports success as 0, while the player expects 1, so the answer is turned round
    // here.
    return TFlashLitePlugin_BREK_UpdateBackground(object, record, count) == 0 ? 1 : -1;
}

// The gate for the battery, volume, power, signal, clock and text services. It opens when the host
// has switched terminal information on, or for an instance shown inline.
bool FlashLiteHost_IsTerminalInfoServed(const TFlashLitePlugin* instance)
{
    const TTerminalState* t = Terminal();
    if (t && t->fUseTerminalInfo) return true;
    return instance && TFlashLitePlugin_IsInline(instance);
}

namespace {

// The terminal's value of a service, -1 behind the gate.
int16_t TerminalValue(FLPlayer* object, int32_t TTerminalState::*field)
{
    if (!object) return 0;
    if (!FlashLiteHost_IsTerminalInfoServed(InstanceOf(object))) return -1;
    const TTerminalState* t = Terminal();
    return t ? int16_t(t->*field) : 0;
}

}  // namespace

int16_t FlashLiteHost_GetBattery(FLPlayer* object) { return TerminalValue(object, &TTerminalState::fBatteryCurrent); }
int16_t FlashLiteHost_GetMaxBattery(FLPlayer* object) { return TerminalValue(object, &TTerminalState::fBatteryMax); }
int16_t FlashLiteHost_GetVolume(FLPlayer* object) { return TerminalValue(object, &TTerminalState::fVolumeCurrent); }
int16_t FlashLiteHost_GetMaxVolume(FLPlayer* object) { return TerminalValue(object, &TTerminalState::fVolumeMax); }

int16_t FlashLiteHost_GetPowerSource(FLPlayer* object)
{
    // Any mode the host set but 0 is the mains, whatever its 16 low bits.
    if (!object) return 0;
    if (!FlashLiteHost_IsTerminalInfoServed(InstanceOf(object))) return -1;
    const TTerminalState* t = Terminal();
    return t && t->fPowerMode != 0 ? 1 : 0;
}

int16_t FlashLiteHost_GetSignal(FLPlayer* object, int32_t kind, int16_t* outValue)
{
    if (!object || !outValue) return 0;
    if (!FlashLiteHost_IsTerminalInfoServed(InstanceOf(object))) return -1;
    const TTerminalState* t = Terminal();
    // Kind 4 asks for the highest signal level and kind 5 for the present one. Other kinds answer
    // -1 and leave the output alone.
    if (kind != 4 && kind != 5) return -1;
    *outValue = int16_t(t ? (kind == 4 ? t->fSignalMax : t->fSignalCurrent) : 0);
    return 1;
}

namespace {

// A terminal text copied for the player, behind the terminal gate.
int16_t ServeText(FLPlayer* object, char* buffer, const char* text)
{
    if (!object) return 0;
    if (!FlashLiteHost_IsTerminalInfoServed(InstanceOf(object))) return -1;
    if (!buffer) return 0;
    CopyText(buffer, text);
    return 1;
}

}  // namespace

// Any language value but 0 is told as English; without a window the answer is Japanese.
int16_t FlashLiteHost_GetLanguage(FLPlayer* object, char* buffer)
{
    const TTerminalState* t = Terminal();
    return ServeText(object, buffer, t && t->fLanguage ? "en-US" : "ja");
}

const char* FlashLiteHost_ModelCode(int32_t versionId, bool longForm)
{
    // Each generation's handsets carry their own model number; a build this
    // table does not know answers as the newest.
    static constexpr struct {
        int32_t fVersionId;
        const char* fShort;
        const char* fLong;
    } kCodes[] = {
        {SK3ATX_KERNEL_BREK09_1ST, "NXSM08", "NXSM0808"}, {SK3ATX_KERNEL_BREK08_2ND, "NXSM07", "NXSM0707"},
        {SK3ATX_KERNEL_BREK08_1ST, "NXSM06", "NXSM0606"}, {SK3ATX_KERNEL_BREK07_2ND, "NXSM05", "NXSM0605"},
        {SK3ATX_KERNEL_BREK06_2ND, "NXSM04", "NXSM0604"},
    };
    // Falls through to the first row for an unknown version, so the newest generation must stay at
    // the top of the table.
    for (const auto& c : kCodes)
        if (c.fVersionId == versionId) return longForm ? c.fLong : c.fShort;
    return longForm ? kCodes[0].fLong : kCodes[0].fShort;
}

int16_t FlashLiteHost_GetPlatform(FLPlayer* object, char* buffer)
{
    return ServeText(object, buffer, FlashLiteHost_ModelCode(Kernel_Generation().fVersionId, false));
}

int16_t FlashLiteHost_GetPlatformVersion(FLPlayer* object, char* buffer)
{
    return ServeText(object, buffer, FlashLiteHost_ModelCode(Kernel_Generation().fVersionId, true));
}

// The answer depends on the display mode and on whether the page itself is a movie. In normal and
// menu mode a movie page adds 0x08, so 0x11 becomes 0x19 and 0x10 becomes 0x18. The standby and
// mail modes do not look at the page type, but a page must still exist.
int16_t FlashLiteHost_GetDeviceMode(FLPlayer* object)
{
    const int32_t type = PageType(InstanceOf(object));
    if (!object || type < 0) return 0;
    const bool moviePage = type == TOVA_MIMEID_FLASH;
    switch (DisplayMode()) {
    case kFlashDisp_Normal: return moviePage ? 0x19 : 0x11;
    case kFlashDisp_Standby:
    case kFlashDisp_MailAnimation: return 0x11;
    case kFlashDisp_Menu: return moviePage ? 0x18 : 0x10;
    default: return 0x10;
    }
}

int16_t FlashLiteHost_GetScreenSize(FLPlayer* object, int16_t* outWidth, int16_t* outHeight, int16_t* outDepth)
{
    if (!object || !outWidth || !outHeight || !outDepth) return 0;
    const CBrowserWnd* wnd = GetBrowserWnd();
    // Without a window the rectangle is empty, and the player is told a screen of 0 by 0 with
    // answer 1.
    const THostRect r = wnd && wnd->fWindow ? HostWnd_ScreenRect(wnd->fWindow) : THostRect{};
    *outWidth = int16_t(r.fRight - r.fLeft);
    *outHeight = int16_t(r.fBottom - r.fTop);
    *outDepth = 0;
    return 1;
}

// Milliseconds since 1970, from the terminal's clock once that has been set and from the system's
// otherwise.
int16_t FlashLiteHost_GetCurrentTime(FLPlayer* object, int64_t* outTime)
{
    if (!object || !outTime) return 0;
    if (!FlashLiteHost_IsTerminalInfoServed(InstanceOf(object))) return -1;
    const TTerminalState* t = Terminal();
    if (t && t->fTimeSetup > 0) {
        // The terminal clock keeps whole seconds since 1970.
        *outTime = int64_t(TerminalClock_Now()) * 1000;
        return 1;
    }
    TTime now{};
    if (!tova_time_now(&now)) return 0;
    *outTime = int64_t(now.day) * TOVA_TIME_MSECS_PER_DAY + now.msec;
    return 1;
}

int16_t FlashLiteHost_LocalToUTC(int32_t, const int64_t* in, int64_t* out)
{
    if (!in || !out) return 0;
    *out = *in - int64_t(tovaGetTZOffsetPeer()) * 60000;
    return 1;
}

int16_t FlashLiteHost_UTCToLocal(int32_t, const int64_t* in, int64_t* out)
{
    if (!in || !out) return 0;
    *out = *in + int64_t(tovaGetTZOffsetPeer()) * 60000;
    return 1;
}

int16_t FlashLiteHost_FormatDate(FLPlayer* object, int64_t time, int32_t style, FLTextReceiver* receiver)
{
    if (!object || !receiver || !receiver->fProc) return 0;
    if (!FlashLiteHost_IsTerminalInfoServed(InstanceOf(object))) return -1;
    // Style 1024 is the long form with the month's name and style 0 the numeric one; any other
    // style answers 0 without calling the receiver.
    if (style == 1024) return Format(object, time, "%#d %B %Y", receiver);
    if (style == 0) return Format(object, time, "%Y/%#m/%#d", receiver);
    return 0;
}

int16_t FlashLiteHost_FormatTime(FLPlayer* object, int64_t time, int32_t style, FLTextReceiver* receiver)
{
    if (!object || !receiver || !receiver->fProc) return 0;
    if (!FlashLiteHost_IsTerminalInfoServed(InstanceOf(object))) return -1;
    return style == 0 ? Format(object, time, "%#H:%M:%S", receiver) : 0;
}

// Launches nothing itself: in menu mode the request is written to the host's log, and in other
// modes the service answers -1.
int16_t FlashLiteHost_Launch(FLPlayer* object, const FLTextRecord* text)
{
    if (!object) return 0;
    if (DisplayMode() != kFlashDisp_Menu) return -1;
    char* ansi = FlashLiteHost_AnsiText(text, nullptr);
    constexpr char kPrefix[] = "FlashMenu: Launch, ";
    const size_t length = ansi ? std::strlen(ansi) : 0;
    // The prefix's size already counts a terminator, so 19 characters of prefix and 3 of text need
    // 23 bytes.
    char* line = static_cast<char*>(tova_std_memory_alloc(int32_t(sizeof(kPrefix) + length)));
    if (line) {
        std::memcpy(line, kPrefix, sizeof(kPrefix));
        // Starts on the prefix's terminator and brings the text's own along. Without a text the
        // line ends after the prefix.
        if (ansi) std::memcpy(line + sizeof(kPrefix) - 1, ansi, length + 1);
        CBrowserWnd_NotifyAddLog("", line);
        tova_std_memory_free(line);
    }
    if (ansi) tova_std_memory_free(ansi);
    return 1;
}

int16_t FlashLiteHost_Quit(FLPlayer* object)
{
    if (!object) return 0;
    if (DisplayMode() != kFlashDisp_Menu) return -1;
    CBrowserWnd_NotifyAddLog("", "FlashMenu: Quit");
    return 0;
}

int16_t FlashLiteHost_ConvertToUTF16(FLPlayer* object, const char* text, FLConversionReceiver* receiver)
{
    if (!object || !text || !receiver) return 0;
    return TFlashLitePlugin_SIConvertCStringToUTF16String(InstanceOf(object), text, receiver);
}

int16_t FlashLiteHost_ConvertFromUTF16(FLPlayer* object, const uint16_t* text, FLConversionReceiver* receiver)
{
    if (!object || !text || !receiver) return 0;
    return TFlashLitePlugin_SIConvertUTF16StringToCString(InstanceOf(object), text, receiver);
}

int16_t FlashLiteHost_StartVibrate(FLPlayer* object, uint16_t onMs, uint16_t offMs, uint16_t repeat)
{
    if (!object) return 0;
    const int32_t mode = DisplayMode();
    // The vibrator is not offered to standby and menu movies. FlashLiteHost_StopVibrate has the
    // same rule, so both give -1 in the same modes.
    if (mode == kFlashDisp_Standby || mode == kFlashDisp_Menu) return -1;
    CBrowserWnd_StartVibration(onMs, offMs, repeat);
    return 1;
}

int16_t FlashLiteHost_StopVibrate(FLPlayer* object)
{
    if (!object) return 0;
    const int32_t mode = DisplayMode();
    if (mode == kFlashDisp_Standby || mode == kFlashDisp_Menu) return -1;
    CBrowserWnd_StopVibration();
    return 1;
}

// Passes the field's present text and its title to the host as one request. The answer 1 means
// only that the request was made; the text the user enters does not come back through this call.
int16_t FlashLiteHost_GetInputText(FLPlayer* object, const FLTextRecord* first, const FLTextRecord* second,
                                   int32_t maxLength, uint32_t flags)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!instance || !GetGlueBrowser() || !BREK2Glue_PageWindow(instance)) return 0;
    int32_t firstLength = 0, secondLength = 0;
    char* a = UTF8Text(first, &firstLength);
    char* b = UTF8Text(second, &secondLength);
    // The second text, when there is one, is the field's title: it comes
    // first, an escape between them.
    const int32_t total = (b && secondLength ? secondLength + 1 : 0) + firstLength;
    char* request = static_cast<char*>(tova_std_memory_alloc(total + 1));
    int16_t answer = 0;
    if (request) {
        int32_t at = 0;
        if (b && secondLength) {
            std::memcpy(request, b, size_t(secondLength));
            request[secondLength] = 27;
            at = secondLength + 1;
        }
        if (a) std::memcpy(request + at, a, size_t(firstLength));
        request[total] = 0;
        // A maximum length of 0 stands for no limit given and is sent as 30000.
        CBrowserWnd_RequestFlashInput(request, total, maxLength ? maxLength : 30000, int32_t(flags));
        tova_std_memory_free(request);
        answer = 1;
    }
    if (a) tova_std_memory_free(a);
    if (b) tova_std_memory_free(b);
    return answer;
}

int16_t FlashLiteHost_FSCommand(FLPlayer* object, const FLTextRecord* command, const FLTextRecord* arguments,
                                const void* request)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    // Commands are refused while the player is only in its ready state; from then on the plug-in
    // handles them and its answer is passed on.
    if (!command || !arguments || !request || !instance ||
        TFlashLitePlugin_PlayerState(instance) == TOVA_FLASHLITE_STATE_READY)
        return 0;
    return TFlashLitePlugin_BREK_FSCommand(object, command, arguments, request);
}

namespace {

// The host's error id and level of a player's code; codes outside the table
// are told as the one for any other error.
ErrorRow MapError(int16_t code)
{
    // Starts as the row for an unknown code, with level -1 and not fatal, and is replaced when the
    // table has the code.
    ErrorRow mapped{code, kError_Other, -1, false};
    for (const ErrorRow& r : kErrorRows)
        if (r.fPlayer == code) mapped = r;
    // Player code 7 is normally told as 9. When the sound library's load state is -2 it becomes
    // 14, with the level of the table's row kept.
    if (code == 7 && SoundLib_LoadState() == -2) mapped.fHost = kError_Melody3D;
    return mapped;
}

}  // namespace

// Tells the player's side first and the host at once, past the queue, then gives the focus back to
// the browser window. It leaves the record's fatal flag alone.
int16_t FlashLiteHost_NotifyErrorAtOnce(FLPlayer* object, int16_t code)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!instance) return 0;
    const ErrorRow mapped = MapError(code);
    TFlashLitePlugin_BREK_NotifyError(object, code);
    CBrowserWnd_NotifyFlashError(mapped.fHost, mapped.fLevel);
    const CBrowserWnd* wnd = GetBrowserWnd();
    if (wnd && wnd->fWindow) (void)HostWnd_SetFocus(wnd->fWindow);
    return 1;
}

// Queues the report and starts a timer, so the host is told from FlashLiteHost_ErrorTimerProc and
// not from inside the player's call. A fatal error flags the instance's record right away. The
// answer is 1 only when the timer could be set.
int16_t FlashLiteHost_NotifyError(FLPlayer* object, int16_t code)
{
    if (Kernel_Generation().fFlashNoticeAtOnce) return FlashLiteHost_NotifyErrorAtOnce(object, code);
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!instance) return 0;
    const ErrorRow mapped = MapError(code);
    if (mapped.fFatal)
        if (BREK2GlueFlashRecord* record = TFlashLitePlugin_BREK_HostRecord(instance)) record->fFatal = 1;
    TFlashLitePlugin_BREK_NotifyError(object, code);
    // A report is stored only if the list has room or could grow; the timer is set in either case,
    // and its handler copes with an empty queue.
    if (TViewerItems_GrowList(reinterpret_cast<void**>(&gErrors.fReports), gErrors.fCount, &gErrors.fRoom,
                              int32_t(sizeof(TFlashErrorReport))))
        gErrors.fReports[gErrors.fCount++] = TFlashErrorReport{mapped.fHost, mapped.fLevel};
    const CBrowserWnd* wnd = GetBrowserWnd();
    return Answer(wnd && wnd->fWindow && HostWnd_SetTimer(wnd->fWindow, kBrowserTimer_FlashError, 0));
}

// Delivers one report for each tick, oldest first, and sets the timer again only while more are
// waiting.
void FlashLiteHost_ErrorTimerProc()
{
    const CBrowserWnd* wnd = GetBrowserWnd();
    if (wnd && wnd->fWindow) HostWnd_KillTimer(wnd->fWindow, kBrowserTimer_FlashError);
    if (gErrors.fCount <= 0) return;
    // Copied out before the move overwrites it. The queue is already shortened when the host is
    // told, so a report that arrives during that call is added to a consistent list.
    const TFlashErrorReport first = gErrors.fReports[0];
    std::memmove(gErrors.fReports, gErrors.fReports + 1, sizeof(TFlashErrorReport) * size_t(gErrors.fCount - 1));
    --gErrors.fCount;
    CBrowserWnd_NotifyFlashError(first.fCode, first.fLevel);
    if (wnd && wnd->fWindow) {
        (void)HostWnd_SetFocus(wnd->fWindow);
        if (gErrors.fCount > 0) (void)HostWnd_SetTimer(wnd->fWindow, kBrowserTimer_FlashError, 0);
    }
}

int32_t FlashLiteHost_PendingErrors() { return gErrors.fCount; }

// Drops the waiting reports without telling them. The count must go to 0 together with the list,
// or the next tick would read freed memory.
void FlashLiteHost_ResetServices()
{
    TViewerItems_FreeList(reinterpret_cast<void**>(&gErrors.fReports), &gErrors.fRoom);
    gErrors.fCount = 0;
}

int16_t FlashLiteHost_GetURL(FLPlayer* object, const FLGetURLRequest* request)
{
    if (!object || !request) return 0;
    const auto* origin = static_cast<const FLOrigin*>(request->fOrigin);
    // A request whose origin names a source is refused when its code is 0 or the source's kind is
    // refused. One without an origin or a source goes on to the plug-in.
    if (origin && origin->fSource && (origin->fCode == 0 || RefusedBySource(origin))) return 0;
    return Answer(TFlashLitePlugin_BREK_GetURL(object, request));
}

// Opens a stream for the player under the id it chose. Mail animations and refused sources have
// the stream cancelled, so the player is told under that id as well as by the answer 0.
int16_t FlashLiteHost_OpenURLStream(FLPlayer* object, FLStreamURL* url, uint16_t id)
{
    if (!object || !url) return 0;
    TFlashLitePlugin* instance = InstanceOf(object);
    const int32_t mode = DisplayMode();
    if (mode == kFlashDisp_MailAnimation || RefusedBySource(url->fOrigin)) {
        TFlashLitePlugin_SICancelURLStream(instance, id);
        return 0;
    }
    // Missing parts become empty strings in the player's own record, and stay so after the call,
    // because the code below measures, joins and compares them.
    if (!url->fSchemeHost) url->fSchemeHost = "";
    if (!url->fUser) url->fUser = "";
    if (!url->fPath) url->fPath = "";
    if (mode == kFlashDisp_Menu) {
        // The menu's file, told in the host's log as the menu's launch and quit are.
        const size_t length = std::strlen(url->fSchemeHost) + std::strlen(url->fUser) + std::strlen(url->fPath);
        char* whole = static_cast<char*>(tova_std_memory_alloc(int32_t(length + 1)));
        if (whole) {
            std::snprintf(whole, length + 1, "%s%s%s", url->fSchemeHost, url->fUser, url->fPath);
            constexpr char kLoad[] = "FlashMenu: loadVariables(\"%s\")";
            const char* rest = StartsWithNoCase(whole, "device://") ? whole + 9 : whole;
            const char* told = UIText_Get(kUIText_FlashMenuLoad, GetGlueLanguage());
            // One buffer serves both lines. The address, the fixed format and the interface text
            // together are at least as long as either line with its terminator.
            const size_t room = length + sizeof(kLoad) + std::strlen(told);
            char* line = static_cast<char*>(tova_std_memory_alloc(int32_t(room)));
            if (line) {
                std::snprintf(line, room, kLoad, whole);
                CBrowserWnd_NotifyAddLog("", line);
                std::snprintf(line, room, told, rest);
                CBrowserWnd_NotifyAddLog("", line);
                tova_std_memory_free(line);
            }
            tova_std_memory_free(whole);
        }
    }
    if (RefusedBySource(url->fOrigin)) {
        TFlashLitePlugin_SICancelURLStream(instance, id);
        return 0;
    }
    // A relative file path is rooted for this call; the player keeps its own.
    const char* own = url->fPath;
    char* rooted = nullptr;
    // Only file addresses whose path starts with neither kind of slash are changed.
    if (std::strcmp(url->fSchemeHost, "file://") == 0 && own[0] != '/' && own[0] != '\\') {
        int32_t length = 0;
        char* utf8 = TFlashLitePlugin_ConvertText(own, int32_t(std::strlen(own)), TOVA_CHARSET_UTF_8,
                                                  TOVA_CHARSET_SHIFT_JIS, &length);
        // Two bytes more than the text, for the leading slash and the terminator: a converted path
        // of 7 bytes takes 9. When the conversion gives nothing, the path is just the slash.
        rooted = static_cast<char*>(tova_std_memory_alloc(length + 2));
        if (!rooted) {
            if (utf8) tova_std_memory_free(utf8);
            return 0;
        }
        rooted[0] = '/';
        if (utf8) std::memcpy(rooted + 1, utf8, size_t(length));
        rooted[1 + length] = 0;
        if (utf8) tova_std_memory_free(utf8);
        url->fPath = rooted;
    }
    const tova_bool opened = TFlashLitePlugin_BREK_OpenURLStream(object, url, id);
    // The player's pointer must be put back before the rooted copy is freed, or its record would
    // point to released memory.
    url->fPath = own;
    if (rooted) tova_std_memory_free(rooted);
    return Answer(opened);
}

int16_t FlashLiteHost_GetURLStreamLength(FLPlayer* object, uint16_t id)
{
    if (!object) return 0;
    const int32_t length = TFlashLitePlugin_SIGetURLStreamLength(InstanceOf(object), id);
    // The answer has 16 bits, so longer streams are told as 32767. A length of 40000 would
    // otherwise reach the player as -25536.
    return int16_t(length > 32767 ? 32767 : length);
}

int16_t FlashLiteHost_CancelURLStream(FLPlayer* object, uint16_t id)
{
    if (!object) return 0;
    TFlashLitePlugin_SICancelURLStream(InstanceOf(object), id);
    return 1;
}

// The answer 1 says that the request was passed on; the plug-in's call gives no result to report
// here. FlashLiteHost_SetURLStreamBuffer, by contrast, returns the plug-in's own answer.
int16_t FlashLiteHost_LoadURLStreamBuffer(FLPlayer* object, uint16_t id, const FLStreamBuffer* buffer)
{
    if (!object || !buffer) return 0;
    TFlashLitePlugin_SILoadURLStreamBuffer(InstanceOf(object), id, buffer);
    return 1;
}

int16_t FlashLiteHost_SetURLStreamBuffer(FLPlayer* object, uint16_t id, uint32_t extra, const FLStreamBuffer* buffer)
{
    if (!object || !buffer) return 0;
    return TFlashLitePlugin_SISetURLStreamBuffer(InstanceOf(object), id, extra, buffer);
}
