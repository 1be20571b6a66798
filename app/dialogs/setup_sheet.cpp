// The Options sheet: the pages edit the kept values only on OK or Apply.
#include "app/dialogs/setup_sheet.h"

#include "app/dialogs/dialog_controls.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

constexpr int32_t kPageWidth = kSetupPageWidth;
constexpr int32_t kLabelRight = 140;

using dlg::Edit;
using dlg::Label;
using dlg::Push;
ui::DialogControl Check(uint32_t textId, uint32_t id, int32_t top, int32_t right = kPageWidth - 10)
{
    return dlg::Check(textId, id, 10, top, right);
}

// A port typed on a page: 1 to 65535, nothing otherwise.
bool ParsePort(const std::string& text, int32_t& port) { return dlg::ParseNumber(text, 1, 65535, port); }

// Stores a value and tells whether it changed.
template <typename T>
bool Store(T& kept, const T& value)
{
    if (kept == value)
        return false;
    kept = value;
    return true;
}

}  // namespace

// ---- Browser page ----

CPageBrowser::CPageBrowser(CSK3StdSettings& settings)
    : PropertyPage(dlg::PageTemplate(0, ids::kPageBrowser, kPageWidth, 270,
                    {Label(ids::kHomePage, 10, 10, kLabelRight), Edit(IDC_BROWSER_HOME, kLabelRight, 10, kPageWidth - 10),
                     Push(ids::kDefaultSettings, IDC_BROWSER_DEFAULT, kPageWidth - 150, 38, kPageWidth - 10),
                     Label(ids::kUserAgent, 10, 74, kLabelRight),
                     Edit(IDC_BROWSER_USER_AGENT, kLabelRight, 74, kPageWidth - 10),
                     Check(ids::kDisplayImages, IDC_BROWSER_IMAGES, 106)})),
      m_settings(settings)
{
}

const ui::MessageMap* CPageBrowser::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapCommand<CPageBrowser, &CPageBrowser::OnDefaultSettings>(IDC_BROWSER_DEFAULT),
    };
    static const ui::MessageMap map{PropertyPage::ThisMap(), kEntries};
    return &map;
}

bool CPageBrowser::OnInitDialog()
{
    SetItemText(IDC_BROWSER_HOME, m_settings.GetHomePageURL());
    SetItemText(IDC_BROWSER_USER_AGENT, m_settings.GetUserAgent());
    CheckButton(IDC_BROWSER_IMAGES, m_settings.displayImages != 0);
    return true;
}

void CPageBrowser::OnDefaultSettings()
{
    SetItemText(IDC_BROWSER_HOME, m_settings.GetDefaultHomePageURL());
}

bool CPageBrowser::OnApply()
{
    bool changed = false;
    const std::string home = GetItemText(IDC_BROWSER_HOME);
    if (home != m_settings.GetHomePageURL()) {
        m_settings.SetHomePageURL(home);
        changed = true;
    }
    const std::string agent = GetItemText(IDC_BROWSER_USER_AGENT);
    if (agent != m_settings.GetUserAgent()) {
        m_settings.SetUserAgent(agent);
        changed = true;
    }
    changed |= Store(m_settings.displayImages, IsButtonChecked(IDC_BROWSER_IMAGES) ? 1 : 0);
    if (changed)
        m_settings.restartRequest = 1;
    return true;
}

// ---- Network page ----

CPageSetupNetwork::CPageSetupNetwork(CSK3StdSettings& settings)
    : PropertyPage(dlg::PageTemplate(0, ids::kPageNetwork, kPageWidth, 270,
                    {Check(ids::kUseProxy, IDC_NET_USE_PROXY, 8),
                     Label(ids::kProxyServer, 10, 34, kLabelRight),
                     Edit(IDC_NET_PROXY_HOST, kLabelRight, 34, kPageWidth - 10),
                     Label(ids::kHTTPPort, 10, 62, kLabelRight), Edit(IDC_NET_HTTP_PORT, kLabelRight, 62, 200),
                     Label(ids::kHTTPSPort, 210, 62, 300), Edit(IDC_NET_HTTPS_PORT, 300, 62, kPageWidth - 10),
                     Label(ids::kNoProxyFor, 10, 90, kLabelRight),
                     Edit(IDC_NET_NO_PROXY_FOR, kLabelRight, 90, kPageWidth - 10),
                     Check(ids::kHTTP11OverProxy, IDC_NET_HTTP11, 118),
                     Label(ids::kPrimaryDNS, 10, 146, kLabelRight),
                     Edit(IDC_NET_PRIMARY_DNS, kLabelRight, 146, 264),
                     Label(ids::kSecondaryDNS, 10, 174, kLabelRight),
                     Edit(IDC_NET_SECONDARY_DNS, kLabelRight, 174, 264),
                     Check(ids::kSystemProxy, IDC_NET_SYSTEM_PROXY, 206),
                     Check(ids::kSystemDNS, IDC_NET_SYSTEM_DNS, 230),
                     Push(ids::kSetDefault, IDC_NET_SET_DEFAULT, 274, 160, kPageWidth - 10)})),
      m_settings(settings)
{
}

const ui::MessageMap* CPageSetupNetwork::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapCommand<CPageSetupNetwork, &CPageSetupNetwork::OnSetDefault>(IDC_NET_SET_DEFAULT),
    };
    static const ui::MessageMap map{PropertyPage::ThisMap(), kEntries};
    return &map;
}

