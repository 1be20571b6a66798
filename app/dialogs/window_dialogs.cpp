// The Select Window and PDF Password dialogs.
#include "app/dialogs/window_dialogs.h"

#include "app/dialogs/dialog_controls.h"
#include "app/shell/strings.h"
#include "platform/loop/loop.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

CDlgSelectWindow::CDlgSelectWindow(ui::Window* parent)
    : Dialog({339,
              LoadResString(ids::kSelectWindowCaption),
              320,
              214,
              {dlg::Label(ids::kSelectWindowPrompt, 10, 8, 310),
               {ui::kListBoxClass, "", IDC_SELECT_WINDOW_LIST, {10, 34, 310, 164},
                ui::ws::Border | ui::ws::VScroll | ui::lbs::Notify | ui::lbs::NoIntegralHeight | ui::ws::TabStop},
               dlg::OkButton(160, 178), dlg::CancelButton(160, 178)}},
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
              LoadResString(ids::kPDFPasswordCaption),
              400,
              110,
              {dlg::Label(ids::kPDFPasswordPrompt, 10, 8, 390),
               dlg::Edit(IDC_PDF_PASSWORD, 10, 34, 390, ui::es::Password), dlg::OkButton(200, 72),
               dlg::CancelButton(200, 72)}},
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
