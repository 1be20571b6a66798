// Panes for the display tests: a pane of a given size in the test's browser
// window, and the frame set of two equal parts that lays two of them out.
#pragma once

#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "sk3atx_host_test.h"
#include "tova/libtova/util/tova_www_frameset.h"

class PaneTest : public BrowserTest {
protected:
    CPane* NewPane(int32_t width, int32_t height, int32_t depth = 32)
    {
        const THostRect r{0, 0, width, height};
        return CPane_New(GetBrowserWnd()->fWindow, &r, true, 1, depth);
    }
    static intptr_t At(int32_t x, int32_t y) { return static_cast<intptr_t>((x & 0xFFFF) | (y & 0xFFFF) << 16); }
};

// The schema block of a frame set of two equal relative parts (`cols` by
// `rows`, one of them 2), `border` pixels between them; `frameBorder` is each
// part's own flag.
struct TwoPartFrameSet {
    TFrameSetSchema header;
    TFrameSetSchemaEntry entries[3];
};
inline TwoPartFrameSet TwoEqualParts(int32_t cols, int32_t rows, int32_t border, int32_t frameBorder)
{
    TwoPartFrameSet schema{};
    schema.header = {0, cols, rows, border};
    for (auto& e : schema.entries)
        e = {1, TOVA_FRAMESET_RELATIVE, 0x000000, 0, frameBorder, 0, 0};
    return schema;
}
