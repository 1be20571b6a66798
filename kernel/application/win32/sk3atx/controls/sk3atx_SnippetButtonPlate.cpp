// Host layer: the toolkit hooks and the wrappers of the toolkit's display words.
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonPlate.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/display/sk3atx_Font.h"
#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"
#include "application/win32/sk3atx/display/sk3atx_PixelMap.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonHooks.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonWnd.h"
#include "package/brek/brek_upload.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/sys/files.h"
#include "platform/text/text.h"
#include "platform/ui/ui.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_display.h"

namespace {

constexpr int32_t kSnippetCardType = 10015;

TControlsArea& Area() { return HostAreas().fControls; }


template <typename T>
T Saved(int32_t word)
{
    void* p = Area().fSavedWords[word] ? Area().fSavedWords[word] : TPWSToolkit_Procedure(word);
    return reinterpret_cast<T>(p);
}

template <typename T>
void* Word(T procedure)
{
    return reinterpret_cast<void*>(procedure);
}

CBrowserGlue* Glue(void* data) { return static_cast<CBrowserGlue*>(data); }
CBrowserGlue* CurrentGlue() { return GetBrowserGlue(); }

THostWindow HostWindowOfPane(TBrowserPane* pane)
{
    if (!pane)
        return 0;
    // The root pane's host object is the glue window; its pane window is the host window.
    TBrowserPane* root = pane->fWindow ? &pane->fWindow->fRootPane : pane;
    const auto* window = static_cast<const CGlueWindow*>(TPLPlate_GetHostWindow(root));
    return window ? window->fPane : 0;
}

THostWindow RootHostWindowOfWord(const void* paneWord)
{
    CBrowserGlue* glue = CurrentGlue();
    return HostWindowOfPane(glue ? TBrowser_PaneOfDisplayWord(glue->fBrowser, paneWord) : nullptr);
}

int32_t Magnified(TBrowserPane* pane, int32_t v)
{
    CBrowserGlue* glue = CurrentGlue();
    const int32_t mag = glue && glue->fBrowser && pane && pane->fWindow
                            ? TBrowser_WindowMagnification(glue->fBrowser, pane->fWindow)
                            : 256;
    return mag > 0 && mag != 256 ? static_cast<int32_t>(static_cast<int64_t>(v) * mag / 256) : v;
}

// A component's rectangle in its host window's coordinates, magnification applied.
THostRect HostRect(const TPLComponent* c)
{
    TBrowserPane* pane = c->fPane;
    const int32_t x = Magnified(pane, c->fX);
    const int32_t y = Magnified(pane, c->fY);
    return THostRect{x, y, x + Magnified(pane, c->fWidth), y + Magnified(pane, c->fHeight)};
}

void Reposition(const TPLComponent* c)
{
    const THostWindow host = HostWindowOfPane(c->fPane);
    if (!host)
        return;
    const plat::Rect client = plat::WindowClientRect(host);
    const THostRect rect = HostRect(c);
    const THostRect visible{client.left, client.top, client.right, client.bottom};
    InlineEdit_Reposition(c, &rect, &visible, &visible);
}

char* TankCopy(const char* text, int32_t length)
{
    tova_memory_push_from(TOVA_MEMFROM_TIDE_WND);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    tova_memory_pop_from();
    if (copy) {
        if (length)
            std::memcpy(copy, text, static_cast<size_t>(length));
        copy[length] = 0;
    }
    return copy;
}

// ---- the file choice of a file component --------------------------------------------------

struct PlateBrowse {
    CBrowserGlue* glue;
    TPLComponent* component;
    char accept[256];
};

int32_t Browse_Budget(void* user)
{
    auto* b = static_cast<PlateBrowse*>(user);
    return OperatorUpload_FormFilesTotal(b->glue->fBrowser, b->component->fPane);
}
const char* Browse_CurrentPath(void* user) { return static_cast<PlateBrowse*>(user)->component->fPath; }
int64_t Browse_FileLength(void*, const char* path) { return path ? plat::FileLength(path) : -1; }
const char* Browse_Accept(void* user)
{
    auto* b = static_cast<PlateBrowse*>(user);
    return FileInput_ReadAccept(b->glue->fBrowser, b->component->fPane, b->accept, static_cast<int32_t>(sizeof(b->accept)));
}
tova_bool Browse_RunDialog(void*, const char* filter, char* path, int32_t pathSize)
{
    return NativeFile_RunHostDialog(NativeControl_Host(), filter, path, pathSize);
}
int32_t Browse_ReadAndCheck(void* user, const char* path, int64_t length)
{
    const TNativeControlHost* h = NativeControl_Host();
    if (h && h->readAndCheck)
        return h->readAndCheck(h->user, path, length);
    (void)user;
    return -1;
}
void Browse_SetPath(void* user, const char* path)
{
    auto* b = static_cast<PlateBrowse*>(user);
    (void)TPLComponent_SetPath(b->component, path);
    (void)TPLComponent_SetValue(b->component, path, static_cast<int32_t>(std::strlen(path)));
}
void Browse_Message(void*, const char* text, const char* title, int32_t flags)
{
    (void)CBrowserWnd_NotifyShowMessageBox(text, title, flags);
}

void DrawTextIntoPixelMap(void* plate, void* map, void* font, const char* text, int32_t length, int32_t charset,
                          int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, int32_t ignored,
                          const void* clip)
{
    Win32GUI_DrawTextIntoPixelMap(static_cast<plat::gfx::DrawContext*>(plate), static_cast<TWWWPixelMap*>(map),
                                  static_cast<CSK3Font*>(font), text, length, charset, x, y, width, height,
                                  static_cast<TColor>(colour), ignored, static_cast<const TRect*>(clip));
}

tova_bool AcceptHook(void*, const TUIEvent*) { return tova_true; }

const TPWSHooks kHooks = {
    .fFileBrowse = PlateHook_FileBrowse,
    .fAccept = AcceptHook,
    .fBeginInlineEdit = PlateHook_BeginInlineEdit,
    .fEndInlineEdit = PlateHook_EndInlineEdit,
    .fDrawTextIntoPixelMap = DrawTextIntoPixelMap,
};

}  // namespace

