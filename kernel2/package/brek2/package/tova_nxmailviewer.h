// The HTML-mail viewer's text measure: a middle text shown without its
// trailing blanks and full-width spaces.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// The length of a Shift_JIS text without its final run of white space
// (ASCII white space or the full-width space 0x81 0x40).
int32_t TNxMailViewer_TrimmedLength(const char* text, int32_t length);

}  // namespace tova2
