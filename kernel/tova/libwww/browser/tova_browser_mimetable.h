// MIME handler table: what the browser does with a content once its type is
// known. Each type id has an entry naming a handler; a type without a handler
// of its own falls back to the default entry's.
//
// Everything lives as items of one tree: three list items (entries of text
// types, entries of other types, handlers) and the default entry. Text types
// are kept apart so that their lookups stay short.
#pragma once

#include "tova/libtova/tova_base.h"

struct TBrowser;
struct TBrowserPane;
struct TContent;
struct TContentRequest;
struct TMIMEInfo;
struct TTree;
struct TMIMEHandlerTable;

enum : int32_t {
    TOVA_MIMEHANDLER_DATA = 0,     // the pane builds a document with the two words as its evaluator
    TOVA_MIMEHANDLER_DEFAULT = 1,  // the content goes to a helper command
    TOVA_MIMEHANDLER_PROC = 2,     // a procedure handles it
};

// The procedure of a kind-2 handler gets the handler's item; its content is its own.
using TMIMEHandleProc = int32_t (*)(TMIMEHandlerTable* table, tova_pix handler, TContent* content,
                                    TBrowserPane* pane);
using TMIMETidyProc = void (*)(TMIMEHandlerTable* table, tova_pix handler);

struct TMIMEHandler {
    TMIMEHandlerTable* fTable;
    int32_t fKind;
    uintptr_t fWord1;  // kind 0: the evaluator words; kind 2: the handle procedure and the data word
    uintptr_t fWord2;
    TMIMETidyProc fTidy;  // kind 2 only
};

// What the table asks of the pane; the browser installs its own, tests fakes.
struct TMIMEHandlerPaneProcs {
    // The pane takes the content as its new one, its document built with the evaluator words.
    int32_t (*fAccept)(TBrowserPane* pane, TContent* content, uintptr_t word1, uintptr_t word2);
    // The content handed to a helper command: the pane ends its loading without aborting it.
    int32_t (*fHandedOver)(TBrowserPane* pane, TContent* content);
    // Nothing handles the content: the pane tells the user and ends its loading.
    void (*fUnsupported)(TBrowserPane* pane, TContent* content);
    // The pane's content still loading, nil for none.
    TContent* (*fLoading)(TBrowserPane* pane);
    // Hands the content to the helper commands: 0, -5 none takes it, -6 no stream.
    int32_t (*fHelper)(TBrowser* browser, TContent* content);
};

struct TMIMEHandlerTable {
    TMIMEInfo* fMIME;
    TTree* fTree;
    TBrowser* fBrowser;
    tova_pix fTextList;
    tova_pix fOtherList;
    tova_pix fHandlerList;
    tova_pix fDefaultEntry;
    TMIMEHandlerPaneProcs fPane;
};

// Makes the lists and the default entry with a kind-1 handler; false when an item cannot be made.
tova_bool TMIMEHandlerTable_Initialize(TMIMEHandlerTable* table, TTree* tree, TMIMEInfo* mime, TBrowser* browser);
void TMIMEHandlerTable_Finalize(TMIMEHandlerTable* table);
// Sets the type's handler (nil clears it), the one before in `previous`; false when the entry cannot be made.
tova_bool TMIMEHandlerTable_Set(TMIMEHandlerTable* table, int32_t mime, tova_pix handler, tova_pix* previous);
tova_pix TMIMEHandlerTable_Handler(TMIMEHandlerTable* table, int32_t mime);
tova_pix TMIMEHandlerTable_HandlerOrNew(TMIMEHandlerTable* table, int32_t mime);
tova_pix TMIMEHandlerTable_NewDataHandler(TMIMEHandlerTable* table, uintptr_t word1, uintptr_t word2);
tova_pix TMIMEHandlerTable_NewDefaultHandler(TMIMEHandlerTable* table);
tova_pix TMIMEHandlerTable_NewProcHandler(TMIMEHandlerTable* table, TMIMEHandleProc handle, TMIMETidyProc tidy,
                                          uintptr_t data);
tova_pix TMIMEHandlerTable_FindDataHandler(TMIMEHandlerTable* table, uintptr_t word1, uintptr_t word2);
tova_pix TMIMEHandlerTable_FindDefaultHandler(TMIMEHandlerTable* table);
tova_pix TMIMEHandlerTable_FindProcHandler(TMIMEHandlerTable* table, TMIMEHandleProc handle, TMIMETidyProc tidy,
                                           uintptr_t data);
tova_pix TMIMEHandlerTable_DataHandler(TMIMEHandlerTable* table, uintptr_t word1, uintptr_t word2);
tova_pix TMIMEHandlerTable_DefaultHandler(TMIMEHandlerTable* table);
tova_pix TMIMEHandlerTable_ProcHandler(TMIMEHandlerTable* table, TMIMEHandleProc handle, TMIMETidyProc tidy,
                                       uintptr_t data);
// Clears the handler from every entry (the entries stay), tidies it and removes it.
void TMIMEHandlerTable_RemoveHandler(TMIMEHandlerTable* table, tova_pix handler);
// The handler's copy; a zero record (kind -1) for nil.
TMIMEHandler TMIMEHandlerTable_Read(TMIMEHandlerTable* table, tova_pix handler);
// The list item holding the type's entry, nil for the default entry's id.
tova_pix TMIMEHandlerTable_ListOf(TMIMEHandlerTable* table, int32_t mime);
// Hands the content to the handler of its type; -5 when nothing handles it.
int32_t TMIMEHandlerTable_HandleContent(TMIMEHandlerTable* table, int32_t mime, TContent* content,
                                        TBrowserPane* pane);
// Opens the request's content with the type and hands it over with no pane.
int32_t TMIMEHandlerTable_HandleRequest(TMIMEHandlerTable* table, TContentRequest* request, int32_t mime);
// -1 for a nil handler.
int32_t TMIMEHandler_Handle(TMIMEHandlerTable* table, tova_pix handler, TContent* content,
                                     TBrowserPane* pane);
