// HTML tables: HTML names in the document tree, the schema's HTML and XHTML
// procedures, and the finders that depend on element tokens.
#include <climits>
#include <initializer_list>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

// The record a name holder stands for; names held as text are looked up.
const THTMLElementInfo* ElementOf(const TxxMLInfo* info, TxxMLNameValue value)
{
    if (!info || value == 0)
        return HTMLElementInfo_Unknown();
    if (TxxMLInfo_DoesUseFS(info)) {
        const char* text = nullptr;
        int32_t length = 0;
        if (!xxMLInfo_FixedStringText(info, value, &text, &length))
            return HTMLElementInfo_Unknown();
        const THTMLElementInfo* found = HTMLElementInfo_GetAny(text, length);
        xxMLInfo_FixedStringRelease(info, value);
        return found;
    }
    const void* record = reinterpret_cast<const void*>(value);
    return HTMLElementInfo_IsRecord(record) ? static_cast<const THTMLElementInfo*>(record) : HTMLElementInfo_Unknown();
}

const THTMLAttrInfo* AttrOf(const TxxMLInfo* info, TxxMLNameValue value)
{
    if (!info || value == 0)
        return HTMLAttrInfo_Unknown();
    if (TxxMLInfo_DoesUseFS(info)) {
        const char* text = nullptr;
        int32_t length = 0;
        if (!xxMLInfo_FixedStringText(info, value, &text, &length))
            return HTMLAttrInfo_Unknown();
        const THTMLAttrInfo* found = HTMLAttrInfo_GetAny(text, length);
        xxMLInfo_FixedStringRelease(info, value);
        return found;
    }
    const void* record = reinterpret_cast<const void*>(value);
    return HTMLAttrInfo_IsRecord(record) ? static_cast<const THTMLAttrInfo*>(record) : HTMLAttrInfo_Unknown();
}

// A name holder of any language that holds tokens (HTML, XHTML and the dialects
// that borrow their records); the caller checks that the value is one of ours.
bool IsHTMLTokenName(const TMarkupName& name)
{
    return name.fInfo && !TxxMLInfo_DoesUseFS(name.fInfo) && name.fValue != 0;
}

bool IsElementItem(const TOutlineItem* item)
{
    const int32_t id = item->uObject.fType ? item->uObject.fType->fID : -1;
    return id == TOVA_OUTLINE_TYPEID_ELEMENT || id == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

// A name holder for a record, or for the name text when the record is the unknown one.
bool MakeName(TPageOutline* self, const TToken* token, const char* name, int32_t length, TMarkupName* out)
{
    const TxxMLSchema* schema = self->fEnv ? self->fEnv->fSchema : nullptr;
    if (!schema)
        return false;
    if (token->fID < 0) {
        if (name == nullptr || length <= 0)
            return false;
        return TMarkupName_InitString(out, TxxMLSchema_Info(schema, TOVA_xxML_DEFAULT), name, length) != 0;
    }
    return TMarkupName_Init(out, TxxMLSchema_Info(schema, TOVA_xxML_HTML), token) != 0;
}

tova_pix TopLevelAncestor(TTree* tree, tova_pix item)
{
    tova_pix top = item;
    for (tova_pix parent = TTree_Parent(tree, top); parent != tova_pix_nil; parent = TTree_Parent(tree, parent)) {
        if (TTree_Parent(tree, parent) == tova_pix_nil)
            return top;
        top = parent;
    }
    return tova_pix_nil;  // the item is a root itself
}

tova_pix DeepestLast(TTree* tree, tova_pix item)
{
    for (tova_pix child = TTree_LastChild(tree, item); child != tova_pix_nil; child = TTree_LastChild(tree, item))
        item = child;
    return item;
}

// The item entered before `item` in document order, not leaving `bound`.
tova_pix PrevEntered(TTree* tree, tova_pix item, tova_pix bound)
{
    if (item == bound)
        return tova_pix_nil;
    const tova_pix prev = TTree_Prev(tree, item);
    if (prev != tova_pix_nil)
        return DeepestLast(tree, prev);
    return TTree_Parent(tree, item);
}

tova_pix FirstChildWithToken(TPageOutline* self, tova_pix first, int32_t token)
{
    for (tova_pix c = first; c != tova_pix_nil; c = TTree_Next(&self->fTree, c))
        if (TPageOutline_HTMLToken(self, c) == token)
            return c;
    return tova_pix_nil;
}

}  // namespace

