// Reading back the sequencer command stream the MIDI path writes, and
// running a sequencer to its end through an encoder's ring.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "sound/tonelib5zq/midi_encoding.h"
#include "sound/tonelib5zq/midi_state.h"

// The parts' bytes one after another.
inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct StreamCommand {
    uint32_t tick;  // absolute, the sum of the deltas before it
    uint8_t code;
    std::vector<uint8_t> args;
};

inline uint32_t StreamArguments(uint8_t code, int32_t mode)
{
    switch (code & 0xF0) {
    case 0x00: return 1;
    case 0x10: case 0x80: case 0xE0: case 0xF0: return 2;
    case 0x90: return mode == 0 ? 2 : 3;
    case 0xB0: return 3;
    case 0xC0: return 1;
    case 0xD0: return 0;
    case 0xA0: return code == 0xA2 ? 3 : 1;
    default: return 1;
    }
}

// `mode` 0 has notes of key and velocity, 2 adds a gate byte.
inline std::vector<StreamCommand> ParseStream(const std::vector<uint8_t>& bytes, int32_t mode)
{
    std::vector<StreamCommand> out;
    uint32_t tick = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        uint32_t delta = 0;
        while (i < bytes.size()) {
            const uint8_t b = bytes[i++];
            delta = delta << 7 | (b & 0x7F);
            if (!(b & 0x80))
                break;
        }
        if (i >= bytes.size())
            break;
        tick += delta;
        const uint8_t code = bytes[i++];
        const uint32_t n = StreamArguments(code, mode);
        StreamCommand command{tick, code, {}};
        for (uint32_t k = 0; k < n && i < bytes.size(); ++k)
            command.args.push_back(bytes[i++]);
        if (code == 0xA2 && command.args.size() == 3)
            i += command.args[2];
        out.push_back(command);
    }
    return out;
}

// A chunk of a 4-byte identifier and a big-endian 32-bit length.
inline void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data)
{
    const uint32_t n = uint32_t(data.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(id[i]));
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    out.insert(out.end(), data.begin(), data.end());
}

// A Qto melody (version 3 unless `major` says otherwise) with the given
// tracks of raw event bytes, and a "thrd" chunk when `thrd` has bytes.
inline std::vector<uint8_t> QtoFile(const std::vector<std::vector<uint8_t>>& tracks, char major = '3',
                                    const std::vector<uint8_t>& thrd = {})
{
    std::vector<uint8_t> info = {0, 0, uint8_t(tracks.size()), 'v', 'e', 'r', 's', 0, 4, '0', uint8_t(major), '0', '0'};
    if (!thrd.empty()) {
        info.insert(info.end(), {'t', 'h', 'r', 'd', 0, uint8_t(thrd.size())});
        info.insert(info.end(), thrd.begin(), thrd.end());
    }
    std::vector<uint8_t> body = {uint8_t(info.size() >> 8), uint8_t(info.size())};
    body.insert(body.end(), info.begin(), info.end());
    for (const std::vector<uint8_t>& t : tracks)
        PutChunk(body, "trac", t);
    std::vector<uint8_t> f;
    PutChunk(f, "melo", body);
    return f;
}

// An exclusive event of a Qto track: maker, identifier and the rest.
inline std::vector<uint8_t> QtoExclusive(uint8_t delta, const std::vector<uint8_t>& message)
{
    std::vector<uint8_t> out = {delta, 0xFF, 0xFF, uint8_t(message.size() >> 8), uint8_t(message.size())};
    out.insert(out.end(), message.begin(), message.end());
    return out;
}

