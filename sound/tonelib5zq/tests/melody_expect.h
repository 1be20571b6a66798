// What a rendered melody must sound like: each note at its pitch and time,
// silence after the last.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "sound/modules/tests/peak_frequency.h"
#include "sound/tonelib5zq/tests/melody_render.h"
#include "sound/tonelib5zq/tests/midi_stream.h"

inline constexpr double kRate = 32000.0;

inline double PeakFrequency(const std::vector<int16_t>& pcm, size_t from, size_t count)
{
    return sound_test::PeakFrequency(pcm, from, count, kRate);
}

// The first sample after `from` whose level rises above a tenth of the
// stretch's peak.
inline double OnsetMs(const std::vector<int16_t>& pcm, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(int(pcm[i])));
    for (size_t i = from; i < to; ++i)
        if (std::abs(int(pcm[i])) * 10 > peak)
            return double(i) * 1000.0 / kRate;
    return -1;
}

// The share of a stretch spent beyond 80 % of its peak: a square's stays
// there, a sine's passes through.
inline double ShareNearPeak(const std::vector<int16_t>& pcm, size_t from, size_t count)
{
    int peak = 0;
    for (size_t i = from; i < from + count; ++i)
        peak = std::max(peak, std::abs(int(pcm[i])));
    size_t near = 0;
    for (size_t i = from; i < from + count; ++i)
        near += std::abs(int(pcm[i])) * 10 > peak * 8;
    return peak ? double(near) / double(count) : 0;
}

inline double KeyFrequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// Each note sounds at its time and pitch, and the output is silent from
// `silentFromMs` on.
inline void ExpectNotes(const std::vector<int16_t>& pcm, const std::vector<MelodyNote>& melody, int32_t silentFromMs)
{
    for (size_t i = 0; i < melody.size(); ++i) {
        const MelodyNote& note = melody[i];
        SCOPED_TRACE(::testing::Message() << "note " << i << " key " << note.key);
        // The previous note has been released for at least 30 ms by then.
        const size_t searchFrom = size_t((note.onsetMs - 25) * kRate / 1000);
        const size_t searchTo = size_t((note.onsetMs + note.lengthMs) * kRate / 1000);
        const double onset = OnsetMs(pcm, searchFrom, searchTo);
        EXPECT_NEAR(onset, note.onsetMs, 10.0);
        const size_t steady = size_t((note.onsetMs + 20) * kRate / 1000);
        const double frequency = PeakFrequency(pcm, steady, size_t((note.lengthMs - 40) * kRate / 1000));
        EXPECT_LT(std::fabs(12.0 * std::log2(frequency / KeyFrequency(note.key))), 0.5)
            << "peak at " << frequency << " Hz";
    }
    int tail = 0;
    for (size_t i = size_t(silentFromMs * kRate / 1000); i < pcm.size(); ++i)
        tail = std::max(tail, std::abs(int(pcm[i])));
    EXPECT_EQ(tail, 0);
}

// A rising and falling line with uneven onsets, so that neither a fixed
// period nor a wrong tick length could pass.
inline const std::vector<MelodyNote> kLine = {
    {0, 60, 50, 250}, {0, 64, 380, 200}, {0, 67, 650, 300}, {0, 72, 1030, 230},
    {0, 57, 1350, 260}, {0, 69, 1700, 220}, {0, 48, 2000, 300},
};


struct SmfLineFile {
    const char* name;
    std::vector<uint8_t> file;
};

// kLine as standard MIDI files: format 0 at 25 frames of 40 ticks (500
// ticks a quarter note at 120 beats a minute: a millisecond a tick);
// format 1 with a tempo track (600000 us a quarter note over 600 ticks) and
// the line split over two tracks and channels, with a program change on the
// second.
inline std::vector<SmfLineFile> SmfLineFiles()
{
    const std::vector<uint8_t> tempo = {0, 0xFF, 0x51, 3, 0x09, 0x27, 0xC0, 0, 0xFF, 0x2F, 0};
    std::vector<MelodyNote> low, high;
    for (const MelodyNote& n : kLine)
        (n.key < 64 ? low : high).push_back(n.key < 64 ? n : MelodyNote{1, n.key, n.onsetMs, n.lengthMs});
    return {
        {"format 0", SmfFile(0, 0xE728, {SmfTrackOf(kLine)})},
        {"format 1", SmfFile(1, 600, {tempo, SmfTrackOf(low), SmfTrackOf(high, {0, 0xC1, 0})})},
    };
}
