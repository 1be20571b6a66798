// The input types of a page's form controls, as both code lines' cores and
// hosts number them.
#pragma once

#include <cstdint>

// Input types.
enum : int32_t {
    TOVA_PAGEINPUT_TEXT = 0,  // also every type the page maker does not know
    TOVA_PAGEINPUT_PASSWORD = 1,
    TOVA_PAGEINPUT_CHECKBOX = 2,
    TOVA_PAGEINPUT_RADIO = 3,
    TOVA_PAGEINPUT_SUBMIT = 4,
    TOVA_PAGEINPUT_RESET = 5,
    TOVA_PAGEINPUT_FILE = 6,
    TOVA_PAGEINPUT_HIDDEN = 7,
    TOVA_PAGEINPUT_IMAGE = 8,
    TOVA_PAGEINPUT_BUTTON = 9,
    TOVA_PAGEINPUT_TEXTAREA = 10,
    TOVA_PAGEINPUT_SELECT = 11,
    TOVA_PAGEINPUT_OPTION = 12,
    TOVA_PAGEINPUT_OPTGROUP = 13,
    TOVA_PAGEINPUT_TYPES = 14,
};
