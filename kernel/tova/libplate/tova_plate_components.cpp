// Widget toolkit: form components, the toolkit's display and embed records built over the host's, and the host hooks.
#include "tova/libplate/tova_plate_components.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_display.h"

namespace {

constexpr uint32_t kMemoryFrom_Plate = TOVA_MEMFROM_TIDE_WND;

struct TPWSToolkit {
    TPWSGlobalContext* fContext;
    void* fDisplay[kPWSDisplay_WordCount];
    void* fEmbed[kPWSEmbed_WordCount];
    int32_t fBuilt;
};
TPWSToolkit gToolkit;
TPLComponent* gFocused = nullptr;
const void* gFocusedEmbed = nullptr;

constexpr int32_t kEmbedTableSize = 8;
const void* gVisibleEmbeds[kEmbedTableSize];

template <typename T>
void* Word(T procedure)
{
    return reinterpret_cast<void*>(procedure);
}

// A tank copy with a zero after it; nil for nil text or without memory.
char* Copy(const char* text, int32_t length)
{
    if (!text || length < 0)
        return nullptr;
    TovaMemoryFromScope from(kMemoryFrom_Plate);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    return copy;
}

void Release(char*& block)
{
    if (block)
        tova_std_memory_free(block);
    block = nullptr;
}

// ---- the toolkit's own procedures ---------------------------------------------------------

// Panes are the toolkit's, and so are their scroll bars, kept in the pane
// from the first bar shown or set on.
TPWSScrollBarState* ScrollBarsOf(TBrowserPane* pane, bool add)
{
    if (!pane || (!pane->fHasScrollBars && !add))
        return nullptr;
    if (!pane->fHasScrollBars) {
        pane->fScrollBars = TPWSScrollBarState{};
        pane->fHasScrollBars = tova_true;
    }
    return &pane->fScrollBars;
}

int32_t ClampPosition(int64_t position, int32_t page, int32_t total)
{
    const int64_t last = static_cast<int64_t>(total) - page;
    if (position > last)
        position = last;
    return position < 0 ? 0 : static_cast<int32_t>(position);
}

}  // namespace

void TPWSToolkit_ShowPaneScrollBar(TBrowserPane* pane, int32_t bars, int32_t show)
{
    TPWSScrollBarState* row = ScrollBarsOf(pane, show != 0);
    if (!row)
        return;
    const int32_t mask = bars & (kPWSScrollBar_Horizontal | kPWSScrollBar_Vertical);
    row->fShown = show ? (row->fShown | mask) : (row->fShown & ~mask);
}

void TPWSToolkit_SetPaneScrollBar(TBrowserPane* pane, int32_t bars, int32_t position, int32_t page, int32_t total)
{
    TPWSScrollBarState* row = ScrollBarsOf(pane, true);
    if (!row)
        return;
    for (int32_t axis = 0; axis < 2; ++axis) {
        if (!(bars & (axis ? kPWSScrollBar_Vertical : kPWSScrollBar_Horizontal)))
            continue;
        row->fPage[axis] = page < 0 ? 0 : page;
        row->fTotal[axis] = total < 0 ? 0 : total;
        row->fPosition[axis] = ClampPosition(position, row->fPage[axis], row->fTotal[axis]);
    }
}

