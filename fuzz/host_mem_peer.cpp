// Fuzz targets over the host layer's texts: the host's own allocator, which
// those texts use, is the C library's here.
#include <cstdint>
#include <cstdlib>

void* HostMem_Alloc(int32_t size) { return size > 0 ? std::malloc(size_t(size)) : nullptr; }
void HostMem_Free(void* block) { std::free(block); }
