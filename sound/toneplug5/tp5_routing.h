// toneplug5's routing: the melody engine's events of one engine part
// carried to the synthesizer module and the audio module that part owns.
#pragma once

#include <cstdint>

#include "sound/modules/synth_module_api.h"
#include "sound/modules/toneplug5_api.h"
#include "sound/modules/zaudio_api.h"
#include "sound/tonelib5/tl5_audio3d.h"

namespace tp5 {

inline constexpr uint8_t kNoBendRange = 255;
inline constexpr int kRhythmChannel = 9;

struct ChannelDefaults {
    uint8_t volume, pan, bendRange;
    int16_t bend;  // 14-bit
    uint8_t modulation, bankMsb, bankLsb, program;
};

struct PartDefaults {
    ChannelDefaults normal, rhythm;
};

// The header of an audio-data record.
struct AudioHeader {
    int32_t rateKHz, bits, channels, flag;
};

class PartRouting {
public:
    PartRouting(const SynthModuleAPI* synth, SynthInstance synthHandle, const zaudio_api* audio, ZAudioObject audioHandle,
                int32_t part)
        : synth_(synth), sh_(synthHandle), audio_(audio), ah_(audioHandle), part_(part)
    {
    }

    // Engine ports open and close the part in both modules.
    void OpenPort();
    void ClosePort();
    // Each time data are set: the channel pairs (none: left as they are),
    // every channel on bus 0, no hold.
    void SetUp(const int32_t (*channelPairs)[2], int32_t sources3d, int32_t first3dBus, uint8_t bus3d, int32_t distance3d);
    void Reset(const PartDefaults& defaults);
    void Stop(int32_t argument, const PartDefaults& defaults);

    void NoteOn(int32_t channel, int32_t key, int32_t velocity);
    void NoteOff(int32_t channel, int32_t key);
    void Program(int32_t channel, int32_t msb, int32_t lsb, int32_t program, int32_t flag);
    void Control(int32_t channel, int32_t number, int32_t value);
    void Pressure(int32_t channel, int32_t value);
    void PitchBend(int32_t channel, int32_t value);
    void BendRange(int32_t channel, int32_t value);
    void FineTuning(int32_t channel, int32_t value);
    void CoarseTuning(int32_t channel, int32_t value);
    void SetPendingBendRange(int32_t channel, uint8_t value) { pendingBend_[channel & 15] = value; }
    void MasterVolume(int32_t msb);
    void MasterBalance(int32_t msb);
    void MasterCoarseTuning(int32_t value);
    void MasterFineTuning(int32_t lsb, int32_t msb);
    void ChannelRecord(int32_t kind, int32_t channel, int32_t value);
    void SystemExclusive(const uint8_t* data, int32_t length);

    // Routes a synthesizer or audio channel to 3D source s; 31 sends it
    // back to the dry bus.
    void RouteSynthTo3D(int32_t channel, int32_t source);
    void RouteAudioTo3D(int32_t channel, int32_t source);
    // Audio-data events 0x80..0x83: the data go to slot `slot`; returns the
    // duration in milliseconds.
    int32_t AudioData(int32_t event, int32_t slot, const AudioHeader& header, const uint8_t* data, int32_t length,
                      int32_t flags);
    void AudioStart(int32_t channel, int32_t slot, int32_t velocity, int32_t durationMs);
    void AudioStop(int32_t channel, int32_t slot);
    void AudioVolume(int32_t channel, int32_t value);
    void AudioPan(int32_t channel, int32_t value);
    void SetTempo(int32_t percent);
    // Channels in mode 1 whose flag is clear keep their pitch; the audio
    // stops under any transposition.
    void SetTransposition(int32_t semitones);
    void SetMuted(bool muted) { muted_ = muted; }
    void SetSync(const PluginEventRecord* events, const PluginSyncRecord* sync);
    void SetVersion(uint32_t word) { version_ = word; }
    void SetSeeking(bool seeking) { seeking_ = seeking; }

    // Events of the melody's own audio tracks that carry bytes (keys 0 to 3,
    // 0x104 to 0x106, 0x109, 0x400 to 0x402 and 0x407) and those that carry a range a .. b (keys 4 to
    // 7, 0x100 to 0x103 and 0x403 to 0x406). Both are ignored while seeking.
    void TrackEvent(int32_t key, const uint8_t* bytes, int32_t length);
    void RangeEvent(int32_t key, int32_t a, int32_t b);

    // The engine's 3D event in its own units, as the player receives it.
    [[nodiscard]] tl5::Event3DRecord Event3D(int32_t source, int32_t timeMs, int32_t distance, int32_t azimuth,
                                             int32_t elevation) const;

    [[nodiscard]] uint8_t synthBus(int c) const { return synthBus_[c]; }
    [[nodiscard]] uint8_t audioBus(int c) const { return audioBus_[c]; }

private:
    void SendMaster();
    void ToBus0();
    void Defaults(int32_t channel, const ChannelDefaults& d);
    void AudioBlock(const uint8_t* bytes, int32_t length);

    const SynthModuleAPI* synth_;
    SynthInstance sh_;
    const zaudio_api* audio_;
    ZAudioObject ah_;
    int32_t part_;
    bool muted_ = false;
    uint8_t pendingBend_[16] = {kNoBendRange, kNoBendRange, kNoBendRange, kNoBendRange, kNoBendRange, kNoBendRange,
                                kNoBendRange, kNoBendRange, kNoBendRange, kNoBendRange, kNoBendRange, kNoBendRange,
                                kNoBendRange, kNoBendRange, kNoBendRange, kNoBendRange};
    int32_t masterVolume_ = 127, masterPan_ = 64, volumeFactor_ = 127, panOffset_ = 64;
    uint8_t synthBus_[16] = {}, audioBus_[16] = {};
    int32_t sources3d_ = 0, first3dBus_ = 2, distance3d_ = 128;
    uint8_t bus3d_ = 255;
    int32_t transposition_ = 0, tempo_ = 100;
    uint32_t version_ = 0;
    bool seeking_ = false;
    bool channelFlags_[16] = {};
    uint8_t channelModes_[16] = {};
    PluginEventRecord events_{};
    PluginSyncRecord sync_{};
    bool syncSet_ = false;
};

}  // namespace tp5