void SnipButton_SetSwitch(tova_bool on) { Area().fSnipSwitch = on != 0; }
tova_bool SnipButton_Switch() { return Area().fSnipSwitch ? tova_true : tova_false; }
void SnipButton_SetCardButton(int32_t width, int32_t height, const plat::gfx::Surface* bitmap)
{
    // Buttons draw the bitmap they were given: one about to be freed must
    // leave every recorded button first.
    if (Area().fCardBitmap && Area().fCardBitmap != bitmap) {
        for (const TSnipEntry& entry : SnipButton_Table()->entries) {
            if (!entry.component || !entry.button)
                continue;
            const intptr_t image = plat::MessageSend(entry.button, plat::ui::msg::BmGetImage, 0, 0);
            if (reinterpret_cast<const plat::gfx::Surface*>(image) == Area().fCardBitmap)
                (void)plat::MessageSend(entry.button, plat::ui::msg::BmSetImage, 0, 0);
        }
    }
    Area().fCardWidth = width;
    Area().fCardHeight = height;
    Area().fCardBitmap = bitmap;
}

tova_bool SnipButton_ModeFor(const TBrowserPane* rootPane)
{
    TBrowserPane* pane = const_cast<TBrowserPane*>(rootPane);
    const TContent* content = pane ? TBrowser_PaneContent(TBrowserPane_Browser(pane), pane) : nullptr;
    return Area().fSnipSwitch && TContent_ContentType(content) == kSnippetCardType ? tova_true : tova_false;
}

uint32_t PlateHook_HostWindowOf(const TPLComponent* component)
{
    return component ? HostWindowOfPane(component->fPane) : 0;
}

void Win32GUI_InstallPlateHooks(TPWSGlobalContext* context, CBrowserGlue* glue)
{
    PlateHook_Reset();
    if (context)
        TPWSGlobalContext_SetHooks(context, const_cast<TPWSHooks*>(&kHooks), glue);
}

