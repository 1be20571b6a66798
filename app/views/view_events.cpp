// The browser view's answers to the control's events, the texts they share, and the result-code names.
#include <cstdio>

#include "app/dialogs/folders.h"
#include "app/dialogs/kernel_dialogs.h"
#include "app/shell/main_frame.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/shell/work_folder.h"
#include "app/views/view.h"
#include "common/mbtext.h"
#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "platform/ui/framework.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// Message-box styles.
constexpr long kOk = 0x0, kOkCancel = 0x1, kYesNoCancel = 0x3, kYesNo = 0x4;
constexpr long kIconHand = 0x10, kIconQuestion = 0x20, kIconExclamation = 0x30, kIconInformation = 0x40;

// A kernel's own code has no name; an empty text would read as success, or
// leave an error box naming no error.
std::string NameOrNumber(std::string name, long code)
{
    if (name.empty())
        return std::to_string(code);
    return name;
}

// A dialog for the kernel: the browser window takes no input while it is up,
// and the focus goes back where it was.
class InputHold {
public:
    explicit InputHold(CSK3StdView& view) : m_view(view), m_focus(ui::FocusGet())
    {
        m_view.GetBrowserWnd().EnableBrowserInput(false);
        m_view.SetModalState(true);
    }
    ~InputHold()
    {
        m_view.SetModalState(false);
        m_view.GetBrowserWnd().EnableBrowserInput(true);
        if (m_focus != plat::kNoWindow && plat::WindowExists(m_focus))
            ui::FocusSet(m_focus);
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

private:
    CSK3StdView& m_view;
    plat::WindowHandle m_focus;
};

std::string Format(const char* format, std::initializer_list<std::string> values)
{
    std::string out;
    auto next = values.begin();
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && next != values.end()) {
            out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

// ---- texts ------------------------------------------------------------------------------------

long CSK3StdView::ToWindowsBoxStyle(long flags)
{
    long style;
    switch (flags & 0xFF) {
    case 2: style = kOkCancel; break;
    case 4: style = kYesNo; break;
    case 8: style = kYesNoCancel; break;
    default: style = kOk; break;
    }
    switch (flags & 0xFF00) {
    case 0x100: style |= kIconInformation; break;
    case 0x200: style |= kIconExclamation; break;
    case 0x400: style |= kIconHand; break;
    case 0x800: style |= kIconQuestion; break;
    default: break;
    }
    return style;
}

long CSK3StdView::ToKernelBoxResult(int result)
{
    switch (result) {
    case ui::IDCANCEL: return 1;
    case ui::IDYES: return 2;
    case ui::IDNO: return 3;
    default: return 0;
    }
}

std::string CSK3StdView::DecodeDisplayURL(const std::string& url)
{
    std::string out;
    for (size_t i = 0; i < url.size(); ++i) {
        if (url.compare(i, 3, "%20") == 0) {
            out += ' ';
            i += 2;
        } else {
            out += url[i];
        }
    }
    return out;
}

void CSK3StdView::TruncateForDisplay(std::string& text, int limit)
{
    if (static_cast<int>(text.size()) <= limit)
        return;
    std::string rest = text;
    text = mbtext::StrLeftN(rest, limit) + "...";
}

void CSK3StdView::SetCurrentURL(const std::string& url)
{
    m_strCurrentURL = url;
    CSK3CNTSettings* settings = GetSettings();
    if (settings)
        settings->SetCurrentPageURL(url);
    if (CSK3StdMainFrame* frame = GetMainFrame()) {
        frame->UpdateTitle();
        frame->SetURLText(url);
    }
    if (settings && m_BrowserWnd.GetSafeHandle() != plat::kNoWindow)
        m_BrowserWnd.SetText(settings->GetBrowserWindowTitle());
}

void CSK3StdView::SetPageTitle(const std::string& title)
{
    m_strPageTitle = title;
    CSK3CNTSettings* settings = GetSettings();
    if (settings)
        settings->SetCurrentPageTitle(title);
    if (CSK3StdMainFrame* frame = GetMainFrame())
        frame->UpdateTitle();
    if (settings && m_BrowserWnd.GetSafeHandle() != plat::kNoWindow)
        m_BrowserWnd.SetText(settings->GetBrowserWindowTitle());
}

void CSK3StdView::BuildErrorText(std::string& out, long, long id, const std::string& url)
{
    out = NameOrNumber(GetInternalErrorName(id), id) + "\nurl: " + DecodeDisplayURL(url);
}

// ---- events ------------------------------------------------------------------------------------

long CSK3StdView::OnShowMessageBox(const std::string& message, const std::string&, long flags)
{
    std::string text = message;
    TruncateForDisplay(text, kMessageLimit);
    CModalHold modal(*this);
    return ToKernelBoxResult(SK3MessageBox(BoxOwner(), text, static_cast<uint32_t>(ToWindowsBoxStyle(flags))));
}

long CSK3StdView::OnJavaScriptConfirm(const std::string& message)
{
    std::string text = message;
    TruncateForDisplay(text, kMessageLimit);
    InputHold hold(*this);
    CDlgJavaScriptConfirm dialog(text, this);
    return dialog.DoModal() == ui::IDOK ? 0 : 1;
}

void CSK3StdView::OnJavaScriptAlert(const std::string& message)
{
    std::string text = message;
    TruncateForDisplay(text, kMessageLimit);
    InputHold hold(*this);
    CDlgJavaScriptAlert dialog(text, this);
    dialog.DoModal();
}

long CSK3StdView::OnJavaScriptPrompt(const std::string& message, const std::string& def, plat::BSTR* answer)
{
    std::string text = message, value = def;
    TruncateForDisplay(text, kMessageLimit);
    TruncateForDisplay(value, kMessageLimit);
    if (answer)
        *answer = nullptr;
    InputHold hold(*this);
    CDlgJavaScriptPrompt dialog(text, value, this);
    if (dialog.DoModal() != ui::IDOK)
        return 1;
    if (answer)
        *answer = plat::BstrAlloc(plat::AnsiToWide(dialog.GetText()));
    return 0;
}

long CSK3StdView::OnCookieReceiveConfirm(const std::string& url)
{
    std::string shown = url;
    TruncateForDisplay(shown, kCookieURLLimit);
    CModalHold modal(*this);
    return SK3QuestionBox(BoxOwner(), LoadResString(ids::kCookieQuestion) + "\nurl:" + shown) == ui::IDYES ? 1 : 0;
}

void CSK3StdView::OnCurrentURL(const std::string& url)
{
    SetCurrentURL(DecodeDisplayURL(url));
    RefreshHistoryFlags();
}

void CSK3StdView::RefreshHistoryFlags()
{
    plat::Variant back, forward;
    if (CheckResult(GetControl().GetHistoryCount(&back, &forward))) {
        m_bCanGoBack = OutLong(back) > 0;
        m_bCanGoForward = OutLong(forward) > 0;
    } else {
        m_bCanGoBack = m_bCanGoForward = false;
    }
    plat::VariantClear(back);
    plat::VariantClear(forward);
}

void CSK3StdView::OnPageTitle(const std::string& title) { SetPageTitle(title); }

void CSK3StdView::OnAddHTTPLog(const std::string& text, long type)
{
    m_LogStore.AddLogText((type != 0 ? "===== Responce =====\r\n" : "===== Request =====\r\n") + text);
    RefreshLogWindow();
}

void CSK3StdView::RefreshLogWindow()
{
    if (m_pLogWindow)
        m_pLogWindow->RefreshLogList();
}

void CSK3StdView::OnAddLog(const std::string&, const std::string& text)
{
    m_LogStore.AddLogText(text);
    RefreshLogWindow();
}

void CSK3StdView::OnContentsProgressState(long state)
{
    if (state == 0) {
        m_bLoading = true;
        m_nProgressCounter = 0;
    } else {
        m_bLoading = false;
        m_nProgressSteps = kProgressPeriod / kProgressDivisor;
    }
}


void CSK3CNTView::OnViewTimer(uintptr_t id)
{
    // The base view's poll also keeps the PDF menu in step with the page;
    // not while a box for the kernel is up: the kernel waits inside its call.
    if (id == 1 && m_bInputEnabled)
        UpdatePDFMenu();
    if (id != CStatusIndicator::kProgressTimer) {
        CSK3StdView::OnViewTimer(id);
        return;
    }
    // The frames turn while the page loads and stop with it.
    m_Indicator.StepProgress(m_bLoading, GetSafeHandle());
    if (!m_bLoading)
        KillTimer(id);
    m_BrowserWnd.RedrawScreen();
}

// The handset's own header shows the SSL state; the frame's lock mark is left as it is.
void CSK3CNTView::OnSSLState(long state)
{
    m_Indicator.SetSSLMark(state == 0 ? 1 : 0);
    m_BrowserWnd.RedrawScreen();
}

void CSK3CNTView::ApplySkin(const std::string& url, bool firstRun)
{
    if (CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin())
        m_Indicator.SetIndicatorWidth(skin->GetSkinBrowserArea().width() + 2 * CStatusIndicator::kBorder);
    CSK3StdView::ApplySkin(url, firstRun);
}

void CSK3StdView::OnBrowserError(long type, long id, const std::string& url)
{
    ++m_nBrowserErrors;
    // Internal error 42: the page was over the page-size limit and was cut there.
    constexpr long kTotalSizeOver = 42;
    if (id == kTotalSizeOver)
        m_bPageCut = true;
    if (m_bErrorsSuppressed)
        return;
    std::string text;
    BuildErrorText(text, type, id, url);
    {
        CModalHold modal(*this);
        SK3WarningBox(BoxOwner(), text);
    }
    if (m_bShowOnlyFirstError)
        m_bErrorsSuppressed = true;
    if (m_bAbortOnError)
        PostCommand(IDC_ABORT_LOADING);
}

void CSK3StdView::OnSSLState(long state)
{
    m_bLockMark = state == 0;
    if (CSK3StdMainFrame* frame = GetMainFrame())
        frame->SetStatusMark(m_bLockMark);
    SetTimer(4, kLockMarkDelay);
}

void CSK3StdView::OnTelTo(const std::string& number)
{
    std::string shown = number;
    TruncateForDisplay(shown, kMessageLimit);
    CModalHold modal(*this);
    SK3InfoBox(BoxOwner(), Format("[TelTo] No:%s", {shown}));
}

void CSK3StdView::OnMailTo(const std::string& to, const std::string& cc, const std::string& subject,
                           const std::string& body)
{
    std::string t = to, c = cc, s = subject, b = body;
    TruncateForDisplay(t, kMailHeaderLimit);
    TruncateForDisplay(c, kMailHeaderLimit);
    TruncateForDisplay(s, kMailHeaderLimit);
    TruncateForDisplay(b, kMailBodyLimit);
    CModalHold modal(*this);
    SK3InfoBox(BoxOwner(), Format("[MailTo]\nTo:%s\nCc:%s\nSubject:%s\nBody:%s\n", {t, c, s, b}));
}

long CSK3StdView::OnServerCertificationConfirm(long handle)
{
    CModalHold modal(*this);
    CDlgServerCert dialog(handle, this);
    return dialog.DoModal() == ui::IDOK ? 2 : 3;
}

void CSK3StdView::OnAdjustCommOverloadEnd(long status) { OnCommOverloadAdjustEnd(status); }

void CSK3StdView::OnCommOverloadAdjustEnd(long status)
{
    m_bOverloadAdjustable = status == 0;
    m_bAdjusting = false;
    if (m_pCommSpeed)
        m_pCommSpeed->OnAdjustEnd(status);
}

long CSK3StdView::OnHTTPAuthentication(plat::BSTR* user, plat::BSTR* password)
{
    if (user)
        *user = nullptr;
    if (password)
        *password = nullptr;
    InputHold hold(*this);
    CDlgAuthentication dialog(this);
    if (dialog.DoModal() != ui::IDOK)
        return 1;
    if (user)
        *user = plat::BstrAlloc(plat::AnsiToWide(dialog.GetUser()));
    if (password)
        *password = plat::BstrAlloc(plat::AnsiToWide(dialog.GetPassword()));
    return 0;
}

void CSK3StdView::OnCaptureFinished(long status, long task)
{
    // The kernel goes on drawing a capture the view has given up on (its
    // time-out); that end must not finish a capture started after it.
    if (!m_bCapturing || task != m_nCaptureTask)
        return;
    m_nCaptureStatus = status;
}

void CSK3StdView::OnFileDownloadStatus(const std::string& name, long done, long total)
{
    if (!m_pDownload)
        return;
    m_pDownload->SetFileName(mbtext::GetFileName(name));
    m_pDownload->SetProgress(done, total);
    m_pDownload->Show(true);
}

void CSK3StdView::OnFileDownloadEnd(const std::string& name, long state)
{
    if (m_pDownload)
        m_pDownload->Show(false);
    const std::string file = mbtext::GetFileName(name);
    uint32_t id = 0;
    bool warning = false;
    switch (state) {
    case 0: id = ids::kDownloadDone; break;
    case 1: id = ids::kDownloadFailed; warning = true; break;
    case 2: id = ids::kDownloadCancelled; break;
    default: return;
    }
    const std::string text = Format(LoadResString(id).c_str(), {file});
    CModalHold modal(*this);
    if (warning)
        SK3WarningBox(BoxOwner(), text);
    else
        SK3InfoBox(BoxOwner(), text);
}

std::string CSK3StdView::GetDownloadPath(const std::string& suggested)
{
    return PathBelow(GetWorkFolderPath(), DownloadFileName(suggested));
}

// ---- key pictures ------------------------------------------------------------------------------

void CSK3StdView::SetKeyVisual(uint32_t vk, bool pressed)
{
    int code = -1;
    if (ui::KeyIsDown(ui::vk::LeftShift) || ui::KeyIsDown(ui::vk::RightShift) || ui::KeyIsDown(ui::vk::Shift)) {
        if (vk == '3')
            code = 11;
        else if (vk == ui::vk::Oem1)
            code = 10;
    } else if (vk == ui::vk::Return) {
        code = 12;
    } else if (vk == ui::vk::Left) {
        code = 16;
    } else if (vk == ui::vk::Up) {
        code = 14;
    } else if (vk == ui::vk::Right) {
        code = 17;
    } else if (vk == ui::vk::Down) {
        code = 15;
    } else if (vk >= '0' && vk <= '9') {
        code = static_cast<int>(vk - '0');
    } else if (vk >= ui::vk::Numpad0 && vk <= ui::vk::Numpad9) {
        code = static_cast<int>(vk - ui::vk::Numpad0);
    } else if (vk == ui::vk::A || vk == ui::vk::Multiply) {
        code = 10;
    } else if (vk == 'S') {
        code = 11;
    }
    if (code < 0)
        return;
    CRect rect;
    if (m_TerminalList.PressByAction(code, pressed, rect))
        if (auto dc = plat::gfx::WindowDrawContext(GetSafeHandle()))
            DrawSkin(*dc, rect.left, rect.top, rect.right, rect.bottom);
}

void CSK3StdView::ReleaseKeyVisuals()
{
    CRect rect;
    if (m_TerminalList.ReleasePressed(rect))
        if (auto dc = plat::gfx::WindowDrawContext(GetSafeHandle()))
            DrawSkin(*dc, rect.left, rect.top, rect.right, rect.bottom);
}

void CSK3StdView::OnFeedbackKey(uint32_t vk, bool pressed) { SetKeyVisual(vk, pressed); }

// ---- result codes -----------------------------------------------------------------------------

namespace {

std::string NameIn(std::initializer_list<const char*> names, long code, const char* prefix = "")
{
    if (code < 0 || code >= static_cast<long>(names.size()))
        return {};
    return std::string(prefix) + names.begin()[code];
}

}  // namespace

int CSK3StdView::CheckResult(long result)
{
    std::string text;
    if (result != 0)
        GetResultText(text, result);
    SetStatusText(text);
    return result == 0 ? 1 : 0;
}

void CSK3StdView::GetResultText(std::string& out, long code)
{
    out = NameOrNumber(GetResultName(code), code);
}

std::string CSK3StdView::GetResultName(long code)
{
    return NameIn({"S_OK", "ERROR_DLL_KERNEL_NOT_FOUND", "ERROR_DLL_LOAD", "ERROR_DLL_INITIALIZE",
                   "ERROR_DLL_NOT_INITIALIZED", "ERROR_DLL_MUTEX", "ERROR_BROWSER_RUNNING",
                   "ERROR_BROWSER_BOOT_FAILED", "ERROR_BROWSER_INTERNAL", "ERROR_BROWSER_NOT_STARTED",
                   "ERROR_HISTORY_NOT_FOUND", "ERROR_CERT_INVALID_DATA", "ERROR_CERT_DB_OPEN", "ERROR_CERT_DB_FULL",
                   "ERROR_CERT_INVALID_TYPE", "ERROR_CERT_INVALID_INDEX", "ERROR_CERT_INVALID_HANDLE",
                   "ERROR_CERT_UNKNOWN", "ERROR_ALREADY_ADJUSTING", "ERROR_MEMALLOC", "ERROR_UNKNOWN",
                   "ERROR_BROWSER_NO_DOCUMENT_DONE", "ERROR_PANE_SRC_NOT_AVAILABLE", "ERROR_CAPTURE_TASKS_TOO_MANY",
                   "ERROR_OVERLOAD_NOT_CALCULATED", "ERROR_BROWSER_BUSY", "ERROR_FUNCTION_NOT_AVAILABLE"},
                  code, "SK3ATX_");
}

std::string CSK3StdView::GetCommOverloadResultName(long code)
{
    if (code == 9)
        return "SK3ATX_ERROR_BROWSER_NOT_STARTED";
    return NameIn({"OK", "BROWSER_BUSY", "INVALID_RESULT", "ABORTED", "COM_ERROR"}, code, "SK3ATX_COMM_OVL_");
}

std::string CSK3StdView::GetCaptureResultName(long code)
{
    return NameIn({"OK", "CONTENTS_READ_ERROR", "CONTENTS_TIMEOUT", "CONTENTS_MEM_CRISIS", "CONTENTS_INTERNAL_ERR",
                   "UNKNOWN"},
                  code, "SK3ATX_CAPTURE_");
}

std::string CSK3StdView::GetProgressStateName(long code)
{
    return NameIn({"START", "END"}, code, "SK3ATX_CONTENTS_PROGRESS_");
}

std::string CSK3StdView::GetSSLStateName(long code) { return NameIn({"START", "END"}, code, "SK3ATX_SSL_"); }

std::string CSK3StdView::GetDownloadResultName(long code)
{
    return NameIn({"OK", "FAILED", "ABORTED"}, code, "SK3ATX_FILE_DOWNLOAD_");
}

std::string CSK3StdView::GetInternalErrorName(long code)
{
    return NameIn({"GENERIC",
                   "NOMEM",
                   "HTTP_DNS_INVAL",
                   "HTTP_DNS_NOSERVER",
                   "HTTP_DNS_TIMEDOUT",
                   "HTTP_DNS_NOTFOUND",
                   "HTTP_TCP_OPEN",
                   "HTTP_TCP_CONNECT",
                   "HTTP_TCP_READ",
                   "HTTP_TCP_WRITE",
                   "HTTP_SSL_CONNECT",
                   "HTTP_SSL_HANDSHAKE",
                   "HTTP_SSL_READ",
                   "HTTP_SSL_WRITE",
                   "HTTP_REQTIMEDOUT",
                   "HTTP_RSPTIMEDOUT",
                   "HTTP_CACHE_NONE",
                   "HTTP_CACHE_EXPIRE",
                   "HTTP_AUTH_UNKNOWN",
                   "HTTP_AUTH_NOHEADER",
                   "HTTP_AUTH_FORMAT",
                   "HTTP_REDIRECT_FORMAT",
                   "HTTP_REDIRECT_CANCELED",
                   "HTTP_REQ_HEADER_SIZEOVER",
                   "HTTP_REQ_BODY_SIZEOVER",
                   "HTTP_RSP_HEADER_SIZEOVER",
                   "HTTP_REQ_TOOMANYCONTINUE",
                   "FILEP_OPEN",
                   "FILEP_READ",
                   "CONTENT_SIZEOVER",
                   "CONTENT_NO_CONTENT",
                   "CONTENT_TOOMANYREDIRECT",
                   "CONTENT_TOOMANYAUTH",
                   "XML_SAX_MALFORMED",
                   "XML_SAX_INVALID",
                   "XML_SAX_UNKNOWN",
                   "WML_ACCESS_DENIED",
                   "WML_INPUT_INVALID",
                   "WML_INPUT_EMPTY",
                   "WML_INVALID_VARREF",
                   "WML_LOOP",
                   "WML_UNKNOWN",
                   "TOTAL_SIZEOVER",
                   "BADURL",
                   "BADMIMETYPE",
                   "MIXEDSECURETYPE",
                   "INPUTHISTORY_SIZEOVER",
                   "MEMORY_CRISIS",
                   "MEMORY_CRISIS_RECOVER_FAILED",
                   "UNKNOWN"},
                  code, "SK3ATX_INTERNAL_ERR_");
}

}  // namespace sk3
