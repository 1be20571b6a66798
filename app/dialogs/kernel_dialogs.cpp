// The dialogs the browser view opens on the kernel's behalf.
#include "app/dialogs/kernel_dialogs.h"

#include "app/dialogs/dialog_controls.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "platform/loop/loop.h"
#include "platform/sys/codepage.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

ui::DialogControl Message(const std::string& text, int32_t height)
{
    return {ui::kStaticClass, text, IDC_DIALOG_MESSAGE, {10, 10, 290, 10 + height}, ui::ss::NoPrefix};
}
ui::DialogControl Button(uint32_t id, int32_t left, int32_t top)
{
    return {ui::kButtonClass, LoadResString(id == ui::IDOK ? ids::kDialogOK : ids::kDialogCancel), id, {left, top, left + 80, top + 24},
            ui::ws::TabStop | (id == ui::IDOK ? ui::bs::DefPushButton : ui::bs::PushButton)};
}
ui::DialogControl Edit(uint32_t id, int32_t top, uint32_t style = 0)
{
    return {ui::kEditClass, "", id, {10, top, 290, top + 22}, ui::ws::TabStop | ui::ws::Border | ui::es::AutoHScroll | style};
}

}  // namespace

CDlgJavaScriptAlert::CDlgJavaScriptAlert(const std::string& message, ui::Window* parent)
    : Dialog({342, LoadResString(ids::kScriptAlertCaption), 300, 130, {Message(message, 60), Button(ui::IDOK, 110, 90)}}, parent)
{
}

CDlgJavaScriptConfirm::CDlgJavaScriptConfirm(const std::string& message, ui::Window* parent)
    : Dialog({343,
              LoadResString(ids::kScriptConfirmCaption),
              300,
              130,
              {Message(message, 60), Button(ui::IDOK, 60, 90), Button(ui::IDCANCEL, 160, 90)}},
             parent)
{
}

CDlgJavaScriptPrompt::CDlgJavaScriptPrompt(const std::string& message, const std::string& defaultValue,
                                           ui::Window* parent)
    : Dialog({344,
              LoadResString(ids::kScriptPromptCaption),
              300,
              150,
              {Message(message, 50), Edit(IDC_DIALOG_INPUT, 70), Button(ui::IDOK, 60, 110),
               Button(ui::IDCANCEL, 160, 110)}},
             parent),
      m_strDefault(defaultValue)
{
}

bool CDlgJavaScriptPrompt::OnInitDialog()
{
    // The default value is selected: typing replaces it, OK keeps it.
    dlg::FocusWholeText(*this, IDC_DIALOG_INPUT, m_strDefault);
    return false;
}

void CDlgJavaScriptPrompt::OnOK()
{
    m_strText = GetItemText(IDC_DIALOG_INPUT);
    Dialog::OnOK();
}

CDlgFlashInputText::CDlgFlashInputText(const std::string& initial, long maxLength, long flags, CSK3StdView* view,
                                       bool utf8)
    : Dialog({265,
              LoadResString(ids::kTextInputCaption),
              300,
              100,
              {Edit(IDC_DIALOG_INPUT, 14), Button(ui::IDOK, 60, 56), Button(ui::IDCANCEL, 160, 56)}},
             view ? &view->GetBrowserWnd() : nullptr),
      m_strInitial(initial), m_nMaxLength(maxLength), m_nFlags(flags), m_pView(view), m_bUtf8(utf8)
{
}

bool CDlgFlashInputText::OnInitDialog()
{
    const plat::WindowHandle edit = GetItem(IDC_DIALOG_INPUT);
    if (m_nMaxLength > 0)
        plat::MessageSend(edit, ui::msg::EmSetLimitText, static_cast<plat::WParam>(m_nMaxLength), 0);
    dlg::FocusWholeText(*this, IDC_DIALOG_INPUT, m_strInitial);
    // The input-mode display follows the field the player's text goes into.
    if (m_pView)
        m_pView->OnCurrentFocusedControl(static_cast<long>(edit));
    return false;
}

void CDlgFlashInputText::OnOK()
{
    Answer(GetItemText(IDC_DIALOG_INPUT));
    Dialog::OnOK();
}

void CDlgFlashInputText::OnCancel()
{
    Answer(m_strInitial);
    Dialog::OnCancel();
}

void CDlgFlashInputText::Answer(const std::string& text)
{
    if (!m_pView)
        return;
    CSK3ATXCtrl_NXHTML& control = m_pView->GetControl();
    if (m_bUtf8)
        control.NXHTMLExt_EndFlashInputTextUTF8(plat::AnsiToUtf8Lossy(text));
    else
        control.NXHTMLExt_EndFlashInputText(text.c_str(), static_cast<long>(text.size()));
}

CDlgAuthentication::CDlgAuthentication(ui::Window* parent)
    : Dialog({167,
              LoadResString(ids::kAuthCaption),
              300,
              150,
              {{ui::kStaticClass, LoadResString(ids::kAuthUser), 0, {10, 12, 290, 30}, 0}, Edit(IDC_DIALOG_USER, 32),
               {ui::kStaticClass, LoadResString(ids::kAuthPassword), 0, {10, 60, 290, 78}, 0}, Edit(IDC_DIALOG_PASSWORD, 80, ui::es::Password),
               Button(ui::IDOK, 60, 116), Button(ui::IDCANCEL, 160, 116)}},
             parent)
{
}

