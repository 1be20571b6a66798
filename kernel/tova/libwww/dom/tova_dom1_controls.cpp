// DOM bindings: the live state of form controls and the level-1 attributes
// over it.
#include "tova/libwww/dom/tova_dom1_controls.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/dom/tova_dom1_nodeattr.h"
#include "tova/libwww/dom/tova_dom1_reflect.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom_attrval.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_named.h"
#include "tova/libwww/layout/tova_editor_elementbox.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_html_words.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// What a script's write asks of the depot: the live state, shown at once.
constexpr int32_t kLiveShown = TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_UPDATE;
// The key word of a table's rows list: the attribute's index in the vocabulary.
constexpr int32_t kRowsToken = 0x0100 + 175;

int32_t InterfaceOf(TJSThread* thr, TJSObject obj) { return DOMIF_Level1(TDOMObj_GetInterface(thr->fClass, obj)); }

int32_t Memory(TJSThread* thr)
{
    TJSThread_SetMemoryError(thr);
    return 0;
}

// The accessors of the content attributes answer kernel codes; families 1 or 0.
int32_t Done(int32_t err) { return err == TOVA_E_OK ? 1 : 0; }

int32_t Integer(TJSThread* thr, const TJSValue* v)
{
    TJSValue n;
    TJSBuiltin_ToNumber(thr, v, &n);
    return TJSValue_ToInt32(&n, thr->fContext);
}

// A length asked of an options list: one past the most stays past it, and a
// negative one stays negative (as 32-bit integers 2^32 + 1 would be 1, and
// Infinity and -Infinity 0, dropping options).
int32_t RequestedLength(TJSThread* thr, const TJSValue* v)
{
    TJSValue n;
    TJSBuiltin_ToNumber(thr, v, &n);
    const bool finite = n.fKind == JS_PRM_DOUBLE || n.fKind == JS_PRM_INT;
    if (n.fKind == JS_PRM_PINF || (finite && TJSValue_Double(&n) > TOVA_DOM_MAX_OPTIONS))
        return TOVA_DOM_MAX_OPTIONS + 1;
    if (n.fKind == JS_PRM_NINF || (finite && TJSValue_Double(&n) < 0))
        return -1;
    return TJSValue_ToInt32(&n, thr->fContext);
}

// A depot string as the slot's text (none: the empty one).
int32_t StoredText(TJSThread* thr, TJSValue* slot, TString text)
{
    if (!text)
        return DOM_SetStringResult(thr, slot, "", 0) ? 1 : Memory(thr);
    const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    const bool made = DOM_SetStringResult(thr, slot, bytes, TString_Length(text));
    tova_std_vhandle_unlock(text);
    return made ? 1 : Memory(thr);
}

// The slot's value as a script string; nil with the memory error.
struct SlotText : TDOMArgTextOf {
    SlotText(TJSThread* thr, const TJSValue* v) : TDOMArgTextOf(thr, v)
    {
        if (!fString)
            TJSThread_SetMemoryError(thr);
    }
};

// What an option gives its select as value: its value attribute, else its label.
TString OptionValue(const TPageInput& r) { return r.fValue ? r.fValue : r.fLabel ? r.fLabel : r.fOptionText; }

bool SameText(TString text, const SlotText& s)
{
    if (!text)
        return false;
    const int32_t n = TString_Length(text);
    const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    const bool same = n == s.fLength && std::memcmp(bytes, s.fText, size_t(n)) == 0;
    tova_std_vhandle_unlock(text);
    return same;
}

struct Place {
    TBrowserPane* fPane = nullptr;
    TNetDoc* fDoc = nullptr;
    THTMLPageMaker* fMaker = nullptr;
    TPageDepot* fDepot = nullptr;
    tova_pix fItem = tova_pix_nil;
};

// The element's document, and the page maker and depot when a pane shows it.
Place PlaceOf(TJSThread* thr, TJSObject element)
{
    Place p;
    TJSClass* engine = thr->fClass;
    p.fDoc = TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(engine, element));
    p.fItem = TDOMObj_GetItem(engine, element);
    p.fPane = TDOMObj_GetPane(engine, element);
    TBrowserPageParts* parts = p.fPane ? TBrowserPane_PageParts(p.fPane) : nullptr;
    if (p.fDoc && parts && THTMLPageMaker_NetDoc(&parts->fPageMaker) == p.fDoc) {
        p.fMaker = &parts->fPageMaker;
        p.fDepot = TBrowserPane_PageDepot(p.fPane);
    }
    return p;
}

