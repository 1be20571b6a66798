// Browser tests: a shown page drawn into a recording host display, whose texts and fills are kept in draw order.
#pragma once

#include <string>
#include <vector>

#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/layout/tova_editor_draw.h"

// What the host was asked to draw.
struct DrawnItem {
    std::string fWhat;  // "text", "fill" or "border"
    TRect fRect;
    std::string fText;
    int32_t fCharset;
    uint32_t fColor;
};

// The page of BrowserWithShownPageTest painted through the host's paint,
// clip, text and fill procedures, which record what they are given; the
// clip is the host's own, narrowed by clipping boxes and put back.
class BrowserWithDrawnPageTest : public BrowserWithShownPageTest {
protected:
    void SetUp() override
    {
        BrowserWithShownPageTest::SetUp();
        Drawn().clear();
        HostClip() = TRect{0, 0, 240, 320};
        void** w = fDisplay.fWords;
        w[kAWSSlot_BeginPaint] = reinterpret_cast<void*>(+[](void*, const TRect*) -> void* { return &HostClip(); });
        w[kAWSSlot_EndPaint] = reinterpret_cast<void*>(+[](void*, void*) -> int32_t { return 1; });
        w[kAWSSlot_GetClip] = reinterpret_cast<void*>(+[](void*, void*, TRect* out) { *out = HostClip(); });
        w[kAWSSlot_SetClip] = reinterpret_cast<void*>(+[](void*, void*, const TRect* r) { HostClip() = *r; });
        w[kAWSSlot_DrawText] = reinterpret_cast<void*>(+[](void*, void*, void*, const char* text, int32_t length,
                                                            int32_t charset, int32_t x, int32_t y, int32_t width,
                                                            int32_t height, uint32_t color, int32_t) {
            Drawn().push_back({"text", {x, y, width, height}, std::string(text, size_t(length)), charset, color});
        });
        w[kAWSSlot_FillRect] = reinterpret_cast<void*>(+[](void*, void*, const TRect* r, uint32_t color) {
            Drawn().push_back({"fill", *r, "", -1, color});
        });
        // A border (or an outline) by its outer edge and its top side's colour.
        w[kAWSSlot_DrawBorder] = reinterpret_cast<void*>(
            +[](void*, void*, const TRect* outer, const TRect*, const uint32_t colors[4], const int32_t*) {
                Drawn().push_back({"border", *outer, "", -1, colors[0]});
            });
    }
    static std::vector<DrawnItem>& Drawn()
    {
        static std::vector<DrawnItem> drawn;
        return drawn;
    }
    static TRect& HostClip()
    {
        static TRect clip{0, 0, 240, 320};
        return clip;
    }
    // The page's whole view painted afresh; what it drew is recorded.
    void DrawView()
    {
        Drawn().clear();
        const TRect view{0, 0, 240, 320};
        ASSERT_NE(TPageEditor_Draw(Editor(), &view), 0);
    }
    // The first drawn text that is exactly `text`; y -1 when none was drawn.
    TRect DrawnText(const std::string& text)
    {
        for (const DrawnItem& d : Drawn())
            if (d.fWhat == "text" && d.fText == text) return d.fRect;
        return {0, -1, 0, 0};
    }
    int32_t FillsOf(uint32_t color)
    {
        int32_t n = 0;
        for (const DrawnItem& d : Drawn()) n += d.fWhat == "fill" && d.fColor == color;
        return n;
    }
};
