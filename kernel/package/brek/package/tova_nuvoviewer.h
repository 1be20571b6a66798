// Operator viewers: the message-service viewer, which shows an operator
// message's texts and the pictures it refers to in a viewer window, and the
// request record by which a link followed inside a viewer reaches the
// browser (and that the host may store and read back).
//
// The viewer's items live in a viewer content whose URL comparison is the
// viewer's own; the host gives the texts (kinds 0 head, 1 foot, 2 body) and
// the data, then shows them.
#pragma once

#include "tova/libinet/content/tova_viewercontent.h"
#include "tova/libwww/browser/tova_browser.h"

struct TBrekParamWriter;
struct TContent;

enum : int32_t { TOVA_NUVO_MODE_NORMAL = 0, TOVA_NUVO_MODE_LOADING = 1 };
// The item flag bits the viewers give.
enum : uint32_t {
    kViewerItem_Partial = 0x10,  // what arrived is not the whole
    kViewerItem_NoData = 0x08,
    kViewerItem_Main = 0x04,
    kViewerItem_Text = 0x02,
};
inline constexpr int32_t kViewer_TextKinds = 3;

// A picture the message refers to, still loading: the viewer owns its content.
struct TNuvoPending {
    int32_t fKey;  // its item in the viewer, -1 none
    uint32_t fFlags;
    TContent* fContent;
};

// What both viewers keep of their items and window.
struct TViewerItems {
    TBrowser* fBrowser;
    TBrowserWindow* fWindow;     // none until shown
    TViewerContentClass fClass;  // the browser's, with the viewer's URL comparison
    TViewerContent* fContent;
    int32_t fText[kViewer_TextKinds];  // item index per text kind, -1 none
    // The set each kind's text is read in, as its sender named it; -1 leaves
    // the choice to the text itself (a declaration) and the browser.
    int32_t fCharSet[kViewer_TextKinds];
};

struct TNuvoViewer {
    TViewerItems fItems;
    TNuvoPending* fPending;
    int32_t fPendingCount;
    int32_t fPendingCapacity;
    int32_t fBudget;  // bytes the pending pictures may take, -1 no limit
    int32_t fMode;
    int32_t fOptionA;
    int32_t fOptionB;
};

int32_t TNuvoViewer_Initialize(TNuvoViewer* viewer, TBrowser* browser);
void TNuvoViewer_Finalize(TNuvoViewer* viewer);
void TNuvoViewer_Reset(TNuvoViewer* viewer);
// 1, or 0 without memory (the kind's earlier text stays).
int32_t TNuvoViewer_SetText(TNuvoViewer* viewer, int32_t kind, int32_t mime, const char* text, int32_t length);
// The item index, or -1. A negative length adds the item without data; a
// length short of the expected one marks it partial.
int32_t TNuvoViewer_AddData(TNuvoViewer* viewer, int32_t kind, const char* url, int32_t urlLength, int32_t mime,
                            const void* data, int32_t length, int32_t expected, tova_bool main);
