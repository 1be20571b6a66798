// The operator's handset viewer: the generic viewer with a record of its own
// holding the document's extension file, its bookmarks and marks.
#pragma once

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/noredist/pdf/nppdf/tova_ddext.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"

enum : uint32_t {
    TOVA_BREKPDF_OPENED_BY_FILE_NAME = 0x1,
    TOVA_BREKPDF_FILE_NAME_CHANGED = 0x2,
    TOVA_BREKPDF_PAINT_MARKS = 0x4,
    TOVA_BREKPDF_LAST_DISPLAY_RESTORED = 0x20,
    TOVA_BREKPDF_LAST_POSITION_INVALID = 0x40,
};

struct BREKPDFAux {
    uint32_t fFlags;
    TDDExtTree fTree;
    // Drawn over each mark's point (the selected mark's own, when set); nil
    // for the plain square. TWWWImage handles, kept across a restart.
    tova_handle fMarkIcon;
    tova_handle fSelectedMarkIcon;
    // An embedded viewer shows only its icon (decided once at creation).
    tova_bool fIconMode;
    tova_bool fIconReady;
    int32_t fIconPicture;  // of the plug-in host's built-in icons, or 4: fOperatorIcon
    TWWWPixelMap fIcon;    // the icon in its box, at the box's last size
    tova_handle fOperatorIcon;  // an operator pane's own picture (a TWWWImage), nil for the host's
    // An extension file read from the stream, kept until the host says
    // whether its document is opened: where it came from and how it was fetched.
    TURLString fDDFileURL;
    TContentClass* fDDFileClass;
    void* fDDFilePane;
    char fSeparator;           // cuts a file name from a path or URL
    TString fResponseFileName;  // as the first response named the document, nil before
    int32_t fPendingBookmark;  // 0 none
    int32_t fPendingMark;
    // What was shown before an armed jump, for the way back when it is refused.
    TDocJoinPageViewState fSavedView;
    int32_t fSelectedMark;     // 0 none
    tova_handle fSplash;       // the splash picture (a TWWWImage), nil when not shown
};

// The viewer with its record, nil when either cannot be made.
TPDFUtil* TPDFUtil_BREK_New(void* host, TPDFUtilMessageProc message_proc);
// Gives the icon's picture back.
void TPDFUtil_BREK_FreeIcon(BREKPDFAux* aux);
// The viewer's record; nil (logged) for a viewer made without one.
BREKPDFAux* TPDFUtil_BREK_Aux(TPDFUtil* self, const char* operation);

// The layer's hooks in the viewer, exposed for the hosts that drive them.
// A response is refused (-1) when its size is not the extension file's, or
// when no validator can be made for it; its file name and validator are kept.
int32_t TPDFUtil_BREK2_CheckContentProc(TPDFUtil* self, TContent* content);
// A fresh glue handle and a fresh record that keeps the icons: 1, or 0.
int32_t TPDFUtil_BREK2_RestartProc(TPDFUtil* self);
// Marks over the painted part of the view: the selected mark, the marks of
// the visible pages; `origin` is where the window's top-left lies in the port.
void TPDFUtil_BREK2_PaintMarkIconProc(TPDFUtil* self, void* port, const TRect* origin, const TRect* rect);
// Arms a bookmark or mark jump to the page (from 0) that the glue may refuse
// for want of its data: the view shown now is kept for the way back. 0, or
// -1 without a record.
int32_t TPDFUtil_BREK2_SetAbortAction(TPDFUtil* self, int32_t page);
// The armed jump was refused: the view kept before it comes back (the host
// told 12). 0, or -1 without a record.
int32_t TPDFUtil_BREK2_PrevPageviewState(TPDFUtil* self);
// The document's file name as its response gave it, without path parts: 0,
// -1 (a later response named another), -5 (none known), -6.
int32_t TPDFUtil_BREK_MakeDispositionFileName(TPDFUtil* self, TString* out_string);

// The splash picture decoded for the viewer's browser and kept in the
// record: 1, or 0 when it cannot be decoded. The second frees it.
int32_t TPDFUtil_BREK_SplashStart(TPDFUtil* self);
void TPDFUtil_BREK_SplashEnd(TPDFUtil* self);

// The viewer's plug-in instance when its store has an open request for
// exactly a URL that an operator-package record of `kind` names: kinds 4 to
// 7 name one (the first of `urls`), kinds 8 and 9 a list of `count`, tried in
// order. Nil when none matches; another kind is a caller's fault (logged).
TNSPlugin_Instance* TPDFUtil_BREK_FindViewerInstance(TPDFUtil* self, int32_t kind, const TURLString* urls,
                                                    int32_t count);

// Goes on downloading the document into a file that holds its first part,
// from URL text made absolute against nothing in the page's charset: as
// TPDFDownload_Resume, or the error of making the URL.
int32_t TPDFUtil_BREK_ResumeDownloadByURL(TPDFUtil* self, const char* file_name, const char* url_text,
                                          int32_t url_length, int32_t content_length, const char* validator,
                                          int32_t validator_length);

// Opens a local file in the viewer, which must hold no document (restart it
// first), with a fresh record: as TPDFUtil_OpenLocalFile, -1 without a record.
int32_t TPDFUtil_BREK_OpenDocByFilename(TPDFUtil* self, const char* file_name, char separator,
                                       tova_bool opened_by_file_name);
