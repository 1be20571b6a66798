// What the element-style sources share among themselves.
#pragma once

#include "tova/libtova/tova_base.h"

// Reports a failed check under the expression text the style code has always
// reported, whatever the local names of the code that checks it.
#define TOVA_STYLE_CHECK_FAILED(text) tovaDebugAssertFailPeer((text), __FILE__, __LINE__, nullptr, nullptr)
