// The HTML parser's wrapper page (the short page it makes to show a content
// that is no HTML), the element entry of a document-tree name key, and the
// pool of network documents the browser keeps.
#pragma once

#include "tova/libtova/token/tova_token.h"
#include "tova/libtova/util/tova_www_neighbours.h"

namespace tova2 {

// Answers of the wrapper page's feed.
enum : int32_t {
    TOVA_WRAPPER_MORE = 0,
    TOVA_WRAPPER_DONE = 1,
    TOVA_WRAPPER_FAILED = 3,
};
// Parses the next part of the wrapper text; the parse is ended on DONE and FAILED.
int32_t THTMLParser_FeedWrapperPage(THTMLParser* parser);
// Frees the wrapper text, then destroys the parser as every mode does.
void THTMLParser_DestroyWrapperPage(THTMLParser* parser);

// An element entry: the token with the markup code's own words.
struct THTMLElementEntry {
    TToken fToken;
    int32_t fGroup;
    int32_t fFlags;
    int32_t fSpare;
};
// The entry of every name that is not in the element table.
extern const THTMLElementEntry cTova_UnknownElement;
// The key's element entry, or the catch-all one.
const TToken* HTMLElement_InfoOfNameKey(const TAttrName* key);

using TNetDocAllocator = void* (*)(int32_t size);
using TNetDocFree = void (*)(void* record);

// The browser's network documents. The record lives inside the browser's own
// record and is never stored, so its references stay pointers.
struct TNetDocPool {
    int32_t fCount;
    TNetDoc* fItems;
    TNetDocAllocator fAllocator;  // nil: the kernel's memory
    TNetDocFree fFree;            // of the allocator's records; nil: the kernel's memory
    const TBrowserLoopLimit* fLoopLimit;
    int32_t fReferences[2];
    TOutlineItemSizeProc fItemSize;  // outlines' default
};
// Records the documents and the browser's values, every document free.
void TNetDocPool_Initialize(TNetDocPool* pool, TNetDoc* items, int32_t count, const TBrowserLoopLimit* loop_limit,
                            int32_t first_reference, int32_t second_reference);

}  // namespace tova2
