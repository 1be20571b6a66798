// Writable contents and the scratch depot, as scratch documents use them.
#include "tova/libtova/util/tova_scratchdepot.h"

#include "tova/libtova/clib/tova_clib_memory.h"

// Provides growable byte buffers and the depot that turns them into net documents. A content is
// created, written, closed with EndWriting and handed to StartNetDoc, which puts a new net
// document at the head of the depot's chain. The text is parsed when StopNetDocs or StepNetDocs
// walks that chain. The depot does not own its contents: whoever made one deletes it, after
// FinalizeNetDocs.
TWritingContent* Content_NewForWriting(TFixedString url, int32_t mime_type, uint32_t flags)
{
    auto* content = static_cast<TWritingContent*>(tova_std_memory_zeroalloc(sizeof(TWritingContent)));
    if (content == nullptr)
        return nullptr;
    content->fURL = url ? FixedString_NewFS(url) : tova_handle_nil;
    content->fMimeType = mime_type;
    content->fFlags = flags;
    return content;
}

// An empty write succeeds even after EndWriting; other writes then fail. A failed write leaves the
// length and the buffer pointer as they were.
tova_bool TWritingContent_Write(TWritingContent* content, const char* bytes, int32_t length)
{
    if (length <= 0)
        return tova_true;
    // Compared by subtraction because adding first could overflow int32_t.
    if (content->fWritingEnded || length > 0x7FFFFFFF - content->fLength)
        return tova_false;
    int32_t needed = content->fLength + length;
    if (needed > content->fCapacity) {
        // The first block has at least 256 bytes; beyond that growth is exact, so a need of 300
        // gives 300 and the next write reallocates again.
        int32_t capacity = needed < 256 ? 256 : needed;
        void* grown = content->fBytes ? tova_std_memory_realloc(content->fBytes, capacity)
                                      : tova_std_memory_alloc(capacity);
        if (grown == nullptr)
            return tova_false;
        content->fBytes = static_cast<char*>(grown);
        content->fCapacity = capacity;
    }
    tova_memcpy(content->fBytes + content->fLength, bytes, length);
    content->fLength = needed;
    return tova_true;
}

void TWritingContent_EndWriting(TWritingContent* content) { content->fWritingEnded = tova_true; }

void TWritingContent_AbortLoading(TWritingContent* content) { content->fLoadingAborted = tova_true; }

void TWritingContent_Delete(TWritingContent* content)
{
    if (content == nullptr)
        return;
    if (content->fURL)
        TFixedString_AddRefCount(content->fURL, -1);
    if (content->fBytes)
        tova_std_memory_free(content->fBytes);
    tova_std_memory_free(content);
}

void TScratchDepot_Initialize(TScratchDepot* depot, TPageEnv** env_ref, TScratchXMLParser* parser)
{
    tova_memset(depot, 0, sizeof(*depot));
    depot->fEnvRef = env_ref;
    depot->fParser = parser;
}

int32_t TScratchDepot_StartNetDoc(TScratchDepot* depot, TWritingContent* content, TPageEnv** /*env_link*/)
{
    TScratchNetDoc* doc = TScratchNetDoc_New(depot->fParser, content->fBytes, content->fLength);
    if (doc == nullptr)
        return 0;
    doc->fNext = depot->fNetDocs;
    depot->fNetDocs = doc;
    return 1;
}

void TScratchDepot_StopNetDocs(TScratchDepot* depot)
{
    depot->fStopping = tova_true;
    for (TScratchNetDoc* doc = depot->fNetDocs; doc; doc = doc->fNext)
        TScratchNetDoc_Parse(doc);
}

// Parses each net document and keeps only the state bits that all of them share: states 3 and 1
// give 1, 1 and 2 give 0. An empty chain answers 1.
int32_t TScratchDepot_StepNetDocs(TScratchDepot* depot, int32_t* /*io_delay*/)
{
    if (depot->fNetDocs == nullptr)
        return 1;
    int32_t state = 3;
    for (TScratchNetDoc* doc = depot->fNetDocs; doc; doc = doc->fNext) {
        TScratchNetDoc_Parse(doc);
        state &= doc->fStepState;
    }
    return state;
}

void TScratchDepot_FinalizeNetDocs(TScratchDepot* depot)
{
    TScratchNetDoc* doc = depot->fNetDocs;
    while (doc) {
        // Read before the deletion, which frees the link.
        TScratchNetDoc* next = doc->fNext;
        TScratchNetDoc_Delete(doc);
        doc = next;
    }
    // Makes a repeated call harmless, as when a failed Open is followed by the holder's Finalize.
    depot->fNetDocs = nullptr;
}

// Frees no net documents; FinalizeNetDocs has to run before it.
void TScratchDepot_Finalize(TScratchDepot* depot) { depot->fEnvRef = nullptr; }
