// DOM bindings: named and indexed properties of DOM objects.
#include "tova/libwww/dom/tova_dom_named.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "script/tjs_core.h"
#include "script/tjs_engine.h"
#include "script/tjs_interp.h"
#include "script/tjs_number.h"
#include "script/tjs_string.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_depot_style.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom2_module.h"
#include "tova/libwww/dom/tova_dom_access.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_factory.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_plugin.h"
#include "tova/libwww/dom/tova_dom_redirect.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// Engine option under which "version" reads as a property of every DOM object.
constexpr uint32_t kOptionCompatibility = 0x4;

// The list's item of the mode (an index for NTH, a text for ID and NAME).
int32_t Search(TJSThread* thread, TJSObject list, int32_t mode, int32_t index, const char* text, int32_t length,
               TJSObject* out)
{
    *out = 0;
    // The search takes its index by address and, in the length mode, hands the count back through
    // it. The copy keeps the caller's index as it was.
    int32_t n = index;
    return TDOMList_Search(thread, list, mode, &n, text, length, 0, out);
}

// A form's controls (text nil: all of them) or, with `images`, its images of
// that name or id.
TJSObject FormList(TJSThread* thread, TJSObject form, const char* text, int32_t length, bool images, TJSValue* out)
{
    // The token keeps a form's two lists apart: its images go under the action token and its
    // controls under the elements token, so the same text can have a list of each kind at once.
    return TDOMBind_ComplexList(TDOMBindClass_OfEngine(thread->fClass), thread, form,
                                images ? TOVA_TOKEN_DOM1A_action : TOVA_TOKEN_DOM1A_elements, text, length,
                                images ? TOVA_DOM_TRAVERSE_MODE_FORM_IMAGE : TOVA_DOM_TRAVERSE_MODE_INPUT,
                                TOVA_DOM1_IF_HTMLCOLLECTION, out);
}

// The form whose full list of controls the collection is; nil for any other.
TJSObject FormOfControls(TJSClass* engine, TJSObject collection)
{
    const TDOMBindEntry* entry = TDOMObj_GetBindPix(engine, collection);
    // A list narrowed to one name has the same type and token but carries a value in its key, so
    // it is turned away here and later searched like any other collection.
    if (!entry || entry->fKey.fType != TOVA_DOM_BIND_TYPE_COMPLEX_LIST ||
        entry->fKey.fWords[1] != uintptr_t(TOVA_TOKEN_DOM1A_elements) || entry->fKey.fValue)
        return 0;
    return TJSObject(entry->fKey.fWords[0]);
}

// An engine without a binding class answers false and so gets the newer rules.
bool OlderNames(TJSThread* thread)
{
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(thread->fClass);
    return klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_NAMES);
}

}  // namespace

// Goes from the element to its window's pane, that pane's depot, the depot's record for the
// element and the record's own pane. A gap anywhere on that path gives null with status 0, so a
// caller that needs a window must look at the kind of `out` as well as the status.
int32_t TDOMNamed_FrameWindow(TJSThread* thread, TJSObject frame, TJSValue* out)
{
    TJSClass* engine = thread->fClass;
    TDOMWindowEntry* window = TDOMObj_GetWindowPix(engine, frame);
    TBrowserPane* pane = window ? window->fPane : nullptr;
    TPageDepot* depot = pane ? TBrowserPane_PageDepot(pane) : nullptr;
    const tova_pix record = depot ? TPageDepot_FindFrameOfElement(depot, TDOMObj_GetItem(engine, frame)) : tova_pix_nil;
    TBrowserPane* frame_pane = record ? TPageDepot_ReadFrame(depot, record).fFramePane : nullptr;
    TDOMBind* bind = TDOMBind_OfThread(thread);
    if (!frame_pane || !bind) {
        TJSValue_SetNull(out);
        return TOVA_E_OK;
    }
    return TDOMBind_WindowObjectOfPane(bind, thread, frame_pane, out) ? TOVA_E_OK : TOVA_E_NOMEM;
}

