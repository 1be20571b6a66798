// The domain rules shared by both lines' cookie stores.
#include "kernel/tova/libinet/http/tova_cookie_domain.h"

#include <cstring>

#include "kernel/tova/libtova/clib/tova_clib_slice.h"

tova_bool HTTPCookie_DomainMatch(const char* d, int32_t d_length, const char* h, int32_t h_length, tova_bool tolerance)
{
    if (d_length == 0)
        return h_length == 0 ? tova_true : tova_false;
    // Example: ".a.com" (6 bytes) against "a.com" (5) loses its dot here and is compared as
    // "a.com"; otherwise the length test below would refuse it.
    if (tolerance && d[0] == '.' && d_length == h_length + 1) {
        ++d;
        --d_length;
    }
    // This test has to come first: for a domain longer than the host, the suffix compare below
    // would start before the host's first byte.
    if (d_length > h_length)
        return tova_false;
    if (!tova_ss_istreq_ss(h + h_length - d_length, d_length, d, d_length))
        return tova_false;
    // The length comparison keeps the index from reaching -1. "a.com" fits "b.a.com", where index
    // 1 holds a dot, but not "ba.com", where index 0 holds 'b'.
    if (d[0] != '.' && d_length != h_length && h[h_length - d_length - 1] != '.')
        return tova_false;
    return tova_true;
}

namespace {

bool IsLabelIn(const char* label, int32_t length, const char* const* names)
{
    for (; *names; ++names)
        if (tova_ss_istreq_ss(label, length, *names, int32_t(strlen(*names))))
            return true;
    return false;
}

bool IsDigits(const char* label, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (label[i] < '0' || label[i] > '9')
            return false;
    return length > 0;
}

}  // namespace

int32_t HTTPCookie_RequiredLabels(const char* top, int32_t top_length, const char*, int32_t second_length)
{
    static const char* const kGeneric[] = {"com", "net",  "org",  "info", "biz",    "gov", "edu",
                                           "int", "mil", "coop", "aero", "museum", nullptr};
    static const char* const kSitesBelow[] = {"name", "pro", "ai", "au", "bd", "bh", "ck", "eg", "et",
                                              "fk",   "il",  "in", "kh", "kr", "mk", "mt", "na", "np",
                                              "nz",   "pg",  "pk", "qa", "sa", "sb", "sg", "sv", "ua",
                                              "ug",   "uk",  "uy", "vn", "za", "zw", nullptr};
    if (IsLabelIn(top, top_length, kGeneric))
        return 2;
    if (IsLabelIn(top, top_length, kSitesBelow))
        return 3;
    // With top "jp", "co" has 2 characters and asks for 3 labels, while "example" has 7 and asks
    // for 2.
    return second_length < 3 ? 3 : 2;
}

tova_bool HTTPCookie_HasRequiredLabels(const char* domain, int32_t length, tova_bool digits_need_four)
{
    if (length > 0 && domain[0] == '.') {
        ++domain;
        --length;
    }
    const char* top = nullptr;
    const char* second = nullptr;
    int32_t top_length = 0, second_length = 0;
    int32_t labels = 0;
    int32_t end = length;
    // Labels are cut from the right, and position -1 stands in for a dot before the first one.
    // "a.co.jp" (length 7) gives "jp" at i = 4, "co" at i = 1 and "a" at i = -1, so labels ends at
    // 3.
    for (int32_t i = length - 1; i >= -1; --i) {
        if (i >= 0 && domain[i] != '.')
            continue;
        // A length of 0 comes from a trailing dot, two dots in a row or an empty domain.
        const int32_t label_length = end - i - 1;
        if (label_length == 0)
            return tova_false;
        if (labels == 0) {
            top = domain + i + 1;
            top_length = label_length;
        } else if (labels == 1) {
            second = domain + i + 1;
            second_length = label_length;
        }
        ++labels;
        end = i;
    }
    if (labels < 2)
        return tova_false;
    const int32_t required = digits_need_four && IsDigits(top, top_length)
                                 ? 4
                                 : HTTPCookie_RequiredLabels(top, top_length, second, second_length);
    return labels >= required ? tova_true : tova_false;
}