void CDlgAuthentication::OnOK()
{
    m_strUser = GetItemText(IDC_DIALOG_USER);
    m_strPassword = GetItemText(IDC_DIALOG_PASSWORD);
    Dialog::OnOK();
}

namespace {

ui::DialogTemplate ServerCertTemplate()
{
    constexpr int32_t kWidth = 400;
    const auto button = [](uint32_t textId, uint32_t id, int32_t left, uint32_t kind) {
        return ui::DialogControl{ui::kButtonClass, LoadResString(textId), id, {left, 222, left + 120, 248},
                                 ui::ws::TabStop | kind};
    };
    return {148,
            LoadResString(ids::kCertConfirmCaption),
            kWidth,
            260,
            {{ui::kStaticClass, LoadResString(ids::kCertConfirmQuestion), IDC_DIALOG_MESSAGE, {10, 10, kWidth - 10, 92},
              ui::ss::NoPrefix},
             {ui::kStaticClass, LoadResString(ids::kCertConfirmChain), IDC_DIALOG_LABEL, {10, 98, kWidth - 10, 116}},
             {ui::kListBoxClass, "", IDC_DIALOG_CHAIN, {10, 118, kWidth - 10, 210},
              ui::ws::TabStop | ui::ws::VScroll | ui::lbs::HasStrings | ui::lbs::NoIntegralHeight, ui::wsex::ClientEdge},
             button(ids::kCertConfirmAccept, ui::IDOK, kWidth / 2 - 130, ui::bs::PushButton),
             button(ids::kCertConfirmRefuse, ui::IDCANCEL, kWidth / 2 + 10, ui::bs::DefPushButton)}};
}

// The screen: the path above, the fields below, one Close button.
ui::DialogTemplate CertScreenTemplate()
{
    constexpr int32_t kWidth = 400;
    const auto list = [](uint32_t id, int32_t top, int32_t bottom) {
        return ui::DialogControl{ui::kListBoxClass, "", id, {10, top, kWidth - 10, bottom},
                                 ui::ws::TabStop | ui::ws::VScroll | ui::lbs::HasStrings | ui::lbs::NoIntegralHeight,
                                 ui::wsex::ClientEdge};
    };
    return {148,
            LoadResString(ids::kCertScreenCaption),
            kWidth,
            330,
            {{ui::kStaticClass, "", IDC_DIALOG_MESSAGE, {10, 10, kWidth - 10, 28}, ui::ss::NoPrefix},
             {ui::kStaticClass, LoadResString(ids::kCertConfirmChain), IDC_DIALOG_LABEL, {10, 34, kWidth - 10, 52}},
             list(IDC_DIALOG_CHAIN, 54, 130),
             {ui::kStaticClass, LoadResString(ids::kCertScreenFields), 0, {10, 136, kWidth - 10, 154}},
             list(IDC_DIALOG_FIELDS, 156, 282),
             {ui::kButtonClass, LoadResString(ids::kCertScreenClose), ui::IDCANCEL, {kWidth / 2 - 60, 292, kWidth / 2 + 60, 318},
              ui::ws::TabStop | ui::bs::DefPushButton}}};
}

void AddLine(plat::WindowHandle list, const std::string& text)
{
    plat::MessageSend(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(text.c_str()));
}

}  // namespace

CDlgServerCert::CDlgServerCert(long certificate, CSK3StdView* view)
    : Dialog(ServerCertTemplate(), view), m_nCertificate(certificate), m_pView(view)
{
}

CDlgServerCert::CDlgServerCert(CSK3StdView* view)
    : Dialog(CertScreenTemplate(), view), m_nCertificate(0), m_pView(view), m_bScreen(true)
{
}

bool CDlgServerCert::OnInitDialog()
{
    if (m_bScreen) {
        Refresh();
        return true;
    }
    FillPath();
    // Refuse has the focus: a key pressed by habit does not accept.
    plat::ui::FocusSet(GetItem(ui::IDCANCEL));
    return false;
}

void CDlgServerCert::OnCancel()
{
    Dialog::OnCancel();
    if (m_bScreen && m_pView)
        plat::ui::FocusSet(m_pView->GetSafeHandle());
}

void CDlgServerCert::FillPath()
{
    const plat::WindowHandle chain = GetItem(IDC_DIALOG_CHAIN);
    const int levels = m_pView ? m_pView->GetCertPathCount(m_nCertificate) : 0;
    for (int level = 0; level < levels; ++level) {
        std::string name;
        if (m_pView->GetCertPathName(m_nCertificate, level, name))
            AddLine(chain, name);
    }
}

void CDlgServerCert::Refresh()
{
    if (!m_bScreen || GetSafeHandle() == plat::kNoWindow)
        return;
    m_nCertificate = m_pView ? m_pView->GetPageCertificate() : 0;
    plat::MessageSend(GetItem(IDC_DIALOG_CHAIN), ui::msg::LbResetContent, 0, 0);
    const plat::WindowHandle fields = GetItem(IDC_DIALOG_FIELDS);
    plat::MessageSend(fields, ui::msg::LbResetContent, 0, 0);
    SetItemText(IDC_DIALOG_MESSAGE, m_nCertificate ? std::string() : LoadResString(ids::kCertScreenNone));
    if (!m_nCertificate)
        return;
    FillPath();
    const int count = m_pView->GetCertFieldCount(m_nCertificate);
    for (int field = 0; field < count; ++field) {
        std::string name, value;
        if (m_pView->GetCertField(m_nCertificate, field, name, value))
            AddLine(fields, name + ": " + value);
    }
}

}  // namespace sk3
