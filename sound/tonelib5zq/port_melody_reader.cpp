// The port engine's reader of "melo" melodies: the header and info chunks,
// up to four tracks stepped in time order, notes with their lengths, tempo
// and timebase, channel settings, loop points and the end mark; and data
// of one "adat" resource alone, played once.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "sound/tonelib5zq/port_smf_reader.h"

namespace {

constexpr int32_t kMaxTracks = 4;
constexpr uint32_t kVersionLimit = 0x3035;
constexpr uint32_t kTimebases[16] = {6, 12, 24, 48, 96, 192, 384, 0, 15, 30, 60, 120, 240, 480, 960, 0};
// A note's octave shift by bits 0-1 of its extension byte, under its
// velocity in bits 2-7.
constexpr int32_t kOctaves[4] = {0, 12, -24, -12};
constexpr uint32_t kNoLoop = 0xFFFFFFFFu;
constexpr uint32_t kTickUnit = 15360000;  // 60,000 ms a minute in 256ths
constexpr int32_t kMostSources = 7;
constexpr int32_t kMostResources = 64;
constexpr uint8_t kSampleClass = 0x7F;

// A loop point's byte: the loop's number in bits 6-7, its count in bits
// 2-5, in bits 0-1 0 for its start and 1 for its end.
constexpr int32_t kLoopStart = 0, kLoopEnd = 1;
constexpr int32_t LoopNumber(uint8_t value) { return value >> 6; }
constexpr uint32_t LoopCount(uint8_t value) { return (value >> 2) & 15; }
constexpr int32_t LoopType(uint8_t value) { return value & 3; }
constexpr bool IsLoopEnd(uint8_t value) { return LoopType(value) == kLoopEnd; }

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

struct Track {
    const uint8_t* start;
    const uint8_t* end;
    const uint8_t* at;
    uint32_t remaining;
    uint32_t high;  // 0xDC's byte: the next delta's 256s
    bool ended;
    const uint8_t* loopStart[4];
    uint64_t loopTicks[4];  // the melody's ticks when each loop started
    uint32_t loopCount[4];
    int32_t channels[4];  // by selector; 4t to 4t + 3 until reassigned
};

struct ChannelRecord {
    uint8_t mode;
    uint8_t program;
    uint8_t bank;
    uint8_t volume;
    uint8_t bytes[3];
};
constexpr ChannelRecord kChannelDefaults = {0, 0, 0, 0, {32, 32, 63}};
// The melody format's drum channel starts in mode 1, its notes from key 35,
// as the engine's sequencer plays it and the drum bank it is given expects.
constexpr int32_t kDrumChannel = 9;
constexpr uint8_t kDrumMode = 1;

class MelodyReader final : public PortReader {
public:
    MelodyReader(const PortReaderSink& sink, bool loopPoints) : sink_(sink), loopPoints_(loopPoints)
    {
        std::memset(maps_, kUnmapped, sizeof maps_);
    }

    // The "melo" header and its info chunks; the size the data declares
    // and the info block's length come back.
    bool header(const uint8_t* data, uint32_t length, uint64_t& size, uint32_t& info)
    {
        if (length < 10 || std::memcmp(data, "melo", 4) != 0)
            return false;
        size = uint64_t(Be32(data + 4)) + 8;
        if (size > length)
            return false;
        info = Be16(data + 8);
        if (10 + uint64_t(info) > size || info < 3)
            return false;
        const uint8_t* block = data + 10;
        noteExtension_ = 0;
        extension_ = 1;
        for (uint32_t at = 3; at + 6 <= info;) {
            const uint8_t* chunk = block + at;
            const uint32_t n = Be16(chunk + 4);
            if (at + 6 + n > info)
                return false;
            if (!infoChunk(chunk, chunk + 6, n))
                return false;
            at += 6 + n;
        }
        return true;
    }