namespace {

// Panes of a frameset nested in another's are no frames of their own.
constexpr uint32_t kPane_NestedFrameset = 0x08;
// A frame that holds a frameset or a page of its own has frames of its own.
constexpr uint32_t kPane_OwnFrames = 0x04 | 0x20;

// The pane of the window's n-th frame, counted children first over the
// window's pane tree; nil when there is none.
TBrowserPane* NthFrame(TBrowserPane* window, int32_t n)
{
    // A negative index has to stop here: the countdown below only tests for zero and would move
    // away from it.
    if (!window || !window->fFirstChild || n < 0)
        return nullptr;
    TBrowserPane* found = nullptr;
    // A pane is counted on its visit in direction 0, after its children. Say the window holds a
    // nested frameset with A and B in it, then C: A is 0, B is 1, the frameset itself is passed
    // over and C is 2.
    TPaneTreeVisit_Walk(window, [&](TBrowserPane* pane, int32_t direction) {
        // The order of the tests matters: `n--` comes last, so the count goes down only for a pane
        // that is a frame.
        const uint32_t flags = TBrowserPane_Flags(pane);
        // The walk ends on the window's own pane, which is no frame of its own.
        if (direction == 0 && pane != window && !(flags & kPane_NestedFrameset) && n-- == 0) {
            found = pane;
            return TPaneWalkStep::kStop;
        }
        // A frame with a frameset or page of its own is not entered, since the panes below it are
        // that frame's to number. The window's own pane is exempt, because its children are the
        // ones being counted.
        return direction == 1 && pane != window && (flags & kPane_OwnFrames) ? TPaneWalkStep::kSkipChildren
                                                                               : TPaneWalkStep::kOn;
    });
    return found;
}

// The window object of a frame's pane: 0 with it, -5 none, -6 memory short.
int32_t FrameOf(TJSThread* thread, TBrowserPane* frame, TJSValue* out)
{
    TDOMBind* bind = TDOMBind_OfThread(thread);
    // Unlike the lookup by element, a missing pane is "not found" here and not null, so an index
    // past the last frame goes on to the later steps of the named lookup.
    if (!frame || !bind)
        return TOVA_E_NOTFOUND;
    return TDOMBind_WindowObjectOfPane(bind, thread, frame, out) ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Runs `each` on the document's sheets in their order until it answers false.
template <typename Each>
void EachStyleSheet(TJSThread* thread, TJSObject object, Each each)
{
    TJSClass* engine = thread->fClass;
    TBrowserPane* pane = TDOMObj_GetPane(engine, object);
    TBrowserPageParts* parts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    TNetDoc* document = TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(engine, object));
    // The sheets belong to the page maker's document. When the window already shows another
    // document, none is visited: the count is then 0 and each index is not found.
    if (!parts || !document || THTMLPageMaker_NetDoc(&parts->fPageMaker) != document)
        return;
    TPageOutline* outline = &document->fOutline;
    for (const TPageStyleInclusion* sheet = parts->fSheets.fFirst; sheet; sheet = sheet->fNext) {
        // Only the low four bits decide: a kind of 0x11 gives 1 and stays, 0x12 gives 2 and is
        // passed over.
        if ((sheet->fKind & 0xF) > 1)
            continue;
        // Without an owner element there is nothing to test against the outline, so the sheet is
        // traced and left out.
        if (!sheet->fOwner) {
            tovaDebugPrintfPeer("[Trace] %s:%d\n", "tova_dom_named", __LINE__);
            continue;
        }
        // An inclusion can still be listed after its element has left the document, hence the test
        // against the root. `each` runs only for sheets that pass, so the callers' counting never
        // sees the ones left out.
        if (TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), tova_pix(sheet->fOwner)) && !each(sheet))
            return;
    }
}

}  // namespace

// Counts over the same walk that the indexed read uses, so an index from 0 to one below this count
// names a sheet as long as the page does not change in between.
int32_t TDOMNamed_StyleSheetCount(TJSThread* thread, TJSObject object)
{
    int32_t count = 0;
    EachStyleSheet(thread, object, [&](const TPageStyleInclusion*) {
        ++count;
        return true;
    });
    return count;
}

