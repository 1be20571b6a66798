// The desktop's DNS and proxy settings: one snapshot of the resolver file and the proxy environment.
#include "outside/hostnetconfig/hostnetconfig.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The port answered while the desktop names no proxy: the settings' own default.
constexpr int32_t kNoProxyPort = 8080;

struct Snapshot {
    bool open = false;
    std::vector<std::string> servers;
    bool proxy = false;
    std::string proxyHost;
    int32_t proxyPort = 0;
    std::vector<std::string> bypass;
    std::string joined;  // the last bypass list handed out
};

std::mutex gMutex;
Snapshot gSnapshot;

const char* Environment(const char* lower, const char* upper)
{
    const char* value = std::getenv(lower);
    if (!value || !*value)
        value = std::getenv(upper);
    return value && *value ? value : nullptr;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool ReadResolver(std::vector<std::string>& servers)
{
    const char* path = std::getenv("NEXASIM_RESOLV_CONF");
    std::ifstream in(path && *path ? path : "/etc/resolv.conf");
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword, address;
        if (!(words >> keyword >> address) || keyword != "nameserver")
            continue;
        in_addr parsed{};
        // The settings keep dotted quads; IPv6 servers have no place there.
        if (inet_pton(AF_INET, address.c_str(), &parsed) == 1)
            servers.push_back(address);
    }
    return true;
}

// "http://user:secret@host:3128/" or "host:3128": the host and the port.
// Credentials are dropped: the settings would keep them in the clear.
void ParseProxy(std::string_view url, Snapshot& s)
{
    if (const size_t scheme = url.find("://"); scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    url = url.substr(0, url.find('/'));
    if (const size_t at = url.rfind('@'); at != std::string_view::npos)
        url.remove_prefix(at + 1);
    std::string_view host = url, port;
    const size_t bracket = url.rfind(']');
    const size_t colon = url.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = url.substr(0, colon);
        port = url.substr(colon + 1);
    }
    if (host.empty())
        return;
    int32_t number = 80;
    if (!port.empty()) {
        number = 0;
        for (char c : port) {
            if (c < '0' || c > '9' || number > 65535)
                return;
            number = number * 10 + (c - '0');
        }
        if (number < 1 || number > 65535)
            return;
    }
    s.proxy = true;
    s.proxyHost = std::string(host);
    s.proxyPort = number;
}

}  // namespace

int32_t HostNetConfig_Open()
{
    std::lock_guard lock(gMutex);
    Snapshot s;
    const bool resolver = ReadResolver(s.servers);
    if (const char* proxy = Environment("http_proxy", "HTTP_PROXY"))
        ParseProxy(proxy, s);
    if (const char* bypass = Environment("no_proxy", "NO_PROXY")) {
        std::string_view rest = bypass;
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            const std::string_view name = Trim(rest.substr(0, comma));
            if (!name.empty())
                s.bypass.emplace_back(name);
            rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
        }
    }
    s.open = resolver;
    gSnapshot = std::move(s);
    return resolver ? 1 : 0;
}

int32_t HostNetConfig_Close()
{
    std::lock_guard lock(gMutex);
    const bool wasOpen = gSnapshot.open;
    gSnapshot = Snapshot{};
    return wasOpen ? 1 : 0;
}

const char* HostNetConfig_GetPrimaryDNS()
{
    std::lock_guard lock(gMutex);
    return gSnapshot.servers.size() > 0 ? gSnapshot.servers[0].c_str() : "";
}

const char* HostNetConfig_GetSecondaryDNS()
{
    std::lock_guard lock(gMutex);
    return gSnapshot.servers.size() > 1 ? gSnapshot.servers[1].c_str() : "";
}

int32_t HostNetConfig_GetProxyEnable()
{
    std::lock_guard lock(gMutex);
    return gSnapshot.proxy ? 1 : 0;
}

const char* HostNetConfig_GetProxyServer()
{
    std::lock_guard lock(gMutex);
    return gSnapshot.proxyHost.c_str();
}

int32_t HostNetConfig_GetProxyPort()
{
    std::lock_guard lock(gMutex);
    return gSnapshot.proxy ? gSnapshot.proxyPort : kNoProxyPort;
}

int32_t HostNetConfig_GetProxyOverHTTP11()
{
    std::lock_guard lock(gMutex);
    return gSnapshot.proxy ? 1 : 0;
}

const char* HostNetConfig_GetProxyOverrideList(const char* separator)
{
    std::lock_guard lock(gMutex);
    std::string& joined = gSnapshot.joined;
    joined.clear();
    for (const std::string& name : gSnapshot.bypass) {
        if (!joined.empty())
            joined += separator ? separator : "";
        joined += name;
    }
    return joined.c_str();
}
