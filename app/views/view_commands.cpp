// The browser view's commands: navigation, history, bookmarks, encodings, dropped files and the dialogs' services.
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/dialogs/navigation_dialogs.h"
#include "app/shell/main_frame.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "common/kernel_exports.h"
#include "common/kernel_library_file.h"
#include "common/mbtext.h"
#include "platform/sys/library.h"
#include "platform/sys/path.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// Turns menu, toolbar and drop events into calls on the browser control, and gives the dialogs
// values read back from it. A command handler typically tests the browser's state, clears
// m_bErrorsSuppressed when the user asks for a page, and then goes through Navigate or passes a
// control call's result to CheckResult. The OnUpdate methods enable and check the menu items from
// the same state. Modal dialogs let other messages run, so what was tested before one may no
// longer hold after it. Typed addresses gather in m_TypedURLs, newest first, which is read from
// and written to the settings.
constexpr size_t kTypedURLs = 10;
// Counted in bytes, since it cuts a std::string; a longer name is shortened, not refused.
constexpr size_t kDroppedNameLimit = 260;

// The long a control member answers in its out value; 0 when the call fails.
template <class Call>
long OutLongOf(Call call)
{
    plat::Variant value;
    return call(&value) == 0 ? OutLong(value) : 0;
}

}  // namespace

// ---- commands ------------------------------------------------------------------------------------

void CSK3StdView::OnExit()
{
    if (IsIdle() && !IsInputLocked())
        if (CSK3StdMainFrame* frame = GetMainFrame())
            frame->Post(plat::msg::Close);
}

void CSK3StdView::OnTerminalSelected()
{
    CSK3StdMainFrame* frame = GetMainFrame();
    std::string name;
    // After a handset whose browser could not start, the box is the way to
    // one that does: the new skin's restart tries the start again.
    const bool stopped = IsStartFailed() && IsBrowserActive() && IsIdle();
    // The name is asked for last, so a missing frame or an unsuitable browser state ends the test
    // before the tool bar is touched. A false answer leaves both skin and setting as they were.
    if (!frame || !(IsBrowserUsable() || stopped) || !frame->GetToolBar().GetSelectedTerminal(name))
        return;
    SelectTerminal(name, "", true);
    if (CSK3CNTSettings* settings = GetSettings())
        settings->skinName = name;
}

void CSK3StdView::OnJumpURL()
{
    if (!IsBrowserUsable())
        return;
    // The modal dialog takes the focus, so its holder is remembered. It gets the focus back only
    // on cancel, and only if that window still exists after the dialog's message loop.
    const plat::WindowHandle focus = ui::FocusGet();
    CDlgInputURL dialog(this);
    if (dialog.DoModal() == ui::IDOK) {
        m_bErrorsSuppressed = false;
        Navigate(dialog.GetURL());
        // An empty address still goes to Navigate but never enters the typed list.
        if (!dialog.GetURL().empty())
            AddTypedURL(dialog.GetURL());
    } else if (plat::WindowExists(focus)) {
        ui::FocusSet(focus);
    }
}

void CSK3StdView::OnHistory()
{
    if (!IsBrowserUsable())
        return;
    const plat::WindowHandle focus = ui::FocusGet();
    CDlgHistory dialog(m_BookmarkList, this);
    // The browser may have stopped while the dialog was open, so it is tested again before the
    // control is used. The offset is relative to the current page, as in OnHistoryBack, which
    // passes -1.
    if (dialog.DoModal() == ui::IDOK && IsBrowserUsable())
        CheckResult(GetControl().JumpHistory(dialog.GetOffset()));
    if (plat::WindowExists(focus))
        ui::FocusSet(focus);
}

void CSK3StdView::OnBookmarks()
{
    if (!IsBrowserUsable() || IsInputLocked())
        return;
    const plat::WindowHandle focus = ui::FocusGet();
    // Browser input stays off exactly as long as the dialog runs. It is switched on again before
    // the result is looked at, so both outcomes restore it; an early return between the two calls
    // would leave the browser without input.
    m_BrowserWnd.EnableBrowserInput(false);
    CDlgBookmarks dialog(m_BookmarkList, this);
    const int result = dialog.DoModal();
    m_BrowserWnd.EnableBrowserInput(true);
    // An OK that arrives when the browser has become unusable or locked is treated like a cancel:
    // no navigation, and the focus goes back.
    if (result == ui::IDOK && IsBrowserUsable() && !IsInputLocked()) {
        m_bErrorsSuppressed = false;
        Navigate(dialog.GetURL());
    } else if (plat::WindowExists(focus)) {
        ui::FocusSet(focus);
    }
}

