// toneplug5's players over the engine port. The plug-in takes no lock: the
// port serialises its own calls, and the event handler runs inside get
// frame on the caller's sound thread.
#include "sound/toneplug5/tp5_plugin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "sound/tonelib5/tl5_ini.h"

namespace tp5 {

namespace {

// A handle that is not in the list gives kNotListed, an argument out of range or a record of the
// wrong size gives kBadRecord, and a player in the wrong state or a failing port call gives
// kRefused.
constexpr int32_t kOk = 0, kNotListed = -2, kBadRecord = -3, kBadFrames = -5, kRefused = -12;
// PlayLength's search stride and limit. The limit is one less than 1440 strides, so the last
// position tried is 1439 * 60000 = 86340000.
constexpr int32_t kLengthStep = 60000, kLongest = 86399999;

// The record's first four bytes carry its own size. They are written with memcpy because the
// buffer is plain bytes and need not be aligned for a 32-bit store.
void ClearInfo(uint8_t* info)
{
    std::memset(info, 0, kMelodyInfoSize);
    const uint32_t size = kMelodyInfoSize;
    std::memcpy(info, &size, 4);
}

// The port's third argument is ignored, as PortEvent finds the record by its port player. With no
// current plug-in, which is the case once detach has begun, the event is dropped.
void HandlePortEvent(PortPlayer player, int32_t event, intptr_t)
{
    if (Plugin* p = Current())
        p->PortEvent(player, event);
}

// Text that is not a number reads as 0 through atoi, not as the fallback.
int32_t Number(const std::string& ini, const char* key, const char* fallback)
{
    return std::atoi(tl5::IniString(ini, "PLAYER1", key, fallback, 31).c_str());
}

}  // namespace

Plugin*& Current()
{
    // The pointer starts as a constant null, so an attach that runs before dynamic initialisation
    // can set it and keep it.
    static Plugin* plugin = nullptr;
    return plugin;
}

Plugin::~Plugin()
{
    // The port players go first, while their records still exist, since the port was given
    // addresses inside those records.
    for (auto& r : list_)
        if (r->port && r->portPlayer)
            r->port->PlayerFree(r->portPlayer);
    list_.clear();
}

// The first record made is the internal player. It stays at the front of the list, lends its port
// to Property, ParseData and PlayLength, and is never handed out.
bool Plugin::Attach() { return Make(nullptr) != nullptr; }

// Compares addresses only and does not dereference the handle, so a null or already freed one is
// simply not found.
bool Plugin::Listed(const Record* player) const
{
    return player && std::any_of(list_.begin(), list_.end(), [player](const auto& r) { return r.get() == player; });
}

void Plugin::ReadSettings()
{
    const std::string ini = folder_ + "/toneplug5.ini";
    PortTarget& t = settings_.target;
    t.distance3d = Number(ini, "3DDISTANCE", "128");
    t.synthVolume = Number(ini, "SYNTH_VOLUME", "-1");
    t.audioVolume = Number(ini, "AUDIO_VOLUME", "-1");
    t.pre3dVolume = Number(ini, "PRE3D_VOLUME", "-1");
    t.amp3dVolume = Number(ini, "AMP3D_VOLUME", "-1");
    settings_.synth = tl5::IniString(ini, "PLUGIN", "SYNTH", "", 259);
    settings_.audio = tl5::IniString(ini, "PLUGIN", "AUDIO", "", 259);
    // These point into the strings of settings_, so those strings must not change afterwards;
    // settingsRead_ keeps this function to a single run.
    t.synthFile = settings_.synth.c_str();
    t.audioFile = settings_.audio.c_str();
    settingsRead_ = true;
}

// A null record makes the internal player with frames of 128. Any other call needs that player to
// exist already, because its port supplies the frame limits to check against. On failure nothing
// is listed and the half-made record is dropped.
Record* Plugin::Make(const PluginCreateRecord* record)
{
    if (list_.size() >= kRecords)
        return nullptr;
    if (record) {
        if (record->size != sizeof(PluginCreateRecord) || list_.empty())
            return nullptr;
        PluginPropertyRecord property{sizeof property, 0, 0, 0, 0, 0, 0};
        const PlayerPortAPI* port = list_.front()->port;
        if (port->PlayerGetProperty(&property) != 0 || record->frameSize < property.smallestFrame ||
            record->frameSize > property.largestFrame)
            return nullptr;
    }
    auto r = std::make_unique<Record>();
    for (auto& pair : r->channels)
        pair[0] = -1, pair[1] = 0;
    ClearInfo(r->info);
    r->folder = folder_;
    // On the first call the port receives the target's address before the ini values are filled
    // in; they are in place by the time PlayerCreate runs.
    r->port = portInit_ ? portInit_(&settings_.target, 1) : nullptr;
    if (!r->port || r->port->size != kPlayerPortApiSize || r->port->SetTarget(folder_.c_str()) != 0 ||
        r->port->SetTargetIndex(0) != 0)
        return nullptr;
    if (!settingsRead_)
        ReadSettings();
    const PortCreateRecord create{16, record ? record->frameSize : 128, 0, nullptr};
    r->portPlayer = r->port->PlayerCreate(HandlePortEvent, reinterpret_cast<intptr_t>(r.get()), &create);
    if (!r->portPlayer)
        return nullptr;
    if (record)
        std::memcpy(r->channels, record->channels, sizeof r->channels);
    // The handle is the record's own heap address, so it stays valid however the list moves its
    // pointers.
    list_.push_back(std::move(r));
    return list_.back().get();
}

int32_t Plugin::Property(PluginPropertyRecord* record)
{
    if (!record || record->size != sizeof(PluginPropertyRecord))
        return kBadRecord;
    if (list_.empty())
        return kRefused;
    // Filled in a local first, so the caller's record is unchanged when the port fails.
    PluginPropertyRecord p{sizeof p, 0, 0, 0, 0, 0, 0};
    if (list_.front()->port->PlayerGetProperty(&p) != 0)
        return kRefused;
    *record = p;
    return kOk;
}

Record* Plugin::CreatePlayer(const PluginCreateRecord* record) { return Make(record); }

int32_t Plugin::FreePlayer(Record* player)
{
    // Listed comes first: it proves the list is not empty before front() is read. The internal
    // player cannot be freed through here.
    if (!Listed(player) || player == list_.front().get())
        return kNotListed;
    if (player->port->PlayerGetState(player->portPlayer) == 3)
        player->port->PlayerStop(player->portPlayer);
    // The port player must be freed before the erase, which destroys the record that holds its
    // handle.
    player->port->PlayerFree(player->portPlayer);
    list_.erase(std::find_if(list_.begin(), list_.end(), [player](const auto& r) { return r.get() == player; }));
    return kOk;
}

// Types 3 and 5 are clamped while the others refuse a bad value: 30 for type 3 is stored as 24,
// but 11 for type 1 gives kBadRecord.
int32_t Plugin::SetParameter(Record* r, int32_t type, int32_t value)
{
    if (!Listed(r))
        return kNotListed;
    switch (type) {
    case 1:
        if (value < 1 || value > 10)
            return kBadRecord;
        break;
    case 2:
        if (value != 0 && value != 1)
            return kBadRecord;
        break;
    case 3: value = std::clamp(value, -24, 24); break;
    case 4:
        if (value < 0 || value > 100)
            return kBadRecord;
        break;
    case 5: value = std::clamp(value, 25, 400); break;
    case 6:
        if (value < -1)
            return kBadRecord;
        // While playing, a new repeat count is accepted but not stored, so the count PortEvent is
        // working with does not change.
        if (r->state == 3)
            return kOk;
        break;
    default: return kBadRecord;
    }
    r->parameters[type] = value;
    r->port->PlayerSetParam(r->portPlayer, type, value);
    // Parameter 2 is one of the conditions for the sync callback, so the port's registration has
    // to follow it.
    if (type == 2)
        RenewSync(*r);
    return kOk;
}

int32_t Plugin::GetParameter(Record* r, int32_t type, int32_t* out)
{
    if (!Listed(r))
        return kNotListed;
    if (type < 1 || type > 6 || !out)
        return kBadRecord;
    *out = r->parameters[type];
    return kOk;
}

int32_t Plugin::SetData(Record* r, const void* data, int32_t length)
{
    if (!Listed(r))
        return kNotListed;
    if (r->state == 3)
        return kRefused;
    if (data) {
        if (r->port->PlayerSetData(r->portPlayer, static_cast<const uint8_t*>(data), length, r->moves, r->movesUser, nullptr, r->channels) != 0)
            return kRefused;
        r->dataSet = true;
    } else {
        // Null data leaves the port untouched and only marks the record empty; Play then reports
        // the end at once.
        r->dataSet = false;
    }
    r->state = 2;
    // The stored values of parameters 3 and 5 are sent again after each change of data.
    r->port->PlayerSetParam(r->portPlayer, 3, r->parameters[3]);
    r->port->PlayerSetParam(r->portPlayer, 5, r->parameters[5]);
    return kOk;
}

// False means the record is gone, and the caller must not touch it again.
bool Plugin::Send(Record& r, int32_t event)
{
    if (r.events.function)
        r.events.function(event, r.events.user);
    // The listener may have freed its player.
    return Listed(&r);
}

int32_t Plugin::Play(Record* r)
{
    if (!Listed(r))
        return kNotListed;
    if (r->state != 2)
        return kRefused;
    if (r->events.function) {
        // Event 1 announces a start from the beginning, event 6 one from a later position. It is
        // sent before the port plays, so the listener runs while the state is still 2.
        int32_t event = 1;
        if (r->dataSet) {
            const int32_t now = r->port->PlayerGetCurrentTime(r->portPlayer);
            if (now == -1)
                return kRefused;
            event = now == 0 ? 1 : 6;
        }
        if (!Send(*r, event))
            return kNotListed;
    }
    r->loops = 0;
    if (r->dataSet) {
        if (r->port->PlayerPlay(r->portPlayer) != 0)
            return kRefused;
        // With data the state becomes 3 and PortEvent later moves it to 4. Without data the end
        // event, 3, follows immediately and the state goes straight to 4.
        r->state = 3;
    } else if (Send(*r, 3)) {
        r->state = 4;
    }
    return kOk;
}

int32_t Plugin::Stop(Record* r)
{
    if (!Listed(r))
        return kNotListed;
    if (r->state != 3)
        return kRefused;
    if (r->dataSet)
        r->port->PlayerStop(r->portPlayer);
    // The listener still sees state 3 during event 2; the state changes only if the record
    // survived the call.
    if (Send(*r, 2))
        r->state = 2;
    return kOk;
}

int32_t Plugin::Seek(Record* r, int32_t position)
{
    if (!Listed(r))
        return kNotListed;
    // From the finished state, 4, a seek must land before the current time, or at 0 when there is
    // no data. Success returns the player to 2, from which Play is accepted.
    if (r->state == 4) {
        if (r->dataSet && position >= r->port->PlayerGetCurrentTime(r->portPlayer))
            return kBadRecord;
        if (!r->dataSet && position != 0)
            return kRefused;
    } else if (r->state != 2) {
        return kRefused;
    }
    if (r->dataSet && r->port->PlayerSeek(r->portPlayer, position) != 0)
        return kRefused;
    r->state = 2;
    return kOk;
}

int32_t Plugin::CurrentTime(Record* r)
{
    if (!Listed(r) || r->state < 2 || r->state > 4 || !r->dataSet)
        return 0;
    return r->port->PlayerGetCurrentTime(r->portPlayer);
}

int32_t Plugin::State(Record* r) { return Listed(r) ? r->state : -1; }

int32_t Plugin::GetFrame(Record* r, int32_t* const* channels, int32_t samples)
{
    if (samples < 0 || samples % 128 != 0)
        return kBadFrames;
    if (!Listed(r) || !channels)
        return kNotListed;
    // Fills all ten channel buffers; 256 samples clear 1024 bytes in each.
    auto silence = [&] {
        for (int c = 0; c < 10; ++c)
            std::memset(channels[c], 0, size_t(samples) * sizeof(int32_t));
    };
    // A player without data is silent and succeeds, while one with data that is not playing is
    // silent and returns kRefused.
    if (!r->dataSet) {
        silence();
        return kOk;
    }
    if (r->port->PlayerGetState(r->portPlayer) != 3) {
        silence();
        return kRefused;
    }
    return r->port->PlayerGetFrame(r->portPlayer, channels, samples) == 0 ? kOk : kRefused;
}

int32_t Plugin::Set3DEventCallback(Record* r, const Plugin3DCallbackRecord* record)
{
    if (!Listed(r))
        return kNotListed;
    if (!record || record->size != kPlugin3DCallbackRecordSize)
        return kBadRecord;
    if (r->state != 2)
        return kRefused;
    // Kept in the record as well, because SetData passes them to the port again with each new
    // melody.
    r->moves = record->function, r->movesUser = record->user;
    return r->port->PlayerSet3DEventCallback(r->portPlayer, r->moves, r->movesUser) == 0 ? kOk : kRefused;
}

// Registers the sync callback only when there is a listener, parameter 2 is 1 and a note has been
// set; otherwise withdraws it. The port gets addresses inside the record, so the record must
// outlive the registration.
void Plugin::RenewSync(Record& r)
{
    if (r.events.function && r.parameters[2] == 1 && r.syncSet)
        r.port->PlayerSetSyncEventCallback(r.portPlayer, &r.events, &r.sync);
    else
        r.port->PlayerSetSyncEventCallback(r.portPlayer, nullptr, nullptr);
}

int32_t Plugin::SetSyncNote(Record* r, const PluginSyncRecord* record)
{
    if (!Listed(r))
        return kNotListed;
    if (!record || record->size != sizeof(PluginSyncRecord) || record->channel < 0 || record->channel > 15 ||
        record->note < 0 || record->note > 127)
        return kBadRecord;
    r->sync = *record;
    r->syncSet = true;
    RenewSync(*r);
    return kOk;
}

int32_t Plugin::SetEventCallback(Record* r, const PluginEventRecord* record)
{
    if (!Listed(r))
        return kNotListed;
    if (!record || record->size != kPluginEventRecordSize)
        return kBadRecord;
    r->events = *record;
    RenewSync(*r);
    return kOk;
}

int32_t Plugin::ParseData(const void* data, int32_t length, void* info)
{
    uint32_t size = 0;
    if (info)
        std::memcpy(&size, info, 4);
    if (!data || length < 0 || !info || size != kMelodyInfoSize)
        return kBadRecord;
    if (list_.empty())
        return kRefused;
    // Parsing loads the data into the internal player, replacing what it held. The caller's info
    // is written only on success.
    Record& internal = *list_.front();
    ClearInfo(internal.info);
    if (internal.port->PlayerSetData(internal.portPlayer, static_cast<const uint8_t*>(data), length, nullptr, nullptr, internal.info,
                                     internal.channels) != 0)
        return kRefused;
    std::memcpy(info, internal.info, kMelodyInfoSize);
    return kOk;
}

int32_t Plugin::PlayLength(const void* data, int32_t length)
{
    if (!data || length <= 0 || list_.empty())
        return 0;
    Record& internal = *list_.front();
    ClearInfo(internal.info);
    if (internal.port->PlayerSetData(internal.portPlayer, static_cast<const uint8_t*>(data), length, nullptr, nullptr, internal.info,
                                     internal.channels) != 0)
        return 0;
    // Seeks ahead one stride at a time until the port's time falls short of the request, and takes
    // that time as the length. If a melody of 150000 stops there, 60000 and 120000 are reached,
    // then 180000 reads back 150000. An endless melody, a failed seek or passing the limit gives
    // -1.
    for (int32_t position = kLengthStep; position <= kLongest; position += kLengthStep) {
        if (internal.port->PlayerSeek(internal.portPlayer, position) != 0)
            return -1;
        const int32_t now = internal.port->PlayerGetCurrentTime(internal.portPlayer);
        if (now < position)
            return now;
        if (internal.port->PlayerIsInfinite(internal.portPlayer))
            return -1;
    }
    return -1;
}

void Plugin::PortEvent(PortPlayer player, int32_t event)
{
    const auto it =
        std::find_if(list_.begin(), list_.end(), [player](const auto& r) { return r->portPlayer == player; });
    if (it == list_.end())
        return;
    Record& r = **it;
    if (event == 0) {
        r.state = 0;
        return;
    }
    if (event != 2)
        return;
    // Set before the listener runs, so that it finds the player finished.
    r.state = 4;
    const int32_t count = r.parameters[6];
    // A count of -1 repeats without end and 0 never repeats. With 2, loops passes as 0 and 1 and
    // fails at the third end, so the melody is heard three times; Play sets loops back to 0.
    if (count == -1 || (count > 0 && r.loops++ < count)) {
        if (!Send(r, 7))
            return;
        // The rewind must succeed before playing again; if either step fails the state is 0, which
        // Play, Stop and Seek refuse until SetData succeeds.
        r.state = r.port->PlayerSeek(r.portPlayer, 0) == 0 ? 2 : 0;
        if (r.state == 2)
            r.state = r.port->PlayerPlay(r.portPlayer) == 0 ? 3 : 0;
        return;
    }
    // The result can be ignored because the record is not used after this.
    Send(r, 3);
}

}  // namespace tp5
