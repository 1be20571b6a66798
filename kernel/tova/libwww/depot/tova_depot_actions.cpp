// Page depot: the anchor, server-side image map and state-observing listener actions.
#include "tova/libwww/depot/tova_depot_actions.h"

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// Passed for both plain anchors and image maps, since both make their request in Follow.
constexpr uint32_t kRequestByAnchor = 8192;
// A bit of the target's fFlag that is read here and not changed. Without it mouse down and up
// leave the target as it is.
constexpr uint32_t kTargetTracksPress = 0x20;

// An anchor listener keeps two string ids: the URL in fValue and the target name in fValue2. Both
// helpers lend the listener's own reference, so callers must not delete the result.
TFixedString AnchorURL(const TPageListener& anchor) { return TFixedString{uint32_t(anchor.fValue)}; }
TFixedString AnchorName(const TPageListener& anchor) { return TFixedString{uint32_t(anchor.fValue2)}; }

// The request for the URL text relative to the page, sent to the pane the
// target name gives, or out under that name when no pane has it. The
// anchor's element goes with it, for the host to read its attributes.
// The page is the link's referer, as it is a form's; the network leaves it
// out where the window's switch or the pages' schemes say so.
void Follow(TPageDepot* depot, TFixedString url, TFixedString target_name, tova_pix element)
{
    TBrowserPane* pane = depot->fPane;
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    if (!browser)
        return;
    TContentRequest request;
    int32_t made;
    {
        // The page's URL serves twice, as the base the link text is resolved against and as the
        // referer. The block ends the text's hold on the string once the request is made.
        TURLStringText text(url);
        const TURLString page{TBrowserPane_DocURL(pane)};
        made = TContentRequest_InitWithRelativeURL(&request, TBrowser_ContentClass(browser), kRequestByAnchor,
                                                   TOVA_CONTENT_METHOD_GET, page, page, text.Text(),
                                                   text.Length(),
                                                   TPageDepot_RequestCharset(depot), TBrowser_PaneContent(browser, pane));
    }
    // A request that could not be made (memory, a URL refused) is no follow.
    if (made != TOVA_E_OK)
        return;
    // A reference of the follow's own: the name stays while the request
    // goes out, whatever the load does with the anchor that held it.
    // No name reads as the empty one, which names the link's own pane.
    const TFixedString target = target_name ? FixedString_NewFS(target_name) : tova_handle_nil;
    // Filled and passed on just when there is an element. Image maps come with nil, so their
    // requests carry a null origin.
    TRequestOrigin origin;
    TRequestOrigin_Clear(&origin);
    if (element)
        TRequestOrigin_Set(&origin, TOVA_ORIGIN_ANCHOR, 0, element);
    {
        // The name reads the text of target, so this block has to close before target is deleted
        // below.
        const TURLStringText name(target);
        TBrowserWindow* window = pane->fWindow;
        TBrowserPane* found = TBrowserWindow_FindTargetPane(window, pane, name.Text());
        // With fLinksStayInWindow set, a name that no pane has falls back to the link's own pane
        // instead of leaving the window.
        if (!found && depot->fClass && depot->fClass->fLinksStayInWindow)
            found = pane;
        // A link into a frame is a step of the frameset page, as when the
        // select key follows it; the window's own page is one on arrival.
        if (found && window && found != &window->fRootPane)
            (void)TBrowser_WindowFrameRequest(browser, window, found, pane, &request, element ? &origin : nullptr);
        else if (found)
            (void)TBrowserPane_RequestLocation(found, pane, &request, nullptr, element ? &origin : nullptr);
        else
            (void)TBrowserPane_RequestLocationInTarget(pane, name.Text(), 2, &request, nullptr);
    }
    // Gives back the follow's own reference; a link without a target name took none.
    if (target)
        (void)TFixedString_Delete(target);
    TContentRequest_Tidy(&request);
}

// The event goes no further than this target: the dispatch reads the stop
// from the listener's flags, which come back to it after the run.
void StopPropagation(TPageListener* record, TPageEventRecord* event)
{
    // Both marks are needed: the dispatch looks at the listener's flag, while the event's flag
    // tells whoever holds the event.
    record->fFlags |= TOVA_PAGELISTENER_STOP;
    event->fFlags |= TOVA_PAGEEVENT_STOPPED;
}

}  // namespace

