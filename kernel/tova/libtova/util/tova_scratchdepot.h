// What scratch XML documents need of the network's writable contents and of
// a page depot, in their least working form: a content holds the bytes
// written into it; the depot keeps a chain of net documents parsing contents.
// The depot is a record of its own, not the browser's TPageDepot: one binary
// holds both, and one name must name one record.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/netdoc/tova_netdoc_scratch.h"

struct TPageEnv;

// ---- Writable contents -------------------------------------------------------------------
struct TWritingContent;
using TContentCompleteHook = int32_t (*)(TWritingContent* content);

struct TWritingContent {
    TFixedString fURL;  // one reference
    int32_t fMimeType;
    uint32_t fFlags;
    char* fBytes;  // fixed block, fCapacity bytes
    int32_t fLength;
    int32_t fCapacity;
    tova_bool fWritingEnded;
    tova_bool fLoadingAborted;
    TContentCompleteHook fCompleteHook;
    int32_t fSpecValue;  // from the content's TContentSpec record, reported to the window's document list
    uint32_t fState;     // bit 4 reported to the window's document list
};

// Nil when memory runs out; takes a new reference to `url`.
TWritingContent* Content_NewForWriting(TFixedString url, int32_t mime_type, uint32_t flags);
tova_bool TWritingContent_Write(TWritingContent* content, const char* bytes, int32_t length);
void TWritingContent_EndWriting(TWritingContent* content);
void TWritingContent_AbortLoading(TWritingContent* content);
void TWritingContent_Delete(TWritingContent* content);

// ---- Scratch depot -------------------------------------------------------------------------
struct TScratchDepot {
    TPageEnv** fEnvRef;  // the environment's reference cell
    TScratchXMLParser* fParser;
    TScratchNetDoc* fNetDocs;   // chain, newest first
    tova_bool fStopping; // the script context is stopping
};

void TScratchDepot_Initialize(TScratchDepot* depot, TPageEnv** env_ref, TScratchXMLParser* parser);
// Non-zero when a net document was bound to the content and started.
int32_t TScratchDepot_StartNetDoc(TScratchDepot* depot, TWritingContent* content, TPageEnv** env_link);
// Marks the depot stopping and ends parsing in every net document (the whole text is parsed).
void TScratchDepot_StopNetDocs(TScratchDepot* depot);
int32_t TScratchDepot_StepNetDocs(TScratchDepot* depot, int32_t* io_delay);
void TScratchDepot_FinalizeNetDocs(TScratchDepot* depot);
void TScratchDepot_Finalize(TScratchDepot* depot);
