// The PDF package's and the PDF kit glue's file and memory access: the
// kernel's file peers passed through, a memory peer the glue switches on
// while the kit is up, and the callback that answers 0.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Set between TPDFPeer_MemoryInitialize and TPDFPeer_MemoryFinalize.
extern int32_t gPdf_MemoryPeerInitialized;

// Flags as the file peer takes them: 1 read, 2 write; 4 open or create, 8
// truncate, 12 create or replace, 20 and 28 create a new file only.
tova_file TPDFPeer_FileOpen(const char* name, int32_t flags);
int32_t TPDFPeer_FileClose(tova_file file);
// Bytes read, 0 at the end of the file, -1 on failure.
int32_t TPDFPeer_FileRead(tova_file file, void* buffer, int32_t length);
int32_t TPDFPeer_FileWrite(tova_file file, const void* buffer, int32_t length);
// Origin 0 from the start, 2 from the end: the new position, -1.
int32_t TPDFPeer_FileSeek(tova_file file, int32_t offset, int32_t origin);

// 1. A second initialisation before the finalisation, and the other three
// without one, are reported and go on.
int32_t TPDFPeer_MemoryInitialize();
void TPDFPeer_MemoryFinalize();
[[nodiscard]] void* TPDFPeer_MemoryAlloc(int32_t size);
void TPDFPeer_MemoryFree(void* block);

// The empty callback of the kit glue and the package.
int32_t tova_return_zero(...);

}  // namespace tova2