// ---- Names in the tree -----------------------------------------------------------------------
const THTMLElementInfo* TOutlineItem_GetHTMLElementInfo(const TOutlineItem* item, const char** out_name,
                                                        int32_t* out_length)
{
    if (item && IsElementItem(item)) {
        const TMarkupName& name = item->uSimpleElement.fName;
        if (IsHTMLTokenName(name)) {
            const THTMLElementInfo* info = ElementOf(name.fInfo, name.fValue);
            if (info != HTMLElementInfo_Unknown()) {
                if (out_name || out_length)
                    HTMLElement_TokenName(info->fToken.fID, out_name, out_length);
                return info;
            }
        }
    }
    HTMLElement_TokenName(TOVA_HTML_TAG_UNKNOWN, out_name, out_length);
    return HTMLElementInfo_Unknown();
}

const THTMLAttrInfo* TOutlineAttr_GetHTMLAttrInfo(const TOutlineAttr* entry)
{
    if (entry && IsHTMLTokenName(entry->fName))
        return AttrOf(entry->fName.fInfo, entry->fName.fValue);
    return HTMLAttrInfo_Unknown();
}

int32_t TOutlineItem_HTMLToken(const TOutlineItem* item)
{
    return TOutlineItem_GetHTMLElementInfo(item, nullptr, nullptr)->fToken.fID;
}

// The builder asks this of every open element it passes: a name holding a
// table record answers without the token's round trip.
const THTMLElementInfo* TOutlineItem_HTMLRecord(const TOutlineItem* item)
{
    if (item && IsElementItem(item) && IsHTMLTokenName(item->uSimpleElement.fName))
        if (const THTMLElementInfo* record =
                HTMLElementInfo_TableRecord(reinterpret_cast<const void*>(item->uSimpleElement.fName.fValue)))
            return record;
    const int32_t token = TOutlineItem_HTMLToken(item);
    return token >= 0 ? HTMLElement_Find(nullptr, token) : HTMLElementInfo_Unknown();
}

int32_t TPageOutline_HTMLToken(TPageOutline* self, tova_pix item)
{
    if (item == tova_pix_nil)
        return TOVA_HTML_TAG_UNKNOWN;
    const auto* data = static_cast<const TOutlineItem*>(TTree_LockItem(&self->fTree, item));
    const int32_t token = TOutlineItem_HTMLToken(data);
    TTree_UnlockItem(&self->fTree, item);
    return token;
}

void TPageOutline_NoteHTMLName(TPageOutline* self, const TOutlineItem* item)
{
    const int32_t token = TOutlineItem_HTMLToken(item);
    if (token >= 0 && token < 128)
        self->fNamedTokens[token >> 6] |= uint64_t(1) << (token & 63);
    const TxxMLInfo* info = item->uSimpleElement.fName.fInfo;
    if (token < 0 || !info || info->fAttrCategory != HTMLInfo_AttrCategory)
        self->fFlag |= TOVA_OUTLINE_OTHERNAMES;
}

tova_bool TPageOutline_MayHoldHTML(TPageOutline* self, std::initializer_list<int32_t> tokens)
{
    for (const int32_t token : tokens)
        // A token past the bits is never ruled out.
        if (token < 0 || token >= 128 || (self->fNamedTokens[token >> 6] >> (token & 63)) & 1)
            return tova_true;
    return tova_false;
}

const TxxMLInfo* TPageOutline_HTMLInfo(TPageOutline* self)
{
    return self->fEnv && self->fEnv->fSchema ? TxxMLSchema_Info(self->fEnv->fSchema, TOVA_xxML_HTML) : nullptr;
}

tova_pix TPageOutline_NewHTMLElement(TPageOutline* self, const THTMLElementInfo* element, const char* name,
                                     int32_t name_length, tova_pix attrs, int32_t offset)
{
    TOVA_ASSERT(element != nullptr);
    if (!element)
        return tova_pix_nil;
    TMarkupName holder{};
    if (!MakeName(self, &element->fToken, name, name_length, &holder))
        return tova_pix_nil;
    uint32_t variant = TOVA_FLAG_NONE;
    if (element->fToken.fID == TOVA_HTML_TAG_END_FORM)
        variant = TOVA_OUTLINE_VARIANT_LEAF | TOVA_OUTLINE_VARIANT_IMPLICIT;
    else if (offset == -1)
        variant = TOVA_OUTLINE_VARIANT_IMPLICIT;
    const tova_pix pix = TPageOutline_NewElement(self, &holder, attrs, offset, variant);
    TMarkupName_Tidy(&holder);
    return pix;
}

