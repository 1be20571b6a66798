// The tone-generator emulation: the register file, FIFOs and events of the
// emulated chip, its four sequencers and four stream channels.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound/modules/synth_module_api.h"
#include "sound/tonelib5zq/emu_codec.h"

inline constexpr int kEmuSequencers = 4;
inline constexpr int kEmuStreams = 4;
inline constexpr int kEmuChannels = 16;
inline constexpr int kEmuNoteSlots = 100;
inline constexpr int kEmuTimers = 8;
inline constexpr int kEmuFifoBytes = 5000;
inline constexpr int kEmuBlockFrames = 128;
inline constexpr int kEmuBufferSamples = 256;
inline constexpr int kEmuBuffers = 10;
// Samples of the wave memory: the 15 address bits of a "DLS Wave" command.
inline constexpr uint32_t kEmuWaveMemory = 32768;
inline constexpr int kEmuDlsBlockBytes = 32;

// Event bits of a sequencer (stream channels use 1, 2, 4 and 8 alike).
enum : uint8_t {
    kEmuEventBusyEnded = 1,
    kEmuEventEmpty = 2,
    kEmuEventLow = 4,
    kEmuEventFull = 8,
    kEmuEventOverflow = 16,
    kEmuEventCallBack = 32,
    kEmuEventState = 128,
};

struct EmuProfile {
    uint8_t number;
    uint8_t identification[8];
    bool overflowEvent;
    uint32_t positionUnit;  // microseconds per position count
    bool longDlsParameter;
    bool stateReport;
    bool immediatePermitted;
    int16_t imageRegister;  // the one register the profile changes in the reset image, or -1
    uint8_t imageValue;
};

struct EmuFifo {
    uint8_t kind;  // 0-3 sequencer, 4-7 stream, 8 immediate
    uint32_t capacity;
    uint32_t count;
    uint32_t threshold;
    int16_t eventRegister;  // -1 when none
    int16_t stateRegister;
    int16_t freeRegister;
    uint8_t data[kEmuFifoBytes];
};

struct EmuNote {
    uint8_t active;
    uint8_t channel;
    uint8_t key;
    int32_t keyShift;
    uint8_t velocity;
    uint32_t remainingGate;  // 0xFFFFFFFF: no gate time
    uint8_t held;
    uint8_t sounding;  // the key after the channel's replace-note table
};

struct EmuSequencer {
    uint8_t state;
    uint8_t previousState;
    uint8_t mode;
    uint8_t phase;
    uint32_t tickLength;  // microseconds
    uint32_t delta;
    uint32_t position;    // microseconds
    uint32_t timeScale;   // percent
    int32_t keyShift;
    uint8_t volume;
    uint8_t keepSettings;
    uint32_t skipCount;
    uint32_t waitStart;
    uint32_t pausedClock;  // the clock at the last pass of a pause
    uint32_t waitLength;
    uint32_t waitPosition;
    uint32_t carry;
    uint8_t rhythm[kEmuChannels];
    uint8_t bank[kEmuChannels];
    uint8_t noteEnable[kEmuChannels];
    uint8_t hold[kEmuChannels];
    uint8_t channelMode[kEmuChannels];
    EmuNote notes[kEmuNoteSlots];
    // Where the data bytes of the last "DLS Wave" go: the next sample
    // address, one byte a sample or two, and a low byte waiting for its high.
    uint32_t waveAddress;
    bool waveBytePerSample;
    bool waveLowPending;
    // "DLS Parameter" voice blocks of the 16 channels as the stream brought
    // them (24 or 32 bytes; length 0: none), and the channels' key tables.
    uint8_t dlsBlock[kEmuChannels][kEmuDlsBlockBytes];
    uint8_t dlsLength[kEmuChannels];
    uint8_t replaceKey[kEmuChannels][128];
    uint8_t prohibitKey[kEmuChannels][16];  // a bit a key
};

struct EmuTimer {
    bool enabled;
    bool fired;
    bool running;
    bool freshStart;
    uint32_t lastTick;
    uint32_t remaining;
    uint32_t period;
    uint32_t periodIncoming;
    uint8_t periodBytes;
    uint8_t configuration;
};