int32_t TDOMNamed_StyleSheet(TJSThread* thread, TJSObject object, int32_t n, TJSValue* out)
{
    const TPageStyleInclusion* found = nullptr;
    EachStyleSheet(thread, object, [&](const TPageStyleInclusion* sheet) {
        // With n at 1 the first sheet only lowers it to 0 and the second is taken. The walk stops
        // as soon as one is found.
        if (n-- == 0)
            found = sheet;
        return !found;
    });
    TDOMBind* bind = TDOMObj_GetBind(thread->fClass, object);
    if (!found || !bind)
        return TOVA_E_NOTFOUND;
    // The object is asked for by the address of the inclusion and not by n, so its key does not
    // depend on how many sheets stand before it.
    return TDOMClass_IndexedObject(bind, thread, object, reinterpret_cast<uintptr_t>(found), TOVA_DOM2_IF_STYLESHEET,
                                   out)
               ? TOVA_E_OK
               : TOVA_E_NOMEM;
}

tova_bool TDOMNamed_IsMethodName(TJSClass* engine, TJSObject object, const char* text, int32_t length)
{
    const int32_t interface_id = TDOMObj_GetInterface(engine, object);
    const TDOMIfModule* module = DOMIF_Module(TDOMBindClass_OfEngine(engine), interface_id);
    TJSNative routine = nullptr;
    const TDOMMethodRecord* method =
        module && module->fMethodLookup ? module->fMethodLookup(module, text, length, &routine) : nullptr;
    // Finding the name in the module's table is not enough: the record lists the interfaces it
    // belongs to, and the object's own must be among them.
    return method && module->fIsMember(method->fInterfaces, DOMIF_GetIndex(interface_id)) ? tova_true : tova_false;
}

int32_t TDOMNamed_DocumentProperty(TJSThread* thread, TJSObject document, const char* text, int32_t length,
                                   TJSValue* out)
{
    // A refused script gets the same answer as for a name that does not exist. The check comes
    // before any list is made.
    if (!TDOMAccess_Check(thread, document, "getElementsByName", TOVA_DOM_MODE_READ))
        return TOVA_E_NOTFOUND;
    TJSClass* engine = thread->fClass;
    // Every method a script calls on the document is asked here first, and
    // each walks the whole document after the page changed.
    if (TDOMNamed_IsMethodName(engine, document, text, length))
        return TOVA_E_NOTFOUND;
    TJSValue held;
    const TJSObject list = TDOMBind_ComplexList(TDOMBindClass_OfEngine(engine), thread, document,
                                                TOVA_TOKEN_DOM1A_document, text, length,
                                                TOVA_DOM_TRAVERSE_MODE_DOCPROP, TOVA_DOM1_IF_NODELIST, &held);
    if (!list)
        return TOVA_E_NOMEM;
    int32_t count = 0;
    TJSObject none = 0;
    // This calls the list search directly because the count comes back through the index pointer,
    // which the local helper would drop.
    int32_t err = TDOMList_Search(thread, list, TOVA_DOM_SEARCH_MODE_LENGTH, &count, nullptr, 0, 0, &none);
    if (err != TOVA_E_OK)
        return err;
    // Several matches are given as the list itself, whatever kinds of element they are. The rules
    // by kind below are for a single match only.
    if (count >= 2) {
        TJSValue_SetObject(out, engine, list);
        return TOVA_E_OK;
    }
    TJSObject fallback = 0;
    if (count == 1) {
        TJSObject first = 0;
        err = Search(thread, list, TOVA_DOM_SEARCH_MODE_NTH, 0, nullptr, 0, &first);
        if (err != TOVA_E_OK)
            return err;
        switch (first ? TDOMObj_GetInterface(engine, first) : -1) {
        case TOVA_DOM1_IF_HTMLFORMELEMENT:
        case TOVA_DOM1_IF_HTMLIMAGEELEMENT:
        case TOVA_DOM1_IF_HTMLAPPLETELEMENT: TJSValue_SetObject(out, engine, first); return TOVA_E_OK;
        // An object or embed found by name is only held back here, because an element with that id
        // goes before it. With an embed named "x" and an image whose id is "x", the image is the
        // answer.
        case TOVA_DOM1_IF_HTMLOBJECTELEMENT:
        case TOVA_DOM1_IF_HTMLEMBEDELEMENT: fallback = first; break;
        // A frame that has no pane yet answers null with status 0, which the caller takes as
        // final.
        case TOVA_DOM1_IF_HTMLIFRAMEELEMENT: return TDOMNamed_FrameWindow(thread, first, out);
        default: TOVA_ASSERT_MSG(tova_false, "an element of a document property"); break;
        }
    }
    // An element named by its id is the answer only when none has the name.
    TDOMWindowEntry* window = TDOMObj_GetWindowPix(engine, document);
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    // The list's entry keeps the item matched by id as a bare outline position, so it is tested
    // again for being readable by scripts before an object is made of it.
    const tova_pix remembered = TDOMObj_GetBindPix(engine, list)->fRemembered;
    if (doc && remembered && TPageOutline_IsDOMReadableNode(&doc->fOutline, remembered))
        return TDOMBind_CreateNodeObj(TDOMBindClass_OfEngine(engine), thread, window, remembered, tova_false, -1, out)
                   ? TOVA_E_OK
                   : TOVA_E_NOMEM;
    if (!fallback)
        return TOVA_E_NOTFOUND;
    TJSValue_SetObject(out, engine, fallback);
    return TOVA_E_OK;
}