// An anchor with no URL returns before the event is stopped, so the event can still reach other
// targets. Once there is a URL the event stops here, even if the request later fails.
void TPageDepot_FollowAnchor(TPageDepot* depot, tova_pix target, tova_pix, TPageListener* record,
                             TPageEventRecord* event)
{
    const TFixedString url = AnchorURL(*record);
    if (!url)
        return;
    StopPropagation(record, event);
    // The element comes from the event target, not from the listener; with a nil target the link
    // is followed without an origin.
    const tova_pix element = target ? tova_pix(TPageDepot_ReadEventTarget(depot, target).fOutlineElement) : tova_pix_nil;
    Follow(depot, url, AnchorName(*record), element);
}

// Writes all four outputs in every case, so a caller may read them after a false answer. They are
// zeros when there is no event tree or it has no size callback.
tova_bool TPageDepot_IsmapImageSizes(TPageDepot* depot, uintptr_t element, int32_t* out_natural_width,
                                     int32_t* out_natural_height, int32_t* out_width, int32_t* out_height)
{
    // The callback fills these in the order natural width, natural height, shown width, shown
    // height.
    int32_t sizes[4] = {0, 0, 0, 0};
    const TPageEventTree* tree = depot->fEventTree;
    const bool shown = tree && tree->fImageSizes && tree->fImageSizes(tree->fUser, element, sizes);
    *out_natural_width = sizes[0];
    *out_natural_height = sizes[1];
    *out_width = sizes[2];
    *out_height = sizes[3];
    return shown ? tova_true : tova_false;
}

// Turns a point on the shown image into one on the natural image, in place. For an image 200 wide
// shown at 100, x 30 becomes 60; at a magnification of 512 it is then halved back to 30.
void TPageDepot_IsmapPoint(TPageDepot* depot, uintptr_t element, int32_t* io_x, int32_t* io_y)
{
    int32_t natural_w = 0, natural_h = 0, w = 0, h = 0;
    // A shown width or height of zero would be a divisor below, so such an image answers the point
    // 0,0.
    if (!TPageDepot_IsmapImageSizes(depot, element, &natural_w, &natural_h, &w, &h) || w == 0 || h == 0) {
        *io_x = 0;
        *io_y = 0;
        return;
    }
    // Each axis scales by itself: where a natural size is not known, that coordinate keeps its
    // shown value.
    if (natural_w > 0)
        *io_x = WWWUtil_MulDiv(*io_x, natural_w, w);
    if (natural_h > 0)
        *io_y = WWWUtil_MulDiv(*io_y, natural_h, h);
    const TBrowserPane* pane = depot->fPane;
    // 256 stands for no magnification, and it applies unless bit 0 of fMagFlags is set. The first
    // factor serves both axes.
    const int32_t mag = pane && (pane->fPage.fMagFlags & 1) ? pane->fPage.fMagFactor[0] : 256;
    if (mag != 256 && mag > 0) {
        *io_x = WWWUtil_MulDiv(*io_x, 256, mag);
        *io_y = WWWUtil_MulDiv(*io_y, 256, mag);
    }
}

// The image map listener holds no name itself: its fValue is the place of the anchor listener,
// whose name is lent out. The result is nil if the anchor has none, and must not be deleted.
TFixedString TPageDepot_AnchorTargetName(TPageDepot* depot, const TPageListener* ismap)
{
    const tova_pix anchor = tova_pix(ismap->fValue);
    TOVA_ASSERT_MSG(anchor, "an ISMAP listener refers to an anchor listener");
    return anchor ? AnchorName(TPageDepot_ReadListener(depot, anchor)) : tova_handle_nil;
}

// Appends the point to the anchor's URL as a query: "map" with 12 and 34 gives "map?12,34". An
// answer of 0 means the string could not be made; 1 with a nil URL means the anchor leads nowhere,
// so callers check both. A URL handed out belongs to the caller.
int32_t TPageDepot_IsmapURL(TPageDepot* depot, tova_pix, const TPageListener* record, int32_t x, int32_t y,
                            TFixedString* out_url)
{
    *out_url = tova_handle_nil;
    const tova_pix anchor = tova_pix(record->fValue);
    TOVA_ASSERT_MSG(anchor, "an ISMAP listener refers to an anchor listener");
    const TFixedString url = anchor ? AnchorURL(TPageDepot_ReadListener(depot, anchor)) : tova_handle_nil;
    if (!url)
        return 1;
    // Sets the depot as the source that the allocations in this scope are counted under.
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    TString text = String_NewSS(nullptr, 0);
    if (!text)
        return 0;
    TStringCookie cookie{};
    TStringCookie_Open(text, &cookie);
    // The chain ends at the first append that fails. The cookie is closed in either case, and a
    // partly built text does not become a URL.
    const bool made = TStringCookie_AppendFS(text, &cookie, url) && TStringCookie_AppendChar(text, &cookie, '?') &&
                      TStringCookie_AppendInt(text, &cookie, x) && TStringCookie_AppendChar(text, &cookie, ',') &&
                      TStringCookie_AppendInt(text, &cookie, y);
    (void)TStringCookie_Close(text, &cookie);
    *out_url = made ? FixedString_NewTS(text) : tova_handle_nil;
    // The text was just for building; the fixed string made from it stands alone.
    tova_std_vhandle_free(text);
    return *out_url ? 1 : 0;
}

