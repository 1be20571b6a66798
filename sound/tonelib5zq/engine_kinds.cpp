// Melody engine: the descriptor of every kind. The kinds whose own
// behaviour is not built here (output level, device mode) have a
// least-form descriptor: they open, close at once, answer no message and
// support the "closed" event.
#include "sound/tonelib5zq/dls_kind.h"
#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/engine_delay.h"
#include "sound/tonelib5zq/engine_graph.h"
#include "sound/tonelib5zq/engine_player.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/midi_handler.h"
#include "sound/tonelib5zq/output_mixer.h"
#include "sound/tonelib5zq/rtport_kind.h"
#include "sound/tonelib5zq/stream_kinds.h"
#include "sound/tonelib5zq/sync_kind.h"

namespace {

// Finds the descriptor for a kind number. Engine_Descriptor looks first in the override table that
// Engine_OverrideDescriptor fills, then in the switch over the kinds with their own descriptor
// function, then in the small table of least-form kinds. A number found in none of them gets the
// first least-form entry, so a lookup for an unknown kind such as 0 or 10 yields a descriptor
// whose kind field says 9.
int32_t NoMessage(void*, int32_t, void*) { return 0; }

#define NX_LEAST_KIND(number, text)                                                 \
    KindDescriptor{.kind = number, .name = text, .handler = NoMessage, .dataSize = 8, \
                   .eventMap = "\x04\x00\x07\x00\x0B\x01\x1B\x00  "}

constexpr KindDescriptor kLeastKinds[] = {
    NX_LEAST_KIND(9, nullptr),
    NX_LEAST_KIND(14, nullptr),
};
#undef NX_LEAST_KIND

// Indexed by kind, 0 to 19. Static storage starts as null, and null means the kind has no
// override.
const KindDescriptor* overrides[20];

}  // namespace

// Keeps the pointer, not a copy, so the descriptor must outlive its use here. Passing null removes
// an override; a kind outside 0 to 19 is ignored.
void Engine_OverrideDescriptor(int32_t kind, const KindDescriptor* descriptor)
{
    if (kind >= 0 && kind < 20)
        overrides[kind] = descriptor;
}

const KindDescriptor* Engine_Descriptor(int32_t kind)
{
    // The range test must come before the index, since any number may be asked for.
    if (kind >= 0 && kind < 20 && overrides[kind])
        return overrides[kind];
    switch (kind) {
    case 1: return Resource_Descriptor();
    case 2: return Player_Descriptor();
    case 3: return MidiHandler_Descriptor();
    case 4: return StreamPlayer_Descriptor();
    case 5: return StreamHandler_Descriptor();
    case 6: return DlsKind_Descriptor();
    case 13: return SyncPoint_Descriptor();
    case 15: return DelayKind_Descriptor();
    case 18: return EffectRegs_Descriptor();
    case 16: return RtPortKind_Descriptor();
    case 7: return OutputStage_Descriptor();
    case 8: return ThreeD_Descriptor();
    case 11: return Timer_Descriptor();
    case 12: return Device_Descriptor();
    case 17: return Graph_Descriptor();
    case 19: return Mixer_Descriptor();
    default: break;
    }
    for (const KindDescriptor& descriptor : kLeastKinds)
        if (descriptor.kind == kind)
            return &descriptor;
    return &kLeastKinds[0];
}
