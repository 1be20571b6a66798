// Stream sample codec: 2-bit and 4-bit adaptive differential samples decoded
// to 16 bits, raised to the 32 kHz output rate, with two channel levels.
#pragma once

#include <cstdint>

// The adaptive decoder's state, as the standard's reference decoder keeps it.
struct EmuAdpcmState {
    int32_t yl;
    int16_t yu;
    int16_t dms;
    int16_t dml;
    int16_t ap;
    int16_t a[2];
    int16_t b[6];
    int16_t pk[2];
    int16_t dq[6];
    int16_t sr[2];
    int8_t td;
};

struct EmuBiquad {
    double b0, b1, b2, a1, a2;
};

struct EmuCodec {
    EmuAdpcmState adpcm;
    int32_t type;
    int32_t codeBits;      // 2 or 4
    int32_t repeatFactor;  // 3 (8 kHz), 1 (16 kHz), 0 (32 kHz)
    int32_t filterSelection;
    double filterState[2][4];  // x1, x2, y1, y2 of each section
    uint8_t partialByte;
    int32_t codesLeft;     // codes still in the partial byte
    int32_t repeatCounter;
    int32_t lastSample;
    int32_t leftLevel;     // 0..4095, 4096 unity
    int32_t rightLevel;
    int32_t levelByte;
    int32_t shift;         // 16: none
    bool singleOutput;
};

// Format type of a rate and code width; -1 for a rate without one.
int32_t EmuCodec_FormatType(uint32_t rate, int32_t bitsPerSample);
// Sets the codec up for a format type; false for the refused types.
bool EmuCodec_Init(EmuCodec& codec, int32_t type);
// The next code of the input, least significant bits of each byte first;
// -1 when the input is used up.
int32_t EmuCodec_NextCode(EmuCodec& codec, const uint8_t*& input, uint32_t& remaining);
// Decodes `length` bytes into interleaved stereo 16-bit samples; returns the
// number of frames written (at most `maxFrames`).
int32_t EmuCodec_Decode(EmuCodec& codec, const uint8_t* input, uint32_t length, int16_t* out, int32_t maxFrames);
// One code through the adaptive decoder: the 16-bit sample.
int32_t EmuCodec_DecodeCode(EmuAdpcmState& state, int32_t code, int32_t codeBits);
void EmuCodec_SetLevels(EmuCodec& codec, int32_t left, int32_t right);

// The decoder wrapper a stream channel owns.
struct EmuDecoderSlot {
    uint8_t state;  // 0 free, 1 decoding, 2 decoded
    const uint8_t* input;
    uint32_t length;
    int16_t output[256];
};

struct EmuDecoder {
    uint8_t release;  // 0 in use, 1 release asked, 2 released, 3 owned by a channel, 4 freed
    EmuCodec codec;
    int32_t rate;
    int32_t bits;
    EmuDecoderSlot slots[3];
};

EmuDecoder* EmuDecoder_Create(uint32_t rate, int32_t bits);
bool EmuDecoder_Init(EmuDecoder& decoder, uint32_t rate, int32_t bits);
void EmuDecoder_SetLevels(EmuDecoder& decoder, int32_t left, int32_t right);
// Decodes `count` bytes into bus `bus` of the work buffers (stored, or added
// when `add`); 1 when decoded, 0 when no slot is free or the count is 0.
int32_t EmuDecoder_Decode(EmuDecoder& decoder, const uint8_t* bytes, uint32_t count, int32_t (*work)[256], int32_t bus,
                          bool add);
// Frees what was decoded; a decoder whose release was asked is released.
// True when the decoder itself was freed.
bool EmuDecoder_Destroy(EmuDecoder& decoder);
