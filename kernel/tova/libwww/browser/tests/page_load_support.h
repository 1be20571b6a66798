// Browser tests: a page loaded from a text into a window's root pane, and the host fonts it is laid out with.
#pragma once

#include <string>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/page_fonts.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_depot_event.h"

// The text as the pane's next content (at "about:page" unless another address is given), written whole; false
// when it could not be made.
inline bool LoadPageText(TBrowserPane* root, const char* html, const char* address = "about:page")
{
    const TFixedString url = FixedString_NewCS(address);
    const TString text = String_NewCS(html);
    const bool loaded = url && text && TBrowserPane_LoadString(root, url, 10, text, -1, 0);
    if (url) (void)TFixedString_Delete(url);
    if (text) tova_std_vhandle_free(text);
    if (loaded) TContent_EndWrite(TBrowserPane_NextContent(root));
    return loaded;
}

// The link a focus target of the pane follows, "" for none.
inline std::string FocusTargetLink(TBrowserPane* pane, const TPageFocusTarget* target)
{
    const TFixedString link = TPageDepot_FocusTargetLinkURL(pane, target);
    std::string text;
    if (link) {
        text.assign(static_cast<const char*>(tova_std_handle_lock(link)) + TOVA_FIXEDSTRING_TEXT,
                    size_t(TFixedString_Length(link)));
        tova_std_handle_unlock(link);
    }
    return text;
}

// Host fonts with small fixed metrics in which every byte is 7 pixels wide,
// so that a place on a line is a byte count.
namespace seven_pixel_fonts {
inline uintptr_t Make(void*, const TPageFontEntry*, int32_t, const char*, int32_t, const TStyleFontKey*, int32_t)
{
    return 0x1000;
}
inline void Release(void*, uintptr_t) {}
inline void Metrics(void*, uintptr_t, int32_t out[5])
{
    const int32_t small[5] = {10, 2, 12, 5, 13};
    for (int32_t i = 0; i < 5; ++i) out[i] = small[i];
}
inline tova_bool NoWidthTable(void*, uintptr_t, int32_t, int16_t*) { return tova_false; }
inline int32_t Measure(void*, uintptr_t, const char*, int32_t length, int32_t) { return 7 * length; }
}  // namespace seven_pixel_fonts

inline TBrowserFontProcs SevenPixelFontProcs()
{
    using namespace seven_pixel_fonts;
    return {nullptr, Make, Release, Metrics, NoWidthTable, Measure, nullptr};
}

// Of the page parts, whose header's records clash with the depot's.
TPageDepotClass* TBrowser_PageDepotClass(TBrowser* browser);

// A window's root pane shown in a host pane of the display's size procedure,
// with the seven-pixel fonts, pages over HTTP and their sub-resources allowed.
inline bool ShowPagesOverHTTP(TBrowser* browser, TBrowserPane* root, void* host, PageFonts* fonts, void** display,
                              void (*pane_size)(void*, int32_t*, int32_t*))
{
    fonts->Install(browser, SevenPixelFontProcs());
    display[kCoreAWS_GetPaneSize] = reinterpret_cast<void*>(pane_size);
    TBrowser_SetAWSInterfaceX(browser, 0, display);
    TBrowserPane_AttachHostPane(browser, root, host);
    TBrowser_PageDepotClass(browser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    return TBrowser_RegisterChannel(browser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(browser)) != 0;
}

// The same fonts under the name older tests use.
struct PlainHostFonts {
    static TBrowserFontProcs Procs() { return SevenPixelFontProcs(); }
};

// A window whose root pane is drawn into a host pane of 240 x 320 with the
// seven-pixel fonts, its wake-ups counted: the loaded page is laid out.
class BrowserWithShownPageTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        fFonts.Install(&fBrowser, SevenPixelFontProcs());
        TAWSInterface_Init(&fDisplay);
        fDisplay.fWords[kCoreAWS_GetPaneSize] = reinterpret_cast<void*>(PaneSize);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, &fDisplay, nullptr);
        TBrowserPane_AttachHostPane(&fBrowser, fRoot, this);
        TBrowser_SetWakeUpCallback(&fBrowser, WakeUp, this);
    }
    void TearDown() override
    {
        TBrowser_SetWakeUpCallback(&fBrowser, nullptr, nullptr);
        TBrowserPane_ForgetHostPane(fRoot, this);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, nullptr, nullptr);
        BrowserWithWindowTest::TearDown();
    }
    static void PaneSize(void*, int32_t* width, int32_t* height)
    {
        *width = 240;
        *height = 320;
    }
    static void WakeUp(void* argument) { ++static_cast<BrowserWithShownPageTest*>(argument)->fWakeUps; }
    // The text loaded into the root pane and stepped until the window's progress says done.
    // What the pages before posted goes first, as a host takes its commands: left in the
    // queue, each load's notices would keep their blocks, and a long test would fill the tank.
    bool LoadShown(const char* html)
    {
        TakeNotices();
        const bool loaded = LoadPageText(fRoot, html);
        for (int32_t i = 0; loaded && i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
        return loaded;
    }
    // Loads the text and lets the window make its page; false unless it was laid out.
    bool Load(const std::string& html)
    {
        return LoadShown(html.c_str()) && Editor() && Editor()->fContextRoot;
    }
    TPageEditor* Editor()
    {
        TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
        return layout ? &layout->fEditor : nullptr;
    }
    // The page drawn over the whole view through a display that only keeps
    // its clip; what the drawing answers (0 when it could not start).
    int32_t DrawView()
    {
        static TRect clip;
        constexpr int32_t kSlots[] = {kAWSSlot_BeginPaint, kAWSSlot_EndPaint, kAWSSlot_GetClip, kAWSSlot_SetClip};
        void** w = fDisplay.fWords;
        w[kAWSSlot_BeginPaint] = reinterpret_cast<void*>(+[](void*, const TRect*) -> void* { return &clip; });
        w[kAWSSlot_EndPaint] = reinterpret_cast<void*>(+[](void*, void*) -> int32_t { return 1; });
        w[kAWSSlot_GetClip] = reinterpret_cast<void*>(+[](void*, void*, TRect* out) { *out = clip; });
        w[kAWSSlot_SetClip] = reinterpret_cast<void*>(+[](void*, void*, const TRect* r) { clip = *r; });
        clip = TRect{0, 0, 240, 320};
        const int32_t drawn = TPageEditor_Draw(Editor(), &clip);
        for (int32_t slot : kSlots)
            w[slot] = nullptr;
        return drawn;
    }
    // The element under the view point, as a press there would be aimed at; nil for none.
    tova_pix ElementAt(int32_t x, int32_t y)
    {
        TPageElementAtPoint at{};
        TPageEditor_ElementAtPoint(Editor(), x, y, &at);
        return at.fElement;
    }
    // The text of the element under the view point, "<none>" for none.
    std::string ElementTextAt(int32_t x, int32_t y)
    {
        const tova_pix element = ElementAt(x, y);
        if (!element) return "<none>";
        return TakeStringText(TPageEditor_ElementText(Editor(), element));
    }

    PageFonts fFonts;
    TAWSInterface fDisplay{};
    int32_t fWakeUps = 0;
};
