// A melody of our own for the tone-generator emulation: notes turned into
// the command stream of sequencer 0, fed through its FIFO block by block as
// the engine feeds it, and rendered to 32 kHz PCM.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sound/tonelib5zq/emu.h"

struct MelodyNote {
    int32_t channel;
    int32_t key;
    int32_t onsetMs;
    int32_t lengthMs;
};

// Appends a delta time of 7-bit groups, most significant first.
inline void PutDelta(std::vector<uint8_t>& out, uint32_t ticks)
{
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(ticks & 0x7F);
        ticks >>= 7;
    } while (ticks);
    while (n-- > 0)
        out.push_back(uint8_t(groups[n] | (n ? 0x80 : 0)));
}

// Mode 0 (1 ms ticks): note on and note off events in time order.
inline std::vector<uint8_t> MelodyStream(const std::vector<MelodyNote>& notes)
{
    struct Event {
        int32_t time;
        uint8_t status;
        uint8_t key;
    };
    std::vector<Event> events;
    for (const MelodyNote& n : notes) {
        events.push_back({n.onsetMs, uint8_t(0x90 | n.channel), uint8_t(n.key)});
        events.push_back({n.onsetMs + n.lengthMs, uint8_t(0x80 | n.channel), uint8_t(n.key)});
    }
    for (size_t i = 1; i < events.size(); ++i)
        for (size_t j = i; j > 0 && events[j].time < events[j - 1].time; --j)
            std::swap(events[j], events[j - 1]);
    std::vector<uint8_t> stream;
    PutDelta(stream, 0);
    stream.insert(stream.end(), {0x30, 100});  // channel volume of channel 0
    int32_t now = 0;
    for (const Event& e : events) {
        PutDelta(stream, uint32_t(e.time - now));
        now = e.time;
        stream.insert(stream.end(), {e.status, e.key, 100});
    }
    return stream;
}

// Note on and off events of `notes` on their channels, at one tick a
// millisecond, ended by an end-of-track event.
inline std::vector<uint8_t> SmfTrackOf(const std::vector<MelodyNote>& notes, std::vector<uint8_t> head = {})
{
    struct Event {
        int32_t time;
        uint8_t status;
        uint8_t key;
        uint8_t velocity;
    };
    std::vector<Event> events;
    for (const MelodyNote& n : notes) {
        events.push_back({n.onsetMs, uint8_t(0x90 | n.channel), uint8_t(n.key), 100});
        events.push_back({n.onsetMs + n.lengthMs, uint8_t(0x90 | n.channel), uint8_t(n.key), 0});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    std::vector<uint8_t> track = head;
    int32_t now = 0;
    uint8_t running = 0;
    for (const Event& e : events) {
        PutDelta(track, uint32_t(e.time - now));
        now = e.time;
        if (e.status != running)
            track.push_back(e.status);
        running = e.status;
        track.insert(track.end(), {e.key, e.velocity});
    }
    track.insert(track.end(), {0, 0xFF, 0x2F, 0});
    return track;
}

// Powers the chip on, starts sequencer 0 at time scale 100 with `control`
// (0x10 starts it in mode 0, 0x90 in the mode whose notes carry a gate) and
// renders `ms` milliseconds, topping up the FIFO before every block.
// Returns the left channel of bus 0 as 16-bit values.
inline std::vector<int16_t> RenderMelody(const std::vector<uint8_t>& stream, int32_t ms, uint8_t control = 0x10)
{
    Emu_WriteRegister(1, 0x80);
    Emu_WriteRegister(16 + 11, 100);
    Emu_WriteRegister(16 + 1, control);
    static int32_t buffers[kEmuBuffers][kEmuBufferSamples];
    int32_t* pointers[kEmuBuffers];
    for (int b = 0; b < kEmuBuffers; ++b)
        pointers[b] = buffers[b];
    std::vector<int16_t> left;
    left.reserve(size_t(ms) * 32);
    size_t sent = 0;
    for (int32_t block = 0; block < ms / 4; ++block) {
        if (sent < stream.size()) {
            const uint32_t space = Emu_ReadRegister(16 + 4);
            const size_t take = std::min<size_t>(space, stream.size() - sent);
            Emu_WriteFifo(16 + 5, stream.data() + sent, uint32_t(take));
            sent += take;
        }
        Emu_RenderBlock(pointers, kEmuBlockFrames);
        for (int i = 0; i < kEmuBlockFrames; ++i)
            left.push_back(int16_t(buffers[0][2 * i] / 0x4000));
    }
    return left;
}