int32_t TDOMNamed_FormProperty(TDOMBindClass*, TJSThread* thread, TJSObject form, const char* text, int32_t length,
                               TJSObject* out)
{
    *out = 0;
    // The older handsets name a form's controls alone, not its pictures.
    for (const bool images : {false, true}) {
        if (images && OlderNames(thread))
            break;
        TJSValue held;
        const TJSObject list = FormList(thread, form, text, length, images, &held);
        if (!list)
            return TOVA_E_NOMEM;
        TJSObject first = 0;
        int32_t err = Search(thread, list, TOVA_DOM_SEARCH_MODE_NTH, 0, nullptr, 0, &first);
        if (err != TOVA_E_OK)
            return err;
        if (!first)
            continue;
        // Asking for a second match tells one from several without a count. One control named "c"
        // is returned itself, while two give the collection of both. The first pass that finds
        // something ends the lookup, so images are tried only when no control matched.
        TJSObject second = 0;
        err = Search(thread, list, TOVA_DOM_SEARCH_MODE_NTH, 1, nullptr, 0, &second);
        if (err != TOVA_E_OK)
            return err;
        *out = second ? list : first;
        return TOVA_E_OK;
    }
    return TOVA_E_NOTFOUND;
}

namespace {

// What the BREK08-2nd handsets answer for an element found by a name read
// on a window or a document.
enum class OlderAnswer : uint8_t { kNone, kElement, kFrameWindow };

// One row per kind of element, its answer by the columns window by name,
// document by name, window by id, document by id.
struct OlderNameRow {
    // Ends with a null pointer, which the loop over the tags relies on to stop.
    const char* const* fTags;
    OlderAnswer fAnswers[4];
};
constexpr const char* kOlderForm[] = {"form", nullptr};
constexpr const char* kOlderPictures[] = {"img", "object", "applet", nullptr};
constexpr const char* kOlderControls[] = {"meta", "select", "input", "textarea", "button", "a", "param", "map",
                                          nullptr};
constexpr const char* kOlderFrame[] = {"frame", nullptr};
constexpr const char* kOlderInlineFrame[] = {"iframe", nullptr};
constexpr OlderAnswer kE = OlderAnswer::kElement, kW = OlderAnswer::kFrameWindow, kN = OlderAnswer::kNone;
// Read across: an input named "x" answers on the window (first column) but not on the document
// (second). No tag stands in two rows, so the order of the rows does not matter.
constexpr OlderNameRow kOlderNames[] = {
    {kOlderForm, {kE, kE, kE, kN}},
    {kOlderPictures, {kE, kE, kE, kE}},
    {kOlderControls, {kE, kN, kE, kN}},
    {kOlderFrame, {kW, kN, kW, kN}},
    {kOlderInlineFrame, {kW, kW, kW, kN}},
};
// Every other element.
constexpr OlderAnswer kOlderOther[4] = {kN, kN, kE, kN};

OlderAnswer OlderAnswerOf(TPageOutline* outline, tova_pix element, bool window, bool by_id)
{
    // Must match the column order of the table: a name on the window is 0, a name on the document
    // 1, an id on the window 2 and an id on the document 2 + 1 = 3.
    const size_t column = (by_id ? 2 : 0) + (window ? 0 : 1);
    for (const OlderNameRow& row : kOlderNames)
        for (const char* const* tag = row.fTags; *tag; ++tag)
            if (TDOMList_IsElementNamed(outline, element, *tag))
                return row.fAnswers[column];
    return kOlderOther[column];
}

// Lets only the two element types through, so texts and other outline items are never compared by
// attribute.
bool OlderCandidate(TPageOutline* outline, tova_pix at)
{
    const int32_t type = TPageOutline_ItemTypeID(outline, at);
    return TPageOutline_IsDOMReadableNode(outline, at) &&
           (type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT);
}

}  // namespace

