// The PDF file peer's wrappers, passing their arguments through.
#include "tova_pdf_peer_standin.h"

namespace tova2 {

// A single call into the kernel's file peer per wrapper, with its answer returned unaltered: a
// failure's -1 reaches the caller as it came, and nothing is checked, retried or buffered on the
// way.
int32_t TPDFPeer_FileOpen(const char* path, int32_t flags) { return tovaFileOpenPeer(path, flags); }
int32_t TPDFPeer_FileClose(int32_t file) { return tovaFileClosePeer(file); }
int32_t TPDFPeer_FileRead(int32_t file, void* buffer, int32_t length) { return tovaFileReadPeer(file, buffer, length); }
int32_t TPDFPeer_FileWrite(int32_t file, const void* buffer, int32_t length)
{
    return tovaFileWritePeer(file, buffer, length);
}
int32_t TPDFPeer_FileSeek(int32_t file, int32_t offset, int32_t origin) { return tovaFileSeekPeer(file, offset, origin); }

}  // namespace tova2