tova_bool TOutlineAttrBuilder_AddHTML(TOutlineAttrBuilder* builder, const THTMLAttrInfo* attr, const char* name,
                                      int32_t name_length, const char* value, int32_t length)
{
    TOVA_ASSERT(attr != nullptr);
    if (!attr)
        return tova_false;
    TMarkupName holder{};
    if (!MakeName(builder->fOutline, &attr->fToken, name, name_length, &holder))
        return tova_false;
    const tova_bool added =
        TOutlineAttrBuilder_Add(builder, &holder, value, length, tova_false, HTMLAttr_Kind(attr->fToken.fID));
    TMarkupName_Tidy(&holder);
    return added;
}

// ---- Finders ---------------------------------------------------------------------------------
tova_pix TPageOutline_HTMLElement(TPageOutline* self)
{
    const tova_pix root = TPageOutline_Root(self);
    if (root == tova_pix_nil)
        return tova_pix_nil;
    return FirstChildWithToken(self, TTree_FirstChild(&self->fTree, root), TOVA_HTML_TAG_HTML);
}

tova_pix TPageOutline_HeadElement(TPageOutline* self)
{
    const tova_pix html = TPageOutline_HTMLElement(self);
    if (html == tova_pix_nil)
        return tova_pix_nil;
    return FirstChildWithToken(self, TTree_FirstChild(&self->fTree, html), TOVA_HTML_TAG_HEAD);
}

tova_pix TPageOutline_AfterHeadItem(TPageOutline* self)
{
    const tova_pix head = TPageOutline_HeadElement(self);
    return head == tova_pix_nil ? tova_pix_nil : TTree_Next(&self->fTree, head);
}

tova_pix TPageOutline_BodyElement(TPageOutline* self)
{
    return FirstChildWithToken(self, TPageOutline_AfterHeadItem(self), TOVA_HTML_TAG_BODY);
}

tova_pix TPageOutline_PrevElementOfType(TPageOutline* self, tova_pix item)
{
    if (item == tova_pix_nil)
        return tova_pix_nil;
    TTree* tree = &self->fTree;
    const tova_pix bound = TopLevelAncestor(tree, item);
    if (bound == tova_pix_nil)
        return tova_pix_nil;
    for (tova_pix at = PrevEntered(tree, item, bound); at != tova_pix_nil; at = PrevEntered(tree, at, bound)) {
        const int32_t token = TPageOutline_HTMLToken(self, at);
        if (token == TOVA_HTML_TAG_FORM)
            return at;
        if (token == TOVA_HTML_TAG_END_FORM)
            return tova_pix_nil;
    }
    return tova_pix_nil;
}

tova_pix TPageOutline_FormEndMarker(TPageOutline* self, tova_pix form)
{
    if (TPageOutline_HTMLToken(self, form) != TOVA_HTML_TAG_FORM)
        return tova_pix_nil;
    TTree* tree = &self->fTree;
    const tova_pix bound = TopLevelAncestor(tree, form);
    if (bound == tova_pix_nil)
        return tova_pix_nil;
    for (tova_pix at = TTree_NextInOrder(tree, form, bound); at != tova_pix_nil;
         at = TTree_NextInOrder(tree, at, bound)) {
        if (!TPageOutline_IsDOMReadableNode(self, at))
            continue;
        const int32_t token = TPageOutline_HTMLToken(self, at);
        if (token == TOVA_HTML_TAG_END_FORM)
            return at;
        if (token == TOVA_HTML_TAG_FORM)
            return tova_pix_nil;
    }
    return tova_pix_nil;
}

void TPageOutline_AppendPlace(TPageOutline* self, tova_pix parent, tova_pix* out_parent, tova_pix* out_before)
{
    *out_parent = parent;
    *out_before = tova_pix_nil;
    if (parent == tova_pix_nil || TPageOutline_HTMLToken(self, parent) != TOVA_HTML_TAG_FORM)
        return;
    // What is added to a form belongs to it: before the marker that ends it.
    const tova_pix last = TTree_LastChild(&self->fTree, parent);
    if (last != tova_pix_nil && TPageOutline_HTMLToken(self, last) == TOVA_HTML_TAG_END_FORM)
        *out_before = last;
}

