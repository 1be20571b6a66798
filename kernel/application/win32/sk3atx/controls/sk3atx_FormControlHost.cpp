// Host layer: where the native controls, the inline editor and the snippet buttons get what they ask of the glue and the core.
#include <cstring>
#include <string>

#include "platform/loop/keys.h"
#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "platform/sys/files.h"
#include "platform/text/text.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/display/sk3atx_Font.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonHooks.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonPlate.h"
#include "package/brek/brek_upload.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libplate/pltoolkit.h"
#include "tova/libplate/pltypes.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_app.h"

namespace {

CBrowserGlue* GlueOf(void* user) { return static_cast<CBrowserGlue*>(user); }

TBrowserPane* CurrentPage(CBrowserGlue* glue)
{
    CGlueWindow* window = glue ? glue->fActiveWindow : nullptr;
    return window && window->fCoreWindow ? &window->fCoreWindow->fRootPane : nullptr;
}

TBrowserPane* PageOfPaneWindow(THostWindow paneWindow)
{
    CPane* pane = CPane_FromWindow(paneWindow);
    return pane ? static_cast<TBrowserPane*>(pane->fPageWindow) : nullptr;
}

void FocusAtPoint(CBrowserGlue* glue, TBrowserPane* page, int32_t x, int32_t y)
{
    if (!glue->fBrowser || !page)
        return;
    TPageElementInfo info{};
    if (TBrowser_PanePageElementInfo(glue->fBrowser, page, x, y, &info)) {
        (void)TBrowser_SetFocus(glue->fBrowser, page, &info);
        TPageElementInfo_Tidy(&info);
    }
}

tova_bool Native_SnippetMode(void* user) { return SnipButton_ModeFor(CurrentPage(GlueOf(user))); }
void Native_SetUploadError(void*) { OperatorUpload_SetError(); }

void Native_PageInput(void* user, THostWindow paneWindow, int32_t controlId, int32_t event)
{
    TBrowser* browser = GlueOf(user)->fBrowser;
    if (!browser)
        return;
    TBrowserPane* page = PageOfPaneWindow(paneWindow);
    const auto input = static_cast<uintptr_t>(static_cast<uint32_t>(controlId));
    switch (event) {
    case 0: TBrowser_PageInputNotifyMouseDown(browser, page, input, 0x1000A, 10, 0, 0, 0, 0, nullptr); break;
    case 1: TBrowser_PageInputNotifyMouseUp(browser, page, input, 0x1000A, 10, 0, 0, 0, 0, nullptr); break;
    case 2: TBrowser_PageInputNotifyKeyPress(browser, page, input, 0x1000A, 13, 0, nullptr); break;
    case 3: TBrowser_PageInputNotifyKeyRelease(browser, page, input, 0x1000A, 13, 0, nullptr); break;
    default: break;
    }
}

void Native_FocusAt(void* user, THostWindow pane, int32_t x, int32_t y)
{
    FocusAtPoint(GlueOf(user), PageOfPaneWindow(pane), x, y);
}

int32_t Native_Budget(void* user)
{
    CBrowserGlue* glue = GlueOf(user);
    return OperatorUpload_FormFilesTotal(glue->fBrowser, CurrentPage(glue));
}

TControlsArea& Area() { return HostAreas().fControls; }
const char* Native_Accept(void* user)
{
    CBrowserGlue* glue = GlueOf(user);
    return FileInput_ReadAccept(glue->fBrowser, CurrentPage(glue), Area().fAccept,
                                static_cast<int32_t>(sizeof(Area().fAccept)));
}

// Reads the whole file and asks the operator: 1 passes, 0 restricted, -1 a
// file error, -2 out of memory. The bytes that passed go to `kept` when given:
// what was checked is what is sent.
int32_t ReadAndCheck(const char* path, int64_t length, std::string* kept)
{
    if (!path || length < 0 || length > 0x7FFFFFFF)
        return -1;
    const plat::FileHandle file =
        plat::FileOpen(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read);
    if (file == plat::kNoFile)
        return -1;
    const auto size = static_cast<size_t>(length);
    char* bytes = nullptr;
    if (size > 0) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TIDE_WND);
        bytes = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(size)));
        if (!bytes) {
            (void)plat::FileClose(file);
            return -2;
        }
    }
    const int64_t got = size > 0 ? plat::FileRead(file, bytes, size) : 0;
    (void)plat::FileClose(file);
    // A file that changed length since it was measured is not the one that was checked.
    const int32_t verdict =
        got != static_cast<int64_t>(size) ? -1 : (OperatorUpload_MayBeSent(bytes ? bytes : "", static_cast<int32_t>(size)) ? 1 : 0);
    if (verdict == 1 && kept)
        kept->assign(bytes ? bytes : "", size);
    if (bytes)
        tova_std_memory_free(bytes);
    return verdict;
}

