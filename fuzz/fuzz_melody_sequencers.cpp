// Fuzz target of the two melody sequencers over data that comes from the
// network: a standard MIDI file or a "melo" melody is loaded, scanned for
// its start cue, played through the MIDI channel state into the MIDI
// handler's ring (a melody's own instruments into a DLS handler on the same
// ring), rewound and played again, then rewound, run silently to a start
// position and played on from there.
//
// Input: the melody data. Every step returns, a pass reaches its end within
// a bounded number of fills, and nothing reads outside the data.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sound/tonelib5zq/dls_handler.h"
#include "sound/tonelib5zq/engine_messages.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/midi_handler.h"
#include "sound/tonelib5zq/midi_encoding.h"
#include "sound/tonelib5zq/midi_state.h"
#include "sound/tonelib5zq/qto_format.h"
#include "sound/tonelib5zq/qto_sequencer.h"
#include "sound/tonelib5zq/sample_manager.h"
#include "sound/tonelib5zq/smf_sequencer.h"
#include "sound/tonelib5zq/tests/midi_stream.h"
#include "sound/tonelib5zq/tests/qto_playback.h"

// Stand-ins for the engine the sequencers reach beyond the channel state:
// here the state writes into a bare encoder and no component exists.
int32_t Component_Open(ComponentInstance*, int32_t, void*, ComponentInstance**) { return 0; }
MidiHandlerData* MidiHandler_Data(ComponentInstance*) { return nullptr; }
bool MidiHandler_DecoderWaits(ComponentInstance*) { return false; }
int32_t Msg_MidiAssign(ComponentInstance*, const uint8_t (*)[2]) { return 0; }
int32_t Msg_MidiBankFlag(ComponentInstance*, uint8_t, uint32_t) { return 0; }
int32_t Msg_MidiEvent(ComponentInstance*, uint32_t, uint8_t, uint32_t, uint32_t) { return 0; }
void Msg_StreamSink(void*, int32_t, const void*) {}
int32_t Send_3DOperation(ComponentInstance*, int32_t, void*) { return 0; }

namespace {

// Fills each drain the ring whole: a melody that loops without end is cut
// off here, not by the sequencer. A silent loop fills the ring only with
// its merged waits, hours of melody a fill: the melody's ring counts as
// full after a few of them, and a pass ends after an hour of played time.
constexpr int kFills = 2000;
constexpr uint32_t kFillBytes = 64;
constexpr uint64_t kPassUs = 3600ull * 1000000;

void Drain(MidiRing& ring)
{
    uint8_t sink[kMidiRingSize];
    while (MidiRing_Take(ring, sink, sizeof sink) != 0) {
    }
}

// The melody data, for the sample sink to hold the samples it is sent to.
const uint8_t* gData;
size_t gSize;

bool Inside(const uint8_t* p) { return !p || (p >= gData && p <= gData + gSize); }

// The stream player's side: every sample it is asked to start lies in the
// melody.
void SampleSink(void*, int32_t message, const void* payload)
{
    if (message != kStreamStart && message != kStreamContinue)
        return;
    const auto& r = *static_cast<const SampleStartRecord*>(payload);
    if (!Inside(r.left) || !Inside(r.right)) {
        std::fprintf(stderr, "a sample starts outside the melody\n");
        std::abort();
    }
}

// A start position a minute in, as a player's start property asks: the
// sequencer runs there silently in one call, then the channel state is
// sent as it stands.
constexpr uint64_t kStartUs = 60ull * 1000000;

template <typename PlayTo>
void SkipTo(MidiState& state, MidiEncoder& encoder, PlayTo playTo)
{
    state.forwarding = false;
    state.targetUs = kStartUs;
    (void)playTo();
    state.forwarding = true;
    state.targetUs = 0;
    MidiState_Restore(state);
    Drain(encoder.ring);
}

template <typename Step>
void Run(MidiEncoder& encoder, Step step)
{
    for (int i = 0; i < kFills; ++i) {
        const int32_t status = step();
        Drain(encoder.ring);
        if (status != 0)
            return;
    }
}

void PlaySmf(const uint8_t* data, uint32_t size, int32_t cueMode)
{
    static SmfPlayContext context;
    static MidiEncoder encoder;
    static MidiState state;
    PlayIntoEncoder(context, state, encoder, 2);
    if (!Smf_Load(context, data, size))
        return;
    Smf_Prepare(context, cueMode);
    Run(encoder, [] { return Smf_CueScan(context); });
    Smf_Rewind(context);
    for (int pass = 0; pass < 2; ++pass) {
        Run(encoder, [] { return Smf_Fill(context); });
        Smf_Rewind(context);
    }
    SkipTo(state, encoder, [] { return Smf_PlayTo(context); });
    Run(encoder, [] { return Smf_Fill(context); });
}

void PlayQto(const uint8_t* data, uint32_t size, int32_t cueMode)
{
    static QtoPlayback p;
    static SampleManager samples;
    static MidiEncoder voices[2];
    if (!p.Open(data, size, true))
        return;
    MidiRing_Init(p.encoder.ring, kMidiRingSize, kMidiRingSize - kFillBytes);
    SampleMgr_Init(samples, SampleSink, nullptr);
    p.context.samples = &samples;
    for (MidiEncoder& voice : voices) {
        MidiEnc_Init(voice);
        Qto_SetVoice(p.context, &voice);
    }
    Qto_Load(p.context, p.melody);
    Qto_Prepare(p.context, cueMode);
    Run(p.encoder, [] { return Qto_SetupScan(p.context); });
    Run(p.encoder, [] { return Qto_CueScan(p.context); });
    Qto_Rewind(p.context);
    static uint64_t passStart;
    for (int pass = 0; pass < 2; ++pass) {
        passStart = p.state.elapsedUs;
        Run(p.encoder, [] {
            if (p.state.elapsedUs - passStart > kPassUs)
                return int32_t(kQtoEnded);
            const int32_t status = Qto_Fill(p.context);
            Dls_SendWaves(p.dls);
            for (MidiEncoder& voice : voices)
                Drain(voice.ring);
            return status;
        });
        Qto_Rewind(p.context);
    }
    SkipTo(p.state, p.encoder, [] { return Qto_PlayTo(p.context); });
    Run(p.encoder, [] { return Qto_Fill(p.context); });
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t length = uint32_t(size);
    gData = data, gSize = size;
    for (int32_t cueMode = 0; cueMode < 2; ++cueMode) {
        PlaySmf(data, length, cueMode);
        PlayQto(data, length, cueMode);
    }
    return 0;
}
