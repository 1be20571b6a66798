// Host layer: the player's sound output (one owner at a time, a ring of 16
// buffers), the sound decompressor library and the melody services.
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "application/win32/sk3atx/flash/sk3atx_FlashHost.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "outside/flashlite3/flashlite3.h"
#include "package/brek/tova_browser_brek.h"
#include "package/tova/package/libfl3/flash_plugin.h"
#include "platform/loop/loop.h"
#include "platform/sound/wave_out.h"
#include "platform/sys/library.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr int32_t kChannelSelector = 2;  // stereo
constexpr int32_t kBitSelector = 2;      // 16 bits
constexpr int32_t kCloseRetries = 50;

// One output per kernel. The device is an id that changes with every open,
// so that completions of a closed device are known as such.
struct TFlashAudioOut {
    uintptr_t fDevice;
    FLPlayer* fOwner;
    uint8_t* fBuffers[kFlashSound_Buffers];
    int32_t fAllocated;
    int32_t fRing;
    int32_t fBufferBytes;
    int32_t fBytesPerFrame;
    uintptr_t fLastDevice;
};
TFlashAudioOut gAudio{};
std::unique_ptr<plat::WaveOut> gWaveOut;

// The library is loaded once for every decompressor made with it, as a load
// by name counts on the desktop: it goes when the last of them ends.
struct TFlashDecompressor {
    plat::Library fLibrary;
    int32_t fLoads = 0;
    uintptr_t (*fCreate)(uint32_t, uint32_t) = nullptr;
    int32_t (*fDecompress)(uintptr_t, uintptr_t, uintptr_t) = nullptr;
    int32_t (*fSetup)(uintptr_t, uint32_t) = nullptr;
    int32_t (*fDestroy)(uintptr_t) = nullptr;
};
TFlashDecompressor gDecompressor;

FLPlayer* gMelodyOwner = nullptr;
// The melody the host's pause stopped, and only it, plays on at the resume:
// one that had ended meanwhile stays ended.
bool gMelodyPaused = false;

TFlashLitePlugin* InstanceOf(const FLPlayer* object)
{
    return object ? static_cast<TFlashLitePlugin*>(object->fInstance) : nullptr;
}

int32_t DisplayMode()
{
    const CBrowserWnd* wnd = GetBrowserWnd();
    return wnd ? wnd->fTerminal.fFlashDispMode : 1;
}

// The output's thread: the buffer's completion goes to the browser window
// as the desktop's device posts it, and is handled on the UI thread.
void OnPlayed(void* user, int32_t index)
{
    const CBrowserWnd* wnd = GetBrowserWnd();
    if (wnd && wnd->fWindow)
        (void)plat::MessagePost(wnd->fWindow, plat::msg::WaveOutDone, reinterpret_cast<uintptr_t>(user), index);
}

void CloseAudioOut()
{
    if (gWaveOut) {
        gWaveOut->reset();
        // A buffer the device still plays is waited for, a millisecond at a time.
        for (int32_t i = 0; i < kFlashSound_Buffers; ++i)
            for (int32_t tries = 0; tries < kCloseRetries && gWaveOut->playing(i); ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gWaveOut.reset();
    }
    gAudio.fDevice = 0;
    for (uint8_t*& buffer : gAudio.fBuffers) {
        if (buffer) tova_std_memory_free(buffer);
        buffer = nullptr;
    }
    gAudio.fAllocated = 0;
}

bool OpenAudioOut(int32_t rateIndex)
{
    const uint32_t formats = plat::WaveOutFormats();
    if (gAudio.fOwner) return true;
    // The device must play the format it is opened with: 22.05 kHz stereo at 16 bits.
    if (!(formats & plat::kWaveFormat_22kStereo16)) {
        (void)CBrowserWnd_NotifyShowMessageBox("can't set proper wave format", "FlashLite", 0);
        return false;
    }
    const int32_t channels = kChannelSelector == 1 ? 1 : 2;
    gAudio.fBytesPerFrame = (kBitSelector == 1 ? 1 : 2) * channels;
    gAudio.fBufferBytes = FlashLiteHost_SoundBufferBytes(rateIndex, gAudio.fBytesPerFrame);
    gAudio.fRing = 0;
    for (uint8_t*& buffer : gAudio.fBuffers) {
        buffer = static_cast<uint8_t*>(tova_std_memory_alloc(gAudio.fBufferBytes));
        if (!buffer) {
            CloseAudioOut();
            return false;
        }
        ++gAudio.fAllocated;
    }
    const uintptr_t device = ++gAudio.fLastDevice;
    gWaveOut = plat::OpenWaveOut(FlashLiteHost_SoundRate(rateIndex), channels, OnPlayed,
                                 reinterpret_cast<void*>(device));
    if (!gWaveOut) {
        CloseAudioOut();
        return false;
    }
    gAudio.fDevice = device;
    return true;
}

}  // namespace

