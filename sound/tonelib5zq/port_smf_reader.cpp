// The port engine's SMF reader and the SMF text scan.
#include "sound/tonelib5zq/port_smf_reader.h"

#include <cstdio>
#include <cstring>

namespace {

// Plays standard MIDI file data as calls on a sink, and separately collects a file's first texts.
// Opening checks the chunks and gives each track a cursor into the caller's bytes. Each step then
// picks the track whose next event is nearest, moves a tick clock shared by the tracks, and hands
// over what is due. Times are worked out from that clock on request, and a tempo change folds the
// ticks so far into milliseconds. The text scan walks the track chunks with the same kind of
// cursor, but without clock or sink.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// Microseconds a quarter note, or 120 quarters a minute; it holds until a track brings a tempo
// event.
constexpr uint32_t kDefaultTempo = 500000;

// Every time from 2^32 ms on is handed out as the last one.
constexpr uint64_t kPastLastMs = 1ull << 32;

// Times are the exact quotient, not the handset's 24.8 fixed-point factors,
// which round down (480 ticks of a 500 ms quarter come out 499 ms, where
// the reader's own example gives 500). The quotient is worked out in whole
// quotients and a rest so that no product of ticks and tempo outgrows 64
// bits, and stops past the last time so that sums of such times do not
// either.
uint64_t TicksToMs(uint64_t ticks, uint32_t tempo, uint32_t division)
{
    if (division == 0)
        return 0;
    // Each whole unit lasts exactly `tempo` milliseconds. With division 480 and tempo 500000,
    // 960480 ticks are 2 units and a rest of 480: 2 * 500000 + 480 * 500000 / 480000 = 1000500 ms.
    const uint64_t unit = 1000ull * division, whole = ticks / unit;
    if (tempo != 0 && whole > kPastLastMs / tempo)
        return kPastLastMs;
    return whole * tempo + ticks % unit * tempo / unit;
}

// Saturates, so that a time out of range reads 4294967295 instead of wrapping to a small one that
// a seek would take as due.
uint32_t Clamped(uint64_t ms) { return ms >= kPastLastMs ? UINT32_MAX : uint32_t(ms); }

struct Cursor {
    const uint8_t* at;
    const uint8_t* end;
    bool ok() const { return at < end; }
    bool read(uint8_t& out)
    {
        if (at >= end)
            return false;
        out = *at++;
        return true;
    }
    // Seven bits a byte, highest first, the top bit set on all but the last: 83 60 gives 3 << 7 |
    // 0x60 = 480. A fourth byte with its top bit still set fails, so values stay below 2^28.
    bool vlq(uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!read(b))
                return false;
            out = out << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    bool skip(uint32_t n)
    {
        // Compares with what is left before moving, so the cursor never passes `end`; a failed
        // skip leaves it there.
        if (uint32_t(end - at) < n) {
            at = end;
            return false;
        }
        at += n;
        return true;
    }
};

struct Track {
    const uint8_t* start;
    const uint8_t* end;
    Cursor cursor;
    uint32_t remaining;  // delta ticks to the next event
    // The last channel status, for events that leave theirs out; 0 means none yet, as a real one
    // has its top bit set.
    uint8_t running;
    // Set by the end-of-track event and by unreadable data alike. The other tracks play on.
    bool ended;
};

class SmfReader final : public PortReader {
public:
    SmfReader(const PortReaderSink& sink) : sink_(sink) {}

    // Keeps pointers into `data` without copying it, so the bytes must outlive the reader. A track
    // count of 0 is accepted and gives a reader that has ended from the start.
    bool open(const uint8_t* data, uint32_t length)
    {
        if (length < 14 || std::memcmp(data, "MThd", 4) != 0 || Be32(data + 4) != 6)
            return false;
        const uint32_t format = Be16(data + 8);
        count_ = int32_t(Be16(data + 10));
        division_ = Be16(data + 12);
        // The top bit of the division marks SMPTE frame timing, which TicksToMs does not handle.
        // The track limit is the size of tracks_.
        if (format > 1 || count_ > kPortSmfMaxTracks || division_ == 0 || (division_ & 0x8000))
            return false;
        uint32_t at = 14;
        for (int32_t i = 0; i < count_; ++i) {
            // `at` never exceeds `length`, so the subtraction cannot wrap, and these 8 bytes must
            // be there before the size is compared below. A header announcing more tracks than
            // follow fails here.
            if (length - at < 8 || std::memcmp(data + at, "MTrk", 4) != 0)
                return false;
            const uint32_t size = Be32(data + at + 4);
            if (size > length - at - 8)
                return false;
            tracks_[i].start = data + at + 8;
            tracks_[i].end = data + at + 8 + size;
            at += 8 + size;
        }
        // Only further track chunks may follow; they are not played.
        while (at < length) {
            if (length - at < 8 || std::memcmp(data + at, "MTrk", 4) != 0)
                return false;
            const uint32_t size = Be32(data + at + 4);
            if (size > length - at - 8)
                return false;
            at += 8 + size;
        }
        rewind();
        return true;
    }

