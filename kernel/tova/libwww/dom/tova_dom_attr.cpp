// DOM bindings: attribute maps and attribute nodes.
#include "tova/libwww/dom/tova_dom_attr.h"

#include <strings.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/dom/tova_dom_attrval.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_outline_write.h"

namespace {

// Answers 0 both for nil text and when no fixed string could be made, so a caller that must tell
// the two apart looks at its own text and length again, as NewOwnedNode does.
TJSFixed FixedOf(const char* text, int32_t length)
{
    return text ? TJSCore_FixedNew(text, length, kTJSCategory_JS) : 0;
}

// An attribute map is a simple list whose second key word is the `attributes` token. Any other
// list is turned away here, since the callers go on to read the first key word as the element and
// the items as attribute nodes.
TDOMBindEntry* MapEntry(TJSThread* thread, TJSObject map)
{
    TDOMBindEntry* entry = map ? TDOMObj_GetBindPix(thread->fClass, map) : nullptr;
    if (!entry || entry->fKey.fType != TOVA_DOM_BIND_TYPE_SIMPLE_LIST ||
        entry->fKey.fWords[1] != uintptr_t(TOVA_TOKEN_DOM1A_attributes)) {
        TOVA_ASSERT_MSG(tova_false, "an attribute map");
        return nullptr;
    }
    return entry;
}

// The owner sits in a different key word for the two kinds of entry: word 0 in a map's key, word 1
// in an attribute node's key, where word 0 is the local name. Swapping them would take a name for
// an object.
TJSObject OwnerOf(const TDOMBindEntry* map) { return TJSObject(map->fKey.fWords[0]); }

// A node loses its owner: it lives on as a free node of the document.
void Disown(TDOMBindEntry* node) { node->fKey.fWords[1] = 0; }

// The new value gains its reference before the old one loses its own. When the slot is set to the
// string it already holds, the other order could free that string in between.
void Replace(TJSString* slot, TJSString value)
{
    TJSString_Release(value, 1);
    if (*slot)
        TJSString_Release(*slot, -1);
    *slot = value;
}

// Raises the memory error on the thread and gives the code to return, so that a caller's result
// and the script's error cannot part.
int32_t NoMemory(TJSThread* thread)
{
    TJSThread_SetMemoryError(thread);
    return TOVA_E_NOMEM;
}

// No namespace has two spellings from a caller, nil and a zero length, and both match a node
// without a URI. A node that has one matches the same bytes alone, case included.
bool SameURI(const TDOMBindEntry* node, const char* uri, int32_t uri_length)
{
    if (!node->fKey.fURI)
        return !uri || uri_length == 0;
    const std::string own = TDOMAttr_FixedText(node->fKey.fURI);
    return uri && int32_t(own.size()) == uri_length && std::memcmp(own.data(), uri, own.size()) == 0;
}

// The one search behind the lookups by name and by namespace. The found object comes back without
// an extra lock, and `out_before` is the item in front of it (nil for the first), which unlinking
// from the singly linked list needs. A 0 stands for no match as well as for a map that is refused
// or could not be built; both outputs are nil then.
TJSObject Find(TJSThread* thread, TJSObject map, const char* uri, int32_t uri_length, bool by_ns, const char* local,
               int32_t local_length, TDOMListItem** out_item, TDOMListItem** out_before)
{
    *out_item = *out_before = nullptr;
    TDOMBindEntry* entry = MapEntry(thread, map);
    // A map may have been made without its nodes yet, so the search fills it first; otherwise an
    // attribute of the markup would seem to be absent.
    if (!entry || TDOMAttr_BuildMap(thread, entry) != TOVA_E_OK)
        return 0;
    TDOMListItem* before = nullptr;
    for (TDOMListItem* item = entry->fFirstItem; item; before = item, item = item->fNext) {
        const TDOMBindEntry* node = TDOMAttr_Entry(thread, item->fObj);
        if (!node)
            continue;
        const std::string name = TDOMAttr_FixedText(node->fKey.fLocalName);
        const int32_t n = int32_t(name.size());
        // By name, the case is ignored and so are the namespace and prefix: "TITLE" finds `title`,
        // and "href" finds the first node with that local name, whatever its prefix. By namespace,
        // both the URI and the local name must match byte for byte. The lengths are compared
        // first, so neither comparison reads past the shorter text.
        const bool hit = by_ns ? SameURI(node, uri, uri_length) && n == local_length &&
                                     std::memcmp(name.data(), local, size_t(n)) == 0
                               : n == local_length && strncasecmp(name.data(), local, size_t(n)) == 0;
        if (hit) {
            *out_item = item;
            *out_before = before;
            return item->fObj;
        }
    }
    return 0;
}

// The map's element's binding and window, as a new node's.
TJSObject NewOwnedNode(TJSThread* thread, TDOMBindEntry* map, const char* uri, int32_t uri_length, const char* prefix,
                       int32_t prefix_length, const char* local, int32_t local_length, TJSString value)
{
    // An empty URI or prefix is stored as 0, the same as none, which is the form SameURI and the
    // tests for nodes of no namespace rely on.
    const TJSFixed f_uri = uri && uri_length > 0 ? FixedOf(uri, uri_length) : 0;
    const TJSFixed f_prefix = prefix && prefix_length > 0 ? FixedOf(prefix, prefix_length) : 0;
    const TJSFixed f_local = FixedOf(local, local_length);
    TJSValue out;
    // This reference is the new node's own, and the caller keeps the one it came with. It is taken
    // ahead of the checks, so the failure branch has to give it back.
    TJSString_Release(value, 1);
    // A 0 for the URI or prefix is a failure only if there was text to convert, hence the repeated
    // conditions. The local name is required, so a 0 there fails in any case. The strings that
    // were made are released one by one because no key holds them yet.
    if ((uri && uri_length > 0 && !f_uri) || (prefix && prefix_length > 0 && !f_prefix) || !f_local) {
        for (TJSFixed f : {f_uri, f_prefix, f_local})
            if (f)
                TJSCore_FixedRelease(f);
        TJSString_Release(value, -1);
        TJSThread_SetMemoryError(thread);
        return 0;
    }
    return TDOMAttr_NewNode(thread, OwnerOf(map), f_uri, f_prefix, f_local, value, 0, &out);
}

// A nil node counts as a failed append, so callers can nest the making of the node in the call and
// treat both failures as lack of memory.
bool Append(TJSThread* thread, TDOMBindEntry* map, TJSObject node)
{
    return node && TDOMList_AppendItem(map, thread, node);
}

// One more lock for the caller: the node leaves the map.
TJSObject HandOver(TJSThread* thread, TJSObject node)
{
    TJSObject_AddGCLock(thread->fClass, node, 1);
    return node;
}

// Takes the node out of the list alone; the outline's attribute is not touched. A nil item means
// the search found nothing, which is success with `out_removed` left at 0. The caller's lock is
// added before the item is unlinked, so the node is held throughout, and whoever receives it must
// drop that lock.
int32_t RemoveItem(TJSThread* thread, TDOMBindEntry* map, TDOMListItem* item, TDOMListItem* before,
                   TJSObject* out_removed)
{
    *out_removed = 0;
    if (!item)
        return TOVA_E_OK;
    const TJSObject node = item->fObj;
    if (TDOMBindEntry* entry = TDOMAttr_Entry(thread, node))
        Disown(entry);
    *out_removed = HandOver(thread, node);
    TDOMList_UnlinkItem(map, item, before);
    return TOVA_E_OK;
}

// Goes by the element's own window and not by the running script's, since a script may work on an
// element of another window's document.
TNetDoc* DocOf(TJSThread* thread, TJSObject element)
{
    return TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(thread->fClass, element));
}

}  // namespace

