// Melody engine: the DLS instrument kind (6), the DLS handler of a MIDI
// handler in the engine, and the payloads of its messages.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/dls_handler.h"
#include "sound/tonelib5zq/engine.h"

// Message 1796.
struct DlsWavePiece {
    uint16_t number;
    uint8_t piece;
    const uint8_t* data;
    uint32_t start;
    uint32_t end;
};

// Message 1800: the edit block becomes the channel's, sent when `send` is set.
struct DlsCommit {
    uint16_t channel;
    uint32_t send;
};

// Message 1803.
struct DlsProgram {
    uint8_t flag;
    uint8_t bank;
    uint8_t program;
    uint8_t key;
};

// Message 1828: `key` of `channel` plays `replacement`.
struct DlsReplaceNote {
    uint32_t channel;
    uint32_t key;
    uint32_t replacement;
    uint32_t reserved[2];
};

// Message 1829.
struct DlsProhibitKey {
    uint16_t channel;
    uint8_t key;
};

struct DlsKindData {
    ComponentInstance* own;
    DlsHandler handler;
    DlsProgram setProgram;
    uint8_t bank[16];
    uint8_t program[16];
};

const KindDescriptor* DlsKind_Descriptor();
DlsKindData* DlsKind_Data(ComponentInstance* instance);