void CSK3StdView::OnUpdateBookmarks(ui::CmdUI& cmd) { cmd.Enable(IsBrowserUsable() && !IsInputLocked()); }

void CSK3StdView::OnLogScreen()
{
    if (!IsBrowserActive() || !m_pLogWindow)
        return;
    m_pLogWindow->Show(!m_pLogWindow->IsVisible());
    // Visibility is read again after the toggle, so the list is refilled only when the window has
    // just been shown, not when it was hidden.
    if (m_pLogWindow->IsVisible())
        m_pLogWindow->RefreshLogList();
}

void CSK3StdView::OnUpdateLogScreen(ui::CmdUI& cmd)
{
    cmd.Enable(IsBrowserActive() && m_pLogWindow);
    cmd.SetCheck(m_pLogWindow && m_pLogWindow->IsVisible() ? 1 : 0);
}

void CSK3StdView::OnUpdateExit(ui::CmdUI& cmd) { cmd.Enable(IsIdle() && !IsInputLocked()); }

void CSK3StdView::OnWindowSize()
{
    CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin();
    // A reduction of 0 means the skin has no second size to switch to, so the flag must not flip;
    // OnUpdateWindowSize greys the item on the same condition.
    if (!IsBrowserActive() || !skin || skin->GetSkinWindowReduction() == 0)
        return;
    m_bCompactSize = !m_bCompactSize;
    LayoutFrame();
}

void CSK3StdView::OnUpdateWindowSize(ui::CmdUI& cmd)
{
    CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin();
    cmd.Enable(IsBrowserActive() && skin && skin->GetSkinWindowReduction() != 0);
    cmd.SetCheck(m_bCompactSize ? 1 : 0);
}

void CSK3StdView::OnStop()
{
    if (!IsBrowserUsable())
        return;
    m_bErrorsSuppressed = false;
    // The hook runs while loading is still in progress, before the abort.
    OnBeforeStop();
    StopLoading();
}

void CSK3StdView::StopLoading()
{
    // Asks only for a running browser, not a usable one as the commands do; without one the call
    // does nothing.
    if (IsBrowserRunning())
        GetControl().AbortLoadingContents();
}

void CSK3StdView::AbortFileDownload()
{
    if (IsBrowserRunning())
        GetControl().AbortDownload();
}

void CSK3StdView::OnReload()
{
    m_bErrorsSuppressed = false;
    if (IsBrowserUsable() && !IsInputLocked())
        CheckResult(GetControl().ReloadContents());
}

void CSK3StdView::OnHome()
{
    m_bErrorsSuppressed = false;
    if (CSK3CNTSettings* settings = GetSettings())
        Navigate(settings->GetHomePageURL());
}

void CSK3StdView::OnUpdateHome(ui::CmdUI& cmd)
{
    CSK3CNTSettings* settings = GetSettings();
    cmd.Enable(IsBrowserUsable() && settings && !settings->GetHomePageURL().empty());
}

void CSK3StdView::OnURLBarJump()
{
    m_bErrorsSuppressed = false;
    CSK3StdMainFrame* frame = GetMainFrame();
    std::string url = frame ? frame->GetURLText() : std::string();
    // A refused address is emptied rather than ending the command: Navigate still gets the empty
    // text, and the typed list stays unchanged.
    if (!m_TerminalList.IsAcceptedURL(url))
        url.clear();
    Navigate(url);
    if (!url.empty())
        AddTypedURL(url);
}

void CSK3StdView::OnUpdateURLBarJump(ui::CmdUI& cmd)
{
    CSK3StdMainFrame* frame = GetMainFrame();
    cmd.Enable(IsBrowserUsable() && frame && m_TerminalList.IsAcceptedURL(frame->GetURLText()));
}

void CSK3StdView::OnHistoryBack()
{
    m_bErrorsSuppressed = false;
    if (IsBrowserUsable())
        CheckResult(GetControl().JumpHistory(-1));
}

void CSK3StdView::OnHistoryForward()
{
    m_bErrorsSuppressed = false;
    if (IsBrowserUsable())
        CheckResult(GetControl().JumpHistory(1));
}

