// Host layer: the services the vector-animation player asks of the handset,
// in the one table handed to every player, and the host-side state behind
// them (error queue, audio output, device fonts, shared objects).
//
// Every service takes the player object first; its second word is the
// plug-in instance. Answers are 16-bit: 1 done, 0 failed or refused, -1 not
// available. A missing player object or instance gives 0 unless a service
// says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "outside/flashlite3/flashlite3.h"

struct TFlashLitePlugin;

// ---- The table -----------------------------------------------------------------------------

inline constexpr int32_t kFlashHost_TableBytes = kFLHostTableBytes;
inline constexpr int32_t kFlashHost_FirstGroup = kFLHostFirstGroup;
inline constexpr int32_t kFlashHost_SlotCount = (kFlashHost_TableBytes - kFlashHost_FirstGroup) / 4;

using TFlashHostProc = FLHostProc;
// The table's layout is the player library's (FLHostServiceTable).
using TFlashLiteHostServices = FLHostServiceTable;

// The table's group offsets and the header offset that addresses each.
struct TFlashHostGroup {
    int32_t fHeaderOffset;
    int32_t fSlotOffset;
};
inline constexpr TFlashHostGroup kFlashHost_Groups[] = {
    {8, 100},  {12, 120}, {16, 124}, {20, 188}, {24, 216}, {28, 244}, {32, 248},
    {36, 292}, {40, 296}, {44, 352}, {52, 472}, {56, 520}, {64, 528}, {96, 556},
};

// The slot at a table offset (100 to 556), nil outside the slots.
TFlashHostProc* FlashLiteHost_Slot(TFlashLiteHostServices* table, int32_t offset);
// The same, read as the procedure type the service has.
template <typename F>
F FlashLiteHost_SlotAs(TFlashLiteHostServices* table, int32_t offset)
{
    TFlashHostProc* slot = FlashLiteHost_Slot(table, offset);
    return slot ? reinterpret_cast<F>(*slot) : nullptr;
}

// Writes every filled slot; the header, the group addresses and the empty
// slots are the caller's.
void FlashLiteHost_InitServices(TFlashLiteHostServices* table);

// A fresh 8-bit copy (the caller frees it with tova_std_memory_free) and its
// length; nil without memory or text.
char* FlashLiteHost_AnsiText(const FLTextRecord* record, int32_t* outLength);

// ---- Services of the table -------------------------------------------------------------------

int16_t FlashLiteHost_Unsupported(FLPlayer* object);
int16_t FlashLiteHost_AllocHeap(FLPlayer* object, uint32_t count, void** outAddress);
int16_t FlashLiteHost_FreeHeap(FLPlayer* object, void* address);
int16_t FlashLiteHost_UpdateFrameInterval(FLPlayer* object, uint32_t milliseconds);
int16_t FlashLiteHost_UpdateBackground(FLPlayer* object, const void* record, int16_t count);
int16_t FlashLiteHost_GetURL(FLPlayer* object, const FLGetURLRequest* request);
int16_t FlashLiteHost_OpenURLStream(FLPlayer* object, FLStreamURL* url, uint16_t id);
int16_t FlashLiteHost_GetURLStreamLength(FLPlayer* object, uint16_t id);
int16_t FlashLiteHost_CancelURLStream(FLPlayer* object, uint16_t id);
// The player's receive buffer for its stream (slots 224 and 236): stored
// with an object and a buffer; the second form also keeps the extra value
// and answers 1 when a stream took it.
int16_t FlashLiteHost_LoadURLStreamBuffer(FLPlayer* object, uint16_t id, const FLStreamBuffer* buffer);
int16_t FlashLiteHost_SetURLStreamBuffer(FLPlayer* object, uint16_t id, uint32_t extra, const FLStreamBuffer* buffer);
int16_t FlashLiteHost_GetInputText(FLPlayer* object, const FLTextRecord* first, const FLTextRecord* second,
                                   int32_t maxLength, uint32_t flags);
