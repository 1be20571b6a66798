// Network utilities; the path and label rules are the ones both lines share.
#include "tova/libinet/util/tova_inet_util.h"

#include "kernel/tova/libinet/util/tova_inet_path.h"

namespace tova2 {

int32_t InetUtil_ComparePaths(const char* a, int32_t a_length, const char* b, int32_t b_length)
{
    return tova_inet_compare_path(a, a_length, b, b_length);
}

tova_bool InetUtil_HostSuffixInList(const char* host, int32_t length, const char* list)
{
    return tova_inet_match_tld(host, length, list);
}

tova_bool InetUtil_CompareURL(TURLString url, const char* text, int32_t length)
{
    return TURLString_CompareSS(url, text, length, TOVA_URLMASK_ALL);
}

}  // namespace tova2