int32_t TDOMNamed_OlderElementOfName(TJSThread* thread, TJSObject object, const char* text, int32_t length,
                                     TJSValue* out)
{
    TJSClass* engine = thread->fClass;
    const bool window = TDOMObj_GetInterface(engine, object) == TOVA_DOM0_IF_WINDOW;
    // The method names are not ruled out here: the caller tests them first for a document.
    if (length <= 0 || !TDOMAccess_Check(thread, object, "getElementsByName", TOVA_DOM_MODE_READ))
        return TOVA_E_NOTFOUND;
    TDOMWindowEntry* window_entry = TDOMObj_GetWindowPix(engine, object);
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window_entry);
    if (!doc)
        return TOVA_E_NOTFOUND;
    TPageOutline* outline = &doc->fOutline;
    const tova_pix root = TPageOutline_Root(outline);
    // An element of the name may still be to come.
    if (TDOMBind_BreakOnOpenItem(thread, doc, root))
        return TOVA_E_WOULDBLOCK;
    // While this is nil both loops may run. A match in the loop by name sets it, and the loop by
    // id then ends before its first step.
    tova_pix found = tova_pix_nil;
    OlderAnswer answer = OlderAnswer::kNone;
    // The first of the name that its kind lets answer, else the first of
    // the id if its kind lets it.
    for (tova_pix at = TDOMList_NextInSubtree(outline, root, tova_pix_nil); at && !found;
         at = TDOMList_NextInSubtree(outline, root, at))
        if (OlderCandidate(outline, at) && TDOMList_AttributeIs(outline, at, "name", text, length) &&
            (answer = OlderAnswerOf(outline, at, window, false)) != OlderAnswer::kNone)
            found = at;
    for (tova_pix at = TDOMList_NextInSubtree(outline, root, tova_pix_nil); at && !found;
         at = TDOMList_NextInSubtree(outline, root, at))
        if (OlderCandidate(outline, at) && TDOMList_AttributeIs(outline, at, "id", text, length)) {
            // Here the first element with the id decides, unlike the loop by name, which passes
            // over kinds that do not answer. On a document, a div with id "x" ahead of an image
            // with id "x" ends the lookup with nothing found.
            answer = OlderAnswerOf(outline, at, window, true);
            if (answer == OlderAnswer::kNone)
                return TOVA_E_NOTFOUND;
            found = at;
        }
    if (!found)
        return TOVA_E_NOTFOUND;
    const TJSObject node =
        TDOMBind_CreateNodeObj(TDOMBindClass_OfEngine(engine), thread, window_entry, found, tova_false, -1, out);
    if (!node)
        return TOVA_E_NOMEM;
    if (answer == OlderAnswer::kElement)
        return TOVA_E_OK;
    // The element's object was needed to find its pane, and the window now replaces it in `out`. A
    // frame without a pane gives null there, which is turned into "not found".
    const int32_t err = TDOMNamed_FrameWindow(thread, node, out);
    return err == TOVA_E_OK && out->fKind != JS_PRM_OBJECT ? TOVA_E_NOTFOUND : err;
}

