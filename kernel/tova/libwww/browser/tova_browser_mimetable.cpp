// MIME handler table: entries and handlers as items of the browser's tree.
#include "tova/libwww/browser/tova_browser_mimetable.h"

#include <initializer_list>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// Maps MIME type ids to handlers kept as tree items, and runs the handler for a content. A type's
// entry, the record here, names a handler item, and several entries may name the same one.
// TMIMEHandlerTable_HandleContent looks up the entry, falls back to the default entry and passes
// the content to TMIMEHandler_Handle, which branches on the handler's kind. A result of
// TOVA_E_NOTFOUND means the content is still undisposed, and HandleContent then settles it.
// Initialize must come first, and the pane procedures are filled in after it because it zeroes the
// whole table.
struct Entry {
    int32_t fMIME;
    tova_pix fHandler;
};
static_assert(sizeof(Entry) == 8);

// The list items serve as parents only; nothing here reads their own four bytes.
constexpr int32_t kListItemSize = 4;
constexpr uint32_t kTextType = 0x1;

tova_pix iTMIMEHandlerTable_NewEntry(TMIMEHandlerTable* table, tova_pix list, int32_t mime)
{
    const tova_pix item = TTree_NewZeroItem(table->fTree, int32_t(sizeof(Entry)));
    if (item == tova_pix_nil)
        return tova_pix_nil;
    // The nil handler makes the type fall back to the default entry until TMIMEHandlerTable_Set
    // names one.
    TTree_WriteItem(table->fTree, item, Entry{mime, tova_pix_nil});
    TTree_ChainChildAfter(table->fTree, list, TTree_LastChild(table->fTree, list), item);
    return item;
}

tova_pix iTMIMEHandlerTable_FindEntry(TMIMEHandlerTable* table, int32_t mime)
{
    if (mime == -1)
        return table->fDefaultEntry;
    // The list is worked out again at each lookup, so a type whose text flag changed after its
    // entry was made would be searched for in the wrong list.
    const tova_pix list = TMIMEHandlerTable_ListOf(table, mime);
    for (tova_pix item = TTree_FirstChild(table->fTree, list); item != tova_pix_nil;
         item = TTree_Next(table->fTree, item)) {
        if (TTree_ReadItem<Entry>(table->fTree, item).fMIME == mime)
            return item;
    }
    return tova_pix_nil;
}

tova_pix EntryOrNew(TMIMEHandlerTable* table, int32_t mime)
{
    // Type -1 is found as the default entry, so once that exists no entry is made under the nil
    // list that ListOf gives for -1.
    const tova_pix found = iTMIMEHandlerTable_FindEntry(table, mime);
    return found != tova_pix_nil ? found : iTMIMEHandlerTable_NewEntry(table, TMIMEHandlerTable_ListOf(table, mime), mime);
}

tova_pix NewHandler(TMIMEHandlerTable* table, const TMIMEHandler& record)
{
    const tova_pix item = TTree_NewZeroItem(table->fTree, int32_t(sizeof(TMIMEHandler)));
    if (item == tova_pix_nil)
        return tova_pix_nil;
    TTree_WriteItem(table->fTree, item, record);
    // Appending keeps the list in order of creation, which decides the handler FindHandler returns
    // when several are equal.
    TTree_ChainChildAfter(table->fTree, table->fHandlerList, TTree_LastChild(table->fTree, table->fHandlerList),
                          item);
    return item;
}

// The first handler of the record's kind with the same words (any kind-1 handler matches).
tova_pix FindHandler(TMIMEHandlerTable* table, const TMIMEHandler& wanted)
{
    for (tova_pix item = TTree_FirstChild(table->fTree, table->fHandlerList); item != tova_pix_nil;
         item = TTree_Next(table->fTree, item)) {
        const TMIMEHandler h = TTree_ReadItem<TMIMEHandler>(table->fTree, item);
        if (h.fKind != wanted.fKind)
            continue;
        // For a procedure handler the words are the procedure and its data, so the same procedure
        // with other data or another tidy procedure counts as a different handler.
        if (h.fKind == TOVA_MIMEHANDLER_DEFAULT ||
            (h.fWord1 == wanted.fWord1 && h.fWord2 == wanted.fWord2 && h.fTidy == wanted.fTidy))
            return item;
    }
    return tova_pix_nil;
}

tova_pix FindOrNewHandler(TMIMEHandlerTable* table, const TMIMEHandler& wanted)
{
    // A handler found here may already serve other types, so removing it later clears those types
    // too.
    const tova_pix found = FindHandler(table, wanted);
    return found != tova_pix_nil ? found : NewHandler(table, wanted);
}

