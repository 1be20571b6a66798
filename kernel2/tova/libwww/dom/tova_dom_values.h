// DOM utilities and values: what the attribute routines and DOM methods
// stand on. Named and indexed members of the special interfaces, node lists
// and collections over the outline (filling, searching, resetting), element
// search, attribute nodes and attribute texts, ancestors and text content,
// and the parts of a page URL for `location`.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

enum : int32_t {
    TOVA_DOM_SEARCH_MODE_LENGTH = 0,
    TOVA_DOM_SEARCH_MODE_NTH = 1,
    TOVA_DOM_SEARCH_MODE_ID = 2,
    TOVA_DOM_SEARCH_MODE_NAME = 3,
    TOVA_DOM_SEARCH_MODE_OBJ = 4,
};

enum : int32_t {
    TOVA_DOM_TRAVERSE_MODE_ID = 0,
    TOVA_DOM_TRAVERSE_MODE_ATTR = 1,
    TOVA_DOM_TRAVERSE_MODE_TAG = 2,
    TOVA_DOM_TRAVERSE_MODE_CHILD = 3,
    TOVA_DOM_TRAVERSE_MODE_INPUT = 4,
    TOVA_DOM_TRAVERSE_MODE_OPTION = 5,
};

// The list tokens: the names lists are made under (ids in this order).
enum : int32_t {
    TOVA_DOM_LIST_CHILDNODES = 0,
    TOVA_DOM_LIST_GETELEMENTSBYNAME,
    TOVA_DOM_LIST_ELEMENTS,
    TOVA_DOM_LIST_OPTIONS,
    TOVA_DOM_LIST_GETELEMENTSBYTAGNAME,
    TOVA_DOM_LIST_ALL,
    TOVA_DOM_LIST_ATTRIBUTES,
    TOVA_DOM_LIST_IMAGES,
    TOVA_DOM_LIST_APPLETS,
    TOVA_DOM_LIST_LINKS,
    TOVA_DOM_LIST_FORMS,
    TOVA_DOM_LIST_ANCHORS,
    TOVA_DOM_LIST_EMBEDS,
    TOVA_DOM_LIST_TBODIES,
    TOVA_DOM_LIST_ROWS,
    TOVA_DOM_LIST_CELLS,
    TOVA_DOM_LIST_INDEX,
    TOVA_DOM_LIST_ROWINDEX,
    TOVA_DOM_LIST_SECTIONROWINDEX,
    TOVA_DOM_LIST_CELLINDEX,
    TOVA_DOM_LIST_STYLESHEETS,
    TOVA_DOM_LIST_COUNT,
};
const TToken* TDOMUtil_ListToken(int32_t id);
// The traverse mode a list takes from its defining token; -1 (asserted) for another token.
int32_t TDOMUtil_TraverseModeOf(const TToken* token, tova_bool complex);

// The item is an element of that kind (HTML names, ASCII case ignored).
tova_bool TDOMUtil_ElementIs(TPageOutline* outline, tova_pix item, const char* kind);

// Named or indexed member of a special interface; 1 when answered.
tova_bool TDOMUtil_NamedItem(TJSThread* state, TJSObject object, TJSFixed name, TDOMValue* result);

// The plug-in scripting bridge for a member of an `object` or `embed`
// element, through the instance of the element's embed box: 0 answered (into
// result when given), -1 no instance, -2 and -3 with the plug-in's error
// raised, -5 no such member, -6 with the memory error. TPluginDOM_Put
// sets a property, or with out_kind only tells the member's kind (1 a
// method, 32 a property).
int32_t TPluginDOM_Get(TDOMBind* bind, TJSThread* state, TJSObject object, TJSFixed name, TDOMValue* result);
int32_t TPluginDOM_Put(TDOMBind* bind, TJSThread* state, TJSObject object, TJSFixed name, const TDOMValue* value,
                       uint32_t* out_kind);
// The plug-in instance of a script object's `object` or `embed` element (its
// embed box in the page's layout tree); nil for any other object.
tova_pix TNSPlugin_ElementInstance(TJSThread* state, TJSObject element);
// The browser's plug-in registry for the bindings: member calls through
// elements find their instance with the above.
void TDOMBind_AttachPlugins(TDOMBindClass* klass, struct TNSPlugin* registry);
// The object is an `object` or `embed` element bound as HTMLObjectElement or HTMLElement.
tova_bool TDOMUtil_IsPlugInElement(TJSThread* state, TJSObject object);

// List search over NodeList and HTMLCollection objects: the found object or
// nil; for LENGTH the count in *index, else the position found.
TJSObject TDOMUtil_ListSearch(TDOMBind* bind, TJSThread* state, TJSObject list, int32_t mode, int32_t* index,
                              const char* text, int32_t length, TJSObject wanted);
