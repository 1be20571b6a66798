// The application view's answers to the operator extension's events: header marks, information boxes,
// vector-animation errors, function keys fed back by the kernel, the kernel's windows as tabs, the
// PDF password and local PDF questions, and the kernel's return to the default display.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/dialogs/info_dialogs.h"
#include "app/dialogs/kernel_dialogs.h"
#include "app/dialogs/mode_bars.h"
#include "app/dialogs/window_dialogs.h"
#include "app/shell/bars.h"
#include "app/shell/main_frame.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "common/mbtext.h"
#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "platform/sys/files.h"
#include "platform/sys/hex.h"
#include "platform/sys/codepage.h"
#include "platform/sys/path.h"
#include "platform/com/address_table.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace {

// The title of an anchor's information box by the anchor's type.
constexpr uint32_t kAnchorTitles[] = {50200, 50201, 50202, 50203, 50204, 50205, 50206, 50207,
                                      50208, 50209, 50210, 50211, 50212, 50214, 50215, 50216,
                                      50217, 50218, 50213, 50219, 50234, 50236, 50237};
// The vector-animation player's error texts by error id.
constexpr uint32_t kFlashErrors[] = {50220, 50221, 50222, 50223, 50224, 50225, 50226, 50227,
                                     50228, 50229, 50230, 50231, 50232, 50233, 50235};
constexpr uint32_t kVkF2 = 113;
constexpr uint32_t kVkF3 = 114;
constexpr uint32_t kVkF4 = 115;
constexpr uint32_t kVkF5 = 116;
constexpr short kAttrDefault = 6;
constexpr char kKernelQuestionTitle[] = "RUV";
constexpr uint32_t kYesNo = 0x4;
constexpr uint32_t kOkOnly = 0x0;

template <size_t N>
uint32_t TextIdAt(const uint32_t (&table)[N], long index)
{
    return index >= 0 && index < static_cast<long>(N) ? table[index] : 0;
}

}  // namespace

long CSK3CNTView::OnShowMessageBox(const std::string& message, const std::string& title, long flags)
{
    if (title != kKernelQuestionTitle) {
        m_strLastMessage = message;
        return CSK3StdView::OnShowMessageBox(message, title, flags);
    }
    CModalHold hold(*this);
    return ToKernelBoxResult(SK3CaptionBox(&m_BrowserWnd, message, kKernelQuestionTitle, kYesNo));
}

void CSK3CNTView::OnKeyIndicatorUpdate()
{
    plat::Variant up, down, left, right, enter;
    (void)GetControl().GetKeyIndicatorState(&up, &down, &left, &right, &enter);
    // The control answers flags; a mark is on or off.
    const auto on = [](const plat::Variant& v) { return v.vt == plat::VT_BOOL ? (v.boolVal ? 1 : 0) : (OutLong(v) ? 1 : 0); };
    m_Indicator.SetUpMark(on(up));
    m_Indicator.SetDownMark(on(down));
    m_Indicator.SetLeftMark(on(left));
    m_Indicator.SetRightMark(on(right));
    for (plat::Variant* v : {&up, &down, &left, &right, &enter})
        plat::VariantClear(*v);
    m_BrowserWnd.RedrawScreen();
}

void CSK3CNTView::OnVibrateMode(long on)
{
    m_Indicator.SetVibrateMark(on ? 1 : 0);
    m_BrowserWnd.RedrawScreen();
}

void CSK3CNTView::OnNxStyleState(long state)
{
    m_Indicator.SetInputModeMark(state >= 0 && state <= 3 ? static_cast<int>(state) + 1 : 0);
    m_BrowserWnd.RedrawScreen();
}

void CSK3CNTView::OnAnchorEvent(long type, const std::string& parameters)
{
    const uint32_t title = TextIdAt(kAnchorTitles, type);
    if (!title)
        return;
    {
        CModalHold hold(*this);
        CDlgMailInfo dialog(LoadResString(title), parameters, &m_BrowserWnd);
        (void)dialog.DoModal();
    }
    // A PDF shown under the box is drawn anew.
    CSK3CNTSettings* settings = GetSettings();
    if (settings && settings->GetSimulationMode() >= 2 && GetControl().PDF_IsLoaded() == 0)
        OnReload();
}

