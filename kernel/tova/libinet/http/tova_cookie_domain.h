// The domain rules of the cookie stores of both code lines: whether a host
// lies in a cookie's domain, and how many labels a Domain attribute must
// have for its top-level label. One library both lines link; it allocates
// nothing and names no peer.
#pragma once

#include "kernel/tova/libtova/tova_base.h"

// An empty domain matches only an empty host; otherwise the host ends with
// the domain (ASCII case ignored) and, for a domain without a leading dot,
// equals it or has a dot just before it. With `tolerance`, a dotted domain
// one byte longer than the host matches the host it names.
tova_bool HTTPCookie_DomainMatch(const char* domain, int32_t domain_length, const char* host, int32_t host_length,
                                 tova_bool tolerance);
// The least number of labels under a top-level label (and the label before
// it): two for the generic names, three for the country labels whose sites
// sit a level down, else three when the label before the top is shorter
// than three characters.
int32_t HTTPCookie_RequiredLabels(const char* top, int32_t top_length, const char* second, int32_t second_length);
// One leading dot dropped: two labels or more, none empty, and as many as
// HTTPCookie_RequiredLabels asks for; with `digits_need_four`, a top label
// of digits only asks for four (an address written as a domain).
tova_bool HTTPCookie_HasRequiredLabels(const char* domain, int32_t length, tova_bool digits_need_four);
