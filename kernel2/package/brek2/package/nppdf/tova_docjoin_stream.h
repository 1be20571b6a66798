// The PDF kit's data sources: over the sparse content cache of a network
// document, over a local file that keeps its blocks in a content cache, and
// over a local file with a block cache of its own. Each answers the kit's
// two questions, the bytes at an offset and the document's length; missing
// bytes stop the kit's current call (its try-later error) after the cache's
// data-needed procedure has been told, and the viewer runs the call again
// once the bytes are in.
#pragma once

#include "outside/pdfkit/pdfkit.h"
#include "tova/libtova/tova_base.h"

#include "tova_scatter_content.h"

namespace tova2 {

// The glue's map of the bytes read: one counter per 1/1024 of the file.
inline constexpr int32_t TOVA_DOCJOIN_PROGRESS_CELLS = 1024;
struct TDocJoinProgressMap {
    int8_t fCounters[TOVA_DOCJOIN_PROGRESS_CELLS];
};
// For bytes [a, b) of a file of total length T the cells from a*1024/T up to
// (not including) b*1024/T, taken modulo 1024, get delta added, wrapping.
void TDocJoin_AddProgress(TDocJoinProgressMap* map, int32_t a, int32_t b, int32_t total, int32_t delta);

inline constexpr int32_t TOVA_PDFSTREAM_CACHED_BLOCK = 4096;
inline constexpr int32_t TOVA_PDFSTREAM_FILE_BLOCK = 1024;

struct TPDFScatterStream {
    KitDataStore fBase;
    TScatterContent* fCache;
    TDocJoinProgressMap* fProgress;  // nil none
};

struct TPDFCachedFileStream {
    KitDataStore fBase;
    tova_file fFile;
    TDocJoinProgressMap* fProgress;
    TScatterContent* fCache;  // the block store; its content length is the file's
    int32_t fPosition;        // of the file, -1 unknown
    int32_t fCacheLimit;
};

struct TPDFFileBlock;
struct TPDFFileStream {
    KitDataStore fBase;
    tova_file fFile;
    int64_t fFileSize;
    TPDFFileBlock* fBlocks;  // in offset order
    TDocJoinProgressMap* fProgress;
};

// Each raises kit errors; the kit deletes a source through its class.
TPDFScatterStream* TPDFScatterStream_New(KitContext* kit, TScatterContent* cache, TDocJoinProgressMap* progress);
KitDataBlock* TPDFScatterStream_ReadAt(KitContext* kit, KitDataStore* source, int64_t offset);
int64_t TPDFScatterStream_Length(KitContext* kit, KitDataStore* source);

TPDFCachedFileStream* TPDFCachedFileStream_New(KitContext* kit, TScatterContent* cache, const char* file_name,
                                               TDocJoinProgressMap* progress, int32_t cache_limit);
KitDataBlock* TPDFCachedFileStream_ReadAt(KitContext* kit, KitDataStore* source, int64_t offset);
int64_t TPDFCachedFileStream_Length(KitContext* kit, KitDataStore* source);

TPDFFileStream* TPDFFileStream_New(KitContext* kit, const char* file_name, TDocJoinProgressMap* progress);
KitDataBlock* TPDFFileStream_ReadAt(KitContext* kit, KitDataStore* source, int64_t offset);
int64_t TPDFFileStream_Length(KitContext* kit, KitDataStore* source);

void TPDFStream_Delete(KitContext* kit, KitDataStore* source);

}  // namespace tova2
