// The main frame of the main program: its window style, title, place and close.
#include "app/shell/main_frame.h"

#include "app/shell/settings.h"
#include "platform/loop/display.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

const ui::MessageMap* CSK3StdMainFrame::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapMessage<CSK3StdMainFrame, &CSK3StdMainFrame::OnCreateMessage>(plat::msg::Create),
    };
    static const ui::MessageMap map{ui::FrameWindow::ThisMap(), kEntries};
    return &map;
}

bool CSK3StdMainFrame::PreCreateWindow(CreateParams& params)
{
    // A caption, the system menu and the minimize box: never sized by the user.
    params.style = ui::fws::Caption | ui::fws::SysMenu | ui::fws::MinimizeBox | ui::fws::AddToTitle;
    return true;
}

plat::LResult CSK3StdMainFrame::OnCreateMessage(plat::WParam, plat::LParam)
{
    RestoreWindowPosition();
    return 0;
}

void CSK3StdMainFrame::UpdateTitle()
{
    if (CSK3CNTSettings* settings = GetSettings())
        SetText(settings->GetApplicationTitle());
}

void CSK3StdMainFrame::SaveWindowPosition()
{
    if (CSK3CNTSettings* settings = GetSettings())
        settings->SetWinRect(GetRect());
}

void CSK3StdMainFrame::RestoreWindowPosition()
{
    CSK3CNTSettings* settings = GetSettings();
    if (!settings || ui::KeyIsDown(ui::vk::Control))
        return;
    CRect r = settings->GetWinRect(GetRect());
    const plat::Rect screen = plat::Display().screenRect();
    const auto outside = [](int32_t v, int32_t low, int32_t high) { return v < low || v > high; };
    if (outside(r.left, 0, screen.width()) || outside(r.right, 0, screen.width()) ||
        outside(r.top, 0, screen.height()) || outside(r.bottom, 0, screen.height()))
        r = {0, 0, r.width(), r.height()};
    Move(r);
}

void CSK3StdMainFrame::OnStartArguments(std::string_view skin, std::string_view url)
{
    if (plat::ui::Document* document = GetActiveDocument()) {
        std::string skinName(skin), startUrl(url);
        document->UpdateAllViews(nullptr, kHintStartSkin, &skinName);
        document->UpdateAllViews(nullptr, kHintStartURL, &startUrl);
    }
    UpdateTitle();
    Show(true);
    UpdateWindow();
}

void CSK3StdMainFrame::PrepareClose()
{
    SaveWindowPosition();
    Show(false);
    if (plat::ui::Document* document = GetActiveDocument())
        document->UpdateAllViews(nullptr, kHintClosing);
}

void CSK3StdMainFrame::OnClose()
{
    PrepareClose();
    ui::FrameWindow::OnClose();
}

}  // namespace sk3