    // Data of "adat" alone, played once: version 04, and a first chunk
    // whose code byte the audio module takes.
    bool openResourceOnly(const uint8_t* data, uint32_t length)
    {
        uint64_t size = 0;
        uint32_t info = 0;
        if (!header(data, length, size, info) || (version >> 16) != 0x3034)
            return false;
        const uint32_t at = 10 + info;
        if (at + 8 > size || std::memcmp(data + at, "adat", 4) != 0)
            return false;
        const uint32_t n = Be32(data + at + 4);
        if (at + 8 + uint64_t(n) > size || n < 3 || !sink_.acceptsAudio || !sink_.acceptsAudio(sink_.user, data[at + 10]))
            return false;
        resource_[0] = {data + at + 8, n};
        resources_ = 1;
        resourceOnly_ = true;
        count_ = 0;
        rewind();
        return true;
    }

    bool open(const uint8_t* data, uint32_t length)
    {
        uint64_t size = 0;
        uint32_t info = 0;
        if (!header(data, length, size, info))
            return false;
        const uint8_t declared = data[12];
        if (Major() < 4) {
            sources3d = 0;
            std::memset(maps_, kUnmapped, sizeof maps_);
        }
        count_ = 0;
        bool tracks = false;
        uint32_t at = 10 + info;
        while (at + 8 <= size) {
            const uint32_t n = Be32(data + at + 4);
            if (at + 8 + uint64_t(n) > size)
                return false;
            if (std::memcmp(data + at, "adat", 4) == 0 && resources_ < resourcesDeclared_) {
                resource_[resources_].data = data + at + 8;
                resource_[resources_].length = n;
                ++resources_;
            }
            tracks = tracks || std::memcmp(data + at, "trac", 4) == 0;
            if (std::memcmp(data + at, "trac", 4) == 0 && count_ < kMaxTracks && declared <= kMaxTracks &&
                count_ < declared) {
                tracks_[count_].start = data + at + 8;
                tracks_[count_].end = data + at + 8 + n;
                ++count_;
            }
            at += 8 + n;
        }
        // Data without any track is left to the resource-only reading.
        if (at != size || !tracks)
            return false;
        endless = count_ > 0 && HasEndlessLoop(tracks_[0]);
        rewind();
        return true;
    }

    void rewind() override
    {
        tempo_ = 125;
        timebase_ = 48;
        masterVolume = 100;
        base_ = 0;
        ticks_ = 0;
        elapsedTicks_ = 0;
        pending_ = 0;
        std::memset(notes_, 0, sizeof notes_);
        ResetChannels();
        for (int32_t i = 0; i < count_; ++i) {
            Track& t = tracks_[i];
            for (int32_t sel = 0; sel < 4; ++sel)
                t.channels[sel] = i * 4 + sel;
            t.at = t.start;
            t.ended = t.at >= t.end;
            t.high = 0;
            t.remaining = t.ended ? 0 : NextDelta(t);
            for (int32_t l = 0; l < 4; ++l) {
                t.loopStart[l] = nullptr;
                t.loopCount[l] = kNoLoop;
            }
        }
        stopped_ = false;
        played_ = false;
        for (Pass& pass : passes_)
            pass.set = false;
        for (int32_t map = 0; map < 2; ++map)
            for (int32_t c = 0; c < 16; ++c)
                if (maps_[map][c] != kUnmapped && sink_.assign3d)
                    sink_.assign3d(sink_.user, map == 1, c, maps_[map][c]);
        choose();
    }

    uint32_t time() const override { return Ms(ticks_); }
    uint32_t nextEventTime() const override { return Ms(ticks_ + pending_); }
    bool ended() const override { return resourceOnly_ ? played_ : current_ < 0 && !NotesLeft(); }

