// Path relations and top-level labels, shared by both code lines.
#include "kernel/tova/libinet/util/tova_inet_path.h"

#include "kernel/tova/libtova/clib/tova_clib_memory.h"
#include "kernel/tova/libtova/clib/tova_clib_slice.h"

// Two independent tests on byte ranges: one relates two paths by their lengths and common prefix,
// the other looks for a host's last label in a separated, zero-terminated list.
int32_t tova_inet_compare_path(const char* a, int32_t a_len, const char* b, int32_t b_len)
{
    if (!a && !b) return 0;
    if (!a || !b) return 3;
    if (a_len == 0 && b_len == 0) return 0;
    if (a_len == 0) return 1;
    if (b_len == 0) return 2;
    if (a_len == b_len) return tova_memcmp(a, b, a_len) == 0 ? 0 : 3;
    // The shorter path counts as a directory only if it ends in '/', so "/ab" is unrelated to
    // "/abc".
    if (a_len > b_len) {
        if (a[b_len - 1] == '/' && tova_memcmp(a, b, b_len) == 0) return a_len == b_len + 1 ? 0 : 2;
        return 3;
    }
    if (b[a_len - 1] == '/' && tova_memcmp(a, b, a_len) == 0) return b_len == a_len + 1 ? 0 : 1;
    return 3;
}

tova_bool tova_inet_match_tld(const char* host, int32_t host_len, const char* list)
{
    if (!list) return tova_false;
    if (!*list) return tova_true;
    if (!host) return tova_false;
    int32_t dot = host_len - 1;
    while (dot >= 0 && host[dot] != '.') --dot;
    if (dot < 0) return tova_false;
    const char* label = host + dot + 1;
    const int32_t label_len = host_len - dot - 1;
    auto separator = [](char c) { return c == ' ' || c == ',' || uint8_t(c) < 0x20 || c == 0x7F; };
    for (const char* p = list; *p;) {
        while (*p && separator(*p)) ++p;
        const char* item = p;
        while (*p && !separator(*p)) ++p;
        // Whole items are compared, so "co" does not match "com"; the p > item test drops the
        // empty item after trailing separators.
        if (p > item && tova_ss_istreq_ss(item, int32_t(p - item), label, label_len)) return tova_true;
    }
    return tova_false;
}
