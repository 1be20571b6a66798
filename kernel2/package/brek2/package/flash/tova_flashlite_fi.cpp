// The animation player's library interface over the outside player object.
#include "package/brek2/package/flash/tova_flashlite_fi.h"

#include <cstring>
#include <new>

#include "outside/flashlite3/flashlite3.h"

namespace tova2 {

// Drives the outside player object from a single pool that the caller owns: this record sits at
// the pool's start and the 32-bit work frame follows it. FI_CreatePlayer makes both,
// FI_SetFrameBuffer then names the caller's 5-6-5 buffer, and FI_DoPlay steps the player and
// copies a changed work frame there. Stream bytes go the other way: FI_CreateStream gets a first
// buffer from the player, FI_WriteStream fills it and trades it for the next, and FI_StreamNotify
// hands back the rest and ends the stream.
struct FIPlayer {
    FLPlayer* fPlayer;
    const void* fServices;
    uint32_t* fWork;  // the 32-bit frame the player draws, inside the pool
    int32_t fWorkWords;
    uint16_t* fPixels;  // the caller's 5-6-5 frame buffer
    int32_t fWidth, fHeight;
    // The one stream the player reads at a time: the buffer it handed out.
    int32_t fStreamId;
    FLStreamBuffer fBuffer;
    tova_bool fHasBuffer;
    const FLPlayerInterface* Calls() const { return fPlayer->fInterface; }
};

namespace {

// Rounds the record up to a multiple of 16, so the work frame starts at a 16-byte step from the
// pool's start: 100 bytes would become 115 & ~15 = 112.
constexpr size_t kRecordBytes = (sizeof(FIPlayer) + 15) & ~size_t(15);

void TakeBuffer(void* context, uint16_t id, const FLStreamBuffer* buffer)
{
    auto* self = static_cast<FIPlayer*>(context);
    // The id check keeps a buffer meant for another stream from replacing the one in use.
    if (!buffer || int32_t(id) != self->fStreamId) return;
    self->fBuffer = *buffer;
    self->fBuffer.fFilled = 0;
    self->fHasBuffer = tova_true;
}

uint16_t To565(uint32_t rgb)
{
    // Drops the top byte and the low bits of each colour: 0x00FF8040 gives 0xF800 | 0x0400 |
    // 0x0008 = 0xFC08.
    return uint16_t(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
}

void CopyFrame(FIPlayer* self)
{
    if (!self->fPixels) return;
    const int32_t count = self->fWidth * self->fHeight;
    for (int32_t i = 0; i < count; ++i) self->fPixels[i] = To565(self->fWork[i]);
}

// Hands what the player's buffer holds back to it.
void HandBack(FIPlayer* self)
{
    if (!self->fHasBuffer) return;
    FLStreamBuffer full = self->fBuffer;
    // Cleared before the call, since the player may deliver the next buffer through TakeBuffer
    // while fNextBuffer runs; clearing it afterwards would lose that buffer.
    self->fHasBuffer = tova_false;
    FLStreamBuffer* next = self->Calls()->fNextBuffer(self->fPlayer, uint16_t(self->fStreamId), &full);
    if (next) TakeBuffer(self, uint16_t(self->fStreamId), next);
}

}  // namespace

FIPlayer* FI_CreatePlayer(void* pool, int32_t size, int32_t)
{
    // The size floor also keeps the subtraction of kRecordBytes below from going negative.
    if (!pool || size <= kFI_SmallestRefusedPool) return nullptr;
    auto* self = new (pool) FIPlayer{};
    self->fWork = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pool) + kRecordBytes);
    self->fWorkWords = int32_t((size_t(size) - kRecordBytes) / sizeof(uint32_t));
    FLHostServices services{};
    services.fContext = self;
    services.fLoadURLStreamBuffer = TakeBuffer;
    self->fPlayer = FL_CreatePlayer(self->fWork, self->fWorkWords * 4, self, &services, 0);
    return self->fPlayer ? self : nullptr;
}

// Ends the outside player but leaves the pool alone; the record lies in that pool, so the caller
// frees it after this call.
void FI_DestroyPlayer(FIPlayer* player)
{
    if (player && player->fPlayer) player->Calls()->fDestroy(player->fPlayer);
}

int32_t FI_RegisterCallbacks(FIPlayer* player, const void* services, const void* block)
{
    if (!player || !block) return 0;
    uint16_t header[2];
    // Copied out because the block need not be aligned for 16-bit reads.
    std::memcpy(header, block, sizeof header);
    if (header[0] != 1 || header[1] != kFI_CallbackBlockBytes) return 0;
    player->fServices = services;
    return 1;
}

// The outside player plays no device sound: the table is taken as given.
int32_t FI_SetupDeviceSound(FIPlayer* player, int32_t count, const uint32_t* table)
{
    return player && count > 0 && table ? 1 : 0;
}

tova_bool FI_CheckSWFDataBufferValidity(const uint8_t* bytes, int32_t length)
{
    return bytes && length > 0 && FL_ValidateMovie(bytes, length, nullptr) ? tova_true : tova_false;
}

int32_t FI_SetSWFDataBuffer(FIPlayer* player, const uint8_t* bytes, int32_t length, int32_t embedded)
{
    if (!player || !bytes || length <= 0) return 0;
    return player->Calls()->fLoad(player->fPlayer, "", bytes, length, embedded, 1, 0) ? 1 : 0;
}

