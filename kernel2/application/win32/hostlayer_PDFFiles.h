// Host layer: local PDF documents opened from the desktop with or without
// their extension file (the same base name with ".ddf"), the extension
// file saved, and a small page through which a handset downloads it; with
// the text and path helpers used on the way. Texts are Shift_JIS bytes.
#pragma once

#include "application/win32/hostlayer_PDFViewer_standin.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

inline constexpr int32_t kPDFFiles_PathBytes = 1024;
inline constexpr int32_t kPDFFiles_SaveFailed = 27;

// The host core's words of the open document.
struct TPDFFilesState {
    tova_bool fPDFLoaded;
    tova_bool fDDFLoaded;
    tova_bool fRedistChanged;
    tova_bool fDataChanged;
    int32_t fRedistFlag;
    char fStoredName[kPDFFiles_PathBytes];
    char fStoredURI[kPDFFiles_PathBytes];
    int32_t fStoredSize;
};

// Binds the viewer and the state the operations act on (nil: none).
void PDFFiles_Bind(const TPDFFilesViewer* viewer, TPDFFilesState* state);

// A document waiting for the viewer goes to the host core's pending path.
void OpenPDFFromURL(const char* url);
void OpenLocalPDF(const TPDFFilesViewer* viewer, const char* path);
int32_t LoadPDFExtensionFile(const TPDFFilesViewer* viewer, const char* path);
// PDF_SaveData: 0, or 27 with the dirty flags left set.
int32_t SavePDFData(int32_t flags);
int32_t WritePDFDownloadPage(const TPDFFilesViewer* viewer, const char* pagePath, const char* objectURI);

// Escaped copies in kernel memory, nil without memory.
char* EscapeHTMLEntities(const char* text);
char* EscapeDownloadURL(const char* text);
// 1 when the byte at n - 1 is the lead byte of a double-byte character.
int32_t IsDBCSLeadAt(const char* text, int32_t n);

// Into the text given.
const char* StripFileScheme(const char* text);
const char* StripURLScheme(const char* text);
// Into `out` (NUL-terminated); false when it does not fit.
tova_bool PathDirectory(const char* text, char* out, int32_t size);
tova_bool PathBaseName(const char* text, char* out, int32_t size);
tova_bool PathExtension(const char* text, char* out, int32_t size);
tova_bool PathFileName(const char* text, char* out, int32_t size);

}  // namespace tova2