// ---- Attribute nodes -------------------------------------------------------------------------
std::string TDOMAttr_FixedText(TJSFixed name)
{
    // Gives a copy the caller owns, with no lock to undo; a nil name gives an empty text. Callers
    // that must tell nil from empty test the name itself, as WriteBack does before it passes a URI
    // on.
    std::string text;
    if (name)
        text.resize(size_t(TJSCore_FixedLength(name)));
    if (!text.empty())
        (void)TJSCore_FixedCopy(name, text.data(), int32_t(text.size()));
    return text;
}

// The references in `uri`, `prefix`, `local` and `value` pass to the key, so the caller must not
// release them afterwards, not even on failure. An owner of 0 makes a free node, whose binding and
// window come from `maker` if that is a valid DOM object, and from the running thread otherwise.
TJSObject TDOMAttr_NewNode(TJSThread* thread, TJSObject owner, TJSFixed uri, TJSFixed prefix, TJSFixed local,
                           TJSString value, uint16_t flags, TJSValue* out, TJSObject maker)
{
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_ATTR_NODE;
    key.fFlags = flags;
    key.fWords[0] = uintptr_t(local);
    key.fWords[1] = uintptr_t(owner);
    key.fURI = uri;
    key.fPrefix = prefix;
    key.fLocalName = local;
    key.fValue = value;
    // Another window's document makes attributes of its own: its elements
    // take them, the page that asked for them does not.
    const TJSObject of = owner ? owner : maker && TDOMObj_IsValidDOMObj(thread->fClass, maker) ? maker : 0;
    TDOMBind* bind = of ? TDOMObj_GetBind(thread->fClass, of) : TDOMBind_OfThread(thread);
    TDOMWindowEntry* window = of ? TDOMObj_GetWindowPix(thread->fClass, of) : (bind ? bind->fSelfWindowPix : nullptr);
    // A missing local name or value is taken for an earlier allocation that failed, so callers may
    // pass such results on unchecked. Releasing the key here gives back whichever of the strings
    // did exist.
    if (!bind || !local || !value) {
        TDOMBind_ReleaseKey(&key);
        TJSThread_SetMemoryError(thread);
        TJSValue_SetUndefined(out);
        return 0;
    }
    return TDOMClass_FindOrCreateObject(bind, thread, &key, window, TOVA_DOM1_IF_ATTR, out);
}

// Nil for 0, for an object that is not a DOM object and for an entry of another type, so it can be
// asked about an object straight from a script, as TDOMAttr_SetAttributeNode does with its
// argument.
TDOMBindEntry* TDOMAttr_Entry(TJSThread* thread, TJSObject node)
{
    TDOMBindEntry* entry = node && TDOMObj_IsDOMObjX(thread->fClass, node) ? TDOMObj_GetBindPix(thread->fClass, node)
                                                                           : nullptr;
    return entry && entry->fKey.fType == TOVA_DOM_BIND_TYPE_ATTR_NODE ? entry : nullptr;
}

// The qualified name as a new string: prefix `xlink` and local name `href` give "xlink:href", and
// without a prefix the local name stands alone. A 0 comes with the memory error when the string
// could not be made, but without it when the object is no attribute node.
TJSString TDOMAttr_Name(TJSThread* thread, TJSObject node)
{
    const TDOMBindEntry* entry = TDOMAttr_Entry(thread, node);
    if (!entry)
        return 0;
    const std::string text = (entry->fKey.fPrefix ? TDOMAttr_FixedText(entry->fKey.fPrefix) + ':' : std::string()) +
                             TDOMAttr_FixedText(entry->fKey.fLocalName);
    const TJSString s = TJSString_New(text.data(), int32_t(text.size()));
    if (!s)
        TJSThread_SetMemoryError(thread);
    return s;
}

// Changes the node alone. The element's markup in the outline follows only with
// TDOMAttr_WriteBack. The node takes its own reference, so the caller still has to release the one
// it holds.
int32_t TDOMAttr_SetValue(TJSThread* thread, TJSObject node, TJSString value)
{
    TDOMBindEntry* entry = TDOMAttr_Entry(thread, node);
    if (!entry || !value)
        return TOVA_E_INVAL;
    Replace(&entry->fKey.fValue, value);
    return TOVA_E_OK;
}