void CSK3CNTView::OnFlashError(long id, long level)
{
    const uint32_t text = TextIdAt(kFlashErrors, id);
    if (!text)
        return;
    // A warning goes to the log; only an error stops the user.
    if (level != 0) {
        OnAddLog({}, LoadResString(text) + "\n");
        return;
    }
    CModalHold hold(*this);
    SK3MessageBox(BoxOwner(), LoadResString(text), kOkOnly);
}

void CSK3CNTView::OnStartFlashInputText(const std::string& initial, long, long maxLength, long flags)
{
    CSK3CNTSettings* settings = GetSettings();
    const bool newer = settings && settings->GetSimulationMode() > 7;
    const plat::WindowHandle focus = plat::ui::FocusGet();
    {
        CModalHold hold(*this);
        if (newer) {
            CDlgFlashInputText2 dialog(initial, maxLength, flags, this);
            (void)dialog.DoModal();
        } else {
            CDlgFlashInputText dialog(initial, maxLength, flags, this);
            (void)dialog.DoModal();
        }
    }
    if (focus != plat::kNoWindow && plat::WindowExists(focus))
        plat::ui::FocusSet(focus);
}

void CSK3CNTView::OnStartFlashInputTextUTF8(long initial, long length, long maxLength, long flags)
{
    CSK3CNTSettings* settings = GetSettings();
    if (!settings || settings->GetSimulationMode() <= 7)
        return;
    // The initial text arrives as the address id of the kernel's UTF-8 bytes.
    const char* bytes = plat::AddressResolveAs<const char>(static_cast<int32_t>(initial));
    // The length is the kernel's word for it; the text ends at its NUL all
    // the same, so a length past the end reads nothing behind it.
    const std::string utf8 =
        bytes && length > 0 ? std::string(bytes, ::strnlen(bytes, static_cast<size_t>(length))) : std::string();
    const std::string shown = plat::Utf8ToAnsi(utf8).value_or(std::string());
    const plat::WindowHandle focus = plat::ui::FocusGet();
    {
        CModalHold hold(*this);
        CDlgFlashInputText2 dialog(shown, maxLength, flags, this);
        (void)dialog.DoModal();
    }
    if (focus != plat::kNoWindow && plat::WindowExists(focus))
        plat::ui::FocusSet(focus);
}

void CSK3CNTView::OnFeedbackKey(uint32_t vk, bool pressed)
{
    SetKeyVisual(vk, pressed);
    if (!pressed)
        return;
    OnFunctionKey(vk);
    CheckKeyWord(vk);
}

void CSK3CNTView::OnFunctionKey(uint32_t vk)
{
    if (vk == kVkF2 && IsBrowserUsable() && !GetCurrentURL().empty() && !IsInputLocked())
        OnViewSource();
    else if (vk == kVkF3)
        OnClipaInfo();
    else if (vk == kVkF4 && IsBrowserUsable() && !IsInputLocked())
        OnOptions();
    else if (vk == kVkF5)
        OnReload();
}

// ---- windows and tabs ----------------------------------------------------------------------

void CSK3CNTView::ShowTabMarks(int index)
{
    const short a = GetTabs().GetAttrA(index);
    m_Indicator.ClearAttributeMarks();
    m_Indicator.SetAttributeMarks(a > 0 ? a : kAttrDefault, GetTabs().GetAttrB(index), GetTabs().GetAttrC(index), 1);
}

