/*
 * Routes a content that has arrived to whatever takes it for its MIME type, and follows the
 * contents given to helper applications until they are complete.
 * TContentHandlerTable_HandleContent looks up the type's handler, falls back to the default one,
 * and then switches the pane, opens a helper stream or calls a procedure; what nobody takes is
 * reported to the browser. Helper streams hang under the entry that was chosen for them and move
 * on only when THelperApp_Progress runs. The table copies the browser's helper application pointer
 * when it is initialized, so that pointer has to be set first.
 */
#include "tova/libwww/helper/tova_helper_app.h"

#include <cstring>

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {

namespace {

// Gives zeroed raw memory and runs no constructor, so T must be valid with all bytes zero. A size
// above sizeof(T) leaves room for bytes that follow the struct, as THelperApp_Register needs.
template <typename T>
T* NewZeroed(int32_t size = int32_t(sizeof(T)))
{
    return static_cast<T*>(tova_std_memory_zeroalloc(size));
}

constexpr int32_t kUnsupportedError = -596;

// ---- Table ----------------------------------------------------------------------------

TContentHandlerEntry* FindIn(TContentHandlerEntry* list, int32_t mime_id)
{
    for (; list; list = list->fNext)
        if (list->fMimeId == mime_id)
            return list;
    return nullptr;
}

// Walks the links rather than the entries, so an empty list needs no case of its own. The entry's
// fNext must already be null, or the list would not end there.
void Append(TContentHandlerEntry** list, TContentHandlerEntry* entry)
{
    while (*list)
        list = &(*list)->fNext;
    *list = entry;
}

// Frees the entries but not their handlers, which belong to the table's fHandlers list and may be
// shared by several types.
void FreeEntries(TContentHandlerEntry* list)
{
    while (list) {
        TContentHandlerEntry* next = list->fNext;
        tova_std_memory_free(list);
        list = next;
    }
}

// The null tests matter: without them a null content would count as pending in a pane that waits
// for nothing.
tova_bool IsPending(const TBrowserPane* pane, const TContent* content)
{
    return pane && content && pane->fNextContent == content;
}

void AbortAndRelease(TContent* content)
{
    TContent_Abort(content);
    TContent_Release(content);
}

// The content is not supported: the notices go to the pane that waited for it.
int32_t ReportUnsupported(TContentHandlerTable* table, TContent* content, TBrowserPane* pane)
{
    // A content that is not pending is held by the caller's reference, which is given up here
    // without any notice. For a pending one the pane holds the reference, and
    // TBrowserPane_DropNextContent lets it go below.
    if (!IsPending(pane, content)) {
        AbortAndRelease(content);
        return TOVA_E_NOTFOUND;
    }
    TBrowser* browser = table->fBrowser;
    TBrowser_PostLoadError(browser, 2, TOVA_BROWSER_ERR_NO_DOCUMENT, pane->fWindow, pane, TContent_URL(content), 0);
    TBrowser_PostContentError(browser, kUnsupportedError, -1, pane, TContent_URL(content),
                              TContent_By(content), 0, 0);
    // Dropping comes last because the notices above still read the URL and other data of the
    // content.
    TBrowserPane_DropNextContent(pane, 3);
    return TOVA_E_NOTFOUND;
}

// ---- Helper streams --------------------------------------------------------------------

TContent* ContentOf(const THelperStream* stream)
{
    return stream->fStreamContent ? stream->fStreamContent->fContent : nullptr;
}

// An entry registered with TOVA_MIME_UNDECIDED can be chosen only through its URL pattern, even
// for a content whose own type is still undecided.
tova_bool EntryMatches(const THelperEntry& entry, const TContent* content)
{
    return entry.fMimeId != TOVA_MIME_UNDECIDED && entry.fMimeId == content->fSpec->fCore->fMIMEType;
}

// A type match beats a pattern match, whatever the order of registration; within each pass the
// earliest entry wins. If entry A matches the URL and a later entry B has the content's type 7, B
// is chosen.
THelperEntryNode* ChooseEntry(THelperApp* helper, const TContent* content)
{
    for (THelperEntryNode* node = helper->fEntries; node; node = node->fNext)
        if (EntryMatches(node->fEntry, content))
            return node;
    for (THelperEntryNode* node = helper->fEntries; node; node = node->fNext)
        if (node->fEntry.fURLPattern && WWWUtil_MatchURLPattern(node->fEntry.fURLPattern, TContent_URL(content)))
            return node;
    return nullptr;
}

// Moves one stream as far as it can go now and returns the wait until the next step. The states
// are tested in sequence without leaving the function, so a content that has already finished
// loading can pass from WAITING to COMPLETE in a single call.
int32_t Step(THelperApp* helper, THelperEntryNode* node, THelperStream* stream)
{
    int32_t wait = TBROWSER_WAIT_IDLE;
    TContent* content = ContentOf(stream);
    THelperEntry* entry = &node->fEntry;
    // A stream cancelled during a step waits for the next one to go.
    if (stream->fState == THELPER_STREAM_CANCELLED) {
        THelperApp_DeleteStream(helper, stream);
        return wait;
    }
    // A load that finishes without its type ever becoming known must still move on, hence the
    // second test.
    if (stream->fState == THELPER_STREAM_WAITING) {
        if (!content || !((content->fSpec->fFlags & TOVA_SPEC_TYPE_KNOWN) || TContent_CheckDone(content)))
            return wait;
        // The state changes before the procedure runs, so the procedure sees a receiving stream. A
        // nonzero answer then turns it into a cancelled one, which the test below stops from
        // reporting data.
        stream->fState = THELPER_STREAM_RECEIVING;
        if (entry->fTypeAvailProc && entry->fTypeAvailProc(entry, helper, stream) != 0)
            stream->fState = THELPER_STREAM_CANCELLED;
    }
    // Completed streams end here on later steps; they stay listed until THelperApp_DeleteStream is
    // called for them.
    if (stream->fState != THELPER_STREAM_RECEIVING || !content)
        return wait;
    // The notice carries the total so far, not the increase: with 300 bytes reported and 500
    // received, 500 is posted and becomes fReported. An empty content posts none, as 0 is not
    // greater than 0.
    const int32_t received = TContent_CurrentLength(content);
    if (received > stream->fReported) {
        if (TBrowser_PostHelperStream(helper->fBrowser, stream, tova_handle_nil, received))
            stream->fReported = received;
        else
            wait = 0;  // the notice is repeated on the next step
    }
    if (!TContent_CheckDone(content))
        return wait;
    // Set before the execute procedure is called, so no later step calls it again. If the
    // procedure fails, the URL is not recorded as visited.
    stream->fState = THELPER_STREAM_COMPLETE;
    if (entry->fExecuteProc && entry->fExecuteProc(entry, helper, stream) != 0)
        return 0;
    TBrowserVisit_Add(helper->fBrowser, TContent_URL(content), tova_vhandle_nil, -1, 1);
    return wait;
}

// ---- Command-driven helpers ------------------------------------------------------------

TBrowser* OwnerOf(const THelperEntry* entry) { return reinterpret_cast<const THelperCommandEntry*>(entry)->fOwner; }

// OwnerOf reads the owner that follows the entry, so this may be set only on entries registered as
// a whole THelperCommandEntry. A failed post becomes an error that Step takes as a failed
// execution.
int32_t PostExecute(THelperEntry* entry, THelperApp*, THelperStream* stream)
{
    return TBrowser_PostHelperCommand(OwnerOf(entry), stream) ? 0 : TOVA_E_NOMEM;
}

// A failed post here makes Step cancel the stream, since the host would never learn of it.
int32_t PostTypeAvail(THelperEntry* entry, THelperApp*, THelperStream* stream)
{
    return TBrowser_PostHelperTypeAvail(OwnerOf(entry), stream) ? 0 : TOVA_E_NOMEM;
}

// The pattern and the owner are only borrowed by the entry, and THelperApp_Finalize frees the node
// itself.
void ReleaseNothing(THelperEntry*, THelperApp*) {}

// Two registrations are needed: the table must send the type to the helpers, and the helper
// application must have an entry that THelperApp_OpenStream can choose.
tova_bool RegisterCommand(TBrowser* browser, int32_t mime_id, TString url_pattern, tova_bool type_avail)
{
    TOVA_ASSERT_MSG(mime_id >= 0 || mime_id == TOVA_MIME_NONE || mime_id == TOVA_MIME_UNDECIDED,
                    "in_mime_id >= 0 || in_mime_id == TOVA_MIME_NONE || in_mime_id == TOVA_MIME_UNDECIDED");
    // With undecided being -2 and none -1, both pass and -3 is refused.
    if (mime_id < TOVA_MIME_UNDECIDED || !browser->fHelperApp || !browser->fHandlerTable)
        return 0;
    THelperCommandEntry entry{};
    // The size of the larger struct makes THelperApp_Register copy the owner too. The local entry
    // may then go away, but the URL pattern is not duplicated and must outlive the registration.
    entry.fEntry.fSize = int32_t(sizeof(THelperCommandEntry));
    entry.fEntry.fMimeId = mime_id;
    entry.fEntry.fURLPattern = url_pattern;
    entry.fEntry.fTypeAvailProc = type_avail ? PostTypeAvail : nullptr;
    entry.fEntry.fExecuteProc = PostExecute;
    entry.fEntry.fRelease = ReleaseNothing;
    entry.fOwner = browser;
    if (!THelperApp_Register(browser->fHelperApp, &entry.fEntry))
        return 0;
    TContentHandlerTable* table = browser->fHandlerTable;
    // All types meant for helpers share one handler, because a helper handler carries no data of
    // its own; a new one is made only if none is found.
    TContentHandler* handler = TContentHandlerTable_FindHelperHandler(table);
    if (!handler && !(handler = TContentHandlerTable_NewHandler(table, TCONTENT_HANDLER_HELPER)))
        return 0;
    TContentHandler* old = nullptr;
    // Replaces any handler the type had. The old one needs no freeing here, as the table still
    // lists it.
    return TContentHandlerTable_SetHandler(table, mime_id, handler, &old);
}

}  // namespace

// ---- Content handler table --------------------------------------------------------------

tova_bool TContentHandlerTable_Initialize(TContentHandlerTable* table, TTree* tree, const TMIMERegistry* mime_table,
                                          TBrowser* browser)
{
    *table = TContentHandlerTable{};
    table->fMIMETable = mime_table;
    table->fTree = tree;
    table->fBrowser = browser;
    // Read once, here. If it is null, contents routed to a helper are reported as unsupported.
    table->fHelperApp = browser ? browser->fHelperApp : nullptr;
    table->fNextAllocID = TCONTENT_HANDLER_FIRST_ALLOC_ID;
    table->fDefault.fMimeId = TOVA_MIME_NONE;
    TContentHandler* helper = TContentHandlerTable_NewHandler(table, TCONTENT_HANDLER_HELPER);
    if (!helper)
        return 0;
    // With the helper handler as default, a type nobody registered is still offered to the helper
    // entries, which may take it by URL pattern, before it is reported as unsupported.
    table->fDefault.fHandler = helper;
    return 1;
}

void TContentHandlerTable_Finalize(TContentHandlerTable* table)
{
    // Each handler is unlinked before its release procedure runs, and its memory is freed only
    // afterwards, so the procedure can still read its fData.
    while (TContentHandler* handler = table->fHandlers) {
        table->fHandlers = handler->fNext;
        if (handler->fKind == TCONTENT_HANDLER_PROC && handler->fRelease)
            handler->fRelease(handler);
        tova_std_memory_free(handler);
    }
    FreeEntries(table->fTextTypes);
    FreeEntries(table->fOtherTypes);
    table->fTextTypes = table->fOtherTypes = nullptr;
    table->fDefault.fHandler = nullptr;
}

// The table owns the result until TContentHandlerTable_Finalize. The range test relies on the
// kinds being consecutive, 0 to 2; other values give null, as does a lack of memory.
TContentHandler* TContentHandlerTable_NewHandler(TContentHandlerTable* table, int32_t kind)
{
    if (kind < TCONTENT_HANDLER_PANE || kind > TCONTENT_HANDLER_PROC)
        return nullptr;
    auto* handler = NewZeroed<TContentHandler>();
    if (!handler)
        return nullptr;
    handler->fTable = table;
    handler->fKind = kind;
    TContentHandler** at = &table->fHandlers;
    while (*at)
        at = &(*at)->fNext;
    *at = handler;
    return handler;
}

// Makes a new handler even if an equal one exists; a caller that wants to share one asks
// TContentHandlerTable_FindHandler first.
TContentHandler* TContentHandlerTable_NewPaneHandler(TContentHandlerTable* table, intptr_t parser, intptr_t binding)
{
    TContentHandler* handler = TContentHandlerTable_NewHandler(table, TCONTENT_HANDLER_PANE);
    if (handler) {
        handler->fWords[0] = parser;
        handler->fWords[1] = binding;
    }
    return handler;
}

// Compares only the fields that count for the kind, so the rest of the key may hold anything. For
// the helper kind the first handler found will do.
TContentHandler* TContentHandlerTable_FindHandler(TContentHandlerTable* table, const TContentHandlerKey* key)
{
    for (TContentHandler* h = table->fHandlers; h; h = h->fNext) {
        if (h->fKind != key->fKind)
            continue;
        if (h->fKind == TCONTENT_HANDLER_HELPER)
            return h;
        if (h->fKind == TCONTENT_HANDLER_PANE && h->fWords[0] == key->fWords[0] && h->fWords[1] == key->fWords[1])
            return h;
        if (h->fKind == TCONTENT_HANDLER_PROC && h->fProc == key->fProc && h->fRelease == key->fRelease &&
            h->fData == key->fData)
            return h;
    }
    return nullptr;
}

TContentHandler* TContentHandlerTable_FindHelperHandler(TContentHandlerTable* table)
{
    TContentHandlerKey key{};
    key.fKind = TCONTENT_HANDLER_HELPER;
    return TContentHandlerTable_FindHandler(table, &key);
}

// The default entry lies inside the table and must not be freed. An id without an entry gives
// null, not the default: falling back is left to TContentHandlerTable_HandleContent.
TContentHandlerEntry* TContentHandlerTable_FindEntry(TContentHandlerTable* table, int32_t mime_id)
{
    if (mime_id == TOVA_MIME_NONE)
        return &table->fDefault;
    TContentHandlerEntry* entry = FindIn(table->fTextTypes, mime_id);
    return entry ? entry : FindIn(table->fOtherTypes, mime_id);
}

TContentHandler* TContentHandlerTable_Handler(TContentHandlerTable* table, int32_t mime_id)
{
    TContentHandlerEntry* entry = TContentHandlerTable_FindEntry(table, mime_id);
    return entry ? entry->fHandler : nullptr;
}

// The entry is made on first use and kept from then on. Setting h1 and then h2 for type 40 gives
// null and then h1 as the old handler. A null handler is allowed and sends the type back to the
// default.
tova_bool TContentHandlerTable_SetHandler(TContentHandlerTable* table, int32_t mime_id, TContentHandler* handler,
                                          TContentHandler** out_old)
{
    TContentHandlerEntry* entry = TContentHandlerTable_FindEntry(table, mime_id);
    if (!entry) {
        if (!(entry = NewZeroed<TContentHandlerEntry>()))
            return 0;
        entry->fMimeId = mime_id;
        // The registry decides the list once, when the entry is made. Lookups search both lists,
        // so a type sits in just one of them.
        Append(MIMEInfo_IsText(table->fMIMETable, mime_id) ? &table->fTextTypes : &table->fOtherTypes, entry);
    }
    if (out_old)
        *out_old = entry->fHandler;
    entry->fHandler = handler;
    return 1;
}

int32_t TContentHandlerTable_HandleContent(TContentHandlerTable* table, int32_t mime_id, TContent* content,
                                           TBrowserPane* pane)
{
    TContentHandler* handler = TContentHandlerTable_Handler(table, mime_id);
    if (!handler)
        handler = table->fDefault.fHandler;
    if (!handler)
        return ReportUnsupported(table, content, pane);
    switch (handler->fKind) {
    case TCONTENT_HANDLER_PANE:
        // TBrowserPane_SwitchContent takes whatever content is pending in the pane, so any other
        // content must be turned away here or the wrong one would be shown.
        if (IsPending(pane, content))
            return TBrowserPane_SwitchContent(pane, handler->fWords[0], handler->fWords[1]);
        AbortAndRelease(content);
        return TOVA_E_INVAL;
    case TCONTENT_HANDLER_HELPER: {
        const int32_t opened =
            table->fHelperApp ? THelperApp_OpenStream(table->fHelperApp, content) : TOVA_E_NOTFOUND;
        if (opened == TOVA_E_NOMEM)
            return TOVA_E_NOMEM;
        if (opened != TOVA_E_OK)
            return ReportUnsupported(table, content, pane);
        // Steps the streams at once, so that a content whose type is known, or which is already
        // loaded, reaches the host without waiting for the next round.
        THelperApp_Progress(table->fHelperApp);
        // The helper stream reads a duplicate, so this reference can go, and without an abort
        // because the load has to continue.
        if (IsPending(pane, content))
            TBrowserPane_DropNextContent(pane, 6);
        else
            TContent_Release(content);
        return TOVA_E_OK;
    }
    default: {
        // A procedure that answers TOVA_E_NOTFOUND must leave the content unreleased, since it is
        // then reported and let go here. For other answers nothing is released, so the procedure
        // has to have dealt with the reference.
        const int32_t result = handler->fProc ? handler->fProc(handler, content, pane) : TOVA_E_NOTFOUND;
        return result == TOVA_E_NOTFOUND ? ReportUnsupported(table, content, pane) : result;
    }
    }
}

// ---- Helper applications --------------------------------------------------------------------

tova_bool THelperApp_Initialize(THelperApp* helper, TBrowser* browser)
{
    *helper = THelperApp{};
    helper->fBrowser = browser;
    helper->fTree = browser ? &browser->fLocalParams : nullptr;
    return 1;
}

void THelperApp_Finalize(THelperApp* helper)
{
    // The streams of every entry go first, so no release procedure in the second loop meets a
    // stream still using its entry.
    for (THelperEntryNode* node = helper->fEntries; node; node = node->fNext)
        while (THelperStream* stream = node->fStreams) {
            node->fStreams = stream->fNext;
            if (stream->fStreamContent) {
                TStreamContent_Abort(stream->fStreamContent);
                TStreamContent_Delete(stream->fStreamContent);
            }
            tova_std_memory_free(stream);
        }
    while (THelperEntryNode* node = helper->fEntries) {
        helper->fEntries = node->fNext;
        if (node->fEntry.fRelease)
            node->fEntry.fRelease(&node->fEntry, helper);
        tova_std_memory_free(node);
    }
}

tova_bool THelperApp_Register(THelperApp* helper, const THelperEntry* entry)
{
    TOVA_ASSERT_MSG(entry->fSize >= int32_t(sizeof(THelperEntry)), "in_entry->fSize >= sizeof(THelperEntry)");
    TOVA_ASSERT_MSG(entry->fTypeAvailProc || entry->fExecuteProc,
                    "in_entry->fTypeAvailProc != tova_nil || in_entry->fExecuteProc != tova_nil");
    if (entry->fSize < int32_t(sizeof(THelperEntry)) || (!entry->fTypeAvailProc && !entry->fExecuteProc))
        return 0;
    // Room for the node's own fields plus all fSize bytes of the entry. If fEntry starts at byte
    // 16, an entry of 48 bytes needs 64. The size never falls below the node struct itself.
    const int32_t size = int32_t(offsetof(THelperEntryNode, fEntry)) + entry->fSize;
    auto* node = NewZeroed<THelperEntryNode>(size < int32_t(sizeof(THelperEntryNode)) ? int32_t(sizeof(THelperEntryNode))
                                                                                       : size);
    if (!node)
        return 0;
    // Deliberately copies past the end of THelperEntry when the caller appended fields; the
    // procedures later receive this copy, not the caller's entry.
    std::memcpy(&node->fEntry, entry, size_t(entry->fSize));
    // Kept in order of registration, which ChooseEntry uses to settle ties.
    THelperEntryNode** at = &helper->fEntries;
    while (*at)
        at = &(*at)->fNext;
    *at = node;
    return 1;
}

// Only sets the stream up; the host hears nothing until THelperApp_Progress steps it. The caller
// keeps its own reference to the content in every case.
int32_t THelperApp_OpenStream(THelperApp* helper, TContent* content)
{
    TOVA_ASSERT_MSG(TContent_ContentType(content) != TOVA_MIME_UNDECIDED,
                    "TContent_ContentType(in_content) != TOVA_MIME_UNDECIDED");
    THelperEntryNode* node = ChooseEntry(helper, content);
    if (!node)
        return TOVA_E_NOTFOUND;
    auto* stream = NewZeroed<THelperStream>();
    if (!stream)
        return TOVA_E_NOMEM;
    // The stream is linked only once it has its content, so a failure has nothing to undo but this
    // block.
    if (!(stream->fStreamContent = TStreamContent_New(content))) {
        tova_std_memory_free(stream);
        return TOVA_E_NOMEM;
    }
    stream->fEntry = node;
    stream->fState = THELPER_STREAM_WAITING;
    // These are the entry's values, not the content's: a stream chosen by pattern from an entry
    // with TOVA_MIME_UNDECIDED keeps that id.
    stream->fMimeId = node->fEntry.fMimeId;
    stream->fURLPattern = node->fEntry.fURLPattern;
    THelperStream** at = &node->fStreams;
    while (*at)
        at = &(*at)->fNext;
    *at = stream;
    return TOVA_E_OK;
}

// Steps each stream and returns the smallest wait, so a single stream answering 0 makes the whole
// result 0. With no streams the result is TBROWSER_WAIT_IDLE.
int32_t THelperApp_Progress(THelperApp* helper)
{
    int32_t wait = TBROWSER_WAIT_IDLE;
    for (THelperEntryNode* node = helper->fEntries; node; node = node->fNext)
        for (THelperStream** at = &node->fStreams; *at;) {
            THelperStream* stream = *at;
            const int32_t step = Step(helper, node, stream);
            if (step < wait)
                wait = step;
            // A deleted stream is unlinked through the link that led to it, and that link is not
            // advanced, so the following stream is not skipped.
            if (stream->fState != THELPER_STREAM_DELETED) {
                at = &stream->fNext;
                continue;
            }
            const tova_bool tidied = 1;
            TOVA_IF_THEN(tidied, stream->fStreamContent == nullptr);
            *at = stream->fNext;
            tova_std_memory_free(stream);
        }
    return wait;
}

// Lets the content go but leaves the stream in its list, because THelperApp_Progress may be
// walking it. The block is freed by the next pass there, and until then a second call finds no
// content and does nothing more.
void THelperApp_DeleteStream(THelperApp*, THelperStream* stream)
{
    stream->fState = THELPER_STREAM_DELETED;
    if (stream->fStreamContent) {
        TStreamContent_Abort(stream->fStreamContent);
        TStreamContent_Delete(stream->fStreamContent);
        stream->fStreamContent = nullptr;
    }
}

// The stream keeps ownership; the result is null once the stream is deleted.
TStreamContent* THelperApp_StreamContent(THelperApp*, THelperStream* stream) { return stream->fStreamContent; }

// Includes completed streams, and deleted ones that THelperApp_Progress has not yet removed.
int32_t THelperApp_StreamNum(THelperApp* helper)
{
    int32_t count = 0;
    for (THelperEntryNode* node = helper->fEntries; node; node = node->fNext)
        for (THelperStream* stream = node->fStreams; stream; stream = stream->fNext)
            ++count;
    return count;
}

THelperStream* THelperApp_FindStream(THelperApp* helper, intptr_t key, int32_t kind)
{
    for (THelperEntryNode* node = helper->fEntries; node; node = node->fNext)
        for (THelperStream* stream = node->fStreams; stream; stream = stream->fNext) {
            const TContent* content = ContentOf(stream);
            // Deleted streams have no content and so are never found.
            if (!content)
                continue;
            // Contents are compared by id and not by pointer, as the stream holds a duplicate. A
            // null content key or an unknown kind finds nothing.
            const bool found = kind == THELPER_FIND_BY_URL  ? TContent_URL(content).fId == uint32_t(key)
                               : kind == THELPER_FIND_BY_ID ? content->fBrowserWords->fId == int32_t(key)
                               : kind == THELPER_FIND_BY_CONTENT_ID && key
                                   ? content->fBrowserWords->fId == reinterpret_cast<const TContent*>(key)->fBrowserWords->fId
                                   : false;
            if (found)
                return stream;
        }
    return nullptr;
}

// Without the type-available step a stream goes straight on to receiving, and the host is still
// told of arriving data.
tova_bool TBrowser_HelperAppRegisterCommand(TBrowser* browser, int32_t mime_id, TString url_pattern)
{
    return RegisterCommand(browser, mime_id, url_pattern, 0);
}

tova_bool TBrowser_HelperAppRegisterCommandTypeAvail(TBrowser* browser, int32_t mime_id, TString url_pattern)
{
    return RegisterCommand(browser, mime_id, url_pattern, 1);
}

int32_t THelperStream_MimeId(const THelperStream* stream) { return stream ? stream->fMimeId : 0; }

int32_t TBrowser_HelperAppStreamNum(TBrowser* browser)
{
    return browser && browser->fHelperApp ? THelperApp_StreamNum(browser->fHelperApp) : 0;
}

}  // namespace tova2
