// DOM bindings: the life of node objects and their detached subtrees.
#include "tova/libwww/dom/tova_dom_node.h"

#include <unordered_map>
#include <vector>

#include "script/tjs_engine.h"
#include "script/tjs_gc.h"
#include "script/tjs_object.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

TDOMWindowEntry* WindowOf(TJSClass* engine, TJSObject object)
{
    return reinterpret_cast<TDOMWindowEntry*>(TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_WINDOW_PIX));
}

TDOMBindEntry* EntryOf(TJSClass* engine, TJSObject object)
{
    return reinterpret_cast<TDOMBindEntry*>(TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_BIND_PIX));
}

TPageOutline* OutlineOf(const TDOMWindowEntry* window)
{
    return window && !(window->fFlags & TOVA_DOM_WINDOW_INVALID) && window->fDocument ? &window->fDocument->fOutline
                                                                                      : nullptr;
}

bool HasDetachedItems(TPageOutline* outline)
{
    TTree* tree = &outline->fTree;
    return (outline->fUnchainRoot && TTree_FirstChild(tree, outline->fUnchainRoot)) ||
           (outline->fDeleteRoot && TTree_FirstChild(tree, outline->fDeleteRoot));
}

// The top of the detached subtree that holds the item: its ancestor just
// below a detached root; nil for an item of the live tree.
tova_pix DetachedTop(TPageOutline* outline, tova_pix item)
{
    TTree* tree = &outline->fTree;
    for (tova_pix at = item; at;) {
        const tova_pix parent = TTree_Parent(tree, at);
        if (parent && (parent == outline->fUnchainRoot || parent == outline->fDeleteRoot))
            return at;
        at = parent;
    }
    return tova_pix_nil;
}

// The same, asked by a collection: it asks after every node object, and the
// objects of nested nodes share their ancestors, so each item's answer is
// kept and a later walk stops at the first item an earlier one passed. The
// answers hold for one collection and one shape of one tree (nothing is
// chained or unchained while a collection marks).
tova_pix CollectedTop(TJSClass* engine, TPageOutline* outline, tova_pix item)
{
    struct Memo {
        uint64_t fCollection = 0;
        const TTree* fTree = nullptr;
        uint32_t fChanges = 0;
        tova_pix fUnchainRoot = tova_pix_nil, fDeleteRoot = tova_pix_nil;
        std::unordered_map<tova_pix, tova_pix> fTops;
        std::vector<tova_pix> fPath;
    };
    static Memo memo;
    TTree* tree = &outline->fTree;
    if (!engine->fCollecting)
        return DetachedTop(outline, item);
    if (memo.fCollection != TJSGC_Collections() || memo.fTree != tree || memo.fChanges != tree->fChanges ||
        memo.fUnchainRoot != outline->fUnchainRoot || memo.fDeleteRoot != outline->fDeleteRoot) {
        memo.fCollection = TJSGC_Collections();
        memo.fTree = tree;
        memo.fChanges = tree->fChanges;
        memo.fUnchainRoot = outline->fUnchainRoot;
        memo.fDeleteRoot = outline->fDeleteRoot;
        memo.fTops.clear();
    }
    tova_pix top = tova_pix_nil;
    memo.fPath.clear();
    for (tova_pix at = item; at;) {
        if (const auto known = memo.fTops.find(at); known != memo.fTops.end()) {
            top = known->second;
            break;
        }
        memo.fPath.push_back(at);
        const tova_pix parent = TTree_Parent(tree, at);
        if (parent && (parent == outline->fUnchainRoot || parent == outline->fDeleteRoot)) {
            top = at;
            break;
        }
        at = parent;
    }
    for (const tova_pix at : memo.fPath)
        memo.fTops.emplace(at, top);
    return top;
}

bool Retained(TJSClass* engine, TPageOutline* outline, const TDOMWindowEntry* window, tova_pix item)
{
    if (window->fFlags & TOVA_DOM_WINDOW_DISCARDED)
        return false;
    return !item || !HasDetachedItems(outline) || !CollectedTop(engine, outline, item);
}

}  // namespace

bool TDOMNode_KeepAlive(TJSClass* engine, TJSObject object)
{
    const TDOMBindEntry* entry = EntryOf(engine, object);
    const TDOMWindowEntry* window = WindowOf(engine, object);
    TPageOutline* outline = OutlineOf(window);
    if (!entry || !outline)
        return false;
    switch (entry->fKey.fType) {
    case TOVA_DOM_BIND_TYPE_WINDOW_OBJECT:
    case TOVA_DOM_BIND_TYPE_SIMPLE_OBJECT:
    case TOVA_DOM_BIND_TYPE_COMPLEX_OBJECT:
    case TOVA_DOM_BIND_TYPE_INDEXED_OBJECT: return true;
    case TOVA_DOM_BIND_TYPE_NODE: return Retained(engine, outline, window, tova_pix(entry->fKey.fWords[0]));
    case TOVA_DOM_BIND_TYPE_ATTR_NODE:
        return entry->fKey.fWords[1] &&
               Retained(engine, outline, window, TDOMObj_GetItem(engine, TJSObject(entry->fKey.fWords[1])));
    default:  // styles and lists go with their parent's item
        return Retained(engine, outline, window, TDOMObj_GetItem(engine, TJSObject(entry->fKey.fWords[0])));
    }
}