namespace {

// The core hands the bars' words its display word of the pane, a plate or
// a host pane: it is looked up among the browser's panes, never read as one.
TBrowserPane* PaneOfWord(void* word)
{
    return gToolkit.fContext ? TBrowser_PaneOfDisplayWord(gToolkit.fContext->fBrowser, word) : nullptr;
}

void Toolkit_ShowScrollBar(void* word, int32_t bars, int32_t show)
{
    TPWSToolkit_ShowPaneScrollBar(PaneOfWord(word), bars, show);
}

void Toolkit_SetScrollBar(void* word, int32_t bars, int32_t position, int32_t page, int32_t total)
{
    TPWSToolkit_SetPaneScrollBar(PaneOfWord(word), bars, position, page, total);
}

// The core tells the toolkit of a selection it has already made: the toolkit
// has nothing to keep of it and must not select through the core again.
int32_t Toolkit_SelectPane(TBrowser* browser, TBrowserPane* pane, int32_t selected)
{
    (void)browser;
    (void)selected;
    return pane && pane->fWindow ? 1 : 0;
}

TPLComponent* Toolkit_CreateControl(const TPLControlRecord* record)
{
    if (!record)
        return nullptr;
    TovaMemoryFromScope from(kMemoryFrom_Plate);
    auto* c = static_cast<TPLComponent*>(tova_std_memory_zeroalloc(sizeof(TPLComponent)));
    if (!c)
        return nullptr;
    c->fType = record->fType;
    c->fPane = record->fPane;
    c->fFont = record->fFont;
    c->fMaxLength = record->fMaxLength;
    c->fDisabled = record->fDisabled;
    c->fReadOnly = record->fReadOnly;
    c->fInputMode = record->fInputMode;
    c->fFlags = record->fFlags;
    c->fControlId = record->fControlId;
    c->fWidth = record->fWidth;
    c->fHeight = record->fHeight;
    if (record->fValue && !(c->fValue = Copy(record->fValue, record->fValueLength))) {
        tova_std_memory_free(c);
        return nullptr;
    }
    c->fValueLength = c->fValue ? record->fValueLength : 0;
    if (record->fFormat && !(c->fFormat = Copy(record->fFormat, static_cast<int32_t>(std::strlen(record->fFormat))))) {
        Release(c->fValue);
        tova_std_memory_free(c);
        return nullptr;
    }
    return c;
}

int32_t Toolkit_GetControlValue(TPLComponent* c, TPLControlValue* v)
{
    if (!c || !v)
        return 0;
    v->fText = nullptr;
    v->fTextLength = 0;
    switch (v->fProperty) {
    case 0:
        v->fText = Copy(c->fValue ? c->fValue : "", c->fValue ? c->fValueLength : 0);
        v->fTextLength = v->fText ? c->fValueLength : 0;
        return v->fText != nullptr;
    case 5:
        if (!c->fPath)
            return 0;
        v->fTextLength = static_cast<int32_t>(std::strlen(c->fPath));
        v->fText = Copy(c->fPath, v->fTextLength);
        return v->fText != nullptr;
    case 16:
    case 17:
        v->fValue = c->fWidth;
        v->fIndex = v->fProperty == 16 ? c->fWidth : c->fHeight;
        v->fSecondIndex = c->fHeight;
        return 1;
    default:
        return 0;
    }
}

int32_t Toolkit_ShowControl(TBrowserPane*, void*, TPLComponent* c, void*, int32_t show)
{
    if (!c)
        return 0;
    c->fVisible = show ? 1 : 0;
    return c->fVisible;
}

void Toolkit_MoveControl(TBrowserPane*, TPLComponent* c, int32_t, int32_t x, int32_t y)
{
    if (!c)
        return;
    c->fX = x;
    c->fY = y;
}

void Toolkit_DisposeControl(TBrowserPane*, TPLComponent* c, int32_t)
{
    if (!c)
        return;
    if (gFocused == c)
        gFocused = nullptr;
    Release(c->fValue);
    Release(c->fPath);
    Release(c->fFormat);
    tova_std_memory_free(c);
}

// The core's focus leaving a component that is edited inline ends the edit.
void Toolkit_FocusControl(TBrowserPane*, TPLComponent* c)
{
    TPLComponent* left = gFocused;
    gFocused = c;
    if (left && left != c && left->fEditing)
        (void)TPLComponent_EndEdit(gToolkit.fContext, left);
}

// The pane's pixels move in its native window (the host's scroll of word
// 62), and the bars follow: content moving up (dy < 0) is a scroll down.
void Toolkit_ScrollRect(TBrowserPane* pane, void* dc, const void* rect, int32_t dx, int32_t dy)
{
    auto* const* host = gToolkit.fContext ? static_cast<void* const*>(gToolkit.fContext->fDisplay) : nullptr;
    void* hostPane = pane ? TBrowserPane_HostPane(pane) : nullptr;
    using HostScroll = void (*)(void* hostPane, void* dc, const void* rect, int32_t dx, int32_t dy);
    if (host && hostPane && rect && host[kPWSDisplay_ScrollRect])
        reinterpret_cast<HostScroll>(host[kPWSDisplay_ScrollRect])(hostPane, dc, rect, dx, dy);
    TPWSScrollBarState* row = ScrollBarsOf(pane, false);
    if (!row)
        return;
    const int32_t delta[2] = {dx, dy};
    for (int32_t axis = 0; axis < 2; ++axis)
        if (row->fShown & (axis ? kPWSScrollBar_Vertical : kPWSScrollBar_Horizontal))
            row->fPosition[axis] = ClampPosition(static_cast<int64_t>(row->fPosition[axis]) - delta[axis],
                                                        row->fPage[axis], row->fTotal[axis]);
}

}  // namespace