// Only these kinds' items are long enough to hold a page input: another
// kind's word there is something else.
bool IsControlElement(TPageOutline* outline, tova_pix item)
{
    for (const char* name : {"input", "select", "textarea", "button", "option", "optgroup"})
        if (TDOMList_IsElementNamed(outline, item, name))
            return true;
    return false;
}

bool InDocument(TNetDoc* doc, tova_pix item)
{
    TPageOutline* outline = &doc->fOutline;
    return TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), item) != 0;
}

bool StillParsing(TNetDoc* doc) { return TNetDoc_State(doc) == TOVA_NETDOC_STATE_MORE; }

tova_pix RecordOf(const Place& p)
{
    if (!p.fDepot || !p.fItem || !IsControlElement(&p.fDoc->fOutline, p.fItem))
        return tova_pix_nil;
    const auto record =
        tova_pix(THTMLPageMaker_ElementWord(p.fMaker, p.fItem, TOVA_HTML_WORD(uControlElement.fPageInput)));
    return record && TPageDepot_IsPageInput(p.fDepot, record) ? record : tova_pix_nil;
}

// The option elements of a select's subtree in document order.
std::vector<tova_pix> OptionElements(TNetDoc* doc, tova_pix select)
{
    std::vector<tova_pix> options;
    TPageOutline* outline = &doc->fOutline;
    for (tova_pix at = TDOMList_NextInSubtree(outline, select, tova_pix_nil); at;
         at = TDOMList_NextInSubtree(outline, select, at))
        if (TDOMList_IsElementNamed(outline, at, "option"))
            options.push_back(at);
    return options;
}

// Without a host control the depot's record is the control's whole state.
tova_bool OptionSelected(TPageDepot* depot, tova_pix option)
{
    tova_bool on = tova_false;
    if (TPageDepot_GetOptionSelected(depot, option, &on, TOVA_INPUT_FLAG_VALUE) == 0)
        return on;
    return (TPageDepot_ReadInput(depot, option).fInputFlag & TOVA_PAGEINPUT_FLAG_SELECTED) ? tova_true : tova_false;
}

bool IsTypedKind(int32_t type)
{
    return type == TOVA_PAGEINPUT_TEXT || type == TOVA_PAGEINPUT_PASSWORD || type == TOVA_PAGEINPUT_FILE;
}

// The select behind an options list or a select itself; nil for others.
TJSObject SelectOf(TJSThread* thr, TJSObject obj)
{
    const int32_t kind = InterfaceOf(thr, obj);
    if (kind == TOVA_DOM1_IF_HTMLSELECTELEMENT)
        return obj;
    if (kind != TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION)
        return 0;
    const TDOMBindEntry* entry = TDOMObj_GetBindPix(thr->fClass, obj);
    if (!entry || entry->fKey.fWords[1] != uintptr_t(TOVA_TOKEN_DOM1A_options)) {
        TOVA_ASSERT_MSG(false, "an options list of no select");
        return 0;
    }
    return TJSObject(entry->fKey.fWords[0]);
}

// A document's answer to a change: a busy one breaks the statement.
int32_t Changed(TJSThread* thr, int32_t err)
{
    if (err == TOVA_E_WOULDBLOCK || err == TOVA_E_IOSLEEP) {
        TJSThread_RequestBreak(thr);
        return -2;
    }
    if (err == TOVA_E_NOMEM) {
        TJSThread_SetMemoryError(thr);
        return -6;
    }
    return err;
}

// The first option of the index (or, with a text, of that value) chosen and
// every other one not; then the select's state kept as the page's.
int32_t ChooseOption(TPageDepot* depot, tova_pix select, int32_t wanted, const SlotText* text)
{
    bool found = false;
    for (int32_t n = 0;; ++n) {
        const tova_pix option = TPageDepot_NthOption(depot, select, tova_pix_nil, n);
        if (!option)
            break;
        bool match = false;
        if (!found) {
            const TPageInput r = TPageDepot_ReadInput(depot, option);
            match = text ? SameText(OptionValue(r), *text) : n == wanted;
        }
        found = found || match;
        if (TPageDepot_SetOptionSelected(depot, option, match ? tova_true : tova_false, kLiveShown) != 0)
            break;
    }
    TPageDepot_SaveInputState(depot, select);
    return 1;
}

}  // namespace

