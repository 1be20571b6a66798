// Second-line host layer: the memory area and the memory mutex of the kernel.
#include "application/win32/hostlayer_MemoryArea.h"

#include <new>

#include "platform/sys/sync.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {
namespace {

// Holds the kernel's one memory area and its mutex from start to end. A set fArea is the sign of
// being started, so a second start answers true without allocating and an end without a start does
// nothing.
struct THostMemory {
    void* fArea;
    plat::CriticalSection* fMutex;
};
THostMemory gTova2_HostMemory;

}  // namespace

bool HostMemory_Start()
{
    if (gTova2_HostMemory.fArea)
        return true;
    void* area = ::operator new(HOSTMEMORY_AREA_BYTES, std::nothrow);
    if (!area)
        return false;
    if (!tova_std_memory_initialize(area, HOSTMEMORY_AREA_BYTES)) {
        ::operator delete(area);
        return false;
    }
    auto* mutex = new (std::nothrow) plat::CriticalSection;
    if (!mutex) {
        // The manager already works on the area, so it is finalised before the area goes.
        tova_std_memory_finalize();
        ::operator delete(area);
        return false;
    }
    tova_std_memory_set_mutex(mutex);
    gTova2_HostMemory = {area, mutex};
    return true;
}

void HostMemory_End()
{
    if (!gTova2_HostMemory.fArea)
        return;
    tova_std_memory_finalize();
    // Detached before the delete, so the manager is not left with a pointer to a freed mutex.
    tova_std_memory_set_mutex(nullptr);
    delete gTova2_HostMemory.fMutex;
    ::operator delete(gTova2_HostMemory.fArea);
    gTova2_HostMemory = {};
}

bool HostMemory_Started() { return gTova2_HostMemory.fArea != nullptr; }

}  // namespace tova2
