// Qto melody data: the container parser with its acceptance rules and
// version gates, and the track event decoder. Every length is checked
// against the data before it is used: the data comes from the network.
#include "sound/tonelib5zq/qto_format.h"

#include <cstring>

namespace {

// Checks a melody in one pass over its chunks, gathers the results in a local record, and copies
// them to the caller's context or information block only once the data is accepted. Information
// chunks come first, then sample chunks, then track chunks, and the version found in the first
// group decides how the others are treated. A track is then set up and read one event at a time,
// with event lengths that depend on the version and extension sizes the parse stored. The
// remaining functions are pure arithmetic that turns event bytes into keys, controls, tempo, bend,
// bank and angle values.
constexpr uint32_t kMinBodyLength = 17;
// Without a "vers" chunk the data is handled as version 5.1, so the version 4 and 5 rules for
// samples and 3D apply to it.
constexpr int32_t kDefaultMajor = 5;
constexpr int32_t kDefaultMinor = 1;
constexpr int32_t kMax3DSources = 7;
constexpr int32_t kMaxRaw3D = 30;

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
// The bytes are widened to 32 bits before shifting, as a promoted int would overflow on a first
// byte of 0x80 or more. The caller must have checked that four bytes are there.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
bool Id(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }
bool Digit(uint8_t c) { return c >= '0' && c <= '9'; }

struct InfoIds {
    const char* id;
    QtoInfoItem item;
};
constexpr InfoIds kInfoIds[] = {
    {"sorc", kQtoSorc}, {"titl", kQtoTitl}, {"vers", kQtoVers}, {"date", kQtoDate}, {"copy", kQtoCopy},
    {"note", kQtoNote}, {"exst", kQtoExst}, {"auth", kQtoAuth}, {"supt", kQtoSupt}, {"ainf", kQtoAinf},
    {"thrd", kQtoThrd}, {"code", kQtoCode},
};

// The state of one parse, whether or not a context receives it.
struct Parse {
    QtoInfoDirectory directory;
    bool seen[kQtoInfoItems];
    int32_t major = kDefaultMajor;
    int32_t minor = kDefaultMinor;
    uint32_t noteExtension = 0;
    // One byte follows X unless "exst" says otherwise; the chunk gives the count less one, so a
    // value of 2 is stored as 3.
    uint32_t extensionA = 1;
    int32_t declared = 0;
    bool sampleOnly = false;
    bool carriesSamples = false;
    int32_t raw3D = 0;
    uint8_t source = 0;
    uint8_t toneMap[16];
    uint8_t sampleMap[16];
    QtoSampleSlot samples[kQtoSampleSlots];
    int32_t sampleChunks = 0;
    uint32_t contentDuration = 0;
    QtoTrackSource tracks[kQtoMaxTracks];
    int32_t trackChunks = 0;
};

// Reads the sample count and the sample-only flag, then walks a list of entries merely to prove
// that their lengths fit; nothing of the entries is kept. An empty chunk is accepted and leaves
// the defaults.
bool ApplyAinf(Parse& p, const uint8_t* d, uint16_t n)
{
    if (n < 1)
        return true;
    // Six bits give 0 to 63 samples, which matches the 63 slots. A first byte of 0x43 means three
    // samples in a sample-only melody.
    p.declared = d[0] & 0x3F;
    p.sampleOnly = (d[0] & 0x40) != 0;
    p.carriesSamples = p.declared != 0;
    // A chunk of one or two bytes has no room for entries, so an entry count in the second byte is
    // not held against it.
    if (n <= 2)
        return true;
    const uint8_t entries = d[1];
    uint32_t at = 2;
    for (uint8_t e = 0; e < entries; ++e) {
        // An entry is one byte, a 16-bit length and that many bytes. Since the step below never
        // exceeds what is left, this subtraction cannot go below zero.
        const uint32_t left = n - at;
        if (left < 3)
            return false;
        const uint32_t m = Be16(d + at + 1);
        if (left < m + 3)
            return false;
        at += m + 3;
    }
    return true;
}

// Fills the two channel maps from pairs of bytes, a channel and a source code. It cannot reject
// the data: unusable pairs are passed over and an odd last byte is ignored.
void ApplyThrd(Parse& p, const uint8_t* d, uint16_t n)
{
    if (n < 1)
        return;
    // A count above 30 is taken as no sources at all, not lowered to 30. The raw count is kept
    // apart from the usable one, which stops at 7.
    p.raw3D = d[0] > kMaxRaw3D ? 0 : d[0];
    const int32_t usable = p.raw3D < kMax3DSources ? p.raw3D : kMax3DSources;
    for (uint32_t i = 1; i + 1 < n; i += 2)
        if (d[i] > 15 && d[i + 1] > 63)
            return;
    for (uint32_t i = 1; i + 1 < n; i += 2) {
        const uint8_t index = d[i + 1] & 0x1F;
        if (index >= usable)
            continue;
        // Bit 5 picks the sample map and the low five bits the source. The pair 0x02, 0x23 gives
        // sample channel 2 source 3, provided at least four sources are usable.
        uint8_t* map = (d[i + 1] & 0x20) ? p.sampleMap : p.toneMap;
        // The first pair for a channel wins; a later one finds the entry set and changes nothing.
        if (map[d[i] & 15] == kQtoUnset)
            map[d[i] & 15] = index;
    }
}

// One information chunk; false rejects the data.
bool ApplyInfo(Parse& p, const uint8_t* id, const uint8_t* d, uint16_t n)
{
    for (const InfoIds& known : kInfoIds) {
        if (!Id(id, known.id))
            continue;
        // A repeated chunk is skipped before its content is looked at, so the first one counts and
        // a malformed duplicate does not reject the melody.
        if (p.seen[known.item])
            return true;
        p.seen[known.item] = true;
        p.directory.items[known.item] = {d, n};
        switch (known.item) {
        case kQtoVers:
            // The text is a zero, the major digit and two minor digits: "0412" gives major 4 and
            // minor 12. Majors outside 1 to 5 reject the data.
            if (n != 4 || d[0] != '0' || d[1] < '1' || d[1] > '5' || !Digit(d[2]) || !Digit(d[3]))
                return false;
            p.major = d[1] - '0';
            p.minor = (d[2] - '0') * 10 + (d[3] - '0');
            return true;
        case kQtoDate: return n == 8;
        case kQtoSorc:
            if (n != 1)
                return false;
            p.source = d[0];
            return true;
        case kQtoCode: return n == 4;
        case kQtoNote:
            if (n != 2)
                return false;
            p.noteExtension = Be16(d);
            return true;
        case kQtoExst:
            if (n != 2)
                return false;
            p.extensionA = Be16(d) + 1u;
            return true;
        case kQtoAinf: return ApplyAinf(p, d, n);
        case kQtoThrd: ApplyThrd(p, d, n); return true;
        default: return true;
        }
    }
    // An unknown identifier is not an error; the caller steps over the chunk by its length.
    return true;
}

// The sample data of one "adat" chunk; false rejects the data. `used`
// tells whether the chunk gives a sample.
bool ParseAdat(Parse& p, int32_t slot, const uint8_t* d, uint32_t n, bool& used)
{
    used = false;
    if (n < 2)
        return false;
    // The first two bytes give the length of the header after them, so the sample data starts at h
    // + 2.
    const uint32_t h = Be16(d);
    if (n < h + 2)
        return false;
    // A header without the 0x81 tag is passed over, not rejected, and leaves its slot unused. The
    // test on h comes first so that d[2] and d[3] are known to lie in the header.
    if (h < 2 || d[2] != 0x81)
        return true;
    QtoSampleSlot s{};
    // From here on, oddities mark the slot irregular instead of rejecting the melody; the sample
    // is still stored if it has data.
    s.irregular = d[3] > 7;
    // The three option bits are stored inverted: a byte of 0 gives 7, a byte of 5 gives 2.
    s.optionFlags = uint8_t(~d[3] & 7);
    uint32_t at = 4;
    const uint32_t end = h + 2;
    bool adpm = false;
    while (at < end) {
        // The header's parts each need a 4-byte identifier and a 2-byte length; a shorter
        // remainder ends the walk, but the sample data is still found through h.
        if (end - at < 6) {
            s.irregular = true;
            break;
        }
        const uint32_t m = Be16(d + at + 4);
        if (end - at - 6 < m) {
            s.irregular = true;
            break;
        }
        const uint8_t* sub = d + at + 6;
        // Only the first "adpm" part sets the format. Its bytes 16, 4, 1 mean 16 kHz, 4 bits and
        // mono; a last byte of 2 would mean stereo.
        if (Id(d + at, "adpm") && !adpm) {
            adpm = true;
            if (m != 3) {
                s.irregular = true;
            } else {
                s.rateKhz = sub[0];
                s.bitsPerSample = sub[1];
                if ((sub[0] != 8 && sub[0] != 16 && sub[0] != 32) || (sub[1] != 2 && sub[1] != 4))
                    s.irregular = true;
                if (sub[2] > 15 || (sub[2] & 8))
                    s.irregular = true;
                const uint8_t layout = sub[2] & 7;
                if (layout != 1 && layout != 2)
                    s.irregular = true;
                s.stereo = layout == 2;
            }
        }
        at += 6 + m;
    }
    if (!adpm)
        s.irregular = true;
    s.data = d + h + 2;
    s.length = n - h - 2;
    // No sample data leaves the slot zeroed and `used` false, which the caller turns into a
    // rejection for the first chunk of a sample-only melody.
    if (s.length == 0)
        return true;
    // Both halves of a stereo sample play at once, so half the bytes set its length: 1600 bytes at
    // 16 kHz and 4 bits last 800 * 1000 >> 3 = 100000 microseconds.
    s.durationUs = Qto_SampleDuration(s.stereo ? s.length / 2 : s.length, s.rateKhz, s.bitsPerSample);
    s.used = true;
    used = true;
    if (slot < kQtoSampleSlots) {
        p.samples[slot] = s;
        // Slot 0 is what a sample-only melody plays, so its duration becomes that of the content.
        // An irregular sample leaves it at 0.
        if (slot == 0 && !s.irregular)
            p.contentDuration = s.durationUs;
    }
    return true;
}

}  // namespace