tova_bool TDOMNamed_ScanIndex(const char* text, int32_t length, int32_t* out)
{
    int32_t at = 0;
    bool negative = false;
    if (at < length && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // "010" is read as 8 and "0x10" as 16. A lone "0" has nothing after it and stays decimal. "08"
    // fails on its second digit and so counts as a name, and "0x" alone fails for want of digits.
    int32_t radix = 10;
    if (at + 1 < length && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        radix = 16;
        at += 2;
    } else if (at + 1 < length && text[at] == '0') {
        radix = 8;
        ++at;
    }
    if (at >= length)
        return tova_false;
    int64_t value = 0;
    for (; at < length; ++at) {
        const int32_t digit = JSUtil_DigitValue(uint8_t(text[at]));
        if (digit >= radix)
            return tova_false;
        value = value * radix + digit;
        // Testing after each digit keeps the 64-bit sum far from overflow. One past the largest
        // positive value is let through so that -2147483648 can be read; without the minus sign,
        // 2147483648 is turned away below.
        if (value > int64_t(INT32_MAX) + 1)
            return tova_false;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX)
        return tova_false;
    *out = int32_t(value);
    return tova_true;
}

TJSObject TDOMNamed_OptionsList(TJSThread* thread, TJSObject select, TJSValue* out)
{
    TDOMBindClass* klass = TDOMBindClass_OfEngine(thread->fClass);
    return TDOMBind_SimpleList(klass, thread, select, TOVA_TOKEN_DOM1A_options, HTMLElement_Find("option", 6),
                               TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION, out);
}

// The kind of object picks the first lookup. A name not found there goes on to the plug-in, the
// host's hook and last the compatibility name. The kernel statuses used inside are turned into 1
// or 0 on the way out.
int32_t TDOMBind_NamedItem(TJSThread* thread, TJSObject object, TJSFixed name, TJSValue* out)
{
    // Pages name forms and controls at any length: the whole name is looked up.
    std::string copy(size_t(std::max<int32_t>(TJSCore_FixedLength(name), 0)), '\0');
    const int32_t length = TJSCore_FixedCopy(name, copy.data(), int32_t(copy.size()));
    copy.resize(size_t(length));
    const char* text = copy.c_str();
    const int32_t interface_id = TDOMObj_GetInterface(thread->fClass, object);
    int32_t index = 0;
    // Any text that reads as an integer is taken as an index in the cases below, so a control
    // named "3" is reached through a form only by position.
    const bool indexed = TDOMNamed_ScanIndex(text, length, &index);

    TJSObject found = 0;
    int32_t err = TOVA_E_OK;
    TJSValue list_value;
    switch (interface_id) {
    case TOVA_DOM1_IF_NODELIST:
    case TOVA_DOM1_IF_HTMLCOLLECTION:
    case TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION: {
        // Set only for a form's full list of controls. On the newer handsets a name read there is
        // answered as on the form itself, so it can also give an image or a collection of several.
        const TJSObject form = interface_id == TOVA_DOM1_IF_HTMLCOLLECTION ? FormOfControls(thread->fClass, object) : 0;
        // The older handsets look a node list's names up too, and a form's
        // controls as any collection's items.
        const bool older = OlderNames(thread);
        if (indexed)
            err = Search(thread, object, TOVA_DOM_SEARCH_MODE_NTH, index, nullptr, 0, &found);
        else if (form && !older)
            err = TDOMNamed_FormProperty(nullptr, thread, form, text, length, &found);
        else if (interface_id != TOVA_DOM1_IF_NODELIST || older) {
            // An option's id wins over another option's name.
            err = Search(thread, object, TOVA_DOM_SEARCH_MODE_ID, 0, text, length, &found);
            if (err == TOVA_E_OK && !found)
                err = Search(thread, object, TOVA_DOM_SEARCH_MODE_NAME, 0, text, length, &found);
        }
        break;
    }
    case TOVA_DOM1_IF_NAMEDNODEMAP:
        // A map is built when it is made: its items stand as they are.
        if (indexed)
            err = Search(thread, object, TOVA_DOM_SEARCH_MODE_NTH, index, nullptr, 0, &found);
        break;
    case TOVA_DOM1_IF_HTMLDOCUMENT: {
        // Any answer but none is final. A method's name stays the
        // method's on the older handsets too.
        const int32_t got = OlderNames(thread)
                                ? TDOMNamed_IsMethodName(thread->fClass, object, text, length)
                                      ? int32_t(TOVA_E_NOTFOUND)
                                      : TDOMNamed_OlderElementOfName(thread, object, text, length, out)
                                : TDOMNamed_DocumentProperty(thread, object, text, length, out);
        if (got == TOVA_E_OK)
            return 1;
        err = got;
        break;
    }
    case TOVA_DOM1_IF_HTMLFORMELEMENT:
        if (indexed) {
            // An index on a form counts its controls alone: no text is given, and images are not
            // in this list.
            const TJSObject controls = FormList(thread, object, nullptr, 0, false, &list_value);
            if (!controls)
                return 0;
            err = Search(thread, controls, TOVA_DOM_SEARCH_MODE_NTH, index, nullptr, 0, &found);
        } else {
            err = TDOMNamed_FormProperty(nullptr, thread, object, text, length, &found);
        }
        break;
    case TOVA_DOM1_IF_HTMLSELECTELEMENT: {
        const TJSObject options = TDOMNamed_OptionsList(thread, object, &list_value);
        if (!options)
            return 0;
        err = indexed ? Search(thread, options, TOVA_DOM_SEARCH_MODE_NTH, index, nullptr, 0, &found)
                      : Search(thread, options, TOVA_DOM_SEARCH_MODE_NAME, 0, text, length, &found);
        break;
    }
    case TOVA_DOM2_IF_STYLESHEETLIST:
        if (indexed) {
            const int32_t got = TDOMNamed_StyleSheet(thread, object, index, out);
            if (got == TOVA_E_OK)
                return 1;
            err = got;
        }
        break;
    case TOVA_DOM0_IF_MIMETYPEARRAY:
    case TOVA_DOM0_IF_PLUGINARRAY:
    case TOVA_DOM0_IF_PLUGIN: {
        // A null text tells the plug-in lookup to go by the index.
        const int32_t got = DOM0_PluginItem(thread, object, interface_id, indexed ? nullptr : text, length, index, out);
        if (got == TOVA_E_OK)
            return 1;
        err = got;
        break;
    }
    case TOVA_DOM0_IF_WINDOW: {
        // A window is its own frame collection (`frames` is the window).
        const int32_t got =
            indexed ? FrameOf(thread, NthFrame(TDOMObj_GetPane(thread->fClass, object), index), out)
                    : TDOMFactory_WindowProperty(thread, object, text, length, out);
        if (got == TOVA_E_OK)
            return 1;
        err = got;
        break;
    }
    default: break;
    }
    // This must come before the error test below, which would turn the wait into 0. The 1 here
    // comes without a value: the thread's break makes the call run again.
    if (err == TOVA_E_WOULDBLOCK)
        return 1;
    // Only "not found" may go on to the later lookups; any other failure ends here.
    if (err != TOVA_E_OK && err != TOVA_E_NOTFOUND)
        return 0;
    if (found) {
        TJSValue_SetObject(out, thread->fClass, found);
        return 1;
    }
    // A plug-in element's own object knows the names the element does not,
    // before the host's and the engine's names.
    if (interface_id == TOVA_DOM1_IF_HTMLOBJECTELEMENT || interface_id == TOVA_DOM1_IF_HTMLEMBEDELEMENT) {
        // Here -5 means the plug-in does not know the name and the lookup goes on, -6 gives 0 for
        // memory short, and any other result counts as resolved.
        const int32_t plugin = TNSPluginNDC_GetElementProperty(thread, object, name, out);
        if (plugin != -5)
            return plugin != -6;
    }
    // The host may know names of its own.
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(thread->fClass);
    if (klass && klass->fNamedPropertyHook) {
        const int32_t hooked =
            klass->fNamedPropertyHook(thread, TDOMObj_GetBind(thread->fClass, object), object, text, length, out);
        if (hooked == TOVA_E_NOMEM)
            return 0;
        // A wait asked for by the host counts as resolved, as above. Any result not handled here
        // falls through to the compatibility name.
        if (hooked == TOVA_E_OK || hooked == TOVA_E_WOULDBLOCK)
            return 1;
    }
    // The whole copied name is compared, so a longer name that only begins with "version" does not
    // match.
    if (thread->fContext && (thread->fContext->fOptions & kOptionCompatibility) && copy == "version") {
        const TJSString version = TJSString_NewCS("1.1.1.1");
        if (!version) {
            TJSThread_SetMemoryError(thread);
            return 0;
        }
        TJSValue_SetString(out, version, 7);
        return 1;
    }
    return 0;
}