    void step() override
    {
        if (ended())
            return;
        if (resourceOnly_) {
            if (sink_.sample)
                sink_.sample(sink_.user, 0, 0, 127, resource_[0].data, resource_[0].length);
            played_ = true;
            if (sink_.ended)
                sink_.ended(sink_.user);
            return;
        }
        const uint32_t delta = pending_;
        ticks_ += delta;
        elapsedTicks_ += delta;
        for (int32_t i = 0; i < count_; ++i)
            if (!tracks_[i].ended)
                tracks_[i].remaining -= delta;
        for (auto& note : notes_)
            if (note.left) {
                note.left = note.left > delta ? note.left - delta : 0;
                if (!note.left && sink_.noteOff)
                    sink_.noteOff(sink_.user, note.channel, note.key);
            }
        if (current_ >= 0) {
            Track& t = tracks_[current_];
            while (!t.ended && t.remaining == 0) {
                event(t);
                if (!t.ended) {
                    if (t.at >= t.end)
                        t.ended = true;
                    else
                        t.remaining = NextDelta(t);
                }
            }
        }
        if (stopped_)
            for (Track& t : tracks_)
                t.ended = true;
        choose();
        if (ended() && sink_.ended)
            sink_.ended(sink_.user);
    }

private:
    // Passes over at most `n` bytes, never past the track's end.
    static void Skip(Track& t, uint32_t n) { t.at += n < uint32_t(t.end - t.at) ? n : uint32_t(t.end - t.at); }

    static uint32_t NextDelta(Track& t)
    {
        const uint32_t delta = t.high * 256 + *t.at++;
        t.high = 0;
        return delta;
    }

    struct Note {
        uint32_t left;
        int32_t channel, key;
    };

    // The major version, "04" of "0400"; 0 without a "vers" chunk.
    [[nodiscard]] uint32_t Major() const
    {
        const uint32_t hi = version >> 24, lo = (version >> 16) & 0xFF;
        return hi >= '0' && hi <= '9' && lo >= '0' && lo <= '9' ? (hi - '0') * 10 + (lo - '0') : 0;
    }

    // Ticks in 256ths of a millisecond, as the handset counts them: the
    // whole milliseconds per tick and the rest in 256ths.
    uint64_t Fixed(uint64_t ticks) const
    {
        if (!timebase_ || !tempo_)
            return 0;
        const uint32_t perTick = kTickUnit / timebase_;
        const uint64_t factor = perTick / tempo_, fraction = uint64_t(perTick % tempo_) * 256 / tempo_;
        return ticks * factor + ((ticks * fraction) >> 8);
    }
    // An endless loop passes 2^32 ms in days of playing: the clock then
    // stays at its last time rather than wrapping back to an earlier one.
    uint32_t Ms(uint64_t ticks) const
    {
        const uint64_t ms = (Fixed(ticks) + base_) >> 8;
        return ms > UINT32_MAX ? UINT32_MAX : uint32_t(ms);
    }
    uint32_t Duration(uint32_t ticks) const { return uint32_t(Fixed(ticks) >> 8); }
    bool NotesLeft() const
    {
        for (const Note& n : notes_)
            if (n.left)
                return true;
        return false;
    }

    // Only the first chunk of a name counts; a later one is passed over,
    // whatever its length.
    bool infoChunk(const uint8_t* name, const uint8_t* body, uint32_t n)
    {
        static constexpr const char* kNames[] = {"vers", "note", "exst", "ainf", "date", "thrd", "titl", "copy", "auth"};
        int32_t which = -1;
        for (int32_t i = 0; i < 9; ++i)
            if (std::memcmp(name, kNames[i], 4) == 0)
                which = i;
        if (which < 0 || (seen_ & (1u << which)))
            return true;
        seen_ |= 1u << which;
        switch (which) {
        case 0:
            if (n != 4)
                return false;
            version = Be32(body);
            Text(2, body, n);
            return Be16(body) <= kVersionLimit;
        case 1:
            if (n != 2)
                return false;
            noteExtension_ = Be16(body);
            return true;
        case 2:
            if (n != 2)
                return false;
            extension_ = Be16(body) + 1u;
            return true;
        case 3:
            if (n < 1)
                return false;
            resourcesDeclared_ = body[0] & 0x40 ? 0 : body[0] & 0x3F;
            return true;
        case 4:
            if (n != 8)
                return false;
            Text(3, body, n);
            return true;
        case 6: Text(1, body, n); return true;
        case 7: Text(4, body, n); return true;
        case 8: Text(6, body, n); return true;
        default:
            // A count above 30 asks for none; at most 7 can be placed.
            if (n >= 1 && body[0] <= 30)
                sources3d = body[0] < kMostSources ? body[0] : kMostSources;
            threeDMaps(body, n);
            return true;
        }
    }

