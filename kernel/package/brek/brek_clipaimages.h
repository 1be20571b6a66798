// Snippet cards: the decoration bitmaps of the card face (card body, snip
// body, header and footer, and the details button in the card's colour),
// drawn as Windows bitmap files.
#pragma once

#include "tova/libtova/tova_base.h"

enum : int32_t {
    kClipaDecoration_CardBody = 0,
    kClipaDecoration_SnipBody = 1,
    kClipaDecoration_SnipHeader = 2,
    kClipaDecoration_SnipFooter = 3,
    kClipaDecoration_Button = 4,
};
inline constexpr int32_t kClipaButton_Width = 140;
inline constexpr int32_t kClipaButton_Height = 44;

// The bitmap file of a decoration (kind above) in a colour set (0 to 9;
// others are set 1): tank memory in `*data`, its length in `*length`. 0, or
// -8 for an unknown kind, -6 without memory.
int32_t ClipaDecoration_Render(int32_t kind, int32_t colour, uint8_t** data, int32_t* length);
// The size of a decoration.
void ClipaDecoration_Size(int32_t kind, int32_t* width, int32_t* height);