tova_bool Win32GUI_PatchPlateInterface(TBrowser* browser)
{
    void** words = TPWSToolkit_DisplayInterface(browser);
    if (!words)
        return tova_false;
    static constexpr struct {
        int32_t word;
        void* (*wrapper)();
    } kPatches[] = {
        {kPWSDisplay_ShowScrollBar, [] { return Word(&PlateHook_ShowScrollBar); }},
        {kPWSDisplay_SetScrollBar, [] { return Word(&PlateHook_SetScrollBar); }},
        {kPWSDisplay_SelectPane, [] { return Word(&PlateHook_SelectPane); }},
        {kPWSDisplay_CreateControl, [] { return Word(&PlateHook_CreateControl); }},
        {kPWSDisplay_GetControlValue, [] { return Word(&PlateHook_GetControlValue); }},
        {kPWSDisplay_ShowControl, [] { return Word(static_cast<TPWSShowControlProc>(&PlateHook_ShowControl)); }},
        {kPWSDisplay_MoveControl, [] { return Word(static_cast<TPWSMoveControlProc>(&PlateHook_MoveControl)); }},
        {kPWSDisplay_DisposeControl, [] { return Word(&PlateHook_DisposeControl); }},
        {kPWSDisplay_FocusControl, [] { return Word(&PlateHook_FocusControl); }},
        {kPWSDisplay_ScrollRect, [] { return Word(&PlateHook_ScrollRect); }},
    };
    for (const auto& patch : kPatches) {
        void* wrapper = patch.wrapper();
        // A second patch must not keep the wrapper as the toolkit's procedure.
        if (words[patch.word] != wrapper)
            Area().fSavedWords[patch.word] = words[patch.word];
        words[patch.word] = wrapper;
    }
    return tova_true;
}

void PlateHook_ShowScrollBar(void* paneWord, int32_t bars, int32_t show)
{
    if (auto toolkit = Saved<TPWSShowScrollBarProc>(kPWSDisplay_ShowScrollBar))
        toolkit(paneWord, bars, show);
    PlateHook_AfterShowScrollBar(RootHostWindowOfWord(paneWord), bars, show ? tova_true : tova_false);
}

void PlateHook_SetScrollBar(void* paneWord, int32_t bars, int32_t position, int32_t page, int32_t total)
{
    if (auto toolkit = Saved<TPWSSetScrollBarProc>(kPWSDisplay_SetScrollBar))
        toolkit(paneWord, bars, position, page, total);
    PlateHook_AfterSetScrollBar(RootHostWindowOfWord(paneWord), bars, position, page, total);
}

int32_t PlateHook_SelectPane(TBrowser* browser, TBrowserPane* pane, int32_t selected)
{
    auto toolkit = Saved<TPWSSelectPaneProc>(kPWSDisplay_SelectPane);
    if (!toolkit || !toolkit(browser, pane, selected))
        return 0;
    OperatorPane_NotifySelection(pane, selected ? tova_true : tova_false);
    return pane && TPLPlate_GetHostWindow(pane) ? 1 : 0;
}

TPLComponent* PlateHook_CreateControl(const TPLControlRecord* record)
{
    auto toolkit = Saved<TPWSCreateControlProc>(kPWSDisplay_CreateControl);
    TPLComponent* component = toolkit ? toolkit(record) : nullptr;
    if (component) {
        TSnipCreate create{component, component->fControlId, PlateHook_HostWindowOf(component), Area().fCardWidth,
                           Area().fCardHeight, Area().fCardBitmap};
        (void)PlateHook_AfterCreateControl(&create);
    }
    return component;
}

int32_t PlateHook_GetControlValue(TPLComponent* component, TPLControlValue* value)
{
    auto toolkit = Saved<TPWSGetControlValueProc>(kPWSDisplay_GetControlValue);
    if (!component || !value)
        return toolkit ? toolkit(component, value) : 0;
    if (value->fProperty == 6) {
        const char* type = nullptr;
        if (component->fPath && PlateHook_FileMimeType(component->fPath, &type) == 1) {
            value->fTextLength = static_cast<int32_t>(std::strlen(type));
            value->fText = TankCopy(type, value->fTextLength);
            return value->fText != nullptr;
        }
        return toolkit ? toolkit(component, value) : 0;
    }
    if (value->fProperty == 0 && InlineEdit_Component() == component && TPLComponent_IsEditing(component)) {
        int32_t length = 0;
        value->fText = InlineEdit_ValueCopy(component, &length);
        if (!value->fText) {
            value->fText = TankCopy("", 0);
            length = 0;
        }
        value->fTextLength = length;
        return value->fText != nullptr;
    }
    const int32_t answered = toolkit ? toolkit(component, value) : 0;
    int32_t word = static_cast<int32_t>(value->fValue);
    const int32_t result = PlateHook_AfterGetControlValue(component, value->fProperty, &word, &value->fIndex,
                                                          &value->fSecondIndex, answered);
    value->fValue = word;
    return result;
}