// With `get` the slot receives a copy of the node's value; without it the slot's value is turned
// into a string and stored in the node. The string returned from a set is the node's own, with no
// reference added for the caller. Nothing is written to the outline here.
TJSString TDOMAttr_GetOrSetValue(TJSThread* thread, TJSObject node, TJSValue* slot, tova_bool get,
                                 tova_bool capitalise)
{
    TDOMBindEntry* entry = TDOMAttr_Entry(thread, node);
    if (!entry)
        return 0;
    if (!get) {
        int32_t length = 0;
        const TJSString s = TJSBuiltin_ToString(thread, slot, &length);
        if (!s) {
            TJSThread_SetMemoryError(thread);
            return 0;
        }
        // Replace adds the node's reference, then the one from the conversion is dropped, which
        // leaves the string held by the node.
        Replace(&entry->fKey.fValue, s);
        TJSString_Release(s, -1);
        return entry->fKey.fValue;
    }
    // The copy is needed because the capital letter is written in place: done on the node's own
    // string, reading the value would change it for every later reader.
    const TJSString copy = TJSString_Copy(entry->fKey.fValue);
    if (!copy) {
        TJSThread_SetMemoryError(thread);
        return 0;
    }
    if (capitalise && TJSList_Length(copy) > 0) {
        char* text = const_cast<char*>(TJSList_Lock(copy));
        // Just a first letter from a to z changes, so "left" is read as "Left", while "1px" and
        // text that starts with any other byte stay as they are.
        if (text[0] >= 'a' && text[0] <= 'z')
            text[0] = char(text[0] - 'a' + 'A');
        TJSString_Unlock(copy);
    }
    TJSValue_SetString(slot, copy, TJSList_Length(copy));
    return copy;
}

int32_t TDOMAttr_NodeValue(TJSThread* thread, TJSObject node, TJSValue* slot, tova_bool get)
{
    if (!TDOMAttr_GetOrSetValue(thread, node, slot, get, tova_false))
        return 0;
    // A set also goes to the outline. A store refused for any reason but memory still counts as
    // done, since the node keeps the value and TDOMAttr_WriteMarkup takes it from there.
    return get || TDOMAttr_WriteBack(thread, node) != TOVA_E_NOMEM ? 1 : 0;
}

// Stores the node's name and value as an attribute of its owner element. A free node has nowhere
// to write to and is a plain success, so the owner must be set before the call. Lack of memory is
// also raised on the thread; other codes are returned for the caller to judge.
int32_t TDOMAttr_WriteBack(TJSThread* thread, TJSObject node)
{
    const TDOMBindEntry* entry = TDOMAttr_Entry(thread, node);
    const TJSObject owner = entry ? TJSObject(entry->fKey.fWords[1]) : 0;
    TNetDoc* doc = owner ? DocOf(thread, owner) : nullptr;
    if (!owner)
        return TOVA_E_OK;
    if (!doc)
        return TOVA_E_GENERIC;
    // The names are copied into locals that outlive the store, because the call is given pointers
    // into them. An absent URI or prefix is passed as nil and not as an empty text.
    const std::string uri = TDOMAttr_FixedText(entry->fKey.fURI), prefix = TDOMAttr_FixedText(entry->fKey.fPrefix),
                      local = TDOMAttr_FixedText(entry->fKey.fLocalName);
    const TJSString value = entry->fKey.fValue;
    const int32_t err = TDOMAttr_StoreInOutline(doc, TDOMObj_GetItem(thread->fClass, owner),
                                                entry->fKey.fURI ? uri.data() : nullptr, int32_t(uri.size()),
                                                entry->fKey.fPrefix ? prefix.data() : nullptr, int32_t(prefix.size()),
                                                local.data(), int32_t(local.size()), TJSList_Lock(value),
                                                TJSList_Length(value));
    TJSString_Unlock(value);
    return err == TOVA_E_NOMEM ? NoMemory(thread) : err;
}

// ---- Maps --------------------------------------------------------------------------------------
TJSObject TDOMAttr_ExistingMap(TJSThread* thread, TJSObject element)
{
    // Looks the map up under the key its entry carries (the element, then the `attributes` token)
    // and makes nothing. It can therefore be used to ask whether a script has had the map at all;
    // 0 is also the answer for an element without a binding.
    TDOMBind* bind = element ? TDOMObj_GetBind(thread->fClass, element) : nullptr;
    if (!bind)
        return 0;
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_SIMPLE_LIST;
    key.fWords[0] = uintptr_t(element);
    key.fWords[1] = uintptr_t(TOVA_TOKEN_DOM1A_attributes);
    return TDOMBind_FindEntry(bind, &key);
}

TJSObject TDOMAttr_ElementMap(TJSThread* thread, TJSObject element, TJSValue* out)
{
    // This has to be asked before the next call, which makes the map if there is none: afterwards
    // a new map could not be told from an old one, and an old one must not be marked for building
    // again.
    const bool fresh = !TDOMAttr_ExistingMap(thread, element);
    const TJSObject map =
        TDOMBind_SimpleList(TDOMBindClass_OfEngine(thread->fClass), thread, element, TOVA_TOKEN_DOM1A_attributes,
                            nullptr, TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_NAMEDNODEMAP, out);
    if (!map)
        return 0;
    // In a map's entry `fDirection` says whether the nodes are still to be made: 1 until
    // TDOMAttr_BuildMap has been entered, 0 from then on. BuiltMapOf reads the same mark.
    TDOMBindEntry* entry = TDOMObj_GetBindPix(thread->fClass, map);
    if (fresh) {
        // A map is never walked: its nodes are made from the outline once.
        entry->fDirection = 1;
        entry->fWalkDone = tova_true;
    }
    return TDOMAttr_BuildMap(thread, entry) == TOVA_E_OK ? map : 0;
}