    void rewind() override
    {
        tempo_ = kDefaultTempo;
        accumulatedMs_ = 0;
        ticks_ = 0;
        pending_ = 0;
        for (int32_t i = 0; i < count_; ++i) {
            Track& t = tracks_[i];
            t.cursor = Cursor{t.start, t.end};
            t.running = 0;
            // choose() compares the deltas of live tracks, so each first delta is read beforehand;
            // an empty track has none and ends at once.
            t.ended = !t.cursor.vlq(t.remaining);
        }
        choose();
    }

    uint32_t time() const override { return Clamped(accumulatedMs_ + TicksToMs(ticks_, tempo_, division_)); }
    uint32_t nextEventTime() const override
    {
        // The present tempo holds for the pending ticks too, since only an event can change it.
        return Clamped(accumulatedMs_ + TicksToMs(ticks_ + pending_, tempo_, division_));
    }
    bool ended() const override { return current_ < 0; }

    void step() override
    {
        // A step after the end does nothing, so the sink is not told of the end again unless the
        // reader is rewound.
        if (current_ < 0)
            return;
        // Every track's events of this time go in one step.
        do {
            const uint32_t delta = pending_;
            ticks_ += delta;
            // Live tracks all move by the same delta, which keeps them relative to the shared
            // clock. choose() took the smallest, so none wraps below 0: 96 and 240 become 0 and
            // 144.
            for (int32_t i = 0; i < count_; ++i)
                if (!tracks_[i].ended)
                    tracks_[i].remaining -= delta;
            Track& t = tracks_[current_];
            // Events with a delta of 0 stay in this loop and keep their order in the track. The
            // next delta lies behind the event's bytes, so it can be read only after event() has
            // consumed them.
            while (!t.ended && t.remaining == 0) {
                event(t);
                if (!t.ended && !t.cursor.vlq(t.remaining))
                    t.ended = true;
            }
            choose();
        } while (current_ >= 0 && pending_ == 0);
        if (current_ < 0 && sink_.ended)
            sink_.ended(sink_.user);
    }

private:

    void choose()
    {
        current_ = -1;
        // The strict comparison gives ties to the lower track number, so a tempo in the first
        // track takes effect before later tracks' events at the same tick.
        for (int32_t i = 0; i < count_; ++i)
            if (!tracks_[i].ended && (current_ < 0 || tracks_[i].remaining < tracks_[current_].remaining))
                current_ = i;
        pending_ = current_ < 0 ? 0 : tracks_[current_].remaining;
    }

    void event(Track& t)
    {
        Cursor& c = t.cursor;
        uint8_t status;
        if (!c.read(status)) {
            t.ended = true;
            return;
        }
        uint8_t first = 0;
        if (status < 0x80) {
            if (!t.running) {
                t.ended = true;
                return;
            }
            // The byte just read is already data. After 90 3C 64, an event of 3C 00 is again a
            // note on for note 60, now with velocity 0, and is told as a note off.
            first = status;
            status = t.running;
        } else if (status < 0xF0) {
            t.running = status;
            if (!c.read(first)) {
                t.ended = true;
                return;
            }
        }
        const uint8_t kind = status & 0xF0;
        uint8_t second = 0;
        switch (kind) {
        case 0x80:
            if (!c.read(second))
                t.ended = true;
            else if (sink_.noteOff)
                sink_.noteOff(sink_.user, status & 15, first);
            break;
        case 0xA0:
        case 0xB0:
        case 0xE0:
            if (!c.read(second))
                t.ended = true;
            else if (sink_.channelMessage)
                sink_.channelMessage(sink_.user, status, first, second);
            break;
        case 0x90:
            if (!c.read(second))
                t.ended = true;
            else if (second > 0 && sink_.noteOn)
                sink_.noteOn(sink_.user, status & 15, first, second);
            else if (second == 0 && sink_.noteOff)
                sink_.noteOff(sink_.user, status & 15, first);
            break;
        case 0xC0:
        case 0xD0:
            // These messages have a single data byte; reading a second would swallow the next
            // delta.
            if (sink_.channelMessage)
                sink_.channelMessage(sink_.user, status, first, 0);
            break;
        // Only statuses from F0 up arrive here. They leave `running` alone, so a channel event
        // after a meta event may still omit its status.
        default: meta(t, status); break;
        }
    }