uintptr_t TDOMControl_ElementWord(TJSThread* thread, TJSObject element, int32_t word, TPageDepot** out_depot)
{
    const Place p = PlaceOf(thread, element);
    *out_depot = p.fMaker ? p.fDepot : nullptr;
    return p.fMaker && p.fItem ? THTMLPageMaker_ElementWord(p.fMaker, p.fItem, word) : 0;
}

int32_t TDOMControl_Record(TJSThread* thread, TJSObject element, TPageDepot** out_depot, tova_pix* out_record)
{
    const Place p = PlaceOf(thread, element);
    *out_depot = p.fDepot;
    *out_record = RecordOf(p);
    // Once the layout has passed the control its record will not come (memory
    // ran short making it): waiting would run the statement again for ever.
    if (*out_record || !p.fDepot || !IsControlElement(&p.fDoc->fOutline, p.fItem) || !StillParsing(p.fDoc) ||
        !InDocument(p.fDoc, p.fItem) || THTMLPageMaker_LayoutPassed(p.fMaker, p.fItem))
        return 0;
    tovaDebugPrintfPeer("Depot pix of Document tree input element is nil!\n");
    TJSThread_RequestBreak(thread);
    return -2;
}

int32_t TDOMControl_SelectedState(TJSThread* thread, TJSObject option, tova_bool by_default, TJSValue* slot,
                                  tova_bool get)
{
    TPageDepot* depot;
    tova_pix record;
    if (TDOMControl_Record(thread, option, &depot, &record) != 0)
        return 0;
    if (!record || by_default)
        return Done(TDOMAttr_Boolean(thread, option, TOVA_HTML_ATTR_SELECTED, slot, get));
    if (get) {
        TJSValue_SetBool(slot, OptionSelected(depot, record) != tova_false);
        return 1;
    }
    return TPageDepot_SetOptionSelected(depot, record, TJSValue_ToBoolean(slot) ? tova_true : tova_false,
                                        kLiveShown) == 0
               ? 1
               : 0;
}

int32_t TDOMControl_OptionIndex(TJSThread* thread, TJSObject option, TJSValue* slot)
{
    TPageDepot* depot;
    tova_pix record;
    if (TDOMControl_Record(thread, option, &depot, &record) != 0)
        return 0;
    TJSValue_SetInt(slot, record ? TPageDepot_OptionIndex(depot, record) : -1);
    return 1;
}

int32_t TDOMControl_CheckedState(TJSThread* thread, TJSObject input, tova_bool by_default, TJSValue* slot,
                                 tova_bool get)
{
    TPageDepot* depot;
    tova_pix record;
    if (TDOMControl_Record(thread, input, &depot, &record) != 0)
        return 0;
    if (!record || by_default)
        return Done(TDOMAttr_Boolean(thread, input, TOVA_HTML_ATTR_CHECKED, slot, get));
    if (get) {
        tova_bool on = tova_false;
        if (TPageDepot_GetInputChecked(depot, record, &on, TOVA_INPUT_FLAG_VALUE) != 0)
            return 0;
        TJSValue_SetBool(slot, on != tova_false);
        return 1;
    }
    const bool on = TJSValue_ToBoolean(slot);
    if (on && TPageDepot_ReadInput(depot, record).fInputType == TOVA_PAGEINPUT_RADIO) {
        TPageDepot_CheckRadio(depot, record);
        return 1;
    }
    return TPageDepot_SetInputChecked(depot, record, on ? tova_true : tova_false, kLiveShown) == 0 ? 1 : 0;
}