void CSK3StdView::OnUpdateHistoryBack(ui::CmdUI& cmd) { cmd.Enable(IsBrowserUsable() && m_bCanGoBack); }
void CSK3StdView::OnUpdateHistoryForward(ui::CmdUI& cmd) { cmd.Enable(IsBrowserUsable() && m_bCanGoForward); }
void CSK3StdView::OnUpdateUsable(ui::CmdUI& cmd) { cmd.Enable(IsBrowserUsable()); }
void CSK3StdView::OnUpdateUsableUnlocked(ui::CmdUI& cmd) { cmd.Enable(IsBrowserUsable() && !IsInputLocked()); }

void CSK3StdView::OnAddBookmark()
{
    if (IsBrowserUsable() && !m_strCurrentURL.empty() && !IsInputLocked())
        m_BookmarkList.AddBookmark(m_strPageTitle, m_strCurrentURL);
    else
        ui::MessageBeep(ui::mb::IconExclamation);
}

void CSK3StdView::OnUpdateAddBookmark(ui::CmdUI& cmd)
{
    cmd.Enable(IsBrowserUsable() && !m_strCurrentURL.empty() && !IsInputLocked());
}

void CSK3StdView::OnEncoding(uint32_t id)
{
    if (!IsBrowserUsable())
        return;
    // The encoding ids run in the order of the character codes, so the code is the distance from
    // the first id: ID_ENCODING_FIRST + 2 stores 2. An id inserted in between would shift the
    // meaning of codes already stored.
    if (CSK3CNTSettings* settings = GetSettings())
        settings->SetCharcode(static_cast<int32_t>(id - ID_ENCODING_FIRST));
    // Posted even when the chosen encoding is the current one.
    PostCommand(IDC_NOTIFY_START_BROWSER);
}

void CSK3StdView::OnUpdateEncoding(ui::CmdUI& cmd)
{
    CSK3CNTSettings* settings = GetSettings();
    cmd.Enable(IsBrowserUsable());
    cmd.SetCheck(settings && settings->GetCharcode() == static_cast<int32_t>(cmd.id - ID_ENCODING_FIRST) ? 1 : 0);
}

void CSK3StdView::OnOverload()
{
    if (IsBrowserUsable() && m_bOverloadAdjustable)
        SetCommOverload(m_nOverloadMode == 0 ? 1 : 0);
}

void CSK3StdView::OnUpdateOverload(ui::CmdUI& cmd)
{
    cmd.Enable(IsBrowserUsable() && m_bOverloadAdjustable);
    cmd.SetCheck(m_nOverloadMode != 0 ? 1 : 0);
}

void CSK3StdView::OnCommSpeed()
{
    // m_pCommSpeed is non-null while the dialog is open, which keeps a second one from opening on
    // top of it.
    if (!IsBrowserUsable() || m_pCommSpeed || IsInputLocked())
        return;
    const plat::WindowHandle focus = ui::FocusGet();
    CDlgCommSpeed dialog(this);
    m_pCommSpeed = &dialog;
    m_BrowserWnd.EnableBrowserInput(false);
    dialog.DoModal();
    m_BrowserWnd.EnableBrowserInput(true);
    // The pointer refers to a local object, so it must be reset before this method returns.
    m_pCommSpeed = nullptr;
    if (plat::WindowExists(focus))
        ui::FocusSet(focus);
}

void CSK3StdView::OnUpdateCommSpeed(ui::CmdUI& cmd) { cmd.Enable(IsBrowserUsable() && !m_pCommSpeed && !IsInputLocked()); }

void CSK3StdView::OnOpenFile()
{
    CSK3CNTSettings* settings = GetSettings();
    if (!settings || !IsBrowserUsable() || IsInputLocked())
        return;
    std::string folder = settings->GetOpenFilePath();
    mbtext::PathRemoveBackslash(folder.data());
    // The trim works inside the string's buffer and cannot change its size. If it ends an 8-byte
    // path at index 7, size() would still say 8; resizing to the terminator makes it 7.
    folder.resize(std::strlen(folder.c_str()));
    ui::OpenFileRequest request;
    request.owner = GetSafeHandle();
    request.title = LoadResString(ids::kOpenTitle);
    request.filter = LoadResString(ids::kOpenFilter);
    // With an empty or unconvertible folder the request keeps its own default directory.
    if (std::optional<std::string> native = plat::NativePath(folder); native && !folder.empty())
        request.directory = *native;
    m_BrowserWnd.EnableBrowserInput(false);
    std::optional<std::string> chosen = ui::OpenFileDialog(std::move(request)).run();
    m_BrowserWnd.EnableBrowserInput(true);
    if (!chosen)
        return;
    // The dialog answers in the platform's form; a path with no system counterpart is used as it
    // is.
    std::string location = plat::SystemPathFromNative(*chosen).value_or(*chosen);
    // Stored before the checks below, so the folder is remembered even when the browser has
    // stopped or the location is refused.
    settings->SetOpenFilePath(mbtext::GetFolderPart(location));
    if (!IsBrowserUsable())
        return;
    if (m_TerminalList.CheckLocation(location)) {
        m_bErrorsSuppressed = false;
        Navigate(location);
    } else {
        SetStatusText(LoadResString(ids::kIllegalScheme));
    }
}

