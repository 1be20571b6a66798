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

struct ComponentInstance;
struct KindDescriptor;

struct Vector3D {
    int16_t x;
    int16_t y;
    int16_t z;
};

// The 3D kind's handler entries (messages 2304 to 2311).
enum : int32_t {
    k3DStart, k3DSetGain, k3DSetSource, k3DSetListener, k3DQueryPolar, k3DQueryGain, k3DQuerySlot, k3DQueryPending
};

struct ThreeDHandler {
    ComponentInstance* own;
    int32_t slot;
    int32_t node;  // 1 source, 2 listener stage
    bool pending;
    int32_t gain;  // percent
    Vector3D source;
    Vector3D listener;
    Polar3D polar;
    int32_t operation[3];
};

const KindDescriptor* ThreeD_Descriptor();
