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
#include "tova/libwww/dom/tova_dom1_method.h"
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

// ---- Element descriptors -----------------------------------------------------------------------------
int32_t TDOMNeighbour_ElementInterface(TPageOutline* outline, tova_pix item)
{
    struct Row {
        const char* fKind;
        int32_t fInterface;
    };
    // The element interfaces of the level-1 module from HTMLHtmlElement (276) on.
    static constexpr Row kRows[] = {
        {"html", 276}, {"head", 277}, {"link", 278}, {"title", 279}, {"meta", 280}, {"base", 281},
        {"isindex", 282}, {"style", 283}, {"body", 284}, {"form", 285}, {"select", 286}, {"optgroup", 287},
        {"option", 288}, {"input", 289}, {"textarea", 290}, {"button", 291}, {"label", 292}, {"fieldset", 293},
        {"legend", 294}, {"ul", 295}, {"ol", 296}, {"dl", 297}, {"dir", 298}, {"menu", 299}, {"li", 300},
        {"blockquote", 301}, {"div", 302}, {"p", 303}, {"h1", 304}, {"h2", 304}, {"h3", 304}, {"h4", 304},
        {"h5", 304}, {"h6", 304}, {"q", 305}, {"pre", 306}, {"br", 307}, {"basefont", 308}, {"font", 309},
        {"hr", 310}, {"ins", 311}, {"del", 311}, {"a", 312}, {"img", 313}, {"object", 314}, {"param", 315},
        {"applet", 316}, {"map", 317}, {"area", 318}, {"script", 319}, {"table", 320}, {"caption", 321},
        {"col", 322}, {"colgroup", 322}, {"thead", 323}, {"tbody", 323}, {"tfoot", 323}, {"tr", 324},
        {"td", 325}, {"th", 325}, {"frameset", 326}, {"frame", 327}, {"iframe", 328},
    };
    TOutlineElement element;
    std::memcpy(&element, TTree_LockItem(&outline->fTree, item), sizeof element);
    TTree_UnlockItem(&outline->fTree, item);
    if (element.fName.fLanguage != cTova_LangHTML)
        return TOVA_DOM1_ELEMENT;
    const char* text = nullptr;
    int32_t length = 0;
    int32_t type = TOVA_DOM1_HTMLELEMENT;
    if (!TAttrName_LockText(&element.fName, &text, &length))
        return type;
    for (const Row& row : kRows) {
        int32_t i = 0;
        while (i < length && row.fKind[i] && (text[i] | 0x20) == row.fKind[i])
            ++i;
        if (i == length && !row.fKind[i]) {
            type = row.fInterface;
            break;
        }
    }
    TAttrName_UnlockText(&element.fName);
    return type;
}

// ---- Interface modules -----------------------------------------------------------------------------
// The level-2 module's methods are the style methods of the level-1 methods' module.
const TDOMMethodRecord* DOM2_LookupMethod(const char* name, int32_t length, int32_t id)
{
    return DOM2_LookupStyleMethod(name, length, id);
}

const TDOMIfModule kDOM0_Module{DOM0_LookupMethod, DOM0_LookupAttr, DOMIF_TestBit, TDOMBind_GetIFInfo(0),
                                int32_t(sizeof(TDOMIfInfo))};
const TDOMIfModule kDOM2_Module{DOM2_LookupMethod, DOM2_LookupAttr, DOMIF_TestBit, TDOMBind_GetIFInfo(512),
                                int32_t(sizeof(TDOMIfInfo))};

}  // namespace tova2