void CSK3CNTView::OnContentsProgressState(long state)
{
    if (state == 1) {
        const short n = m_BrowserWnd.m_nNewTabIndex;
        const short shown = m_BrowserWnd.m_nSelectedTabIndex;
        bool showMarks = false;
        if (!m_bAttrFromKernel) {
            // A page that gave no display attribute (and no message) shows the default marks.
            if (m_BrowserWnd.m_nAttrTabIndex < 0 && m_strLastMessage.empty()) {
                m_Indicator.ClearAttributeMarks();
                GetTabs().SetAttrA(n, kAttrDefault);
                GetTabs().SetAttrB(n, 0);
                GetTabs().SetAttrC(n, 0);
            }
            showMarks = true;
        } else {
            showMarks = n != shown;
        }
        if (showMarks) {
            ShowTabMarks(shown);
            m_Indicator.StepProgress(true, GetSafeHandle());
            m_Indicator.StepProgress(false, GetSafeHandle());
        }
        m_strLastMessage.clear();
    } else {
        m_BrowserWnd.m_nAttrTabIndex = -1;
        m_bAttrFromKernel = false;
    }
    CSK3StdView::OnContentsProgressState(state);
    m_Indicator.StepProgress(m_bLoading, GetSafeHandle());
    m_BrowserWnd.RedrawScreen();
    if (state == 1 && m_pCertScreen)
        m_pCertScreen->Refresh();
    // A page that is done may be shown in another simulation mode again.
    auto* frame = state == 1 ? dynamic_cast<CMainFrame*>(GetMainFrame()) : nullptr;
    if (CIsmStatusBar* bar = frame ? frame->GetIsmStatusBar() : nullptr; bar && bar->GetSimulateModeBar())
        bar->GetSimulateModeBar()->Enable(true);
    m_BrowserWnd.RefreshVScroll();
}

void CSK3CNTView::OnAddNewWindow(long id, const std::string& title, const std::string& url)
{
    m_BrowserWnd.m_nNewTabIndex = static_cast<short>(GetTabs().GetTabCount());
    m_BrowserWnd.AddWindowTab(static_cast<int32_t>(id), title, url);
}

void CSK3CNTView::OnDeleteWindow(long id) { m_BrowserWnd.DeleteWindowTab(static_cast<int32_t>(id)); }

void CSK3CNTView::OnChangeActiveWindow(long id)
{
    m_BrowserWnd.ActivateWindowTab(static_cast<int32_t>(id));
    std::string title;
    if (!m_BrowserWnd.GetActiveTabTitle(title))
        return;
    // The marks shown are the newly active tab's own.
    m_BrowserWnd.m_nSelectedTabIndex = GetTabs().GetActiveTab();
    // The view reloads, bookmarks and restarts on its current URL: a
    // window's title there would be taken for an address.
    CBrowserTabItem item;
    const bool addressed = GetTabs().GetTabInfo(GetTabs().GetActiveTab(), item) && !item.m_strURL.empty();
    SetURLAndHistory(addressed ? item.m_strURL : title, false);
    ShowTabMarks(m_BrowserWnd.m_nSelectedTabIndex);
    m_Indicator.StepProgress(false, GetSafeHandle());
    m_Indicator.StepProgress(true, GetSafeHandle());
    m_BrowserWnd.RedrawScreen();
}

void CSK3CNTView::OnWindowCountOver(int32_t* action, int32_t* window)
{
    CModalHold hold(*this);
    m_BrowserWnd.AskWindowToClose(action, window);
}

void CSK3CNTView::OnWindowURL(long id, const std::string& title, const std::string& url)
{
    m_BrowserWnd.UpdateWindowTab(static_cast<int32_t>(id), title, url);
}

void CSK3CNTView::OnWindowReplace(long oldId, long newId)
{
    m_BrowserWnd.ReplaceWindowTab(static_cast<int32_t>(oldId), static_cast<int32_t>(newId));
}

void CSK3CNTView::OnBrowserCordinate(long, long, long attribute)
{
    m_bAttrFromKernel = true;
    int a = m_BrowserWnd.m_nAttrTabIndex;
    if (a < 0) {
        // The page's first attribute: its tab starts from the default marks.
        m_Indicator.ClearAttributeMarks();
        GetTabs().SetAttrA(m_BrowserWnd.m_nNewTabIndex, kAttrDefault);
        GetTabs().SetAttrB(m_BrowserWnd.m_nNewTabIndex, 0);
        GetTabs().SetAttrC(m_BrowserWnd.m_nNewTabIndex, 0);
        m_BrowserWnd.m_nAttrTabIndex = m_BrowserWnd.m_nNewTabIndex;
        a = m_BrowserWnd.m_nNewTabIndex;
    }
    switch (attribute & 0xFFFF) {
    case 4: GetTabs().SetAttrB(a, 4); break;
    case 5: GetTabs().SetAttrC(a, 5); break;
    case 6:
    case 7: GetTabs().SetAttrA(a, static_cast<short>(attribute & 0xFFFF)); break;
    default: break;
    }
    const short shownA = GetTabs().GetAttrA(m_BrowserWnd.m_nSelectedTabIndex);
    m_Indicator.SetAttributeMarks(shownA > 0 ? shownA : kAttrDefault, GetTabs().GetAttrB(m_BrowserWnd.m_nSelectedTabIndex),
                                  GetTabs().GetAttrC(m_BrowserWnd.m_nSelectedTabIndex), 1);
    m_BrowserWnd.RedrawScreen();
}

