// Operator extensions: the desktop snippet-card viewer. A card file read
// into the viewer's record, rendered, and shown with its pictures in a
// viewer window of its own; a snip's footer asks the card's site for the
// full card.
#pragma once

#include "kernel/package/brek/cardart/brek_cardart.h"
#include "package/brek/brek_viewers.h"

struct TBREKParsedMail;
struct TAbiVariant;

// Where a loaded card's pages and pictures go: the message-service viewer,
// or a host's record of them.
struct TClipaViewerSink {
    void* fTarget;
    // 1, or 0 without memory.
    int32_t (*fText)(void* target, int32_t kind, int32_t mime, const char* text, int32_t length);
    // The item index, or negative. Width and height: the size the picture is
    // shown at, -1 its own.
    int32_t (*fData)(void* target, int32_t kind, const char* url, int32_t urlLength, int32_t mime, const void* data,
                     int32_t length, int32_t width, int32_t height);
    // The kernel set the kind's last text is in; none when the target reads
    // every text in the browser's own choice.
    int32_t (*fCharSet)(void* target, int32_t kind, int32_t charset);
};

// The host texts of the viewer.
enum : int32_t {
    kClipaText_PageTooLarge = 73,
    kClipaText_Connect = 132,
    kClipaText_Details = 133,
    kClipaText_CannotDownload = 134,
    kClipaText_DataError = 135,
    kClipaText_DownloadFailed = 136,
    kClipaText_CardError = 139,
    kClipaText_CannotSave = 140,
};
// A snip's text fills five lines of 20 cells.
inline constexpr int32_t kClipa_SnipCells = 100;

int32_t ClipaViewer_Init(CClipaViewer* viewer);
void ClipaViewer_Teardown(CClipaViewer* viewer);
// The viewer window showing the card of `path`, or nil (the failure told).
CGlueWindow* ClipaViewer_Open(CClipaViewer* viewer, const char* path, const char* url, CGlueWindow* previous,
                              const char* windowArgument);
void ClipaViewer_Close(CClipaViewer* viewer);
void ClipaViewer_CloseAndDiscard(CClipaViewer* viewer);
CGlueWindow* ClipaViewer_Reload(CClipaViewer* viewer, const char* windowArgument);
CGlueWindow* ClipaViewer_Reopen(CClipaViewer* viewer);
void ClipaViewer_StoredNames(const CClipaViewer* viewer, const char** path, const char** url);
// 1 when the URL was the viewer's own request and was handled.
int32_t ClipaViewer_HandleRequest(CClipaViewer* viewer, const char* url);
int32_t ClipaViewer_RequestDetails(TBrowser* browser, TBrowserWindow* window, const char* url);
int32_t ClipaViewer_FragmentJump(CClipaViewer* viewer, const char* url);
CGlueWindow* ClipaViewer_DetailsWindow(const CClipaViewer* viewer);
// A deferred location of the viewer window's page (a followed link or a
// sent form): 1 when the viewer answered it in place (its own schemes, a
// fragment of the card), else 0 with `out` filled for ClipaViewer_LeaveFor.
// Nothing is answered for another window's command (0, `out` left empty).
int32_t ClipaViewer_TakeLocation(CClipaViewer* viewer, const TBrowserCommand* command, struct TViewerRequest* out);
// The card's page leads away from the card: the card closes and the window
// it was opened over loads the request. 1 when the load was asked for.
int32_t ClipaViewer_LeaveFor(CClipaViewer* viewer, struct TViewerRequest* request);
// The viewer window, nil while no card is shown.
CGlueWindow* ClipaViewer_Window(const CClipaViewer* viewer);
// 0 with a wide-text variant, 28 when the field is absent.
int32_t ClipaViewer_GetField(const CClipaViewer* viewer, TAbiVariant* out, int32_t index);

// Reads the card file into `record` and hands its pages and pictures to
// `sink`: 1, 0 when the card is refused (its text shown), -6 without
// memory. Nil sink: the viewer's message-service viewer.
int32_t ClipaViewer_LoadFile(CClipaViewer* viewer, TClipaRecord* record, const char* path,
                             const TClipaViewerSink* sink);
// Whether a snip from the URL gets the details button: a page on the web
// by plain HTTP.
bool ClipaViewer_OffersDetails(const char* url);
// ClipaViewer_DisplayCells: see brek_cardart.h.
// Reads a card's MIME body: its text becomes the second page, its parts the
// attachments. 1, or 0.
int32_t ClipaViewer_ParseBody(CClipaViewer* viewer, const char* body, int32_t length);
// 0 when the parsed card body is a card's, -1 otherwise, -6 without memory.
int32_t ClipaCardMail_Check(TBREKParsedMail* mail);
// The renderer's image procedure for the viewer loading a card.
int32_t ClipaViewer_ImageProc(const TClipaRecord* record, TClipaImageResult* result);
void ClipaViewer_ClearCardData(CClipaViewer* viewer);