int32_t TDOMAttr_BuildMap(TJSThread* thread, TDOMBindEntry* map)
{
    if (map->fDirection != 1)
        return TOVA_E_OK;
    // The mark is cleared before the first node is made, so the map is filled from the outline
    // once. A second pass would append each attribute again and undo what scripts had changed in
    // the map.
    map->fDirection = 0;
    const TJSObject element = OwnerOf(map);
    TNetDoc* doc = DocOf(thread, element);
    const tova_pix item = TDOMObj_GetItem(thread->fClass, element);
    // An element without a document or an outline item, one whose item is of neither element type,
    // and one without attributes to iterate all keep an empty map, which is no error.
    if (!doc || !item)
        return TOVA_E_OK;
    TPageOutline* outline = &doc->fOutline;
    const int32_t type = TPageOutline_ItemTypeID(outline, item);
    if (type != TOVA_OUTLINE_TYPEID_ELEMENT && type != TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT)
        return TOVA_E_OK;
    TOutlineAttrIter iter;
    if (!TOutlineAttrIter_Begin(&iter, outline, TPageOutline_AttrListPix(outline, item)))
        return TOVA_E_OK;
    int32_t err = TOVA_E_OK;
    TOutlineAttr* attr;
    const char* value;
    int32_t value_length;
    // The list and the document text stay pinned while the iterator runs.
    while (err == TOVA_E_OK && TOutlineAttrIter_Next(&iter, &attr, &value, &value_length)) {
        const char* name;
        int32_t name_length;
        TMarkupName markup;
        // Lock and unlock both work on this local copy of the name. The text it gives is used up
        // to the unlock below, by which time the new node has its own copy. A name that cannot be
        // locked is skipped before anything else is taken.
        std::memcpy(&markup, &attr->fName, sizeof markup);
        if (!TMarkupName_LockString(&markup, TOVA_MARKUPNAME_ATTR, &name, &name_length))
            continue;
        TFixedString uri, prefix;
        TOutlineAttrIter_Namespace(&iter, &uri, &prefix);
        // An attribute written without a value, such as `checked`, has a nil value here and
        // becomes a node with the empty string.
        const TJSString text = TDOMAttr_ValueString(outline, value ? value : "", value ? value_length : 0);
        TJSObject node = 0;
        // If the value string could not be made, `node` stays 0 and the append below reports the
        // lack of memory. If it was made, the node holds its own reference and this one is dropped
        // whether or not the node came to be.
        if (text) {
            const TURLStringText uri_text(uri), prefix_text(prefix);
            node = NewOwnedNode(thread, map, uri ? uri_text.Text() : nullptr, uri_text.Length(),
                                prefix ? prefix_text.Text() : nullptr, prefix_text.Length(), name, name_length, text);
            TJSString_Release(text, -1);
        }
        TMarkupName_UnlockString(&markup, TOVA_MARKUPNAME_ATTR);
        if (!Append(thread, map, node))
            err = NoMemory(thread);
    }
    // An error leaves the loop through its condition and not by a return, so the iterator is
    // ended, and its pins dropped, on that path too.
    TOutlineAttrIter_End(&iter);
    return err;
}