    void Text(int32_t index, const uint8_t* body, uint32_t n) const
    {
        if (sink_.text)
            sink_.text(sink_.user, index, body, n);
    }

    void choose()
    {
        current_ = -1;
        for (int32_t i = 0; i < count_; ++i)
            if (!tracks_[i].ended && (current_ < 0 || tracks_[i].remaining < tracks_[current_].remaining))
                current_ = i;
        uint32_t next = current_ < 0 ? 0xFFFFFFFFu : tracks_[current_].remaining;
        for (const Note& note : notes_)
            if (note.left && note.left < next)
                next = note.left;
        pending_ = next == 0xFFFFFFFFu ? 0 : next;
    }

    // Walks a track's events for a loop end that repeats without end.
    bool HasEndlessLoop(const Track& t) const
    {
        const uint8_t* at = t.start;
        while (t.end - at >= 3) {
            const uint8_t first = at[1], second = at[2];
            at += 3;
            if ((first & 0x3F) != 0x3F) {
                at += noteExtension_;
            } else if (first == kSampleClass && second <= 1 && SampleEvents()) {
                // As the events read them: a resource's slot and its
                // extension, or code 1's one byte.
                at += second == 0 ? extension_ : 1;
            } else if (second < 0x80) {
                at += extension_;
            } else if (second >= 0xF0) {
                if (t.end - at < 2)
                    return false;
                at += 2 + Be16(at);
            } else {
                if (at >= t.end)
                    return false;
                if (second == 0xDD && (first >> 6) == 3 && IsLoopEnd(*at) && LoopCount(*at) == 0)
                    return true;
                ++at;
            }
        }
        return false;
    }

    void note(Track& t, uint8_t first, uint8_t length)
    {
        int32_t octave = 0;
        int32_t velocity = 64;
        if (noteExtension_ > 0 && t.at < t.end) {
            const uint8_t extra = *t.at++;
            octave = kOctaves[extra & 3];
            velocity = (extra >> 2) * 2;
            Skip(t, noteExtension_ - 1);
        }
        const int32_t channel = t.channels[first >> 6];
        const int32_t key = (first & 0x3F) + octave + (channels_[channel].mode == 1 ? 35 : 45);
        if (key < 0 || key > 127)
            return;
        if (sink_.noteOn)
            sink_.noteOn(sink_.user, channel, key, velocity);
        // A note of no length has nothing to wait for.
        if (length == 0) {
            if (sink_.noteOff)
                sink_.noteOff(sink_.user, channel, key);
            return;
        }
        Note& n = NoteEntry(channel, key);
        n.left = length;
        n.channel = channel;
        n.key = key;
    }

    // The entry of a note sounding on that channel and key, else a free
    // one; with every entry taken, the note nearest its end is ended for it.
    Note& NoteEntry(int32_t channel, int32_t key)
    {
        Note* free = nullptr;
        Note* nearest = &notes_[0];
        for (Note& n : notes_) {
            if (n.left && n.channel == channel && n.key == key)
                return n;
            if (!n.left && !free)
                free = &n;
            if (n.left < nearest->left)
                nearest = &n;
        }
        if (free)
            return *free;
        if (sink_.noteOff)
            sink_.noteOff(sink_.user, nearest->channel, nearest->key);
        return *nearest;
    }

    // A loop point as the engine's sequencer reads it: the loop's number,
    // the count, start or end. An end of count c plays its section c + 1
    // times in all, 0 without end, so the time measured is the time played.
    void loop(Track& t, uint8_t value)
    {
        const int32_t level = LoopNumber(value);
        if (!IsLoopEnd(value)) {
            if (LoopType(value) == kLoopStart) {
                t.loopStart[level] = t.at;
                t.loopTicks[level] = elapsedTicks_;
            }
            return;
        }
        const uint32_t count = LoopCount(value);
        if (count == 0)
            endless = true;
        // A section that takes no time is not repeated: without end it
        // would hold the melody at this moment for ever. Its time counts
        // from the last going back to the start, as another end of the
        // same loop may have gone back since the start was read.
        if (!t.loopStart[level] || t.loopTicks[level] == elapsedTicks_) {
            t.loopCount[level] = kNoLoop;
            return;
        }
        if (t.loopCount[level] == kNoLoop)
            t.loopCount[level] = count;
        if (count == 0 || t.loopCount[level] > 0) {
            if (count != 0)
                --t.loopCount[level];
            t.at = t.loopStart[level];
            t.loopTicks[level] = elapsedTicks_;
            passOver(t, level, count == 0);
        } else {
            t.loopCount[level] = kNoLoop;
            passes_[level].set = false;
        }
    }