tova_bool TPLComponent_SetValue(TPLComponent* c, const char* text, int32_t length)
{
    if (!c)
        return tova_false;
    char* copy = Copy(text ? text : "", text ? length : 0);
    if (!copy)
        return tova_false;
    Release(c->fValue);
    c->fValue = copy;
    c->fValueLength = text ? length : 0;
    return tova_true;
}

tova_bool TPLComponent_SetPath(TPLComponent* c, const char* path)
{
    if (!c)
        return tova_false;
    char* copy = path ? Copy(path, static_cast<int32_t>(std::strlen(path))) : nullptr;
    if (path && !copy)
        return tova_false;
    Release(c->fPath);
    c->fPath = copy;
    return tova_true;
}

tova_bool TPLComponent_IsEditing(const TPLComponent* c) { return c && c->fEditing ? tova_true : tova_false; }

TBrowserPane* TPLComponent_RootPane(const TPLComponent* c)
{
    if (!c || !c->fPane)
        return nullptr;
    return c->fPane->fWindow ? &c->fPane->fWindow->fRootPane : c->fPane;
}

void* TPLComponent_RootHostWindow(const TPLComponent* c)
{
    TBrowserPane* root = TPLComponent_RootPane(c);
    return root ? TPLPlate_GetHostWindow(root) : nullptr;
}

const TPWSHooks* TPWSGlobalContext_Hooks(const TPWSGlobalContext* context)
{
    return context ? static_cast<const TPWSHooks*>(context->fHooks) : nullptr;
}

int32_t TPLComponent_BeginEdit(TPWSGlobalContext* context, TPLComponent* c)
{
    const TPWSHooks* hooks = TPWSGlobalContext_Hooks(context);
    if (!c || !hooks || !hooks->fBeginInlineEdit)
        return 0;
    TPLInlineOut out{0, nullptr};
    const int32_t made = hooks->fBeginInlineEdit(context->fHookData, c, &out);
    if (out.fHandled)
        c->fEditing = 1;
    return made;
}

int32_t TPLComponent_EndEdit(TPWSGlobalContext* context, TPLComponent* c)
{
    const TPWSHooks* hooks = TPWSGlobalContext_Hooks(context);
    if (!c || !hooks || !hooks->fEndInlineEdit)
        return 0;
    TPLInlineOut out{1, nullptr};
    const int32_t ended = hooks->fEndInlineEdit(context->fHookData, c, &out);
    if (ended)
        c->fEditing = 0;
    return ended;
}

int32_t TPLComponent_Browse(TPWSGlobalContext* context, TPLComponent* c)
{
    const TPWSHooks* hooks = TPWSGlobalContext_Hooks(context);
    if (!c || !hooks || !hooks->fFileBrowse)
        return 0;
    return hooks->fFileBrowse(context->fHookData, c);
}

tova_bool TPWSToolkit_Build(TPWSGlobalContext* context)
{
    if (!context || !context->fDisplay || !context->fEmbed)
        return tova_false;
    gToolkit = TPWSToolkit{};
    gFocused = nullptr;
    gFocusedEmbed = nullptr;
    std::memset(gVisibleEmbeds, 0, sizeof(gVisibleEmbeds));
    gToolkit.fContext = context;
    // The host record's words stand as they are; the toolkit's own follow.
    std::memcpy(gToolkit.fDisplay, context->fDisplay, sizeof(gToolkit.fDisplay));
    std::memcpy(gToolkit.fEmbed, context->fEmbed, sizeof(gToolkit.fEmbed));
    gToolkit.fDisplay[kPWSDisplay_ShowScrollBar] = Word(&Toolkit_ShowScrollBar);
    gToolkit.fDisplay[kPWSDisplay_SetScrollBar] = Word(&Toolkit_SetScrollBar);
    gToolkit.fDisplay[kPWSDisplay_SelectPane] = Word(&Toolkit_SelectPane);
    gToolkit.fDisplay[kPWSDisplay_CreateControl] = Word(&Toolkit_CreateControl);
    gToolkit.fDisplay[kPWSDisplay_GetControlValue] = Word(&Toolkit_GetControlValue);
    gToolkit.fDisplay[kPWSDisplay_ShowControl] = Word(&Toolkit_ShowControl);
    gToolkit.fDisplay[kPWSDisplay_MoveControl] = Word(&Toolkit_MoveControl);
    gToolkit.fDisplay[kPWSDisplay_DisposeControl] = Word(&Toolkit_DisposeControl);
    gToolkit.fDisplay[kPWSDisplay_FocusControl] = Word(&Toolkit_FocusControl);
    gToolkit.fDisplay[kPWSDisplay_ScrollRect] = Word(&Toolkit_ScrollRect);
    gToolkit.fEmbed[kPWSEmbed_ShowWindow] = Word(&TPWSToolkit_ShowEmbed);
    gToolkit.fBuilt = 1;
    TBrowser_SetAWSInterfaceX(context->fBrowser, 0, gToolkit.fDisplay);
    return tova_true;
}