namespace {

// The context the markup writer passes back, untyped, to WritesOutlineAttr and PutMapOnly. It also
// serves TDOMAttr_CopyMapValues for finding built maps.
struct MarkupOf {
    TJSThread* fThread;
    TNetDoc* fDoc;
};

// The element's map once built, nil before: a map not built yet holds
// nothing the outline does not.
const TDOMBindEntry* BuiltMapOf(const MarkupOf* of, tova_pix item)
{
    // Each step looks up and none creates: an element no script has touched has no object, and
    // making objects and maps for a whole subtree just to write it out would serve nothing.
    TJSThread* thread = of->fThread;
    TDOMBindClass* klass = TDOMBindClass_OfEngine(thread->fClass);
    const TJSObject element = klass ? TDOMBindClass_FindNodeObject(klass, of->fDoc, item, nullptr) : 0;
    const TJSObject map = element ? TDOMAttr_ExistingMap(thread, element) : 0;
    const TDOMBindEntry* entry = map ? MapEntry(thread, map) : nullptr;
    return entry && entry->fDirection != 1 ? entry : nullptr;
}

// Runs `each` (name, value) on the map's nodes of no namespace in their
// order until it answers false; false then.
template <typename Each>
bool EachNodeOfNoNamespace(TJSThread* thread, const TDOMBindEntry* map, Each each)
{
    for (const TDOMListItem* at = map->fFirstItem; at; at = at->fNext) {
        const TDOMBindEntry* node = TDOMAttr_Entry(thread, at->fObj);
        if (node && !node->fKey.fURI && !each(TDOMAttr_FixedText(node->fKey.fLocalName), node->fKey.fValue))
            return false;
    }
    return true;
}

// Whether the outline has the attribute with the node's value as scripts
// read it.
bool OutlineHolds(TPageOutline* outline, tova_pix item, const std::string& name, TJSString value)
{
    // The outline's value goes through the same conversion TDOMAttr_BuildMap uses, so an attribute
    // nobody changed compares equal to its node. An attribute the outline lacks, or a value string
    // that could not be made, counts as not held.
    int32_t offset = 0, length = 0;
    if (!TPageOutline_GetAttribute(outline, item, name.data(), int32_t(name.size()), -1, &offset, &length))
        return false;
    // The content is locked only if there is text to read, and the unlock below repeats that
    // condition so that the two stay paired. The conversion has to run while it is locked, as it
    // reads straight from the content.
    const char* content = length > 0 ? TPageOutline_LockContent(outline) : nullptr;
    const TJSString own = TDOMAttr_ValueString(outline, content ? content + offset : "", content ? length : 0);
    if (length > 0)
        TPageOutline_UnlockContent(outline);
    if (!own)
        return false;
    const char* own_text = TJSList_Lock(own);
    const char* text = TJSList_Lock(value);
    const int32_t n = TJSList_Length(own);
    const bool same = n == TJSList_Length(value) && std::memcmp(own_text, text, size_t(n)) == 0;
    TJSString_Unlock(value);
    TJSString_Unlock(own);
    TJSString_Release(own, -1);
    return same;
}

// Once a script has an element's attributes as nodes, the element's markup
// has those nodes' names and values: the page maker keeps the page's own
// value of an attribute it would not change (a parsed paragraph's title)
// and of one it would not remove. The outline's attribute is written only
// while the map has it with the same value; PutMapOnly writes the others.
tova_bool WritesOutlineAttr(void* context, TPageOutline* outline, tova_pix item, const char* name, int32_t length)
{
    const auto* of = static_cast<const MarkupOf*>(context);
    const TDOMBindEntry* map = BuiltMapOf(of, item);
    // Without a built map the outline is the whole truth, and its attributes are written as they
    // stand.
    if (!map)
        return tova_true;
    // Stays false if the map has no node of that name: a script took the attribute away, and the
    // outline's leftover must not show in the markup.
    bool writes = false;
    EachNodeOfNoNamespace(of->fThread, map, [&](const std::string& own, TJSString value) {
        if (int32_t(own.size()) != length || strncasecmp(own.data(), name, size_t(length)) != 0)
            return true;
        writes = OutlineHolds(outline, item, own, value);
        return false;
    });
    return writes ? tova_true : tova_false;
}

// What a script gave an element and the page maker refused lives in the
// element's map alone: it is part of the element's markup all the same.
tova_bool PutMapOnly(void* context, TPageOutline* outline, tova_pix item, TOutlineAttrSink* sink)
{
    // The counterpart of WritesOutlineAttr: what that one lets through is skipped here, so a name
    // is not written twice. With `title` "a" in the outline and "b" in the map, the outline's is
    // held back there and "b" is put here. A map with "a" leaves it to the outline.
    const auto* of = static_cast<const MarkupOf*>(context);
    const TDOMBindEntry* map = BuiltMapOf(of, item);
    return !map || EachNodeOfNoNamespace(of->fThread, map, [&](const std::string& name, TJSString value) {
        if (OutlineHolds(outline, item, name, value))
            return true;
        // The sink reads the value through the lock, so the unlock waits until the put is over. A
        // put that fails ends the walk and makes the whole callback answer false.
        const tova_bool put = TOutlineAttrSink_Put(sink, name.data(), int32_t(name.size()), TJSList_Lock(value),
                                                   TJSList_Length(value));
        TJSString_Unlock(value);
        return put != 0;
    }) ? tova_true : tova_false;
}

// The copy's attributes follow the source's map: its values of those the
// outline does not hold as they are, and none of those the map lacks. What
// the page maker refuses the copy too goes to the copy's own map.
class MapCopy {
public:
    MapCopy(TJSThread* thread, const TDOMBindEntry* map, TNetDoc* source, tova_pix from, TDOMWindowEntry* window,
            TNetDoc* target, tova_pix to)
        : fThread(thread), fMap(map), fSource(source), fFrom(from), fWindow(window), fTarget(target), fTo(to)
    {
        // The copy's objects made here may set off a collection: the source's
        // map (with its element and nodes) stays while it is read.
        TJSObject_AddGCLock(fThread->fClass, fMap->fObj, 1);
    }
    // Gives back just the locks taken: the copy's exists only if CopyMap made the object, the
    // source map's was taken in the constructor.
    ~MapCopy()
    {
        if (fCopy)
            TJSObject_AddGCLock(fThread->fClass, fCopy, -1);
        TJSObject_AddGCLock(fThread->fClass, fMap->fObj, -1);
    }
    // A copied MapCopy would drop the same locks a second time when it is destroyed.
    MapCopy(const MapCopy&) = delete;
    MapCopy& operator=(const MapCopy&) = delete;
    int32_t Run()
    {
        // First the values that differ from the source's outline, then the removals. Lack of
        // memory alone stops the walk and reaches the caller; a single attribute that is refused
        // does not make the cloning fail.
        int32_t err = TOVA_E_OK;
        EachNodeOfNoNamespace(fThread, fMap, [&](const std::string& name, TJSString value) {
            if (!OutlineHolds(&fSource->fOutline, fFrom, name, value))
                err = Set(name, value);
            return err != TOVA_E_NOMEM;
        });
        for (const std::string& name : err == TOVA_E_OK ? Gone() : std::vector<std::string>{})
            if ((err = Remove(name)) == TOVA_E_NOMEM)
                break;
        return err == TOVA_E_NOMEM ? err : TOVA_E_OK;
    }

private:
    // The source's outline attributes of no namespace its map does not hold.
    std::vector<std::string> Gone() const
    {
        // The names are gathered first and removed after the iterator has ended. The copy may lie
        // in the same document as the source, and removing while iterating would then change the
        // outline that is pinned and being read.
        std::vector<std::string> gone;
        TPageOutline* outline = &fSource->fOutline;
        TOutlineAttrIter iter;
        if (!TOutlineAttrIter_Begin(&iter, outline, TPageOutline_AttrListPix(outline, fFrom)))
            return gone;
        TOutlineAttr* attr;
        const char* value;
        int32_t value_length;
        while (TOutlineAttrIter_Next(&iter, &attr, &value, &value_length)) {
            const char* name;
            int32_t length;
            TMarkupName markup;
            std::memcpy(&markup, &attr->fName, sizeof markup);
            // Attributes with a namespace are left out, as EachNodeOfNoNamespace passes over their
            // nodes too: they would look missing from the map and be removed from the copy.
            if (attr->fNamespace || !TMarkupName_LockString(&markup, TOVA_MARKUPNAME_ATTR, &name, &length))
                continue;
            bool held = false;
            EachNodeOfNoNamespace(fThread, fMap, [&](const std::string& own, TJSString) {
                held = int32_t(own.size()) == length && strncasecmp(own.data(), name, size_t(length)) == 0;
                return !held;
            });
            // The name is copied while it is still locked; the pointer is of no use after the
            // unlock below.
            if (!held)
                gone.emplace_back(name, size_t(length));
            TMarkupName_UnlockString(&markup, TOVA_MARKUPNAME_ATTR);
        }
        TOutlineAttrIter_End(&iter);
        return gone;
    }
    // The copy's map, made with the copy's object on first need; nil short of memory.
    TJSObject CopyMap()
    {
        TJSValue v;
        if (!fCopy) {
            fCopy = TDOMBind_CreateNodeObj(TDOMBindClass_OfEngine(fThread->fClass), fThread, fWindow, fTo, tova_false,
                                           -1, &v);
            if (!fCopy)
                return 0;
            // Nothing else need refer to the new object yet, so it is locked until the destructor
            // runs; a collection set off by the next node could take it otherwise.
            TJSObject_AddGCLock(fThread->fClass, fCopy, 1);
        }
        return TDOMAttr_ElementMap(fThread, fCopy, &v);
    }
    int32_t Set(const std::string& name, TJSString value)
    {
        // The copy's outline is tried first. Only a refusal, TOVA_E_NOTSUPPORTED, sends the value
        // to the copy's map, so most copies need no script object at all.
        const int32_t err = TDOMAttr_StoreInOutline(fTarget, fTo, nullptr, 0, nullptr, 0, name.data(),
                                                    int32_t(name.size()), TJSList_Lock(value), TJSList_Length(value));
        TJSString_Unlock(value);
        if (err != TOVA_E_NOTSUPPORTED)
            return err;
        const TJSObject map = CopyMap();
        // TDOMAttr_SetByName uses up one reference, while `value` still belongs to the source's
        // node. The extra reference pays for that, and it is dropped by hand if there is no map to
        // take it.
        TJSString_Release(value, 1);
        return map ? TDOMAttr_SetByName(fThread, map, name.data(), int32_t(name.size()), value)
                   : (TJSString_Release(value, -1), TOVA_E_NOMEM);
    }
    int32_t Remove(const std::string& name)
    {
        const int32_t err = TNetDoc_RemoveAttribute(fTarget, fTo, nullptr, 0, name.data(), int32_t(name.size()), 0);
        if (err != TOVA_E_NOTSUPPORTED)
            return err;
        const TJSObject map = CopyMap();
        if (!map)
            return TOVA_E_NOMEM;
        TJSObject removed = 0;
        (void)TDOMAttr_RemoveNamedItem(fThread, map, name.data(), int32_t(name.size()), &removed);
        // The removal hands the node over with a lock for its receiver. Nobody wants it here, so
        // the lock is dropped and the node may be collected.
        if (removed)
            TJSObject_AddGCLock(fThread->fClass, removed, -1);
        return TOVA_E_OK;
    }