    void meta(Track& t, uint8_t status)
    {
        Cursor& c = t.cursor;
        if (status == 0xFF) {
            uint8_t type;
            uint32_t length;
            if (!c.read(type) || !c.vlq(length)) {
                t.ended = true;
                return;
            }
            if (type == 0x2F) {
                t.ended = true;
                return;
            }
            // The bytes are read in place, highest first, so they must be known to be there: 07 A1
            // 20 gives 500000. The cursor moves past them only in the skip below.
            if (type == 0x51 && length <= 4 && uint32_t(c.end - c.at) >= length) {
                uint32_t tempo = 0;
                for (uint32_t i = 0; i < length; ++i)
                    tempo = tempo << 8 | c.at[i];
                // A tempo of 0 would stop the clock; the engine's sequencer
                // plays on at the tempo before it.
                if (tempo != 0) {
                    // Closes the span at its old tempo, so it must come before tempo_ changes. At
                    // division 480, 480 ticks at 500000 add 500 ms, and 480 more at 250000 then
                    // bring the time to 750.
                    accumulatedMs_ += TicksToMs(ticks_, tempo_, division_);
                    ticks_ = 0;
                    tempo_ = tempo;
                }
            }
            if (!c.skip(length))
                t.ended = true;
            return;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length;
            // exclusive() looks at the first four bytes without asking for the length, so shorter
            // messages must end the track before the call.
            if (!c.vlq(length) || length <= 3 || uint32_t(c.end - c.at) < length) {
                t.ended = true;
                return;
            }
            // Both forms are examined, so an F7 message can still deliver extension data, but only
            // F0 messages are passed on whole. An F0 extension message reaches both callbacks.
            if (!exclusive(c.at, length))
                t.ended = true;
            else if (sink_.exclusive && status == 0xF0)
                sink_.exclusive(sink_.user, c.at, length);
            c.at += length;
            return;
        }
        t.ended = true;
    }

    // The universal messages that matter; false for a form that ends the
    // track.
    bool exclusive(const uint8_t* m, uint32_t length)
    {
        constexpr uint8_t kRealTime = 0x7F, kDeviceControl = 0x04, kExtension = 0x0B;
        if (m[0] == kRealTime && m[2] == kDeviceControl) {
            const uint8_t sub = m[3];
            if ((sub == 1 || sub == 2) && length == 7) {
                masters_[sub - 1] = m[5];
                return true;
            }
            if (sub == 3 || sub == 4)
                return true;
            if (sub == 5 && length >= 9 && m[4] == 1 && m[5] == 1 && m[6] == 1 && m[7] == 1 && m[8] == 1) {
                for (uint32_t i = 9; i + 1 < length && m[i] != 0xF7; i += 2) {
                    if (m[i] == 0)
                        masters_[1] = 64;
                    if (m[i] < 2)
                        masters_[m[i]] = m[i + 1];
                }
                return true;
            }
            return false;
        }
        if (m[0] == kRealTime && m[2] == kExtension) {
            if (m[3] != 1 || length == 4)
                return false;
            // The window is what follows the message's header, without its
            // closing byte.
            const uint32_t n = length - 4 - (m[length - 1] == 0xF7 ? 1 : 0);
            if (sink_.extension && n > 0)
                sink_.extension(sink_.user, m + 4, n);
            return true;
        }
        // Non-real-time messages (general MIDI on and off among them) and
        // all others are passed over.
        return true;
    }

