// 3D sound handler arithmetic: positions turned into distance, azimuth and
// elevation in the integer forms the device is programmed with.
#pragma once

#include <cstdint>

struct Polar3D {
    int32_t distance;
    int32_t azimuth;    // degrees
    int32_t elevation;  // degrees
};

uint32_t ThreeD_Isqrt(uint32_t value);
// atan2(a, b) in whole degrees.
int32_t ThreeD_Atan2(int32_t a, int32_t b);
Polar3D ThreeD_ToPolar(int16_t x, int16_t y, int16_t z);

// value x sin(angle), the angle in degrees folded into -90..90.
int32_t ThreeD_SineScale(int32_t value, int32_t angle);

// The level (0..255) a source is given at `distance` (larger distances
// count as 1280) with the instance's gain byte; `nearField` is the device
// class's flag that holds sources closer than 10 at full level.
int32_t ThreeD_DistanceGain(int32_t distance, int32_t gainByte, bool nearField);
// The gain byte of a gain in percent: 100 is full scale, 255.
int32_t ThreeD_GainByte(int32_t percent);

struct ComponentInstance;
struct KindDescriptor;

struct Vector3D {
    int16_t x;
    int16_t y;
    int16_t z;
};

// The 3D kind's handler entries (messages 2304 to 2311): 1 the gain
// (percent), 2 and 3 the source and listener positions, 4 the state,
// 5 the time scale of movements (percent, 1..10000), 6 the commit of a
// source's pending movement, 7 a channel attached or detached.
enum : int32_t {
    k3DStart, k3DSetGain, k3DSetSource, k3DSetListener, k3DQuery, k3DTimeScale, k3DCommit, k3DChannel
};

// A position as the 3D node's records carry it: mode 0 is polar {distance
// (unsigned), azimuth, elevation}, any other mode cartesian {x, y, z}. A
// source's position with a duration is a movement over that time, pending
// until the source commits it; without one it is taken at once.
struct ThreeDPosition {
    int32_t mode;
    int16_t at[3];
    int32_t durationMs;
};

inline constexpr int32_t kThreeDMinTimeScale = 1;
inline constexpr int32_t kThreeDMaxTimeScale = 10000;

// What a source carries: tone channels 0-15, sample channels 16-31 and the
// melody's extra voices from 32.
inline constexpr int32_t k3DSampleChannels = 16;
inline constexpr int32_t k3DExtraVoices = 32;
struct ThreeDChannel {
    int32_t channel;
    int32_t attach;  // 0 detaches
};

// A listener or source: its vector and the distance and angles derived
// from it.
struct ThreeDRecord {
    int16_t x;
    int16_t y;
    int16_t z;
    Polar3D polar;
};

// A movement: where to and over how long.
struct ThreeDMovement {
    bool set;
    ThreeDRecord to;
    int32_t durationMs;
};

// What entry 4 answers.
struct ThreeDState {
    Polar3D polar;  // the source as the listener hears it
    int32_t gain;
    int32_t slot;
    bool pending;
    int32_t timeScale;
    uint64_t channels;
    ThreeDMovement queued;  // waiting for the commit
    ThreeDMovement moving;  // the last committed, its time scaled
};

struct ThreeDHandler {
    ComponentInstance* own;
    ComponentInstance* player;  // the parent player instance
    int32_t slot;
    int32_t node;         // 1 source, 2 listener stage
    int32_t deviceClass;  // 0..5 from the revision register
    uint8_t playerHandle;
    bool busy;  // while the device is being programmed
    bool pending;
    int32_t gain;  // percent
    ThreeDRecord listener;
    ThreeDRecord source;
    Polar3D polar;         // the source as the listener hears it
    int32_t distanceGain;  // what the device was last given
    int32_t operation[3];
    int32_t timeScale;  // percent
    uint64_t channels;
    ThreeDMovement queued;
    ThreeDMovement moving;
};

// The device's 3D unit as one revision class lays it out in the alternate
// bank: slot s has its address register at first + stride * s and its two
// data ports (level, then direction) right after it; the status register's
// bits 0-1 are busy and bits 4-5 move on with every block the unit takes.
struct ThreeDRegisterMap {
    uint8_t first;
    uint8_t stride;
    uint8_t status;
    bool nearField;
};
inline constexpr int32_t kThreeDClasses = 6;
inline constexpr int32_t kThreeDUnitSlots = 8;
inline constexpr int32_t kThreeDLevelBlock = 2;      // distance gain, gain byte
inline constexpr int32_t kThreeDDirectionBlock = 3;  // azimuth (high, low), elevation
// What a slot's address register is set to.
inline constexpr uint8_t kThreeDUnitIdle = 0x00;
inline constexpr uint8_t kThreeDUnitPlaced = 0x01;

// The class of a revision register value (5 for anything newer).
int32_t ThreeD_DeviceClass(uint8_t revisionRegister);
const ThreeDRegisterMap& ThreeD_RegisterMap(int32_t deviceClass);

// The kind's name and the synthesizer types it serves.
struct ThreeDNameBlock {
    const char* name;
    const char* synthTypes[4];
};
const ThreeDNameBlock& ThreeD_NameBlock();

const KindDescriptor* ThreeD_Descriptor();

// Programs every open instance's slot into the device's 3D unit again, as
// after a chip reset, which clears the unit.
void ThreeD_Reinitialise();
