/*
 * Answers script reads and writes of DOM members from three sources: the document outline, lists
 * of bound nodes, and the page inputs and form records. Member lookup by name starts in
 * TDOMUtil_NamedItem, which chooses a rule by the object's interface and mostly ends in a list
 * search. A list is filled on demand: TDOMUtil_ListFill steps TDOMUtil_Traverse until the entry's
 * cursor is done, and the searches then walk the finished chain. Attribute access goes through the
 * element's list of attribute nodes, and the typed accessors convert the node's text to URL,
 * number or boolean. A nil or false answer can mean "not there", "out of memory" or "page input
 * not made yet", so callers look at the thread's memory error before they try anything else.
 */
#include "tova/libwww/dom/tova_dom_values.h"

#include <cstring>

#include "script/tjs_core.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libinet/url/tova_url_string.h"
#include "script/tjs_builtin.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libwww/dom/tova_dom_neighbours.h"
#include "tova/libwww/nsplugin/tova_nsplugin_dom.h"

namespace tova2 {

namespace {

// The position in this array is the list id: MakeListTokens stores it as fID, and
// TDOMUtil_ListToken indexes the rows with it. The order must therefore follow the TOVA_DOM_LIST_
// constants; swapping two names would give each the other's traversal.
constexpr const char* kListNames[TOVA_DOM_LIST_COUNT] = {
    "childNodes", "getElementsByName", "elements", "options", "getElementsByTagName", "all", "attributes",
    "images", "applets", "links", "forms", "anchors", "embeds", "tBodies", "rows", "cells", "index",
    "rowIndex", "sectionRowIndex", "cellIndex", "styleSheets",
};

// Built at compile time, so no start-up step has to run before the first token is used. The name
// length is counted by hand in the loop; "rows", for example, gives a row with n = 4.
constexpr auto MakeListTokens()
{
    struct Table {
        TToken fRows[TOVA_DOM_LIST_COUNT];
    } table{};
    for (int32_t i = 0; i < TOVA_DOM_LIST_COUNT; ++i) {
        int16_t n = 0;
        while (kListNames[i][n])
            ++n;
        table.fRows[i] = TToken{kListNames[i], 0, TOVA_TOKEN_CHAIN_END, int16_t(i), n};
    }
    return table;
}
// The address of a row is the identity of a list kind: list entries keep it in fKey2, and
// TDOMUtil_TraverseModeOf accepts only pointers into this table.
constexpr auto kListTokens = MakeListTokens();

// Folds the ASCII letters a to z alone; any other byte, including those of multibyte text, comes
// back unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Compares by explicit lengths, so neither text needs a closing zero. Attribute names, "true" and
// "post" are matched this way, while attribute values go through the exact comparison in
// AttrEquals.
bool SameNoCase(const char* a, int32_t a_length, const char* b, int32_t b_length)
{
    if (a_length != b_length)
        return false;
    for (int32_t i = 0; i < a_length; ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

int32_t Length(const char* text) { return text ? int32_t(std::strlen(text)) : 0; }

TDOMWindowRecord* WindowOf(TJSThread* state, TJSObject object) { return TDOMObj_GetWindowPix(state->fClass, object); }

TPageOutline* OutlineOf(TJSThread* state, TJSObject object)
{
    TDOMPane* pane = TDOMObj_GetPane(state->fClass, object);
    return pane ? pane->fOutline : nullptr;
}

// The outline item an object stands for: a NODE's item, nil for anything else.
tova_pix NodeItem(TJSThread* state, TJSObject object)
{
    const TDOMEntry* entry = TDOMObj_GetBindPix(state->fClass, object);
    // fKey2 means different things by entry type: an outline item for a node, a token pointer for
    // a list. The type has to be tested before the cast, or a pointer would be taken for an item.
    return entry && entry->fType == TOVA_DOM_BIND_TYPE_NODE ? tova_pix(entry->fKey2) : tova_pix_nil;
}

// Accepts both element records of the outline. A nil item gets kind -1 without a lookup, so
// callers may pass the result of a failed search straight in.
bool IsElement(TPageOutline* outline, tova_pix item)
{
    const int32_t kind = item ? TPageOutline_KindOf(outline, item) : -1;
    return kind == TOVA_OUTLINE_TYPEID_ELEMENT || kind == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

// The attribute's value in the outline's text; false when the element has none.
bool FindAttr(TPageOutline* outline, tova_pix item, const char* name, int32_t* offset, int32_t* length)
{
    int32_t unused_offset = 0, unused_length = 0;
    // Callers that only ask whether the attribute exists pass null for both outputs, as TakesTag
    // does for href. Only offset is tested, so the two pointers must be null together or set
    // together.
    if (!offset) {
        offset = &unused_offset;
        length = &unused_length;
    }
    return TOutlineItem_FindAttr(outline, item, name, Length(name), -1, cTova_LangHTML, offset, length);
}

// Exact, case-sensitive comparison with the attribute as it stands in the outline's text. Lengths
// are compared first, so "ab" does not match "abc" and memcmp stays inside both texts.
bool AttrEquals(TPageOutline* outline, tova_pix item, const char* name, const char* text, int32_t length)
{
    int32_t offset = 0, n = 0;
    if (!FindAttr(outline, item, name, &offset, &n) || n != length)
        return false;
    // A negative offset gives no position in the text buffer. The lengths are already known to be
    // equal here, so such an attribute equals only an empty text.
    if (offset < 0)
        return length == 0;
    const char* buffer = TPageOutline_LockText(outline);
    const bool same = std::memcmp(buffer + offset, text, size_t(length)) == 0;
    TPageOutline_UnlockText(outline);
    return same;
}

// Depth-first successor of `item` within the subtree of `top`.
tova_pix NextInSubtree(TPageOutline* outline, tova_pix top, tova_pix item)
{
    // Pre-order step: first the child, otherwise the next sibling of the item or of the nearest
    // ancestor that has one. With top T holding A and B, and A holding C, repeated calls from T
    // give A, C, B and then nil.
    TTree* tree = &outline->fTree;
    if (const tova_pix child = TTree_FirstChild(tree, item))
        return child;
    // The climb stops at top before asking for top's own sibling; without that test the walk would
    // run on into the rest of the document.
    for (tova_pix p = item; p && p != top; p = TTree_Parent(tree, p))
        if (const tova_pix next = TTree_Next(tree, p))
            return next;
    return tova_pix_nil;
}

// Some lists take more than one tag or need an attribute, so they are decided by token id before
// the general rule. An "a" without href, for instance, is not a link.
bool TakesTag(TPageOutline* outline, tova_pix item, const TDOMEntry* entry)
{
    switch (reinterpret_cast<const TToken*>(entry->fKey2)->fID) {
    case TOVA_DOM_LIST_LINKS:
        return (TDOMUtil_ElementIs(outline, item, "a") || TDOMUtil_ElementIs(outline, item, "area")) &&
               FindAttr(outline, item, "href", nullptr, nullptr);
    case TOVA_DOM_LIST_CELLS:
    case TOVA_DOM_LIST_CELLINDEX: return TDOMUtil_ElementIs(outline, item, "td") || TDOMUtil_ElementIs(outline, item, "th");
    case TOVA_DOM_LIST_APPLETS:
        return TDOMUtil_ElementIs(outline, item, "applet") || TDOMUtil_ElementIs(outline, item, "object");
    default: break;
    }
    // For a list walked by tag, fKey3 is the wanted tag name as a plain C string, and null takes
    // every element. In a complex list the same field is a fixed string instead, which
    // ArgumentText reads.
    const char* kind = reinterpret_cast<const char*>(entry->fKey3);
    return !kind || TDOMUtil_ElementIs(outline, item, kind);
}

bool IsControl(TPageOutline* outline, tova_pix item)
{
    return TDOMUtil_ElementIs(outline, item, "input") || TDOMUtil_ElementIs(outline, item, "select") ||
           TDOMUtil_ElementIs(outline, item, "button") || TDOMUtil_ElementIs(outline, item, "textarea");
}

// A complex list's name argument as text; false when it has none.
bool ArgumentText(const TDOMEntry* entry, char (&buffer)[128], int32_t* length)
{
    // Only a complex list keeps a name argument in fKey3. For another entry type the field may
    // hold something else, so it must not be passed to the fixed-string copy.
    if (entry->fType != TOVA_DOM_BIND_TYPE_COMPLEX_LIST || !entry->fKey3)
        return false;
    *length = TJSCore_FixedCopy(TJSFixed(entry->fKey3), buffer, int32_t(sizeof buffer) - 1);
    // A copy that fills all 127 bytes may have been cut short, so it does not count as an
    // argument. The longest name accepted is 126 bytes.
    return *length < int32_t(sizeof buffer) - 1;
}

bool Matches(TPageOutline* outline, tova_pix item, const TDOMEntry* entry)
{
    // Text and other non-element items drop out here, before any tag or attribute is looked at.
    // Child lists do not pass through this function, which is why they keep such items.
    if (!IsElement(outline, item))
        return false;
    char name[128];
    int32_t length = 0;
    switch (entry->fMode) {
    case TOVA_DOM_TRAVERSE_MODE_TAG: return TakesTag(outline, item, entry);
    case TOVA_DOM_TRAVERSE_MODE_ATTR:
        return ArgumentText(entry, name, &length) && AttrEquals(outline, item, "name", name, length);
    case TOVA_DOM_TRAVERSE_MODE_INPUT:
        // Without a name argument each control counts, as for a form's whole elements list; with
        // one, the control's name attribute must match too. FormNamed relies on the second form to
        // collect the controls of one name.
        return IsControl(outline, item) &&
               (!ArgumentText(entry, name, &length) || AttrEquals(outline, item, "name", name, length));
    case TOVA_DOM_TRAVERSE_MODE_OPTION: return TDOMUtil_ElementIs(outline, item, "option");
    default: return false;
    }
}

// The owner is kept in the entry as a script object and is resolved again through its own binding
// on each call. An owner that is not a node, or has no binding, gives nil, and the traversal then
// finds nothing.
tova_pix OwnerItem(TJSClass* engine, const TDOMEntry* entry)
{
    const TDOMEntry* owner = TDOMObj_GetBindPix(engine, TJSObject(entry->fOwner));
    return owner && owner->fType == TOVA_DOM_BIND_TYPE_NODE ? tova_pix(owner->fKey2) : tova_pix_nil;
}

// Sets out on both paths: the new string, or undefined when it could not be made. Callers can pass
// the result on without clearing it first.
tova_bool SetText(TJSThread* state, TDOMValue* out, const char* text, int32_t length)
{
    const TJSString s = TDOMBind_NewString(state, text, length);
    if (!s) {
        TJSValue_SetUndefined(out);
        return tova_false;
    }
    TJSValue_SetString(out, s, length);
    return tova_true;
}

// The text of a text item as a string value.
tova_bool TextItemValue(TJSThread* state, TPageOutline* outline, tova_pix item, TDOMValue* out)
{
    TOutlineText text;
    // The record is copied out so that the item lock can end before the text buffer is locked and
    // a string is allocated. The pointer from TTree_LockItem is not used after the unlock.
    std::memcpy(&text, TTree_LockItem(&outline->fTree, item), sizeof text);
    TTree_UnlockItem(&outline->fTree, item);
    const char* buffer = TPageOutline_LockText(outline);
    const tova_bool ok = SetText(state, out, buffer + text.fOffset, text.fLength);
    TPageOutline_UnlockText(outline);
    return ok;
}

// A fresh copy of a value's text, nil after the memory error.
TJSString TextOfValue(TJSThread* state, const TDOMValue* value)
{
    // The caller owns the string and must release it or hand it over, as TDOMUtil_AttrText does
    // when it stores the text in the node.
    const TJSString s = TJSValue_ToString(value);
    if (!s)
        TJSThread_SetMemoryError(state);
    return s;
}

// The name as an index: it parses completely as an integer (0x for hexadecimal, 0 for octal).
bool ParseIndex(const char* text, int32_t length, int32_t* out)
{
    // Decides whether a member name means a position: "12" gives 12, "0x1F" gives 31 and "017"
    // gives 15. "08" is refused because 8 is no octal digit, and so is "-1" because a sign is no
    // digit. A refused text is then looked up as a name.
    int32_t radix = 10, i = 0;
    if (length > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        radix = 16;
        i = 2;
    } else if (length > 1 && text[0] == '0') {
        radix = 8;
        i = 1;
    }
    // Only the empty name ends here, since both prefixes are recognised only when more characters
    // follow. "0x" alone falls into the octal case and fails at the x, while "0" alone is decimal
    // zero.
    if (i >= length)
        return false;
    int64_t value = 0;
    for (; i < length; ++i) {
        const char c = text[i];
        const int32_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F'                                ? c - 'A' + 10
                                                                                    : 99;
        if (digit >= radix)
            return false;
        value = value * radix + digit;
        // Checked after each digit, so value is at most 0x7FFFFFFF before the next multiplication
        // and the 64-bit sum cannot overflow. 2147483647 is still an index; 2147483648 is treated
        // as a name.
        if (value > 0x7FFFFFFF)
            return false;
    }
    *out = int32_t(value);
    return true;
}

}  // namespace

// An id outside the table gives null; a valid one gives the same address on each call, as the
// comparison by address requires.
const TToken* TDOMUtil_ListToken(int32_t id)
{
    return id >= 0 && id < TOVA_DOM_LIST_COUNT ? &kListTokens.fRows[id] : nullptr;
}

int32_t TDOMUtil_TraverseModeOf(const TToken* token, tova_bool complex)
{
    // The token is recognised by its address in the table, not by its text. A token from elsewhere
    // with the text "options" still yields -1.
    const int32_t id = token && token >= kListTokens.fRows && token < kListTokens.fRows + TOVA_DOM_LIST_COUNT
                           ? token->fID
                           : -1;
    switch (id) {
    case TOVA_DOM_LIST_CHILDNODES: return TOVA_DOM_TRAVERSE_MODE_CHILD;
    case TOVA_DOM_LIST_GETELEMENTSBYNAME:
        TOVA_ASSERT_MSG(complex, "getElementsByName only as a complex list");
        return TOVA_DOM_TRAVERSE_MODE_ATTR;
    case TOVA_DOM_LIST_ELEMENTS: return TOVA_DOM_TRAVERSE_MODE_INPUT;
    case TOVA_DOM_LIST_OPTIONS: return TOVA_DOM_TRAVERSE_MODE_OPTION;
    case -1: TOVA_ASSERT_MSG(tova_false, "a list token"); return -1;
    // The remaining lists, such as images, links, rows and cells, walk the owner's whole subtree
    // and are told apart in TakesTag.
    default: return TOVA_DOM_TRAVERSE_MODE_TAG;
    }
}

// Nil and non-element items answer false, so callers need no test of their own. The record is
// copied out under the item lock, because the name comparison runs after the unlock.
tova_bool TDOMUtil_ElementIs(TPageOutline* outline, tova_pix item, const char* kind)
{
    if (!IsElement(outline, item))
        return tova_false;
    TOutlineElement element;
    std::memcpy(&element, TTree_LockItem(&outline->fTree, item), sizeof element);
    TTree_UnlockItem(&outline->fTree, item);
    return TAttrName_Matches(&element.fName, kind, Length(kind), -1, cTova_LangHTML);
}

// ---- The plug-in scripting bridge -------------------------------------------------------------------
tova_bool TDOMUtil_IsPlugInElement(TJSThread* state, TJSObject object)
{
    // Two tests are needed: the interface turns away most objects without touching the outline,
    // but the general HTML interface is shared by many tags, so the tag has to be object or embed
    // as well.
    const int32_t type = TDOMObj_GetInterface(state->fClass, object);
    if (type != TOVA_DOM1_HTMLOBJECTELEMENT && type != TOVA_DOM1_HTMLELEMENT)
        return tova_false;
    TPageOutline* outline = OutlineOf(state, object);
    const tova_pix item = NodeItem(state, object);
    return outline && item &&
           (TDOMUtil_ElementIs(outline, item, "object") || TDOMUtil_ElementIs(outline, item, "embed"));
}

// Goes from the script object to its layout box and from there to the instance, through the
// overload that takes the layout tree and the box. Nil comes back when the element is of another
// kind, has no box yet, or its pane has no layout tree.
tova_pix TNSPlugin_ElementInstance(TJSThread* state, TJSObject element)
{
    if (!TDOMUtil_IsPlugInElement(state, element))
        return tova_pix_nil;
    TDOMPane* pane = nullptr;
    const tova_pix box = TDOMObj_GetLayoutItem(state, element, &pane);
    return box && pane && pane->fEditor ? TNSPlugin_ElementInstance(pane->fEditor, box) : tova_pix_nil;
}

void TDOMBind_AttachPlugins(TDOMBindClass* klass, TNSPlugin* registry)
{
    klass->fPlugins = registry;
    // The registry calls back through this pointer; its type selects the overload that takes a
    // thread and an element. With a nil registry the class has no plug-ins, and both
    // TPluginDOM_Get and TPluginDOM_Put answer -1.
    if (registry)
        registry->fElementInstance = TNSPlugin_ElementInstance;
}

// The answer -1 is given here when no registry or no running instance stands behind the element;
// otherwise the code is that of the plug-in module. TDOMUtil_NamedItem decides which codes end its
// lookup.
int32_t TPluginDOM_Get(TDOMBind* bind, TJSThread* state, TJSObject object, TJSFixed name, TDOMValue* result)
{
    TNSPlugin* registry = bind->fClass->fPlugins;
    const tova_pix instance = registry ? TNSPlugin_ElementInstance(state, object) : tova_pix_nil;
    return instance ? TNSPluginDOM_GetElementMember(registry, instance, state, name, result) : -1;
}

int32_t TPluginDOM_Put(TDOMBind* bind, TJSThread* state, TJSObject object, TJSFixed name, const TDOMValue* value,
                       uint32_t* out_kind)
{
    TNSPlugin* registry = bind->fClass->fPlugins;
    const tova_pix instance = registry ? TNSPlugin_ElementInstance(state, object) : tova_pix_nil;
    return instance ? TNSPluginDOM_SetElementMember(registry, instance, state, name, value, out_kind) : -1;
}

// ---- Lists ----------------------------------------------------------------------------------------
tova_pix TDOMUtil_Traverse(TDOMBind* bind, TDOMEntry* entry, TJSThread* state, TPageOutline* outline)
{
    TJSClass* engine = bind->fClass->fEngine;
    const tova_pix top = OwnerItem(engine, entry);
    // One call makes one step. A nil cursor means the walk has not started, and fCursorDone means
    // it has ended. Nil with fCursorDone still 0 is a third state, in which the walk could not go
    // on, and TDOMUtil_ListFill reports that as a failure.
    if (!top || entry->fCursorDone)
        return tova_pix_nil;
    TTree* tree = &outline->fTree;
    if (entry->fMode == TOVA_DOM_TRAVERSE_MODE_OPTION) {
        // The option chain of the select's page input.
        TDOMPane* pane = TDOMObj_GetPane(engine, TJSObject(entry->fOwner));
        // The first step asks for the page input of the select itself, later steps for that of the
        // option the cursor stands on; both lead on through fNextOption. The options thus come in
        // the order of the form's chain, not of the outline.
        TDOMPageInput* from = pane && pane->fInputOf ? pane->fInputOf(pane, entry->fCursor ? entry->fCursor : top)
                                                     : nullptr;
        if (!from) {
            // Before the first option, a missing input means the form is not made yet: the script
            // is asked to break and the cursor stays untouched, so that a later call begins again.
            // Once an option has been reached, a missing input ends the list instead.
            if (!entry->fCursor) {
                tovaDebugPrintfPeer("Outline is ready, but PageForm is not ready\n");
                TJSThread_RequestBreak(state);
                return tova_pix_nil;
            }
            entry->fCursorDone = 1;
            return tova_pix_nil;
        }
        TOVA_ASSERT_MSG(from->fType == (entry->fCursor ? TOVA_PAGEINPUT_OPTION : TOVA_PAGEINPUT_SELECT),
                        "a select, then its options");
        TDOMPageInput* next = from->fNextOption;
        TOVA_ASSERT_MSG(!next || next->fType == TOVA_PAGEINPUT_OPTION, "TOVA_PAGEINPUT_OPTION");
        // At the end the cursor stays on the last option and only fCursorDone records that the
        // walk is over.
        entry->fCursor = next ? next->fItem : entry->fCursor;
        entry->fCursorDone = next ? 0 : 1;
        return next ? next->fItem : tova_pix_nil;
    }
    if (entry->fMode == TOVA_DOM_TRAVERSE_MODE_CHILD) {
        // Children are taken without a filter, so text items appear in childNodes. The cursor
        // becomes nil after the last child, which looks like "not started"; fCursorDone is what
        // keeps the next call from beginning again at the first child.
        const tova_pix next = entry->fCursor ? TTree_Next(tree, entry->fCursor) : TTree_FirstChild(tree, top);
        entry->fCursor = next;
        entry->fCursorDone = next ? 0 : 1;
        return next;
    }
    // Starting from the owner and stepping before the first test leaves the owner itself out of
    // its own list.
    for (tova_pix p = NextInSubtree(outline, top, entry->fCursor ? entry->fCursor : top); p;
         p = NextInSubtree(outline, top, p)) {
        if (Matches(outline, p, entry)) {
            entry->fCursor = p;
            return p;
        }
    }
    entry->fCursorDone = 1;
    return tova_pix_nil;
}

// Adds at the end, which keeps the list in the order of the walk. When memory runs out, the chain
// and the count are left as they were.
tova_bool TDOMUtil_ListAppend(TDOMBind*, TDOMEntry* entry, TJSThread* state, TJSObject object)
{
    auto* item = static_cast<TDOMListItem*>(tova_std_memory_alloc(int32_t(sizeof(TDOMListItem))));
    if (!item) {
        TJSThread_SetMemoryError(state);
        return tova_false;
    }
    *item = TDOMListItem{object, nullptr};
    // Each chain item holds one collector lock on its object, because the chain lies in plain
    // memory. TDOMUtil_RemoveAttr gives the lock back when it unlinks the item.
    TJSObject_AddGCLock(state->fClass, object, 1);
    if (entry->fLast)
        entry->fLast->fNext = item;
    else
        entry->fFirst = item;
    entry->fLast = item;
    ++entry->fLen;
    return tova_true;
}

namespace {

// The attributes of the element, each bound as an attribute node, once.
tova_bool FillAttributes(TDOMBind* bind, TDOMEntry* entry, TJSThread* state, TPageOutline* outline)
{
    const tova_pix item = OwnerItem(state->fClass, entry);
    TAttrListReader reader;
    // An element without an attribute list skips the loop and still reaches the end, where its
    // list is marked as filled and empty. A list without such an owner item does the same.
    if (item && TAttrListReader_Begin(&reader, outline, TPageOutline_AttrListOf(outline, item))) {
        const TAttrName* name = nullptr;
        const char* value = nullptr;
        int32_t length = 0;
        bool ok = true;
        while (ok && TAttrListReader_Next(&reader, &name, &value, &length)) {
            const char* text = nullptr;
            int32_t text_length = 0;
            // A name whose text cannot be locked is passed over, and the remaining attributes are
            // still bound.
            if (!TAttrName_LockText(name, &text, &text_length))
                continue;
            TDOMValue made;
            const TJSObject node = TDOMBind_NewAttrNodeObj(bind, state, WindowOf(state, TJSObject(entry->fOwner)),
                                                           item, text, text_length, value, length, 0, &made);
            // The name's text has to stay locked until the node has been made from it.
            TAttrName_UnlockText(name);
            // A failure is carried in ok instead of returning at once, so that the reader is
            // closed on that path too.
            ok = node && TDOMUtil_ListAppend(bind, entry, state, node);
        }
        TAttrListReader_End(&reader);
        if (!ok)
            return tova_false;
    }
    // From here on the chain is the authority for this element's attributes: with both marks set
    // this way, TDOMUtil_ListFill returns at once, so nodes that a script adds or removes are not
    // overwritten from the outline.
    entry->fAttrsPending = 0;
    entry->fCursorDone = 1;
    return tova_true;
}

}  // namespace

// Can be called before every search, since a finished list returns at once. The cursor lives in
// the entry, so a fill that stopped for a missing page form goes on from where it stood. While
// fCursorDone is set the outline is not read again.
tova_bool TDOMUtil_ListFill(TDOMBind* bind, TDOMEntry* entry, TJSThread* state)
{
    const TJSObject owner = TJSObject(entry->fOwner);
    TPageOutline* outline = OutlineOf(state, owner);
    // Without a document the list counts as filled and is simply empty, which is not an error.
    if (!outline)
        return tova_true;
    if (entry->fAttrsPending)
        return FillAttributes(bind, entry, state, outline);
    while (!entry->fCursorDone) {
        const tova_pix item = TDOMUtil_Traverse(bind, entry, state, outline);
        if (!item && !entry->fCursorDone)
            return tova_false;  // waits for the page's form
        if (!item)
            break;
        const TJSObject node = TDOMBind_NewNodeObj(bind, state, WindowOf(state, owner), item, 0, -1, nullptr);
        if (!node || !TDOMUtil_ListAppend(bind, entry, state, node))
            return tova_false;
    }
    return tova_true;
}

// Fills the list first and then searches it in one pass. The index is input for the NTH mode and
// output for a hit, so callers that need their own value pass a copy. A return of 0 also covers a
// failed fill, which the thread's memory error tells apart.
TJSObject TDOMUtil_ListSearch(TDOMBind* bind, TJSThread* state, TJSObject list, int32_t mode, int32_t* index,
                              const char* text, int32_t length, TJSObject wanted)
{
    TDOMEntry* entry = TDOMObj_GetBindPix(state->fClass, list);
    const bool is_list = entry && (entry->fType == TOVA_DOM_BIND_TYPE_SIMPLE_LIST ||
                                   entry->fType == TOVA_DOM_BIND_TYPE_COMPLEX_LIST);
    TOVA_ASSERT_MSG(is_list, "a list entry");
    TPageOutline* outline = is_list ? OutlineOf(state, list) : nullptr;
    if (!outline || !TDOMUtil_ListFill(bind, entry, state))
        return 0;
    // The count is delivered through index and the return value is 0 by design, so a caller must
    // not take that 0 for a failure. If the fill fails, index keeps what the caller put there.
    if (mode == TOVA_DOM_SEARCH_MODE_LENGTH) {
        *index = entry->fLen;
        return 0;
    }
    int32_t position = 0;
    for (const TDOMListItem* item = entry->fFirst; item; item = item->fNext, ++position) {
        bool found = false;
        switch (mode) {
        // A negative or too large index equals no position and needs no range check: with three
        // items the positions are 0 to 2, and index 3 ends the loop without a hit.
        case TOVA_DOM_SEARCH_MODE_NTH: found = position == *index; break;
        case TOVA_DOM_SEARCH_MODE_OBJ: found = item->fObject == wanted; break;
        case TOVA_DOM_SEARCH_MODE_ID:
        case TOVA_DOM_SEARCH_MODE_NAME:
            // Id and name are compared with the attribute text in the outline, case-sensitively;
            // the attribute nodes are not asked.
            found = AttrEquals(outline, NodeItem(state, item->fObject), mode == TOVA_DOM_SEARCH_MODE_ID ? "id" : "name",
                               text, length);
            break;
        default: break;
        }
        if (found) {
            *index = position;
            return item->fObject;
        }
    }
    return 0;
}

TJSObject TDOMUtil_FindElement(TDOMBind* bind, TJSThread* state, TJSObject object, int32_t mode, const char* name,
                               const char* value, int32_t value_length, TDOMValue* result)
{
    TPageOutline* outline = OutlineOf(state, object);
    const tova_pix root = outline ? outline->fTree.fRootPix : tova_pix_nil;
    // Takes the first match in document order, starting below the root. The mode decides which
    // texts matter: by id the name is ignored, by attribute both are used, and by tag the value is
    // ignored.
    for (tova_pix p = root ? NextInSubtree(outline, root, root) : tova_pix_nil; p; p = NextInSubtree(outline, root, p)) {
        if (!IsElement(outline, p))
            continue;
        const bool match = mode == TOVA_DOM_TRAVERSE_MODE_ID     ? AttrEquals(outline, p, "id", value, value_length)
                           : mode == TOVA_DOM_TRAVERSE_MODE_ATTR ? AttrEquals(outline, p, name, value, value_length)
                           : mode == TOVA_DOM_TRAVERSE_MODE_TAG  ? TDOMUtil_ElementIs(outline, p, name)
                                                                 : false;
        if (match)
            return TDOMBind_NewNodeObj(bind, state, WindowOf(state, object), p, 0, -1, result);
    }
    // A search without a hit leaves a proper script null in result, so getters can return it
    // directly.
    TJSValue_SetNull(result);
    return 0;
}

// ---- Attributes -----------------------------------------------------------------------------------
TJSObject TDOMUtil_AttrList(TDOMBind* bind, TJSThread* state, TJSObject element, int32_t mode, int32_t* index,
                            const char* name, int32_t length)
{
    TDOMValue made;
    const TJSObject list = TDOMBind_GetAttributesList(bind, state, element, 0, &made);
    if (!list)
        return 0;
    // Position and length need nothing special and use the general search. A name cannot, because
    // the general search looks at the name attribute of elements, while an attribute node has its
    // own name in fKey3; names also match here without regard to case.
    if (mode != TOVA_DOM_SEARCH_MODE_NAME)
        return TDOMUtil_ListSearch(bind, state, list, mode, index, nullptr, 0, 0);
    TDOMEntry* entry = TDOMObj_GetBindPix(state->fClass, list);
    if (!TDOMUtil_ListFill(bind, entry, state))
        return 0;
    int32_t position = 0;
    for (const TDOMListItem* item = entry->fFirst; item; item = item->fNext, ++position) {
        const TJSString node_name = TJSString(TDOMObj_GetBindPix(state->fClass, item->fObject)->fKey3);
        const bool same = SameNoCase(TJSList_Lock(node_name), TJSList_Length(node_name), name, length);
        TJSString_Unlock(node_name);
        if (same) {
            *index = position;
            return item->fObject;
        }
    }
    return 0;
}

// Nil means either that the element lacks the attribute or that memory ran out; callers check
// TJSThread_HasMemoryError before they treat it as missing.
TJSObject TDOMUtil_AttrNode(TDOMBind* bind, TJSThread* state, TJSObject element, const char* name, int32_t length)
{
    int32_t index = 0;
    return TDOMUtil_AttrList(bind, state, element, TOVA_DOM_SEARCH_MODE_NAME, &index, name, length);
}

tova_bool TDOMUtil_AttrText(TDOMBind*, TJSThread* state, TJSObject attr, TDOMValue* value, tova_bool get,
                            tova_bool capitalize)
{
    TDOMEntry* entry = TDOMObj_GetBindPix(state->fClass, attr);
    if (!entry || entry->fType != TOVA_DOM_BIND_TYPE_ATTR_NODE)
        return tova_false;
    if (get) {
        const int32_t n = TJSList_Length(entry->fValue);
        // The reader gets a copy, so capitalising the first letter below does not change the value
        // kept in the node.
        const TJSString copy = TJSString_Copy(entry->fValue);
        if (!copy) {
            TJSThread_SetMemoryError(state);
            TJSValue_SetUndefined(value);
            return tova_false;
        }
        // Turns a stored "left" into "Left" for members whose values are reported that way. The
        // length test keeps an empty value from being edited at position 0.
        if (capitalize && n > 0) {
            TJSStringCursor cursor;
            TJSString_BeginEdit(copy, &cursor);
            cursor.fText[0] = Upper(cursor.fText[0]);
            TJSString_EndEdit(copy, &cursor);
        }
        TJSValue_SetString(value, copy, n);
        return tova_true;
    }
    const TJSString text = TextOfValue(state, value);
    if (!text)
        return tova_false;
    // The new text exists before the old one is released, so a failed conversion leaves the node
    // with its former value. The node takes over the reference that TextOfValue returned.
    TJSString_Release(entry->fValue, -1);
    entry->fValue = text;
    return tova_true;
}

tova_bool TDOMUtil_GetSetAttribute(TDOMBind* bind, TJSThread* state, TJSObject element, const char* name,
                                   TDOMValue* value, tova_bool get, tova_bool capitalize)
{
    TJSObject node = TDOMUtil_AttrNode(bind, state, element, name, Length(name));
    // A nil node is ambiguous, so the memory error must be ruled out first; otherwise a failed
    // lookup would be answered as an empty attribute, or a second node would be made for the same
    // name.
    if (TJSThread_HasMemoryError(state))
        return tova_false;
    if (get) {
        if (node)
            return TDOMUtil_AttrText(bind, state, node, value, tova_true, capitalize);
        // A missing attribute reads as the empty string and counts as success. The typed getters
        // build on this: a missing number becomes 0 and a missing boolean false. The string shares
        // bind->fEmpty and takes its own reference.
        TJSValue_SetString(value, TJSString_Retain(bind->fEmpty), 0);
        return tova_true;
    }
    if (!node) {
        TDOMValue list;
        if (!TDOMBind_GetAttributesList(bind, state, element, 0, &list))
            return tova_false;
        // A fresh node keeps a key of its own until its value is set.
        node = TDOMBind_NewAttrNodeObj(bind, state, WindowOf(state, element), NodeItem(state, element), name,
                                       Length(name), nullptr, 0, intptr_t(bind->fEntries + 1), nullptr);
        // A new node has to be put into the element's attribute list, since that list is where the
        // next read looks for it. The list object is taken from the value that
        // TDOMBind_GetAttributesList filled in.
        if (!node || !TDOMUtil_ListAppend(bind, TDOMObj_GetBindPix(state->fClass, TJSObject(list.fWord1)), state, node))
            return tova_false;
    }
    return TDOMUtil_AttrText(bind, state, node, value, tova_false, tova_false);
}

namespace {

// The browser's scheme class; without one the built-in schemes.
const URLSchemeInfo* SchemesOf(const TDOMBind* bind)
{
    static const URLSchemeInfo kBuiltIn{nullptr, tova_pix_nil, 0, 0};
    // The fallback is one static record without entries, so its address stays valid for each
    // caller.
    return bind->fClass->fSchemes ? bind->fClass->fSchemes : &kBuiltIn;
}

}  // namespace

tova_bool TDOMUtil_GetSetAttrURL(TDOMBind* bind, TJSThread* state, TJSObject element, const char* name,
                                 TDOMValue* value, tova_bool get)
{
    // Writing stores the text as given; relative URLs are resolved only when read. A later read
    // therefore uses the pane's base at that time.
    if (!get)
        return TDOMUtil_GetSetAttribute(bind, state, element, name, value, tova_false, tova_false);
    TDOMValue text;
    if (!TDOMUtil_GetSetAttribute(bind, state, element, name, &text, tova_true, tova_false))
        return tova_false;
    TDOMPane* pane = TDOMObj_GetPane(state->fClass, element);
    // An explicit base wins over the pane's own URL. With neither, the resolver gets a nil base
    // and has to manage with the attribute text alone.
    const char* base = pane ? (pane->fBase ? pane->fBase : pane->fURL) : nullptr;
    const TURLString base_url = base ? FixedString_NewCS(base) : tova_handle_nil;
    TURLString resolved = tova_handle_nil;
    const TJSString s = TJSString(text.fWord1);
    const char* bytes = TJSList_Lock(s);
    // A base that exists but could not be copied is turned into the out-of-memory code, so it
    // shares the clean-up and the error exit below instead of being resolved as if there were no
    // base.
    const int32_t result = base && !base_url ? TOVA_E_NOMEM
                                             : URLString_MakeAbsoluteURL(base_url, bytes, TJSList_Length(s), SchemesOf(bind),
                                                                         &resolved, nullptr);
    TJSString_Unlock(s);
    TJSValue_Release(&text);
    if (base_url)
        TFixedString_Delete(base_url);
    if (result == TOVA_E_NOMEM) {
        TJSThread_SetMemoryError(state);
        TJSValue_SetUndefined(value);
        return tova_false;
    }
    // A text that cannot be made into an absolute URL reads as the empty string without an error.
    // Only lack of memory makes the read fail.
    if (result != TOVA_E_OK) {
        TJSValue_SetString(value, TJSString_Retain(bind->fEmpty), 0);
        return tova_true;
    }
    const int32_t n = TFixedString_Length(resolved);
    char* copy = static_cast<char*>(tova_std_memory_alloc(n + 1));
    tova_bool ok = tova_false;
    if (copy) {
        tova_format_fixed_string(copy, resolved);
        ok = SetText(state, value, copy, n);
        tova_std_memory_free(copy);
    } else {
        TJSThread_SetMemoryError(state);
        TJSValue_SetUndefined(value);
    }
    TFixedString_Delete(resolved);
    return ok;
}

tova_bool TDOMUtil_GetSetAttrLong(TDOMBind* bind, TJSThread* state, TJSObject element, const char* name,
                                  TDOMValue* value, tova_bool get)
{
    if (!get)
        return TDOMUtil_GetSetAttribute(bind, state, element, name, value, tova_false, tova_false);
    TDOMValue text;
    // Reads an optional sign and the leading digits and ignores the rest: "12px" gives 12, "-5"
    // gives -5, and both "" and "abc" give 0. Only a failed read of the attribute yields -1.
    if (!TDOMUtil_GetSetAttribute(bind, state, element, name, &text, tova_true, tova_false)) {
        TJSValue_SetInt(value, -1);
        return tova_false;
    }
    const TJSString s = TJSString(text.fWord1);
    const char* bytes = TJSList_Lock(s);
    const int32_t n = TJSList_Length(s);
    int32_t i = 0;
    const bool negative = n > 0 && bytes[0] == '-';
    if (negative || (n > 0 && bytes[0] == '+'))
        i = 1;
    int64_t number = 0;
    // Once the number reaches 0x80000000, further digits are skipped, so even a very long text
    // cannot overflow the 64-bit value. The clamp below then makes "99999999999" into 2147483647,
    // and with a minus sign into -2147483647.
    for (; i < n && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        number = number < 0x80000000LL ? number * 10 + (bytes[i] - '0') : number;
    TJSString_Unlock(s);
    TJSValue_Release(&text);
    number = number > 0x7FFFFFFF ? 0x7FFFFFFF : number;
    TJSValue_SetInt(value, int32_t(negative ? -number : number));
    return tova_true;
}

tova_bool TDOMUtil_GetSetAttrBool(TDOMBind* bind, TJSThread* state, TJSObject element, const char* name,
                                  TDOMValue* value, tova_bool get)
{
    if (!get) {
        TDOMValue text;
        // The value is reduced to a boolean first, so that the attribute receives the text of a
        // boolean whatever the script assigned. The temporary holds no string and needs no
        // release.
        TJSValue_SetBool(&text, TJSValue_ToBoolean(value));
        return TDOMUtil_GetSetAttribute(bind, state, element, name, &text, tova_false, tova_false);
    }
    TDOMValue text;
    if (!TDOMUtil_GetSetAttribute(bind, state, element, name, &text, tova_true, tova_false))
        return tova_false;
    const TJSString s = TJSString(text.fWord1);
    // Only the word "true", in any case, reads as true. A missing attribute arrives here as the
    // empty string and so reads as false.
    const bool on = SameNoCase(TJSList_Lock(s), TJSList_Length(s), "true", 4);
    TJSString_Unlock(s);
    TJSValue_Release(&text);
    TJSValue_SetBool(value, on);
    return tova_true;
}

// For attributes whose mere presence means true; the value is not looked at. This differs from
// TDOMUtil_GetSetAttrBool, where the text decides and "false" can be stored.
tova_bool TDOMUtil_GetSetAttrPresent(TDOMBind* bind, TJSThread* state, TJSObject element, const char* name,
                                     TDOMValue* value, tova_bool get)
{
    const TJSObject node = TDOMUtil_AttrNode(bind, state, element, name, Length(name));
    if (TJSThread_HasMemoryError(state))
        return tova_false;
    if (get) {
        TJSValue_SetBool(value, node != 0);
        return tova_true;
    }
    if (!TJSValue_ToBoolean(value)) {
        TDOMValue list;
        // Writing false removes the node from the list rather than storing a text, since any text
        // would still count as present. Removing an attribute that is not there succeeds without
        // effect.
        if (node && TDOMBind_GetAttributesList(bind, state, element, 0, &list))
            TDOMUtil_RemoveAttr(bind, state, TJSObject(list.fWord1), TOVA_DOM_SEARCH_MODE_NAME, 0, name, Length(name));
        return tova_true;
    }
    // An attribute that is already present keeps its value; only a missing one is created, with an
    // empty text.
    if (node)
        return tova_true;
    TDOMValue empty;
    TJSValue_SetString(&empty, TJSString_Retain(bind->fEmpty), 0);
    const tova_bool ok = TDOMUtil_GetSetAttribute(bind, state, element, name, &empty, tova_false, tova_false);
    TJSValue_Release(&empty);
    return ok;
}

tova_bool TDOMUtil_RemoveAttr(TDOMBind* bind, TJSThread* state, TJSObject attributes, int32_t mode, int32_t index,
                              const char* name, int32_t length)
{
    TDOMEntry* entry = TDOMObj_GetBindPix(state->fClass, attributes);
    if (!entry || !TDOMUtil_ListFill(bind, entry, state))
        return tova_false;
    TDOMListItem** link = &entry->fFirst;
    TDOMListItem* previous = nullptr;
    // link points at the pointer that leads to the current item, so the first item is unlinked by
    // the same assignment as any other. previous is needed only for fLast: removing the last of A,
    // B, C makes B the last, and removing a sole item makes fLast null.
    for (int32_t position = 0; *link; previous = *link, link = &(*link)->fNext, ++position) {
        TDOMListItem* item = *link;
        bool found = mode == TOVA_DOM_SEARCH_MODE_NTH && position == index;
        if (mode == TOVA_DOM_SEARCH_MODE_NAME) {
            const TJSString node_name = TJSString(TDOMObj_GetBindPix(state->fClass, item->fObject)->fKey3);
            found = SameNoCase(TJSList_Lock(node_name), TJSList_Length(node_name), name, length);
            TJSString_Unlock(node_name);
        }
        if (!found)
            continue;
        *link = item->fNext;
        if (entry->fLast == item)
            entry->fLast = previous;
        --entry->fLen;
        // The lock is given back before the chain item is freed, because the object is read from
        // that item. Afterwards the node lives only as long as something else holds it.
        TJSObject_AddGCLock(state->fClass, item->fObject, -1);
        tova_std_memory_free(item);
        return tova_true;
    }
    return tova_false;
}

// ---- The form-control bridge ----------------------------------------------------------------------
namespace {

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

void CopyText(char (&out)[TOVA_PAGEINPUT_TEXT_MAX], const TDOMValue* value, TJSThread* state, bool* ok)
{
    // On failure the target text stays as it was and ok becomes false. A success does not set ok,
    // so the caller has to start with true.
    const TJSString s = TextOfValue(state, value);
    if (!s) {
        *ok = false;
        return;
    }
    // The field has 64 bytes with the closing zero, so a longer text is cut to its first 63 bytes.
    const int32_t n = TJSList_Length(s) < TOVA_PAGEINPUT_TEXT_MAX - 1 ? TJSList_Length(s) : TOVA_PAGEINPUT_TEXT_MAX - 1;
    std::memcpy(out, TJSList_Lock(s), size_t(n));
    out[n] = 0;
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
}

// The text of an option: its value attribute, else its first text (as_value); or its text alone.
tova_bool OptionText(TPageOutline* outline, TDOMPageInput* option, bool as_value, TJSThread* state, TDOMValue* out)
{
    int32_t offset = 0, length = 0;
    // As a value, the attribute wins even when it is empty; the visible text serves only when the
    // attribute is missing. So an option with value "7" and text "Seven" yields "7", and without
    // the attribute "Seven".
    if (as_value && FindAttr(outline, option->fItem, "value", &offset, &length)) {
        const char* buffer = TPageOutline_LockText(outline);
        const tova_bool ok = SetText(state, out, offset >= 0 ? buffer + offset : "", length);
        TPageOutline_UnlockText(outline);
        return ok;
    }
    const tova_pix child = TTree_FirstChild(&outline->fTree, option->fItem);
    // Only a first child that is a text item supplies the text. An empty option, or one that
    // starts with another kind of item, gives the empty string.
    if (!child || TPageOutline_KindOf(outline, child) != TOVA_OUTLINE_TYPEID_TEXT)
        return SetText(state, out, "", 0);
    return TextItemValue(state, outline, child, out);
}

// These types keep their current text in fText. The value of the others, such as a checkbox or a
// submit button, is read from the markup.
bool TextLike(int32_t type)
{
    return type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_TEXTAREA ||
           type == TOVA_PAGEINPUT_FILE;
}


// The page input of the control; nil (with would-block) while it is not made.
TDOMPageInput* InputOfObject(TJSThread* state, TJSObject object)
{
    TDOMPane* pane = TDOMObj_GetPane(state->fClass, object);
    const tova_pix item = NodeItem(state, object);
    TDOMPageInput* input = pane && pane->fOutline && item && pane->fInputOf ? pane->fInputOf(pane, item) : nullptr;
    if (!input) {
        tovaDebugPrintfPeer("Depot pix of Document tree input element is nil!\n");
        // The break request is what separates "not made yet" from a real failure. Callers then
        // just return false and leave their outputs alone.
        TJSThread_RequestBreak(state);
    }
    return input;
}

}  // namespace

tova_bool TDOMUtil_InputState(TDOMBind*, TJSThread* state, TJSObject object, const char* token, TDOMValue* value,
                              tova_bool get)
{
    TDOMPageInput* input = InputOfObject(state, object);
    if (!input)
        return tova_false;
    int32_t bit = -1;
    // The same script name leads to two different states: 8 for an option, 7 for any other
    // control.
    if (Is(token, "disabled"))
        bit = input->fType == TOVA_PAGEINPUT_OPTION ? TOVA_PAGEINPUT_STATE_OPTION_DISABLED : TOVA_PAGEINPUT_STATE_DISABLED;
    else if (Is(token, "readOnly"))
        bit = TOVA_PAGEINPUT_STATE_READONLY;
    if (bit >= 0) {
        // The state number is the bit position: read-only is state 10, so setting it ors in 1 <<
        // 10 = 1024, and reading shifts right by 10 and keeps the lowest bit. Other states in the
        // word stay untouched.
        if (get)
            TJSValue_SetBool(value, (input->fStates >> bit) & 1);
        else if (TJSValue_ToBoolean(value))
            input->fStates |= 1u << bit;
        else
            input->fStates &= ~(1u << bit);
        return tova_true;
    }
    if (Is(token, "maxLength")) {
        if (get)
            TJSValue_SetInt(value, input->fMaxLength);
        else
            input->fMaxLength = TJSValue_ToInt32(value, state->fContext);
        return tova_true;
    }
    // This is an action rather than a property: each call counts one selection, and neither value
    // nor get is looked at.
    if (Is(token, "select")) {
        ++input->fTextSelections;
        return tova_true;
    }
    TOVA_ASSERT_MSG(tova_false, "a control state");
    return tova_false;
}

tova_bool TDOMUtil_InputDefaultText(TDOMBind*, TJSThread* state, TJSObject object, TDOMValue* value, tova_bool get)
{
    TDOMPageInput* input = InputOfObject(state, object);
    if (!input)
        return tova_false;
    if (get)
        return SetText(state, value, input->fDefault, Length(input->fDefault));
    bool ok = true;
    CopyText(input->fDefault, value, state, &ok);
    return ok;
}

tova_bool TDOMUtil_FormSetting(TDOMBind* bind, TJSThread* state, TJSObject form, const char* token, TDOMValue* value,
                               tova_bool get)
{
    TDOMPane* pane = TDOMObj_GetPane(state->fClass, form);
    const tova_pix item = NodeItem(state, form);
    TDOMPageForm* record = pane && item && pane->fFormOf ? pane->fFormOf(pane, item) : nullptr;
    // A form without a record answers false and, unlike a missing page input, does not ask the
    // script to break.
    if (!record)
        return tova_false;
    if (Is(token, "method")) {
        // The method is kept twice, as attribute text for reading back and as a number in the form
        // record. A read is finished after this call; only a successful write goes on to update
        // the record.
        if (!TDOMUtil_GetSetAttribute(bind, state, form, "method", value, get, tova_false) || get)
            return !TJSThread_HasMemoryError(state);
        const TJSString text = TextOfValue(state, value);
        if (!text)
            return tova_false;
        // Only "post", in any case, selects POST. Every other text, the empty one included,
        // selects GET, so the record holds no third value.
        record->fMethod = SameNoCase(TJSList_Lock(text), TJSList_Length(text), "post", 4) ? TOVA_PAGEFORM_METHOD_POST
                                                                                         : TOVA_PAGEFORM_METHOD_GET;
        TJSString_Unlock(text);
        TJSString_Release(text, -1);
        return tova_true;
    }
    // Action and target live in the form record alone, not in the attribute list. The reference
    // lets one read and one write serve both fields, and CopyText limits them to 63 bytes.
    char (&field)[TOVA_PAGEINPUT_TEXT_MAX] = Is(token, "action") ? record->fAction : record->fTarget;
    TOVA_ASSERT_MSG(Is(token, "action") || Is(token, "target"), "action, target or method");
    if (get)
        return SetText(state, value, field, Length(field));
    bool ok = true;
    CopyText(field, value, state, &ok);
    return ok;
}

tova_bool TDOMUtil_InputValue(TDOMBind*, TJSThread* state, TJSObject object, int32_t, const char* token,
                              TDOMValue* value, tova_bool get)
{
    TDOMPane* pane = TDOMObj_GetPane(state->fClass, object);
    TPageOutline* outline = pane ? pane->fOutline : nullptr;
    const tova_pix item = NodeItem(state, object);
    TDOMPageInput* input = InputOfObject(state, object);
    if (!input)
        return tova_false;
    const int32_t type = input->fType;
    const bool checkable = type == TOVA_PAGEINPUT_CHECKBOX || type == TOVA_PAGEINPUT_RADIO;
    const bool is_default = Is(token, "defaultChecked") || Is(token, "defaultSelected") || Is(token, "defaultValue");
    if (get) {
        // What a token means depends on the control type: "checked" belongs to checkboxes and
        // radios, "selected" to options, and both read the same field. A combination not handled
        // here falls through to the value attribute at the end.
        if ((checkable && Is(token, "checked")) || (type == TOVA_PAGEINPUT_OPTION && Is(token, "selected"))) {
            TJSValue_SetBool(value, input->fChecked);
            return tova_true;
        }
        if (Is(token, "defaultChecked") || Is(token, "defaultSelected")) {
            TJSValue_SetBool(value, input->fDefaultChecked);
            return tova_true;
        }
        if (Is(token, "defaultValue"))
            return SetText(state, value, input->fDefault, Length(input->fDefault));
        if (type == TOVA_PAGEINPUT_SELECT && (Is(token, "selectedIndex") || Is(token, "value"))) {
            int32_t index = 0;
            // The first selected option in the chain decides: with the states off, on, on the
            // index is 1. When none is selected, selectedIndex is -1 and value is the empty
            // string.
            for (TDOMPageInput* o = input->fNextOption; o; o = o->fNextOption, ++index)
                if (o->fChecked)
                    return Is(token, "value") ? OptionText(outline, o, true, state, value)
                                              : (TJSValue_SetInt(value, index), tova_true);
            if (Is(token, "value"))
                return SetText(state, value, "", 0);
            TJSValue_SetInt(value, -1);
            return tova_true;
        }
        if (Is(token, "value") && TextLike(type))
            return SetText(state, value, input->fText, Length(input->fText));
        int32_t offset = 0, length = 0;
        // The remaining controls have no current text of their own, so their value is what the
        // markup says, or empty without the attribute.
        if (!FindAttr(outline, item, "value", &offset, &length) || offset < 0)
            return SetText(state, value, "", 0);
        const char* buffer = TPageOutline_LockText(outline);
        const tova_bool ok = SetText(state, value, buffer + offset, length);
        TPageOutline_UnlockText(outline);
        return ok;
    }
    // Defaults have a mode of their own, which is tested first. Only a current write to a textarea
    // depends on the pane's setting: 13 with it and 5 without. The mode is noted on the control,
    // and a select passes it on to each of its options.
    const int32_t mode = is_default ? TOVA_PAGEINPUT_MODE_DEFAULT
                         : type == TOVA_PAGEINPUT_TEXTAREA && pane->fTextareaSetting ? TOVA_PAGEINPUT_MODE_CURRENT_SETTING
                                                                                      : TOVA_PAGEINPUT_MODE_CURRENT;
    input->fLastMode = mode;
    bool ok = true;
    if (checkable && (Is(token, "checked") || Is(token, "defaultChecked"))) {
        const bool on = TJSValue_ToBoolean(value);
        if (Is(token, "defaultChecked"))
            input->fDefaultChecked = on;
        else if (on && type == TOVA_PAGEINPUT_RADIO)
            TDOMPageInput_SelectRadio(pane, input);
        else
            input->fChecked = on;
    } else if (type == TOVA_PAGEINPUT_SELECT && (Is(token, "selectedIndex") || Is(token, "value"))) {
        const bool by_index = Is(token, "selectedIndex");
        const int32_t number = by_index ? TJSValue_ToInt32(value, state->fContext) : -1;
        const TJSString wanted = by_index ? 0 : TextOfValue(state, value);
        // Leaves before any option is touched, so lack of memory does not change the selection.
        if (!by_index && !wanted)
            return tova_false;
        int32_t index = 0;
        for (TDOMPageInput* o = input->fNextOption; o; o = o->fNextOption, ++index) {
            if (by_index) {
                // Each option is written, not just the chosen one, which clears the former
                // selection. With three options, index 1 gives off, on, off, and an index such as
                // -1 or 3 leaves all of them off.
                o->fChecked = index == number;
            } else {
                const char* text = TJSList_Lock(wanted);
                // A write by value compares with the value attribute only; the option's visible
                // text is not considered here, although a read falls back to it.
                o->fChecked = AttrEquals(outline, o->fItem, "value", text, TJSList_Length(wanted));
                TJSString_Unlock(wanted);
            }
            o->fLastMode = mode;
        }
        if (wanted)
            TJSString_Release(wanted, -1);
        // One write counts as one change of the select, however many options were altered, and
        // also when the selection ends up the same.
        ++input->fChanges;
    } else if (type == TOVA_PAGEINPUT_OPTION && (Is(token, "selected") || Is(token, "defaultSelected"))) {
        (Is(token, "selected") ? input->fChecked : input->fDefaultChecked) = TJSValue_ToBoolean(value);
    } else {
        // Here the control's text is written: "defaultValue" changes fDefault and leaves fText
        // alone, any other token the reverse.
        CopyText(is_default ? input->fDefault : input->fText, value, state, &ok);
    }
    return ok;
}

// ---- Ancestors and texts ------------------------------------------------------------------------------
TJSObject TDOMUtil_Ancestor(TDOMBind* bind, TJSThread* state, TJSObject object, const char* kind, TDOMValue* result)
{
    TPageOutline* outline = OutlineOf(state, object);
    const tova_pix item = NodeItem(state, object);
    // Starts at the parent, so an element is not reported as its own ancestor, and the nearest
    // match wins. An object without an outline item skips the loop and gives null.
    for (tova_pix p = item && outline ? TTree_Parent(&outline->fTree, item) : tova_pix_nil; p;
         p = TTree_Parent(&outline->fTree, p))
        if (TDOMUtil_ElementIs(outline, p, kind))
            return TDOMBind_NewNodeObj(bind, state, WindowOf(state, object), p, 0, -1, result);
    TJSValue_SetNull(result);
    return 0;
}

tova_bool TDOMUtil_FirstText(TDOMBind* bind, TJSThread* state, TJSObject object, TDOMValue* result)
{
    TPageOutline* outline = OutlineOf(state, object);
    const tova_pix item = NodeItem(state, object);
    const tova_pix child = item && outline ? TTree_FirstChild(&outline->fTree, item) : tova_pix_nil;
    // An element without content reads as the empty string, which counts as success.
    if (!child) {
        TJSValue_SetString(result, TJSString_Retain(bind->fEmpty), 0);
        return tova_true;
    }
    const bool text = TPageOutline_KindOf(outline, child) == TOVA_OUTLINE_TYPEID_TEXT;
    TOVA_ASSERT_MSG(text, "the first child is a text item");
    if (!text) {
        TJSValue_SetString(result, TJSString_Retain(bind->fEmpty), 0);
        return tova_true;
    }
    return TextItemValue(state, outline, child, result);
}

// ---- Named members ---------------------------------------------------------------------------------
namespace {

TJSObject DocumentOf(TDOMBind* bind, TJSThread* state, TJSObject window)
{
    TDOMWindowRecord* record = WindowOf(state, window);
    TPageOutline* outline = record && record->fPane ? record->fPane->fOutline : nullptr;
    if (!outline || !outline->fTree.fRootPix)
        return 0;
    // The root item is bound with the document interface named explicitly. TDOMUtil_NamedItem and
    // other code choose their rules by that interface.
    return TDOMBind_NewNodeObj(bind, state, record, outline->fTree.fRootPix, 0, TOVA_DOM1_HTMLDOCUMENT, nullptr);
}

// The n-th frame pane below the pane in tree order (skipping flag 8, not
// entering flag 4), or by name the first other pane of that name.
TDOMPane* FramePane(TDOMPane* top, int32_t* index, const char* name, int32_t length)
{
    for (TDOMPane* p = top->fFirstChild; p; p = p->fNextSibling) {
        // Searching by position, index counts down through the whole recursion, each counted pane
        // taking one. With panes A (holding A1) and B, index 1 goes to 0 at A and is met at A1; B
        // would be index 2. A skipped pane uses no number but its children are still visited. A
        // search by name ignores the skip flag and leaves index alone.
        if (name ? Length(p->fName) == length && std::memcmp(p->fName, name, size_t(length)) == 0
                 : !(p->fFlags & TOVA_DOM_PANE_SKIPPED) && (*index)-- == 0)
            return p;
        if (!(p->fFlags & TOVA_DOM_PANE_CLOSED_SUBTREE))
            if (TDOMPane* found = FramePane(p, index, name, length))
                return found;
    }
    return nullptr;
}

tova_bool FrameWindow(TDOMBind* bind, TJSThread* state, TJSObject object, int32_t index, const char* name,
                      int32_t length, TDOMValue* result)
{
    // The window's own pane is only the starting point and is not a candidate itself. The index is
    // this function's own copy, so the caller's value survives the countdown.
    TDOMPane* pane = TDOMObj_GetPane(state->fClass, object);
    TDOMPane* frame = pane ? FramePane(pane, &index, name, length) : nullptr;
    return frame && TDOMBind_GetWindowObj(bind, state, 0, result, frame, tova_false);
}

// The first element found counts unless it is an input (or, asked through
// the document, an anchor).
tova_bool Counts(TJSThread* state, TJSObject found, tova_bool through_document)
{
    const int32_t type = TDOMObj_GetInterface(state->fClass, found);
    return type != TOVA_DOM1_HTMLINPUTELEMENT && !(through_document && type == TOVA_DOM1_HTMLANCHORELEMENT);
}

tova_bool DocumentNamed(TDOMBind* bind, TJSThread* state, TJSObject document, const char* text, int32_t length,
                        tova_bool through_document, TDOMValue* result)
{
    // By name through a getElementsByName list, which goes again when it is empty.
    const TJSFixed name = TJSCore_FixedNew(text, length, kTJSCategory_JS);
    if (!name) {
        TJSThread_SetMemoryError(state);
        return tova_false;
    }
    TDOMValue made;
    const TJSObject list = TDOMBind_NewComplexList(bind, state, document,
                                                   TDOMUtil_ListToken(TOVA_DOM_LIST_GETELEMENTSBYNAME), name, 0,
                                                   TOVA_DOM1_HTMLCOLLECTION, &made);
    TJSCore_FixedRelease(name);
    if (!list)
        return tova_false;
    int32_t index = 0;
    if (const TJSObject found = TDOMUtil_ListSearch(bind, state, list, TOVA_DOM_SEARCH_MODE_NTH, &index, nullptr, 0, 0)) {
        // If the first element of that name does not count, the search ends there; neither the
        // next element of the name nor an id is tried.
        if (!Counts(state, found, through_document))
            return tova_false;
        TJSValue_SetObject(result, state->fClass, found);
        return tova_true;
    }
    // An empty list and a failed fill both return nil. Only the first may go on to the search by
    // id.
    if (TJSThread_HasMemoryError(state))
        return tova_false;
    TDOMBind_DropEntry(bind, TDOMObj_GetBindPix(state->fClass, list));
    // The id search writes into a value of its own, so result stays unchanged when the element
    // found does not count.
    TDOMValue by_id;
    const TJSObject found =
        TDOMUtil_FindElement(bind, state, document, TOVA_DOM_TRAVERSE_MODE_ID, "id", text, length, &by_id);
    if (!found || !Counts(state, found, through_document))
        return tova_false;
    *result = by_id;
    return tova_true;
}

tova_bool ListNamed(TDOMBind* bind, TJSThread* state, TJSObject list, const char* text, int32_t length,
                    tova_bool by_index, int32_t index, TDOMValue* result)
{
    const TDOMEntry* entry = TDOMObj_GetBindPix(state->fClass, list);
    // A script may ask the options list for selectedIndex. The list has no such state, so the
    // question goes to the select that owns it.
    if (!by_index && entry && entry->fMode == TOVA_DOM_TRAVERSE_MODE_OPTION && std::strcmp(text, "selectedIndex") == 0)
        return TDOMUtil_InputValue(bind, state, TJSObject(entry->fOwner), 0, "selectedIndex", result, tova_true);
    int32_t position = index;
    TJSObject found = by_index ? TDOMUtil_ListSearch(bind, state, list, TOVA_DOM_SEARCH_MODE_NTH, &position, nullptr,
                                                     0, 0)
                               : TDOMUtil_ListSearch(bind, state, list, TOVA_DOM_SEARCH_MODE_ID, &position, text,
                                                     length, 0);
    // The whole list is searched by id before any name is considered, so an id on the last item
    // wins over an equal name on the first.
    if (!found && !by_index)
        found = TDOMUtil_ListSearch(bind, state, list, TOVA_DOM_SEARCH_MODE_NAME, &position, text, length, 0);
    if (!found)
        return tova_false;
    TJSValue_SetObject(result, state->fClass, found);
    return tova_true;
}

tova_bool FormNamed(TDOMBind* bind, TJSThread* state, TJSObject form, const char* text, int32_t length,
                    tova_bool by_index, int32_t index, TDOMValue* result)
{
    TDOMValue made;
    // A number means a position among all controls of the form, so the plain elements list serves
    // and no name string is needed.
    if (by_index) {
        const TJSObject list = TDOMBind_NewSimpleList(bind, state, form, TDOMUtil_ListToken(TOVA_DOM_LIST_ELEMENTS), 0,
                                                      0, TOVA_DOM1_HTMLCOLLECTION, &made);
        return list && ListNamed(bind, state, list, nullptr, 0, tova_true, index, result);
    }
    const TJSFixed name = TJSCore_FixedNew(text, length, kTJSCategory_JS);
    if (!name) {
        TJSThread_SetMemoryError(state);
        return tova_false;
    }
    const TJSObject list = TDOMBind_NewComplexList(bind, state, form, TDOMUtil_ListToken(TOVA_DOM_LIST_ELEMENTS), name,
                                                   0, TOVA_DOM1_HTMLCOLLECTION, &made);
    TJSCore_FixedRelease(name);
    int32_t count = 0;
    if (!list)
        return tova_false;
    // In this mode the call returns 0 regardless, and the answer is in count. A failed fill leaves
    // count at 0 and is thus reported as not found.
    TDOMUtil_ListSearch(bind, state, list, TOVA_DOM_SEARCH_MODE_LENGTH, &count, nullptr, 0, 0);
    if (count == 0)
        return tova_false;
    // Several controls of one name, such as a group of radios, are answered with the list itself,
    // so that a script can index it. A single control is answered directly: one match gives the
    // element, three matches give a collection of three.
    if (count > 1) {
        TJSValue_SetObject(result, state->fClass, list);
        return tova_true;
    }
    return ListNamed(bind, state, list, nullptr, 0, tova_true, 0, result);
}

}  // namespace

tova_bool TDOMUtil_NamedItem(TJSThread* state, TJSObject object, TJSFixed name, TDOMValue* result)
{
    TJSClass* engine = state->fClass;
    TDOMBind* bind = TDOMObj_GetBind(engine, object);
    if (!bind)
        return tova_false;
    char text[128];
    const int32_t length = TJSCore_FixedCopy(name, text, int32_t(sizeof text) - 1);
    // A name that fills the 127 bytes may have been cut and could match the wrong member, so it is
    // not answered. Shorter names are closed with a zero below, which the strcmp calls need.
    if (length >= int32_t(sizeof text) - 1)
        return tova_false;
    text[length] = 0;
    int32_t index = 0;
    // Position or name is settled once for all interfaces. A numeric name such as "0" is from then
    // on not compared with names or ids.
    const bool by_index = ParseIndex(text, length, &index);
    tova_bool answered = tova_false;
    switch (TDOMObj_GetInterface(engine, object)) {
    case TOVA_DOM0_WINDOWCOLLECTION:
        answered = FrameWindow(bind, state, object, index, by_index ? nullptr : text, length, result);
        break;
    case TOVA_DOM0_WINDOW:
        if (by_index) {
            answered = FrameWindow(bind, state, object, index, nullptr, 0, result);
        } else if (std::strcmp(text, "Image") == 0 && bind->fClass->fImageConstructor) {
            // The constructor is made at the first request and kept in the binding, so later reads
            // give the same function object, as a script expects when it compares them or adds
            // properties.
            if (!bind->fImage)
                bind->fImage = TJSObject_NewNativeFunction(state, TOVA_JSGC_GEN_PERMANENT, &kTJSNativeConstructorClass,
                                                           bind->fClass->fImageConstructor, 2, name);
            if (bind->fImage) {
                TJSValue_SetObject(result, engine, bind->fImage);
                answered = tova_true;
            } else {
                TJSThread_SetMemoryError(state);
            }
        } else if (const TJSObject document = DocumentOf(bind, state, object)) {
            // Frames come before elements: a frame and an image of the same name give the frame's
            // window.
            answered = FrameWindow(bind, state, object, 0, text, length, result) ||
                       DocumentNamed(bind, state, document, text, length, tova_false, result);
        }
        break;
    case TOVA_DOM1_HTMLDOCUMENT:
        // A document has no numbered members, so a number goes straight to the fallbacks below.
        if (!by_index)
            answered = FrameWindow(bind, state, object, 0, text, length, result) ||
                       DocumentNamed(bind, state, object, text, length, tova_true, result);
        break;
    case TOVA_DOM1_NODELIST:
    case TOVA_DOM1_HTMLCOLLECTION: answered = ListNamed(bind, state, object, text, length, by_index, index, result); break;
    case TOVA_DOM1_NAMEDNODEMAP:
        // Only positions are answered for an attribute map; a name goes on to the fallbacks.
        if (by_index) {
            const TJSObject node = TDOMUtil_ListSearch(bind, state, object, TOVA_DOM_SEARCH_MODE_NTH, &index, nullptr,
                                                       0, 0);
            if (node) {
                TJSValue_SetObject(result, engine, node);
                answered = tova_true;
            }
        }
        break;
    case TOVA_DOM1_HTMLFORMELEMENT: answered = FormNamed(bind, state, object, text, length, by_index, index, result); break;
    case TOVA_DOM1_HTMLSELECTELEMENT: {
        TDOMValue made;
        const TJSObject options = TDOMBind_NewSimpleList(bind, state, object, TDOMUtil_ListToken(TOVA_DOM_LIST_OPTIONS),
                                                         0, 0, TOVA_DOM1_HTMLCOLLECTION, &made);
        if (options) {
            // A copy is searched with, because the list search writes the found position back into
            // its argument.
            int32_t position = index;
            const TJSObject option =
                by_index ? TDOMUtil_ListSearch(bind, state, options, TOVA_DOM_SEARCH_MODE_NTH, &position, nullptr, 0, 0)
                         : TDOMUtil_ListSearch(bind, state, options, TOVA_DOM_SEARCH_MODE_NAME, &position, text, length,
                                               0);
            if (option) {
                TJSValue_SetObject(result, engine, option);
                answered = tova_true;
            }
        }
        break;
    }
    default: break;
    }
    // After a memory error the fallbacks must not run, since one of them could answer with another
    // member and hide the failure. They run in a fixed order: plug-in, the class's hook, then the
    // built-in version.
    if (answered || TJSThread_HasMemoryError(state))
        return answered;
    if (TDOMUtil_IsPlugInElement(state, object)) {
        const int32_t bridge = TPluginDOM_Get(bind, state, object, name, result);
        // These three codes end the lookup as answered. Any other, among them the -1 for no
        // running instance, lets the next fallback try.
        if (bridge == 0 || bridge == -2 || bridge == -3)
            return tova_true;
    }
    if (bind->fClass->fNamedHook && bind->fClass->fNamedHook(state, object, name, result))
        return tova_true;
    if (state->fContext && (state->fContext->fOptions & kTJSOption_Extended) && std::strcmp(text, "version") == 0)
        return SetText(state, result, "1.1.1.1", 7);
    return tova_false;
}

// ---- Editor readiness ------------------------------------------------------------------------------
tova_bool TDOMUtil_EditorNotReady(TDOMPane* page, tova_pix item, const TOutlineElement* record)
{
    TPageOutline* outline = page ? page->fOutline : nullptr;
    // In each of these cases waiting would be pointless or is already over: no document, a page
    // without layout, the root, items that are not HTML elements, and elements that have their
    // layout element.
    if (!outline || (page->fFlags & TOVA_DOM_PANE_NO_LAYOUT) || item == outline->fTree.fRootPix ||
        !IsElement(outline, item) || record->fName.fLanguage != cTova_LangHTML || record->fEditorElement)
        return tova_false;
    auto not_ready = [] {
        tovaDebugPrintfPeer("outline tree is ready but editor tree is not ready\n");
        return tova_true;
    };
    // These three are expected to have a layout element, so its absence alone means that the
    // layout is behind the outline; no ancestor is asked.
    for (const char* kind : {"body", "frame", "frameset"})
        if (TDOMUtil_ElementIs(outline, item, kind))
            return not_ready();
    // These tags get no box of their own, so a script that waited for one would not get on.
    for (const char* kind : {"head", "html", "meta", "script", "title"})
        if (TDOMUtil_ElementIs(outline, item, kind))
            return tova_false;
    for (tova_pix p = TTree_Parent(&outline->fTree, item); p && p != outline->fTree.fRootPix;
         p = TTree_Parent(&outline->fTree, p)) {
        if (!IsElement(outline, p))
            continue;
        // Whatever lies inside the head is not laid out, so there is nothing to wait for.
        if (TDOMUtil_ElementIs(outline, p, "head"))
            return tova_false;
        TOutlineElement ancestor;
        std::memcpy(&ancestor, TTree_LockItem(&outline->fTree, p), sizeof ancestor);
        TTree_UnlockItem(&outline->fTree, p);
        // The nearest ancestor with a layout element decides; one without tells nothing, so the
        // climb goes on. If a laid-out body holds a div that has no element yet and the item lies
        // in that div, the body decides and the answer is "not ready".
        if (!ancestor.fEditorElement)
            continue;
        // A frame set lays out only frames: what else is in it never gets a box.
        if (TDOMUtil_ElementIs(outline, p, "frameset"))
            return tova_false;
        return not_ready();
    }
    TOVA_ASSERT_MSG(tova_false, "an ancestor decides");
    return tova_false;
}

// ---- The Image constructor ----------------------------------------------------------------------
int32_t TDOMUtil_ImageConstructor(TJSThread* state, TJSValue*, TJSObject, TJSRegArray* regs)
{
    TDOMBind* bind = TDOMBind_OfState(state);
    TDOMPane* pane = bind ? bind->fSelfPane : nullptr;
    TPageOutline* outline = pane ? pane->fOutline : nullptr;
    if (!outline) {
        TJSThread_ResultUndefined(state);
        return 0;
    }
    TAttrName name;
    tova_pix item = tova_pix_nil;
    if (TAttrName_InitKnown(&name, cTova_LangHTML, HTMLElement_LookupName("img", 3)))
        item = TPageOutline_MakeElement(outline, &name, tova_pix_nil, -1);
    TDOMValue image;
    const TJSObject window = TJSContext_GlobalObject(state->fContext);
    const TJSObject object =
        item ? TDOMBind_NewNodeObj(bind, state, TDOMObj_GetWindowPix(state->fClass, window), item, 0, -1, &image) : 0;
    // A failure to look up the name, to make the outline item or to bind it all arrive here as a
    // nil object and are reported as lack of memory.
    if (!object) {
        TJSThread_SetMemoryError(state);
        return 0;
    }
    // The first argument becomes the width and the second the height, so new Image(20, 10) stores
    // "20" and "10" through the same attribute path that a script's own assignment uses.
    for (int32_t i = 0; i < 2; ++i) {
        TDOMValue size;
        TJSValue_SetInt(&size, TJSBuiltin_IntArg(state, regs, i, 0));
        if (!TDOMUtil_GetSetAttribute(bind, state, object, i == 0 ? "width" : "height", &size, tova_false, tova_false))
            return 0;
    }
    TJSThread_ResultObject(state, object);
    return 0;
}

// ---- Location parts ---------------------------------------------------------------------------------
namespace {

struct PartRow {
    const char* fName;
    int32_t fSpan;  // -1: the whole URL
};
// Host and hostname share the authority span, which does not include the port;
// TDOMUtil_LocationPart adds or drops the port for "host".
constexpr PartRow kParts[] = {
    {"hash", TOVA_URLSPAN_FRAGMENT}, {"host", TOVA_URLSPAN_AUTHORITY}, {"hostname", TOVA_URLSPAN_AUTHORITY},
    {"href", -1}, {"pathname", TOVA_URLSPAN_PATH}, {"port", TOVA_URLSPAN_PORT},
    {"protocol", TOVA_URLSPAN_SCHEME}, {"search", TOVA_URLSPAN_QUERY},
};

// Grows a text piece by piece. A failed allocation is remembered and later additions do nothing,
// so the caller checks fFailed once at the end. The caller also frees fText, on failure too.
struct Builder {
    char* fText;
    int32_t fLength;
    int32_t fRoom;
    bool fFailed;
    void Add(const char* text, int32_t n)
    {
        if (fFailed || n <= 0)
            return;
        if (fLength + n > fRoom) {
            // Asks for twice the needed length plus 16, so that few additions have to allocate:
            // adding 5 bytes to an empty builder makes room for 26, and the next 21 bytes fit
            // without a call.
            const int32_t room = (fLength + n) * 2 + 16;
            char* grown = static_cast<char*>(fText ? tova_std_memory_realloc(fText, room) : tova_std_memory_alloc(room));
            if (!grown) {
                fFailed = true;
                return;
            }
            // fText is replaced only after the allocation succeeded, so on failure it still names
            // the earlier block, which the caller frees.
            fText = grown;
            fRoom = room;
        }
        std::memcpy(fText + fLength, text, size_t(n));
        fLength += n;
    }
};

}  // namespace

tova_bool TDOMUtil_LocationPart(TJSThread* state, const char* part, const char* url, const char* fragment,
                                const TDOMValue* value, TDOMValue* result, tova_bool get)
{
    const PartRow* row = nullptr;
    for (const PartRow& r : kParts)
        if (std::strcmp(r.fName, part) == 0)
            row = &r;
    TOVA_ASSERT_MSG(row, "a Location attribute");
    if (!row) {
        TJSValue_SetUndefined(result);
        return tova_false;
    }
    const int32_t url_length = Length(url);
    URLStringSpans spans;
    // A read returns a slice of the URL; a write returns the complete new URL with one part
    // replaced. Nothing is navigated here, so the caller has to act on the result. The spans point
    // into url, which must stay unchanged until the function ends.
    URLString_SplitParts(url ? url : "", url_length, &spans);
    const bool host_with_port = std::strcmp(part, "host") == 0;
    if (get) {
        if (row->fSpan < 0)
            return SetText(state, result, url ? url : "", url_length);
        URLStringSpan span = spans.fSpan[row->fSpan];
        // Stretches the authority up to the end of the port, taking in the colon between them:
        // "box" with port "8080" grows from 3 to 8 characters and reads "box:8080".
        if (host_with_port && spans.fSpan[TOVA_URLSPAN_PORT].fLength > 0)
            span.fLength = int32_t(spans.fSpan[TOVA_URLSPAN_PORT].fText + spans.fSpan[TOVA_URLSPAN_PORT].fLength -
                                   span.fText);
        // The separately kept fragment is only a substitute for a URL without one; a fragment in
        // the URL itself wins.
        if (row->fSpan == TOVA_URLSPAN_FRAGMENT && span.fLength == 0 && fragment)
            return SetText(state, result, fragment, Length(fragment));
        return SetText(state, result, span.fText ? span.fText : "", span.fLength);
    }
    const TJSString replacement = TextOfValue(state, value);
    if (!replacement) {
        TJSValue_SetUndefined(result);
        return tova_false;
    }
    const char* text = TJSList_Lock(replacement);
    const int32_t n = TJSList_Length(replacement);
    // Writing href replaces everything, so the new text is the result as it stands and nothing is
    // split or joined.
    if (row->fSpan < 0) {
        const tova_bool ok = SetText(state, result, text, n);
        TJSString_Unlock(replacement);
        TJSString_Release(replacement, -1);
        return ok;
    }
    URLStringSpan parts[TOVA_URLSPAN_COUNT];
    for (int32_t i = 0; i < TOVA_URLSPAN_COUNT; ++i)
        parts[i] = spans.fSpan[i];
    // The replaced span points into the locked string, so the replacement must stay locked until
    // the last part has been added below.
    parts[row->fSpan] = URLStringSpan{text, n};
    // The text written to "host" may bring its own port, which then stands inside the authority
    // span. Keeping the old port would append a second one: "box:81" over port 8080 would become
    // "box:81:8080". Writing "hostname" keeps the port.
    if (host_with_port)
        parts[TOVA_URLSPAN_PORT] = URLStringSpan{nullptr, 0};
    Builder out{nullptr, 0, 0, false};
    const URLStringSpan& scheme = parts[TOVA_URLSPAN_SCHEME];
    out.Add(scheme.fText, scheme.fLength);
    // A scheme split from the URL is added as it is; only a written one may lack its colon. Both
    // "ftp" and "ftp:" therefore lead to "ftp:".
    if (row->fSpan == TOVA_URLSPAN_SCHEME && (n == 0 || text[n - 1] != ':'))
        out.Add(":", 1);
    // The slashes belong to the authority and are left out with it, so a URL without a host does
    // not gain an empty one.
    if (parts[TOVA_URLSPAN_AUTHORITY].fLength > 0) {
        out.Add("//", 2);
        out.Add(parts[TOVA_URLSPAN_AUTHORITY].fText, parts[TOVA_URLSPAN_AUTHORITY].fLength);
    }
    if (parts[TOVA_URLSPAN_PORT].fLength > 0) {
        out.Add(":", 1);
        out.Add(parts[TOVA_URLSPAN_PORT].fText, parts[TOVA_URLSPAN_PORT].fLength);
    }
    out.Add(parts[TOVA_URLSPAN_PATH].fText, parts[TOVA_URLSPAN_PATH].fLength);
    const URLStringSpan& query = parts[TOVA_URLSPAN_QUERY];
    if (query.fLength > 0) {
        // The mark is added only if the text lacks it, so a script may write "a=1" or "?a=1" with
        // the same result. Writing an empty text removes the query together with its mark; the
        // fragment below follows the same rule with "#".
        if (query.fText[0] != '?')
            out.Add("?", 1);
        out.Add(query.fText, query.fLength);
    }
    const URLStringSpan& hash = parts[TOVA_URLSPAN_FRAGMENT];
    if (hash.fLength > 0) {
        if (hash.fText[0] != '#')
            out.Add("#", 1);
        out.Add(hash.fText, hash.fLength);
    }
    // Only now may the replacement go: the builder holds its own copy of each part, and neither
    // text nor the parts are read after this point.
    TJSString_Unlock(replacement);
    TJSString_Release(replacement, -1);
    tova_bool ok = tova_false;
    if (out.fFailed) {
        TJSThread_SetMemoryError(state);
        TJSValue_SetUndefined(result);
    } else {
        ok = SetText(state, result, out.fText ? out.fText : "", out.fLength);
    }
    if (out.fText)
        tova_std_memory_free(out.fText);
    return ok;
}

}  // namespace tova2
