// Test support of the toolkit tests: a recording host display interface, the browser core's calls recorded, a toolkit with a window.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libplate/pldrawmag.h"
#include "tova/libplate/plpane.h"
#include "tova/libplate/plpws.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"

// One call the host display interface received.
struct HostCall {
    int32_t fSlot = 0;
    void* fWindow = nullptr;
    TRect fRect{};
    TRect fInner{};
    uint32_t fColor = 0;
    int32_t fA = 0, fB = 0;
    int32_t fMapWidth = 0, fMapHeight = 0;
    const void* fPixels = nullptr;
};

// One call of the browser core the toolkit made, or one event that reached
// the browser through a listener ("pane-paint", "draw-rect", "embed-paint",
// "scroll-to", "resize", "window", "pane", "input", "pick", "option", "group", "embed").
struct CoreCall {
    std::string fWhat;
    int32_t fEvent = 0;
    int32_t fX = 0, fY = 0;
    int32_t fKey = 0;
    TRect fRect{};
    const void* fTarget = nullptr;
    uintptr_t fOption = 0;  // "option" and "pick": the option index; "group": the group handle
};

struct Recorder {
    std::vector<HostCall> fHost;
    std::vector<CoreCall> fCore;
    TRect fClip{0, 0, 10000, 10000};
    int32_t fClientWidth = 240;
    int32_t fClientHeight = 320;
    int32_t fFontStatedHeight = 12;  // the fifth word of the font information; -1: none
    int32_t fWideCharset = -2;       // text measured in this character set is 12 a byte wide, other text 6
    int32_t fFontsMade = 0;
    int32_t fFontsReleased = 0;
    std::vector<const HostCall*> Slot(int32_t slot) const;
    // The calls of a slot copied out, to outlive a Clear.
    std::vector<HostCall> Copies(int32_t slot) const;
    void Clear()
    {
        fHost.clear();
        fCore.clear();
    }
};
extern Recorder gRecorder;

// The fills and borders recorded, painted in order into a picture of the
// area, one character a pixel: a colour's letter from the legend, '?' for
// another colour and '.' where nothing was painted. A border paints its
// first colour between its outer and inner rectangles.
struct Legend {
    uint32_t fColor;
    char fLetter;
};
std::vector<std::string> Painted(const TRect& area, std::initializer_list<Legend> legend);

// The host's display and embed interfaces, recording into gRecorder.
void FillRecordingHost(TAWSInterface* display, TAWSEmbedInterface* embed);
// The browser's notification procedures of the listeners, recording into gRecorder.
void InstallRecordingBrowser();

// A toolkit over the recording host, with one browser window and its root
// pane (host window kHostWindow, 240 × 320).
class PlateTest : public TovaTankTest {
protected:
    static void* HostWindow() { return reinterpret_cast<void*>(uintptr_t{0x7001}); }
    void SetUp() override;
    void TearDown() override;

    // A plate-drawn frame pane under the root pane, shown, at bounds `r`.
    TPLPlate NewFramePane(const TRect& r, TBrowserPane* browserPane = nullptr);
    // A control made through the plate display interface's create slot.
    TPLPlate NewControl(int32_t kind, const TRect& bounds, TPLPlate pane = kPLPlate_Nil, tova_pix pix = 0x400,
                        int32_t vertical = 0);
    // A control of `desc` made through the create slot (deleted in TearDown);
    // placed: moved and sized to `bounds` and shown.
    TPLPlate MadeControl(const TPWSControlDesc& desc);
    TPLPlate PlaceControl(const TPWSControlDesc& desc, const TRect& bounds);
    // A key press (or its release) dispatched to `target`.
    static tova_bool Key(TPLPlate target, int32_t key, bool release = false);
    // The page's pick notifications, as option indexes.
    static std::vector<uintptr_t> Picks();
    // A picture of the toolkit's first native type, every pixel `color`, all
    // its rows valid; nil when its pixels cannot be had.
    TWWWPixelMap* NewMap(int32_t width, int32_t height, uint32_t color = 0xFF808080);
    TAWSInterface* Plate() { return TPWSGlobalContext_DisplayInterface(&fGlobal, 0); }
    template <typename F>
    F Slot(int32_t slot)
    {
        return reinterpret_cast<F>(Plate()->fWords[slot]);
    }

    TWWWPixelMapModule fModule{};
    TBrowser fBrowser{};
    TBrowserWindow fWindow{};
    TAWSInterface fHost{};
    TAWSEmbedInterface fHostEmbed{};
    TPWSGlobalContext* fGlobal = nullptr;
    TPL* fPL = nullptr;
    TPLPlate fRoot = kPLPlate_Nil;
    TAWSEventListener fWindowListener{};  // keys arrive here
    TAWSEventListener fRootListener{};    // the root pane's: pointer events arrive here
    std::vector<TPLPlate> fMade;  // deleted in TearDown, last first
};