// Unlike FollowAnchor, this stops the event before any check, so a click on a map whose anchor
// leads nowhere goes no further either.
void TPageDepot_FollowIsmap(TPageDepot* depot, tova_pix target, tova_pix listener, TPageListener* record,
                            TPageEventRecord* event)
{
    StopPropagation(record, event);
    const tova_pix anchor = tova_pix(record->fValue);
    if (!anchor || !AnchorURL(TPageDepot_ReadListener(depot, anchor)))
        return;
    // The anchor must still lead somewhere: its own target is a link.
    const tova_pix anchor_target = TTree_Parent(&depot->fTree, anchor);
    // The anchor listener's parent in the tree is its event target. Without the link or visited
    // flag there, the map is not followed although the listener still has a URL.
    if (!anchor_target ||
        !(TPageDepot_ReadEventTarget(depot, anchor_target).fFlag & (TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED)))
        return;
    (void)target;
    int32_t x = event->fPositions[2];
    int32_t y = event->fPositions[3];
    // Sizes are asked for the event's own target element, the image that was hit, and not for the
    // anchor around it.
    TPageDepot_IsmapPoint(depot, event->fTarget, &x, &y);
    TFixedString url = tova_handle_nil;
    if (!TPageDepot_IsmapURL(depot, listener, record, x, y, &url) || !url)
        return;
    // The target name is borrowed from the anchor listener, and Follow takes its own reference
    // before the request goes out.
    Follow(depot, url, TPageDepot_AnchorTargetName(depot, record), tova_pix_nil);
    TFixedString_Delete(url);
}

// Link and visited exclude each other, and link wins if both flags are set. A link with hover and
// focus gives 0x2 + 0x8 + 0x20 = 0x2A. The pressed flag has no bit here.
uint32_t TPageDepot_PseudoClassBits(uint32_t flags)
{
    uint32_t bits = 0;
    if (flags & TOVA_EVENTTARGET_LINK)
        bits |= 0x2;
    else if (flags & TOVA_EVENTTARGET_VISITED)
        bits |= 0x4;
    if (flags & TOVA_EVENTTARGET_HOVER)
        bits |= 0x8;
    if (flags & TOVA_EVENTTARGET_ACTIVE)
        bits |= 0x10;
    if (flags & TOVA_EVENTTARGET_FOCUS)
        bits |= 0x20;
    return bits;
}

