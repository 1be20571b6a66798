// The sound command layer, least form: command 1 sets up the work-memory
// pool with a record per playback slot. The slot state machine and the
// other commands replace it.
#include "sound/tonelib5zq/zap_command.h"

#include "sound/tonelib5zq/zap_pool.h"

namespace {

constexpr uint32_t kSlotRecordBytes = 256;

int32_t slotCount;

void Reservations(int32_t slots) { ZapPool_Reserve(kSlotRecordBytes, uint32_t(slots)); }

}  // namespace

bool zap_CommandInitialise(int32_t slots)
{
    // A second attach in one process sets the layer up afresh.
    ZapPool_Release();
    Reservations(slots);
    if (!ZapPool_Allocate(true))
        return false;
    Reservations(slots);
    slotCount = slots;
    return true;
}

int32_t zap_CommandSlotCount() { return slotCount; }

void zap_CommandFinalise()
{
    ZapPool_Release();
    slotCount = 0;
}
