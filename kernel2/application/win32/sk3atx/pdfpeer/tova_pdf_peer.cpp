// The PDF peer: thin wrappers over the kernel's file peers and memory.
#include "application/win32/sk3atx/pdfpeer/tova_pdf_peer.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

// Passes each file call and its result straight through to the kernel's file peer, and puts one
// flag in front of the kernel's allocator. The memory calls assert on the flag but do their work
// whatever it says. It is a flag and not a count: after two starts a single end switches the peer
// off.
int32_t gPdf_MemoryPeerInitialized = 0;

tova_file TPDFPeer_FileOpen(const char* name, int32_t flags) { return tovaFileOpenPeer(name, flags); }
int32_t TPDFPeer_FileClose(tova_file file) { return tovaFileClosePeer(file); }
int32_t TPDFPeer_FileRead(tova_file file, void* buffer, int32_t length)
{
    return tovaFileReadPeer(file, buffer, length);
}
int32_t TPDFPeer_FileWrite(tova_file file, const void* buffer, int32_t length)
{
    return tovaFileWritePeer(file, buffer, length);
}
int32_t TPDFPeer_FileSeek(tova_file file, int32_t offset, int32_t origin)
{
    return tovaFileSeekPeer(file, offset, origin);
}

int32_t TPDFPeer_MemoryInitialize()
{
    TOVA_ASSERT(!gPdf_MemoryPeerInitialized);
    gPdf_MemoryPeerInitialized = 1;
    return 1;
}

void TPDFPeer_MemoryFinalize()
{
    TOVA_ASSERT(gPdf_MemoryPeerInitialized);
    gPdf_MemoryPeerInitialized = 0;
}

void* TPDFPeer_MemoryAlloc(int32_t size)
{
    TOVA_ASSERT(gPdf_MemoryPeerInitialized);
    // Comes from the kernel's allocator, so it goes back through TPDFPeer_MemoryFree, which ends
    // in the matching free.
    return tova_std_memory_alloc(size);
}

void TPDFPeer_MemoryFree(void* block)
{
    TOVA_ASSERT(gPdf_MemoryPeerInitialized);
    // Null still passes the assert above, then nothing is freed.
    if (block) tova_std_memory_free(block);
}

int32_t tova_return_zero(...) { return 0; }

}  // namespace tova2