void CSK3StdView::SetCommOverload(int mode)
{
    // Without a running, adjustable browser the mode falls to 0 whatever was asked for, which also
    // takes the check mark off the menu item.
    if (!IsBrowserRunning() || !m_bOverloadAdjustable) {
        m_nOverloadMode = 0;
        return;
    }
    GetControl().SetCommOverloadMode(mode);
    m_nOverloadMode = mode;
}

bool CSK3StdView::StartCommOverloadAdjust(const std::string& url, int bitRate)
{
    // Until a measurement has ended well the mode cannot be changed: OnOverload and
    // SetCommOverload both test this flag.
    m_bOverloadAdjustable = false;
    // The kernel may report the end before the call returns: the measuring
    // counts from before it.
    m_bAdjusting = true;
    if (GetControl().AdjustCommOverload(url.c_str(), bitRate) != 0) {
        // A refused start takes the mark back, so that AbortCommOverloadAdjust does not abort a
        // measurement that never began.
        m_bAdjusting = false;
        return false;
    }
    return true;
}

void CSK3StdView::AbortCommOverloadAdjust()
{
    if (m_bAdjusting)
        GetControl().AbortAdjustCommOverload();
}

void CSK3StdView::OnDropFiles(const std::vector<std::string>& files)
{
    // Clears a message left by an earlier drop before this one is judged.
    SetStatusText("");
    // Exactly one file is accepted; an empty list is refused too.
    if (!IsBrowserUsable() || files.size() != 1) {
        SK3WarningBox(this, ids::kMultipleFiles);
        return;
    }
    std::string location = files.front().substr(0, kDroppedNameLimit);
    if (m_TerminalList.CheckLocation(location)) {
        m_bErrorsSuppressed = false;
        Navigate(location);
    } else {
        SetStatusText(LoadResString(ids::kIllegalScheme));
    }
}

// ---- the typed-URL list ------------------------------------------------------------------------------

std::string CSK3StdView::GetTypedURL(int index) const
{
    // Both bounds are tested first, because std::next past the end is undefined. An index outside
    // the list gives an empty string.
    if (index < 0 || static_cast<size_t>(index) >= m_TypedURLs.size())
        return {};
    return *std::next(m_TypedURLs.begin(), index);
}

// Moves a known address to the front instead of listing it twice: adding b to a, b, c gives b, a,
// c. The comparison is exact, so addresses differing only in case are separate entries.
void CSK3StdView::AddTypedURL(const std::string& url)
{
    for (auto it = m_TypedURLs.begin(); it != m_TypedURLs.end(); ++it) {
        if (*it == url) {
            m_TypedURLs.erase(it);
            // The erase invalidates the iterator, so the loop must end here.
            break;
        }
    }
    m_TypedURLs.push_front(url);
    // An eleventh address pushes out the oldest. The loop also shortens a list that came longer
    // from the settings.
    while (m_TypedURLs.size() > kTypedURLs)
        m_TypedURLs.pop_back();
    if (CSK3StdMainFrame* frame = GetMainFrame())
        if (CSK3StdURLDialog* bar = frame->GetURLBar().GetURLDialog())
            bar->ClearURLList();
}

void CSK3StdView::LoadURLHistory()
{
    // Emptied first, so that without settings the list is empty rather than left over.
    m_TypedURLs.clear();
    if (CSK3CNTSettings* settings = GetSettings())
        settings->ReadInputURLs(m_TypedURLs);
}

void CSK3StdView::SaveURLHistory()
{
    if (CSK3CNTSettings* settings = GetSettings())
        settings->WriteInputURLs(m_TypedURLs);
}