    void control(Track& t, uint8_t code, uint8_t value)
    {
        // The melody's own controls act from the first track only, as the
        // engine's sequencer plays them; elsewhere they only pass time.
        if (TrackIndex(t) != 0 && code != 0xDC && code != 0xDF)
            return;
        if (code >= 0xC0 && code <= 0xCF) {
            const uint32_t timebase = kTimebases[code & 15];
            if (timebase == 0)
                return;
            base_ += Fixed(ticks_);
            ticks_ = 0;
            timebase_ = timebase;
            tempo_ = value < 20 ? 20 : value;
        } else if (code == 0xBC) {
            base_ += Fixed(ticks_);
            ticks_ = 0;
            const int32_t tempo = int32_t(tempo_) + value - 64;
            tempo_ = uint32_t(tempo < 20 ? 20 : tempo > 255 ? 255 : tempo);
        } else if (code == 0xD0) {
            if (value == 1 && loopPoints_)
                stopped_ = true;
        } else if (code == 0xDC) {
            t.high = value;
        } else if (code == 0xDD) {
            loop(t, value);
        } else if (code == 0xDF) {
            t.ended = true;
        } else if (code == 0xB0) {
            masterVolume = Limit(value, 127);
        } else if (code == 0xB1) {
            masterSecond = value;
        } else if (code == 0xBD) {
            masterVolume = Limit(masterVolume + value - 64, 127);
        } else if (code == 0xBA) {
            channels_[(value >> 3) & 15].mode = value & 7;
        } else if (code == 0xBF) {
            Reset();
            ++told_;
            if (sink_.reset)
                sink_.reset(sink_.user);
        }
    }

    void ResetChannels()
    {
        for (ChannelRecord& c : channels_)
            c = kChannelDefaults;
        channels_[kDrumChannel].mode = kDrumMode;
    }

    static int32_t Limit(int32_t v, int32_t top) { return v < 0 ? 0 : v > top ? top : v; }

    // Tempo and channels as at the start; what still sounds
    // is ended, as nothing would end it after the note list is cleared.
    void Reset()
    {
        base_ += Fixed(ticks_);
        ticks_ = 0;
        tempo_ = 125;
        masterVolume = 100;
        ResetChannels();
        for (Note& n : notes_)
            if (n.left) {
                n.left = 0;
                if (sink_.noteOff)
                    sink_.noteOff(sink_.user, n.channel, n.key);
            }
    }

    // Program, bank and volume reach the synthesizer as the channel
    // messages that carry them.
    void channelCode(Track& t, int32_t selector, uint8_t code, uint8_t value)
    {
        const int32_t channel = t.channels[selector];
        ChannelRecord& c = channels_[channel];
        const auto send = [&](int32_t status, int32_t a, int32_t b) {
            ++told_;
            if (sink_.channelMessage)
                sink_.channelMessage(sink_.user, status | channel, a, b);
        };
        switch (code) {
        case 0xE0:
            c.program = value & 0x3F;
            send(0xC0, c.program, 0);
            break;
        case 0xE1:
            c.bank = value;
            send(0xB0, 0, c.bank & 0x7F);
            break;
        case 0xE2:
            c.volume = value & 0x3F;
            send(0xB0, 7, c.volume * 2);
            break;
        case 0xE4: c.bytes[0] = value; break;
        case 0xE5: t.channels[selector] = value & 15; break;
        case 0xE6:
            c.volume = uint8_t(Limit(int32_t(c.volume) + value - 64, 63));
            send(0xB0, 7, c.volume * 2);
            break;
        case 0xE7:
            ++told_;
            if (value < 25 && sink_.programByte)
                sink_.programByte(sink_.user, channel, value);
            break;
        case 0xE8: c.bytes[1] = value; break;
        case 0xE9: c.bytes[2] = value; break;
        default: break;
        }
    }