    TJSThread* fThread;
    const TDOMBindEntry* fMap;
    TNetDoc* fSource;
    tova_pix fFrom;
    TDOMWindowEntry* fWindow;
    TNetDoc* fTarget;
    tova_pix fTo;
    // 0 until an attribute is refused by the copy's outline; from then on the object is locked and
    // used again for later refusals.
    TJSObject fCopy = 0;
};

}  // namespace

// Used after an element has been copied in the outline, to bring over what scripts changed in the
// attribute maps. Elements without a built map need nothing, as the outline copy already has their
// attributes. Without `deep` the first element alone is handled.
int32_t TDOMAttr_CopyMapValues(TJSThread* thread, TNetDoc* source, tova_pix from, TDOMWindowEntry* window,
                               TNetDoc* target, tova_pix to, tova_bool deep)
{
    const MarkupOf of{thread, source};
    TTree* from_tree = &source->fOutline.fTree;
    TTree* to_tree = &target->fOutline.fTree;
    // The copy has the source's shape: the two are walked side by side, and
    // left as they are where they part.
    for (tova_pix at = from, copy = to; at && copy;) {
        if (TPageOutline_ItemTypeID(&source->fOutline, at) != TPageOutline_ItemTypeID(&target->fOutline, copy))
            break;
        if (const TDOMBindEntry* map = BuiltMapOf(&of, at))
            if (MapCopy(thread, map, source, at, window, target, copy).Run() == TOVA_E_NOMEM) {
                TJSThread_SetMemoryError(thread);
                return TOVA_E_NOMEM;
            }
        if (!deep)
            break;
        // The first step goes down from the root and the later ones follow tree order, with the
        // root given as the bound. Both trees must advance by the same rule, or values would land
        // on the wrong element.
        at = at == from ? TTree_FirstChild(from_tree, from) : TTree_NextInOrder(from_tree, at, from);
        copy = copy == to ? TTree_FirstChild(to_tree, to) : TTree_NextInOrder(to_tree, copy, to);
    }
    return TOVA_E_OK;
}

int32_t TDOMAttr_WriteMarkup(TJSThread* thread, TNetDoc* doc, tova_pix item, uint32_t flags, tova_bool xml,
                             TString* out)
{
    // Lives on the stack, which is enough because the writer calls back during the call below.
    // Both callbacks are needed together: one holds back the outline's stale attributes, the other
    // supplies the map's.
    MarkupOf of{thread, doc};
    // A script reads the markup among the texts, in their set.
    const TOutlineWriteExtras extras{PutMapOnly, &of, tova_true, WritesOutlineAttr};
    return TPageOutline_WriteWith(&doc->fOutline, item, tova_pix_nil, flags, xml, &extras, out);
}

TJSObject TDOMAttr_FindByName(TJSThread* thread, TJSObject map, const char* name, int32_t length,
                              TDOMListItem** out_item, TDOMListItem** out_before)
{
    return Find(thread, map, nullptr, 0, false, name, length, out_item, out_before);
}