uint32_t Qto_SampleDuration(uint32_t bytes, uint32_t rateKhz, uint32_t bitsPerSample)
{
    // The shift is the power of two of bytes per millisecond: 8 kHz at 2 bits uses 2 bytes, so s
    // is 1, and 32 kHz at 4 bits uses 16, so s is 4. Other depths count as 2 bits and other rates
    // as 8 kHz.
    const uint32_t s = 1 + (bitsPerSample == 4 ? 1 : 0) + (rateKhz == 16 ? 1 : rateKhz == 32 ? 2 : 0);
    // Below this limit the product with 1000 fits in 32 bits, so multiplying first keeps the
    // fraction. Larger sizes are shifted first and lose the part of a millisecond.
    if (bytes >= 0xFFFFF)
        return (bytes >> s) * 1000;
    return bytes * 1000 >> s;
}

int32_t Qto_Parse(const uint8_t* data, uint32_t size, QtoMelody* context, QtoInfoBlock* info)
{
    Parse p{};
    std::memset(p.toneMap, kQtoUnset, sizeof p.toneMap);
    std::memset(p.sampleMap, kQtoUnset, sizeof p.sampleMap);
    // This clearing comes before the checks, so a rejected melody still wipes these fields of the
    // context, while the others keep their former values.
    if (context) {
        std::memset(context->samples, 0, sizeof context->samples);
        std::memset(context->inTrackSamples, 0, sizeof context->inTrackSamples);
        std::memset(context->continuation, 0, sizeof context->continuation);
        std::memset(context->toneMap3D, kQtoUnset, sizeof context->toneMap3D);
        std::memset(context->sampleMap3D, kQtoUnset, sizeof context->sampleMap3D);
        std::memset(context->extraVoices, kQtoUnset, sizeof context->extraVoices);
    }
    if (!data || size < 8 || !Id(data, "melo"))
        return 0;
    const uint32_t bodyLength = Be32(data + 4);
    // The stated length must match the size exactly, with no bytes left over. The minimum makes
    // the fixed header bytes up to offset 12 readable, and 64-bit arithmetic keeps a length near
    // the 32-bit limit from wrapping.
    if (bodyLength < kMinBodyLength || uint64_t(size) != uint64_t(bodyLength) + 8)
        return 0;
    // The header length counts from byte 10. With a single "vers" chunk of 6 + 4 bytes the
    // information ends at 23, so the field must hold 13.
    const uint32_t regionStart = 10u + Be16(data + 8);
    const int32_t trackCount = data[12];
    uint32_t at = 13;
    // Information chunks up to the first sample-data or track chunk.
    for (;;) {
        // The information has to end at a sample or track chunk; data that runs out before one is
        // rejected.
        if (at + 4 > size)
            return 0;
        if (Id(data + at, "adat") || Id(data + at, "trac"))
            break;
        if (at + 6 > size)
            return 0;
        const uint16_t n = Be16(data + at + 4);
        if (at + 6 + n > size)
            return 0;
        if (!ApplyInfo(p, data + at, data + at + 6, n))
            return 0;
        at += 6 + n;
    }
    // The chunk walk must stop exactly where the header length says the data begins. A track count
    // of zero is allowed only with the sample-only flag.
    if (trackCount > kQtoMaxTracks || (trackCount == 0 && !p.sampleOnly) || at != regionStart)
        return 0;
    // Before version 4 the sample chunks are stepped over by length, with their content unread.
    const bool samplesParsed = p.major >= 4;
    while (at + 4 <= size && Id(data + at, "adat")) {
        if (at + 8 > size)
            return 0;
        const uint32_t n = Be32(data + at + 4);
        if (uint64_t(at) + 8 + n > size)
            return 0;
        // Chunks beyond the declared number are likewise counted but not read, so the slot index
        // stays below the declared count.
        if (samplesParsed && p.sampleChunks < p.declared) {
            bool used = false;
            if (!ParseAdat(p, p.sampleChunks, data + at + 8, n, used))
                return 0;
            if (p.sampleOnly && p.sampleChunks == 0 && !used)
                return 0;
        }
        ++p.sampleChunks;
        at += 8 + n;
    }
    bool acceptedWithoutTracks = false;
    if (samplesParsed) {
        if (p.sampleChunks < p.declared)
            return 0;
        if (p.sampleOnly) {
            if (p.sampleChunks == 0)
                return 0;
            // A sample-only melody is complete here: whatever follows its sample chunks is not
            // examined.
            acceptedWithoutTracks = true;
        }
    } else {
        // Older versions have no sample-only form, so the flag is dropped and the data must pass
        // the track checks below.
        p.sampleOnly = false;
        p.carriesSamples = false;
    }
    if (!acceptedWithoutTracks) {
        bool anyData = false;
        while (at < size) {
            // Nothing but track chunks may follow, up to the last byte, and a fifth one rejects
            // the data.
            if (at + 8 > size || !Id(data + at, "trac") || p.trackChunks == kQtoMaxTracks)
                return 0;
            const uint32_t n = Be32(data + at + 4);
            if (uint64_t(at) + 8 + n > size)
                return 0;
            if (p.trackChunks < kQtoMaxTracks)
                p.tracks[p.trackChunks] = {data + at + 8, n};
            anyData = anyData || n != 0;
            ++p.trackChunks;
            at += 8 + n;
        }
        // At least one track must hold data. There may be more chunks than the header's count, but
        // not fewer; the surplus is checked and not loaded.
        if (!anyData || p.trackChunks < trackCount)
            return 0;
    }
    int32_t usable3D = p.raw3D < kMax3DSources ? p.raw3D : kMax3DSources;
    // 3D needs version 4 and tracks; otherwise the usable count and both maps are cleared, though
    // the raw count is still reported.
    if (p.major < 4 || p.sampleOnly) {
        usable3D = 0;
        std::memset(p.toneMap, kQtoUnset, sizeof p.toneMap);
        std::memset(p.sampleMap, kQtoUnset, sizeof p.sampleMap);
    }
    if (context) {
        context->majorVersion = p.major;
        context->minorVersion = p.minor;
        // The "note" and "exst" chunks do not apply to version 1. Set here,
        // not at prepare: a track's first event is read at load.
        context->noteExtension = p.major == 1 ? 0 : p.noteExtension;
        context->extensionA = p.major == 1 ? 1 : p.extensionA;
        context->declaredSamples = p.declared;
        context->sampleChunks = p.sampleChunks;
        context->sampleOnly = p.sampleOnly;
        context->carriesSamples = p.carriesSamples;
        // The context gets 0 tracks for a sample-only melody, while the information block below
        // reports the count as the header gives it.
        context->trackCount = acceptedWithoutTracks ? 0 : trackCount;
        context->threeDCount = usable3D;
        context->rawThreeDCount = p.raw3D;
        context->source = p.source;
        context->contentDurationUs = p.sampleOnly ? p.contentDuration : 0;
        std::memcpy(context->samples, p.samples, sizeof p.samples);
        std::memcpy(context->toneMap3D, p.toneMap, sizeof p.toneMap);
        std::memcpy(context->sampleMap3D, p.sampleMap, sizeof p.sampleMap);
        // The sequencer loads from the first pair of maps and goes back to this saved pair on a
        // reset or rewind.
        std::memcpy(context->savedToneMap3D, p.toneMap, sizeof p.toneMap);
        std::memcpy(context->savedSampleMap3D, p.sampleMap, sizeof p.sampleMap);
        std::memset(context->tracks, 0, sizeof context->tracks);
        for (int32_t t = 0; t < context->trackCount; ++t)
            context->tracks[t] = p.tracks[t];
    }
    if (info) {
        info->majorVersion = p.major;
        info->rawThreeDCount = p.raw3D;
        info->directory = p.directory;
        info->directory.trackCount = trackCount;
    }
    return 1;
}