int32_t TDOMControl_Value(TJSThread* thread, TJSObject element, tova_bool by_default, TJSValue* slot, tova_bool get)
{
    TPageDepot* depot;
    tova_pix record;
    if (TDOMControl_Record(thread, element, &depot, &record) != 0)
        return 0;
    if (!record) {
        if (InterfaceOf(thread, element) == TOVA_DOM1_IF_HTMLTEXTAREAELEMENT)
            return Done(TDOMAttr_StringByName(thread, element, by_default ? "defaultValue" : "value", slot, get,
                                              tova_false));
        return Done(TDOMAttr_String(thread, element, TOVA_HTML_ATTR_VALUE, slot, get));
    }
    const TPageInput r = TPageDepot_ReadInput(depot, record);
    const bool live = IsTypedKind(r.fInputType) || r.fInputType == TOVA_PAGEINPUT_TEXTAREA;
    if (get) {
        const int32_t flags = live && !by_default ? TOVA_INPUT_FLAG_VALUE : TOVA_INPUT_FLAG_DEFAULT;
        TString text = tova_vhandle_nil;
        const int32_t err = TPageDepot_GetInputValueText(depot, record, flags, &text);
        if (err == -6)
            return Memory(thread);
        // A control not shown has only the depot's record of what it holds.
        if (err != 0)
            return StoredText(thread, slot,
                              !r.fHostWidget && (flags & TOVA_INPUT_FLAG_VALUE) ? r.fValue : tova_vhandle_nil);
        const int32_t made = StoredText(thread, slot, text);
        tova_std_vhandle_free(text);
        return made;
    }
    if (!live || (by_default && r.fInputType != TOVA_PAGEINPUT_TEXTAREA))
        return Done(TDOMAttr_String(thread, element, TOVA_HTML_ATTR_VALUE, slot, tova_false));
    const SlotText s(thread, slot);
    if (!s.fString)
        return 0;
    // A page names no file for the user to send: only the user picks one.
    // What a script gives is the text itself, never markup.
    const int32_t flags = (by_default ? TOVA_INPUT_FLAG_DEFAULT : kLiveShown) | TOVA_INPUT_FLAG_LITERAL;
    const int32_t err = TPageDepot_SetInputValueText(depot, record, s.fText, s.fLength, flags);
    return err == -6 ? Memory(thread) : err == 0 ? 1 : 0;
}

int32_t TDOMControl_MaxLength(TJSThread* thread, TJSObject element, TJSValue* slot)
{
    TPageDepot* depot;
    tova_pix record;
    if (TDOMControl_Record(thread, element, &depot, &record) != 0)
        return 0;
    TPageInputValue value{};
    value.fValueType = TOVA_PAGEINPUT_VALUE_MAXLENGTH;
    TJSValue_SetInt(slot, record && TPageDepot_GetInputProperty(depot, record, &value) ? value.fNumber : -1);
    return 1;
}

int32_t TDOMControl_SelectText(TJSThread* thread, TJSObject element)
{
    TPageDepot* depot;
    tova_pix record;
    if (TDOMControl_Record(thread, element, &depot, &record) == 0 && record) {
        TPageInputValue value{};
        value.fValueType = TOVA_PAGEINPUT_VALUE_SELECTTEXT;
        TPageDepot_SetInputProperty(depot, record, &value);
    }
    return 0;
}

int32_t TDOMControl_SelectValue(TJSThread* thread, TJSObject select, tova_bool index, TJSValue* slot, tova_bool get)
{
    TPageDepot* depot;
    tova_pix record;
    if (TDOMControl_Record(thread, select, &depot, &record) != 0)
        return 0;
    const Place p = PlaceOf(thread, select);
    // Options the parser has given the select but the depot has not met yet
    // (one the layout passed without a record will never have one).
    if (p.fDoc && p.fDepot && StillParsing(p.fDoc) && InDocument(p.fDoc, p.fItem)) {
        const std::vector<tova_pix> options = OptionElements(p.fDoc, p.fItem);
        if (!options.empty() &&
            !THTMLPageMaker_ElementWord(p.fMaker, options.back(), TOVA_HTML_WORD(uControlElement.fPageInput)) &&
            !THTMLPageMaker_LayoutPassed(p.fMaker, options.back())) {
            TJSThread_RequestBreak(thread);
            return 0;
        }
    }
    if (!record) {
        if (!get)
            return 1;
        if (index)
            TJSValue_SetInt(slot, -1);
        return index || DOM_SetStringResult(thread, slot, "", 0) ? 1 : Memory(thread);
    }
    if (TPageDepot_ReadInput(depot, record).fInputType != TOVA_PAGEINPUT_SELECT) {
        TOVA_ASSERT_MSG(false, "the page input of a select is none");
        return 0;
    }
    if (get) {
        for (int32_t n = 0;; ++n) {
            const tova_pix option = TPageDepot_NthOption(depot, record, tova_pix_nil, n);
            if (!option)
                break;
            if (!OptionSelected(depot, option))
                continue;
            if (index) {
                TJSValue_SetInt(slot, n);
                return 1;
            }
            return StoredText(thread, slot, OptionValue(TPageDepot_ReadInput(depot, option)));
        }
        if (index)
            TJSValue_SetInt(slot, -1);
        return index || DOM_SetStringResult(thread, slot, "", 0) ? 1 : Memory(thread);
    }
    if (index)
        return ChooseOption(depot, record, Integer(thread, slot), nullptr);
    const SlotText text(thread, slot);
    return text.fString ? ChooseOption(depot, record, -1, &text) : 0;
}