int16_t FlashLiteHost_NotifyError(FLPlayer* object, int16_t code);
// The BREK07-2nd build's notification service: the code mapped as above goes
// to the instance's error notification, then to the host (slot 28) at once,
// and the keyboard focus back to the browser window. Nothing is queued and
// no code marks the instance.
int16_t FlashLiteHost_NotifyErrorAtOnce(FLPlayer* object, int16_t code);
// The movie's FSCommand for the page (slot 360): 0 unless everything is
// given and the movie is past waiting.
int16_t FlashLiteHost_FSCommand(FLPlayer* object, const FLTextRecord* command, const FLTextRecord* arguments,
                                const void* request);
int16_t FlashLiteHost_LocalToUTC(int32_t flag, const int64_t* in, int64_t* out);
int16_t FlashLiteHost_UTCToLocal(int32_t flag, const int64_t* in, int64_t* out);
// The receiver of a formatted text: called with its record and the text.
struct FLTextReceiver {
    int16_t (*fProc)(FLTextReceiver* self, const char* text);
};
int16_t FlashLiteHost_FormatDate(FLPlayer* object, int64_t time, int32_t style, FLTextReceiver* receiver);
int16_t FlashLiteHost_FormatTime(FLPlayer* object, int64_t time, int32_t style, FLTextReceiver* receiver);
int16_t FlashLiteHost_GetCurrentTime(FLPlayer* object, int64_t* outTime);
int16_t FlashLiteHost_GetBattery(FLPlayer* object);
int16_t FlashLiteHost_GetMaxBattery(FLPlayer* object);
int16_t FlashLiteHost_GetVolume(FLPlayer* object);
int16_t FlashLiteHost_GetMaxVolume(FLPlayer* object);
int16_t FlashLiteHost_GetPowerSource(FLPlayer* object);
int16_t FlashLiteHost_GetSignal(FLPlayer* object, int32_t kind, int16_t* outValue);
int16_t FlashLiteHost_GetLanguage(FLPlayer* object, char* buffer);
// The handset model code that the player reads through the two platform
// services, short ("NXSM08") or long ("NXSM0808"), of the build whose
// version id is given.
const char* FlashLiteHost_ModelCode(int32_t versionId, bool longForm);
int16_t FlashLiteHost_GetPlatform(FLPlayer* object, char* buffer);
int16_t FlashLiteHost_GetPlatformVersion(FLPlayer* object, char* buffer);
int16_t FlashLiteHost_GetDeviceMode(FLPlayer* object);
int16_t FlashLiteHost_GetScreenSize(FLPlayer* object, int16_t* outWidth, int16_t* outHeight, int16_t* outDepth);
int16_t FlashLiteHost_Launch(FLPlayer* object, const FLTextRecord* text);
int16_t FlashLiteHost_Quit(FLPlayer* object);
// The player's text conversions (slots 528 and 532): the page code page's
// text as UTF-16 and back, handed to the player's receiver; 0 without
// every argument.
int16_t FlashLiteHost_ConvertToUTF16(FLPlayer* object, const char* text, FLConversionReceiver* receiver);
int16_t FlashLiteHost_ConvertFromUTF16(FLPlayer* object, const uint16_t* text, FLConversionReceiver* receiver);
int16_t FlashLiteHost_StartVibrate(FLPlayer* object, uint16_t onMs, uint16_t offMs, uint16_t repeat);
int16_t FlashLiteHost_StopVibrate(FLPlayer* object);

// The terminal gate: true when the terminal values may be read for the instance.
bool FlashLiteHost_IsTerminalInfoServed(const TFlashLitePlugin* instance);
// The error queue's delivery: one report per tick, in arrival order.
void FlashLiteHost_ErrorTimerProc();
// Reports queued and not yet delivered.
int32_t FlashLiteHost_PendingErrors();
// The error queue and the window records' state back to none (the glue's stop).
void FlashLiteHost_ResetServices();

// ---- Device fonts ---------------------------------------------------------------------------