void Qto_TrackInit(QtoTrack& track, const QtoTrackSource& source, int32_t index)
{
    track.data = source.data;
    track.length = source.length;
    track.position = 0;
    track.index = index;
    // Each track starts with four channels of its own: track 2 maps its parts to channels 8 to 11.
    // Assign events change this later.
    for (int i = 0; i < 4; ++i)
        track.channelMap[i] = uint8_t(4 * index + i);
    // An empty track starts out ended, so the decoder never reads its data pointer.
    track.ended = source.length == 0;
}

namespace {

// Length of a class-0 style extended event at `p` (status, X, ...), or 0
// when its length cannot be read inside the track.
uint32_t Class0Length(const QtoTrack& track, uint32_t p, const QtoMelody& melody)
{
    const uint8_t x = track.data[p + 1];
    // In version 1 these events are two bytes whatever X is, so this test must come before the
    // ranges of X.
    if (melody.majorVersion == 1)
        return 2;
    if (x < 0x80)
        return 2 + melody.extensionA;
    if (x < 0xF0)
        return 3;
    if (p + 4 > track.length)
        return 0;
    return 4u + Be16(track.data + p + 2);
}

bool End(QtoTrack& track, QtoEvent& event)
{
    // The delta already read stays in the event, and the position stays where it was; later calls
    // end at once through this flag.
    track.ended = true;
    event.type = QtoEventType::End;
    return false;
}

}  // namespace