int32_t TDOMControl_SetOptionsLength(TJSThread* thread, TJSObject options, int32_t length)
{
    if (length > TOVA_DOM_MAX_OPTIONS) {
        DOM_ThrowDOMException(thread, TOVA_DOM_INDEX_SIZE_ERR);
        return -8;
    }
    const TJSObject select = SelectOf(thread, options);
    const Place p = select ? PlaceOf(thread, select) : Place{};
    if (!p.fDoc || !p.fItem || length < 0)
        return 0;
    std::vector<tova_pix> present = OptionElements(p.fDoc, p.fItem);
    const int32_t count = int32_t(present.size());
    TTree* tree = &p.fDoc->fOutline.fTree;
    if (length > count) {
        // The select must take children at all before any is made.
        const int32_t err = Changed(thread, TNetDoc_CheckInsert(p.fDoc, p.fItem, tova_pix_nil, tova_pix_nil,
                                                                tova_pix_nil, 0));
        if (err != 0)
            return err;
    }
    std::vector<tova_pix> made;
    for (int32_t n = count; n < length; ++n) {
        tova_pix option = tova_pix_nil;
        if (TNetDoc_CreateElement(p.fDoc, "option", 6, 0, &option) != TOVA_E_OK || !option) {
            TJSThread_SetMemoryError(thread);
            return -6;
        }
        made.push_back(option);
    }
    // New options go in as one run where they were made side by side; the
    // page is laid out once for them all.
    bool run = true;
    for (size_t i = 1; i < made.size() && run; ++i)
        run = TTree_Prev(tree, made[i]) == made[i - 1];
    for (size_t i = 0; i < made.size(); i = run ? made.size() : i + 1) {
        const int32_t err = Changed(
            thread, TNetDoc_InsertNodes(p.fDoc, p.fItem, tova_pix_nil, made[i], run ? made.back() : made[i], 0));
        if (err != 0)
            return err;
    }
    // Options split by groups go a run of siblings at a time.
    while (int32_t(present.size()) > length) {
        size_t first = present.size() - 1;
        while (first > size_t(length) && TTree_Prev(tree, present[first]) == present[first - 1])
            --first;
        const int32_t err = Changed(
            thread, TNetDoc_RemoveNodes(p.fDoc, TTree_Parent(tree, present[first]), present[first], present.back(), 0));
        if (err != 0)
            return err;
        present.resize(first);
    }
    return 0;
}

int32_t TDOMControl_SetOptionAtIndex(TJSThread* thread, TJSObject object, const char* name, int32_t length,
                                     const TJSValue* value)
{
    int32_t index = 0;
    if (!TDOMNamed_ScanIndex(name, length, &index))
        return TOVA_E_NOTFOUND;
    const TJSObject select = SelectOf(thread, object);
    if (!select)
        return TOVA_E_NOTFOUND;
    const Place p = PlaceOf(thread, select);
    if (!p.fDoc || !p.fItem || index < 0)
        return 0;
    const std::vector<tova_pix> options = OptionElements(p.fDoc, p.fItem);
    const tova_pix at = size_t(index) < options.size() ? options[size_t(index)] : tova_pix_nil;
    TTree* tree = &p.fDoc->fOutline.fTree;
    if (value->fKind == JS_PRM_NULL || value->fKind == JS_PRM_UNDEFINED) {
        if (at)
            (void)Changed(thread, TNetDoc_RemoveNodes(p.fDoc, TTree_Parent(tree, at), at, at, 0));
        return 0;
    }
    if (value->fKind != JS_PRM_OBJECT)
        return 0;
    const auto given = TJSObject(value->fWord1);
    if (!TDOMObj_IsValidDOMObj(thread->fClass, given) || InterfaceOf(thread, given) != TOVA_DOM1_IF_HTMLOPTIONELEMENT)
        return 0;
    if (TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(thread->fClass, given)) != p.fDoc) {
        tovaDebugPrintfPeer("not yet implemented\n");
        return 0;
    }
    const tova_pix option = TDOMObj_GetItem(thread->fClass, given);
    if (option == at)
        return 0;
    (void)Changed(thread, at ? TNetDoc_ReplaceNodes(p.fDoc, TTree_Parent(tree, at), option, option, at, 0)
                             : TNetDoc_InsertNodes(p.fDoc, p.fItem, tova_pix_nil, option, option, 0));
    return 0;
}

namespace {

// ---- The families ------------------------------------------------------------------------------
const char* const kTypeNames[] = {"text",  "password", "checkbox", "radio", "submit",
                                  "reset", "file",     "hidden",   "image", "button"};

}  // namespace

