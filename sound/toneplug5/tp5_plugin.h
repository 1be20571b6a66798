// toneplug5: the sound-library plug-in. Its players wrap players of the
// melody engine's port; the first record is the plug-in's own, used to
// parse data and measure their length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/modules/player_port.h"
#include "sound/modules/toneplug5_api.h"

namespace tp5 {

inline constexpr int kRecords = 17;

struct Record {
    std::string folder;
    int32_t state = 1;
    int32_t parameters[7] = {0, 5, 0, 0, 100, 100, 0};  // types 1..6
    int32_t loops = 0;
    const PlayerPortAPI* port = nullptr;
    PortPlayer portPlayer = nullptr;
    PluginEventRecord events{};
    Plugin3DEventProc moves = nullptr;
    void* movesUser = nullptr;
    uint8_t info[kMelodyInfoSize] = {};
    PluginSyncRecord sync{};
    bool syncSet = false;
    int32_t channels[16][2];
    bool dataSet = false;
};

// The settings of the plug-in's ini file, read once with the first record.
struct Settings {
    std::string synth, audio;
    PortTarget target{};
};

class Plugin {
public:
    Plugin(std::string folder, PlayerPortInitProc portInit) : folder_(std::move(folder)), portInit_(portInit) {}
    ~Plugin();
    // Makes the internal player; false when it cannot be made.
    bool Attach();
    [[nodiscard]] const std::string& folder() const { return folder_; }

    int32_t Property(PluginPropertyRecord* record);
    Record* CreatePlayer(const PluginCreateRecord* record);
    int32_t FreePlayer(Record* player);
    int32_t SetParameter(Record* player, int32_t type, int32_t value);
    int32_t GetParameter(Record* player, int32_t type, int32_t* out);
    int32_t SetData(Record* player, const void* data, int32_t length);
    int32_t Play(Record* player);
    int32_t Stop(Record* player);
    int32_t Seek(Record* player, int32_t positionMs);
    int32_t CurrentTime(Record* player);
    int32_t State(Record* player);
    int32_t GetFrame(Record* player, int32_t* const* channels, int32_t samples);
    int32_t Set3DEventCallback(Record* player, const Plugin3DCallbackRecord* record);
    int32_t SetSyncNote(Record* player, const PluginSyncRecord* record);
    int32_t SetEventCallback(Record* player, const PluginEventRecord* record);
    int32_t ParseData(const void* data, int32_t length, void* info);
    int32_t PlayLength(const void* data, int32_t length);

    [[nodiscard]] const Settings& settings() const { return settings_; }
    [[nodiscard]] size_t records() const { return list_.size(); }
    // The port's event handler: the record of that port player is found.
    void PortEvent(PortPlayer player, int32_t event);

private:
    Record* Make(const PluginCreateRecord* record);
    [[nodiscard]] bool Listed(const Record* player) const;
    void ReadSettings();
    void RenewSync(Record& r);
    bool Send(Record& r, int32_t event);  // false when the listener freed r

    std::string folder_;
    PlayerPortInitProc portInit_;
    Settings settings_;
    bool settingsRead_ = false;
    std::vector<std::unique_ptr<Record>> list_;
};

// The plug-in of this process, for the port's event handler.
Plugin*& Current();

}  // namespace tp5
