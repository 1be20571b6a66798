// Embedded vector animations on operator pages: which one is active, and
// the background composed beneath a transparent one.
//
// The player draws into a 16-bit surface of its own. For a transparent
// animation the glue composes what lies beneath it, the page's colour and
// its tiled background image, and copies that into the surface before the
// player paints its frame.
#pragma once

#include <cstdint>

#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/tova_base.h"

enum : uint32_t {
    kAnimBg_Done = 0x1,
    kAnimBg_SeveralChildren = 0x2,
    kAnimBg_Transparent = 0x4,
    kAnimBg_Examined = 0x8,
    kAnimBg_ElementImage = 0x10,
    kAnimBg_TableCell = 0x20,
    kAnimBg_Marquee = 0x40,
};
inline constexpr uint32_t kAnim_NoColour = 0xFF000000u;
enum : int32_t { kAnimState_Startable = 1, kAnimState_Playing = 2, kAnimState_Deferred = 4 };
inline constexpr int32_t kAnimKind_NeverActive = 24;
// Pixel types of the page's pixel maps.
enum : int32_t { kAnimPixels_32 = 1, kAnimPixels_565 = 4 };

struct TAnimRect {
    int16_t fLeft, fTop, fRight, fBottom;  // right and bottom outside
};

// A map of pixels in tank memory: 32-bit 0xAARRGGBB or 16-bit RGB565.
struct TAnimPixelMap {
    int32_t fType;
    int32_t fWidth;
    int32_t fHeight;
    void* fPixels;  // rows of fWidth pixels, nil none
};
// 0, or -6 without memory; -1 for another pixel type.
int32_t TAnimPixelMap_Initialize(TAnimPixelMap* map, int32_t type, int32_t width, int32_t height);
void TAnimPixelMap_Finalize(TAnimPixelMap* map);

// A background image and where its origin lies relative to the instance's
// rectangle (as the enclosing element, table cell or marquee put it).
struct TAnimBackgroundImage {
    const uint32_t* fPixels;  // 32-bit, nil: no image
    int32_t fWidth;
    int32_t fHeight;
    int32_t fOffsetX;
    int32_t fOffsetY;
    tova_bool fRepeatX;
    tova_bool fRepeatY;
};

// Draws the background image of the instance's source into the composed map
// (filled with the page colour already): 0, or -1 when there is no source.
using TBrekAnimDrawSource = int32_t (*)(void* user, TAnimPixelMap* composed);

// What this glue reads and writes of an instance.
struct TBrekAnimInstance {
    uint32_t fBackgroundFlags;
    uint32_t fPageColour;  // kAnim_NoColour: none
    int32_t fPlayerState;  // a 4-bit field
    tova_bool fActive;
    tova_bool fStarted;
    tova_bool fDeferredStart;
    int32_t fKind;
    int32_t fStatus;
    // The parent element's child count; negative when it holds further content.
    int32_t fParentChildren;
    int32_t fNativeType;    // the page's pixel type
    TAnimPixelMap fSurface;  // the player's: 16-bit, or 32-bit words 0x00RRGGBB
    TAnimBackgroundImage fBackground;
    // The page's own drawing of the background, in place of fBackground; nil none.
    TBrekAnimDrawSource fDrawSource;
    void* fSourceUser;
};

struct TBrekAnimClassData {
    tova_bool fAllActive;
    int32_t fSettings[5];
};

using TBrekAnimProc = void (*)(void* user);

// Decides the active animations among a page's instances: 0 when one
// became active, -1 when none did. The procedure, when given, is called at
// the end with its user value.
int32_t TBrekAnim_ActivateCollected(const TBrekAnimClassData* data, TBrekAnimInstance* const* instances,
                                    int32_t count, TBrekAnimProc proc, void* user);
// The background beneath a transparent instance before its frame: 0, -1
// (no background source or a pixel type without conversion), -6.
int32_t TBrekAnim_PaintBackground(TBrekAnimInstance* instance, const TAnimRect* dirty, int32_t count);
int32_t TBrekAnim_Status(const TBrekAnimInstance* instance);

// The plug-in host's live animation instances on the pages of a pane tree,
// the tree's panes in order and each page's in the order it made them, at
// most the browser's animation limit (the array has room for that many):
// their count, or -8 without a browser, pane or array.
struct TBrowser;
struct TBrowserPane;
struct TFlashLitePlugin;
int32_t TBrekAnim_CollectInstances(TBrowser* browser, TBrowserPane* pane, TFlashLitePlugin** array);
// The class data and the browser's animation procedure that activation
// reads (one animation class; the operator package sets them).
TBrekAnimClassData* TBrekAnim_ClassData(TBrowser* browser);
void TBrekAnim_SetProc(TBrowser* browser, TBrekAnimProc proc, void* user);
// The operator package's five settings words of the class: 1, or 0 without
// a browser or settings.
int32_t TBrekAnim_SetClassSettings(TBrowser* browser, const int32_t settings[5]);
// The instance stays started but is no longer the active one.
void TBrekAnim_Deactivate(TFlashLitePlugin* instance);
// Decides the active animations of the page in the pane tree and starts the
// chosen ones: 0, or -1 when none became active or the pane is not ready
// (handlers still to finish, or held).
int32_t TBrekAnim_Activate(TBrowser* browser, TBrowserPane* pane);
// A new reference to the URL of the page that shows the instance; nil when
// it is on no page.
TURLString TBrekAnim_PageURL(const TFlashLitePlugin* instance);

// The parts of the composition, each on its own.
// The first tile's coordinate for an offset: the offset wrapped into the
// image, one image earlier, so that the tiles cover from 0.
int32_t TBrekAnim_TileStart(int32_t offset, int32_t size);
// Copies the image at (x, y) into the map, only where it meets `target`.
void TBrekAnim_BlitImage(TAnimPixelMap* map, const TAnimBackgroundImage* image, int32_t x, int32_t y,
                         const TAnimRect* target);
// Repeats the image from its offset until `target` is covered in the
// directions it repeats in.
void TBrekAnim_TileImage(TAnimPixelMap* map, const TAnimBackgroundImage* image, const TAnimRect* target);
// The page colour for a map of the native type (32-bit kept, RGB565) and for
// the 16-bit surface; false for another type (logged).
tova_bool TBrekAnim_ConvertColourImageAndColour(uint32_t colour, int32_t nativeType, uint32_t* out);
tova_bool TBrekAnim_ConvertColourOnly(uint32_t colour, int32_t nativeType, uint16_t* out);
inline uint16_t TBrekAnim_RGB565(uint32_t c)
{
    return uint16_t(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}
// Copies the dirty rectangles of the composed map into the surface (16-bit,
// or 32-bit words whose top byte stays 0).
void TBrekAnim_CopyToSurface(const TAnimPixelMap* composed, TAnimPixelMap* surface, const TAnimRect* dirty,
                             int32_t count);
