// The operator layer of the PDF viewer: the redistribution marker at the
// head of a document, the binding id and file name its responses carry, and
// opening a document that a local extension file names.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_string.h"

#include "tova_pdfutil_standin.h"

namespace tova2 {

struct TBrowser;
struct TContent;
struct TNSPlugin;
struct URLSchemeInfo;

enum : uint32_t {
    TOVA_PDFBREK_FLAG_EXTMODE = 0x1,         // documents opened from a local extension file
    TOVA_PDFBREK_FLAG_NAME_CONFLICT = 0x2,   // two responses named different files
    TOVA_PDFBREK_FLAG_PAINT_MARKS = 0x4,
};

inline constexpr char kTova2PDFRedistributionMarker[] = "talvex:redistribution prohibited";
// The operator's "more bytes are needed" answer of the marker check.
inline constexpr int32_t TOVA_PDFBREK_E_MORE = -13;
// The scheme id of files on the device.
inline constexpr int32_t TOVA_PDFBREK_LOCAL_SCHEME = 2;

// 0 with *allowed (0 when the marker stands before the first "%PDF");
// without "%PDF": -8 when length >= 1024 or the bytes are the whole document,
// else -13.
int32_t TPDFUtil_BREK_CheckRedistribution(const void* bytes, int32_t length, tova_bool whole, tova_bool* out_allowed);
// The check over the first block of the content store: -1 without a store,
// -13 while offset 0 has not arrived.
int32_t TPDFUtil_BREK_GetRedistributionFlag(TPDFUtil* self, tova_bool* out_allowed);

// Whether the stored binding id is valid (0 to 7), with it.
tova_bool TPDFUtil_BREK_GetBindID(TPDFUtil* self, int32_t* out_id);
// -1 two names were seen, -5 none, -6 no copy, else 0 with a copy.
int32_t TPDFUtil_BREK_DispositionName(TPDFUtil* self, TString* out_name);
// Paints the user's marks over the painted part (pane coordinates).
void TPDFUtil_BREK2_PaintMarkIconProc(TPDFUtil* self, void* context, const TRect* rect);
// Inspects one response of the document.
void TPDFUtil_BREK2_CheckContentProc(TPDFUtil* self, TContent* content);
int32_t TPDFUtil_BREK_OpenDocByFilename(TPDFUtil* self, const char* path, char separator, tova_bool ext_mode);

// Registers the extension-file type and the PDF plug-in class: 1, else 0.
tova_bool TPDFUtil_BREK_RegisterPlugin(TBrowser* browser, TNSPlugin* registry);
// Reads the extension file the viewer's stream brought (its bytes through
// the host's stream data): 0 and notice 50, or the reader's error (-1 also
// gives notice 51).
int32_t TPDFUtil_BREK2_ReadDDExtFile(TPDFUtil* self);
// The same over bytes in hand; `url` is the stream's, nil none.
int32_t TPDFUtil_BREK2_ReadDDExtBytes(TPDFUtil* self, const char* bytes, int32_t length, const char* url,
                                      const URLSchemeInfo* schemes);

// The host's answer to notice 50: refusal 0; else the document the
// extension file names is opened, relative to the first stream's URL.
int32_t TPDFUtil_BREK_ReplyCheckDDFile(TPDFUtil* self, tova_bool accept);

// A viewer with fresh operator data, nil when memory runs out.
TPDFUtil* TPDFUtil_BREK_NewViewer();
// 1, or 0 when the restart or the fresh data failed.
int32_t TPDFUtil_BREK2_RestartProc(TPDFUtil* self);

}  // namespace tova2