TMIMEHandler DataRecord(TMIMEHandlerTable* table, uintptr_t word1, uintptr_t word2)
{
    return TMIMEHandler{table, TOVA_MIMEHANDLER_DATA, word1, word2, nullptr};
}
TMIMEHandler DefaultRecord(TMIMEHandlerTable* table)
{
    return TMIMEHandler{table, TOVA_MIMEHANDLER_DEFAULT, 0, 0, nullptr};
}
TMIMEHandler ProcRecord(TMIMEHandlerTable* table, TMIMEHandleProc handle, TMIMETidyProc tidy, uintptr_t data)
{
    // The procedure's address travels in the first word, and TMIMEHandler_Handle casts it back to
    // the same type before the call.
    return TMIMEHandler{table, TOVA_MIMEHANDLER_PROC, reinterpret_cast<uintptr_t>(handle), data, tidy};
}

void iTMIMEHandler_Tidy(TMIMEHandlerTable* table, tova_pix handler)
{
    const TMIMEHandler h = TTree_ReadItem<TMIMEHandler>(table->fTree, handler);
    // The tidy procedure gets the item, not the record, so it must run while the item is still in
    // the tree.
    if (h.fKind == TOVA_MIMEHANDLER_PROC && h.fTidy)
        h.fTidy(table, handler);
}

void ClearFromList(TMIMEHandlerTable* table, tova_pix list, tova_pix handler)
{
    for (tova_pix item = TTree_FirstChild(table->fTree, list); item != tova_pix_nil;
         item = TTree_Next(table->fTree, item)) {
        Entry e = TTree_ReadItem<Entry>(table->fTree, item);
        if (e.fHandler == handler) {
            e.fHandler = tova_pix_nil;
            // ReadItem gave a copy, so the cleared handler has to be written back.
            TTree_WriteItem(table->fTree, item, e);
        }
    }
}

void RemoveChildren(TMIMEHandlerTable* table, tova_pix list, tova_bool handlers)
{
    tova_pix item;
    // The first child is fetched afresh each time, because the item just removed can't be asked
    // for its next one.
    while ((item = TTree_FirstChild(table->fTree, list)) != tova_pix_nil) {
        if (handlers)
            iTMIMEHandler_Tidy(table, item);
        TTree_Remove(table->fTree, item);
    }
}

void Discard(TContent* content)
{
    if (content) {
        TContent_Abort(content);
        TContent_Delete(content);
    }
}

tova_bool IsPaneLoading(TMIMEHandlerTable* table, TBrowserPane* pane, TContent* content)
{
    return pane && content && table->fPane.fLoading && table->fPane.fLoading(pane) == content;
}

int32_t HandleDefault(TMIMEHandlerTable* table, TContent* content, TBrowserPane* pane)
{
    // The content is left untouched with this result, and HandleContent reports or discards it.
    if (table->fPane.fHelper == nullptr)
        return TOVA_E_NOTFOUND;
    // Asked before the helper runs, so that both outcomes below are judged by who held the content
    // at the hand-over.
    const tova_bool loading = IsPaneLoading(table, pane, content);
    const int32_t taken = table->fPane.fHelper(table->fBrowser, content);
    // With no stream opened nobody holds a content that is not the pane's
    // load (a request dispatched on its own): it goes here or leaks.
    if (taken == TOVA_E_NOMEM && !loading)
        Discard(content);
    // A helper that declines with TOVA_E_NOTFOUND also leaves the content to HandleContent, so
    // discarding it here as well would delete it twice.
    if (taken != TOVA_E_OK)
        return taken;
    if (loading) {
        if (table->fPane.fHandedOver)
            return table->fPane.fHandedOver(pane, content);
        return TOVA_E_OK;
    }
    // Deleted without the abort that Discard does, since the helper has taken the stream over.
    if (content)
        TContent_Delete(content);
    return TOVA_E_OK;
}

}  // namespace

tova_pix TMIMEHandlerTable_ListOf(TMIMEHandlerTable* table, int32_t mime)
{
    if (mime == -1)
        return tova_pix_nil;
    return MIMEInfo_IDTestFlags(table->fMIME, mime, kTextType) ? table->fTextList : table->fOtherList;
}

