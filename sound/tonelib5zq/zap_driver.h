// Tone-generator driver selection, module loading and the sound output.
#pragma once

#include <cstdint>

// The operations of a tone-generator driver; an empty slot does nothing and
// answers 0.
struct ZapDriverOps {
    int32_t (*initialise)(int32_t chipType, int32_t interruptPeriod);                        // 0
    void (*terminate)();                                                                     // 1
    void (*open)();                                                                          // 2
    int32_t (*control)(int32_t command, int32_t value, int32_t extra);                       // 3
    int32_t (*interruptPending)();                                                           // 4
    uint8_t (*readRegister)(uint32_t reg);                                                   // 5
    void (*writeRegister)(uint32_t reg, uint8_t value);                                      // 6
    void* unused7[5];                                                                        // 7-11
    void (*writeRun)(uint32_t reg, const uint8_t* data, uint32_t length);                    // 12
    int32_t (*deviceControl)(int32_t type, int32_t code, const uint8_t* data, int32_t value);  // 13
    void* unused14[2];                                                                       // 14, 15
};
static_assert(sizeof(ZapDriverOps) == 16 * sizeof(void*));

struct ZapDriverEntry {
    const ZapDriverOps* plain;      // without emulation
    const ZapDriverOps* emulation;  // with emulation
    int32_t chipType;
    const char* name;
};

// The library's one driver: the emulated chip.
extern const ZapDriverEntry kZapDriverTable[1];

// The output parameters of the first player, in the open record's order.
struct ZapOutputParameters {
    int32_t deviceKey;
    int32_t location;
    int32_t delayMs;
    float gainA;
    float gainB;
};

// Selects entry `index` of `table` and initialises it; 1 on success. A
// driver that refuses to initialise is reported by a message box and the
// selection fails (the host process goes on).
int32_t zap_DriverSelect(const ZapDriverEntry* table, int32_t index, int32_t interruptPeriod, bool emulation);

// Calls through the selected driver.
uint8_t zap_DriverRead(uint32_t reg);
void zap_DriverWrite(uint32_t reg, uint8_t value);
void zap_DriverWriteRun(uint32_t reg, const uint8_t* data, uint32_t length);
int32_t zap_DriverDeviceControl(int32_t type, int32_t code, const uint8_t* data, int32_t value);
int32_t zap_DriverInterruptPending();
int32_t zap_DriverControl(int32_t command, int32_t value, int32_t extra);

int32_t zap_EmuInit(const char* configurationFolder);
int32_t zap_EmuQuit();
// Opens the sound output stream with the first player's parameters.
void zap_EmuOpenOutput(const ZapOutputParameters& parameters);
void zap_EmuCloseOutput();
// True when both modules are bound and the synthesizer output is set up.
bool zap_EmuOutputReady();
// The last result of a sound-output call, stored and not acted on.
int32_t zap_EmuLastSinkResult();

inline constexpr int32_t kZapBlockLength = 512;  // frames per mixing call
inline constexpr int32_t kZapSampleRate = 32000;
inline constexpr uint32_t kZapModulePathBytes = 256;