bool Qto_NextEvent(QtoTrack& track, const QtoMelody& melody, QtoEvent& event)
{
    event = QtoEvent{};
    if (track.ended || track.position >= track.length)
        return End(track, event);
    uint32_t p = track.position;
    event.delta = track.data[p++];
    if (p >= track.length)
        return End(track, event);
    // A 16-bit delta time: its high byte rides in a 0xFF 0xDC event.
    if (melody.majorVersion >= 3 && p + 3 <= track.length && track.data[p] == 0xFF && track.data[p + 1] == 0xDC) {
        // The bytes 0x10 0xFF 0xDC 0x01 give a delta of 0x110, or 272 ticks. It is handed out as
        // an event of its own, and the event after it brings a further delta byte.
        event.delta += uint32_t(track.data[p + 2]) << 8;
        event.type = QtoEventType::Skipped;
        event.x = 0xDC;
        track.position = p + 3;
        return true;
    }
    const uint8_t status = track.data[p];
    // The top two bits are the part and the low six the note, with 0x3F kept for extended events:
    // 0x85 is note 5 of part 2.
    event.part = status >> 6;
    event.channel = track.channelMap[event.part];
    const uint8_t k = status & 0x3F;
    if (k != 0x3F) {
        const uint32_t length = 2 + melody.noteExtension;
        if (p + length > track.length)
            return End(track, event);
        event.type = QtoEventType::Note;
        event.noteIndex = k;
        event.gate = track.data[p + 1];
        // Full velocity holds when notes carry no extension byte. With one, 0xFD means velocity 63
        // and octave shift 1; any further extension bytes are skipped.
        event.velocity = 63;
        if (melody.noteExtension >= 1) {
            event.velocity = track.data[p + 2] >> 2;
            event.octaveShift = track.data[p + 2] & 3;
        }
        track.position = p + length;
        return true;
    }
    if (p + 2 > track.length)
        return End(track, event);
    event.x = track.data[p + 1];
    uint32_t length;
    if (event.part == 3) {
        if (event.x < 0x80)
            length = 2 + melody.extensionA;
        else if (event.x < 0xF0)
            length = 3;
        else
            length = p + 4 <= track.length ? 4u + Be16(track.data + p + 2) : 0;
    } else {
        // The other parts share the same three ranges of X, except in version 1, where part 3
        // alone keeps them.
        length = Class0Length(track, p, melody);
    }
    // An event that runs past the track ends it; nothing of it is applied, not even a channel
    // assignment.
    if (length == 0 || p + length > track.length)
        return End(track, event);
    event.type = QtoEventType::Skipped;
    if (event.part == 3 && event.x >= 0x80 && event.x < 0xF0) {
        event.type = QtoEventType::Control;
        event.y = track.data[p + 2];
        // The assignment is made while decoding, as later events of this track take their channel
        // from the map. A value of 0x4A sends part 1 to channel 10.
        if (event.x == 0xE5 && melody.majorVersion >= 2)
            track.channelMap[event.y >> 6] = event.y & 15;
        // The end event itself is still returned as a control; the next call reports the end.
        if (event.x == 0xDF)
            track.ended = true;
    } else if (event.part == 3 && event.x >= 0xF0) {
        event.payload = track.data + p + 4;
        event.payloadLength = uint16_t(length - 4);
        if (event.x == 0xFF)
            event.type = QtoEventType::Exclusive;
    } else if (event.part == 1 && melody.majorVersion >= 4) {
        event.type = QtoEventType::Sample;
        // This value has meaning for X below 0xF0. In a long event the byte is the upper half of
        // the length, and the content is in the payload.
        event.y = length > 2 ? track.data[p + 2] : 0;
        if (event.x >= 0xF0) {
            event.payload = track.data + p + 4;
            event.payloadLength = uint16_t(length - 4);
        } else if (event.x < 0x80) {
            // The payload starts at the byte also given as y, so its first byte repeats it and the
            // extension bytes follow.
            event.payload = track.data + p + 2;
            event.payloadLength = uint16_t(length - 2);
        }
    }
    track.position = p + length;
    return true;
}

