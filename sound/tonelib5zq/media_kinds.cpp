// Media data kinds: the kinds table, the base implementation's defaults and
// what each of the four kinds does in each operation. A MIDI file is
// accepted by its sequencer's rules; the sequencing slots of the two music
// kinds (fill, rewind and the scans) answer the defaults until the
// sequencers are bound to the player's channel state.
#include "sound/tonelib5zq/media_kinds.h"

#include <cstring>

#include "sound/tonelib5zq/smf_sequencer.h"

namespace {

constexpr int32_t kDefaultRate = 32000;
constexpr int32_t kMessageOutputRate = 3840;

// The base implementation.
int32_t DefaultFill(void*, int32_t* status)
{
    if (status)
        *status = kMediaStatusNothing;
    return 0;
}
int32_t DefaultRewind(void*) { return 0; }
// Reports the scan as finished at once, for both the setup and the cue scan.
int32_t DefaultScan(void*, int32_t* status)
{
    if (status)
        *status = kMediaStatusDone;
    return 0;
}
int32_t DefaultPlayTo(void*, int32_t*) { return 0; }
// An empty mask means that no item was answered, although the call itself succeeds.
int32_t DefaultQuery(const MediaData&, MediaInfoQuery* query)
{
    if (query)
        query->mask = 0;
    return 1;
}
int32_t Rate32000(const MediaData&, int32_t* rate)
{
    if (rate)
        *rate = kDefaultRate;
    return 1;
}

// Clears the whole record before setting the defaults, so each kind's fill function must call it
// first. Detect, Validate, Load and the context functions have no default here and are left for
// the kind to set.
void FillBase(MediaKindDescriptor& d)
{
    d = MediaKindDescriptor{};
    d.Fill = DefaultFill;
    d.Rewind = DefaultRewind;
    d.SetupScan = DefaultScan;
    d.CueScan = DefaultScan;
    d.PlayTo = DefaultPlayTo;
    d.QueryInfo = DefaultQuery;
    d.DefaultRate = Rate32000;
}

// Reads four bytes without looking at the size, so callers must check first that at least four are
// there.
bool StartsWith(const MediaData& data, const char* magic) { return data.data && std::memcmp(data.data, magic, 4) == 0; }

// Takes the first free of `count` slots.
int32_t AttachFirstFree(ComponentInstance** slots, int32_t count, ComponentInstance* instance)
{
    for (int32_t i = 0; i < count; ++i)
        if (!slots[i]) {
            slots[i] = instance;
            return 1;
        }
    return 0;
}

// Standard MIDI file.
struct SmfContext {
    MediaData data;
    ComponentInstance* channelState;
    ComponentInstance* output;
};

uint32_t SmfSize() { return sizeof(SmfContext); }
int32_t SmfDetect(const MediaData& data) { return data.size > 7 && StartsWith(data, "MThd") ? 1 : 0; }
// The header check comes first, so the sequencer's rules are applied just to data of at least 8
// bytes that begins with the right mark.
int32_t SmfValidate(const MediaData& data) { return SmfDetect(data) ? Smf_Validate(data.data, data.size) : 0; }
int32_t SmfLoad(void* context, const MediaData& data, int32_t)
{
    if (!SmfValidate(data))
        return 0;
    // The MediaData record is kept as given, not in a parsed form, and the context stays unchanged
    // when validation fails.
    static_cast<SmfContext*>(context)->data = data;
    return 1;
}
// Clears the resource pointers and leaves the data alone, as the other kinds' init functions also
// do with what their load stores.
int32_t SmfInit(void* context)
{
    auto* c = static_cast<SmfContext*>(context);
    c->channelState = c->output = nullptr;
    return 1;
}
int32_t SmfSetResource(void* context, int32_t type, ComponentInstance* instance)
{
    auto* c = static_cast<SmfContext*>(context);
    if (type == 1)
        c->channelState = instance;
    else if (type == 2)
        c->output = instance;
    else
        return 0;
    return 1;
}
// The first number of a row is the resource type that SmfSetResource takes, and a row of type 0
// ends the list.
constexpr MediaResourceNeed kSmfNeeds[] = {{1, 0, 0, nullptr}, {2, 0, 1, nullptr}, {0, 0, 0, nullptr}};

void FillSmf(MediaKindDescriptor& d)
{
    FillBase(d);
    d.ContextSize = SmfSize;
    d.Detect = SmfDetect;
    d.Validate = SmfValidate;
    d.Load = SmfLoad;
    d.InitContext = SmfInit;
    d.SetResource = SmfSetResource;
    d.needs = kSmfNeeds;
    d.kind = kMediaKindSmf;
}

// Qto melody.
struct QtoContext {
    QtoMelody melody;
    int32_t cueMode;
    ComponentInstance* channelState;
    ComponentInstance* output;
    ComponentInstance* voices[3];
    ComponentInstance* samples;
    ComponentInstance* dls;
    ComponentInstance* threeD[7];
};

uint32_t QtoSize() { return sizeof(QtoContext); }
int32_t QtoDetect(const MediaData& data) { return data.size >= 4 && StartsWith(data, "melo") ? 1 : 0; }
// Parses with no outputs, for the verdict alone.
int32_t QtoValidate(const MediaData& data) { return Qto_Parse(data.data, data.size, nullptr, nullptr); }
int32_t QtoLoad(void* context, const MediaData& data, int32_t option)
{
    auto* c = static_cast<QtoContext*>(context);
    if (!Qto_Parse(data.data, data.size, &c->melody, nullptr))
        return 0;
    // Just the low byte of the option is kept, so 0x1FF is stored as 0xFF. A failed parse leaves
    // the cue mode as it was.
    c->cueMode = option & 0xFF;
    return 1;
}
int32_t QtoInit(void* context)
{
    auto* c = static_cast<QtoContext*>(context);
    c->channelState = c->output = c->samples = c->dls = nullptr;
    std::memset(c->voices, 0, sizeof c->voices);
    std::memset(c->threeD, 0, sizeof c->threeD);
    return 1;
}
// Single resources replace the one set before, while voices and 3D instances fill slots in order.
// A fourth voice or an eighth 3D instance gets 0, as does an unknown type.
int32_t QtoSetResource(void* context, int32_t type, ComponentInstance* instance)
{
    auto* c = static_cast<QtoContext*>(context);
    switch (type) {
    case 1: c->channelState = instance; return 1;
    case 2: c->output = instance; return 1;
    case 3: return AttachFirstFree(c->voices, 3, instance);
    case 5: c->samples = instance; return 1;
    case 6: c->dls = instance; return 1;
    case 8: return AttachFirstFree(c->threeD, 7, instance);
    default: return 0;
    }
}
// Read from the parsed melody, so it has a meaning after a successful QtoLoad. The raw count is
// not cut to the seven slots of the context.
int32_t QtoThreeDCount(void* context) { return static_cast<QtoContext*>(context)->melody.rawThreeDCount; }
int32_t ThreeVoices(void*) { return 3; }
// Types 3 and 8 can need several instances and name a function for the number: always three
// voices, matching the voices array, and for 3D the count found in the loaded melody.
constexpr MediaResourceNeed kQtoNeeds[] = {{1, 1, 0, nullptr}, {2, 0, 1, nullptr}, {5, 0, 1, nullptr},
                                           {6, 0, 1, nullptr}, {3, 1, 1, ThreeVoices}, {8, 0, 1, QtoThreeDCount},
                                           {0, 0, 0, nullptr}};

// Walks track 0's events for the marks the query answers: the effect
// voices of valid 0xB0/0xB1 exclusive messages and a start cue.
void ScanMarks(const QtoMelody& melody, MediaInfoQuery& query)
{
    if (melody.trackCount < 1)
        return;
    QtoTrack track{};
    Qto_TrackInit(track, melody.tracks[0], 0);
    QtoEvent event;
    // The first payload byte must be 0x01 in a melody of major version 5 and 0x71 in the others.
    const uint8_t maker = melody.majorVersion == 5 ? 0x01 : 0x71;
    while (Qto_NextEvent(track, melody, event)) {
        // Tested before the version check below, so a start cue is also found in melodies of major
        // version 1.
        if (event.type == QtoEventType::Control && event.x == 0xD0 && event.y == 0)
            query.startCue = 1;
        // The length test must precede the reads of m[0] to m[5].
        if (event.type != QtoEventType::Exclusive || event.payloadLength < 7 || melody.majorVersion < 2)
            continue;
        const uint8_t* m = event.payload;
        // In a version 4 melody, a payload of 71 B0 00 07 3F 3F 00 passes and sets effectVoice0;
        // with 0x40 as the sixth byte it is ignored.
        const bool valid = m[0] == maker && m[3] <= 7 && m[4] < 64 && m[5] < 64;
        if (valid && m[1] == 0xB0)
            query.effectVoice0 = 1;
        if (valid && m[1] == 0xB1)
            query.effectVoice1 = 1;
    }
}

// Returns 1 in every case, even when the data does not parse. Callers learn the outcome from the
// mask, which comes back holding just the items that were answered.
int32_t QtoQuery(const MediaData& data, MediaInfoQuery* query)
{
    if (!query)
        return 1;
    const uint32_t wanted = query->mask;
    uint32_t answered = 0;
    if (wanted == 0)
        return 1;
    // Media resources ask from their callers' threads, outside the command
    // layer's lock.
    static thread_local QtoMelody scratch;
    // The scratch melody lives as long as its thread, so what an earlier query left in it must be
    // wiped before parsing.
    std::memset(&scratch, 0, sizeof scratch);
    QtoInfoBlock info{};
    if (!Qto_Parse(data.data, data.size, &scratch, &info)) {
        query->mask = 0;
        return 1;
    }
    if (wanted & kMediaInfoDirectory) {
        query->directory = info.directory;
        answered |= kMediaInfoDirectory;
    }
    if (wanted & kMediaInfoSampleData) {
        // Samples count from major version 4 on. The mask bit says that the question was answered;
        // the field says whether there are samples.
        query->sampleData = scratch.carriesSamples && scratch.majorVersion >= 4 ? 1 : 0;
        answered |= kMediaInfoSampleData;
    }
    if (wanted & kMediaInfo3D) {
        query->threeDCount = info.rawThreeDCount;
        answered |= kMediaInfo3D;
    }
    if (wanted & (kMediaInfoEffectVoices | kMediaInfoStartCue)) {
        ScanMarks(scratch, *query);
        // One walk looks for both kinds of mark, so asking for effect voices alone may also set
        // startCue. The mask still names just the items asked for.
        answered |= wanted & (kMediaInfoEffectVoices | kMediaInfoStartCue);
    }
    query->mask = answered;
    return 1;
}

void FillQto(MediaKindDescriptor& d)
{
    // The default rate function is kept from the base, so this kind answers 32000, as do the MIDI
    // file and the selector.
    FillBase(d);
    d.ContextSize = QtoSize;
    d.Detect = QtoDetect;
    d.Validate = QtoValidate;
    d.Load = QtoLoad;
    d.InitContext = QtoInit;
    d.SetResource = QtoSetResource;
    d.QueryInfo = QtoQuery;
    d.needs = kQtoNeeds;
    d.kind = kMediaKindQto;
}

// Synthesizer-type selector.
struct SelectorContext {
    int32_t type;
    ComponentInstance* channelState;
    ComponentInstance* output;
    ComponentInstance* dls;
};

uint32_t SelectorSize() { return sizeof(SelectorContext); }
int32_t SelectorDetect(const MediaData& data) { return data.size > 3 && StartsWith(data, "ZSYN") ? 1 : 0; }
// Type 0 is valid too, so any data that starts with the selector's mark is accepted, even with an
// unknown name after it.
int32_t SelectorValidate(const MediaData& data) { return Selector_Type(data) >= 0 ? 1 : 0; }
int32_t SelectorLoad(void* context, const MediaData& data, int32_t)
{
    const int32_t type = Selector_Type(data);
    if (type < 0)
        return 0;
    static_cast<SelectorContext*>(context)->type = type;
    return 1;
}
int32_t SelectorInit(void* context)
{
    auto* c = static_cast<SelectorContext*>(context);
    c->channelState = c->output = c->dls = nullptr;
    return 1;
}
int32_t SelectorSetResource(void* context, int32_t type, ComponentInstance* instance)
{
    auto* c = static_cast<SelectorContext*>(context);
    if (type == 1)
        c->channelState = instance;
    else if (type == 2)
        c->output = instance;
    else if (type == 6)
        c->dls = instance;
    else
        return 0;
    return 1;
}
constexpr MediaResourceNeed kSelectorNeeds[] = {{1, 3, 0, nullptr}, {6, 0, 1, nullptr}, {3, 2, 1, nullptr},
                                                {0, 0, 0, nullptr}};

void FillSelector(MediaKindDescriptor& d)
{
    FillBase(d);
    d.ContextSize = SelectorSize;
    d.Detect = SelectorDetect;
    d.Validate = SelectorValidate;
    d.Load = SelectorLoad;
    d.InitContext = SelectorInit;
    d.SetResource = SelectorSetResource;
    d.needs = kSelectorNeeds;
    d.kind = kMediaKindSelector;
}

// Sample set.
struct SampleSetContext {
    int32_t rate;
    ComponentInstance* outputRate;
};

uint32_t SampleSetSize() { return sizeof(SampleSetContext); }
int32_t SampleSetDetect(const MediaData& data) { return data.size >= 4 && StartsWith(data, "ZASI") ? 1 : 0; }
int32_t SampleSetValidate(const MediaData& data)
{
    int32_t rate = 0;
    return SampleSet_Scan(data, &rate) ? 1 : 0;
}
// The scan may store a rate and still reject the data, so the result is put in a local first and a
// failure is answered as 0. The return value is 1 either way.
int32_t SampleSetRate(const MediaData& data, int32_t* rate)
{
    int32_t scanned = 0;
    const bool valid = SampleSet_Scan(data, &scanned);
    if (rate)
        *rate = valid ? scanned : 0;
    return 1;
}
int32_t SampleSetLoad(void* context, const MediaData& data, int32_t)
{
    auto* c = static_cast<SampleSetContext*>(context);
    // The scan writes straight into the context, so after a failed load the rate there may be one
    // that was refused.
    if (!SampleSet_Scan(data, &c->rate))
        return 0;
    // The rate is sent here and at no other point: SampleSetSetResource merely stores the
    // instance. The output must therefore be attached before the load, and SampleSetInit must have
    // run before both, because this test reads the pointer.
    if (c->outputRate) {
        int32_t payload[2] = {c->rate, 1};
        Component_SendMessage(c->outputRate, kMessageOutputRate, payload);
    }
    return 1;
}
int32_t SampleSetInit(void* context)
{
    static_cast<SampleSetContext*>(context)->outputRate = nullptr;
    return 1;
}
int32_t SampleSetSetResource(void* context, int32_t type, ComponentInstance* instance)
{
    if (type != 11)
        return 0;
    static_cast<SampleSetContext*>(context)->outputRate = instance;
    return 1;
}
constexpr MediaResourceNeed kSampleSetNeeds[] = {{11, 0, 0, nullptr}, {0, 0, 0, nullptr}};

void FillSampleSet(MediaKindDescriptor& d)
{
    FillBase(d);
    d.ContextSize = SampleSetSize;
    d.Detect = SampleSetDetect;
    d.Validate = SampleSetValidate;
    d.DefaultRate = SampleSetRate;
    d.Load = SampleSetLoad;
    d.InitContext = SampleSetInit;
    d.SetResource = SampleSetSetResource;
    d.needs = kSampleSetNeeds;
    d.kind = kMediaKindSampleSet;
}

// Needs an exact match with a listed rate: 44100 passes, 44000 does not.
bool ValidRate(int32_t rate)
{
    constexpr int32_t kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    for (int32_t r : kRates)
        if (r == rate)
            return true;
    return false;
}

}  // namespace

