// Path relations and top-level labels of the network utilities: pure byte
// rules both code lines share. One library both lines link; it allocates
// nothing and names no peer.
#pragma once

#include "kernel/tova/libtova/tova_base.h"

// 0 the same, 1 b lies under the directory a, 2 a under the directory b, 3
// unrelated (bytes compared, case significant; nil is absent).
int32_t tova_inet_compare_path(const char* a, int32_t a_len, const char* b, int32_t b_len);
// Whether the host's last label is one of the list's (spaces, commas or
// control bytes between items), ASCII case ignored: none for no list, every
// host for an empty one, none for a host without a dot.
tova_bool tova_inet_match_tld(const char* host, int32_t host_len, const char* list);