int32_t Native_ReadAndCheck(void*, const char* path, int64_t length) { return ReadAndCheck(path, length, nullptr); }

void Inline_SetValue(void* user, const void* component, const char* text, int32_t length)
{
    void* edited = const_cast<void*>(component);
    if (GlueOf(user)->fToolkitControls)
        (void)TPLToolkit_SetEditedValue(edited, text, length);
    else
        (void)TPLComponent_SetValue(static_cast<TPLComponent*>(edited), text, length);
}

// The field's value or input format, empty for none.
std::string EditText(void* component, int32_t which)
{
    const int32_t length = TPLToolkit_CopyHostEditText(component, which, nullptr, 0);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    (void)TPLToolkit_CopyHostEditText(component, which, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// The inline editor over a toolkit text field: laid over it when it takes
// the focus, its text the field's value when it lets go.
int32_t Toolkit_HostEdit(void* user, void* component, tova_bool begin)
{
    if (!begin)
        return InlineEdit_Component() == component ? InlineEdit_End(component, nullptr) : 0;
    TPLHostEdit edit;
    if (!TPLToolkit_ReadHostEdit(component, &edit))
        return 0;
    const auto* pane = static_cast<const CPane*>(edit.fHostPane);
    if (!pane || !pane->fWindow)
        return 0;
    // One edit runs at a time: the field that had it keeps what was typed.
    if (InlineEdit_Component() && InlineEdit_Component() != component)
        (void)InlineEdit_End(InlineEdit_Component(), nullptr);
    const std::string value = EditText(component, 0);
    const std::string format = EditText(component, 1);
    auto* page = static_cast<TBrowserPane*>(pane->fPageWindow);
    const int32_t magnification =
        page && page->fWindow ? TBrowser_WindowMagnification(GlueOf(user)->fBrowser, page->fWindow) : 256;
    TInlineComponent info{};
    info.component = component;
    info.type = edit.fType;
    info.maxLength = edit.fMaxLength;
    info.disabled = edit.fDisabled;
    info.readOnly = edit.fReadOnly;
    info.inputMode = edit.fInputMode;
    info.format = format.empty() ? nullptr : format.c_str();
    info.flags = edit.fRightAligned ? 1u : 0u;
    info.value = value.data();
    info.valueLength = static_cast<int32_t>(value.size());
    info.hostWindow = pane->fWindow;
    info.rect = THostRect{edit.fRect.fX, edit.fRect.fY, edit.fRect.fX + edit.fRect.fWidth,
                          edit.fRect.fY + edit.fRect.fHeight};
    const auto* font = static_cast<const CSK3Font*>(edit.fFont);
    info.font = font ? font->fHandle : nullptr;
    info.magnification = magnification;
    if (info.font) {
        const int32_t scale = magnification > 0 ? magnification : 256;
        info.fontAscent = info.font->metrics().ascent * scale / 256;
        info.fontDescent = info.font->metrics().descent * scale / 256;
    }
    TInlineOut out{0, 0};
    (void)InlineEdit_Begin(&info, &out);
    return InlineEdit_Component() == component ? 1 : 0;
}

// The toolkit ends an edit when the core's focus leaves the component and
// comes back: the focus is set to none and back to the same component.
void Inline_RetargetFocus(void* user)
{
    CBrowserGlue* glue = GlueOf(user);
    TBrowserPane* page = CurrentPage(glue);
    if (!glue->fBrowser || !page)
        return;
    TFocusMoveInfo info{};
    TBrowser_FocusMoveInfo(glue->fBrowser, page, &info, 0, 0);
    (void)TBrowser_SetFocus(glue->fBrowser, page->fWindow, info.fPane, nullptr, 0, 0);
    (void)TBrowser_SetFocus(glue->fBrowser, page->fWindow, info.fPane, info.fTarget, 0, 0);
}

// The point is in the pane already: the button stands at its component's place.
void Snip_FocusAt(void* user, const void* component, int32_t x, int32_t y)
{
    const auto* c = static_cast<const TPLComponent*>(component);
    if (c)
        FocusAtPoint(GlueOf(user), c->fPane, x, y);
}

void Snip_EnterKey(void*) { CBrowserWnd_HandleKeyDown(static_cast<int32_t>(plat::vk::Return), 1, 0); }

void Plate_SetIndicator(void*, THostWindow hostWindow, int32_t which, tova_bool on)
{
    if (CPane* pane = CPane_FromWindow(hostWindow))
        CPane_SetScrollIndicator(pane, which, on ? 1 : 0);
}

void Plate_Recompute(void*) { CBrowserWnd_UpdateScrollIndicators(); }

tova_bool Plate_SnippetMode(void*, const void* component)
{
    return SnipButton_ModeFor(TPLComponent_RootPane(static_cast<const TPLComponent*>(component)));
}

// ---- the file choice of a toolkit file select ------------------------------------------------

struct ToolkitBrowse {
    CBrowserGlue* glue;
    void* component;
    TBrowserPane* page;
    std::string current;
    std::string bytes;  // what passed the check, read as it was chosen
    char accept[256];
};

ToolkitBrowse& BrowseOf(void* user) { return *static_cast<ToolkitBrowse*>(user); }

// The chooser's messages go as the native fields' do, through the glue's host.
void ToolkitBrowse_Message(void*, const char* text, const char* title, int32_t flags)
{
    const TNativeControlHost* h = NativeControl_Host();
    if (h && h->message)
        h->message(h->user, text, title, flags);
}

int32_t ToolkitBrowse_Budget(void* user)
{
    ToolkitBrowse& b = BrowseOf(user);
    return OperatorUpload_FormFilesTotal(b.glue->fBrowser, b.page);
}
const char* ToolkitBrowse_CurrentPath(void* user)
{
    ToolkitBrowse& b = BrowseOf(user);
    const int32_t length = TPLToolkit_CopyChosenPath(b.component, nullptr, 0);
    b.current.assign(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    if (length > 0)
        (void)TPLToolkit_CopyChosenPath(b.component, b.current.data(), length + 1);
    b.current.resize(static_cast<size_t>(length > 0 ? length : 0));
    return b.current.c_str();
}
int64_t ToolkitBrowse_FileLength(void*, const char* path) { return path ? plat::FileLength(path) : -1; }
const char* ToolkitBrowse_Accept(void* user)
{
    ToolkitBrowse& b = BrowseOf(user);
    return FileInput_ReadAccept(b.glue->fBrowser, b.page, b.accept, static_cast<int32_t>(sizeof(b.accept)));
}
tova_bool ToolkitBrowse_RunDialog(void*, const char* filter, char* path, int32_t pathSize)
{
    return NativeFile_RunHostDialog(NativeControl_Host(), filter, path, pathSize);
}
int32_t ToolkitBrowse_ReadAndCheck(void* user, const char* path, int64_t length)
{
    return ReadAndCheck(path, length, &BrowseOf(user).bytes);
}
void ToolkitBrowse_SetPath(void* user, const char* path)
{
    ToolkitBrowse& b = BrowseOf(user);
    // Without memory the field keeps the file it had.
    (void)TPLToolkit_ChooseFile(b.component, path, b.bytes.data(), static_cast<int32_t>(b.bytes.size()));
}

// The toolkit asks as a file select is activated: the user's choice runs
// now, the core limited to what keeps the window alive, and is over when
// this returns.
int32_t Toolkit_HostFileSelect(void* user, void* component)
{
    CBrowserGlue* glue = GlueOf(user);
    const auto* pane = static_cast<const CPane*>(TPLToolkit_HostPaneOf(component));
    if (!glue || !glue->fBrowser || !pane || !pane->fPageWindow)
        return 0;
    ToolkitBrowse browse{glue, component, static_cast<TBrowserPane*>(pane->fPageWindow), {}, {}, {0}};
    const TFileInputHost host{&browse,
                              glue->fLanguage,
                              ToolkitBrowse_Budget,
                              ToolkitBrowse_CurrentPath,
                              ToolkitBrowse_FileLength,
                              ToolkitBrowse_Accept,
                              ToolkitBrowse_RunDialog,
                              ToolkitBrowse_ReadAndCheck,
                              ToolkitBrowse_SetPath,
                              ToolkitBrowse_Message};
    TBrowserMain_SwitchToLimitedProcess(&glue->fMain);
    (void)TBrowserMain_WakeUp(&glue->fMain);
    (void)FileInput_Choose(&host, 1);
    TBrowserMain_SwitchToNormalProcess(&glue->fMain);
    return 0;
}

using PropertyWord = int32_t (*)(void* control, TPWSAttribute* prop);
PropertyWord gToolkitSetProperty = nullptr;  // the toolkit's own words
PropertyWord gToolkitGetProperty = nullptr;

// Word 44 (control, property): a value the page gives the field being typed
// into shows in its editor too, whose text the field takes as the edit
// ends: a script's value would be lost under what the editor held.
int32_t Toolkit_SetControlProperty(void* control, TPWSAttribute* prop)
{
    const int32_t done = gToolkitSetProperty ? gToolkitSetProperty(control, prop) : 0;
    if (done && prop && prop->fCode == PWS_ATTR_VALUE && control && InlineEdit_Component() == control) {
        const char* value = TPWSAttribute_Text(prop);
        (void)InlineEdit_SetValue(control, value, value ? static_cast<int32_t>(std::strlen(value)) : 0);
    }
    return done;
}

// Word 45 (control, property): a field the inline editor edits answers with
// the editor's text, as the field only takes it when the edit ends; the page
// reads it before that, as the focus leaves (its change test) and in its key
// handlers.
int32_t Toolkit_GetControlProperty(void* control, TPWSAttribute* prop)
{
    const int32_t answered = gToolkitGetProperty ? gToolkitGetProperty(control, prop) : 0;
    if (!answered || !prop || prop->fCode != PWS_ATTR_VALUE || !control || InlineEdit_Component() != control)
        return answered;
    int32_t length = 0;
    char* typed = InlineEdit_ValueCopy(control, &length);
    if (!typed)
        return answered;
    tova_std_memory_free(TPWSAttribute_Text(prop));
    prop->fValue[0] = reinterpret_cast<intptr_t>(typed);
    return answered;
}

}  // namespace

void Win32GUI_InstallToolkitHooks(CBrowserGlue* glue)
{
    TPLToolkit_SetHostEditor(glue->fBrowser, Toolkit_HostEdit, glue);
    TPLToolkit_SetHostFileSelect(glue->fBrowser, Toolkit_HostFileSelect, glue);
    const auto wrap = [&](int32_t slot, PropertyWord own, PropertyWord* saved) {
        void*& word = glue->fDisplayInterface.fWords[slot];
        if (word != reinterpret_cast<void*>(own)) {
            *saved = reinterpret_cast<PropertyWord>(word);
            word = reinterpret_cast<void*>(own);
        }
    };
    wrap(kAWSSlot_SetControlProperty, Toolkit_SetControlProperty, &gToolkitSetProperty);
    wrap(kAWSSlot_GetControlProperty, Toolkit_GetControlProperty, &gToolkitGetProperty);
}

void FormControl_FillHosts(CBrowserGlue* glue, TNativeControlHost* native, TInlineHost* inlineHost, TSnipHost* snip,
                           TPlateHookHost* plate)
{
    if (native) {
        native->user = glue;
        native->snippetMode = Native_SnippetMode;
        native->setUploadError = Native_SetUploadError;
        native->pageInput = Native_PageInput;
        native->focusAt = Native_FocusAt;
        native->budget = Native_Budget;
        native->accept = Native_Accept;
        native->readAndCheck = Native_ReadAndCheck;
    }
    if (inlineHost) {
        inlineHost->user = glue;
        inlineHost->setValue = Inline_SetValue;
        inlineHost->retargetFocus = Inline_RetargetFocus;
    }
    if (snip) {
        snip->user = glue;
        snip->focusAt = Snip_FocusAt;
        snip->enterKey = Snip_EnterKey;
    }
    if (plate) {
        plate->user = glue;
        plate->setIndicator = Plate_SetIndicator;
        plate->recomputeIndicators = Plate_Recompute;
        plate->snippetMode = Plate_SnippetMode;
    }
}