    PortReaderSink sink_;
    uint8_t masters_[2] = {4, 64};
    Track tracks_[kPortSmfMaxTracks] = {};
    int32_t count_ = 0;
    // The track that holds the next event, or -1 once all have ended.
    int32_t current_ = -1;
    uint32_t division_ = 0;
    uint32_t tempo_ = kDefaultTempo;
    // Wider than the times handed out: deltas of 2^28 ticks pass 2^32 in
    // a few events, and the clock may not wrap back to an earlier time.
    uint64_t accumulatedMs_ = 0;
    // Ticks since the last tempo change, not since the start.
    uint64_t ticks_ = 0;
    uint32_t pending_ = 0;
};

// Copies a meta event's text into its field unless the field has one.
void Keep(char (&field)[256], const uint8_t* text, uint32_t length)
{
    // Relies on the scan having cleared the fields. An empty text leaves the field free for a
    // later one.
    if (field[0])
        return;
    const uint32_t n = length < 255 ? length : 255;
    std::memcpy(field, text, n);
    field[n] = 0;
}

void ScanTrack(Cursor c, SmfTextScan& out)
{
    uint8_t running = 0;
    while (c.ok()) {
        uint32_t delta;
        uint8_t status;
        if (!c.vlq(delta) || !c.read(status))
            return;
        if (status < 0x80) {
            if (!running)
                return;
            // Puts the data byte back, so that the skips below count the full data whether or not
            // the status was written out.
            --c.at;
            status = running;
        } else if (status < 0xF0) {
            running = status;
        }
        switch (status & 0xF0) {
        case 0x80:
        case 0x90:
        case 0xA0:
        case 0xB0:
        case 0xE0:
            if (!c.skip(2))
                return;
            break;
        case 0xC0:
        case 0xD0:
            if (!c.skip(1))
                return;
            break;
        default: {
            uint8_t type = 0;
            uint32_t length;
            if (status == 0xFF && !c.read(type))
                return;
            // Only FF has a type byte before its length. A text running past the chunk is dropped
            // and ends the scan of this track, while texts already found stay.
            if (!c.vlq(length) || uint32_t(c.end - c.at) < length)
                return;
            if (status == 0xFF && type == 1)
                Keep(out.text, c.at, length);
            else if (status == 0xFF && type == 2)
                Keep(out.copyright, c.at, length);
            else if (status == 0xFF && type == 3)
                Keep(out.trackName, c.at, length);
            c.at += length;
        }
        }
    }
}

}  // namespace

uint32_t PortSmf_TicksToMs(uint32_t ticks, uint32_t tempo, uint32_t division)
{
    return Clamped(TicksToMs(ticks, tempo, division));
}

// The caller owns the result and releases it with PortReader_Free; `data` must stay valid until
// then.
PortReader* PortSmf_Create(const uint8_t* data, uint32_t length, const PortReaderSink& sink)
{
    if (!data)
        return nullptr;
    auto* reader = new SmfReader(sink);
    if (!reader->open(data, length)) {
        delete reader;
        return nullptr;
    }
    return reader;
}

void Smf_TextScan(const char* mode, const uint8_t* data, uint32_t length, SmfTextScan& out)
{
    // Comes before the checks, so the fields are empty strings on every early return.
    std::memset(&out, 0, sizeof out);
    if (!mode || std::strcmp(mode, "mid") != 0) {
        std::fputs("error: run_melopa\n\n", stderr);
        return;
    }
    if (!data || length < 8)
        return;
    // Any header length is taken here, where the reader insists on 6. The sum is 64 bits wide so
    // that a huge length ends the loop instead of wrapping back into the data.
    const uint64_t headerEnd = 8 + uint64_t(Be32(data + 4));
    uint64_t at = headerEnd;
    while (at + 8 <= length) {
        const uint32_t size = Be32(data + at + 4);
        const uint64_t end = at + 8 + size;
        // Chunks of other kinds are stepped over. A track whose size runs past the data is cut at
        // the end and still scanned.
        if (std::memcmp(data + at, "MTrk", 4) == 0)
            ScanTrack(Cursor{data + at + 8, data + (end < length ? end : length)}, out);
        at = end;
    }
}

void PortReader_Step(PortReader* reader) { reader->step(); }
void PortReader_SeekTo(PortReader* reader, uint32_t positionMs)
{
    reader->passLimitMs = positionMs;
    // Only goes forward: a position before the next event steps nothing. With events at 0, 500 and
    // 1000 ms, a seek to 700 plays the first two to the sink and leaves time() at 500.
    while (!reader->ended() && reader->nextEventTime() <= positionMs)
        reader->step();
    reader->passLimitMs = -1;
}
bool PortReader_Ended(const PortReader* reader) { return reader->ended(); }
uint32_t PortReader_Time(const PortReader* reader) { return reader->time(); }
void PortReader_Rewind(PortReader* reader) { reader->rewind(); }
int32_t PortReader_MasterVolume(const PortReader* reader) { return reader->masterVolume; }
int32_t PortReader_MasterSecond(const PortReader* reader) { return reader->masterSecond; }
void PortReader_Free(PortReader* reader) { delete reader; }
