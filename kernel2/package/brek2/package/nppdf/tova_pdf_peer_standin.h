// Stand-in of the PDF package's file peer (its module sits in the host layer
// beside the other platform peers): the thin wrappers over the kernel's file
// peers that the extension files are read and written through.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Open flags of the file peer: 1 read, 2 write; 0x1C the creation rule.
inline constexpr int32_t TOVA_PDFPEER_OPEN_READ = 1;
inline constexpr int32_t TOVA_PDFPEER_OPEN_WRITE_REPLACE = 14;

// A file handle, -1 on failure.
int32_t TPDFPeer_FileOpen(const char* path, int32_t flags);
int32_t TPDFPeer_FileClose(int32_t file);
// Bytes read (0 at the end), -1 on failure.
int32_t TPDFPeer_FileRead(int32_t file, void* buffer, int32_t length);
// Bytes written, -1 on failure.
int32_t TPDFPeer_FileWrite(int32_t file, const void* buffer, int32_t length);
// The new position, -1 on failure; origin 0 from the start, 2 from the end.
int32_t TPDFPeer_FileSeek(int32_t file, int32_t offset, int32_t origin);

}  // namespace tova2
