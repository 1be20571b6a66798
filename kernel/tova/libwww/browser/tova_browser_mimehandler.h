// MIME handler table: who opens a content of a type as a document of its own,
// such as an object's data that the page opens as a child document.
//
// The table is the host's: it hands the browser its handlers (by MIME type
// id); without one no content opens as a child document.
#pragma once

#include "tova/libtova/tova_base.h"

struct TBrowser;
struct TContentRequest;

// Takes the request (it may move it out; the caller tidies what is left).
// 0 when the document is opened, an error code otherwise.
using TDocOpenerProc = int32_t (*)(void* user, TBrowser* browser, TContentRequest* request, int32_t mime_type);

struct TDocOpenerEntry {
    int32_t fMIMEType;
    TDocOpenerProc fProc;
    void* fUser;
};

struct TDocOpenerTable {
    const TDocOpenerEntry* fEntries;
    int32_t fCount;
};

// The host's table, kept while the browser lives (nil: none).
void TBrowser_SetMIMEHandlers(TBrowser* browser, const TDocOpenerTable* table);
// The handler of the type's answer; TOVA_E_INVAL (-8) when no handler takes the type.
int32_t TDocOpenerTable_Dispatch(const TDocOpenerTable* table, TBrowser* browser, TContentRequest* request,
                                   int32_t mime_type);
