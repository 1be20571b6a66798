// The application view's own commands: the page's source, Retry, and clearing the cache and the cookies.
#include "app/dialogs/folders.h"
#include "app/shell/message_boxes.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "common/mbtext.h"
#include "platform/com/ansi.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/sys/shell.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

constexpr uint32_t kBoxOK = 0;

}  // namespace

void CSK3CNTView::OnUpdateUsableUnlockedApp(ui::CmdUI& cmd) { cmd.Enable(IsBrowserUsable() && !IsInputLocked()); }

void CSK3CNTView::OnUpdateViewSource(ui::CmdUI& cmd)
{
    cmd.Enable(IsBrowserUsable() && !IsInputLocked() && !GetCurrentURL().empty());
}

void CSK3CNTView::OnViewSource()
{
    if (!IsBrowserUsable() || IsInputLocked() || GetCurrentURL().empty())
        return;
    plat::Variant value;
    const long result = GetControl().GetContentSourceText(&value);
    const std::string text = TakeText(value);
    if (!CheckResult(result)) {
        (void)SK3MessageBox(BoxOwner(), ids::kNoSource, kBoxOK);
        return;
    }
    const std::string folder = PathBelow(GetMyDocumentsFolder(), "QarTalvex");
    const std::string file = PathBelow(folder, "source.txt");
    // The page's own bytes, as the kernel holds them: no line ends are changed.
    if (!CreateFolderTree(folder) || !plat::WriteWholeFile(file, text)) {
        (void)SK3MessageBox(BoxOwner(), ids::kSourceFileFailed, kBoxOK);
        return;
    }
    // Where nothing opens text files the user is told where the source is.
    if (!plat::ShellOpenFile(file))
        (void)SK3MessageBox(BoxOwner(), LoadResString(ids::kSourceNotOpened) + "\n" + plat::NativePath(file).value_or(file),
                            kBoxOK);
}

void CSK3CNTView::OnRetry()
{
    m_bErrorsSuppressed = false;
    if (IsBrowserUsable() && !IsInputLocked())
        CheckResult(GetControl().RestartAnimations());
}

// The clearing's result is not shown: a failure text of an earlier call
// stays in the status bar.
void CSK3CNTView::OnCacheClear()
{
    if (IsBrowserUsable() && !IsInputLocked())
        (void)GetControl().NXHTMLExt_ClearCache();
}

void CSK3CNTView::OnCookieClear()
{
    if (IsBrowserUsable() && !IsInputLocked())
        (void)GetControl().NXHTMLExt_ClearCookie();
}

}  // namespace sk3