// The entry with a null fill function ends the table; MediaKind_Detect stops there and
// MediaKind_Fill skips it. A new kind has to go before it.
const MediaKindEntry MediaKindTable[5] = {
    {kMediaKindSmf, FillSmf}, {kMediaKindQto, FillQto}, {kMediaKindSelector, FillSelector},
    {kMediaKindSampleSet, FillSampleSet}, {0, nullptr},
};

// An unknown kind leaves the record untouched, so the caller should not rely on its contents
// without having set them first.
void MediaKind_Fill(int32_t kind, MediaKindDescriptor& record)
{
    for (const MediaKindEntry& entry : MediaKindTable)
        if (entry.fill && entry.kind == kind) {
            entry.fill(record);
            return;
        }
}

// Tries the kinds in table order and returns the first that recognises the data, or 0 when none
// does. Detection looks at the size and the opening mark, so a detected file can still fail
// Validate.
int32_t MediaKind_Detect(const MediaData& data)
{
    for (const MediaKindEntry& entry : MediaKindTable) {
        if (!entry.fill)
            break;
        MediaKindDescriptor d;
        entry.fill(d);
        if (d.Detect(data))
            return entry.kind;
    }
    return 0;
}

// Returns -1 for data that is no selector, the index of the matching name, or 0 for an unknown
// name. The whole size must match: "ZSYN:SMF" gives 1, but "ZSYN:SMF2" falls back to 0.
int32_t Selector_Type(const MediaData& data)
{
    if (!SelectorDetect(data))
        return -1;
    constexpr const char* kTypes[] = {"ZSYN:", "ZSYN:SMF", "ZSYN:SP-MIDI", "ZSYN:GMLite"};
    for (int32_t type = 0; type < 4; ++type) {
        const uint32_t length = uint32_t(std::strlen(kTypes[type]));
        if (data.size == length && std::memcmp(data.data, kTypes[type], length) == 0)
            return type;
    }
    return 0;
}