int32_t PlateHook_ShowControl(TBrowserPane* pane, void* dc, TPLComponent* component, void* ignored, int32_t show)
{
    const tova_bool on = show ? tova_true : tova_false;
    if (!PlateHook_ShowControl(component, on))
        return show ? 1 : 0;
    auto toolkit = Saved<TPWSShowControlProc>(kPWSDisplay_ShowControl);
    return toolkit ? toolkit(pane, dc, component, ignored, show) : 0;
}

void PlateHook_MoveControl(TBrowserPane* pane, TPLComponent* component, int32_t type, int32_t x, int32_t y)
{
    const int32_t toolkitY = PlateHook_MoveControl(component, type, x, y);
    if (auto toolkit = Saved<TPWSMoveControlProc>(kPWSDisplay_MoveControl))
        toolkit(pane, component, type, x, toolkitY);
    if (component && InlineEdit_Component() == component)
        Reposition(component);
}

void PlateHook_DisposeControl(TBrowserPane* pane, TPLComponent* component, int32_t type)
{
    if (auto toolkit = Saved<TPWSDisposeControlProc>(kPWSDisplay_DisposeControl))
        toolkit(pane, component, type);
    // The component is gone: from here on it is only a key.
    PlateHook_AfterDisposeControl(component);
}

void PlateHook_FocusControl(TBrowserPane* pane, TPLComponent* component)
{
    if (auto toolkit = Saved<TPWSFocusControlProc>(kPWSDisplay_FocusControl))
        toolkit(pane, component);
    PlateHook_AfterFocusControl(component);
}

void PlateHook_ScrollRect(TBrowserPane* pane, void* dc, const void* rect, int32_t dx, int32_t dy)
{
    if (auto toolkit = Saved<TPWSScrollRectProc>(kPWSDisplay_ScrollRect))
        toolkit(pane, dc, rect, dx, dy);
    if (const auto* edited = static_cast<const TPLComponent*>(InlineEdit_Component()))
        Reposition(edited);
}

int32_t PlateHook_FileBrowse(void* glue, TPLComponent* component)
{
    CBrowserGlue* g = Glue(glue);
    if (!g || !g->fBrowser || !component)
        return 0;
    TBrowserMain_SwitchToLimitedProcess(&g->fMain);
    (void)TBrowserMain_WakeUp(&g->fMain);
    PlateBrowse browse{g, component, {0}};
    const TFileInputHost host{&browse,          g->fLanguage,     Browse_Budget,       Browse_CurrentPath,
                              Browse_FileLength, Browse_Accept,   Browse_RunDialog,    Browse_ReadAndCheck,
                              Browse_SetPath,    Browse_Message};
    const int32_t result = PlateFile_Browse(&host);
    TBrowserMain_SwitchToNormalProcess(&g->fMain);
    return result;
}

int32_t PlateHook_BeginInlineEdit(void* glue, TPLComponent* component, TPLInlineOut* out)
{
    (void)glue;
    if (!component || !out)
        return 0;
    TInlineComponent info{};
    info.component = component;
    info.type = component->fType;
    info.maxLength = component->fMaxLength;
    info.disabled = component->fDisabled;
    info.readOnly = component->fReadOnly;
    info.inputMode = component->fInputMode;
    info.flags = component->fFlags;
    info.value = component->fValue;
    info.valueLength = component->fValueLength;
    info.hostWindow = PlateHook_HostWindowOf(component);
    info.rect = HostRect(component);
    const auto* font = static_cast<const CSK3Font*>(component->fFont);
    info.font = font ? font->fHandle : nullptr;
    // The least height is the magnified font's, as the editor draws with it.
    info.magnification = Magnified(component->fPane, 256);
    if (info.font) {
        info.fontAscent = Magnified(component->fPane, info.font->metrics().ascent);
        info.fontDescent = Magnified(component->fPane, info.font->metrics().descent);
    }
    TInlineOut o{0, 0};
    const int32_t made = InlineEdit_Begin(&info, &o);
    out->fHandled = o.handled;
    out->fWindow = reinterpret_cast<void*>(static_cast<uintptr_t>(o.window));
    return made;
}

int32_t PlateHook_EndInlineEdit(void* glue, TPLComponent* component, TPLInlineOut* out)
{
    (void)glue;
    TInlineOut o{out ? out->fHandled : 0, 0};
    const int32_t ended = InlineEdit_End(component, &o);
    if (out) {
        out->fHandled = o.handled;
        out->fWindow = reinterpret_cast<void*>(static_cast<uintptr_t>(o.window));
    }
    return ended;
}
