// Host layer: the PDF services behind the host's PDF panel. Each checks
// that a PDF is shown and drives the operator glue's PDF viewer.
#pragma once

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "package/brek/brek_pdf.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"

enum : int32_t {
    kPDF_OK = 0,
    kPDF_FileError = 27,
    kPDF_NoPDF = 30,
    kPDF_NotEditing = 31,
    kPDF_BadIndex = 33,
    kPDF_ListFull = 34,
    kPDF_SearchRefused = 35,
    kPDF_OutOfRange = 36,
    kPDF_NotPDF = 37,
};
inline constexpr int32_t kPDF_MaxSearchBytes = 16;

// The PDF check: a PDF content in the active window and a ready viewer.
// Stores the answer as the glue's PDF active flag.
bool PDF_Check(CBrowserGlue* glue);

int32_t PDFService_Scroll(CBrowserGlue* glue, int32_t dx, int32_t dy);
int32_t PDFService_PagesNum(CBrowserGlue* glue, int32_t* count);
int32_t PDFService_CurrentPage(CBrowserGlue* glue, int32_t* page);
int32_t PDFService_StepPage(CBrowserGlue* glue, int32_t step);
int32_t PDFService_SetCurrentPage(CBrowserGlue* glue, int32_t page);
int32_t PDFService_BookmarksNum(CBrowserGlue* glue, int32_t* count);
int32_t PDFService_BookmarkData(CBrowserGlue* glue, int32_t index, TKernelText* title, int32_t* values);
int32_t PDFService_AppendBookmark(CBrowserGlue* glue, const char* title);
int32_t PDFService_DeleteBookmark(CBrowserGlue* glue, int32_t index);
int32_t PDFService_ReplaceBookmark(CBrowserGlue* glue, int32_t index);
int32_t PDFService_SetBookmarkTitle(CBrowserGlue* glue, int32_t index, const char* title);
int32_t PDFService_JumpBookmark(CBrowserGlue* glue, int32_t index);
int32_t PDFService_MarksNum(CBrowserGlue* glue, int32_t* count);
int32_t PDFService_MarkData(CBrowserGlue* glue, int32_t index, int32_t* values);
int32_t PDFService_AppendMark(CBrowserGlue* glue);
int32_t PDFService_DeleteMark(CBrowserGlue* glue, int32_t index);
int32_t PDFService_ReplaceMark(CBrowserGlue* glue, int32_t index);
int32_t PDFService_SetScrollbarSize(CBrowserGlue* glue, int32_t size);
int32_t PDFService_GetScrollbarSize(CBrowserGlue* glue, int32_t* size);
int32_t PDFService_GetScale(CBrowserGlue* glue, int32_t* scale);
int32_t PDFService_SetScale(CBrowserGlue* glue, int32_t scale);
int32_t PDFService_SetScaleByState(CBrowserGlue* glue, int32_t state);
int32_t PDFService_Rotate(CBrowserGlue* glue, int32_t direction);
int32_t PDFService_GetRotation(CBrowserGlue* glue, int32_t* rotation);
int32_t PDFService_GetLayoutMode(CBrowserGlue* glue, int32_t* mode);
int32_t PDFService_SetLayoutMode(CBrowserGlue* glue, int32_t mode);
int32_t PDFService_Search(CBrowserGlue* glue, const char* text, int32_t flags);
int32_t PDFService_ClearSearch(CBrowserGlue* glue);
// Which: 0 media title, 1 content type, 2 object URI.
int32_t PDFService_MediaText(CBrowserGlue* glue, int32_t which, TKernelText* out);
int32_t PDFService_SetMediaText(CBrowserGlue* glue, int32_t which, const char* text);
int32_t PDFService_GetRedistributionFlag(CBrowserGlue* glue, int32_t* flag);
int32_t PDFService_SetRedistributionFlag(CBrowserGlue* glue, int32_t flag);
int32_t PDFService_IsDataDirty(CBrowserGlue* glue, int32_t* flags);
int32_t PDFService_DocumentPath(CBrowserGlue* glue, TKernelText* out);
// The extension file's checksum (size plus the byte values of the title and
// the object URI) of the document as flag bits 0 and 1 say it is saved.
int32_t PDFService_CalcChecksum(CBrowserGlue* glue, int32_t flags, int32_t* checksum);
int32_t PDFService_Reset(CBrowserGlue* glue);
int32_t PDFService_SetUIMode(CBrowserGlue* glue, int32_t mode);
int32_t PDFService_CalcFileSize(CBrowserGlue* glue, int32_t flag, int32_t* size);
int32_t PDFService_SaveData(CBrowserGlue* glue, int32_t flags);
void PDFService_SetShowSplash(CBrowserGlue* glue);
// By file name: 27 when the file cannot be opened, 37 empty or no PDF header.
int32_t PDFService_RedistributionFlagByFileName(const char* path, int32_t* flag);
int32_t PDFService_SetRedistributionFlagByFileName(const char* path, int32_t flag);
int32_t PDFService_VersionByFileName(const char* path, TKernelText* version);
// Opens the document of the viewer again with its extension file (after a
// local load, and after saving): 0, or 37 when the viewer cannot open it.
int32_t PDFService_OpenWithExtensionFile(CBrowserGlue* glue, const char* path);
// The PDF error kinds reported to the host, once each per document. Note
// answers true when the kind is new (the caller reports it) and false when
// it was reported already; a kind that no longer fits the list is reported
// every time rather than never.
bool PDF_ErrorKindReported(const CBrowserGlue* glue, int32_t kind);
bool PDF_NoteErrorKindReported(CBrowserGlue* glue, int32_t kind);
void PDF_ClearReportedErrorKinds(CBrowserGlue* glue);
// A local PDF asked for by SetLocation ("file://..." ending ".pdf").
void PDFService_LoadLocal(CBrowserGlue* glue, const char* location);
// The path of a "file://" location: without its first 7 characters, or 8
// when the eighth is a slash.
const char* PDF_LocalPath(const char* location);
// XML escape of a bookmark title: "&" (unless it starts "&amp;", "&lt;",
// "&gt;" or "&quot;"), "<", ">" and '"'; double-byte characters copied
// whole. False without room.
bool PDF_EscapeTitle(const char* title, char* out, size_t size);
const TPDFChecksumState* PDF_ChecksumState();
