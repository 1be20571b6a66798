// The View Log window.
#include "app/dialogs/view_log.h"

#include "platform/loop/loop.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

CDlgViewLog::CDlgViewLog(CHTTPLogStore& store, ui::Window* parent)
    : Dialog({0,
              "View Log",
              400,
              400,
              {{ui::kListBoxClass, "", IDC_LOG_LIST, {8, 8, 392, 330},
                ui::ws::Border | ui::ws::VScroll | ui::ws::HScroll | ui::lbs::NoIntegralHeight | ui::ws::TabStop},
               {ui::kButtonClass, "Always display the latest li&ne", IDC_LOG_LATEST, {8, 336, 392, 356},
                ui::bs::AutoCheckBox | ui::ws::TabStop},
               {ui::kButtonClass, "&Save", IDC_LOG_SAVE, {8, 364, 98, 388}, ui::ws::TabStop},
               {ui::kButtonClass, "C&lear", IDC_LOG_CLEAR, {106, 364, 196, 388}, ui::ws::TabStop},
               {ui::kButtonClass, "Close", ui::IDCANCEL, {302, 364, 392, 388}, ui::ws::TabStop}}},
             parent),
      m_Store(store)
{
}

const ui::MessageMap* CDlgViewLog::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapCommand<CDlgViewLog, &CDlgViewLog::OnClear>(IDC_LOG_CLEAR),
    };
    static const ui::MessageMap map{ui::Dialog::ThisMap(), kEntries};
    return &map;
}

bool CDlgViewLog::OnInitDialog()
{
    CheckButton(IDC_LOG_LATEST, true);
    RefreshLogList();
    return true;
}

void CDlgViewLog::RefreshLogList()
{
    const plat::WindowHandle list = GetItem(IDC_LOG_LIST);
    if (list == plat::kNoWindow)
        return;
    const auto& lines = m_Store.Lines();
    if (lines.size() < m_nShown) {
        plat::MessageSend(list, ui::msg::LbResetContent, 0, 0);
        m_nShown = 0;
    }
    for (; m_nShown < lines.size(); ++m_nShown)
        plat::MessageSend(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(lines[m_nShown].text.c_str()));
    if (IsButtonChecked(IDC_LOG_LATEST) && m_nShown > 0)
        plat::MessageSend(list, ui::msg::LbSetCurSel, m_nShown - 1, 0);
    ui::WindowEnable(GetItem(IDC_LOG_SAVE), m_nShown > 0);
    ui::WindowEnable(GetItem(IDC_LOG_CLEAR), m_nShown > 0);
}

void CDlgViewLog::OnClear()
{
    m_Store.Clear();
    RefreshLogList();
}

}  // namespace sk3