tova_bool TMIMEHandlerTable_Initialize(TMIMEHandlerTable* table, TTree* tree, TMIMEInfo* mime, TBrowser* browser)
{
    *table = TMIMEHandlerTable{};
    table->fMIME = mime;
    table->fTree = tree;
    table->fBrowser = browser;
    table->fTextList = TTree_NewZeroItem(tree, kListItemSize);
    table->fOtherList = TTree_NewZeroItem(tree, kListItemSize);
    table->fHandlerList = TTree_NewZeroItem(tree, kListItemSize);
    table->fDefaultEntry = TTree_NewZeroItem(tree, int32_t(sizeof(Entry)));
    if (table->fDefaultEntry != tova_pix_nil)
        TTree_WriteItem(tree, table->fDefaultEntry, Entry{-1, tova_pix_nil});
    const tova_bool made = table->fTextList && table->fOtherList && table->fHandlerList && table->fDefaultEntry;
    // Set succeeds even with a nil handler, so a default handler that could not be made shows only
    // when the entry is read back. The default entry must exist by now, or Set would try to make
    // one under a nil list.
    if (!made || !TMIMEHandlerTable_Set(table, -1, TMIMEHandlerTable_NewDefaultHandler(table), nullptr) ||
        TMIMEHandlerTable_Handler(table, -1) == tova_pix_nil) {
        TMIMEHandlerTable_Finalize(table);
        return tova_false;
    }
    return tova_true;
}

void TMIMEHandlerTable_Finalize(TMIMEHandlerTable* table)
{
    // A nil tree marks a table that was never set up or is already finalized, which makes a second
    // call harmless.
    if (table->fTree == nullptr)
        return;
    // The handler list comes last, so entries are gone before the handlers they name. Only its
    // children are tidied, as the other lists hold Entry records that must not be read as
    // handlers.
    for (tova_pix* list : {&table->fTextList, &table->fOtherList, &table->fHandlerList}) {
        if (*list != tova_pix_nil) {
            RemoveChildren(table, *list, list == &table->fHandlerList);
            TTree_Remove(table->fTree, *list);
            *list = tova_pix_nil;
        }
    }
    if (table->fDefaultEntry != tova_pix_nil)
        TTree_Remove(table->fTree, table->fDefaultEntry);
    table->fDefaultEntry = tova_pix_nil;
    table->fTree = nullptr;
}

tova_bool TMIMEHandlerTable_Set(TMIMEHandlerTable* table, int32_t mime, tova_pix handler, tova_pix* previous)
{
    const tova_pix entry = EntryOrNew(table, mime);
    if (entry == tova_pix_nil)
        return tova_false;
    Entry e = TTree_ReadItem<Entry>(table->fTree, entry);
    // The replaced handler is neither tidied nor removed; it stays in the handler list until
    // RemoveHandler or Finalize.
    if (previous)
        *previous = e.fHandler;
    e.fHandler = handler;
    TTree_WriteItem(table->fTree, entry, e);
    return tova_true;
}

tova_pix TMIMEHandlerTable_Handler(TMIMEHandlerTable* table, int32_t mime)
{
    const tova_pix entry = iTMIMEHandlerTable_FindEntry(table, mime);
    return entry == tova_pix_nil ? tova_pix_nil : TTree_ReadItem<Entry>(table->fTree, entry).fHandler;
}

tova_pix TMIMEHandlerTable_HandlerOrNew(TMIMEHandlerTable* table, int32_t mime)
{
    // Nil can mean a new entry with no handler yet or an entry that could not be made; the result
    // does not tell them apart.
    const tova_pix entry = EntryOrNew(table, mime);
    return entry == tova_pix_nil ? tova_pix_nil : TTree_ReadItem<Entry>(table->fTree, entry).fHandler;
}

tova_pix TMIMEHandlerTable_NewDataHandler(TMIMEHandlerTable* table, uintptr_t word1, uintptr_t word2)
{
    // Adds a handler even when an equal one exists, unlike TMIMEHandlerTable_DataHandler, which
    // shares it.
    return NewHandler(table, DataRecord(table, word1, word2));
}
tova_pix TMIMEHandlerTable_NewDefaultHandler(TMIMEHandlerTable* table)
{
    return NewHandler(table, DefaultRecord(table));
}
tova_pix TMIMEHandlerTable_NewProcHandler(TMIMEHandlerTable* table, TMIMEHandleProc handle, TMIMETidyProc tidy,
                                          uintptr_t data)
{
    return NewHandler(table, ProcRecord(table, handle, tidy, data));
}
tova_pix TMIMEHandlerTable_FindDataHandler(TMIMEHandlerTable* table, uintptr_t word1, uintptr_t word2)
{
    return FindHandler(table, DataRecord(table, word1, word2));
}
tova_pix TMIMEHandlerTable_FindDefaultHandler(TMIMEHandlerTable* table)
{
    return FindHandler(table, DefaultRecord(table));
}
tova_pix TMIMEHandlerTable_FindProcHandler(TMIMEHandlerTable* table, TMIMEHandleProc handle, TMIMETidyProc tidy,
                                           uintptr_t data)
{
    return FindHandler(table, ProcRecord(table, handle, tidy, data));
}
tova_pix TMIMEHandlerTable_DataHandler(TMIMEHandlerTable* table, uintptr_t word1, uintptr_t word2)
{
    return FindOrNewHandler(table, DataRecord(table, word1, word2));
}
tova_pix TMIMEHandlerTable_DefaultHandler(TMIMEHandlerTable* table)
{
    return FindOrNewHandler(table, DefaultRecord(table));
}
tova_pix TMIMEHandlerTable_ProcHandler(TMIMEHandlerTable* table, TMIMEHandleProc handle, TMIMETidyProc tidy,
                                       uintptr_t data)
{
    return FindOrNewHandler(table, ProcRecord(table, handle, tidy, data));
}