int32_t DOM1_MixAttr_DOMString_type(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                    const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    const int32_t kind = DOMIF_Level1(interface_id);
    const bool read = mode == TOVA_DOM_MODE_READ;
    if (!v)
        return kind == TOVA_DOM1_IF_HTMLSELECTELEMENT || kind == TOVA_DOM1_IF_HTMLTEXTAREAELEMENT ? 0 : 1;
    if (kind == TOVA_DOM1_IF_HTMLTEXTAREAELEMENT)
        return read && DOM_SetStringResult(thr, v, "textarea", 8) ? 1 : 0;
    if (kind == TOVA_DOM1_IF_HTMLINPUTELEMENT || kind == TOVA_DOM1_IF_HTMLBUTTONELEMENT ||
        kind == TOVA_DOM1_IF_HTMLSELECTELEMENT) {
        if (!read) {
            if (kind == TOVA_DOM1_IF_HTMLSELECTELEMENT)
                return 0;
            const int32_t err = TDOMAttr_SetByTokenFromValue(thr, obj, TOVA_HTML_ATTR_TYPE, v);
            return err == TOVA_E_OK || err == TOVA_E_NOTSUPPORTED ? 1 : 0;
        }
        TPageDepot* depot;
        tova_pix input;
        if (TDOMControl_Record(thr, obj, &depot, &input) != 0)
            return 0;
        int32_t type = kind == TOVA_DOM1_IF_HTMLSELECTELEMENT   ? TOVA_PAGEINPUT_SELECT
                       : kind == TOVA_DOM1_IF_HTMLBUTTONELEMENT ? TOVA_PAGEINPUT_SUBMIT
                                                                : TOVA_PAGEINPUT_TEXT;
        bool multiple = false;
        if (input) {
            const TPageInput r = TPageDepot_ReadInput(depot, input);
            type = r.fInputType;
            multiple = (r.fInputFlag & TOVA_PAGEINPUT_FLAG_MULTIPLE) != 0;
        }
        const char* name = type >= 0 && type < int32_t(std::size(kTypeNames)) ? kTypeNames[type]
                           : type != TOVA_PAGEINPUT_SELECT                      ? ""
                           : multiple                                           ? "select-multiple"
                                                                                : "select-one";
        return DOM_SetStringResult(thr, v, name, int32_t(std::strlen(name))) ? 1 : Memory(thr);
    }
    const tova_bool get = read ? tova_true : tova_false;
    if (kind == TOVA_DOM1_IF_HTMLLINKELEMENT || kind == TOVA_DOM1_IF_HTMLULISTELEMENT ||
        kind == TOVA_DOM1_IF_HTMLOLISTELEMENT || kind == TOVA_DOM1_IF_HTMLLIELEMENT)
        return Done(TDOMAttr_String(thr, obj, TOVA_HTML_ATTR_TYPE, v, get));
    return Done(TDOMAttr_StringByName(thr, obj, "type", v, get, tova_false));
}

int32_t DOM1_RWAttr_DOMString_defaultValue(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                           const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    if (mode == TOVA_DOM_MODE_READ || DOMIF_Level1(interface_id) == TOVA_DOM1_IF_HTMLTEXTAREAELEMENT)
        return TDOMControl_Value(thr, obj, tova_true, v, mode == TOVA_DOM_MODE_READ ? tova_true : tova_false);
    return Done(TDOMAttr_String(thr, obj, TOVA_HTML_ATTR_VALUE, v, tova_false));
}

int32_t DOM1_RWAttr_boolean(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                            const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const tova_bool get = mode == TOVA_DOM_MODE_READ ? tova_true : tova_false;
    const char* name = record->fName;
    const tova_bool by_default = std::strncmp(name, "default", 7) == 0 ? tova_true : tova_false;
    const int32_t kind = DOMIF_Level1(interface_id);
    if (kind == TOVA_DOM1_IF_HTMLINPUTELEMENT)
        return TDOMControl_CheckedState(thr, obj, by_default, v, get);
    if (kind == TOVA_DOM1_IF_HTMLOPTIONELEMENT)
        return TDOMControl_SelectedState(thr, obj, by_default, v, get);
    TOVA_ASSERT_MSG(false, "a check or selection of what is neither input nor option");
    return 0;
}