void TDOMNode_MarkDetachedNeighbour(TJSClass* engine, const TDOMBindEntry* entry)
{
    const TJSObject self = entry->fObj;
    TDOMBind* bind = reinterpret_cast<TDOMBind*>(TJSObject_UserWord(engine, self, TOVA_DOMOBJ_WORD_BIND));
    TDOMWindowEntry* window = WindowOf(engine, self);
    TPageOutline* outline = OutlineOf(window);
    const tova_pix item = tova_pix(entry->fKey.fWords[0]);
    if (!bind || !outline || !HasDetachedItems(outline))
        return;
    const tova_pix top = CollectedTop(engine, outline, item);
    if (!top || (item == top && !TTree_FirstChild(&outline->fTree, top)))
        return;
    const auto object_of = [&](tova_pix at) { return TDOMBind_FindNodeEntry(bind, at, window, tova_false); };
    for (tova_pix at = TDOMList_NextInSubtree(outline, top, item); at; at = TDOMList_NextInSubtree(outline, top, at)) {
        if (const TJSObject next = object_of(at)) {
            TJSObject_Mark(engine, next);
            return;
        }
    }
    for (tova_pix at = top; at && at != item; at = TDOMList_NextInSubtree(outline, top, at)) {
        if (const TJSObject next = object_of(at)) {
            TJSObject_Mark(engine, next);
            return;
        }
    }
}

void TDOMNode_MarkAttributeMap(TJSClass* engine, const TDOMBindEntry* entry)
{
    TDOMBind* bind = reinterpret_cast<TDOMBind*>(TJSObject_UserWord(engine, entry->fObj, TOVA_DOMOBJ_WORD_BIND));
    if (!bind)
        return;
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_SIMPLE_LIST;
    key.fWords[0] = uintptr_t(entry->fObj);
    key.fWords[1] = uintptr_t(TOVA_TOKEN_DOM1A_attributes);
    if (const TJSObject map = TDOMBind_FindEntry(bind, &key))
        TJSObject_Mark(engine, map);
}

bool TDOMNode_CollectDetachedSubtree(TJSClass* engine, TJSObject object)
{
    TDOMBind* bind = reinterpret_cast<TDOMBind*>(TJSObject_UserWord(engine, object, TOVA_DOMOBJ_WORD_BIND));
    const TDOMBindEntry* own = EntryOf(engine, object);
    TDOMWindowEntry* window = WindowOf(engine, object);
    TPageOutline* outline = OutlineOf(window);
    if (!bind || !own || own->fKey.fType != TOVA_DOM_BIND_TYPE_NODE || !outline)
        return false;
    const tova_pix top = DetachedTop(outline, tova_pix(own->fKey.fWords[0]));
    if (!top)
        return false;
    // Every node object of the subtree is as dead as this one: each would
    // have kept the next alive. Each entry is taken from its object before
    // the object is disposed, so that its own finalisation finds nothing
    // left to release and touches no freed entry.
    int32_t removed = 0;
    for (tova_pix at = top; at; at = TDOMList_NextInSubtree(outline, top, at)) {
        const TJSObject other = TDOMBind_FindNodeEntry(bind, at, window, tova_false);
        if (!other)
            continue;
        TDOMBindEntry* entry = EntryOf(engine, other);
        if (bind->fClass && bind->fClass->fEventHook)
            bind->fClass->fEventHook(bind, TOVA_DOM_EVENT_ENTRY_REMOVED, reinterpret_cast<uintptr_t>(entry), 0);
        TJSObject_SetUserWord(engine, other, TOVA_DOMOBJ_WORD_BIND_PIX, 0);
        TJSObject_SetUserWord(engine, other, TOVA_DOMOBJ_WORD_WINDOW_PIX, 0);
        if (other != object)
            TJSObject_Dispose(engine, other);
        TDOMBind_ReleaseEntry(entry, bind);
        TDOMBind_RemoveEntryFromHash(bind, entry);
        tova_std_memory_free(entry);
        --bind->fEntryCount;
        ++removed;
    }
    // The subtree's items go too; the document's root is never detached.
    if (top != TPageOutline_Root(outline))
        TNetDoc_DeleteDetached(window->fDocument, top);
    for (int32_t i = 0; i < removed; ++i)
        TDOMBind_WindowEntryReference(bind->fClass, window, -1);
    return true;
}
