// The plug-in's routing bound into the melody engine: every engine its
// port makes carries its ports' messages through one part routing each to
// the synthesizer and, when the ini file names one, the audio module.
#pragma once

#include <cstdint>
#include <memory>

#include "sound/modules/zaudio_api.h"
#include "sound/tonelib5zq/port_engine.h"
#include "sound/toneplug5/tp5_routing.h"

namespace tp5 {

class EngineRouter final : public PortRouter {
public:
    // `audio` may be none: the parts then have no audio to route.
    EngineRouter(PortEngine& engine, const zaudio_api* audio);
    ~EngineRouter() override;
    EngineRouter(const EngineRouter&) = delete;
    EngineRouter& operator=(const EngineRouter&) = delete;

    void NoteOn(int32_t port, int32_t channel, int32_t key, int32_t velocity) override;
    void NoteOff(int32_t port, int32_t channel, int32_t key) override;
    void ChannelMessage(int32_t port, int32_t status, int32_t first, int32_t second) override;
    void Exclusive(int32_t port, const uint8_t* data, uint32_t length) override;
    void SoundOff(int32_t port) override;
    void Tempo(int32_t port, int32_t percent) override;
    void Render(int32_t* const* buses) override;
    void SetUp(int32_t port, const int32_t (*channels)[2], int32_t format, uint32_t version, int32_t sources3d,
               int32_t distance3d) override;
    void Reset(int32_t port) override;
    void Seeking(int32_t port, bool seeking) override;
    void Transpose(int32_t port, int32_t semitones) override;
    void Extension(int32_t port, int32_t key, const uint8_t* bytes, int32_t length) override;
    void Move3D(int32_t port, int32_t source, int32_t timeMs, int32_t distance, int32_t azimuth, int32_t elevation,
                Plugin3DEventProc callback, void* user) override;
    void Sample(int32_t port, int32_t channel, int32_t slot, int32_t velocity, const uint8_t* resource,
                uint32_t length) override;
    void Assign3D(int32_t port, bool audioChannel, int32_t channel, int32_t source) override;

    [[nodiscard]] bool audioBound() const { return audio_ != nullptr; }

private:
    // What a channel's controls have selected: the bank, and the
    // registered parameter that data entry sets.
    struct Selection {
        uint8_t bankMsb = 0, bankLsb = 0;
        uint8_t parameterMsb = 127, parameterLsb = 127;
        uint8_t dataMsb = 0;
    };
    PartRouting* Part(int32_t port) const;
    void DataEntry(PartRouting& part, int32_t channel, const Selection& s, int32_t lsb);

    PortEngine& engine_;
    const zaudio_api* audio_ = nullptr;
    ZAudioObject object_ = nullptr;
    std::unique_ptr<PartRouting> parts_[kPorts];
    Selection selections_[kPorts][16];
    int32_t formats_[kPorts] = {};
};

// Engines made from now on are routed, with the audio module `audio` (or
// none); Unroute lets engines made later send their notes straight on.
void RouteEngines(const zaudio_api* audio);
void UnrouteEngines();

}  // namespace tp5
