// Browser core: public operations on the pictures of a pane's page (which
// of them the user may pick, loading one that was left unloaded, the
// image-select mode), on the pane's content and its forms, and the target of
// the next action event.
//
// A missing pane does nothing and gives the empty answer (0, none or -1).
#pragma once

#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser.h"

struct TContentSpec;

// Flags of the picture loads: 0x1 every place of the same URL still waiting
// follows the one loaded; the others leave out what the user did not point
// at: inline pictures, backgrounds, list markers; for the picked target,
// its kind (a picture, an area's picture, a target of the keys).
enum : uint32_t {
    kPaneImage_AllPlaces = 0x1,
    kPaneImage_NoInline = 0x2,
    kPaneImage_NoBackground = 0x4,
    kPaneImage_NoMarker = 0x8,
    kPaneImage_NoPictureTarget = 0x2,
    kPaneImage_NoAreaTarget = 0x4,
    kPaneImage_NoKeysTarget = 0x8,
};

// How many pictures of the pane's page the user may pick now.
int32_t TBrowser_PaneImages(TBrowser* browser, TBrowserPane* pane);

// Loads the picture the user points at in a pane whose page is active: at
// the point (pane coordinates), the innermost box that shows one of the
// kinds not left out by the flags (an inline picture, a list marker's, a
// box's background), else the page's own background. 1 when a load was
// started (the host is woken), else 0.
int32_t TBrowser_PaneLoadImage(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, uint32_t flags);

// The same for the picture of the page's focused target (the pointer's
// target in the image-select mode) when its kind is not left out.
int32_t TBrowser_PaneLoadSelectedImage(TBrowser* browser, TBrowserPane* pane, uint32_t flags);

// Turns the image-select mode of a started pane on or off: the window's
// focus comes to the pane and, when turned on or while the window sets the
// focus by itself, moves to the first target the mode reaches. Nothing when
// the mode is already so.
void TBrowser_PaneSetImageSelectMode(TBrowser* browser, TBrowserPane* pane, int32_t on);

// In the image-select mode, the data of the picked picture (a content the
// caller deletes) when it may be picked; else none.
TContent* TBrowser_PaneSelectedImageData(TBrowser* browser, TBrowserPane* pane);

// What the network knows of the pane's current content (its spec), none without one.
TContentSpec* TBrowser_PaneContentInfo(TBrowser* browser, TBrowserPane* pane);

// The pane's content URL with its fragment (a new reference the caller
// deletes); 0, -1 without a content or out, -6 without memory.
int32_t TBrowser_PaneMakeURLWithFragment(TBrowser* browser, TBrowserPane* pane, int32_t a, int32_t b,
                                         TURLString* out);

// Every form of the pane's page gets the values its page gave it back.
// Wakes the host.
void TBrowser_PaneResetForm(TBrowser* browser, TBrowserPane* pane);

// The target of the next action event: a page input, or a value standing
// for no input, with the action's kind and data; recorded in the pane's page
// layout, and the pane becomes the window's action pane.
void TBrowser_PaneSetActionTarget(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t kind,
                                  intptr_t data);
void TBrowser_PaneSetActionValue(TBrowser* browser, TBrowserPane* pane, intptr_t value, int32_t kind,
                                 intptr_t data);