int32_t DOM1_RWAttr_long(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord*,
                         TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const TJSObject select = SelectOf(thr, obj);
    if (!select)
        return 1;
    return TDOMControl_SelectValue(thr, select, tova_true, v, mode == TOVA_DOM_MODE_READ ? tova_true : tova_false);
}

int32_t DOM1_ROAttr_HTMLFormElement(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                                    const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    TOVA_ASSERT_MSG(mode == TOVA_DOM_MODE_READ, "in_get");
    if (mode != TOVA_DOM_MODE_READ || !v)
        return 0;
    const int32_t kind = DOMIF_Level1(interface_id);
    if (kind != TOVA_DOM1_IF_HTMLSELECTELEMENT && kind != TOVA_DOM1_IF_HTMLOPTIONELEMENT &&
        kind != TOVA_DOM1_IF_HTMLINPUTELEMENT && kind != TOVA_DOM1_IF_HTMLTEXTAREAELEMENT)
        return TDOMAttr_NearestAncestor(thr, obj, TOVA_HTML_TAG_FORM, v) || !TJSThread_HasMemoryError(thr) ? 1 : 0;
    TPageDepot* depot;
    tova_pix input;
    if (TDOMControl_Record(thr, obj, &depot, &input) != 0 || !input)
        return 0;
    TPageInput r = TPageDepot_ReadInput(depot, input);
    // An option stands in its select's form.
    if (r.fInputType == TOVA_PAGEINPUT_OPTION)
        r = r.fSelect ? TPageDepot_ReadInput(depot, r.fSelect) : TPageInput{};
    const tova_pix form = r.fForm ? TPageDepot_ReadForm(depot, r.fForm).fElement : tova_pix_nil;
    if (!form) {
        TJSValue_SetNull(v);
        return 1;
    }
    return TDOMBind_CreateNodeObj(TDOMBindClass_OfEngine(thr->fClass), thr,
                                  TDOMObj_GetWindowPix(thr->fClass, obj), form, tova_false, -1, v)
               ? 1
               : 0;
}

int32_t DOM1_MixAttr_DOMString_HTMLCollection_long_rows(TJSThread* thr, TDOMBind*, TJSObject obj,
                                                        int32_t interface_id, const TDOMAttrRecord*,
                                                        TJSValue* v, int32_t mode)
{
    const int32_t kind = DOMIF_Level1(interface_id);
    const bool rows_list = kind == TOVA_DOM1_IF_HTMLTABLEELEMENT || kind == TOVA_DOM1_IF_HTMLTABLESECTIONELEMENT;
    if (!v)
        return rows_list ? 0 : 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    if (rows_list) {
        if (!read)
            return 0;
        // The rows walk does not enter a row: a nested table's rows are its own.
        return TDOMBind_SimpleList(TDOMBindClass_OfEngine(thr->fClass), thr, obj, kRowsToken, nullptr,
                                   TOVA_DOM_TRAVERSE_MODE_ROWS, TOVA_DOM1_IF_HTMLCOLLECTION, v)
                   ? 1
                   : 0;
    }
    const tova_bool get = read ? tova_true : tova_false;
    if (kind == TOVA_DOM1_IF_HTMLFRAMESETELEMENT)
        return Done(TDOMAttr_StringByName(thr, obj, "rows", v, get, tova_false));
    return Done(TDOMAttr_Integer(thr, obj, TOVA_HTML_ATTR_ROWS, v, get));
}

// An attribute node is always given; an image is complete once loaded.
int32_t DOM1_ROAttr_boolean(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t interface_id,
                            const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    TOVA_ASSERT_MSG(mode == TOVA_DOM_MODE_READ, "in_get");
    if (mode != TOVA_DOM_MODE_READ || !v)
        return 0;
    if (DOMIF_Level1(interface_id) == TOVA_DOM1_IF_ATTR) {
        TJSValue_SetBool(v, true);
        return 1;
    }
    const Place p = PlaceOf(thr, obj);
    const tova_pix use =
        p.fDepot ? tova_pix(THTMLPageMaker_ElementWord(p.fMaker, p.fItem, TOVA_HTML_WORD(uImageElement.fImageUse)))
                 : tova_pix_nil;
    const tova_pix inclusion = use ? TTree_Parent(&p.fDepot->fTree, use) : tova_pix_nil;
    TJSValue_SetBool(v, inclusion && TPageDepot_ImageInclusionLoaded(p.fDepot, inclusion));
    return p.fDoc ? 1 : 0;
}