// ---- services for the dialogs --------------------------------------------------------------------------

int CSK3StdView::GetCertPathCount(long handle)
{
    // A stopped browser and a failed call both give 0, so a caller cannot tell them from a count
    // of zero.
    if (!IsBrowserRunning())
        return 0;
    return static_cast<int>(
        OutLongOf([&](plat::Variant* n) { return GetControl().GetCertAuthenticationPathNumber(handle, n); }));
}

int CSK3StdView::GetCertFieldCount(long handle)
{
    if (!IsBrowserRunning())
        return 0;
    return static_cast<int>(OutLongOf([&](plat::Variant* n) { return GetControl().GetCertFieldNumber(handle, n); }));
}

int CSK3StdView::GetCertPathName(long handle, long level, std::string& name)
{
    name.clear();
    if (!IsBrowserRunning())
        return 0;
    plat::Variant text;
    const long result = GetControl().GetCertAuthenticationName(handle, level, &text);
    name = TakeText(text);
    // A failed call returns plain 0 and does not pass through CheckResult, whereas GetCertField
    // hands over its result whatever it is.
    return result == 0 ? CheckResult(0) : 0;
}

int CSK3StdView::GetCertField(long handle, long field, std::string& name, std::string& value)
{
    name.clear();
    value.clear();
    if (!IsBrowserRunning())
        return 0;
    plat::Variant n, v;
    const long result = GetControl().GetCertFieldInfo(handle, field, &n, &v);
    name = TakeText(n);
    value = TakeText(v);
    return CheckResult(result);
}

long CSK3StdView::GetPageCertificate()
{
    if (!IsBrowserRunning())
        return 0;
    return OutLongOf([&](plat::Variant* handle) { return GetControl().GetCertHandle(0, 0, handle); });
}

bool CSK3StdView::GetHistoryCounts(int& back, int& forward)
{
    if (!IsBrowserRunning())
        return false;
    plat::Variant b, f;
    const bool ok = GetControl().GetHistoryCount(&b, &f) == 0;
    // On failure back and forward keep the caller's values; the variants are cleared on either
    // path.
    if (ok) {
        back = OutLong(b);
        forward = OutLong(f);
    }
    plat::VariantClear(b);
    plat::VariantClear(f);
    return ok;
}

int CSK3StdView::GetHistoryEntry(int index, std::string& url, std::string& title)
{
    url.clear();
    title.clear();
    if (!IsBrowserRunning())
        return 0;
    plat::Variant u, t;
    const long result = GetControl().GetHistory(index, &u, &t);
    url = TakeText(u);
    title = TakeText(t);
    return CheckResult(result);
}

void CSK3StdView::GetVersionTexts(std::string& controlPath, std::string& productName, std::string& fileVersion,
                                  std::string& kernelPath, std::string& kernelVersion)
{
    // All five texts are emptied first, so each early return leaves "unknown" as an empty string,
    // not an old value.
    controlPath.clear();
    productName.clear();
    fileVersion.clear();
    kernelPath.clear();
    kernelVersion.clear();
    plat::Variant path, product, v[4];
    if (GetControl().GetActiveXVersionInfo(&path, &product, &v[0], &v[1], &v[2], &v[3]) == 0) {
        controlPath = OutText(path);
        productName = OutText(product);
        char text[64];
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", OutLong(v[0]), OutLong(v[1]), OutLong(v[2]), OutLong(v[3]));
        fileVersion = text;
    }
    // Cleared outside the success branch, so that values filled in by a failing call are released
    // too.
    plat::VariantClear(path);
    plat::VariantClear(product);
    for (plat::Variant& one : v)
        plat::VariantClear(one);
    if (m_strKernelName.empty())
        return;
    // Set before loading, so a kernel that does not load still shows its name, with an empty
    // version.
    kernelPath = m_strKernelName;
    plat::Library library;
    if (!library.load(KernelLibraryFile(m_strKernelName)))
        return;
    if (auto version = library.function<TKernel_GetActiveXVersion>(kExport_GetActiveXVersion)) {
        const int32_t id = version();
        char text[32];
        // The version is one number with two digits for the minor part: 205 becomes "2.05" and
        // 1234 becomes "12.34".
        std::snprintf(text, sizeof text, "%d.%02d", id / 100, id % 100);
        kernelVersion = text;
    }
}

}  // namespace sk3
