// A content's own fragment, kept apart from its load's URL: percent-escaped
// in its character set, with its "#". The contents and the browser's
// contents keep it the same way.
#pragma once

#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

// Replaces *io_fragment by the escaped bytes (none for empty bytes); 0 without
// memory (none is held then).
tova_bool ContentFragment_Store(TString* io_fragment, const char* bytes, int32_t length, int32_t charset);
// A decoded copy; nil for none or without memory.
[[nodiscard]] TString ContentFragment_Unescaped(TString fragment);
// The URL followed by the decoded fragment as a new URL string; nil without memory.
[[nodiscard]] TURLString ContentFragment_MakeURL(TURLString url, TString fragment);

}  // namespace tova2