int32_t Qto_NoteKey(uint8_t noteIndex, uint8_t octaveShift, bool drum)
{
    constexpr int32_t kShift[4] = {0, 12, -24, -12};
    // Note 24 raised an octave is 24 + 45 + 12 = 81 on a melodic channel and 71 on a drum channel.
    // Notes run from 0 to 62, so keys stay within 11 to 119.
    return noteIndex + (drum ? 35 : 45) + kShift[octaveShift & 3];
}

// A gate of zero silences a melodic note but not a drum.
bool Qto_NoteSounds(uint8_t gate, bool drum) { return gate != 0 || drum; }

QtoControl Qto_ControlOf(uint8_t x, uint8_t y, int32_t majorVersion, int32_t track)
{
    const bool v2 = majorVersion >= 2;
    const bool v3 = majorVersion >= 3;
    // Controls for the whole melody are taken from track 0 alone; on other tracks they give None.
    // The channel controls from 0xE0 on work from any track.
    const bool first = track == 0;
    const bool small = y < 0x80;
    switch (x) {
    case 0xB0: return v2 && first && small ? QtoControl::MasterVolume : QtoControl::None;
    case 0xB1: return v2 && first && small ? QtoControl::MasterBalance : QtoControl::None;
    case 0xBA: return v2 && first && small ? QtoControl::ChannelMode : QtoControl::None;
    case 0xBC: return v2 && first && small ? QtoControl::RelativeTempo : QtoControl::None;
    case 0xBD: return v2 && first && small ? QtoControl::RelativeMasterVolume : QtoControl::None;
    case 0xBE: return v2 && first && y == 0 ? QtoControl::AllSoundOff : QtoControl::None;
    case 0xBF: return v2 && first ? QtoControl::Reset : QtoControl::None;
    // 0xC7 must be caught here, because the range test after the switch would take it for a time
    // base.
    case 0xC7:
    case 0xCF: return QtoControl::None;
    case 0xD0: return first ? QtoControl::CuePoint : QtoControl::None;
    case 0xDD: return v2 && first ? QtoControl::LoopPoint : QtoControl::None;
    case 0xDF: return QtoControl::EndOfTrack;
    case 0xE0: return QtoControl::Program;
    case 0xE1: return v2 ? QtoControl::Bank : QtoControl::None;
    case 0xE2: return QtoControl::ChannelVolume;
    case 0xE3: return v2 ? QtoControl::Panpot : QtoControl::None;
    case 0xE4: return v3 ? QtoControl::BendCoarse : QtoControl::None;
    // The decoder has already changed the channel map by the time this is asked.
    case 0xE5: return v2 ? QtoControl::Assign : QtoControl::None;
    case 0xE6: return v2 ? QtoControl::RelativeVolume : QtoControl::None;
    case 0xE7: return v3 && (y & 0x3F) <= 24 ? QtoControl::BendRange : QtoControl::None;
    case 0xE8: return v3 ? QtoControl::BendFine : QtoControl::None;
    case 0xE9: return v3 ? QtoControl::BendFineStored : QtoControl::None;
    case 0xEA: return v3 ? QtoControl::Modulation : QtoControl::None;
    default: break;
    }
    if (x >= 0xC0 && x <= 0xCE)
        return first ? QtoControl::TimeBaseTempo : QtoControl::None;
    return QtoControl::None;
}