struct EmuStreamChannel {
    uint8_t state;
    uint8_t previousState;
    uint32_t rate;
    uint8_t bitsPerSample;
    bool twoChannel;
    uint8_t leftLevel;
    uint8_t rightLevel;
    uint32_t pendingBytes;  // bytes per side of the pair being decoded
    uint8_t pendingSides;   // bit 0 first side decoded, bit 1 second
    bool pairPending;
    bool rendered;
    EmuDecoder* decoders[2];
};

// What the alternate bank's 3D unit was last sent per slot. The emulated
// tone generator, like the handset's own emulation, plays every source
// unplaced: the blocks are kept and acknowledged, and reach no sound.
struct Emu3DUnit {
    uint8_t level[8][4];
    uint8_t direction[8][4];
    uint32_t blocks;
};

struct Emu {
    uint8_t registers[256];
    uint8_t alternate[240];
    Emu3DUnit threeD;
    bool power;
    uint8_t identificationIndex;
    uint8_t bankA[16];
    uint8_t bankB[16];
    uint8_t streamBank[kEmuStreams][8];
    uint8_t bankC[4];
    const EmuProfile* profile;
    EmuFifo sequencerFifo[kEmuSequencers];
    EmuFifo streamFifo[kEmuStreams];
    EmuFifo immediateFifo;
    EmuTimer timers[kEmuTimers];
    uint8_t timerEnable;
    uint8_t timerFired;
    uint8_t timerPending;
    // Milliseconds; written only by the render callback, read by any thread.
    std::atomic<uint32_t> clock;
    bool immediateMode;
    bool polling;
    bool channelModeSwitch;
    EmuSequencer sequencers[kEmuSequencers];
    EmuStreamChannel streams[kEmuStreams];
    // The synthesizer output (Part of the driver's set-up).
    const SynthModuleAPI* synth;
    SynthInstance instances[kEmuSequencers];
    bool instanceActive[kEmuSequencers];
    // Channels of each instance that were given a wave of the wave memory.
    uint16_t synthWaveChannels[kEmuSequencers];
    int8_t waveMemory[kEmuWaveMemory];
    bool streamActive[kEmuStreams];
    int32_t mix[kEmuBuffers][kEmuBufferSamples];
    int32_t work[kEmuBuffers][kEmuBufferSamples];
    // Sound-output hook for the 3D position records of Emu_Command.
    void (*positionSink)(int32_t identifier, double x, double y, double z);
};

// The one emulated chip of the process.
Emu& EmuState();

// Registers, FIFOs and events.
uint8_t Emu_ReadRegister(uint32_t reg);
void Emu_WriteRegister(uint32_t reg, uint8_t value);
void Emu_WriteFifo(uint32_t port, const uint8_t* bytes, uint32_t length);
int32_t Emu_Poll();
void Emu_SelectProfile(int32_t deviceType);
void Emu_Reset();
int32_t Emu_Command(int32_t type, int32_t code, const uint8_t* data, int32_t value);
void Emu_RaiseEvent(int32_t unit, uint8_t bits);
const EmuProfile& Emu_Profile(int32_t number);

void EmuFifo_Init(EmuFifo& fifo, uint8_t kind);
void EmuFifo_UpdateStatus(EmuFifo& fifo);
uint32_t EmuFifo_Write(EmuFifo& fifo, const uint8_t* bytes, uint32_t length);
void EmuFifo_Consume(EmuFifo& fifo, uint32_t count);
void EmuFifo_Empty(EmuFifo& fifo);

// Sequencers, commands and notes.
void EmuSeq_Init(int32_t n);
void EmuSeq_Control(int32_t n, bool run);
void EmuSeq_Run(int32_t n);
void EmuSeq_RunImmediate(int32_t n);
void EmuSeq_ResetNotes(int32_t n);
void Emu_ImmediateCommand(const uint8_t* bytes, uint32_t length);
void Emu_RenderBlock(int32_t* const* buffers, int32_t frames);
void Emu_SetupSynthOutput(const SynthModuleAPI* synth);
void Emu_ReleaseSynthOutput();

// Stream channels.
void EmuStream_Init(int32_t n);
void EmuStream_Control(int32_t n);
void EmuStream_SetLevels(int32_t n);