// Reads fields that each end in a colon. "ZASI:SAMP8000:" is 14 bytes: the field runs from 5 to
// 13, its digits give 8000, and the next start, 14, ends the loop with success. "ZASI:" alone has
// no field and fails.
bool SampleSet_Scan(const MediaData& data, int32_t* rate)
{
    if (!SampleSetDetect(data) || data.size < 5)
        return false;
    bool valid = false;
    uint32_t at = 5;
    while (at < data.size) {
        uint32_t end = at;
        while (end < data.size && data.data[end] != ':')
            ++end;
        // An empty field, or a last one without its closing colon, rejects the whole set, even
        // after a good rate.
        if (end == data.size || end == at)
            return false;
        const bool samp = end - at >= 4 && std::memcmp(data.data + at, "SAMP", 4) == 0;
        if (samp) {
            // The digits are taken as they come, unchecked, in 32-bit
            // arithmetic that wraps: a long run of them from the network must
            // not overflow a signed number.
            uint32_t accumulated = 0;
            for (uint32_t i = at + 4; i < end; ++i)
                accumulated = accumulated * 10u + uint32_t(data.data[i] - '0');
            const int32_t value = int32_t(accumulated);
            // Stored before the check, so the caller must not use the rate when the scan returns
            // false. With several SAMP fields the last one read wins, and each must hold a listed
            // rate.
            if (rate)
                *rate = value;
            if (!ValidRate(value))
                return false;
            // The first field has to be a SAMP field. After it, fields with other names are
            // skipped without being looked at.
            valid = true;
        } else if (!valid) {
            return false;
        }
        at = end + 1;
    }
    return valid;
}
