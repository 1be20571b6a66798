// Tone-generator register access: the driver layer over the selected
// driver, channel operations and the interrupt service.
#pragma once

#include <cstdint>

// What the layer knows of the chip, read at initialisation and reset.
struct ZapChipProfile {
    int32_t sequencerChannels;
    int32_t streamChannels;
    int32_t timers;
    int32_t variant;  // 0..3: the output-format table
    int32_t timerMode;
    int32_t tickUnit;  // position count × tick unit / 10 = milliseconds
    bool positionFlag;
    bool parameterMessages;
    bool evenStreamCounts;
    uint32_t addressBase[2];
};

struct ZapFifoTracker {
    uint16_t wraps;
    uint8_t last;
};

// A caller's ring buffer: bytes from `readOffset`, wrapping at `size`.
struct ZapRing {
    const uint8_t* base;
    uint32_t size;
    uint32_t readOffset;
    uint32_t available;
};

// The stream-channel record whose five bits form the control register.
struct ZapStreamFormat {
    uint8_t twoBitCodes;  // bit 0
    uint8_t rateCode;     // bits 1-2
    uint8_t twoChannel;   // bit 3
    uint8_t state;        // bits 4-5
    bool sixteenBit;
};

struct ZapResetRecord {
    uint8_t written;
    int8_t chipId;
    uint8_t readBack;
};

// An engine interrupt event (class, code, channel).
using ZapRaiseProc = void (*)(void* user, int32_t eventClass, int32_t code, int32_t channel);

void zap_RegisterInit(const ZapChipProfile& profile);
const ZapChipProfile& zap_RegisterProfile();
int8_t zap_ChipId();
// The device revision: identification bytes 0 and 3 (0xC634 for the
// newest device); the identification index is left at 0.
uint16_t zap_DeviceRevision();

uint8_t zap_Read(uint32_t reg);
void zap_Write(uint32_t reg, uint8_t value);
void zap_WriteRun(uint32_t reg, const uint8_t* data, uint32_t length);
void zap_DeviceControl(int32_t type, int32_t code, const uint8_t* data, int32_t value);

uint32_t zap_SeqFeedFifo(int32_t channel, ZapRing& ring);
void zap_SeqStart(int32_t channel);
void zap_SeqControl(int32_t channel, bool enable, bool bit5, bool bit6);
void zap_SeqSetBit5(int32_t channel, bool on);
void zap_SeqSetBit6(int32_t channel, bool on);
void zap_SeqRate(int32_t channel, int32_t rate);
void zap_SeqSendSetup(int32_t channel);
bool zap_SeqBusy(int32_t channel);
bool zap_SeqIdle(int32_t channel);
int32_t zap_SeqMode(int32_t channel);
int32_t zap_SeqControlMode(int32_t channel);
uint32_t zap_SeqPosition(int32_t channel, bool* flag);
uint32_t zap_SeqCounter(int32_t channel);

void zap_StreamStart(int32_t channel);
void zap_StreamControl(int32_t channel, const ZapStreamFormat& format);
void zap_StreamStop(int32_t channel);
uint32_t zap_StreamFeedFifo(int32_t channel, ZapRing& ring, bool sixteenBit);
bool zap_StreamBusy(int32_t channel);
bool zap_StreamReady(int32_t channel);

bool zap_ImmediateWrite(const uint8_t* data, uint32_t length);
int8_t zap_ReadChipId();
ZapResetRecord zap_ResetRecord(uint8_t value);
int32_t zap_Revision();
int32_t zap_Bank();
void zap_SelectBank(int32_t bank);
void zap_ProgramTimer(uint32_t clock, uint32_t period, uint32_t divider);
void zap_ChipReset();
void zap_HoldReset();
bool zap_OutputFormat(int32_t format, uint8_t rateCode);
void zap_ConfigBit5(bool on);
void zap_ConfigLowBits(uint8_t bits);
void zap_LoadParameterBlock(const uint8_t* block, int32_t mode);

// Services the chip's interrupts for at most 1000 rounds; returns the
// number of rounds that found something pending.
int32_t zap_InterruptService(ZapRaiseProc raise, void* user);