int32_t FlashLiteHost_SoundRate(int32_t rateIndex)
{
    constexpr int32_t kRates[] = {0, 5512, 11025, 22050, 44100, 8000, 16000};
    return rateIndex >= 1 && rateIndex <= 6 ? kRates[rateIndex] : 0;
}

int32_t FlashLiteHost_SoundBufferBytes(int32_t rateIndex, int32_t bytesPerFrame)
{
    switch (rateIndex) {
    case 1:
    case 5: return bytesPerFrame * 512;
    case 2:
    case 6: return bytesPerFrame * 1024;
    case 3: return bytesPerFrame * 2048;
    default: return bytesPerFrame * 4096;
    }
}

int16_t FlashLiteHost_OpenSound(FLPlayer* object)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!instance || TFlashLitePlugin_PlayerState(instance) == TOVA_FLASHLITE_STATE_READY) return 0;
    if (gAudio.fOwner || !OpenAudioOut(kFlashSound_RateIndex)) return 0;
    gAudio.fOwner = object;
    return 1;
}

int16_t FlashLiteHost_WriteSound(FLPlayer* object, const void* data)
{
    if (!object || !data || object != gAudio.fOwner || !gWaveOut) return 0;
    const int32_t at = gAudio.fRing;
    std::memcpy(gAudio.fBuffers[at], data, size_t(gAudio.fBufferBytes));
    if (!gWaveOut->write(at, gAudio.fBuffers[at], size_t(gAudio.fBufferBytes))) return 0;
    gAudio.fRing = (at + 1) % kFlashSound_Buffers;
    return 1;
}

int32_t FlashLiteHost_SoundRingPosition() { return gAudio.fRing; }

void FlashLiteHost_OnAudioBufferDone(uintptr_t device, intptr_t buffer)
{
    if (!device || buffer < 0 || buffer >= kFlashSound_Buffers || !gAudio.fOwner || device != gAudio.fDevice) return;
    TFlashLitePlugin* owner = InstanceOf(gAudio.fOwner);
    if (!owner) return;
    if (gWaveOut && gWaveOut->playing(int32_t(buffer)))
        TFlashLitePlugin_NotifySoundBufferError(owner);
    else
        TFlashLitePlugin_NotifySoundBufferDone(owner);
}

int16_t FlashLiteHost_CloseSound(FLPlayer* object)
{
    if (!object) return 0;
    // Another movie's output plays on: only its owner closes it.
    if (gAudio.fOwner && object != gAudio.fOwner) return 1;
    CloseAudioOut();
    gAudio.fOwner = nullptr;
    return 1;
}

namespace {

// The library is loaded by name on every create; without it each entry is missing.
void LoadSoundDecompressor()
{
    if (gDecompressor.fLibrary.loaded()) {
        ++gDecompressor.fLoads;
        return;
    }
    gDecompressor = TFlashDecompressor{};
    if (!gDecompressor.fLibrary.load("flashsnddec.dll")) return;
    gDecompressor.fLoads = 1;
    const plat::Library& l = gDecompressor.fLibrary;
    gDecompressor.fCreate = l.function<uintptr_t (*)(uint32_t, uint32_t)>("DI_CreateSoundDecompressor");
    gDecompressor.fDecompress = l.function<int32_t (*)(uintptr_t, uintptr_t, uintptr_t)>("DI_DecompressSound");
    gDecompressor.fSetup = l.function<int32_t (*)(uintptr_t, uint32_t)>("DI_SetupSoundDecompressor");
    gDecompressor.fDestroy = l.function<int32_t (*)(uintptr_t)>("DI_DestroySoundDecompressor");
}

// One load let go; the library and its entries go with the last.
bool ReleaseSoundDecompressor()
{
    if (gDecompressor.fLoads > 1) {
        --gDecompressor.fLoads;
        return true;
    }
    const bool released = gDecompressor.fLibrary.unload();
    gDecompressor = TFlashDecompressor{};
    return released;
}

}  // namespace

