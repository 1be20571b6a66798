// Fuzz target of the melody readers that measure a media resource's playing
// time: the standard MIDI file reader, the "melo" reader and the MIDI text
// scan, all over data that comes from the network.
//
// Input: the melody data. Each reader that accepts it is stepped to its end
// (at most a bounded number of steps: a melody may loop without end), and
// its time may never run backwards within one pass.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "sound/tonelib5zq/port_smf_reader.h"

namespace {

constexpr int kSteps = 20000;

void Run(PortReader* reader)
{
    if (!reader)
        return;
    uint32_t last = PortReader_Time(reader);
    for (int i = 0; i < kSteps && !PortReader_Ended(reader); ++i) {
        PortReader_Step(reader);
        const uint32_t now = PortReader_Time(reader);
        // Loops rewind the track, not the clock.
        if (now < last) {
            std::fprintf(stderr, "the reader's time ran back from %u to %u\n", last, now);
            std::abort();
        }
        last = now;
    }
    PortReader_Free(reader);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const PortReaderSink sink{};
    const uint32_t length = uint32_t(size);
    Run(PortSmf_Create(data, length, sink));
    Run(PortMelody_Create(data, length, false, sink));
    Run(PortMelody_Create(data, length, true, sink));
    SmfTextScan texts;
    Smf_TextScan("mid", data, length, texts);
    for (const char* text : {texts.trackName, texts.copyright, texts.text})
        if (std::strlen(text) > 255)
            std::abort();
    return 0;
}