void TPageOutline_FormRange(TPageOutline* self, tova_pix item, tova_pix* out_parent, tova_pix* out_last)
{
    const tova_pix marker = TPageOutline_FormEndMarker(self, item);
    const tova_pix last = marker != tova_pix_nil ? marker : item;
    if (out_parent)
        *out_parent = last == tova_pix_nil ? tova_pix_nil : TTree_Parent(&self->fTree, last);
    if (out_last)
        *out_last = last;
}

tova_pix TPageOutline_FormLastControl(TPageOutline* self, tova_pix form)
{
    if (TPageOutline_HTMLToken(self, form) != TOVA_HTML_TAG_FORM)
        return tova_pix_nil;
    TTree* tree = &self->fTree;
    const tova_pix marker = TPageOutline_FormEndMarker(self, form);
    // With a marker the controls lie between the form and the marker in document
    // order; without one, inside the form.
    const tova_pix bound = marker != tova_pix_nil ? TopLevelAncestor(tree, marker) : form;
    tova_pix at = marker != tova_pix_nil ? PrevEntered(tree, marker, bound) : DeepestLast(tree, form);
    for (; at != tova_pix_nil && at != form; at = PrevEntered(tree, at, bound))
        if (HTMLElement_IsControl(TPageOutline_HTMLToken(self, at)))
            return at;
    return tova_pix_nil;
}

// ---- Schema procedures -------------------------------------------------------------------------
const void* HTMLInfo_ElementInfo(const TxxMLInfo* info, TxxMLNameValue value) { return ElementOf(info, value); }

tova_bool HTMLInfo_ElementText(const TxxMLInfo* info, TxxMLNameValue value, const char** out_text,
                               int32_t* out_length)
{
    if (info && TxxMLInfo_DoesUseFS(info))
        return xxMLInfo_FixedStringText(info, value, out_text, out_length);
    const void* record = reinterpret_cast<const void*>(value);
    const int32_t token = record && HTMLElementInfo_IsRecord(record)
                              ? static_cast<const THTMLElementInfo*>(record)->fToken.fID
                              : int32_t(TOVA_HTML_TAG_UNKNOWN);
    HTMLElement_TokenName(token, out_text, out_length);
    return tova_true;
}

void HTMLInfo_Release(const TxxMLInfo* info, TxxMLNameValue value)
{
    if (info && TxxMLInfo_DoesUseFS(info))
        xxMLInfo_FixedStringRelease(info, value);
}

const void* HTMLInfo_AttrInfo(const TxxMLInfo* info, TxxMLNameValue value) { return AttrOf(info, value); }

tova_bool HTMLInfo_AttrText(const TxxMLInfo* info, TxxMLNameValue value, const char** out_text, int32_t* out_length)
{
    if (info && TxxMLInfo_DoesUseFS(info))
        return xxMLInfo_FixedStringText(info, value, out_text, out_length);
    const void* record = reinterpret_cast<const void*>(value);
    const int32_t token = record && HTMLAttrInfo_IsRecord(record)
                              ? static_cast<const THTMLAttrInfo*>(record)->fToken.fID
                              : int32_t(TOVA_HTML_ATTR_UNKNOWN);
    HTMLAttr_TokenName(token, out_text, out_length);
    return tova_true;
}

uint32_t HTMLInfo_AttrCategory(const TxxMLInfo* elem_info, TxxMLNameValue elem_value, const TxxMLInfo* attr_info,
                               TxxMLNameValue attr_value, int32_t* out_extra)
{
    const int32_t attr = AttrOf(attr_info, attr_value)->fToken.fID;
    int32_t extra = 0;
    if (attr == TOVA_HTML_ATTR_ID) {
        // The id of a form control also serves as its name.
        extra = HTMLElement_IsControl(ElementOf(elem_info, elem_value)->fToken.fID) ? 3 : 1;
    } else if (attr == TOVA_HTML_ATTR_NAME) {
        extra = ElementOf(elem_info, elem_value)->fToken.fID == TOVA_HTML_TAG_A ? 1 : 0;
    }
    if (out_extra)
        *out_extra = extra;
    return HTMLAttr_Kind(attr);
}

int32_t HTMLInfo_AttrValueKind(const TxxMLInfo* elem_info, TxxMLNameValue elem_value, const TxxMLInfo* attr_info,
                               TxxMLNameValue attr_value, const char*, int32_t)
{
    return HTMLAttr_ValueKind(ElementOf(elem_info, elem_value)->fToken.fID, AttrOf(attr_info, attr_value)->fToken.fID);
}