// Collects every remaining item; 0 after the memory error.
tova_bool TDOMUtil_ListFill(TDOMBind* bind, TDOMEntry* entry, TJSThread* state);
// Appends the object with one more lock; 0 after the memory error.
tova_bool TDOMUtil_ListAppend(TDOMBind* bind, TDOMEntry* entry, TJSThread* state, TJSObject object);
// The next matching outline item of the list's walk, or nil at its end.
// OPTION lists follow the select's page input (would-block while it is not made).
tova_pix TDOMUtil_Traverse(TDOMBind* bind, TDOMEntry* entry, TJSThread* state, TPageOutline* outline);

// First element of the object's page matching a mode from the document root
// (ATTR: `name` equals `value`); null (kind 7) when none.
TJSObject TDOMUtil_FindElement(TDOMBind* bind, TJSThread* state, TJSObject object, int32_t mode, const char* name,
                               const char* value, int32_t value_length, TDOMValue* result);

// The `attributes` list: LENGTH, NTH or NAME (case ignored); the object or nil.
TJSObject TDOMUtil_AttrList(TDOMBind* bind, TJSThread* state, TJSObject element, int32_t mode, int32_t* index,
                            const char* name, int32_t length);
TJSObject TDOMUtil_AttrNode(TDOMBind* bind, TJSThread* state, TJSObject element, const char* name, int32_t length);
// get: a copy of the node's value into *value (first character upper-cased
// with `capitalize`); else the node's value becomes the text of *value.
tova_bool TDOMUtil_AttrText(TDOMBind* bind, TJSThread* state, TJSObject attr, TDOMValue* value, tova_bool get,
                            tova_bool capitalize);
tova_bool TDOMUtil_GetSetAttribute(TDOMBind* bind, TJSThread* state, TJSObject element, const char* name,
                                   TDOMValue* value, tova_bool get, tova_bool capitalize);
tova_bool TDOMUtil_GetSetAttrURL(TDOMBind* bind, TJSThread* state, TJSObject element, const char* name,
                                 TDOMValue* value, tova_bool get);
tova_bool TDOMUtil_GetSetAttrLong(TDOMBind* bind, TJSThread* state, TJSObject element, const char* name,
                                  TDOMValue* value, tova_bool get);
tova_bool TDOMUtil_GetSetAttrBool(TDOMBind* bind, TJSThread* state, TJSObject element, const char* name,
                                  TDOMValue* value, tova_bool get);
tova_bool TDOMUtil_GetSetAttrPresent(TDOMBind* bind, TJSThread* state, TJSObject element, const char* name,
                                     TDOMValue* value, tova_bool get);
// Unlinks the attribute node found by NTH or NAME from the list; 1 when one went.
tova_bool TDOMUtil_RemoveAttr(TDOMBind* bind, TJSThread* state, TJSObject attributes, int32_t mode, int32_t index,
                              const char* name, int32_t length);

// The form-control bridge by attribute name: reads into or writes from
// *value; 0 after would-block (no page input yet) or the memory error.
tova_bool TDOMUtil_InputValue(TDOMBind* bind, TJSThread* state, TJSObject object, int32_t ignored, const char* token,
                              TDOMValue* value, tova_bool get);

// Further control settings by name: disabled, readOnly, maxLength, and
// `select` (selects the control's text).
tova_bool TDOMUtil_InputState(TDOMBind* bind, TJSThread* state, TJSObject object, const char* token, TDOMValue* value,
                              tova_bool get);
// The control's default text (missing reads as the empty string).
tova_bool TDOMUtil_InputDefaultText(TDOMBind* bind, TJSThread* state, TJSObject object, TDOMValue* value, tova_bool get);
// The form's action, target and method.
tova_bool TDOMUtil_FormSetting(TDOMBind* bind, TJSThread* state, TJSObject form, const char* token, TDOMValue* value,
                               tova_bool get);

// Nearest ancestor element of the kind, null when none.
TJSObject TDOMUtil_Ancestor(TDOMBind* bind, TJSThread* state, TJSObject object, const char* kind, TDOMValue* result);
// The text of the first child (a text item); the empty string without a child.
tova_bool TDOMUtil_FirstText(TDOMBind* bind, TJSThread* state, TJSObject object, TDOMValue* result);

// One part of a URL for the Location attributes. get: the part into
// *result; else the URL rebuilt with the part replaced by the text of
// *value, into *result. 0 after the memory error.
tova_bool TDOMUtil_LocationPart(TJSThread* state, const char* part, const char* url, const char* fragment,
                                const TDOMValue* value, TDOMValue* result, tova_bool get);

// 1 when the element's layout item does not exist yet although the outline
// does (traced); the caller sets would-block.
tova_bool TDOMUtil_EditorNotReady(TDOMPane* page, tova_pix item, const TOutlineElement* record);

// new Image(width, height): an `img` element of the calling window's document.
int32_t TDOMUtil_ImageConstructor(TJSThread* state, TJSValue* self, TJSObject function, TJSRegArray* regs);

}  // namespace tova2