uintptr_t FlashLiteHost_CreateSoundDecompressor(FLPlayer* object, uint32_t a, uint32_t b)
{
    if (!object || !a) return 0;
    LoadSoundDecompressor();
    const uintptr_t made = gDecompressor.fCreate ? gDecompressor.fCreate(a, b) : 0;
    // No decompressor is ever destroyed: its load is let go at once.
    if (!made && gDecompressor.fLoads > 0) (void)ReleaseSoundDecompressor();
    return made;
}

int32_t FlashLiteHost_SetupSoundDecompressor(FLPlayer* object, uintptr_t decompressor, uint32_t value)
{
    if (!object || !decompressor || !gDecompressor.fSetup) return 0;
    return gDecompressor.fSetup(decompressor, value);
}

int32_t FlashLiteHost_DecompressSound(FLPlayer* object, uintptr_t decompressor, uintptr_t value, uintptr_t other)
{
    if (!object || !decompressor || !value || !gDecompressor.fDecompress) return -1;
    return gDecompressor.fDecompress(decompressor, value, other);
}

int32_t FlashLiteHost_DestroySoundDecompressor(FLPlayer* object, uintptr_t decompressor)
{
    if (!object || !decompressor) return 0;
    if (gDecompressor.fDestroy) (void)gDecompressor.fDestroy(decompressor);
    return ReleaseSoundDecompressor() ? 1 : 0;
}

int16_t FlashLiteHost_PlayMelody(FLPlayer* object, const void* data, int32_t size, int32_t loops)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!instance) return 0;
    const int32_t mode = DisplayMode();
    if (mode == 2 || mode == 3) {
        TFlashLitePlugin_NotifyDeviceSoundStatus(instance, 2);
        return 1;
    }
    gMelodyPaused = false;
    if (!SoundLib_PlayMelody(data, size, loops)) return 0;
    gMelodyOwner = object;
    TFlashLitePlugin_NotifyDeviceSoundStatus(instance, 0);
    return 1;
}

void FlashLiteHost_StopMelody(FLPlayer*)
{
    const int32_t mode = DisplayMode();
    if (mode == 2 || mode == 3) return;
    SoundLib_StopPlayer();
    gMelodyOwner = nullptr;
    gMelodyPaused = false;
}

int32_t FlashLiteHost_IsMelodyOwner(const TFlashLitePlugin* instance)
{
    return gMelodyOwner && instance && InstanceOf(gMelodyOwner) == instance ? 1 : 0;
}

void FlashLiteHost_PauseMelody()
{
    if (SoundLib_PausePlayer()) gMelodyPaused = true;
}

void FlashLiteHost_ResumeMelody()
{
    if (!gMelodyPaused) return;
    gMelodyPaused = false;
    SoundLib_ResumePlayer(1);
}

void FlashLiteHost_ReleaseSound(const FLPlayer* object)
{
    if (!object) return;
    // A player that goes without closing its output or stopping its melody
    // leaves neither to a pointer it no longer backs: its sound ends with it.
    if (object == gAudio.fOwner) {
        CloseAudioOut();
        gAudio.fOwner = nullptr;
    }
    if (object == gMelodyOwner) {
        SoundLib_StopPlayer();
        gMelodyOwner = nullptr;
        gMelodyPaused = false;
    }
}

void FlashLiteHost_Initialize(int32_t soundLibChoice) { (void)SoundLib_Load(soundLibChoice); }

void FlashLiteHost_Finalize()
{
    SoundLib_StopPlayer();
    SoundLib_Unload();
    gMelodyOwner = nullptr;
    gMelodyPaused = false;
    CloseAudioOut();
    gAudio.fOwner = nullptr;
}