namespace {

constexpr uint32_t kDownloadPDFQuestion = 61452;
constexpr uint32_t kLoadPDFTitle = 61453;
constexpr int kDefaultZoomIndex = 3;  // 100 %

// Character by character: a double-byte character's trail byte may be the backslash's.
std::string Slashed(const std::string& text, char from, char to) { return mbtext::StrReplaceChar(text, from, to); }

}  // namespace

// ---- current URL ------------------------------------------------------------------------

// The URL as the kernel gave it: restarts, bookmarks and captures reopen it,
// and decoded it could name another page ("%26" is no "&").
void CSK3CNTView::OnCurrentURL(const std::string& url) { SetURLAndHistory(url, true); }

std::string CSK3CNTView::DecodeDisplayURL(const std::string& url)
{
    std::string out;
    out.reserve(url.size());
    const size_t n = url.size();
    for (size_t i = 0; i < n;) {
        if (url[i] != '%') {
            out += url[i++];
            continue;
        }
        if (i + 1 < n && url[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        const int high = i + 1 < n ? plat::HexDigitValue(url[i + 1]) : -1;
        const int low = i + 2 < n ? plat::HexDigitValue(url[i + 2]) : -1;
        const int value = 16 * (high < 0 ? 0 : high) + (low < 0 ? 0 : low);
        if (value != 0) {
            out += static_cast<char>(value);
            i += 3;
        } else {
            // Nothing to decode: the character after the "%" stands for itself.
            if (i + 1 < n)
                out += url[i + 1];
            i += 2;
        }
    }
    return out;
}

void CSK3CNTView::SetURLAndHistory(const std::string& url, bool withHistory)
{
    SetCurrentURL(url);
    if (withHistory)
        RefreshHistoryFlags();
}

// ---- PDF pages ----------------------------------------------------------------------------

long CSK3CNTView::OnPDFPassword(plat::BSTR* password)
{
    CModalHold hold(*this);
    const plat::WindowHandle focus = plat::ui::FocusGet();
    CDlgPDFPassword dialog(&m_BrowserWnd);
    const bool ok = dialog.DoModal() == static_cast<int>(plat::ui::IDOK);
    if (ok && password)
        *password = plat::AnsiToBstr(dialog.GetPassword().c_str());
    if (focus != plat::kNoWindow && plat::WindowExists(focus))
        plat::ui::FocusSet(focus);
    return ok ? 0 : 1;
}

bool CSK3CNTView::OnLoadLocalDDF(const std::string& extensionFile, plat::BSTR* pdfPath)
{
    if (!pdfPath)
        return false;
    CModalHold hold(*this);
    const std::string address = *pdfPath ? plat::BstrToAnsi(*pdfPath) : std::string();
    std::string question = LoadResString(kDownloadPDFQuestion);
    if (const size_t at = question.find("%s"); at != std::string::npos)
        question.replace(at, 2, address);
    if (SK3QuestionBox(BoxOwner(), question) == plat::ui::IDYES)
        return false;  // the kernel downloads it
    // The PDF beside the extension file, of the same name, is offered first.
    const std::string file = Slashed(extensionFile, '/', '\\');
    const size_t nameStart = static_cast<size_t>(mbtext::MbsGetFileName(file.c_str()) - file.c_str());
    const std::string folder =
        nameStart > 0 && file[nameStart - 1] == '\\' ? file.substr(0, nameStart - 1) : file.substr(0, nameStart);
    const std::string name = mbtext::GetFileTitle(file) + ".pdf";
    const bool exists = plat::FileExists(folder.empty() ? name : folder + "\\" + name);
    m_BrowserWnd.EnableBrowserInput(false);
    const std::optional<std::string> chosen = AskLocalPDFFile(folder, exists ? name : std::string());
    m_BrowserWnd.EnableBrowserInput(true);
    if (!chosen)
        return false;
    plat::BstrFree(*pdfPath);
    *pdfPath = plat::AnsiToBstr(Slashed(*chosen, '\\', '/').c_str());
    return true;
}

std::optional<std::string> CSK3CNTView::AskLocalPDFFile(const std::string& folder, const std::string& proposed)
{
    plat::ui::OpenFileRequest request;
    request.owner = m_BrowserWnd.GetSafeHandle();
    request.title = LoadResString(kLoadPDFTitle);
    request.filter = "PDF\xcc\xa7\xb2\xd9(*.pdf)|*.pdf||";
    // The dialog walks the desktop's folders; the kernel names files by the handset's paths.
    request.directory = plat::NativePath(folder).value_or(std::string());
    plat::ui::OpenFileDialog dialog(request);
    if (!dialog.open())
        return std::nullopt;
    if (!proposed.empty())
        plat::ui::ControlSetText(dialog.nameEdit(), proposed);
    const std::optional<std::string> chosen = dialog.run();
    if (!chosen)
        return std::nullopt;
    return plat::SystemPathFromNative(*chosen);
}

// ---- the default display ----------------------------------------------------------------------

void CSK3CNTView::SetDefaultDisplay(bool keepFont)
{
    CSK3CNTSettings* s = GetSettings();
    if (!s)
        return;
    s->SetDispDotSize(DefaultDisplaySize(s->GetSimulationMode()));
    if (!keepFont)
        s->SetDispFontSize(kDefaultDisplayFontSize);
}

void CSK3CNTView::OnDefaultWindow()
{
    CSK3CNTSettings* s = GetSettings();
    if (!s)
        return;
    const int mode = s->GetSimulationMode();
    // A display in characters is none in dots, whatever dots are kept beside it.
    const bool inDots = s->GetDispMode() == 0;
    s->SetDispMode(0);
    CSize size = DefaultDisplaySize(mode);
    const CSize current = s->GetDispDotSize();
    // A taller screen than the default's least height stays as tall.
    if (current.cy > (mode >= 8 ? 479 : 239))
        size.cy = current.cy;
    // The kernel asks again whenever it shows a card, and the restart loads
    // the card again: a browser already on the default display is kept.
    const bool alreadyDefault = inDots && s->GetDispFontSize() == kDefaultDisplayFontSize &&
                                current.cx == size.cx && current.cy == size.cy;
    int defaultMark = 0;
    if (s->GetDispFontSize() == kDefaultDisplayFontSize && current.cx == size.cx && current.cy == size.cy) {
        defaultMark = IsDefaultSizeChecked() ? 1 : 0;
    } else {
        // The display is no longer the one a menu item stands for.
        for (uint32_t id = ID_SIZE_FIRST; id <= ID_SIZE_LAST; ++id)
            MarkSizeItem(static_cast<int>(id - ID_SIZE_FIRST), false);
    }
    s->SetDispDotSize(size);
    s->SetDispFontSize(kDefaultDisplayFontSize);
    GetControl().NXHTMLExt_SetZoomRate(kDefaultZoomIndex);
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrame());
    if (CIsmStatusBar* bar = frame ? frame->GetIsmStatusBar() : nullptr) {
        bar->ResetZoom();
        bar->FillZoom(kDefaultZoomIndex);
    }
    s->SetDefaultMKOption(defaultMark);
    s->SetSelectDispTemplateIndex(0);
    // On the default display already the request is no choice of a size: one
    // nobody chose stays the handset's own screen at the next start.
    if (!alreadyDefault) {
        s->SetExeRunOption(1);
        RestartBrowser(m_strCurrentURL);
    }
    UpdateLogWindowTitle();
}

}  // namespace sk3
