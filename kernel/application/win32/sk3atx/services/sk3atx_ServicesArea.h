// Host layer: what the PDF and mail services keep during one run of the core.
#pragma once

#include "package/brek/brek_pdf.h"

// The document's saved checksum texts and file size, read when it was opened.
struct TPDFChecksumState {
    char fTitle[kPDFViewer_TextCapacity];
    char fURI[kPDFViewer_TextCapacity];
    char fNumber[kPDFViewer_TextCapacity];
    int64_t fFileSize;
};

struct TServicesArea {
    TPDFChecksumState fChecksum;
};
