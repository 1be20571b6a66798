// Stand-ins of the style-sheet parser's settings that the layout reads.
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include "tova/libwww/browser/tova_depot_js.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_layout_neighbours.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"

#include <cstring>

namespace tova2 {

// Answers the layout's calls into the style-sheet parser, the page depot, the editor preferences
// and the pane with fixed or minimal results. Several calls ignore their object and return a
// constant or do nothing, and an image is simply identified by its URL. The visibility and
// position hooks first look for a procedure in the editor's preferences. The settle count and the
// one named item are file-wide variables, so different depots share them.
int32_t TCSSParser_MarqueeSpeed(const TCSSParser*, int32_t which)
{
    static const int32_t kSpeeds[3] = {3, 6, 12};
    // An index outside 0 to 2 falls back on the normal speed: -1 and 3 both yield 6, while 2
    // yields 12.
    return which >= 0 && which < 3 ? kSpeeds[which] : kSpeeds[TOVA_MARQUEE_SPEED_NORMAL];
}

int32_t TPageDepot_NewBackgroundImage(TPageDepot*, uint32_t url, tova_pix, uint32_t* out_image)
{
    *out_image = url;
    return 0;
}

namespace {
const TPageEditorPref* PrefOf(const TPageEditor* editor)
{
    return editor ? static_cast<const TPageEditorPref*>(editor->fPref) : nullptr;
}
}  // namespace

// A null editor, an editor without preferences and an unset procedure all lead to the style's own
// visibility.
int32_t TPageEditor_VisibilityHook(TPageEditor* editor, const TElementStyleView* view)
{
    const TPageEditorPref* pref = PrefOf(editor);
    return pref && pref->fVisibility ? pref->fVisibility(pref, editor, view) : TElementStyle_Visibility(view);
}

int32_t TPageEditor_PositionHook(TPageEditor* editor, const TElementStyleView* view)
{
    const TPageEditorPref* pref = PrefOf(editor);
    return pref && pref->fPosition ? pref->fPosition(pref, editor, view) : TElementStyle_Position(view);
}

void TPageDepot_SetImageItem(TPageDepot*, uint32_t, tova_pix) {}

int32_t TPageDepot_FindImage(TPageDepot*, uint32_t url, uint32_t* out_image)
{
    *out_image = url;
    return 0;
}

uint32_t TPageEditor_PrefFlags(TPageEditor*) { return 0; }

namespace {

int32_t gSettles = 0;
char gNamedItemName[64];
TPageNamedItem gNamedItem{};

}  // namespace

void TPageEditor_HandleEvent(TPageEditor* editor, const TAWSEvent* in_event)
{
    if (!editor->fPageLayout)
        return;
    ++editor->fPageLayout->fEvents;
    editor->fPageLayout->fLastEvent = *in_event;
}

tova_bool TPageEditor_LinePageY(TPageEditor*, tova_pix, int32_t*) { return tova_false; }

void TPageDepot_ResetDrawState(TPageDepot*) {}
void TPageDepot_ViewMoved(TPageDepot*, const TRect*) {}
void TPageDepot_SettleFocus(TPageDepot*) { ++gSettles; }
int32_t TPageDepot_StandInSettles() { return gSettles; }

void TPageDepot_MaxImageSize(TPageDepot*, int32_t* out_width, int32_t* out_height)
{
    *out_width = *out_height = INT32_MAX;
}
tova_bool TPageDepot_FitsImages(TPageDepot*) { return tova_false; }
void TPageDepot_ClearImageScaling(TPageDepot*) {}

// The length check keeps the index into the stored name in bounds. The terminator check rejects a
// mere prefix: with "top" stored, length 2 of "to" compares equal, but the next stored character
// is 'p', so the answer is false and *out_item stays untouched.
tova_bool TPageDepot_FindNamedItem(TPageDepot*, const char* in_name, int32_t in_length, TPageNamedItem* out_item)
{
    if (in_length <= 0 || in_length >= int32_t(sizeof gNamedItemName) ||
        std::strncmp(gNamedItemName, in_name, size_t(in_length)) != 0 || gNamedItemName[in_length] != 0)
        return tova_false;
    *out_item = gNamedItem;
    return tova_true;
}

void TPageDepot_StandInSetNamedItem(const char* in_name, const TPageNamedItem* in_item)
{
    gNamedItemName[0] = 0;
    // The name is emptied first, so a null name leaves nothing that a lookup can match; in_item is
    // read only when a name is given.
    if (!in_name)
        return;
    std::strncpy(gNamedItemName, in_name, sizeof gNamedItemName - 1);
    gNamedItemName[sizeof gNamedItemName - 1] = 0;
    gNamedItem = *in_item;
}

tova_bool TBrowserPane_ContentPositionable(TBrowserPane*) { return tova_true; }

}  // namespace tova2