// Extension files of the shown document: as TDDExtTree_LoadFile (a local file
// may name an "ext:" document), and as TDDExtTree_MergeFile once the record's
// file describes the document shown; -1 without a record.
int32_t TPDFUtil_BREK_LoadDDExtFile(TPDFUtil* self, const char* file_name);
int32_t TPDFUtil_BREK_MergeDDExtFile(TPDFUtil* self, const char* file_name);
// Brings the file up to the document and display shown, then writes it (0
// or -1) or, without `to_file`, answers the bytes it would take.
int32_t TPDFUtil_BREK_SaveDDExtFileX(TPDFUtil* self, const char* file_name, tova_bool to_file);
// The record's file made to describe the document shown (TDDExtTree_Supplement
// with the response's file name, the store's URL, redirected URL first, its
// length and completeness): 0, -1 (no URL known and none in the file, or no
// record), -6.
int32_t TPDFUtil_BREK2_SupplementDDExtFile(TPDFUtil* self);
// The media information of the file, supplemented first: 0, -5, -8 (a
// required element missing or invalid), -1, -6.
int32_t TPDFUtil_BREK_MakeMediaElementInfo(TPDFUtil* self, TDDExtFile* out);
// Another file's marks (the view redrawn) and bookmarks that the record's
// file lacks, as TDDExtTree_CopyMarkFromTree and _CopyBookmarkFromTree.
int32_t TPDFUtil_BREK2_CopyMarkFromTree(TPDFUtil* self, TDDExtTree* other);
int32_t TPDFUtil_BREK2_CopyBookmarkFromTree(TPDFUtil* self, TDDExtTree* other);

// The extension file that ended as the viewer's stream, read into the
// record ("ext:" documents only from a local file): 0 and the host asked to
// check it (51), or the reader's error (-1 also tells the host 52). The
// stream is let go either way.
int32_t TPDFUtil_BREK2_ReadDDExtFile(TPDFUtil* self);
int32_t TPDFUtil_BREK2_ReadDDExtContent(TPDFUtil* self, TContent* content);
// The host's answer: accepted, the file's document is opened by ranges
// against the file's own address; refused, the file is dropped. 0, -1 with
// no file waiting, or the open's error.
int32_t TPDFUtil_BREK_ReplyCheckDDFile(TPDFUtil* self, tova_bool accept);
// The address of the extension file waiting for the host's check and of the
// document it names (made absolute against the file's where the viewer's
// page allows, else as the file gives it), each a reference the caller lets
// go: 0, -1 with no file waiting, or the error of a file naming no document.
int32_t TPDFUtil_BREK_CheckedDDFile(TPDFUtil* self, TURLString* out_file, TURLString* out_document);

// Bookmarks and marks of the shown document (TDDExtTree_*); adding or
// removing a mark redraws the view. -1 without a record.
int32_t TPDFUtil_BREK_AppendBookmarkElement(TPDFUtil* self, int32_t number, const TDDExtBookmark* bookmark);
int32_t TPDFUtil_BREK_MakeBookmarkElementInfo(TPDFUtil* self, int32_t number, TDDExtBookmark* out);
void TPDFUtil_BREK_RemoveBookmarkElement(TPDFUtil* self, int32_t number);
int32_t TPDFUtil_BREK_BookmarksElementLength(TPDFUtil* self);
int32_t TPDFUtil_BREK_AppendMarkElement(TPDFUtil* self, int32_t number, const TDDExtMark* mark);
int32_t TPDFUtil_BREK_MakeMarkElementInfo(TPDFUtil* self, int32_t number, TDDExtMark* out);
void TPDFUtil_BREK_RemoveMarkElement(TPDFUtil* self, int32_t number);
int32_t TPDFUtil_BREK_MarksElementLength(TPDFUtil* self);
void TPDFUtil_BREK_SetPaintMark(TPDFUtil* self, tova_bool on);
// A mark's picture decoded whole by the decoder of the MIME type id, its
// first pixel map optimised to `pixel_map_type`: 1 when it replaced the one
// held, 0 when it does not decode (the one held stays).
int32_t TPDFUtil_BREK_SetMarkIcon(TPDFUtil* self, int32_t mime_id, const void* data, int32_t length,
                                  int32_t pixel_map_type);
int32_t TPDFUtil_BREK_SetSelectedMarkIcon(TPDFUtil* self, int32_t mime_id, const void* data, int32_t length,
                                          int32_t pixel_map_type);
// The mark drawn with the selected-mark icon, 0 for none: 0, -1 (no such
// icon, or no record), -5 (no mark of that number), -8 (outside 0 to 20).
int32_t TPDFUtil_BREK_SetSelectedMarkNumber(TPDFUtil* self, int32_t number);

// Shows a bookmark's or a mark's page and point: 0, -5 (none of that number),
// -1 (its page or point is not in the document). Without a document yet the
// jump waits for the first page.
int32_t TPDFUtil_BREK_GoBookmark(TPDFUtil* self, int32_t number);
int32_t TPDFUtil_BREK_GoMark(TPDFUtil* self, int32_t number);
int32_t TPDFUtil_BREK2_DisplayLeftTop(TPDFUtil* self, int32_t page);
// The first page is ready: a bookmark jump that waited for it is made (a
// bookmark beyond the document shows page 1 at 100 %); without one the
// document starts at page 1, 100 %, or where the extension file last left it
// once that display was restored. The position shown is written to the
// extension file when it lacks one. 0, -5 when the bookmark is gone.
int32_t TPDFUtil_BREK2_AdjustPosition(TPDFUtil* self);
// What the view shows now, as a bookmark (zoom, rotation, centred) or a mark:
// 0, or -5 when the glue gives no page there.
int32_t TPDFUtil_BREK_MakeBookmarkFromView(TPDFUtil* self, TDDExtBookmark* out);
int32_t TPDFUtil_BREK_MakeMarkFromView(TPDFUtil* self, TDDExtMark* out);