// Applies one event to a copy of the target and stores it if a flag changed; the result says
// whether one did. The redraw answer is separate: a second mouse over in a row asks for a redraw
// but returns 0, and ObserveState then paints nothing.
int32_t TPageDepot_UpdateTargetState(TPageDepot* depot, tova_pix target, tova_pix, const TPageListener* record,
                                     TRect* out_ring, uint32_t* out_pseudo, tova_bool* out_redraw, int32_t event_type)
{
    TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    const uint32_t was = t.fFlag;
    const bool tracks_press = (t.fFlag & kTargetTracksPress) != 0;
    // Noted before the switch, because mouse out clears the flag and still has to know whether the
    // target was down.
    const bool pressed = (t.fFlag & TOVA_EVENTTARGET_PRESSED) != 0;
    // A target without an area has no ring to draw, so focus and blur change its flags without a
    // redraw.
    const bool bounded = t.fBoundRect.fWidth > 0 && t.fBoundRect.fHeight > 0;
    bool redraw = false;
    switch (event_type) {
    case TOVA_PAGEEVENT_TYPEID_DOMACTIVATE:
        // Stays set through mouse events; in this switch blur is what clears it.
        t.fFlag |= TOVA_EVENTTARGET_ACTIVE;
        redraw = true;
        break;
    case TOVA_PAGEEVENT_TYPEID_MOUSEDOWN:
        if (tracks_press) {
            t.fFlag |= TOVA_EVENTTARGET_PRESSED;
            redraw = true;
        }
        break;
    case TOVA_PAGEEVENT_TYPEID_MOUSEUP:
        if (tracks_press) {
            t.fFlag &= ~TOVA_EVENTTARGET_PRESSED;
            redraw = true;
        }
        break;
    case TOVA_PAGEEVENT_TYPEID_MOUSEOVER:
        t.fFlag |= TOVA_EVENTTARGET_HOVER;
        redraw = true;
        break;
    case TOVA_PAGEEVENT_TYPEID_MOUSEOUT:
        t.fFlag &= ~TOVA_EVENTTARGET_HOVER;
        // Leaving a held target releases it, so a later mouse up elsewhere does not leave it
        // looking pressed.
        if (tracks_press && pressed)
            t.fFlag &= ~TOVA_EVENTTARGET_PRESSED;
        // A target that tracks presses is redrawn just if it was down; one that does not is
        // redrawn on each mouse out.
        redraw = !tracks_press || pressed;
        break;
    case TOVA_PAGEEVENT_TYPEID_FOCUS:
        t.fFlag |= TOVA_EVENTTARGET_FOCUS;
        redraw = bounded;
        break;
    case TOVA_PAGEEVENT_TYPEID_BLUR:
        t.fFlag &= ~(TOVA_EVENTTARGET_FOCUS | TOVA_EVENTTARGET_ACTIVE);
        redraw = bounded;
        break;
    default:
        break;
    }
    // Written back before the bounds are asked for below, so that they are worked out from the new
    // state.
    if (t.fFlag != was)
        TPageDepot_WriteEventTarget(depot, target, t);
    *out_pseudo = record->fValue ? TPageDepot_PseudoClassBits(t.fFlag) : 0;
    *out_redraw = redraw ? tova_true : tova_false;
    *out_ring = TRect{0, 0, 0, 0};
    int32_t width = 0;
    // On failure the ring is emptied again, in case it was partly filled; RedrawTarget skips an
    // empty rectangle.
    if (!TPageDepot_FocusTargetBoundsPix(depot, target, out_ring, &width, TOVA_FOCUSBOUNDS_RING))
        *out_ring = TRect{0, 0, 0, 0};
    return t.fFlag != was ? 1 : 0;
}

// Answers true when there is nothing to do, be it no depot, no callback or no element, so false
// can come just from the callback itself.
tova_bool TPageDepot_RestyleForState(TPageDepot* depot, tova_pix doc_element, uint32_t pseudo)
{
    if (!depot || !depot->fStateRestyle || doc_element == tova_pix_nil)
        return tova_true;
    // Link and visited bits are masked off before the callback sees them: 0x2A goes on as 0x28.
    constexpr uint32_t kDynamic = 0x08 | 0x10 | 0x20;  // hover, active, focus
    return depot->fStateRestyle(depot->fStateRestyleUser, doc_element, pseudo & kDynamic);
}

// Takes the rectangle in page coordinates and hands the tree one relative to the scrolled view.
// With fScrollY at 480, a target at y 500 is invalidated at 20.
void TPageDepot_RedrawTarget(TPageDepot* depot, const TRect* rect, tova_bool redraw)
{
    const TPageEventTree* tree = depot->fEventTree;
    if (!redraw || !tree || !tree->fInvalidate || rect->fWidth <= 0 || rect->fHeight <= 0)
        return;
    const TPageLayout* layout = depot->fPane ? TBrowserPane_PageLayout(depot->fPane) : nullptr;
    // Shifted in a copy, as the caller's rectangle must stay in page coordinates.
    TRect shown = *rect;
    if (layout) {
        shown.fX -= layout->fScrollX;
        shown.fY -= layout->fScrollY;
    }
    tree->fInvalidate(tree->fUser, &shown);
}

// Leaves the event's flags alone, so watching the state does not keep the event from an anchor's
// listener.
void TPageDepot_ObserveState(TPageDepot* depot, tova_pix target, tova_pix listener, TPageListener* record,
                             TPageEventRecord* event)
{
    TRect ring{};
    uint32_t pseudo = 0;
    tova_bool redraw = tova_false;
    // The ring is filled by this call, so the redraw has to come after it; an event that changed
    // no flag ends here.
    if (!TPageDepot_UpdateTargetState(depot, target, listener, record, &ring, &pseudo, &redraw,
                                      event->fEventType->fID))
        return;
    TPageDepot_RedrawTarget(depot, &ring, redraw);
}