void TPWSToolkit_Release(TPWSGlobalContext* context)
{
    if (!context || gToolkit.fContext != context)
        return;
    if (TBrowser_AWSInterface(context->fBrowser) == gToolkit.fDisplay)
        TBrowser_SetAWSInterfaceX(context->fBrowser, 0, nullptr);
    gToolkit = TPWSToolkit{};
    gFocused = nullptr;
    gFocusedEmbed = nullptr;
}

void** TPWSToolkit_DisplayInterface(TBrowser* browser)
{
    return gToolkit.fBuilt && gToolkit.fContext->fBrowser == browser ? gToolkit.fDisplay : nullptr;
}

void** TPWSToolkit_EmbedInterface(TBrowser* browser)
{
    return gToolkit.fBuilt && gToolkit.fContext->fBrowser == browser ? gToolkit.fEmbed : nullptr;
}

void* TPWSToolkit_Procedure(int32_t word)
{
    switch (word) {
    case kPWSDisplay_ShowScrollBar: return Word(&Toolkit_ShowScrollBar);
    case kPWSDisplay_SetScrollBar: return Word(&Toolkit_SetScrollBar);
    case kPWSDisplay_SelectPane: return Word(&Toolkit_SelectPane);
    case kPWSDisplay_CreateControl: return Word(&Toolkit_CreateControl);
    case kPWSDisplay_GetControlValue: return Word(&Toolkit_GetControlValue);
    case kPWSDisplay_ShowControl: return Word(&Toolkit_ShowControl);
    case kPWSDisplay_MoveControl: return Word(&Toolkit_MoveControl);
    case kPWSDisplay_DisposeControl: return Word(&Toolkit_DisposeControl);
    case kPWSDisplay_FocusControl: return Word(&Toolkit_FocusControl);
    case kPWSDisplay_ScrollRect: return Word(&Toolkit_ScrollRect);
    default: return nullptr;
    }
}

void TPWSToolkit_ShowEmbed(TBrowserPane* pane, void* dc, void* embedWindow, int32_t show)
{
    (void)pane;
    if (!embedWindow)
        return;
    const void** slot = nullptr;
    for (const void*& entry : gVisibleEmbeds)
        if (entry == embedWindow || (!slot && !entry && show))
            slot = &entry;
    if (show) {
        if (slot)
            *slot = embedWindow;
        // The window is the host's: it knows the pane and object it shows,
        // and has the plug-in paint them as it is drawn.
        (void)dc;
    } else {
        for (const void*& entry : gVisibleEmbeds)
            if (entry == embedWindow)
                entry = nullptr;
    }
}

tova_bool TPWSToolkit_EmbedVisible(const void* embedWindow)
{
    for (const void* entry : gVisibleEmbeds)
        if (embedWindow && entry == embedWindow)
            return tova_true;
    return tova_false;
}

tova_bool TPWSToolkit_ScrollBars(const TBrowserPane* pane, TPWSScrollBarState* out)
{
    if (!pane || !pane->fHasScrollBars || !out)
        return tova_false;
    *out = pane->fScrollBars;
    return tova_true;
}

TPLComponent* TPWSToolkit_FocusedComponent() { return gFocused; }
void TPWSToolkit_Focus(TPLComponent* component) { gFocused = component; }

void TPWSToolkit_FocusEmbed(TBrowser* browser, void* embedWindow)
{
    (void)browser;
    gFocusedEmbed = embedWindow;
}

const void* TPWSToolkit_FocusedEmbed() { return gFocusedEmbed; }
