// Network utilities of the second line's network layer: how two paths stand
// to each other, whether a host's top-level label is in a list, and whether
// a URL string equals a URL text whole.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libinet/url/tova_url_string.h"

namespace tova2 {

enum : int32_t {
    INETUTIL_PATH_SAME = 0,
    INETUTIL_PATH_ANCESTOR = 1,    // path A is a directory above path B
    INETUTIL_PATH_DESCENDANT = 2,  // path A lies under directory B
    INETUTIL_PATH_UNRELATED = 3,
};
// Bytes compared, case significant; a nil path is absent.
int32_t InetUtil_ComparePaths(const char* a, int32_t a_length, const char* b, int32_t b_length);
// False without a list, true for an empty one, false for a host without a
// dot; else whether the host's last label is an entry of the list (ASCII
// case ignored; entries separated by spaces, commas and control bytes).
tova_bool InetUtil_HostSuffixInList(const char* host, int32_t length, const char* list);
// The URL string and the text are the same URL in every part.
tova_bool InetUtil_CompareURL(TURLString url, const char* text, int32_t length);

}  // namespace tova2