TJSObject TDOMAttr_FindByNS(TJSThread* thread, TJSObject map, const char* uri, int32_t uri_length,
                            const char* local, int32_t local_length, TDOMListItem** out_item,
                            TDOMListItem** out_before)
{
    return Find(thread, map, uri, uri_length, true, local, local_length, out_item, out_before);
}

// The node is borrowed from the map, with no lock added, unlike the nodes the removals hand out.
TJSObject TDOMAttr_GetNamedItem(TJSThread* thread, TJSObject map, const char* name, int32_t length)
{
    TDOMListItem *item, *before;
    return TDOMAttr_FindByName(thread, map, name, length, &item, &before);
}

TJSObject TDOMAttr_GetNamedItemNS(TJSThread* thread, TJSObject map, TJSString uri, TJSString local)
{
    // Uses up the caller's reference to each string, found or not. A nil URI looks for nodes of no
    // namespace, and a nil local name is searched as the empty text.
    TDOMListItem *item, *before;
    const char* u = uri ? TJSList_Lock(uri) : nullptr;
    const char* l = local ? TJSList_Lock(local) : "";
    const TJSObject found = TDOMAttr_FindByNS(thread, map, u, uri ? TJSList_Length(uri) : 0, l,
                                              local ? TJSList_Length(local) : 0, &item, &before);
    if (uri) {
        TJSString_Unlock(uri);
        TJSString_Release(uri, -1);
    }
    if (local) {
        TJSString_Unlock(local);
        TJSString_Release(local, -1);
    }
    return found;
}

// Uses up one reference to `value` on every path, the refused map included, because the node takes
// its own. It changes the map alone and leaves the outline to the caller.
int32_t TDOMAttr_SetByName(TJSThread* thread, TJSObject map, const char* name, int32_t length, TJSString value)
{
    TDOMListItem *item, *before;
    TDOMBindEntry* entry = MapEntry(thread, map);
    int32_t err = TOVA_E_OK;
    if (!entry) {
        err = TOVA_E_INVAL;
    } else if (const TJSObject found = TDOMAttr_FindByName(thread, map, name, length, &item, &before)) {
        err = TDOMAttr_SetValue(thread, found, value);
    } else if (!Append(thread, entry, NewOwnedNode(thread, entry, nullptr, 0, nullptr, 0, name, length, value))) {
        err = NoMemory(thread);
    }
    TJSString_Release(value, -1);
    return err;
}

int32_t TDOMAttr_SetByNS(TJSThread* thread, TJSObject map, const char* uri, int32_t uri_length, const char* prefix,
                         int32_t prefix_length, const char* local, int32_t local_length, TJSString value)
{
    TDOMListItem *item, *before;
    TDOMBindEntry* entry = MapEntry(thread, map);
    int32_t err = TOVA_E_OK;
    if (!entry) {
        err = TOVA_E_INVAL;
    } else if (const TJSObject found =
                   TDOMAttr_FindByNS(thread, map, uri, uri_length, local, local_length, &item, &before)) {
        TDOMBindEntry* node = TDOMAttr_Entry(thread, found);
        // The new prefix is made before the old one is released, so running out of memory leaves
        // the node as it was. A nil or empty prefix takes the old one away; URI and local name
        // stay, being what the node was found by.
        const TJSFixed next = prefix && prefix_length > 0 ? FixedOf(prefix, prefix_length) : 0;
        if (prefix && prefix_length > 0 && !next) {
            err = NoMemory(thread);
        } else {
            if (node->fKey.fPrefix)
                TJSCore_FixedRelease(node->fKey.fPrefix);
            node->fKey.fPrefix = next;
            err = TDOMAttr_SetValue(thread, found, value);
        }
    } else if (!Append(thread, entry,
                       NewOwnedNode(thread, entry, uri, uri_length, prefix, prefix_length, local, local_length,
                                    value))) {
        err = NoMemory(thread);
    }
    TJSString_Release(value, -1);
    return err;
}

// The node must be free. One already in the map with the same URI and local name is replaced, and
// it comes back in `out_replaced` with a lock the caller must drop. The outline is not written:
// TDOMAttr_WriteBack has to follow, and can, since the node has its owner by then.
int32_t TDOMAttr_SetNamedItem(TJSThread* thread, TJSObject map, TJSObject node, TJSObject* out_replaced)
{
    *out_replaced = 0;
    TDOMBindEntry* entry = MapEntry(thread, map);
    TDOMBindEntry* incoming = TDOMAttr_Entry(thread, node);
    if (!entry || !incoming)
        return TOVA_E_INVAL;
    if (incoming->fKey.fWords[1]) {
        TOVA_ASSERT_MSG(tova_false, "a free attribute node");
        return TOVA_E_INVAL;
    }
    const TJSObject element = OwnerOf(entry);
    if (!DOMIF_IsKindOf(TDOMBindClass_OfEngine(thread->fClass), TDOMObj_GetInterface(thread->fClass, element),
                        TOVA_DOM1_IF_ELEMENT))
        return TOVA_E_INVAL;
    const std::string uri = TDOMAttr_FixedText(incoming->fKey.fURI), local = TDOMAttr_FixedText(incoming->fKey.fLocalName);
    TDOMListItem *item, *before;
    const TJSObject old = TDOMAttr_FindByNS(thread, map, incoming->fKey.fURI ? uri.data() : nullptr,
                                            int32_t(uri.size()), local.data(), int32_t(local.size()), &item, &before);
    incoming->fKey.fWords[1] = uintptr_t(element);
    if (old) {
        // The new node keeps the old one's place.
        Disown(TDOMAttr_Entry(thread, old));
        item->fObj = node;
        *out_replaced = HandOver(thread, old);
        return TOVA_E_OK;
    }
    if (!TDOMList_AppendItem(entry, thread, node)) {
        // The owner was set ahead of the append, so it is cleared again: a node naming an owner
        // whose map lacks it would be refused everywhere as in use.
        incoming->fKey.fWords[1] = 0;
        return NoMemory(thread);
    }
    return TOVA_E_OK;
}