    // The long events that reach the sequencer: exclusive messages, and
    // 3D movements of the first track in data of versions 4 and 5.
    void longEvent(const Track& t, uint8_t first, uint8_t code, const uint8_t* data, uint32_t n)
    {
        if (first == 0xFF && code == 0xFF) {
            if (sink_.extension)
                sink_.extension(sink_.user, data, n);
            return;
        }
        const uint32_t major = Major();
        if (first != 0x7F || code != 0xF0 || &t != &tracks_[0] || n < 6 || major < 4 || major > 5 ||
            (data[0] & 0xE0) != 0 || !sink_.move3d)
            return;
        sink_.move3d(sink_.user, data[0] & 0x1F, data[1], data[2], data[3], Duration(Be16(data + 4)));
    }

    // The "thrd" pairs (channel, assignment) after the count: bit 5 of the
    // assignment picks the sample channels' map, its low bits the source.
    // The first source a channel gets holds; one pair beyond the channels
    // and the assignments voids them all.
    void threeDMaps(const uint8_t* body, uint32_t n)
    {
        std::memset(maps_, kUnmapped, sizeof maps_);
        for (uint32_t i = 1; i + 2 <= n; i += 2)
            if (body[i] > 15 && body[i + 1] > 63)
                return;
        for (uint32_t i = 1; i + 2 <= n; i += 2) {
            const int32_t source = body[i + 1] & 0x1F;
            uint8_t& entry = maps_[(body[i + 1] & 0x20) ? 1 : 0][body[i] & 15];
            if (source < sources3d && entry == kUnmapped)
                entry = uint8_t(source);
        }
    }

    // Sample and 3D events come with data of versions 4 and 5.
    [[nodiscard]] bool SampleEvents() const { return Major() >= 4 && Major() <= 5; }
    [[nodiscard]] int32_t TrackIndex(const Track& t) const { return int32_t(&t - tracks_); }

    // The slot byte, then the extension: its first byte, when there is
    // one, the velocity. A slot past the melody's resources plays nothing.
    void samplePlay(Track& t)
    {
        const uint32_t size = extension_;
        if (uint32_t(t.end - t.at) < size) {
            t.ended = true;
            return;
        }
        const uint8_t y = t.at[0];
        int32_t velocity = 127;
        bool plays = true;
        if (size > 1) {
            plays = (t.at[1] & 0xC0) == 0;
            velocity = (t.at[1] & 0x3F) * 2;
        }
        t.at += size;
        const int32_t slot = y & 0x3F;
        if (plays && slot < resources_ && sink_.sample)
            sink_.sample(sink_.user, TrackIndex(t) * 4 + (y >> 6), slot, velocity, resource_[slot].data,
                         resource_[slot].length);
    }

    void event(Track& t)
    {
        if (t.end - t.at < 2) {
            t.ended = true;
            return;
        }
        const uint8_t first = *t.at++;
        const uint8_t second = *t.at++;
        if ((first & 0x3F) != 0x3F) {
            note(t, first, second);
            return;
        }
        if (first == kSampleClass && second == 0 && SampleEvents()) {
            samplePlay(t);
            return;
        }
        // Code 1 of the sample selector carries one byte, whatever the
        // extension header's size.
        if (first == kSampleClass && second == 1 && SampleEvents()) {
            if (t.at < t.end)
                ++t.at;
            else
                t.ended = true;
            return;
        }
        if (second < 0x80) {
            Skip(t, extension_);
            return;
        }
        if (second >= 0xF0) {
            if (t.end - t.at < 2) {
                t.ended = true;
                return;
            }
            const uint32_t n = Be16(t.at);
            t.at += 2;
            const uint32_t held = n < uint32_t(t.end - t.at) ? n : uint32_t(t.end - t.at);
            if (held == n)
                longEvent(t, first, second, t.at, n);
            t.at += held;
            return;
        }
        if (t.at >= t.end) {
            t.ended = true;
            return;
        }
        const uint8_t value = *t.at++;
        if (first == kSampleClass && second == 0x90 && SampleEvents()) {
            const int32_t part = value >> 6;
            const bool sampleChannel = (value & 0x20) != 0;
            ++told_;
            if (sink_.assign3d)
                sink_.assign3d(sink_.user, sampleChannel, sampleChannel ? TrackIndex(t) * 4 + part : t.channels[part],
                               value & 0x1F);
            return;
        }
        if (second >= 0xE0 && second <= 0xE9)
            channelCode(t, first >> 6, second, value);
        else if ((first >> 6) == 3)
            control(t, second, value);
    }