// The font request record: the face-name text record and the size.
struct FLFontRequest {
    const FLTextRecord* fFace;
    uint16_t fSize;
};
// What the player reads of a draw request; the bytes between are not read.
struct FLDrawRecord {
    int16_t fX, fBaseline;
    int16_t fClipLeft, fClipTop, fClipRight, fClipBottom;
    uint8_t fRed, fGreen, fBlue;
    uint8_t fReserved[5];
    int16_t fPictogramMode;
};
struct FLGlyphMetrics {
    int16_t fOne, fWidth, fHeight, fRowBytes, fZero, fAscent, fAdvance;
};
struct FLGlyphBitmap {
    uint8_t* fPixels;
    uint16_t fBytes;
};

// The handset's font size for a requested one.
int32_t FlashLiteHost_MapFontSize(int32_t size);
int16_t FlashLiteHost_CreateFont(FLPlayer* object, const FLFontRequest* request, uintptr_t* outFont);
int16_t FlashLiteHost_DeleteFont(FLPlayer* object, uintptr_t font);
int16_t FlashLiteHost_SetFont(FLPlayer* object, uintptr_t font);
void FlashLiteHost_GetFontMetrics(FLPlayer* object, int16_t font, int16_t* outAscent, int16_t* outDescent,
                                  int16_t* outSpace);
int16_t FlashLiteHost_GetTextWidth(FLPlayer* object, int16_t font, const FLTextRecord* text, int16_t* outWidth);
int16_t FlashLiteHost_GetGlyphMetrics(FLPlayer* object, int16_t font, const FLTextRecord* text,
                                      FLGlyphMetrics* out);
int16_t FlashLiteHost_GetGlyphBitmap(FLPlayer* object, int16_t font, const FLTextRecord* text, FLGlyphBitmap* out);
// Draws into 5-6-5 pixels of the size given, or the instance's frame buffer.
// With pictogram colours, runs of text and single pictograms go unclipped.
// The generation may take the BREK08-1st handsets' way below instead.
int16_t FlashLiteHost_DrawText(FLPlayer* object, int16_t font, const FLTextRecord* text, const FLDrawRecord* draw,
                               uint16_t* target, int32_t width, int32_t height);
// The BREK08-1st handsets' text service: always into the instance's frame
// buffer, text of either encoding, clipped to the record's rectangle; with
// pictogram colours one character at a time, each pictogram in its colour.
int16_t FlashLiteHost_DrawText_Brek081(FLPlayer* object, int16_t font, const FLTextRecord* text,
                                       const FLDrawRecord* draw);
// The bytes of the first Shift_JIS character (1 or 2), 0 when it is invalid.
int32_t FlashLiteHost_FirstCharacter(const char* text, int32_t length);
// A two-byte piece of the operator's pictogram codes.
bool FlashLiteHost_IsPictogram(const char* piece, int32_t length);
// Controls 1-9, 11, 12 and 14-31 become spaces; line ends stay.
void FlashLiteHost_BlankControls(char* text, int32_t length);
// Every font the players made goes (the glue's stop).
void FlashLiteHost_DeleteAllFonts();

// ---- Sound output ---------------------------------------------------------------------------

inline constexpr int32_t kFlashSound_Buffers = 16;
// The fixed format: rate index 3, stereo, 16 bits.
inline constexpr int32_t kFlashSound_RateIndex = 3;
int32_t FlashLiteHost_SoundRate(int32_t rateIndex);
int32_t FlashLiteHost_SoundBufferBytes(int32_t rateIndex, int32_t bytesPerFrame);

int16_t FlashLiteHost_OpenSound(FLPlayer* object);
int16_t FlashLiteHost_WriteSound(FLPlayer* object, const void* data);
int16_t FlashLiteHost_CloseSound(FLPlayer* object);
// The ring position the next write uses.
int32_t FlashLiteHost_SoundRingPosition();
// The browser window's handler of finished buffers (device, buffer index).
void FlashLiteHost_OnAudioBufferDone(uintptr_t device, intptr_t buffer);
uintptr_t FlashLiteHost_CreateSoundDecompressor(FLPlayer* object, uint32_t a, uint32_t b);
int32_t FlashLiteHost_SetupSoundDecompressor(FLPlayer* object, uintptr_t decompressor, uint32_t value);
int32_t FlashLiteHost_DecompressSound(FLPlayer* object, uintptr_t decompressor, uintptr_t value, uintptr_t other);
int32_t FlashLiteHost_DestroySoundDecompressor(FLPlayer* object, uintptr_t decompressor);
int16_t FlashLiteHost_PlayMelody(FLPlayer* object, const void* data, int32_t size, int32_t loops);
void FlashLiteHost_StopMelody(FLPlayer* object);
int32_t FlashLiteHost_IsMelodyOwner(const TFlashLitePlugin* instance);
void FlashLiteHost_PauseMelody();
void FlashLiteHost_ResumeMelody();
// The player is about to go: the output and the melody it owns end with it.
void FlashLiteHost_ReleaseSound(const FLPlayer* object);
void FlashLiteHost_Initialize(int32_t soundLibChoice);
void FlashLiteHost_Finalize();

