// The dialogs the browser view opens on the kernel's behalf.
#include "app/dialogs/kernel_dialogs.h"

#include "app/views/view.h"
#include "platform/loop/loop.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

ui::DialogControl Message(const std::string& text, int32_t height)
{
    return {ui::kStaticClass, text, IDC_DIALOG_MESSAGE, {10, 10, 290, 10 + height}, ui::ss::NoPrefix};
}
ui::DialogControl Button(const char* text, uint32_t id, int32_t left, int32_t top)
{
    return {ui::kButtonClass, text, id, {left, top, left + 80, top + 24},
            ui::ws::TabStop | (id == ui::IDOK ? ui::bs::DefPushButton : ui::bs::PushButton)};
}
ui::DialogControl Edit(uint32_t id, int32_t top, uint32_t style = 0)
{
    return {ui::kEditClass, "", id, {10, top, 290, top + 22}, ui::ws::TabStop | ui::ws::Border | ui::es::AutoHScroll | style};
}

}  // namespace

CDlgJavaScriptAlert::CDlgJavaScriptAlert(const std::string& message, ui::Window* parent)
    : Dialog({342, "JavaScript Alert", 300, 130, {Message(message, 60), Button("OK", ui::IDOK, 110, 90)}}, parent)
{
}

CDlgJavaScriptConfirm::CDlgJavaScriptConfirm(const std::string& message, ui::Window* parent)
    : Dialog({343,
              "JavaScript Confirm",
              300,
              130,
              {Message(message, 60), Button("OK", ui::IDOK, 60, 90), Button("Cancel", ui::IDCANCEL, 160, 90)}},
             parent)
{
}

CDlgJavaScriptPrompt::CDlgJavaScriptPrompt(const std::string& message, const std::string& defaultValue,
                                           ui::Window* parent)
    : Dialog({344,
              "JavaScript Prompt",
              300,
              150,
              {Message(message, 50), Edit(IDC_DIALOG_INPUT, 70), Button("OK", ui::IDOK, 60, 110),
               Button("Cancel", ui::IDCANCEL, 160, 110)}},
             parent),
      m_strDefault(defaultValue)
{
}

bool CDlgJavaScriptPrompt::OnInitDialog()
{
    // The default value is selected: typing replaces it, OK keeps it.
    SetItemText(IDC_DIALOG_INPUT, m_strDefault);
    ui::FocusSet(GetItem(IDC_DIALOG_INPUT));
    plat::MessageSend(GetItem(IDC_DIALOG_INPUT), ui::msg::EmSetSel, 0, static_cast<plat::LParam>(-1));
    return false;
}

void CDlgJavaScriptPrompt::OnOK()
{
    m_strText = GetItemText(IDC_DIALOG_INPUT);
    Dialog::OnOK();
}

CDlgAuthentication::CDlgAuthentication(ui::Window* parent)
    : Dialog({167,
              "Authentication",
              300,
              150,
              {{ui::kStaticClass, "User name:", 0, {10, 12, 290, 30}, 0}, Edit(IDC_DIALOG_USER, 32),
               {ui::kStaticClass, "Password:", 0, {10, 60, 290, 78}, 0}, Edit(IDC_DIALOG_PASSWORD, 80, ui::es::Password),
               Button("OK", ui::IDOK, 60, 116), Button("Cancel", ui::IDCANCEL, 160, 116)}},
             parent)
{
}

void CDlgAuthentication::OnOK()
{
    m_strUser = GetItemText(IDC_DIALOG_USER);
    m_strPassword = GetItemText(IDC_DIALOG_PASSWORD);
    Dialog::OnOK();
}

CDlgServerCert::CDlgServerCert(long certificate, CSK3StdView* view)
    : Dialog({148,
              "Server Certification Confirm",
              300,
              170,
              {Message("", 110), Button("OK", ui::IDOK, 60, 130), Button("Cancel", ui::IDCANCEL, 160, 130)}},
             view),
      m_nCertificate(certificate),
      m_pView(view)
{
}

bool CDlgServerCert::OnInitDialog()
{
    // The chain of authorities that vouch for the certificate, top first.
    std::string text = "Accept the server's certificate?\n";
    if (m_pView) {
        const int levels = m_pView->GetCertPathCount(m_nCertificate);
        for (int level = 0; level < levels; ++level) {
            std::string name;
            if (m_pView->GetCertPathName(m_nCertificate, level, name))
                text += "\n" + name;
        }
    }
    SetItemText(IDC_DIALOG_MESSAGE, text);
    return true;
}

}  // namespace sk3