// A melody that brings its instrument: a 0x10 message defines wave 7 (the
// square above) and two more carry its data in halves, a 0x11 message gives
// channel 0 the wave with its root at key 60, and a note of key 72 on
// channel 0 follows. The device plays the wave an octave above its root,
// square; without the messages the same note plays the channel's program.
// `major` and `thrd` as QtoFile takes them.
inline std::vector<uint8_t> SquareVoiceMelody(bool withVoice, char major = '3', const std::vector<uint8_t>& thrd = {})
{
    std::vector<uint8_t> track;
    if (withVoice) {
        std::vector<uint8_t> square(256);
        for (size_t i = 0; i < square.size(); ++i)
            square[i] = uint8_t(i % 32 < 16 ? 100 : -100);
        // Sample count 256, loop 0 to 256, 8 bits, loop mode 1, one channel.
        const std::vector<std::vector<uint8_t>> messages = {
            {0x71, 0x10, 7, 0x00, 0x01, 12, 0, 1, 0, 0, 0, 0, 0, 1, 0, 8, 1, 1},
            {0x71, 0x10, 7, 0x80, 0, 128},
            {0x71, 0x10, 7, 0x81, 0, 128},
            // Program: melody wave 7; pitch: key 60, no fine tuning.
            {0x71, 0x11, 0, 0x00, 0x10, 1, 7, 0, 0, 0, 0, 0x11, 60, 0x80},
        };
        for (size_t i = 0; i < messages.size(); ++i) {
            std::vector<uint8_t> m = messages[i];
            if (i == 1 || i == 2)
                m.insert(m.end(), square.begin() + 128 * long(i - 1), square.begin() + 128 * long(i));
            const std::vector<uint8_t> event = QtoExclusive(0, m);
            track.insert(track.end(), event.begin(), event.end());
        }
    }
    // Key 72 (note index 27) 10 ticks in, for 60 ticks of 10 ms.
    track.insert(track.end(), {10, 27, 60, 70, 0xFF, 0xDF, 0});
    return QtoFile({track}, major, thrd);
}

// A standard MIDI file of the given tracks; `declared` overrides the
// header's track count.
inline std::vector<uint8_t> SmfFile(uint16_t format, uint16_t division, const std::vector<std::vector<uint8_t>>& tracks,
                                    uint16_t declared = 0)
{
    const uint16_t count = declared ? declared : uint16_t(tracks.size());
    std::vector<uint8_t> f;
    PutChunk(f, "MThd", {0, uint8_t(format), uint8_t(count >> 8), uint8_t(count), uint8_t(division >> 8),
                         uint8_t(division)});
    for (const std::vector<uint8_t>& t : tracks)
        PutChunk(f, "MTrk", t);
    return f;
}

// A sequencer's context that plays through the channel state `state` of
// MIDI type `type` into the bare encoder's ring.
template <typename Context>
void PlayIntoEncoder(Context& context, MidiState& state, MidiEncoder& encoder, int32_t type)
{
    MidiEnc_Init(encoder);
    MidiState_Init(state, type, &encoder);
    context = {};
    context.channelState = &state;
    context.output = &encoder.ring;
}

inline std::vector<uint8_t> DrainRing(MidiRing& ring)
{
    std::vector<uint8_t> out;
    uint8_t chunk[256];
    while (uint32_t n = MidiRing_Take(ring, chunk, sizeof chunk))
        out.insert(out.end(), chunk, chunk + n);
    return out;
}

// Calls `fill` until it stops answering "full" (0), draining the ring into
// the stream between calls. `status` gets the last answer.
template <typename Fill>
std::vector<uint8_t> RunToEnd(MidiEncoder& encoder, Fill fill, int32_t* status = nullptr)
{
    std::vector<uint8_t> out;
    int32_t answer = 0;
    for (int guard = 0; guard < 10000; ++guard) {
        answer = fill();
        const std::vector<uint8_t> part = DrainRing(encoder.ring);
        out.insert(out.end(), part.begin(), part.end());
        if (answer != 0)
            break;
    }
    if (status)
        *status = answer;
    return out;
}

// The note-on commands of a stream, as {tick, key}.
inline std::vector<std::pair<uint32_t, int>> NoteOns(const std::vector<StreamCommand>& commands)
{
    std::vector<std::pair<uint32_t, int>> out;
    for (const StreamCommand& c : commands)
        if ((c.code & 0xF0) == 0x90)
            out.push_back({c.tick, c.args[0]});
    return out;
}
