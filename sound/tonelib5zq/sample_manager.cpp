// Sample-sound manager: registration, continuation chains and levels. The
// stream player behind the sink opens one stream handler per sounding
// sample.
#include "sound/tonelib5zq/sample_manager.h"

#include <cstring>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_messages.h"
#include "sound/tonelib5zq/qto_format.h"

namespace {

// A fixed table of samples, found by their data pointer, is turned into message records for the
// sink. SampleMgr_Init must run first, as it empties the table and sets the sink. Registering
// fills an entry, SampleMgr_Continue links one entry to the next by index, and SampleMgr_Play
// follows those links. Levels are both stored and forwarded, so they can be sent again later. The
// records live on the caller's stack, so a sink must use them before it returns.
constexpr uint8_t kDefaultVolume = 127;
constexpr uint8_t kDefaultBalance = 64;

// The pointer itself is compared, not the bytes behind it: two copies of one sample are two
// entries.
int32_t Find(const SampleManager& m, const uint8_t* data)
{
    for (int32_t i = 0; i < kSampleEntries; ++i)
        if (m.entries[i].used && m.entries[i].key == data)
            return i;
    return -1;
}

void Send(const SampleManager& m, int32_t message, const void* payload)
{
    if (m.sink)
        m.sink(m.user, message, payload);
}

// The identity is the key the entry is registered under, and a stop must name the same pointer.
// The left half comes from the description and may be another pointer.
SampleStartRecord StartRecord(const SampleEntry& e, int32_t start, int32_t channel, int32_t velocity)
{
    const SampleDescription& d = e.description;
    return SampleStartRecord{e.key, uint8_t(velocity), d.bits, d.rateKhz, d.bytes,
                             Qto_SampleDuration(d.bytes, d.rateKhz, d.bits), d.options, d.data, d.right, d.chain,
                             start, channel};
}

void Level(const SampleManager& m, int32_t operation, int32_t channel, int32_t value)
{
    const SampleLevelRecord record{operation, channel, value};
    Send(m, kStreamLevels, &record);
}

}  // namespace

void SampleMgr_Init(SampleManager& m, SampleSink sink, void* user)
{
    std::memset(&m, 0, sizeof m);
    m.state = 1;
    m.sink = sink;
    m.user = user;
    m.masterVolume = kDefaultVolume;
    m.masterBalance = kDefaultBalance;
    std::memset(m.channelVolume, kDefaultVolume, sizeof m.channelVolume);
    std::memset(m.channelBalance, kDefaultBalance, sizeof m.channelBalance);
}

ComponentInstance* SampleMgr_Create(SampleManager& m, ComponentInstance* parent, void* argument)
{
    ComponentInstance* stream = nullptr;
    if (!Component_Open(parent, 4, argument, &stream))
        return nullptr;
    SampleMgr_Init(m, Msg_StreamSink, stream);
    return stream;
}

int32_t SampleMgr_Register(SampleManager& m, const SampleDescription& description, const uint8_t* data)
{
    // Data already registered keeps its first description and its continuation; the new
    // description is ignored.
    if (Find(m, data) >= 0)
        return 1;
    for (SampleEntry& e : m.entries)
        if (!e.used) {
            // The continuation starts at -1 because 0 is a valid entry index.
            e = SampleEntry{description, data, -1, true};
            return 1;
        }
    return 0;
}

int32_t SampleMgr_RegisterAndStart(SampleManager& m, const SampleDescription& description, const uint8_t* data,
                                   int32_t channel)
{
    if (!SampleMgr_Register(m, description, data))
        return 0;
    const SampleStartRecord record = StartRecord(m.entries[Find(m, data)], -1, channel, 127);
    Send(m, kStreamStart, &record);
    return 1;
}

// The first entry goes out as a start and the chained ones as continuations. With A linked to B
// and the chain flag set on A, the sink gets kStreamStart for A at `start`, then kStreamContinue
// for B with start -1. Returns 0 when the data is not registered.
int32_t SampleMgr_Play(SampleManager& m, const uint8_t* data, int32_t start, int32_t channel, int32_t velocity)
{
    int32_t index = Find(m, data);
    int32_t sent = 0;
    // A chain that loops back on itself is walked once.
    for (int32_t step = 0; index >= 0 && step < kSampleEntries; ++step) {
        const SampleEntry& e = m.entries[index];
        const SampleStartRecord record = StartRecord(e, sent == 0 ? start : -1, channel, velocity);
        Send(m, sent == 0 ? kStreamStart : kStreamContinue, &record);
        ++sent;
        // The entry's own flag decides: a continuation linked to an entry without it is not
        // followed here.
        if (!e.description.chain)
            break;
        index = e.continuation;
    }
    return sent != 0 ? 1 : 0;
}

