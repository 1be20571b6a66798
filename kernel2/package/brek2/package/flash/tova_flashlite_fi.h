// The animation player's library interface as the second-line kernel links
// it: the "FI_" operations over the one player object of the outside
// library (outside/flashlite3), so both code lines drive the same player.
//
// The player keeps its own record at the start of the pool it is given and
// draws into a 32-bit work frame taken from the rest of the pool; each
// advanced frame is copied into the caller's 16-bit 5-6-5 frame buffer, so a
// caller's buffer is never written past its own size.
#pragma once

#include <cstdint>

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct FIPlayer;
}  // namespace tova2
struct FLPlayer;
namespace tova2 {

// The bytes of the zero-filled block FI_RegisterCallbacks takes: its first
// two 16-bit words are 1 and the block's size.
inline constexpr int32_t kFI_CallbackBlockBytes = 148;
// Pools up to this size are refused.
inline constexpr int32_t kFI_SmallestRefusedPool = 65535;
// Statuses of FI_StreamNotify.
inline constexpr int32_t kFI_StreamDone = 200;
inline constexpr int32_t kFI_StreamFailed = 202;
// Pointer kinds of FI_OfferMouseEvent.
enum : int32_t { kFI_MouseDown = 32, kFI_MouseUp = 33, kFI_MouseMove = 34 };

// A player over the pool, nil when the pool is too small or the library
// cannot make one; the pool stays the caller's.
FIPlayer* FI_CreatePlayer(void* pool, int32_t size, int32_t mode);
void FI_DestroyPlayer(FIPlayer* player);
// 1 when the services and the block are taken (the block's header must
// name version 1 and its own size).
int32_t FI_RegisterCallbacks(FIPlayer* player, const void* services, const void* block);
int32_t FI_SetupDeviceSound(FIPlayer* player, int32_t count, const uint32_t* table);

// 1 when the player accepts a movie beginning with these bytes.
tova_bool FI_CheckSWFDataBufferValidity(const uint8_t* bytes, int32_t length);
int32_t FI_SetSWFDataBuffer(FIPlayer* player, const uint8_t* bytes, int32_t length, int32_t embedded);
int32_t FI_SetDisplayRect(FIPlayer* player, int32_t left, int32_t right, int32_t top, int32_t bottom);
// 0 when the work frame of that size does not fit the pool.
int32_t FI_SetFrameBuffer(FIPlayer* player, void* pixels, int32_t width, int32_t height);
void FI_SetBackgroundColor(FIPlayer* player, uint8_t red, uint8_t green, uint8_t blue);
void FI_SetQuality(FIPlayer* player, int16_t quality);
void FI_SetLooping(FIPlayer* player, int16_t loop);
int32_t FI_FrameNumber(FIPlayer* player);
int32_t FI_NumberOfFrames(FIPlayer* player);
volatile int16_t* FI_GetInterruptVariable(FIPlayer* player);
void FI_Stop(FIPlayer* player);
void FI_Pause(FIPlayer* player);
void FI_Resume(FIPlayer* player);
// 1 a new frame was drawn, 0 nothing changed, 4 no frame to show yet.
int32_t FI_DoPlay(FIPlayer* player, int32_t mode);
int32_t FI_OfferKeyPressEvent(FIPlayer* player, int32_t key);
int32_t FI_OfferMouseEvent(FIPlayer* player, int32_t x, int32_t y, int32_t kind);
// Streams the player asked for by id: opened, fed and ended with a status.
int32_t FI_CreateStream(FIPlayer* player, int32_t id);
// The bytes taken (the player takes more once it hands out its next
// buffer, at a later FI_DoPlay), -1 for a stream it does not read.
int32_t FI_WriteStream(FIPlayer* player, int32_t id, const uint8_t* bytes, int32_t length);
int32_t FI_StreamNotify(FIPlayer* player, int32_t id, int32_t status);
int32_t FI_SetInputText(FIPlayer* player, const char* text, int32_t length);
// The outside library's player object under the interface, for what a
// tool asks of that library beside it.
FLPlayer* FI_LibraryPlayer(FIPlayer* player);

}  // namespace tova2
