// The desktop's DNS and proxy settings, read from this machine's resolver file and proxy environment.
//
// This is the least form of the outside library that the main program links
// against. HostNetConfig_Open takes a snapshot: the name servers of the
// resolver file ($NEXASIM_RESOLV_CONF, else /etc/resolv.conf) and the proxy
// of the environment (http_proxy, else HTTP_PROXY; its bypass list from
// no_proxy, else NO_PROXY). Texts are returned as pointers into the
// snapshot, valid until the next Open or Close; callers copy them at once.
#pragma once

#include <cstdint>

#define HOSTNETCONFIG_API extern "C" __attribute__((visibility("default")))

// Non-zero when the resolver file could be read (the proxy needs no file).
HOSTNETCONFIG_API int32_t HostNetConfig_Open();
// Non-zero when a snapshot was open; it is dropped.
HOSTNETCONFIG_API int32_t HostNetConfig_Close();
// The first and second IPv4 name servers as dotted quads; empty for none.
HOSTNETCONFIG_API const char* HostNetConfig_GetPrimaryDNS();
HOSTNETCONFIG_API const char* HostNetConfig_GetSecondaryDNS();
// Non-zero when the environment names a proxy.
HOSTNETCONFIG_API int32_t HostNetConfig_GetProxyEnable();
// The proxy's host, and its port (80 when the proxy names none, 8080 without a proxy).
HOSTNETCONFIG_API const char* HostNetConfig_GetProxyServer();
HOSTNETCONFIG_API int32_t HostNetConfig_GetProxyPort();
// Non-zero when requests go through the proxy as HTTP/1.1: always, when there is a proxy.
HOSTNETCONFIG_API int32_t HostNetConfig_GetProxyOverHTTP11();
// The bypass list's names, blanks trimmed, joined with `separator`.
HOSTNETCONFIG_API const char* HostNetConfig_GetProxyOverrideList(const char* separator);