    static constexpr int32_t kNotes = 127;
    PortReaderSink sink_;
    bool loopPoints_;
    Track tracks_[kMaxTracks] = {};
    int32_t count_ = 0;
    int32_t current_ = -1;
    // The bytes after a note's length ("note"), and an extended event's
    // bytes after its code ("exst" + 1), as the data's format gives them.
    uint32_t noteExtension_ = 0;
    uint32_t extension_ = 1;
    uint32_t seen_ = 0;  // the info chunks read, by name
    struct Resource {
        const uint8_t* data;
        uint32_t length;
    };
    int32_t resourcesDeclared_ = 0, resources_ = 0;
    static constexpr uint8_t kUnmapped = 255;
    uint8_t maps_[2][16];  // the tone channels' and the sample channels' 3D sources
    Resource resource_[kMostResources] = {};
    uint32_t tempo_ = 125;
    uint32_t timebase_ = 48;
    uint64_t base_ = 0;  // the time before the last tempo change, in 256ths of a millisecond
    uint64_t ticks_ = 0;  // since the last tempo change: a loop may count past 2^32
    uint64_t elapsedTicks_ = 0;  // ticks since the start, whatever the tempo did
    uint32_t pending_ = 0;
    bool stopped_ = false;
    bool resourceOnly_ = false;
    bool played_ = false;
    Note notes_[kNotes] = {};
    ChannelRecord channels_[16] = {};
    // What a pass of a loop leaves, taken each time a seek goes back to the
    // loop's start: the next passes repeat one exactly when the reader stands
    // as it stood at the last going back, but for the time that went by.
    struct Pass {
        bool set = false;
        int32_t track = -1;
        Track tracks[kMaxTracks];
        Note notes[kNotes];
        ChannelRecord channels[16];
        uint32_t tempo, timebase, pending, told;
        uint64_t base, ticks, elapsed;
        int32_t current, masterVolume, masterSecond;
        bool stopped;
    };

    uint32_t told_ = 0;  // what the reader told that a seek passes on, counted
    Pass passes_[4];  // by loop number

    void Take(Pass& p, int32_t track) const
    {
        p.set = true;
        p.track = track;
        std::copy(std::begin(tracks_), std::end(tracks_), p.tracks);
        std::copy(std::begin(notes_), std::end(notes_), p.notes);
        std::copy(std::begin(channels_), std::end(channels_), p.channels);
        p.tempo = tempo_, p.timebase = timebase_, p.pending = pending_, p.told = told_;
        p.base = base_, p.ticks = ticks_, p.elapsed = elapsedTicks_;
        p.current = current_, p.masterVolume = masterVolume, p.masterSecond = masterSecond;
        p.stopped = stopped_;
    }

