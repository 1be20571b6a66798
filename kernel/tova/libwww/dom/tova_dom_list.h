// DOM bindings: live node lists. A list is a bind entry whose items are
// computed from the document outline on demand, through a walk that survives
// between reads, and cached until the outline changes under the list's owner.
// Every reader goes through the search modes; each read walks only as far as
// it needs.
#pragma once

#include "tova/libwww/dom/tova_dom1_attrs.h"
#include "tova/libwww/dom/tova_dom_bind.h"

struct TPageOutline;

// Traverse modes.
enum : int16_t {
    TOVA_DOM_TRAVERSE_MODE_ATTR = 0,
    TOVA_DOM_TRAVERSE_MODE_TAG = 1,
    TOVA_DOM_TRAVERSE_MODE_CHILD = 2,
    TOVA_DOM_TRAVERSE_MODE_INPUT = 3,
    TOVA_DOM_TRAVERSE_MODE_FORM_IMAGE = 4,
    TOVA_DOM_TRAVERSE_MODE_ELEMENT_CHILDREN = 5,
    TOVA_DOM_TRAVERSE_MODE_ROWS = 6,
    TOVA_DOM_TRAVERSE_MODE_CELLS = 7,
    TOVA_DOM_TRAVERSE_MODE_TAGNAME = 8,
    TOVA_DOM_TRAVERSE_MODE_DOCPROP = 9,
};

// Search modes.
enum : int32_t {
    TOVA_DOM_SEARCH_MODE_LENGTH = 0,
    TOVA_DOM_SEARCH_MODE_NTH = 1,
    TOVA_DOM_SEARCH_MODE_ID = 2,
    TOVA_DOM_SEARCH_MODE_NAME = 3,
    TOVA_DOM_SEARCH_MODE_OBJ = 4,
};

// The tokens of the document's lists that pick their elements by more than
// their name.
enum : int32_t {
    TOVA_TOKEN_DOM1A_anchors = 0x0100 + TOVA_DOM1A_anchors,
    TOVA_TOKEN_DOM1A_applets = 0x0100 + TOVA_DOM1A_applets,
    TOVA_TOKEN_DOM1A_links = 0x0100 + TOVA_DOM1A_links,
};

// One cached item of a list.
struct TDOMListItem {
    TJSObject fObj;
    TDOMListItem* fNext;
};

// The node object of an outline item in the window (interface -1: from the
// item's kind); nil with the memory error.
TJSObject TDOMBind_CreateNodeObj(TDOMBindClass* klass, TJSThread* thread, TDOMWindowEntry* window, tova_pix item,
                                 tova_bool readonly, int32_t interface_id, TJSValue* out);
// The list of the owner and token, walked in `mode` (for TAG the interned
// element name, nil for every element, is the argument); nil with the
// memory error.
TJSObject TDOMBind_SimpleList(TDOMBindClass* klass, TJSThread* thread, TJSObject owner, int32_t token,
                              const void* name, int16_t mode, int32_t interface_id, TJSValue* out);

// The list of the owner and token whose items match a text (nil: every one),
// walked in `mode`; nil with the memory error.
TJSObject TDOMBind_ComplexList(TDOMBindClass* klass, TJSThread* thread, TJSObject owner, int32_t token,
                               const char* text, int32_t length, int16_t mode, int32_t interface_id, TJSValue* out);

// The element list of the owner by local name (nil: any), walked in mode
// TAGNAME; the name is matched as the element's markup class says.
TJSObject TDOMBind_TagNameList(TDOMBindClass* klass, TJSThread* thread, TJSObject owner, int32_t token,
                               const char* local_name, int32_t interface_id, TJSValue* out);

// The same by namespace too: `any_uri` any namespace, else that URI (nil:
// elements of none). The list takes two tokens, `token` and the next.
TJSObject TDOMBind_TagNameListNS(TDOMBindClass* klass, TJSThread* thread, TJSObject owner, int32_t token,
                                 const char* uri, int32_t uri_length, tova_bool any_uri, const char* local_name,
                                 int32_t interface_id, TJSValue* out);

// The item after `at` in document order within the subtree of `root` (at
// nil: the root's first child); nil past the subtree's end.
tova_pix TDOMList_NextInSubtree(TPageOutline* outline, tova_pix root, tova_pix at);

tova_bool TDOMList_AppendItem(TDOMBindEntry* list, TJSThread* thread, TJSObject item);
void TDOMList_UnlinkItem(TDOMBindEntry* list, TDOMListItem* item, TDOMListItem* before);
// Collects items until the count passes `wanted` (negative: all): 0, -6
// with the memory error.
int32_t TDOMList_Fill(TDOMBindEntry* list, TJSThread* thread, int32_t wanted);
// The list object's answer in the mode: the count, the n-th item, the item
// with that id or name (its index in `io_number`), or the index of the
// object `object`. The item is nil when there is none.
int32_t TDOMList_Search(TJSThread* thread, TJSObject list_object, int32_t mode, int32_t* io_number,
                        const char* text, int32_t length, TJSObject object, TJSObject* out_item);
// The lists of the window's document whose owner holds the changed item
// forget their items.
void TDOMList_InvalidateLists(TDOMBind* bind, TPageOutline* outline, tova_pix changed, tova_pix second);
// The objects a list keeps alive for as long as it lives: its owner and its items.
void TDOMList_MarkChildren(TJSClass* engine, const TDOMBindEntry* list);

// Find one: the first item one walk in `mode` finds under the node, as a
// node object (nil: none), for a single look-up that needs no list. `first`
// is what the mode's lists match (an element's name or id for the control
// modes, its name attribute for the name modes, its local name for the tag
// modes; nil: any), `second` a namespace URI for the tag modes (nil: any).
// 0; -2 with the thread's break asked while the parser still builds under
// the node; -6 with the memory error.
int32_t TDOMList_FindOne(TJSThread* thread, TJSObject node, int16_t mode, const char* first, const char* second,
                         TJSObject* out_item);

// The node object of the first present element of the document with the
// id (exact case), through the outline's id index: 0 with it, -5 none or
// no document, -6 short of memory.
int32_t TDOMList_GetElementById(TDOMBind* bind, TJSThread* thread, TJSObject document, const char* id,
                                int32_t length, TJSValue* out);

// Whether the item is an element of that HTML name (any case).
bool TDOMList_IsElementNamed(TPageOutline* outline, tova_pix item, const char* name);
// Whether the element's attribute of that name has exactly the text.
bool TDOMList_AttributeIs(TPageOutline* outline, tova_pix item, const char* attr, const char* text, int32_t length);
