// Operator glue: the PDF viewer instance it holds for the shown document,
// with the extension file's bookmarks, marks and media information.
#pragma once

#include "tova/libtova/tova_base.h"

inline constexpr int32_t kPDFViewer_ListCapacity = 10;
inline constexpr int32_t kPDFViewer_TextCapacity = 256;

enum : uint32_t { kPDFLayout_Third = 0x100, kPDFLayout_Continuous = 0x200 };

struct TPDFBookmark {
    char fTitle[kPDFViewer_TextCapacity];
    int32_t fPage;  // 0 first
    int32_t fX;
    int32_t fY;
    int32_t fRate;
    int32_t fRotation;
    int32_t fOrigin;
};
struct TPDFMark {
    int32_t fPage;
    int32_t fX;
    int32_t fY;
    int32_t fKind;
};

struct TPDFViewer {
    int32_t fReady;      // the state query succeeds
    int32_t fPageCount;
    int32_t fPage;       // the most visible page, 0 first
    int32_t fX;
    int32_t fY;
    int32_t fScale;
    int32_t fRotation;   // degrees, 0 to 270
    uint32_t fLayoutFlags;
    int32_t fScrollbarSize;
    int32_t fSearchState;  // 0 none, 1 prepared; -1 refuses
    int32_t fSearching;
    int32_t fFullyLoaded;
    char fSearchText[kPDFViewer_TextCapacity];
    char fPath[1024];
    TPDFBookmark fBookmarks[kPDFViewer_ListCapacity];
    int32_t fBookmarkCount;
    TPDFMark fMarks[kPDFViewer_ListCapacity];
    int32_t fMarkCount;
    char fMediaTitle[kPDFViewer_TextCapacity];
    char fContentType[kPDFViewer_TextCapacity];
    char fObjectURI[kPDFViewer_TextCapacity];
    int32_t fMayRedistribute;  // the document's content information
};

// The viewer the operator glue holds, none while no PDF is open.
TPDFViewer* OperatorGlue_PDFViewer();
void OperatorGlue_SetPDFViewer(TPDFViewer* viewer);