bool CPageSetupNetwork::OnInitDialog()
{
    CheckButton(IDC_NET_USE_PROXY, m_settings.useProxy != 0);
    SetItemText(IDC_NET_PROXY_HOST, m_settings.GetProxyHost());
    SetItemText(IDC_NET_HTTP_PORT, std::to_string(m_settings.proxyHTTPPort));
    SetItemText(IDC_NET_HTTPS_PORT, std::to_string(m_settings.proxyHTTPSPort));
    SetItemText(IDC_NET_NO_PROXY_FOR, m_settings.GetNoProxyFor());
    CheckButton(IDC_NET_HTTP11, m_settings.useHTTP11OverProxy != 0);
    SetItemText(IDC_NET_PRIMARY_DNS, m_settings.GetPrimaryDNS());
    SetItemText(IDC_NET_SECONDARY_DNS, m_settings.GetSecondaryDNS());
    CheckButton(IDC_NET_SYSTEM_PROXY, m_settings.GetUseSystemProxy());
    CheckButton(IDC_NET_SYSTEM_DNS, m_settings.GetUseSystemDNS());
    return true;
}

// Shows the desktop's values; they are kept only when the sheet ends with OK.
void CPageSetupNetwork::OnSetDefault()
{
    if (!m_settings.ReadSystemNetwork())
        return;
    CheckButton(IDC_NET_USE_PROXY, m_settings.systemProxyEnabled != 0);
    SetItemText(IDC_NET_PROXY_HOST, m_settings.systemHTTPProxyHost);
    SetItemText(IDC_NET_HTTP_PORT, std::to_string(m_settings.systemHTTPProxyPort));
    SetItemText(IDC_NET_HTTPS_PORT, std::to_string(m_settings.systemHTTPSProxyPort));
    SetItemText(IDC_NET_NO_PROXY_FOR, m_settings.systemProxyBypass);
    SetItemText(IDC_NET_PRIMARY_DNS, m_settings.systemPrimaryDNS);
    SetItemText(IDC_NET_SECONDARY_DNS, m_settings.systemSecondaryDNS);
}

bool CPageSetupNetwork::ReadPorts(int32_t& httpPort, int32_t& httpsPort)
{
    if (ParsePort(GetItemText(IDC_NET_HTTP_PORT), httpPort) && ParsePort(GetItemText(IDC_NET_HTTPS_PORT), httpsPort))
        return true;
    (void)SK3WarningBox(this, ids::kBadPort);
    return false;
}

bool CPageSetupNetwork::OnKillActive()
{
    int32_t httpPort = 0;
    int32_t httpsPort = 0;
    return ReadPorts(httpPort, httpsPort);
}

bool CPageSetupNetwork::OnApply()
{
    int32_t httpPort = 0;
    int32_t httpsPort = 0;
    if (!ReadPorts(httpPort, httpsPort))
        return false;
    bool changed = Store(m_settings.useProxy, IsButtonChecked(IDC_NET_USE_PROXY) ? 1 : 0);
    // The setters trim what was typed: the kept text is compared after it.
    const auto text = [this, &changed](uint32_t id, std::string& kept, void (*set)(CSK3StdSettings&, std::string_view)) {
        const std::string before = kept;
        set(m_settings, GetItemText(id));
        changed |= kept != before;
    };
    text(IDC_NET_PROXY_HOST, m_settings.proxyHost, [](CSK3StdSettings& s, std::string_view v) { s.SetProxyHost(v); });
    text(IDC_NET_NO_PROXY_FOR, m_settings.noProxyFor, [](CSK3StdSettings& s, std::string_view v) { s.SetNoProxyFor(v); });
    text(IDC_NET_PRIMARY_DNS, m_settings.primaryDNS, [](CSK3StdSettings& s, std::string_view v) { s.SetPrimaryDNS(v); });
    text(IDC_NET_SECONDARY_DNS, m_settings.secondaryDNS,
         [](CSK3StdSettings& s, std::string_view v) { s.SetSecondaryDNS(v); });
    changed |= Store(m_settings.proxyHTTPPort, httpPort);
    changed |= Store(m_settings.proxyHTTPSPort, httpsPort);
    changed |= Store(m_settings.useHTTP11OverProxy, IsButtonChecked(IDC_NET_HTTP11) ? 1 : 0);
    (void)m_settings.SetUseSystemProxy(IsButtonChecked(IDC_NET_SYSTEM_PROXY));
    (void)m_settings.SetUseSystemDNS(IsButtonChecked(IDC_NET_SYSTEM_DNS));
    if (changed)
        m_settings.restartRequest = 1;
    return true;
}

// ---- The sheet ----

CDlgSetup::CDlgSetup(ui::Window* parent, CSK3StdSettings* settings)
    : PropertySheet(LoadResString(ids::kOptionsCaption), parent),
      m_browser(settings ? *settings : *GetSettings()),
      m_network(m_browser.Settings()),
      m_flash(m_browser.Settings()),
      m_pdf(m_browser.Settings()),
      m_size(m_browser.Settings()),
      m_theme(m_browser.Settings())
{
    AddPage(&m_browser);
    AddPage(&m_network);
    AddPage(&m_flash);
    AddPage(&m_pdf);
    AddPage(&m_size);
    AddPage(&m_theme);
    dlg::SheetButtonTexts(*this);
}

}  // namespace sk3
