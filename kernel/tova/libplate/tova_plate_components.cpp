// Widget toolkit: form components, the toolkit's display and embed records built over the host's, and the host hooks.
#include "tova/libplate/tova_plate_components.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_stub_controls.h"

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

// Panes are the toolkit's: a scroll bar's state is the pane's business, the core's scroll keeps it.
void Toolkit_ShowScrollBar(TBrowserPane*, int32_t, int32_t) {}
void Toolkit_SetScrollBar(TBrowserPane*, int32_t, int32_t, int32_t, int32_t) {}

int32_t Toolkit_SelectPane(TBrowser* browser, TBrowserPane* pane, int32_t selected)
{
    if (!pane || !pane->fWindow)
        return 0;
    TBrowser_WindowSelectPane(browser, pane->fWindow, selected ? pane : nullptr);
    return 1;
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

void Toolkit_FocusControl(TBrowserPane*, TPLComponent* c) { gFocused = c; }

void Toolkit_ScrollRect(TBrowserPane*, void*, const void*, int32_t, int32_t) {}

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
        TBrowser_EmbedNotifyPaint(gToolkit.fContext ? gToolkit.fContext->fBrowser : nullptr, embedWindow, nullptr,
                                  nullptr, dc);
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

TPLComponent* TPWSToolkit_FocusedComponent() { return gFocused; }
void TPWSToolkit_Focus(TPLComponent* component) { gFocused = component; }

void TPWSToolkit_FocusEmbed(TBrowser* browser, void* embedWindow)
{
    (void)browser;
    gFocusedEmbed = embedWindow;
}

const void* TPWSToolkit_FocusedEmbed() { return gFocusedEmbed; }
