// Stand-ins of the style-sheet parser's settings that the layout reads.
#include "tova/libwww/layout/tova_layout_neighbours.h"

namespace tova2 {

void TCSSParser_InitSettingsForLayout(TCSSParser* parser, int32_t fast, int32_t normal, int32_t slow)
{
    parser->fDPI = 96;
    parser->fThickWidth = 6;
    parser->fMediumWidth = 4;
    parser->fThinWidth = 2;
    parser->fMarqueeSpeeds[TOVA_MARQUEE_SPEED_FAST] = fast;
    parser->fMarqueeSpeeds[TOVA_MARQUEE_SPEED_NORMAL] = normal;
    parser->fMarqueeSpeeds[TOVA_MARQUEE_SPEED_SLOW] = slow;
}

int32_t TCSSParser_MediumWidth(const TCSSParser* parser) { return parser ? parser->fMediumWidth : 4; }

int32_t TCSSParser_MarqueeSpeed(const TCSSParser* parser, int32_t which)
{
    if (!parser || which < 0 || which > 2)
        return 0;
    return parser->fMarqueeSpeeds[which];
}

}  // namespace tova2