    // Whether the reader stands as at `p` but for the time and the loop's
    // own count. A loop's start time (read only to find a pass of no time)
    // either stayed, or was set again in the pass as far before now as
    // before: the loops of `track` whose times go on with the time come back.
    bool StandsAsAt(const Pass& p, int32_t track, int32_t level, uint32_t* moving) const
    {
        *moving = 0;
        if (p.tempo != tempo_ || p.timebase != timebase_ || p.pending != pending_ || p.told != told_ ||
            p.current != current_ || p.masterVolume != masterVolume || p.masterSecond != masterSecond ||
            p.stopped != stopped_ || std::memcmp(p.channels, channels_, sizeof channels_) != 0)
            return false;
        for (int32_t i = 0; i < kNotes; ++i)
            if (p.notes[i].left != notes_[i].left || p.notes[i].channel != notes_[i].channel ||
                p.notes[i].key != notes_[i].key)
                return false;
        for (int32_t i = 0; i < count_; ++i) {
            const Track &a = p.tracks[i], &b = tracks_[i];
            if (a.at != b.at || a.remaining != b.remaining || a.high != b.high || a.ended != b.ended ||
                std::memcmp(a.channels, b.channels, sizeof a.channels) != 0)
                return false;
            for (int32_t l = 0; l < 4; ++l) {
                if (a.loopStart[l] != b.loopStart[l] || (a.loopCount[l] != b.loopCount[l] && !(i == track && l == level)))
                    return false;
                if (!a.loopStart[l] || a.loopTicks[l] == b.loopTicks[l])
                    continue;
                if (i != track || a.loopTicks[l] - p.elapsed != b.loopTicks[l] - elapsedTicks_)
                    return false;
                *moving |= 1u << l;
            }
        }
        return true;
    }

    // In a seek, after the loop of `level` went back to its start: when
    // this pass repeated the last one exactly and told nothing a seek passes
    // on (notes are not played while seeking), the passes that end before
    // the time sought are passed over at once, as each would leave the
    // reader as the last one did, only later.
    void passOver(Track& t, int32_t level, bool endlessLoop)
    {
        Pass& last = passes_[level];
        const int32_t track = TrackIndex(t);
        bool alone = true;
        for (int32_t i = 0; i < count_; ++i)
            alone = alone && (i == track || tracks_[i].ended);
        if (passLimitMs < 0 || !alone) {
            last.set = false;
            return;
        }
        uint32_t moving = 0;
        if (last.set && last.track == track && StandsAsAt(last, track, level, &moving)) {
            const uint64_t ticks = elapsedTicks_ - last.elapsed;
            // No tempo change in the pass: the ticks since the last one run on;
            // one in each: the time before it grows by as much each pass.
            const bool run = base_ == last.base && ticks_ - last.ticks == ticks;
            const bool changed = ticks_ == last.ticks && base_ > last.base;
            const uint64_t grown = base_ - last.base;
            const auto endsBy = [&](uint64_t passes) {
                const uint64_t fixed = run ? Fixed(ticks_ + passes * ticks) + base_ : Fixed(ticks_) + base_ + passes * grown;
                return (fixed >> 8) <= uint64_t(passLimitMs);
            };
            if (ticks > 0 && (run || changed)) {
                // No more than 2^40 ticks at a time, so that the times stay within 64 bits.
                const uint64_t most = (uint64_t(1) << 40) / ticks;
                uint64_t low = 0, high = endlessLoop || t.loopCount[level] > most ? most : t.loopCount[level];
                while (low < high) {
                    const uint64_t mid = low + (high - low + 1) / 2;
                    if (endsBy(mid))
                        low = mid;
                    else
                        high = mid - 1;
                }
                const uint64_t passes = low;
                elapsedTicks_ += passes * ticks;
                if (run)
                    ticks_ += passes * ticks;
                else
                    base_ += passes * grown;
                for (int32_t l = 0; l < 4; ++l)
                    if (moving & (1u << l))
                        t.loopTicks[l] += passes * ticks;
                if (!endlessLoop)
                    t.loopCount[level] -= uint32_t(passes);
            }
        }
        Take(last, track);
    }
};

}  // namespace

PortReader* PortMelody_Create(const uint8_t* data, uint32_t length, bool loopPoints, const PortReaderSink& sink)
{
    if (!data)
        return nullptr;
    auto* reader = new MelodyReader(sink, loopPoints);
    if (reader->open(data, length))
        return reader;
    delete reader;
    reader = new MelodyReader(sink, loopPoints);
    if (reader->openResourceOnly(data, length))
        return reader;
    delete reader;
    return nullptr;
}