// The outside call takes left, top, right, bottom, so the middle two change places; coordinates
// are narrowed to 16 bits.
int32_t FI_SetDisplayRect(FIPlayer* player, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    if (!player) return 0;
    return player->Calls()->fSetDisplayRect(player->fPlayer, int16_t(left), int16_t(top), int16_t(right),
                                            int16_t(bottom))
               ? 1
               : 0;
}

int32_t FI_SetFrameBuffer(FIPlayer* player, void* pixels, int32_t width, int32_t height)
{
    // Dividing avoids overflow in width * height: with 17480 words and a height of 100 the widest
    // frame is 174, so 240 is refused.
    if (!player || !pixels || width <= 0 || height <= 0 || width > player->fWorkWords / height) return 0;
    player->fPixels = static_cast<uint16_t*>(pixels);
    player->fWidth = width;
    player->fHeight = height;
    player->Calls()->fSetFrameBuffer(player->fPlayer, player->fWork, width, height, width * 4);
    CopyFrame(player);
    return 1;
}

void FI_SetBackgroundColor(FIPlayer* player, uint8_t red, uint8_t green, uint8_t blue)
{
    if (player) player->Calls()->fSetBackground(player->fPlayer, red, green, blue);
}
void FI_SetQuality(FIPlayer* player, int16_t quality)
{
    if (player) player->Calls()->fSetQuality(player->fPlayer, quality);
}
void FI_SetLooping(FIPlayer* player, int16_t loop)
{
    if (player) player->Calls()->fSetLoop(player->fPlayer, loop);
}
// The player counts frames from 0; the library's callers from 1.
int32_t FI_FrameNumber(FIPlayer* player) { return player ? player->Calls()->fCurrentFrame(player->fPlayer) + 1 : 0; }
int32_t FI_NumberOfFrames(FIPlayer* player) { return player ? player->Calls()->fTotalFrames(player->fPlayer) : 0; }
volatile int16_t* FI_GetInterruptVariable(FIPlayer* player)
{
    return player ? player->Calls()->fInterruptFlag(player->fPlayer) : nullptr;
}
void FI_Stop(FIPlayer* player)
{
    if (player) player->Calls()->fStop(player->fPlayer);
}
void FI_Pause(FIPlayer* player)
{
    if (player) player->Calls()->fPause(player->fPlayer);
}
void FI_Resume(FIPlayer* player)
{
    if (player) player->Calls()->fResume(player->fPlayer);
}

int32_t FI_DoPlay(FIPlayer* player, int32_t mode)
{
    if (!player) return 0;
    const int32_t result = player->Calls()->fStep(player->fPlayer, mode);
    // The low bit marks a new frame, so 1 and 3 copy it and 4 leaves the caller's buffer as it
    // was.
    if (result & 1) CopyFrame(player);
    return result;
}

int32_t FI_OfferKeyPressEvent(FIPlayer* player, int32_t key)
{
    if (!player) return 0;
    const FLKeyRecord record{0, uint16_t(key)};
    player->Calls()->fKey(player->fPlayer, &record, 0);
    return 1;
}

int32_t FI_OfferMouseEvent(FIPlayer* player, int32_t x, int32_t y, int32_t kind)
{
    if (!player) return 0;
    player->Calls()->fPointer(player->fPlayer, x, y, kind);
    return 1;
}

int32_t FI_CreateStream(FIPlayer* player, int32_t id)
{
    if (!player || id <= 0 || id > 0xFFFF) return 0;
    FLStreamBuffer* first = nullptr;
    // Set before the stream opens, because TakeBuffer compares against it if a buffer arrives
    // during fOpenStream.
    player->fStreamId = id;
    player->fHasBuffer = tova_false;
    if (!player->Calls()->fOpenStream(player->fPlayer, uint16_t(id), nullptr, &first) || !first) return 0;
    TakeBuffer(player, uint16_t(id), first);
    return 1;
}

// Stops early when the player has no further buffer: 1000 bytes against one 400-byte buffer return
// 400, and the caller must offer the other 600 again later.
int32_t FI_WriteStream(FIPlayer* player, int32_t id, const uint8_t* bytes, int32_t length)
{
    if (!player || id != player->fStreamId || length < 0 || (length && !bytes)) return -1;
    int32_t taken = 0;
    while (taken < length && player->fHasBuffer) {
        FLStreamBuffer& b = player->fBuffer;
        const uint32_t room = b.fSize - b.fFilled;
        const uint32_t left = uint32_t(length - taken);
        const uint32_t take = left < room ? left : room;
        std::memcpy(b.fAddress + b.fFilled, bytes + taken, take);
        b.fFilled += take;
        taken += int32_t(take);
        // A full buffer must go back here; kept, it would give room 0 and the loop would not
        // advance.
        if (b.fFilled == b.fSize) HandBack(player);
    }
    return taken;
}

int32_t FI_StreamNotify(FIPlayer* player, int32_t id, int32_t status)
{
    if (!player || id != player->fStreamId) return 0;
    // Gives the player the partly filled last buffer before the end is announced, or the tail of
    // the data would be lost to it.
    HandBack(player);
    player->Calls()->fEndStream(player->fPlayer, uint16_t(id), status == kFI_StreamDone ? 1 : 0, status);
    player->fStreamId = 0;
    player->fHasBuffer = tova_false;
    return 1;
}

int32_t FI_SetInputText(FIPlayer* player, const char* text, int32_t length)
{
    if (!player || !text || length <= 0) return 0;
    const FLTextRecord record{text, 1, uint32_t(length)};
    player->Calls()->fInputText(player->fPlayer, &record);
    return 1;
}

FLPlayer* FI_LibraryPlayer(FIPlayer* player) { return player ? player->fPlayer : nullptr; }

}  // namespace tova2