tova_bool HTMLSchema_IsXHTMLNamespace(const char* uri, int32_t length)
{
    return xxMLNamespace_Type(uri, length) == 1 ? tova_true : tova_false;
}

int32_t HTMLSchema_NamespacedAttr(const TxxMLSchemaEntry* elem_entry, const char* elem_ns, int32_t elem_ns_length,
                                  const char* elem_name, int32_t elem_length, const TxxMLSchemaEntry* attr_entry,
                                  const char* ns, int32_t ns_length, const char* name, int32_t length,
                                  const TxxMLSchemaEntry** out_entry, const void** out_token)
{
    // The language that claims the namespace knows its own names best (xml:lang
    // on an XHTML element); what it does not know may still be an HTML name.
    if (attr_entry && attr_entry != elem_entry &&
        TxxMLSchemaEntry_DefaultNamespacedAttr(elem_entry, elem_ns, elem_ns_length, elem_name, elem_length, attr_entry,
                                               ns, ns_length, name, length, out_entry, out_token) == TOVA_E_OK &&
        *out_token)
        return TOVA_E_OK;
    *out_entry = elem_entry;
    *out_token = name && length > 0 ? HTMLAttribute_Find(name, length) : nullptr;
    return TOVA_E_OK;
}

tova_bool HTMLSchema_Register(TxxMLSchema* schema)
{
    struct Row {
        int32_t fML;
        uint32_t fFlags;
        TxxMLTextTestProc fNamespaceTest;
    };
    static constexpr Row kRows[] = {
        {TOVA_xxML_HTML, TOVA_xxMLINFO_FLAG_NOCASE | TOVA_xxMLINFO_FLAG_TOKENS, nullptr},
        {TOVA_xxML_XHTML, TOVA_xxMLINFO_FLAG_TOKENS, HTMLSchema_IsXHTMLNamespace},
    };
    for (const Row& row : kRows) {
        TxxMLSchemaEntry entry;
        TxxMLSchemaEntry_Init(&entry, row.fML, row.fML, HTMLSchema_ElementLookup, HTMLSchema_AttrLookup,
                              row.fNamespaceTest, nullptr);
        entry.fNamespacedAttr = HTMLSchema_NamespacedAttr;
        const TxxMLSchemaEntry* stored = TxxMLSchema_RegisterEntry(schema, &entry);
        if (!stored)
            return tova_false;
        TxxMLInfo info;
        TxxMLInfo_Fill(&info, row.fML, row.fFlags, HTMLInfo_ElementInfo, HTMLInfo_ElementText, HTMLInfo_Release,
                       HTMLInfo_AttrInfo, HTMLInfo_AttrText, HTMLInfo_Release, HTMLInfo_AttrCategory,
                       HTMLInfo_AttrValueKind, stored);
        TxxMLSchema_SetInfo(schema, &info);
    }
    return tova_true;
}