namespace {

// The count of a live list (a map's attributes once it is built).
int32_t ListLength(TJSThread* thr, TJSObject list, TJSValue* v)
{
    TDOMBindEntry* entry = TDOMObj_GetBindPix(thr->fClass, list);
    if (entry && entry->fKey.fType == TOVA_DOM_BIND_TYPE_SIMPLE_LIST &&
        entry->fKey.fWords[1] == uintptr_t(TOVA_TOKEN_DOM1A_attributes)) {
        if (TDOMAttr_BuildMap(thr, entry) != TOVA_E_OK)
            return 0;
        TJSValue_SetInt(v, entry->fCount);
        return 1;
    }
    int32_t n = 0;
    TJSObject none = 0;
    if (TDOMList_Search(thr, list, TOVA_DOM_SEARCH_MODE_LENGTH, &n, nullptr, 0, 0, &none) != TOVA_E_OK)
        return 0;
    TJSValue_SetInt(v, n);
    return 1;
}

}  // namespace

int32_t DOM1_RWAttr_DOMString_long_value(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                         const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v)
        return 1;
    const bool read = mode == TOVA_DOM_MODE_READ;
    const tova_bool get = read ? tova_true : tova_false;
    switch (DOMIF_Level1(interface_id)) {
    case TOVA_DOM1_IF_ATTR:
        return TDOMAttr_NodeValue(thr, obj, v, get);
    case TOVA_DOM1_IF_HTMLSELECTELEMENT: return TDOMControl_SelectValue(thr, obj, tova_false, v, get);
    case TOVA_DOM1_IF_HTMLOPTIONELEMENT:
    case TOVA_DOM1_IF_HTMLINPUTELEMENT:
    case TOVA_DOM1_IF_HTMLTEXTAREAELEMENT:
    case TOVA_DOM1_IF_HTMLBUTTONELEMENT: return TDOMControl_Value(thr, obj, tova_false, v, get);
    case TOVA_DOM1_IF_HTMLLIELEMENT: return Done(TDOMAttr_IntegerByName(thr, obj, "value", v, get));
    case TOVA_DOM1_IF_HTMLPARAMELEMENT: return Done(TDOMAttr_StringByName(thr, obj, "value", v, get, tova_false));
    default: return TDOMAttr_NotServed(bind, interface_id, record);
    }
}

int32_t DOM1_ROAttr_long_unsignedlong(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                                      const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    const int32_t kind = DOMIF_Level1(interface_id);
    const bool settable = kind == TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION || kind == TOVA_DOM1_IF_HTMLSELECTELEMENT;
    if (!v)
        return settable ? 1 : 0;
    const bool read = mode == TOVA_DOM_MODE_READ;
    if (!read && !settable)
        return 0;
    TJSValue held;
    switch (kind) {
    case TOVA_DOM1_IF_HTMLSELECTELEMENT:
    case TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION: {
        if (!read)
            return TDOMControl_SetOptionsLength(thr, obj, RequestedLength(thr, v)) == 0 ? 1 : 0;
        const TJSObject list = kind == TOVA_DOM1_IF_HTMLSELECTELEMENT ? TDOMNamed_OptionsList(thr, obj, &held) : obj;
        return list ? ListLength(thr, list, v) : 0;
    }
    case TOVA_DOM1_IF_HTMLFORMELEMENT: {
        const TJSObject list =
            TDOMBind_ComplexList(TDOMBindClass_OfEngine(thr->fClass), thr, obj, TOVA_TOKEN_DOM1A_elements, nullptr, 0,
                                 TOVA_DOM_TRAVERSE_MODE_INPUT, TOVA_DOM1_IF_HTMLCOLLECTION, &held);
        return list ? ListLength(thr, list, v) : 0;
    }
    case TOVA_DOM1_IF_CHARACTERDATA:
    case TOVA_DOM1_IF_TEXT:
    case TOVA_DOM1_IF_COMMENT:
    case TOVA_DOM1_IF_CDATASECTION: {
        TJSValue data;
        TJSValue_SetUndefined(&data);
        if (!DOM1_RWAttr_DOMString_data(thr, bind, obj, interface_id, record, &data, TOVA_DOM_MODE_READ) ||
            data.fKind != JS_PRM_STRING)
            return 0;
        const auto s = TJSString(data.fWord1);
        const int32_t n = TJSBuiltin_CharCount(TJSList_Lock(s), TJSList_Length(s), thr->fContext->fCharSet);
        TJSString_Unlock(s);
        TJSValue_Release(&data);
        TJSValue_SetInt(v, n);
        return 1;
    }
    default: return ListLength(thr, obj, v);
    }
}
