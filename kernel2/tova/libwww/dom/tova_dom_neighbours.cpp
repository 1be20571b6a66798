#include "tova/libwww/dom/tova_dom_neighbours.h"

#include <cstdio>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom2_attr.h"
#include "tova/libwww/dom/tova_dom_event.h"
#include "tova/libwww/dom/tova_dom_values.h"

namespace tova2 {

// ---- The page's script side ------------------------------------------------------------------------
TDOMPageListener* TDOMPane_FindListener(TDOMPane* pane, tova_pix item, int32_t event_id, tova_bool make)
{
    for (TDOMPageListener* l = pane->fListeners; l; l = l->fNext)
        if (l->fItem == item && l->fEventId == event_id && !(l->fFlags & TOVA_DOM_LISTENER_CAPTURE))
            return l;
    return make ? TDOMPane_AddListener(pane, item, event_id, 0) : nullptr;
}

TDOMPageListener* TDOMPane_AddListener(TDOMPane* pane, tova_pix item, int32_t event_id, uint16_t flags)
{
    auto* l = static_cast<TDOMPageListener*>(tova_std_memory_zeroalloc(int32_t(sizeof(TDOMPageListener))));
    if (!l)
        return nullptr;
    l->fItem = item;
    l->fEventId = event_id;
    l->fFlags = flags;
    // Listeners run in the order they were made.
    TDOMPageListener** tail = &pane->fListeners;
    while (*tail)
        tail = &(*tail)->fNext;
    *tail = l;
    return l;
}

void TDOMPane_ReleaseListeners(TDOMPane* pane, TJSClass* engine)
{
    while (TDOMPageListener* l = pane->fListeners) {
        pane->fListeners = l->fNext;
        if (l->fFunction)
            TJSObject_AddGCLock(engine, l->fFunction, -1);
        tova_std_memory_free(l);
    }
}

void TDOMPageInput_SelectRadio(TDOMPane* pane, TDOMPageInput* radio)
{
    TPageOutline* outline = pane->fOutline;
    int32_t offset = 0, length = 0;
    if (!outline || !pane->fInputOf ||
        !TOutlineItem_FindAttr(outline, radio->fItem, "name", 4, -1, cTova_LangHTML, &offset, &length))
        return;
    const char* text = TPageOutline_LockText(outline);
    TTree* tree = &outline->fTree;
    // The radios of the same name in the whole page, in this simplest form.
    for (tova_pix p = tree->fRootPix; p;) {
        int32_t o = 0, n = 0;
        TDOMPageInput* input = p != tree->fRootPix ? pane->fInputOf(pane, p) : nullptr;
        if (input && input != radio && input->fType == TOVA_PAGEINPUT_RADIO &&
            TOutlineItem_FindAttr(outline, p, "name", 4, -1, cTova_LangHTML, &o, &n) && n == length &&
            std::memcmp(text + o, text + offset, size_t(n)) == 0)
            input->fChecked = tova_false;
        tova_pix next = TTree_FirstChild(tree, p);
        for (tova_pix up = p; !next && up; up = TTree_Parent(tree, up))
            next = TTree_Next(tree, up);
        p = next;
    }
    TPageOutline_UnlockText(outline);
    radio->fChecked = tova_true;
}

namespace {

constexpr int32_t kCapturePhase = 1;
constexpr int32_t kTargetPhase = 2;
constexpr int32_t kBubblePhase = 3;
constexpr int32_t kMaxDepth = 64;
constexpr int32_t kSliceMs = 100;
constexpr int32_t kMaxSlices = 1000;

// Runs one listener's function to its end with the event as its argument.
void RunListener(TDOMPane* pane, TDOMBind* bind, TJSObject event, TJSObject self, TJSObject function,
                 uint32_t* flags)
{
    TJSClass* engine = bind->fClass->fEngine;
    TJSThread* run = TJSThread_New(engine, bind->fContext);
    if (!run)
        return;
    TDOMDispatch dispatch{run, event, *flags, pane->fDispatch};
    pane->fDispatch = &dispatch;
    TJSValue argument;
    TJSValue_SetObject(&argument, engine, event);
    if (TJSThread_Start(run) && TJSThread_CallFunction(run, self, function, &argument, 1)) {
        int32_t r = kTJSSlice_WouldBlock;
        for (int32_t i = 0; i < kMaxSlices && (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep); ++i)
            r = TJSThread_RunSlice(run, kSliceMs);
    }
    pane->fDispatch = dispatch.fOuter;
    *flags = dispatch.fFlags;
    TJSThread_Finalize(run);
}

// The listeners of one item in one phase: capture listeners in the capture
// phase, the others in the bubble phase, all at the target.
void RunItem(TDOMPane* pane, TDOMBind* bind, TJSThread* state, TJSObject event, int32_t event_id, tova_pix item,
             int32_t phase, uint32_t* flags)
{
    TJSObject self = 0;
    for (TDOMPageListener* l = pane->fListeners; l; l = l->fNext) {
        const bool capture = (l->fFlags & TOVA_DOM_LISTENER_CAPTURE) != 0;
        if (l->fItem != item || l->fEventId != event_id || !(l->fFlags & TOVA_DOM_LISTENER_SCRIPT_FUNCTION) ||
            (phase == kCapturePhase && !capture) ||
            (phase == kBubblePhase && capture))
            continue;
        if (!self) {
            self = item ? TDOMBind_NewNodeObj(bind, state, TDOMObj_GetWindowPix(state->fClass, TJSContext_GlobalObject(
                                                                                                  bind->fContext)),
                                              item, 0, -1, nullptr)
                        : TJSContext_GlobalObject(bind->fContext);
            if (!self)
                return;
        }
        TDOMEvent_DefinePhase(state, event, self, phase);
        RunListener(pane, bind, event, self, l->fFunction, flags);
    }
}

}  // namespace

uint32_t TDOMPane_DispatchEvent(TDOMPane* pane, TDOMBind* bind, TJSObject event, int32_t event_id, tova_bool bubbles,
                                tova_pix target)
{
    TJSThread* state = TJSThread_New(bind->fClass->fEngine, bind->fContext);
    if (!state || !TJSThread_Start(state)) {
        if (state)
            TJSThread_Finalize(state);
        return 0;
    }
    // The path from the page level (nil) down to the target.
    tova_pix path[kMaxDepth];
    int32_t depth = 0;
    TTree* tree = pane->fOutline ? &pane->fOutline->fTree : nullptr;
    for (tova_pix p = target; tree && p && p != tree->fRootPix && depth < kMaxDepth - 1; p = TTree_Parent(tree, p))
        path[depth++] = p;
    path[depth++] = tova_pix_nil;
    uint32_t flags = 0;
    for (int32_t i = depth - 1; i > 0 && !(flags & TOVA_DOM_DISPATCH_STOP); --i)
        RunItem(pane, bind, state, event, event_id, path[i], kCapturePhase, &flags);
    if (!(flags & TOVA_DOM_DISPATCH_STOP))
        RunItem(pane, bind, state, event, event_id, path[0], kTargetPhase, &flags);
    for (int32_t i = 1; bubbles && i < depth && !(flags & TOVA_DOM_DISPATCH_STOP); ++i)
        RunItem(pane, bind, state, event, event_id, path[i], kBubblePhase, &flags);
    TJSThread_Finalize(state);
    return flags;
}

// ---- Plug-in registry -------------------------------------------------------------------------------
TPluginDOMInstance* TPluginDOM_FindInstance(TNSPlugin* registry, tova_pix layout_item)
{
    for (int32_t i = 0; registry && layout_item && i < registry->fCount; ++i)
        if (registry->fInstances[i].fLayoutItem == layout_item)
            return &registry->fInstances[i];
    return nullptr;
}

int32_t TPluginDOM_GetScriptObject(TPluginDOMInstance* instance, TPluginDOMScriptObject** out)
{
    *out = nullptr;
    if (!instance->fSettled)
        return -5;
    if (!instance->fDescription && instance->fAskDescription && instance->fAskDescription(instance) == -6)
        return -6;
    *out = instance->fDescription;
    return *out ? 0 : -5;
}

int32_t TPluginDOM_GetMember(TPluginDOMScriptObject* object, const char* name, int32_t length,
                             TPluginDOMMember** out)
{
    for (int32_t i = 0; i < object->fCount; ++i) {
        TPluginDOMMember& m = object->fMembers[i];
        if (int32_t(std::strlen(m.fName)) == length && std::memcmp(m.fName, name, size_t(length)) == 0) {
            *out = &m;
            return 0;
        }
    }
    *out = nullptr;
    return -5;
}

void TPluginDOM_ReleaseFunctions(TNSPlugin* registry, TJSClass* engine)
{
    for (int32_t i = 0; registry && i < registry->fCount; ++i) {
        TPluginDOMScriptObject* object = registry->fInstances[i].fDescription;
        for (int32_t k = 0; object && k < object->fCount; ++k) {
            if (object->fMembers[k].fFunction)
                TJSObject_AddGCLock(engine, object->fMembers[k].fFunction, -1);
            object->fMembers[k].fFunction = 0;
        }
    }
}

// ---- Element descriptors -----------------------------------------------------------------------------
int32_t TDOMNeighbour_ElementInterface(TPageOutline* outline, tova_pix item)
{
    struct Row {
        const char* fKind;
        int32_t fInterface;
    };
    static constexpr Row kRows[] = {
        {"body", TOVA_DOM1_HTMLBODYELEMENT},     {"form", TOVA_DOM1_HTMLFORMELEMENT},
        {"select", TOVA_DOM1_HTMLSELECTELEMENT}, {"option", TOVA_DOM1_HTMLOPTIONELEMENT},
        {"input", TOVA_DOM1_HTMLINPUTELEMENT},   {"a", TOVA_DOM1_HTMLANCHORELEMENT},
        {"textarea", TOVA_DOM1_HTMLTEXTAREAELEMENT},
        {"img", TOVA_DOM1_HTMLIMAGEELEMENT},     {"object", TOVA_DOM1_HTMLOBJECTELEMENT},
        {"iframe", TOVA_DOM1_HTMLIFRAMEELEMENT},
    };
    for (const Row& row : kRows)
        if (TDOMUtil_ElementIs(outline, item, row.fKind))
            return row.fInterface;
    TOutlineElement element;
    std::memcpy(&element, TTree_LockItem(&outline->fTree, item), sizeof element);
    TTree_UnlockItem(&outline->fTree, item);
    return element.fName.fLanguage == cTova_LangHTML ? TOVA_DOM1_HTMLELEMENT : TOVA_DOM1_ELEMENT;
}

// ---- Interface modules -----------------------------------------------------------------------------
namespace {

struct MaskOf {
    uint32_t fWords[3];
};
constexpr MaskOf Bits(std::initializer_list<int32_t> bits)
{
    MaskOf m{};
    for (int32_t n : bits)
        m.fWords[n / 32] |= 1u << (n % 32);
    return m;
}
constexpr MaskOf NodeBits()
{
    MaskOf m{};
    for (int32_t n = 0; n < 73; ++n)
        if (n != 0 && n != 4 && n != 5 && n != 17)
            m.fWords[n / 32] |= 1u << (n % 32);
    return m;
}
constexpr MaskOf HTMLElementBits()
{
    MaskOf m{};
    for (int32_t n = 19; n < 73; ++n)
        m.fWords[n / 32] |= 1u << (n % 32);
    return m;
}

constexpr TToken Token(const char* name, int16_t id)
{
    int16_t n = 0;
    while (name[n])
        ++n;
    return TToken{name, 0, TOVA_TOKEN_CHAIN_END, id, n};
}

constexpr int32_t Idx(int32_t type) { return type & 0xFF; }

TJSClass* Engine(TJSThread* state) { return state->fClass; }

tova_bool SetString(TJSThread* state, TDOMValue* out, const char* text, int32_t length)
{
    const TJSString s = TDOMBind_NewString(state, text, length);
    if (!s)
        return tova_false;
    TJSValue_SetString(out, s, length);
    return tova_true;
}

tova_bool NodeOrNull(TDOMBind* bind, TJSThread* state, TJSObject object, tova_pix item, TDOMValue* value)
{
    if (!item) {
        TJSValue_SetNull(value);
        return tova_true;
    }
    TDOMPane* pane = TDOMObj_GetPane(Engine(state), object);
    const int32_t type = item == pane->fOutline->fTree.fRootPix ? TOVA_DOM1_HTMLDOCUMENT : -1;
    return TDOMBind_NewNodeObj(bind, state, TDOMObj_GetWindowPix(Engine(state), object), item, 0, type, value) != 0;
}

// ---- Level 1 ------------------------------------------------------------------------------------------
tova_pix ItemOf(TJSThread* state, TJSObject object) { return TDOMObj_GetTreePix(Engine(state), object); }
TPageOutline* OutlineOf(TJSThread* state, TJSObject object)
{
    TDOMPane* pane = TDOMObj_GetPane(Engine(state), object);
    return pane ? pane->fOutline : nullptr;
}

int32_t NodeAttributes(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*, TDOMValue* value,
                       int32_t mode)
{
    return mode == TOVA_DOM_ATTR_GET && TDOMBind_GetAttributesList(bind, state, object, 0, value) != 0;
}

int32_t NodeChildNodes(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*, TDOMValue* value,
                       int32_t mode)
{
    return mode == TOVA_DOM_ATTR_GET &&
           TDOMBind_NewSimpleList(bind, state, object, TDOMUtil_ListToken(TOVA_DOM_LIST_CHILDNODES), 0, 0,
                                  TOVA_DOM1_NODELIST, value) != 0;
}

int32_t NodeFirstChild(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*, TDOMValue* value,
                       int32_t mode)
{
    TPageOutline* outline = OutlineOf(state, object);
    if (mode != TOVA_DOM_ATTR_GET || !outline)
        return 0;
    return NodeOrNull(bind, state, object, TTree_FirstChild(&outline->fTree, ItemOf(state, object)), value);
}

int32_t NodeParent(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*, TDOMValue* value,
                   int32_t mode)
{
    TPageOutline* outline = OutlineOf(state, object);
    if (mode != TOVA_DOM_ATTR_GET || !outline)
        return 0;
    const tova_pix item = ItemOf(state, object);
    return NodeOrNull(bind, state, object, item == outline->fTree.fRootPix ? tova_pix_nil : TTree_Parent(&outline->fTree, item),
                      value);
}

int32_t DocumentList(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record,
                     TDOMValue* value, int32_t mode)
{
    struct Row {
        const char* fName;
        int32_t fList;
        const char* fKind;
    };
    static constexpr Row kRows[] = {
        {"forms", TOVA_DOM_LIST_FORMS, "form"}, {"images", TOVA_DOM_LIST_IMAGES, "img"},
        {"links", TOVA_DOM_LIST_LINKS, nullptr}, {"all", TOVA_DOM_LIST_ALL, nullptr}};
    if (mode != TOVA_DOM_ATTR_GET)
        return 0;
    for (const Row& row : kRows)
        if (std::strcmp(row.fName, record->fToken.fName) == 0)
            return TDOMBind_NewSimpleList(bind, state, object, TDOMUtil_ListToken(row.fList),
                                          reinterpret_cast<intptr_t>(row.fKind), 0, TOVA_DOM1_HTMLCOLLECTION,
                                          value) != 0;
    return 0;
}

int32_t ControlState(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record, TDOMValue* value,
                     int32_t mode)
{
    return mode == TOVA_DOM_ATTR_CANWRITE ||
           TDOMUtil_InputState(bind, state, object, record->fToken.fName, value, mode == TOVA_DOM_ATTR_GET);
}

int32_t FormSetting(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record, TDOMValue* value,
                    int32_t mode)
{
    return mode == TOVA_DOM_ATTR_CANWRITE ||
           TDOMUtil_FormSetting(bind, state, object, record->fToken.fName, value, mode == TOVA_DOM_ATTR_GET);
}

int32_t SelectOptions(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*, TDOMValue* value,
                      int32_t mode)
{
    return mode == TOVA_DOM_ATTR_GET &&
           TDOMBind_NewSimpleList(bind, state, object, TDOMUtil_ListToken(TOVA_DOM_LIST_OPTIONS), 0, 0,
                                  TOVA_DOM1_HTMLCOLLECTION, value) != 0;
}

int32_t ElementId(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record, TDOMValue* value,
                  int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    return TDOMUtil_GetSetAttribute(bind, state, object, record->fToken.fName, value, mode == TOVA_DOM_ATTR_GET,
                                    tova_false);
}

int32_t ListLength(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*, TDOMValue* value,
                   int32_t mode)
{
    if (mode != TOVA_DOM_ATTR_GET)
        return 0;
    int32_t count = 0;
    TDOMUtil_ListSearch(bind, state, object, TOVA_DOM_SEARCH_MODE_LENGTH, &count, nullptr, 0, 0);
    if (TJSThread_HasMemoryError(state))
        return 0;
    TJSValue_SetInt(value, count);
    return 1;
}

int32_t AttrName(TDOMBind*, TJSThread* state, TJSObject object, const TDOMAttrRecord*, TDOMValue* value, int32_t mode)
{
    const TDOMEntry* entry = TDOMObj_GetBindPix(Engine(state), object);
    if (mode != TOVA_DOM_ATTR_GET || !entry)
        return 0;
    const TJSString name = TJSString(entry->fKey3);
    TJSValue_SetString(value, TJSString_Retain(name), TJSList_Length(name));
    return 1;
}

int32_t AttrValue(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record, TDOMValue* value,
                  int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    if (TDOMObj_GetInterface(Engine(state), object) != TOVA_DOM1_ATTR)
        return TDOMUtil_InputValue(bind, state, object, 0, record->fToken.fName, value, mode == TOVA_DOM_ATTR_GET);
    return TDOMUtil_AttrText(bind, state, object, value, mode == TOVA_DOM_ATTR_GET, tova_false);
}

int32_t ControlValue(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* record, TDOMValue* value,
                     int32_t mode)
{
    if (mode == TOVA_DOM_ATTR_CANWRITE)
        return 1;
    return TDOMUtil_InputValue(bind, state, object, 0, record->fToken.fName, value, mode == TOVA_DOM_ATTR_GET);
}

int32_t NodeName(TDOMBind*, TJSThread* state, TJSObject object, const TDOMAttrRecord*, TDOMValue* value, int32_t mode)
{
    if (mode != TOVA_DOM_ATTR_GET)
        return 0;
    const TDOMIfInfo* info = TDOMBind_GetIFInfo(TDOMObj_GetInterface(Engine(state), object));
    if (info && info->fNodeName)
        return SetString(state, value, info->fNodeName, int32_t(std::strlen(info->fNodeName)));
    TPageOutline* outline = OutlineOf(state, object);
    const tova_pix item = ItemOf(state, object);
    TOutlineElement element;
    std::memcpy(&element, TTree_LockItem(&outline->fTree, item), sizeof element);
    TTree_UnlockItem(&outline->fTree, item);
    const char* text = nullptr;
    int32_t length = 0;
    if (!TAttrName_LockText(&element.fName, &text, &length))
        return SetString(state, value, "", 0);
    char upper[64];
    const int32_t n = length < 64 ? length : 63;
    for (int32_t i = 0; i < n; ++i)
        upper[i] = text[i] >= 'a' && text[i] <= 'z' ? char(text[i] - 32) : text[i];
    TAttrName_UnlockText(&element.fName);
    return SetString(state, value, upper, n);
}

int32_t NodeType(TDOMBind*, TJSThread* state, TJSObject object, const TDOMAttrRecord*, TDOMValue* value, int32_t mode)
{
    const TDOMIfInfo* info = TDOMBind_GetIFInfo(TDOMObj_GetInterface(Engine(state), object));
    if (mode != TOVA_DOM_ATTR_GET || !info)
        return 0;
    TJSValue_SetInt(value, info->fNodeType);
    return 1;
}

int32_t ElementOnclick(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord*, TDOMValue* value,
                       int32_t mode)
{
    return TDOMEvent_HandlerAttr(bind, state, object, TDOMObj_GetInterface(Engine(state), object), TOVA_DOM_EVENT_CLICK,
                                 value, mode == TOVA_DOM_ATTR_GET);
}

constexpr MaskOf kNode = NodeBits();
constexpr MaskOf kElement = [] {
    MaskOf m = HTMLElementBits();
    m.fWords[0] |= 1u << 8;
    return m;
}();
constexpr MaskOf kHTMLElement = HTMLElementBits();
constexpr MaskOf kHTMLDocument = Bits({Idx(TOVA_DOM1_HTMLDOCUMENT)});
constexpr MaskOf kLists = Bits({Idx(TOVA_DOM1_NODELIST), Idx(TOVA_DOM1_HTMLCOLLECTION), Idx(TOVA_DOM1_NAMEDNODEMAP)});
constexpr MaskOf kAttr = Bits({Idx(TOVA_DOM1_ATTR)});
constexpr MaskOf kInput = Bits({Idx(TOVA_DOM1_HTMLINPUTELEMENT)});
constexpr MaskOf kSelect = Bits({Idx(TOVA_DOM1_HTMLSELECTELEMENT)});
constexpr MaskOf kOption = Bits({Idx(TOVA_DOM1_HTMLOPTIONELEMENT)});
constexpr MaskOf kForm = Bits({Idx(TOVA_DOM1_HTMLFORMELEMENT)});
constexpr MaskOf kControls = Bits({Idx(TOVA_DOM1_HTMLINPUTELEMENT), Idx(TOVA_DOM1_HTMLSELECTELEMENT),
                                   Idx(TOVA_DOM1_HTMLOPTIONELEMENT), Idx(TOVA_DOM1_HTMLTEXTAREAELEMENT)});
constexpr MaskOf kValues = Bits({Idx(TOVA_DOM1_ATTR), Idx(TOVA_DOM1_HTMLINPUTELEMENT), Idx(TOVA_DOM1_HTMLSELECTELEMENT),
                                 Idx(TOVA_DOM1_HTMLOPTIONELEMENT), Idx(TOVA_DOM1_HTMLTEXTAREAELEMENT)});

#define TOVA_DOM_MASK(m) {m.fWords[0], m.fWords[1], m.fWords[2]}
const TDOMAttrRecord kDOM1Attrs[] = {
    {Token("action", 0), TOVA_DOM_ATTRKIND_STRING, TOVA_DOM_MASK(kForm), FormSetting},
    {Token("all", 1), TOVA_DOM_ATTRKIND_READONLY, TOVA_DOM_MASK(kHTMLDocument), DocumentList},
    {Token("attributes", 2), TOVA_DOM_ATTRKIND_READONLY, TOVA_DOM_MASK(kElement), NodeAttributes},
    {Token("checked", 3), 0, TOVA_DOM_MASK(kInput), ControlValue},
    {Token("childNodes", 4), TOVA_DOM_ATTRKIND_READONLY, TOVA_DOM_MASK(kNode), NodeChildNodes},
    {Token("defaultChecked", 5), 0, TOVA_DOM_MASK(kInput), ControlValue},
    {Token("defaultValue", 6), TOVA_DOM_ATTRKIND_STRING, TOVA_DOM_MASK(kInput), ControlValue},
    {Token("disabled", 7), 0, TOVA_DOM_MASK(kControls), ControlState},
    {Token("firstChild", 8), TOVA_DOM_ATTRKIND_READONLY, TOVA_DOM_MASK(kNode), NodeFirstChild},
    {Token("forms", 9), TOVA_DOM_ATTRKIND_READONLY, TOVA_DOM_MASK(kHTMLDocument), DocumentList},
    {Token("id", 10), TOVA_DOM_ATTRKIND_STRING, TOVA_DOM_MASK(kHTMLElement), ElementId},
    {Token("images", 11), TOVA_DOM_ATTRKIND_READONLY, TOVA_DOM_MASK(kHTMLDocument), DocumentList},
    {Token("length", 12), TOVA_DOM_ATTRKIND_READONLY | TOVA_DOM_ATTRKIND_NUMBER, TOVA_DOM_MASK(kLists), ListLength},
    {Token("links", 13), TOVA_DOM_ATTRKIND_READONLY, TOVA_DOM_MASK(kHTMLDocument), DocumentList},
    {Token("maxLength", 14), TOVA_DOM_ATTRKIND_NUMBER, TOVA_DOM_MASK(kInput), ControlState},
    {Token("method", 15), TOVA_DOM_ATTRKIND_STRING, TOVA_DOM_MASK(kForm), FormSetting},
    {Token("name", 16), TOVA_DOM_ATTRKIND_READONLY, TOVA_DOM_MASK(kAttr), AttrName},
    {Token("nodeName", 17), TOVA_DOM_ATTRKIND_READONLY, TOVA_DOM_MASK(kNode), NodeName},
    {Token("nodeType", 18), TOVA_DOM_ATTRKIND_READONLY, TOVA_DOM_MASK(kNode), NodeType},
    {Token("onclick", 19), 0, TOVA_DOM_MASK(kHTMLElement), ElementOnclick},
    {Token("options", 20), TOVA_DOM_ATTRKIND_READONLY, TOVA_DOM_MASK(kSelect), SelectOptions},
    {Token("parentNode", 21), TOVA_DOM_ATTRKIND_READONLY, TOVA_DOM_MASK(kNode), NodeParent},
    {Token("readOnly", 22), 0, TOVA_DOM_MASK(kInput), ControlState},
    {Token("selected", 23), 0, TOVA_DOM_MASK(kOption), ControlValue},
    {Token("selectedIndex", 24), TOVA_DOM_ATTRKIND_NUMBER, TOVA_DOM_MASK(kSelect), ControlValue},
    {Token("target", 25), TOVA_DOM_ATTRKIND_STRING, TOVA_DOM_MASK(kForm), FormSetting},
    {Token("value", 26), TOVA_DOM_ATTRKIND_MIXED | TOVA_DOM_ATTRKIND_STRING, TOVA_DOM_MASK(kValues), AttrValue},
};

// ---- Level 1 methods ------------------------------------------------------------------------------------
TJSString StringArg(TJSThread* state, TJSRegArray* regs, int32_t i)
{
    TJSValue arg;
    TJSBuiltin_Arg(state, regs, i, &arg);
    const TJSString s = TJSValue_ToString(&arg);
    if (!s)
        TJSThread_SetMemoryError(state);
    return s;
}

TDOMBind* BindOfThis(TJSThread* state, const TJSValue* self) { return TDOMObj_GetBind(Engine(state), TJSObject(self->fWord1)); }

// getAttribute and setAttribute: the attribute named by argument 0.
int32_t AttributeMethod(TJSThread* state, TJSValue* self, TJSRegArray* regs, tova_bool get)
{
    const TJSString name = StringArg(state, regs, 0);
    if (!name)
        return 0;
    TDOMValue value;
    TJSValue_SetUndefined(&value);
    if (!get)
        TJSBuiltin_Arg(state, regs, 1, &value);
    const tova_bool ok = TDOMUtil_GetSetAttribute(BindOfThis(state, self), state, TJSObject(self->fWord1),
                                                  TJSList_Lock(name), &value, get, tova_false);
    TJSString_Unlock(name);
    TJSString_Release(name, -1);
    if (ok && get)
        TJSThread_ResultTaken(state, &value);
    else if (!get)
        TJSThread_ResultUndefined(state);
    return 0;
}

int32_t GetAttribute(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return AttributeMethod(state, self, regs, tova_true);
}

int32_t SetAttribute(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return AttributeMethod(state, self, regs, tova_false);
}

int32_t GetElementById(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    const TJSString id = StringArg(state, regs, 0);
    if (!id)
        return 0;
    TDOMValue value;
    TDOMUtil_FindElement(BindOfThis(state, self), state, TJSObject(self->fWord1), TOVA_DOM_TRAVERSE_MODE_ID, "id",
                         TJSList_Lock(id), TJSList_Length(id), &value);
    TJSString_Unlock(id);
    TJSString_Release(id, -1);
    if (!TJSThread_HasMemoryError(state))
        TJSThread_ResultValue(state, &value);
    return 0;
}

// The text collects in the window record until the run ends.
int32_t Write(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    const TJSString text = TJSRegArray_Join(state, regs, 0, TJSBuiltin_Argc(state), "", 0);
    if (!text)
        return 0;
    TDOMWindowRecord* window =
        self->fKind == JS_PRM_OBJECT ? TDOMObj_GetWindowPix(Engine(state), TJSObject(self->fWord1)) : nullptr;
    if (window) {
        if (!window->fPending) {
            window->fPending = TJSString_Retain(text);
        } else {
            TJSValue a, b;
            TJSValue_SetString(&a, TJSString_Retain(window->fPending), TJSList_Length(window->fPending));
            TJSValue_SetString(&b, TJSString_Retain(text), TJSList_Length(text));
            int32_t length = 0;
            const TJSString joined = TJSString_NewOfPair(&a, &b, &length);
            TJSValue_Release(&a);
            TJSValue_Release(&b);
            if (!joined) {
                TJSThread_SetMemoryError(state);
            } else {
                TJSString_Release(window->fPending, -1);
                window->fPending = joined;
            }
        }
    }
    TJSString_Release(text, -1);
    TJSThread_ResultUndefined(state);
    return 0;
}

constexpr MaskOf kDocuments = Bits({Idx(TOVA_DOM1_DOCUMENT), Idx(TOVA_DOM1_HTMLDOCUMENT)});
const TDOMMethodRecord kDOM1Methods[] = {
    {Token("getAttribute", 0), 1, GetAttribute, TOVA_DOM_MASK(kElement)},
    {Token("getElementById", 1), 1, GetElementById, TOVA_DOM_MASK(kDocuments)},
    {Token("setAttribute", 2), 2, SetAttribute, TOVA_DOM_MASK(kElement)},
    {Token("write", 3), 1, Write, TOVA_DOM_MASK(kHTMLDocument)},
};
#undef TOVA_DOM_MASK

template <typename Record, size_t N>
const Record* Lookup(const Record (&table)[N], const char* name, int32_t length, int32_t id)
{
    for (const Record& r : table)
        if (name ? r.fToken.fLength == length && std::memcmp(r.fToken.fName, name, size_t(length)) == 0
                 : r.fToken.fID == id)
            return &r;
    return nullptr;
}

}  // namespace

const TDOMMethodRecord* DOM1_LookupMethod(const char* name, int32_t length, int32_t id)
{
    return Lookup(kDOM1Methods, name, length, id);
}
const TDOMAttrRecord* DOM1_LookupAttr(const char* name, int32_t length, int32_t id)
{
    return Lookup(kDOM1Attrs, name, length, id);
}
const TDOMMethodRecord* DOM2_LookupMethod(const char*, int32_t, int32_t) { return nullptr; }

const TDOMIfModule kDOM0_Module{DOM0_LookupMethod, DOM0_LookupAttr, DOMIF_TestBit, TDOMBind_GetIFInfo(0),
                                int32_t(sizeof(TDOMIfInfo))};
const TDOMIfModule kDOM1_Module{DOM1_LookupMethod, DOM1_LookupAttr, DOMIF_TestBit, TDOMBind_GetIFInfo(256),
                                int32_t(sizeof(TDOMIfInfo))};
const TDOMIfModule kDOM2_Module{DOM2_LookupMethod, DOM2_LookupAttr, DOMIF_TestBit, TDOMBind_GetIFInfo(512),
                                int32_t(sizeof(TDOMIfInfo))};

}  // namespace tova2