int32_t Qto_TimeBase(uint8_t x)
{
    // 0xC3 gives 48 and 0xCB gives 120. The zeros mark codes without a time base, and the
    // sequencer keeps its old one when it gets 0.
    constexpr int16_t kBases[16] = {6, 12, 24, 48, 96, 192, 384, 0, 15, 30, 60, 120, 240, 480, 960, 0};
    return kBases[x & 15];
}

int32_t Qto_Tempo(uint8_t y) { return y < 20 ? 20 : y; }

int32_t Qto_PitchBend(int32_t coarse, int32_t fine)
{
    // The defaults of 32 and 32 give (1024 + 32) * 8 - 256 = 8192, the centre of a 14-bit bend,
    // and 63 with 63 gives 16376. Coarse 0 with fine below 32 would be negative and is held at 0.
    const int32_t bend = (coarse * 32 + fine) * 8 - 256;
    return bend < 0 ? 0 : bend;
}

int32_t Qto_ProgramNumber(int32_t bank, int32_t program)
{
    // Bank 0 has programs up to 5, so program 9 there becomes 5. Odd banks hold the upper 64
    // numbers: bank 3, program 10 gives 74.
    int32_t number = bank == 0 && program > 5 ? 5 : program;
    if (bank & 1)
        number += 64;
    return number;
}

