// The Select Window and PDF Password dialogs.
#include "app/dialogs/window_dialogs.h"

#include "platform/loop/loop.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

ui::DialogControl Button(const char* text, uint32_t id, int32_t left, int32_t top)
{
    return {ui::kButtonClass, text, id, {left, top, left + 80, top + 24},
            ui::ws::TabStop | (id == ui::IDOK ? ui::bs::DefPushButton : ui::bs::PushButton)};
}

}  // namespace

CDlgSelectWindow::CDlgSelectWindow(ui::Window* parent)
    : Dialog({339,
              "Select Window",
              300,
              190,
              {{ui::kListBoxClass, "", IDC_SELECT_WINDOW_LIST, {10, 10, 290, 140},
                ui::ws::Border | ui::ws::VScroll | ui::lbs::Notify | ui::lbs::NoIntegralHeight | ui::ws::TabStop},
               Button("OK", ui::IDOK, 60, 154), Button("Cancel", ui::IDCANCEL, 160, 154)}},
             parent)
{
}

void CDlgSelectWindow::AddEntry(const std::string& text, int32_t windowId) { m_Entries.push_back({text, windowId}); }

bool CDlgSelectWindow::OnInitDialog()
{
    const plat::WindowHandle list = GetItem(IDC_SELECT_WINDOW_LIST);
    for (const Entry& e : m_Entries)
        plat::MessageSend(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(e.text.c_str()));
    if (!m_Entries.empty())
        plat::MessageSend(list, ui::msg::LbSetCurSel, 0, 0);
    return true;
}

void CDlgSelectWindow::OnOK()
{
    const auto index = plat::MessageSend(GetItem(IDC_SELECT_WINDOW_LIST), ui::msg::LbGetCurSel, 0, 0);
    if (index < 0 || static_cast<size_t>(index) >= m_Entries.size()) {
        Dialog::OnCancel();
        return;
    }
    m_nIndex = static_cast<int>(index);
    m_nWindowId = m_Entries[static_cast<size_t>(index)].id;
    Dialog::OnOK();
}

CDlgPDFPassword::CDlgPDFPassword(ui::Window* parent)
    : Dialog({306,
              "PDF Password",
              300,
              90,
              {{ui::kEditClass, "", IDC_PDF_PASSWORD, {10, 14, 290, 36},
                ui::ws::Border | ui::ws::TabStop | ui::es::AutoHScroll | ui::es::Password},
               Button("OK", ui::IDOK, 60, 52), Button("Cancel", ui::IDCANCEL, 160, 52)}},
             parent)
{
}

bool CDlgPDFPassword::OnInitDialog()
{
    ui::FocusSet(GetItem(IDC_PDF_PASSWORD));
    return false;
}

void CDlgPDFPassword::OnOK()
{
    m_strPassword = GetItemText(IDC_PDF_PASSWORD);
    Dialog::OnOK();
}

}  // namespace sk3
