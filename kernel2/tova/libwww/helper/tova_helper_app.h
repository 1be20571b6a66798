// What the browser does with a content a pane receives, decided by its type:
// show it in the pane through a page maker, hand it to a helper application
// of the host, or give it to a procedure a package registered. The content
// handler table keeps that decision per MIME type id; the helper
// applications keep the registered helper entries and, per content handed
// to a helper, a helper stream that tells the host through commands when
// the type is known, when more data came and when the content is complete.
#pragma once

#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/helper/tova_helper_neighbours.h"

namespace tova2 {

struct TContentHandlerTable;
struct TContentHandler;
struct THelperApp;
struct THelperEntry;

// ---- Content handler table ---------------------------------------------------------------
enum : int32_t {
    TCONTENT_HANDLER_PANE = 0,    // shown in the pane
    TCONTENT_HANDLER_HELPER = 1,  // handed to a helper application
    TCONTENT_HANDLER_PROC = 2,    // given to a procedure
};

// 0, -5 (not supported) or an error.
using TContentHandlerProc = int32_t (*)(TContentHandler* handler, TContent* content, TBrowserPane* pane);
using TContentHandlerReleaseProc = void (*)(TContentHandler* handler);

struct TContentHandler {
    TContentHandler* fNext;
    TContentHandlerTable* fTable;
    int32_t fKind;
    // Kind 0: the content parser and its page-maker binding the pane switches with.
    intptr_t fWords[2];
    // Kind 2: the procedure, the release called when the table goes, a word for the procedure.
    TContentHandlerProc fProc;
    TContentHandlerReleaseProc fRelease;
    intptr_t fData;
};

// What a handler is looked for by: its kind and the words of that kind.
struct TContentHandlerKey {
    int32_t fKind;
    intptr_t fWords[2];              // kind 0
    TContentHandlerProc fProc;       // kind 2
    TContentHandlerReleaseProc fRelease;
    intptr_t fData;
};

struct TContentHandlerEntry {
    TContentHandlerEntry* fNext;
    int32_t fMimeId;
    TContentHandler* fHandler;  // nil none
};

struct TContentHandlerTable {
    const TMIMERegistry* fMIMETable;
    TTree* fTree;
    TBrowser* fBrowser;
    THelperApp* fHelperApp;  // the browser's helper applications, nil none
    TContentHandlerEntry* fTextTypes;
    TContentHandlerEntry* fOtherTypes;
    TContentHandler* fHandlers;
    TContentHandlerEntry fDefault;  // MIME id -1
    int32_t fNextAllocID;            // the id of the first type registered without one
};

inline constexpr int32_t TCONTENT_HANDLER_FIRST_ALLOC_ID = TOVA_MIME_USER_EXTEND_ID_END + 1;

// The default entry bound to one helper handler; 0 without memory.
tova_bool TContentHandlerTable_Initialize(TContentHandlerTable* table, TTree* tree, const TMIMERegistry* mime_table,
                                          TBrowser* browser);
void TContentHandlerTable_Finalize(TContentHandlerTable* table);
TContentHandler* TContentHandlerTable_NewHandler(TContentHandlerTable* table, int32_t kind);
TContentHandler* TContentHandlerTable_NewPaneHandler(TContentHandlerTable* table, intptr_t parser, intptr_t binding);
TContentHandler* TContentHandlerTable_FindHandler(TContentHandlerTable* table, const TContentHandlerKey* key);
TContentHandler* TContentHandlerTable_FindHelperHandler(TContentHandlerTable* table);
// -1 gives the default entry.
TContentHandlerEntry* TContentHandlerTable_FindEntry(TContentHandlerTable* table, int32_t mime_id);
TContentHandler* TContentHandlerTable_Handler(TContentHandlerTable* table, int32_t mime_id);
tova_bool TContentHandlerTable_SetHandler(TContentHandlerTable* table, int32_t mime_id, TContentHandler* handler,
                                          TContentHandler** out_old);
// Takes the content's reference: the pane's when it is the pane's pending
// content, the caller's otherwise. 0, -5 (not supported: reported), -6, -8.
int32_t TContentHandlerTable_HandleContent(TContentHandlerTable* table, int32_t mime_id, TContent* content,
                                           TBrowserPane* pane);

// ---- Helper applications -----------------------------------------------------------------
struct THelperStream;
using THelperStepProc = int32_t (*)(THelperEntry* entry, THelperApp* helper, THelperStream* stream);
using THelperReleaseProc = void (*)(THelperEntry* entry, THelperApp* helper);

// Copied into the helper app (fSize bytes; a caller may append fields of
// its own). At least one of the two step procedures is set.
struct THelperEntry {
    int32_t fSize;
    int32_t fMimeId;      // -2 never matches a content type
    TString fURLPattern;  // nil none; the caller's
    THelperStepProc fTypeAvailProc;
    THelperStepProc fExecuteProc;
    THelperReleaseProc fRelease;
};
// An entry made by the browser API: the owner appended.
struct THelperCommandEntry {
    THelperEntry fEntry;
    TBrowser* fOwner;
};

enum : int32_t {
    THELPER_STREAM_WAITING = 1,
    THELPER_STREAM_RECEIVING = 2,
    THELPER_STREAM_COMPLETE = 3,
    THELPER_STREAM_CANCELLED = 4,
    THELPER_STREAM_DELETED = 5,
};

struct THelperEntryNode;
struct THelperStream {
    THelperStream* fNext;
    THelperEntryNode* fEntry;
    int32_t fState;
    TStreamContent* fStreamContent;
    int32_t fReported;  // bytes reported to the host
    int32_t fMimeId;
    TString fURLPattern;
};

// The MIME type id of the content a helper stream carries; 0 for none.
int32_t THelperStream_MimeId(const THelperStream* stream);

struct THelperEntryNode {
    THelperEntryNode* fNext;
    THelperStream* fStreams;
    THelperEntry fEntry;  // fEntry.fSize bytes from here
};

struct THelperApp {
    TBrowser* fBrowser;
    int32_t fZero;
    TTree* fTree;
    THelperEntryNode* fEntries;
};

enum : int32_t {
    THELPER_FIND_BY_URL = 0,         // the key is a fixed string (URL)
    THELPER_FIND_BY_CONTENT_ID = 1,  // the key is a content
    THELPER_FIND_BY_ID = 2,          // the key is a content id
};

tova_bool THelperApp_Initialize(THelperApp* helper, TBrowser* browser);
void THelperApp_Finalize(THelperApp* helper);
tova_bool THelperApp_Register(THelperApp* helper, const THelperEntry* entry);
// 0, -5 (no entry for the content), -6.
int32_t THelperApp_OpenStream(THelperApp* helper, TContent* content);
// The smallest wait of the streams (ms; 0x7fffffff none).
int32_t THelperApp_Progress(THelperApp* helper);
void THelperApp_DeleteStream(THelperApp* helper, THelperStream* stream);
TStreamContent* THelperApp_StreamContent(THelperApp* helper, THelperStream* stream);
int32_t THelperApp_StreamNum(THelperApp* helper);
THelperStream* THelperApp_FindStream(THelperApp* helper, intptr_t key, int32_t kind);

// Command-driven helpers of the host: the execute step posts command 17,
// and with TypeAvail the type-available step posts command 16.
tova_bool TBrowser_HelperAppRegisterCommand(TBrowser* browser, int32_t mime_id, TString url_pattern);
tova_bool TBrowser_HelperAppRegisterCommandTypeAvail(TBrowser* browser, int32_t mime_id, TString url_pattern);
// The browser's helper streams; 0 without helper applications.
int32_t TBrowser_HelperAppStreamNum(TBrowser* browser);

}  // namespace tova2