tova_bool TOutlineItem_IsHTMLAttrRelevant(int32_t element_token, int32_t attr_token)
{
    auto on = [&](std::initializer_list<int32_t> tokens) {
        for (const int32_t token : tokens)
            if (token == element_token)
                return true;
        return false;
    };
    switch (attr_token) {
    case -1:
    case TOVA_HTML_ATTR_ALT: case TOVA_HTML_ATTR_ACCEPT_CHARSET: case TOVA_HTML_ATTR_ACTION:
    case TOVA_HTML_ATTR_CHECKED: case TOVA_HTML_ATTR_DISABLED: case TOVA_HTML_ATTR_ENCTYPE:
    case TOVA_HTML_ATTR_MAXLENGTH: case TOVA_HTML_ATTR_METHOD: case TOVA_HTML_ATTR_READONLY:
    case TOVA_HTML_ATTR_SELECTED: case TOVA_HTML_ATTR_TARGET: case TOVA_HTML_ATTR_ALIGN:
    case TOVA_HTML_ATTR_BACKGROUND: case TOVA_HTML_ATTR_BGCOLOR: case TOVA_HTML_ATTR_BGPROPERTIES:
    case TOVA_HTML_ATTR_BOTTOMMARGIN: case TOVA_HTML_ATTR_CELLPADDING: case TOVA_HTML_ATTR_CELLSPACING:
    case TOVA_HTML_ATTR_CLEAR: case TOVA_HTML_ATTR_DIR: case TOVA_HTML_ATTR_HEIGHT: case TOVA_HTML_ATTR_HSPACE:
    case TOVA_HTML_ATTR_LEFTMARGIN: case TOVA_HTML_ATTR_NOSHADE: case TOVA_HTML_ATTR_RIGHTMARGIN:
    case TOVA_HTML_ATTR_STYLE: case TOVA_HTML_ATTR_TEXT: case TOVA_HTML_ATTR_TOPMARGIN: case TOVA_HTML_ATTR_VSPACE:
    case TOVA_HTML_ATTR_WIDTH: case TOVA_HTML_ATTR_BORDER: case TOVA_HTML_ATTR_CLASS: case TOVA_HTML_ATTR_ID:
    case TOVA_HTML_ATTR_COLOR: case TOVA_HTML_ATTR_FACE: case TOVA_HTML_ATTR_COORDS: case TOVA_HTML_ATTR_SHAPE:
    case TOVA_HTML_ATTR_USEMAP: case TOVA_HTML_ATTR_LOWSRC: case TOVA_HTML_ATTR_MEDIA: case TOVA_HTML_ATTR_REL:
    case TOVA_HTML_ATTR_BEHAVIOR: case TOVA_HTML_ATTR_DIRECTION: case TOVA_HTML_ATTR_LOOP:
    case TOVA_HTML_ATTR_SCROLLDELAY:
    case TOVA_HTML_ATTR_ONBLUR: case TOVA_HTML_ATTR_ONCHANGE: case TOVA_HTML_ATTR_ONCLICK:
    case TOVA_HTML_ATTR_ONERROR: case TOVA_HTML_ATTR_ONFOCUS: case TOVA_HTML_ATTR_ONKEYDOWN:
    case TOVA_HTML_ATTR_ONKEYPRESS: case TOVA_HTML_ATTR_ONKEYUP: case TOVA_HTML_ATTR_ONLOAD:
    case TOVA_HTML_ATTR_ONMOUSEDOWN: case TOVA_HTML_ATTR_ONMOUSEMOVE: case TOVA_HTML_ATTR_ONMOUSEOUT:
    case TOVA_HTML_ATTR_ONMOUSEOVER: case TOVA_HTML_ATTR_ONMOUSEUP: case TOVA_HTML_ATTR_ONRESET:
    case TOVA_HTML_ATTR_ONSELECT: case TOVA_HTML_ATTR_ONSUBMIT: case TOVA_HTML_ATTR_ONUNLOAD:
        return tova_true;
    case TOVA_HTML_ATTR_COLS:
    case TOVA_HTML_ATTR_ROWS: return on({TOVA_HTML_TAG_TEXTAREA}) ? tova_true : tova_false;
    case TOVA_HTML_ATTR_HREF: return on({TOVA_HTML_TAG_A, TOVA_HTML_TAG_AREA, TOVA_HTML_TAG_LINK}) ? tova_true : tova_false;
    case TOVA_HTML_ATTR_MARGINHEIGHT:
    case TOVA_HTML_ATTR_MARGINWIDTH: return on({TOVA_HTML_TAG_FRAME, TOVA_HTML_TAG_IFRAME}) ? tova_false : tova_true;
    case TOVA_HTML_ATTR_NAME:
        return on({TOVA_HTML_TAG_FRAME, TOVA_HTML_TAG_IFRAME, TOVA_HTML_TAG_OBJECT}) ? tova_false : tova_true;
    case TOVA_HTML_ATTR_SIZE: return on({TOVA_HTML_TAG_BASEFONT}) ? tova_false : tova_true;
    case TOVA_HTML_ATTR_SRC:
        return on({TOVA_HTML_TAG_IFRAME, TOVA_HTML_TAG_IMG, TOVA_HTML_TAG_INPUT, TOVA_HTML_TAG_SCRIPT}) ? tova_true
                                                                                                       : tova_false;
    case TOVA_HTML_ATTR_TYPE:
        return on({TOVA_HTML_TAG_DIR, TOVA_HTML_TAG_LI, TOVA_HTML_TAG_LINK, TOVA_HTML_TAG_MENU, TOVA_HTML_TAG_OL,
                   TOVA_HTML_TAG_UL})
                   ? tova_true
                   : tova_false;
    case TOVA_HTML_ATTR_VALUE:
        return on({TOVA_HTML_TAG_BUTTON, TOVA_HTML_TAG_INPUT, TOVA_HTML_TAG_OPTION, TOVA_HTML_TAG_TEXTAREA}) ? tova_true
                                                                                                            : tova_false;
    default: return tova_false;
    }
}