void TMIMEHandlerTable_RemoveHandler(TMIMEHandlerTable* table, tova_pix handler)
{
    if (handler == tova_pix_nil)
        return;
    // Entries are cleared before the item goes, so no lookup can reach a removed handler; the
    // types concerned fall back to the default entry.
    ClearFromList(table, table->fTextList, handler);
    ClearFromList(table, table->fOtherList, handler);
    // The default entry lies under no list; left naming a removed item it would dispatch to garbage.
    Entry d = TTree_ReadItem<Entry>(table->fTree, table->fDefaultEntry);
    if (d.fHandler == handler) {
        d.fHandler = tova_pix_nil;
        TTree_WriteItem(table->fTree, table->fDefaultEntry, d);
    }
    iTMIMEHandler_Tidy(table, handler);
    TTree_Remove(table->fTree, handler);
}

TMIMEHandler TMIMEHandlerTable_Read(TMIMEHandlerTable* table, tova_pix handler)
{
    if (handler == tova_pix_nil)
        return TMIMEHandler{nullptr, -1, 0, 0, nullptr};
    return TTree_ReadItem<TMIMEHandler>(table->fTree, handler);
}

int32_t TMIMEHandler_Handle(TMIMEHandlerTable* table, tova_pix handler, TContent* content,
                                     TBrowserPane* pane)
{
    if (handler == tova_pix_nil)
        return -1;
    const TMIMEHandler h = TTree_ReadItem<TMIMEHandler>(table->fTree, handler);
    switch (h.fKind) {
    case TOVA_MIMEHANDLER_DATA:
        // Only a pane that is loading this very content can build a document from it. A handler
        // made with words 2 and 0 ends in fAccept(pane, content, 2, 0).
        if (IsPaneLoading(table, pane, content) && table->fPane.fAccept)
            return table->fPane.fAccept(pane, content, h.fWord1, h.fWord2);
        Discard(content);
        // The content is already gone, so the result must not be TOVA_E_NOTFOUND, on which
        // HandleContent would dispose of it again.
        return TOVA_E_INVAL;
    case TOVA_MIMEHANDLER_DEFAULT:
        return HandleDefault(table, content, pane);
    case TOVA_MIMEHANDLER_PROC: {
        const auto handle = reinterpret_cast<TMIMEHandleProc>(h.fWord1);
        // A procedure that returns TOVA_E_NOTFOUND must leave the content alive, because
        // HandleContent still uses it.
        return handle ? handle(table, handler, content, pane) : TOVA_E_NOTFOUND;
    }
    default:
        return TOVA_E_NOTFOUND;
    }
}

int32_t TMIMEHandlerTable_HandleContent(TMIMEHandlerTable* table, int32_t mime, TContent* content,
                                        TBrowserPane* pane)
{
    tova_pix handler = TMIMEHandlerTable_Handler(table, mime);
    // This covers both a type with no entry and one whose entry has a nil handler. The default
    // handler is not tried when the type's own handler declines the content.
    if (handler == tova_pix_nil)
        handler = TMIMEHandlerTable_Handler(table, -1);
    const int32_t result =
        handler == tova_pix_nil ? TOVA_E_NOTFOUND : TMIMEHandler_Handle(table, handler, content, pane);
    // Any other result, errors included, means the content has been dealt with or stays with its
    // holder, so no unsupported notice follows.
    if (result != TOVA_E_NOTFOUND)
        return result;
    // A content the pane is loading is the pane's to end; any other has no holder left and is
    // discarded.
    if (IsPaneLoading(table, pane, content) && table->fPane.fUnsupported)
        table->fPane.fUnsupported(pane, content);
    else
        Discard(content);
    return TOVA_E_NOTFOUND;
}

int32_t TMIMEHandlerTable_HandleRequest(TMIMEHandlerTable* table, TContentRequest* request, int32_t mime)
{
    TContent* content = nullptr;
    const int32_t opened = TContent_OpenRequest(TBrowser_ContentClass(table->fBrowser), request, &content);
    if (opened != TOVA_E_OK)
        return opened;
    TContent_SetContentType(content, mime, tova_true);
    // With no pane a data handler discards the content and returns TOVA_E_INVAL, so only the
    // default and procedure handlers can make use of a request.
    return TMIMEHandlerTable_HandleContent(table, mime, content, nullptr);
}
