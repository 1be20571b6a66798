// Stand-ins of what the layout reads of the style-sheet parser (TCSSParser)
// until the style-sheet module is built: the medium border width of its
// settings and the browser's three marquee speeds that it reaches through
// its page depot.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TCSSParser {
    int16_t fDPI;
    int16_t fThickWidth;
    int16_t fMediumWidth;
    int16_t fThinWidth;
    int32_t fMarqueeSpeeds[3];  // the browser's fast, normal and slow speeds
};

inline constexpr int32_t TOVA_MARQUEE_SPEED_FAST = 0;
inline constexpr int32_t TOVA_MARQUEE_SPEED_NORMAL = 1;
inline constexpr int32_t TOVA_MARQUEE_SPEED_SLOW = 2;

// The settings' defaults (96, 6, 4, 2) with the given speeds.
void TCSSParser_InitSettingsForLayout(TCSSParser* parser, int32_t fast, int32_t normal, int32_t slow);
// The medium width in pixels; the settings' default 4 without a parser.
int32_t TCSSParser_MediumWidth(const TCSSParser* parser);
// One of the three speeds; 0 without a parser.
int32_t TCSSParser_MarqueeSpeed(const TCSSParser* parser, int32_t which);

}  // namespace tova2
