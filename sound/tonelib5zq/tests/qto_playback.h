// A Qto melody set up to play as the library's tests and fuzz targets play
// it: through a channel state into a bare encoder's ring.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/dls_handler.h"
#include "sound/tonelib5zq/midi_state.h"
#include "sound/tonelib5zq/qto_format.h"
#include "sound/tonelib5zq/qto_sequencer.h"
#include "sound/tonelib5zq/tests/midi_stream.h"

struct QtoPlayback {
    QtoMelody melody;
    QtoPlayContext context;
    MidiEncoder encoder;
    MidiState state;
    DlsHandler dls;
    MidiInstrumentBlock block;

    // Parses the melody and connects its context; with `instruments` the
    // melody's own instruments go to the DLS handler on the same ring. The
    // caller loads the melody into the context. False for data that is no
    // melody.
    bool Open(const uint8_t* data, uint32_t size, bool instruments)
    {
        melody = {};
        if (Qto_Parse(data, size, &melody, nullptr) != 1)
            return false;
        PlayIntoEncoder(context, state, encoder, kMidiTypeMelody);
        if (instruments) {
            Dls_Open(dls, &encoder, 0);
            MidiInstr_Init(block, 0);
            MidiInstr_SetHandler(block, &dls);
            context.instruments = &block;
        }
        return true;
    }
};
