// The cache state file: a sparse content cache written to bytes and read
// back, so that a partly or wholly loaded document survives the viewer. The
// writer and the reader are resumable: the caller feeds them buffers of any
// size and calls again while they answer -2. All numbers are 32-bit signed
// big-endian; a counted text is its length (-1: none, no bytes) and its
// bytes. The file's two header words (version, cache present) are the
// caller's; after them:
//
//   document length, mode word (bit 0 whole-content mode), URL, redirect URL,
//   validator, then blocks to the end: offset, length, that many bytes.
//
// The raw export writes only the blocks' bytes back to back.
#pragma once

#include "tova_scatter_content.h"

namespace tova2 {

inline constexpr uint32_t TOVA_SCTCNT_WRITE_RAW = 0x1;

struct TScatterCountedTextWriter {
    tova_handle fFixed;    // a fixed string's text, or
    tova_vhandle fString;  // a string's; both nil: none
    int32_t fLength;       // -1 none
    int32_t fPosition;
    tova_bool fLengthOut;
};

struct TScatterContentWriter {
    TScatterContent* fCache;
    int32_t fState;  // 0 to 5, then 6 once everything is out
    uint32_t fMode;
    tova_pix fBlockPix;
    tova_bool fBlocksBegun;
    int32_t fPosition;
    int32_t fCurrentLength;  // the cache's at the start
    int32_t fWrittenLength;  // block bytes written so far
    TScatterCountedTextWriter fText;
};

struct TScatterCountedTextReader {
    TString fText;
    int32_t fLength;  // -1 none
    int32_t fPosition;
    tova_bool fLengthRead;
};

struct TScatterContentReader {
    TScatterContent* fCache;
    int32_t fState;  // 0 to 5
    tova_pix fBlockPix;
    int32_t fPosition;
    TScatterCountedTextReader fText;
};

void TScatterContent_BeginWrite(TScatterContentWriter* writer, TScatterContent* cache, uint32_t mode);
// 0 everything written, -2 the output ran out (call again with more), -1 a
// block's data could not be locked. Moves the address on and lowers the free
// length by what it wrote; the free length must be at least 8 on entry.
int32_t TScatterContent_Write(TScatterContentWriter* writer, uint8_t** inout_dst, int32_t* inout_dst_len);
// The block bytes written in percent, -1 when the cache holds nothing.
int32_t TScatterContent_WritePercent(const TScatterContentWriter* writer);

// Into a cache that TScatterContent_New just made.
void TScatterContent_BeginRead(TScatterContentReader* reader, TScatterContent* cache);
// -2 more input is needed (also at every block boundary: the end of the
// record is the end of the input), -6 memory. Moves the address on and lowers
// the length by what it took.
int32_t TScatterContent_Read(TScatterContentReader* reader, const uint8_t** inout_src, int32_t* inout_src_len);
// Frees a partly read text, removes a partly filled block, clears the record.
void TScatterContent_EndRead(TScatterContentReader* reader);

// The big-endian words of the file.
void TScatterContent_PutWord(uint8_t* at, int32_t value);
int32_t TScatterContent_GetWord(const uint8_t* at);

}  // namespace tova2