int32_t Qto_BankFlag(int32_t mode, int32_t bank, int32_t majorVersion)
{
    // Mode 0 sets the flag for banks up to 51 and for 54; mode 1 needs version 2 and takes 2, 52,
    // 54 and the even banks from 4 to 50. Other modes never set it.
    if (mode == 0)
        return bank <= 51 || bank == 54 ? 1 : 0;
    if (mode == 1 && majorVersion >= 2)
        return bank == 2 || bank == 52 || bank == 54 || (bank >= 4 && bank <= 50 && bank % 2 == 0) ? 1 : 0;
    return 0;
}

int32_t Qto_BankSelect(int32_t bank, int32_t mode, int32_t majorVersion)
{
    // Version 1 ignores both bank and mode. Later versions distinguish mode 0 from all the others,
    // so bank 52 gives 121 in mode 0 and 20 otherwise.
    if (majorVersion == 1)
        return 125;
    if (bank == 0 || bank == 1)
        return mode == 0 ? 125 : 120;
    if (bank == 52)
        return mode == 0 ? 121 : 20;
    if (bank == 54 || bank == 55)
        return mode == 0 ? 17 : 16;
    return mode == 0 ? 121 : 120;
}

int32_t Qto_Azimuth(uint8_t code)
{
    if (code < 68)
        return -180;
    // Code 128 is straight ahead at 0 and each step is 3 degrees, from 68 at -180 to 187 at 177.
    // The top stops short of 180, which is the same direction as -180.
    if (code <= 187)
        return (code - 128) * 3;
    return 177;
}

int32_t Qto_Elevation(uint8_t code)
{
    if (code < 98)
        return -90;
    // The same 3-degree steps around 128, but both ends are reached: 98 is -90 and 158 is 90, with
    // codes beyond them held there.
    if (code <= 158)
        return (code - 128) * 3;
    return 90;
}