// ---- Shared objects -------------------------------------------------------------------------

// Report kinds the player hears of its requests.
enum : int32_t {
    kFlashReport_Size = 1,
    kFlashReport_ReadDone = 2,
    kFlashReport_ReadFailed = 3,
    kFlashReport_WriteDone = 4,
    kFlashReport_WriteFailed = 5,
};
int16_t FlashLiteHost_WriteSharedObject(FLPlayer* object, const char* keyText, const char* name, const void* data,
                                        uint32_t size, uint16_t requestId);
int16_t FlashLiteHost_SharedObjectSize(FLPlayer* object, const char* keyText, const char* name, uint16_t requestId);
int16_t FlashLiteHost_ReadSharedObject(FLPlayer* object, const char* keyText, const char* name, void* buffer,
                                       uint32_t length, uint16_t requestId);
int16_t FlashLiteHost_SharedObjectSpace(FLPlayer* object, const char* keyText, int32_t* outFree);
// The instance's storage limit in bytes.
uint32_t FlashLiteHost_SharedObjectLimit(const TFlashLitePlugin* instance);
void FlashLiteHost_SharedObjectFullTimer();
// True while the store-full message is pending or showing.
bool FlashLiteHost_StoreFullPending();

// ---- SaveData of the BREK07-2nd build ----------------------------------------------------------

// One stored entry: copies of the owner key the player passed, of the entry
// name (nil without one) and of the bytes (nil and size 0 without any).
struct TSaveDataEntry {
    char* fKey;
    char* fName;
    uint8_t* fData;
    uint32_t fSize;
};
// The process's one store, a list that grows in place; fStep 0: no fixed
// growth step.
struct TSaveDataStore {
    int32_t fCount;
    int32_t fRoom;
    int32_t fStep;
    TSaveDataEntry* fEntries;
};
// The entries a list of `length` that must grow by one grows by: its fixed
// step when it has one, else an eighth of its length within 4 to 1,024.
int32_t FlashLiteHost_ListGrowth(int32_t length, int32_t step);
// Made with the host services, freed with them (entries and their blocks);
// the store is nil meanwhile.
bool FlashLiteHost_MakeSaveDataStore();
void FlashLiteHost_FreeSaveDataStore();
const TSaveDataStore* FlashLiteHost_SaveDataStore();
// The write (slot 188): 1 when stored, else 0; the player hears 4 or 5.
// The space a write needs is its size and what the key's other entries
// hold (all of them when no name is given); past the instance's allowance
// the quota message is shown, one at a time.
int16_t FlashLiteHost_SaveDataWrite(FLPlayer* object, const char* key, const char* name, const void* data,
                                    uint32_t size, uint16_t requestId);
// The size, read and free-space services over the same store.
int16_t FlashLiteHost_SaveDataSize(FLPlayer* object, const char* key, const char* name, uint16_t requestId);
int16_t FlashLiteHost_SaveDataRead(FLPlayer* object, const char* key, const char* name, void* buffer,
                                   uint32_t length, uint16_t requestId);
int16_t FlashLiteHost_SaveDataSpace(FLPlayer* object, const char* key, int32_t* outFree);
// Every entry of the key goes, with its blocks; how many went.
int32_t FlashLiteHost_SaveDataRemoveKey(const char* key);
// The one-shot timer's procedure that shows the quota message.
void FlashLiteHost_SaveDataQuotaTimer();
