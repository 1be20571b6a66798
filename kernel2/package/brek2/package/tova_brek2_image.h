// Whether a GIF or JPEG image has fully arrived, read from its own
// structure, and whether a content holds all its bytes.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TContent;

enum : int32_t {
    TOVA_BREK2_IMAGE_COMPLETE = -9,
    TOVA_BREK2_IMAGE_NOT_IMAGE = -8,
    TOVA_BREK2_IMAGE_MORE = -2,
};

// -9 when the bytes are a whole GIF (87a or 89a, to its trailer) or JPEG
// (to its end marker), -2 when more bytes are needed, -8 when they are
// neither.
int32_t TBrowser_BREK2_ImageEnd(const char* data, int32_t length);
// 1 when the content has all its announced bytes, or is a GIF or JPEG
// (types 1 and 2) whose bytes end as a whole image.
tova_bool TBrowser_BREK2_ContentComplete(const TContent* content);

}  // namespace tova2