// Refused with nothing sent when the old sample is unknown, its bits or rate differ from the new
// description, or the table is full.
int32_t SampleMgr_Continue(SampleManager& m, const SampleDescription& description, const uint8_t* oldData,
                           const uint8_t* newData, int32_t channel)
{
    const int32_t old = Find(m, oldData);
    if (old < 0 || m.entries[old].description.bits != description.bits ||
        m.entries[old].description.rateKhz != description.rateKhz)
        return 0;
    if (!SampleMgr_Register(m, description, newData))
        return 0;
    const int32_t next = Find(m, newData);
    // An entry has one successor, so a later call for the same old sample replaces this link.
    m.entries[old].continuation = next;
    const SampleStartRecord record = StartRecord(m.entries[next], -1, channel, 127);
    Send(m, kStreamContinue, &record);
    return 1;
}

void SampleMgr_Stop(SampleManager& m, const uint8_t* data, int32_t channel)
{
    const SampleStopRecord record{data, channel};
    Send(m, kStreamStop, &record);
}

void SampleMgr_StopAll(SampleManager& m) { SampleMgr_Stop(m, nullptr, 255); }

void SampleMgr_SetChannelVolume(SampleManager& m, int32_t channel, int32_t value)
{
    // The channel wraps to 0..15, so 17 sets channel 1.
    m.channelVolume[channel & 15] = uint8_t(value);
    Level(m, 0, channel & 15, value);
}
void SampleMgr_SetChannelBalance(SampleManager& m, int32_t channel, int32_t value)
{
    m.channelBalance[channel & 15] = uint8_t(value);
    Level(m, 1, channel & 15, value);
}
void SampleMgr_SetMasterVolume(SampleManager& m, int32_t value)
{
    m.masterVolume = uint8_t(value);
    Level(m, 2, 0, value);
}
void SampleMgr_SetMasterBalance(SampleManager& m, int32_t value)
{
    m.masterBalance = uint8_t(value);
    Level(m, 3, 0, value);
}

void SampleMgr_SetAll(SampleManager& m, int32_t channelVolume, int32_t channelBalance, int32_t masterVolume,
                      int32_t masterBalance)
{
    std::memset(m.channelVolume, channelVolume, sizeof m.channelVolume);
    std::memset(m.channelBalance, channelBalance, sizeof m.channelBalance);
    m.masterVolume = uint8_t(masterVolume);
    m.masterBalance = uint8_t(masterBalance);
    // One record stands for the 34 single level messages it would otherwise take.
    const SampleAllLevelsRecord record{4, 0, channelVolume, channelBalance, masterVolume, masterBalance};
    Send(m, kStreamLevels, &record);
}

// Levels at their default are not sent, so this restores a player only if that player starts from
// the same defaults.
void SampleMgr_Restore(SampleManager& m)
{
    for (int32_t c = 0; c < 16; ++c) {
        if (m.channelVolume[c] != kDefaultVolume)
            Level(m, 0, c, m.channelVolume[c]);
        if (m.channelBalance[c] != kDefaultBalance)
            Level(m, 1, c, m.channelBalance[c]);
    }
    if (m.masterVolume != kDefaultVolume)
        Level(m, 2, 0, m.masterVolume);
    if (m.masterBalance != kDefaultBalance)
        Level(m, 3, 0, m.masterBalance);
}

int32_t SampleMgr_EffectiveVolume(int32_t channelVolume, int32_t percent, int32_t masterVolume)
{
    // Volume 100 at 50 percent and master 64 gives 320000 / 127 = 2519, then 25. The mask wraps
    // rather than clamps: 127 at 101 percent and master 127 gives 128, which becomes 0.
    return (channelVolume * percent * masterVolume / 127 / 100) & 0x7F;
}

uint32_t Sample_Interleave(const uint8_t* left, const uint8_t* right, uint32_t bytesEach, uint8_t* out)
{
    // `out` needs room for twice bytesEach: left 1, 2 and right 3, 4 become 1, 3, 2, 4.
    for (uint32_t i = 0; i < bytesEach; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return 2 * bytesEach;
}
