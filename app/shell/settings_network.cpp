// The desktop's DNS and proxy settings copied into the preference keys, and address texts.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/shell/settings.h"
#include "common/mbtext.h"
#include "outside/hostnetconfig/hostnetconfig.h"

namespace sk3 {

namespace {

// A kept value's section and key, as the settings file's calls take them.
#define SK3_KEY(key) (key).section, (key).name

// A null pointer becomes an empty text, since std::string must not be built from null.
std::string Copy(const char* text) { return text ? text : ""; }

// "host:port": the host, and the port's decimal value (0 without one).
void SplitHostPort(std::string_view item, std::string& host, int32_t& port)
{
    // Only the first colon splits: "proxy:3128" gives "proxy" and 3128. Without a colon, substr(0,
    // npos) takes the whole item as the host.
    const size_t colon = item.find(':');
    host = std::string(item.substr(0, colon));
    port = colon == std::string_view::npos ? 0 : mbtext::LeadingDecimal(item.substr(colon + 1));
}

}  // namespace

// The system fields are reset before the open, so a failed open leaves empty texts and port 8080
// rather than an earlier reading. useProxy, useHTTP11OverProxy and noProxyFor change only once the
// open has succeeded. A failed close also gives false, though the fields are filled by then.
bool CSK3StdSettings::ReadSystemNetwork()
{
    systemPrimaryDNS.clear();
    systemSecondaryDNS.clear();
    systemHTTPProxyHost.clear();
    systemHTTPSProxyHost.clear();
    systemProxyBypass.clear();
    systemProxyEnabled = 0;
    systemHTTPProxyPort = 8080;
    systemHTTPSProxyPort = 8080;
    if (!HostNetConfig_Open())
        return false;
    systemPrimaryDNS = Copy(HostNetConfig_GetPrimaryDNS());
    systemSecondaryDNS = Copy(HostNetConfig_GetSecondaryDNS());
    systemProxyEnabled = HostNetConfig_GetProxyEnable();
    useProxy = systemProxyEnabled != 0 ? 1 : 0;
    systemHTTPProxyHost = Copy(HostNetConfig_GetProxyServer());
    // One server stands for both schemes here, so the two hosts are equal, which is what the
    // writers below test before they store the HTTPS port.
    systemHTTPSProxyHost = systemHTTPProxyHost;
    systemHTTPProxyPort = HostNetConfig_GetProxyPort();
    systemHTTPSProxyPort = systemHTTPProxyPort;
    useHTTP11OverProxy = HostNetConfig_GetProxyOverHTTP11() != 0 ? 1 : 0;
    systemProxyBypass = Copy(HostNetConfig_GetProxyOverrideList(","));
    // The trim works on a copy, so systemProxyBypass keeps the list as it was read.
    std::string bypass = systemProxyBypass;
    noProxyFor = mbtext::StrTrim(bypass);
    return HostNetConfig_Close() != 0;
}

// Both keys are overwritten, even with empty texts; FillMissingNetworkKeys is the one that spares
// stored values.
void CSK3StdSettings::WriteSystemDNS()
{
    CSK3SettingsFile& f = GetSettingsFile();
    f.SetString(SK3_KEY(kept_key::primaryDNS), systemPrimaryDNS);
    f.SetString(SK3_KEY(kept_key::secondaryDNS), systemSecondaryDNS);
}

void CSK3StdSettings::WriteSystemProxy()
{
    CSK3SettingsFile& f = GetSettingsFile();
    f.SetFlag(SK3_KEY(kept_key::useProxy), systemProxyEnabled);
    f.SetString(SK3_KEY(kept_key::proxyHost), systemHTTPProxyHost);
    f.SetInt(SK3_KEY(kept_key::proxyHTTPPort), systemHTTPProxyPort);
    // There is one host key for both ports, so the HTTPS port is stored only if it belongs to that
    // host. After "http=a:80;https=b:443" the hosts differ and the HTTPS port key stays as it was.
    if (systemHTTPProxyHost == systemHTTPSProxyHost)
        f.SetInt(SK3_KEY(kept_key::proxyHTTPSPort), systemHTTPSProxyPort);
    f.SetString(SK3_KEY(kept_key::noProxyFor), systemProxyBypass);
}

// Each key is tested by itself, so a stored value stays and only the gaps take the system's value.
void CSK3StdSettings::FillMissingNetworkKeys()
{
    CSK3SettingsFile& f = GetSettingsFile();
    if (!f.HasString(SK3_KEY(kept_key::primaryDNS)))
        f.SetString(SK3_KEY(kept_key::primaryDNS), systemPrimaryDNS);
    if (!f.HasString(SK3_KEY(kept_key::secondaryDNS)))
        f.SetString(SK3_KEY(kept_key::secondaryDNS), systemSecondaryDNS);
    if (!f.HasFlag(SK3_KEY(kept_key::useProxy)))
        f.SetFlag(SK3_KEY(kept_key::useProxy), systemProxyEnabled);
    if (!f.HasString(SK3_KEY(kept_key::proxyHost)))
        f.SetString(SK3_KEY(kept_key::proxyHost), systemHTTPProxyHost);
    if (!f.HasInt(SK3_KEY(kept_key::proxyHTTPPort)))
        f.SetInt(SK3_KEY(kept_key::proxyHTTPPort), systemHTTPProxyPort);
    if (systemHTTPProxyHost == systemHTTPSProxyHost && !f.HasInt(SK3_KEY(kept_key::proxyHTTPSPort)))
        f.SetInt(SK3_KEY(kept_key::proxyHTTPSPort), systemHTTPSProxyPort);
}

// Takes either one "host:port" for both schemes or a list such as "http=a:80;https=b:443". Other
// schemes are skipped, and the comparison is case-sensitive. A scheme that the text does not name
// keeps its fields.
void CSK3StdSettings::ParseProxyServerText(std::string_view text)
{
    static const mbtext::MbChar kSemicolon[] = {';', 0};
    // The loop keeps its place in this copy, from which the next token is taken on each turn.
    std::string rest(text);
    for (;;) {
        const std::string item = mbtext::StrNextToken(rest, kSemicolon);
        if (item.empty())
            return;
        const size_t equals = item.find('=');
        // An item without a scheme serves both and ends the parse, so whatever follows it is
        // ignored.
        if (equals == std::string::npos) {
            SplitHostPort(item, systemHTTPProxyHost, systemHTTPProxyPort);
            systemHTTPSProxyHost = systemHTTPProxyHost;
            systemHTTPSProxyPort = systemHTTPProxyPort;
            return;
        }
        const std::string scheme = item.substr(0, equals);
        // This view points into item, so it is good only for this turn of the loop; SplitHostPort
        // copies the host out of it.
        const std::string_view value = std::string_view(item).substr(equals + 1);
        if (scheme == "http")
            SplitHostPort(value, systemHTTPProxyHost, systemHTTPProxyPort);
        else if (scheme == "https")
            SplitHostPort(value, systemHTTPSProxyHost, systemHTTPSProxyPort);
    }
}

void CSK3StdSettings::SetIPAddressText(std::string_view text, IPAddressControl& control)
{
    if (text.empty()) {
        control = IPAddressControl{};
        return;
    }
    control.blank = false;
    std::string_view rest = text;
    for (int i = 0; i < 4; ++i) {
        const size_t dot = rest.find('.');
        // A field holds 0 to 255, as the control holds what is typed into it.
        control.fields[i] = static_cast<uint8_t>(std::clamp(mbtext::LeadingDecimal(rest.substr(0, dot)), 0, 255));
        // The npos test matters: npos + 1 wraps to 0, so substr would return the same text again
        // and the last number would be repeated in the remaining fields.
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
}

std::string CSK3StdSettings::GetIPAddressText(const IPAddressControl& control)
{
    if (control.blank)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", control.fields[0], control.fields[1], control.fields[2],
                  control.fields[3]);
    return text;
}

}  // namespace sk3

#undef SK3_KEY
