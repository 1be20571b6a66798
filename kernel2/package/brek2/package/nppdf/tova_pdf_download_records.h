// The viewer's records of its file operations: saving and loading the
// cache state file and downloading the document into a file.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova_scatter_state.h"

namespace tova2 {

inline constexpr int32_t TOVA_PDFUTIL_TRANSFER_SIZE = 1024;

struct TPDFUtilSaveRecord {
    TScatterContentWriter fWriter;
    int32_t fHeaderState;  // 0 header, 1 cache record, 2 done
    int32_t fPercent;      // the last one reported
};

struct TPDFUtilDeserializer {
    int32_t fHeaderState;  // 0 header, 1 cache record, 2 done
    int32_t fFileSize;
    int32_t fReadLength;
    int32_t fPercent;
    TScatterContentReader fReader;
};

struct TPDFUtilDownloadRecord {
    TScatterContent* fCache;
    int32_t fRequestedOffset;  // the next document byte to write
    int32_t fChunkSize;
    int32_t fReportedOffset;   // of the last progress notice
};

}  // namespace tova2
