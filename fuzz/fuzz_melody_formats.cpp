// Fuzz target of the library's media data kinds over data that comes from
// the network: every kind's detection, validation and rate, the "melo"
// container loaded into a context with its information block, each of its
// tracks decoded event by event, the melody's information query, and the
// sample-set and synthesizer-selector texts.
//
// Input: the media data. A decoded event never points outside the data, a
// track never runs past its end, and a loaded track lies inside the data.
#include <cstdio>
#include <cstdlib>

#include "sound/tonelib5zq/media_kinds.h"
#include "sound/tonelib5zq/qto_format.h"
#include "sound/tonelib5zq/smf_sequencer.h"

// Stand-ins for what the media kinds reach beyond the formats: the MIDI
// file check has a target of its own, and no engine component exists here.
int32_t Smf_Validate(const uint8_t*, uint32_t) { return 0; }
int32_t Component_SendMessage(ComponentInstance*, int32_t, void*) { return 0; }

namespace {

constexpr int kEventsPerTrack = 100000;

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool Inside(const uint8_t* p, uint32_t length, const uint8_t* data, size_t size)
{
    return p >= data && uint64_t(p - data) + length <= size;
}

void Walk(const QtoMelody& melody, const uint8_t* data, size_t size)
{
    for (int32_t t = 0; t < melody.trackCount; ++t) {
        const QtoTrackSource& source = melody.tracks[t];
        if (!Inside(source.data, source.length, data, size))
            Fail("a track lies outside the data");
        QtoTrack track{};
        Qto_TrackInit(track, source, t);
        QtoEvent event;
        for (int i = 0; i < kEventsPerTrack && Qto_NextEvent(track, melody, event); ++i) {
            if (track.position > track.length)
                Fail("a track ran past its end");
            if (event.payload && !Inside(event.payload, event.payloadLength, data, size))
                Fail("an event points outside the data");
            if (event.type == QtoEventType::Control)
                (void)Qto_ControlOf(event.x, event.y, melody.majorVersion, t);
            if (event.type == QtoEventType::Note)
                (void)Qto_NoteKey(event.noteIndex, event.octaveShift, event.channel == 9);
        }
    }
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MediaData media{data, uint32_t(size)};
    (void)MediaKind_Detect(media);
    for (const MediaKindEntry& entry : MediaKindTable) {
        if (!entry.fill)
            break;
        MediaKindDescriptor d{};
        entry.fill(d);
        if (!d.Detect(media))
            continue;
        (void)d.Validate(media);
        int32_t rate = 0;
        (void)d.DefaultRate(media, &rate);
        MediaInfoQuery query{};
        query.mask = kMediaInfo3D | kMediaInfoEffectVoices | kMediaInfoSampleData | kMediaInfoDirectory |
                     kMediaInfoStartCue;
        (void)d.QueryInfo(media, &query);
    }
    static QtoMelody melody;
    QtoInfoBlock info{};
    if (Qto_Parse(data, uint32_t(size), &melody, &info)) {
        for (const QtoChunkRef& item : info.directory.items)
            if (item.data && !Inside(item.data, item.length, data, size))
                Fail("an information chunk lies outside the data");
        for (const QtoSampleSlot& slot : melody.samples)
            if (slot.used && !Inside(slot.data, slot.length, data, size))
                Fail("a sample lies outside the data");
        Walk(melody, data, size);
    }
    int32_t rate = 0;
    (void)SampleSet_Scan(media, &rate);
    (void)Selector_Type(media);
    return 0;
}