// Matches the very object and not its name, so another node with an equal name is left alone. A
// node that is not in the map gives TOVA_E_OK with `out_removed` at 0, and the caller tells by
// that.
int32_t TDOMAttr_RemoveNamedItemByNode(TJSThread* thread, TJSObject map, TJSObject node, TJSObject* out_removed)
{
    *out_removed = 0;
    TDOMBindEntry* entry = MapEntry(thread, map);
    if (!entry || TDOMAttr_BuildMap(thread, entry) != TOVA_E_OK)
        return entry ? TOVA_E_NOMEM : TOVA_E_INVAL;
    TDOMListItem* before = nullptr;
    for (TDOMListItem* item = entry->fFirstItem; item; before = item, item = item->fNext)
        if (item->fObj == node)
            return RemoveItem(thread, entry, item, before, out_removed);
    return TOVA_E_OK;
}

int32_t TDOMAttr_RemoveNamedItem(TJSThread* thread, TJSObject map, const char* name, int32_t length,
                                 TJSObject* out_removed)
{
    TDOMListItem *item, *before;
    TDOMBindEntry* entry = MapEntry(thread, map);
    if (!entry)
        return TOVA_E_INVAL;
    (void)TDOMAttr_FindByName(thread, map, name, length, &item, &before);
    // A search without a match leaves `item` nil, which RemoveItem takes as nothing to do, so an
    // unknown name is a success with no node.
    return RemoveItem(thread, entry, item, before, out_removed);
}

int32_t TDOMAttr_RemoveNamedItemNS(TJSThread* thread, TJSObject map, const char* uri, int32_t uri_length,
                                   const char* local, int32_t local_length, TJSObject* out_removed)
{
    TDOMListItem *item, *before;
    TDOMBindEntry* entry = MapEntry(thread, map);
    if (!entry)
        return TOVA_E_INVAL;
    (void)TDOMAttr_FindByNS(thread, map, uri, uri_length, local, local_length, &item, &before);
    return RemoveItem(thread, entry, item, before, out_removed);
}

TJSObject TDOMAttr_NodeByName(TJSThread* thread, TJSObject element, const char* name)
{
    TJSValue v;
    const TJSObject map = TDOMAttr_ElementMap(thread, element, &v);
    return map ? TDOMAttr_GetNamedItem(thread, map, name, int32_t(std::strlen(name))) : 0;
}

TJSObject TDOMAttr_NodeByNS(TJSThread* thread, TJSObject element, TJSString uri, TJSString local)
{
    TJSValue v;
    const TJSObject map = TDOMAttr_ElementMap(thread, element, &v);
    if (map)
        return TDOMAttr_GetNamedItemNS(thread, map, uri, local);
    // The lookup would have used up both references, so when it is not reached they are released
    // here; callers can then hand them over in either case.
    if (uri)
        TJSString_Release(uri, -1);
    if (local)
        TJSString_Release(local, -1);
    return 0;
}

int32_t TDOMAttr_SetAttributeNode(TJSThread* thread, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSValue arg;
    TJSBuiltin_Arg(thread, regs, 0, &arg);
    // An argument that is no object, null among them, changes nothing and gives null without an
    // exception.
    if (arg.fKind != JS_PRM_OBJECT)
        return TJSThread_ResultNull(thread) ? 0 : -1;
    TJSClass* engine = thread->fClass;
    TDOMBindClass* klass = TDOMBindClass_OfEngine(engine);
    const TJSObject element = TDOMObj_Self(self);
    const TJSObject node = TJSObject(arg.fWord1);
    const bool element_ok = element && TDOMObj_IsValidDOMObj(engine, element) &&
                            DOMIF_IsKindOf(klass, TDOMObj_GetInterface(engine, element), TOVA_DOM1_IF_ELEMENT);
    TDOMBindEntry* entry = TDOMAttr_Entry(thread, node);
    if (!element_ok || !entry ||
        !DOMIF_IsKindOf(klass, TDOMObj_GetInterface(engine, node), TOVA_DOM1_IF_ATTR)) {
        TJSBuiltin_RaiseNotGeneric(thread, self);
        return -1;
    }
    // A node belongs to one element at a time. If it is on `a` and is set on `b`, the in-use
    // exception is raised; set on `a` again, it passes and is merely written back.
    const TJSObject owner = TJSObject(entry->fKey.fWords[1]);
    if (owner && owner != element) {
        DOM_ThrowDOMException(thread, TOVA_DOM_INUSE_ATTRIBUTE_ERR);
        return -1;
    }
    if (TDOMObj_GetWindowPix(engine, node) != TDOMObj_GetWindowPix(engine, element)) {
        DOM_ThrowDOMException(thread, TOVA_DOM_WRONG_DOCUMENT_ERR);
        return -1;
    }
    TJSValue v;
    const TJSObject map = TDOMAttr_ElementMap(thread, element, &v);
    TJSObject replaced = 0;
    // Set again on its own element it stays where it is.
    int32_t err = !map ? TOVA_E_NOMEM : owner ? TOVA_E_OK : TDOMAttr_SetNamedItem(thread, map, node, &replaced);
    // Has to come after the node is in the map: until then it names no owner, and the write would
    // quietly do nothing.
    if (err == TOVA_E_OK)
        err = TDOMAttr_WriteBack(thread, node);
    // Only lack of memory fails the call. If the outline refuses the attribute, the node stays in
    // the map and the script sees the usual result.
    if (err == TOVA_E_NOMEM) {
        if (replaced)
            TJSObject_AddGCLock(engine, replaced, -1);
        return -1;
    }
    if (!replaced)
        return TJSThread_ResultNull(thread) ? 0 : -1;
    // The result is set while the lock still holds the replaced node; dropped earlier, a
    // collection could take the node before the script has it.
    const bool ok = TJSThread_ResultObject(thread, replaced);
    TJSObject_AddGCLock(engine, replaced, -1);
    return ok ? 0 : -1;
}
