// The display and embed interfaces of a browser without a display: nothing
// is drawn and every query gets a fixed answer. The browser installs them in
// interface slot 2 when it is set up.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

inline constexpr int32_t TBROWSER_NULL_DISPLAY_WORDS = 58;
inline constexpr int32_t TBROWSER_NULL_EMBED_WORDS = 17;
inline constexpr int32_t TBROWSER_NULL_WIDTH = 640;
inline constexpr int32_t TBROWSER_NULL_HEIGHT = 480;
inline constexpr int32_t TBROWSER_AWS_NULL_SLOT = 2;

// Word n is display slot n (words 0 and 1 are 0, word 2 the constant
// information block in the place of the host's font information).
const void* const* TBrowser_NullDisplayProcs();
const void* const* TBrowser_NullEmbedInterface();

}  // namespace tova2