// Shows the texts in `fItems.fWindow` (a viewer window): head, body, foot.
tova_bool TNuvoViewer_Show(TNuvoViewer* viewer);
void TNuvoViewer_SetOptionA(TNuvoViewer* viewer, int32_t value);
void TNuvoViewer_SetOptionB(TNuvoViewer* viewer, int32_t value);
// The host starts loading the pictures the message refers to: the viewer
// waits for them within the budget (-1 none). The viewer takes each content
// over; false without memory (the content stays the caller's).
void TNuvoViewer_StartLoading(TNuvoViewer* viewer, int32_t budget);
tova_bool TNuvoViewer_AddPending(TNuvoViewer* viewer, int32_t key, TContent* content);
// The viewer's progress step: the time to sleep, always the largest.
uint32_t TNuvoViewer_Poll(TNuvoViewer* viewer);
int32_t TNuvoViewer_CountDataItems(TNuvoViewer* viewer);
// The file name an item's answer gives in the "filename" parameter of its
// "Content-Disposition:" header, as a new string: 0; -5 when the item has
// no headers or no such value, -6 without memory for the string.
int32_t TNuvoViewer_GetFileName(TNuvoViewer* viewer, int32_t index, TString* out_name);
// The viewer value of the command's window, INT32_MIN without a viewer window.
int32_t TNuvoViewer_WindowValue(TNuvoViewer* viewer, const TBrowserCommand* command);
// A link the operator package keeps into the message viewer's content: the
// item that holds the link's text and where in that text the link stands.
struct TNuvoLinkRecord {
    TNuvoViewer* fViewer;
    int32_t fItem;      // -1 none
    int32_t fPosition;  // byte offset in the item's text
};
// The link's text replaced: 1 when the viewer's content takes the text in
// place of the record's item (of the same type and flags); the record keeps
// the item given back, its position cut to the new text. 0 without an item,
// a text or memory, the record as it was.
int32_t TNuvoViewer_UpdateLink(TNuvoLinkRecord* link, const char* text, int32_t length);

// The command the message viewer posts once its pictures are done.
inline constexpr int32_t kNuvoCommand_Loaded = 'h';

// ---- Viewer requests ---------------------------------------------------------------------

struct TViewerRequest {
    TFixedString fURL;  // owned, none
    int32_t fWindow;
    int32_t fMethod;   // 1: the post data go as the URL's query
    TPostData* fPost;  // owned reference, none
    char* fTexts[3];   // tank memory, none; the mail viewer's use the first only
    char** fList;      // three texts an entry
    int32_t fListCount;
};
void TViewerRequest_Initialize(TViewerRequest* request);
void TViewerRequest_FromCommand(TViewerRequest* request, const TBrowserCommand* command);
int32_t TViewerRequest_Open(TBrowser* browser, TBrowserWindow* window, TViewerRequest* request);
int32_t TViewerRequest_OpenWithHeaders(TBrowser* browser, TBrowserWindow* window, TViewerRequest* request,
                                       const char* headers, int32_t length);
int32_t TViewerRequest_Write(const TViewerRequest* request, TBrekParamWriter* writer);
// Reads a record written at `*position` (moved past it); 0, -6 without
// memory, or the reader's error (the record is left empty).
int32_t TViewerRequest_Read(TViewerRequest* request, const uint8_t* data, int32_t length, int32_t* position);
void TViewerRequest_Delete(TViewerRequest* request);

// ---- Shared by both viewers --------------------------------------------------------------

// Makes room in a list of records for one more (the list doubles); false
// without memory, the list as it was.
tova_bool TViewerItems_GrowList(void** list, int32_t count, int32_t* capacity, int32_t size);
// Frees a list that GrowList made, leaving it empty.
void TViewerItems_FreeList(void** list, int32_t* capacity);
tova_bool TViewerItems_Initialize(TViewerItems* items, TBrowser* browser, TViewerContentURLMatchProc match);
void TViewerItems_Finalize(TViewerItems* items);
void TViewerItems_Reset(TViewerItems* items);
int32_t TViewerItems_SetText(TViewerItems* items, int32_t kind, int32_t mime, const char* text, int32_t length,
                             uint32_t flags);
int32_t TViewerItems_AddData(TViewerItems* items, const char* url, int32_t urlLength, int32_t mime, const void* data,
                             int32_t length, uint32_t flags);
// Lists the texts head, body, foot and shows them, keeping the pane's scroll.
// `prepare` runs once the list is made, before the window shows it.
tova_bool TViewerItems_Show(TViewerItems* items, void (*prepare)(TViewerItems* items));
// The comparison of an item's URL with a wanted one over at most `limit`
// bytes of the wanted text, then with the wanted text decoded.
tova_bool TViewerItems_MatchURL(TURLString url, const char* text, int32_t length, int32_t limit);
