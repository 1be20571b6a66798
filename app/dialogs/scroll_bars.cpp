// The browser window's own scroll bars.
#include "app/dialogs/scroll_bars.h"

#include <algorithm>

#include "app/views/view.h"
#include "platform/loop/loop.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

constexpr int kLength = 100;  // the length the template gives; the owner moves the bar to its own

}  // namespace

CScrollDialogBar::CScrollDialogBar(uint32_t resourceId, bool vertical, ui::Window* parent)
    : Dialog({resourceId,
              "",
              vertical ? kThickness : kLength,
              vertical ? kLength : kThickness,
              {{ui::kScrollBarClass, "", IDC_SCROLL_BAR,
                {0, 0, vertical ? kThickness : kLength, vertical ? kLength : kThickness},
                vertical ? ui::sbs::Vert : ui::sbs::Horz}},
              true},
             parent),
      m_bVertical(vertical)
{
}

bool CScrollDialogBar::CreateBar()
{
    if (!Create(Owner(), false))
        return false;
    plat::MessageSend(GetItem(IDC_SCROLL_BAR), ui::msg::SbmSetRange, 0, m_nMax);
    return true;
}

void CScrollDialogBar::SetMaxPos(int maximum)
{
    m_nMax = std::max(0, maximum);
    plat::MessageSend(GetItem(IDC_SCROLL_BAR), ui::msg::SbmSetRange, 0, m_nMax);
}

void CScrollDialogBar::SetPos(int position)
{
    plat::MessageSend(GetItem(IDC_SCROLL_BAR), ui::msg::SbmSetPos, static_cast<plat::WParam>(std::clamp(position, 0, m_nMax)), 1);
}

int CScrollDialogBar::GetPos() const { return static_cast<int>(plat::MessageSend(GetItem(IDC_SCROLL_BAR), ui::msg::SbmGetPos, 0, 0)); }

void CScrollDialogBar::OnScroll(uint16_t code, int reported)
{
    const int old = GetPos();
    int position = old;
    switch (code) {
    case ui::sb::LineUp: position = old - 1; break;
    case ui::sb::LineDown: position = old + 1; break;
    case ui::sb::PageUp: position = old - m_nPage; break;
    case ui::sb::PageDown: position = old + m_nPage; break;
    case ui::sb::Top: position = 0; break;
    case ui::sb::Bottom: position = m_nMax; break;
    case ui::sb::ThumbTrack:
    case ui::sb::ThumbPosition: position = reported; break;
    default: return;
    }
    SetPos(position);
    const int change = GetPos() - old;
    CSK3StdView* view = GetBrowserView();
    if (change != 0 && view)
        view->GetControl().NXHTMLExt_SetScroll(m_bVertical ? 0 : change, m_bVertical ? change : 0);
}

plat::LResult CScrollDialogBar::WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    if ((message == plat::msg::HScroll || message == plat::msg::VScroll) &&
        static_cast<plat::WindowHandle>(lParam) == GetItem(IDC_SCROLL_BAR)) {
        OnScroll(static_cast<uint16_t>(wParam & 0xFFFF), static_cast<uint16_t>(wParam >> 16));
        return 0;
    }
    if (message == plat::msg::Size)
        if (const plat::WindowHandle bar = GetItem(IDC_SCROLL_BAR); bar != plat::kNoWindow)
            plat::WindowSetRect(bar, GetClientRect());
    return Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace sk3
