/*
 * Replaces window, image and form-control work with small file-wide state that a caller can set up
 * and inspect. Image draws still go through to the pane's paint calls, while moves, shows, hides
 * and focus restores only update one shared log. Form inputs come from a small table that has to
 * be filled through the setter before a read succeeds. Counters and table live for the whole
 * process and nothing here resets the counts, so callers should compare differences or clear the
 * log through its pointer.
 */
#include "tova/libwww/layout/tova_draw_neighbours.h"

#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

namespace {

int32_t gImageLoads = 0;
uint32_t gUnloadedImage = 0;
TDrawWindowLog gLog{};
// Inputs are numbered from 1 to 8, and the extra array element lets the number index directly
// while 0 means no input.
constexpr uint32_t kInputs = 8;
TPageInputView gInputs[kInputs + 1];
tova_bool gInputKnown[kInputs + 1];

}  // namespace

// ---- Depot images -------------------------------------------------------------------------

void TPageImage_Load(TPageDepot*, uint32_t image)
{
    if (image)
        ++gImageLoads;
}

// Loads are counted without a matching decrement, so the load count only grows.
void TPageImage_Unrelease(TPageDepot*, uint32_t) {}

void TPageImage_Draw(TPageDepot*, uint32_t image, TBrowserPane* pane, TDisplayContext* dc, const TRect* rect)
{
    if (image)
        TBrowserPane_PaintImage(pane, nullptr, dc, rect, 0, 0);
}

tova_bool TPageImage_DrawMarker(TPageDepot*, uint32_t image, TBrowserPane* pane, TDisplayContext* dc,
                                const TRect* rect)
{
    // The unloaded image starts as 0, so until one is set every nonzero image counts as loaded.
    // The false result tells the caller that nothing was painted.
    if (!image || image == gUnloadedImage)
        return tova_false;
    TBrowserPane_PaintImage(pane, nullptr, dc, rect, 0, 0);
    return tova_true;
}

void TPageImage_DrawBackground(TPageDepot*, uint32_t image, TBrowserPane* pane, TDisplayContext* dc,
                               const TRect* area, const TRect* positioning, const TEditorStyleExBackground*)
{
    // The offset is where the painted area begins inside the positioning box: an area at x 30 with
    // positioning at x 10 gives 20. It goes negative when the area starts further left or higher.
    if (image)
        TBrowserPane_PaintImagePart(pane, tova_handle_nil, dc, area, area->fX - positioning->fX,
                                    area->fY - positioning->fY, tova_true, tova_true);
}

int32_t TPageImage_StandInLoads() { return gImageLoads; }
void TPageImage_StandInSetUnloaded(uint32_t image) { gUnloadedImage = image; }

// ---- Boxes of tables and captions ---------------------------------------------------------

namespace {

// Record must be the type really stored at that tree item, since the cast is unchecked. The box is
// reset before the lookup, so a failed call still leaves it cleared.
template <typename Record>
tova_bool PlaceOnly(TPageEditor* editor, tova_pix pix, TEditorDrawBox* out_box)
{
    *out_box = TEditorDrawBox{};
    const auto* record = static_cast<const Record*>(TTree_LockItem(&editor->fTree, pix));
    if (!record)
        return tova_false;
    // The position is copied while the item is locked, because the record pointer must not be used
    // after the unlock. Width and height stay 0.
    out_box->fRect = TRect{record->fX, record->fY, 0, 0};
    TTree_UnlockItem(&editor->fTree, pix);
    out_box->fVisibility = TOVA_STYLE_ENUM_VISIBLE;
    out_box->fBack.fBackgroundColor = TOVA_STYLE_NO_COLOR;
    for (uint32_t& color : out_box->fBack.fBorderColor)
        color = TOVA_STYLE_NO_COLOR;
    return tova_true;
}

}  // namespace

tova_bool TPageEditor_TableBox(TPageEditor* editor, tova_pix in_table, TEditorDrawBox* out_box)
{
    return PlaceOnly<TEditorTableItem>(editor, in_table, out_box);
}

tova_bool TPageEditor_CaptionBox(TPageEditor* editor, tova_pix in_caption, TEditorDrawBox* out_box)
{
    return PlaceOnly<TEditorCaptionItem>(editor, in_caption, out_box);
}

void TPageEditor_CellSize(TPageEditor*, tova_pix, int32_t* out_width, int32_t* out_height)
{
    *out_width = 0;
    *out_height = 0;
}

// ---- Form controls ------------------------------------------------------------------------

tova_bool TPageDepot_ReadInput(TPageDepot*, uint32_t input, TPageInputView* out_input)
{
    // On failure the output is left untouched, so callers must test the result first.
    if (input == 0 || input > kInputs || !gInputKnown[input])
        return tova_false;
    *out_input = gInputs[input];
    return tova_true;
}

void TPageDepot_WriteInputFlag(TPageDepot*, uint32_t input, uint32_t flag)
{
    if (input > 0 && input <= kInputs)
        gInputs[input].fFlag = flag;
}

void TPageInput_HideWindow(TPageDepot*, uint32_t input)
{
    // Without a window there is nothing to hide, so neither the flag nor the hide count changes.
    if (input == 0 || input > kInputs || !gInputs[input].fWindow)
        return;
    // Clears just the shown bit and keeps the other flags.
    gInputs[input].fFlag &= ~TOVA_PAGEINPUT_FLAG_SHOWN;
    ++gLog.fHides;
}

uintptr_t TPageEditor_ElementControl(TPageEditor*, int32_t) { return 0; }

void TBrowserPane_MoveControl(TBrowserPane*, uintptr_t, int32_t x, int32_t y)
{
    // The count accumulates, but the position holds only the latest move, whether of a control,
    // frame or plug-in.
    ++gLog.fMoves;
    gLog.fX = x;
    gLog.fY = y;
}

void TBrowserPane_ShowControl(TBrowserPane*, uintptr_t) { ++gLog.fShows; }
void TBrowserPane_RestoreControlFocus(TBrowserPane*, uintptr_t) { ++gLog.fRefocus; }

// ---- Iframes and plug-ins -----------------------------------------------------------------

void TPageDepot_MarkFrameShown(TPageDepot*, uint32_t) {}
void TPageDepot_HideFrameWindow(TPageDepot*, TBrowserPane*) { ++gLog.fHides; }

void TBrowserPane_MoveFrameWindow(TBrowserPane*, TBrowserPane*, int32_t x, int32_t y)
{
    ++gLog.fMoves;
    gLog.fX = x;
    gLog.fY = y;
}

void TBrowserPane_ShowFrameWindow(TBrowserPane*, TBrowserPane*) { ++gLog.fShows; }
TNSPlugin* TPageDepot_EmbedPlugin(TPageDepot*, uint32_t) { return nullptr; }
void* TNSPlugin_InstanceWindow(TNSPlugin*) { return nullptr; }

void TNSPlugin_ShowWindowAt(TBrowserPane*, void*, int32_t x, int32_t y)
{
    // One call counts as both a move and a show.
    ++gLog.fMoves;
    ++gLog.fShows;
    gLog.fX = x;
    gLog.fY = y;
}

void TNSPlugin_MarkWindowShown(TNSPlugin*) {}
void TNSPlugin_HideWindow(TNSPlugin*) { ++gLog.fHides; }

TDrawWindowLog* TDrawNeighbours_StandInLog() { return &gLog; }

void TPageDepot_StandInSetInput(uint32_t input, const TPageInputView* in_input)
{
    if (input == 0 || input > kInputs)
        return;
    // A null view makes the input unknown again and clears its slot, so later reads fail.
    gInputKnown[input] = in_input != nullptr;
    gInputs[input] = in_input ? *in_input : TPageInputView{};
}

// ---- Editor preferences, fonts, focus -----------------------------------------------------

void TPageEditor_FocusColorHook(TPageEditor*, tova_pix, uint32_t*, uint32_t*) {}
void TPageEditor_SelectionColorHook(TPageEditor*, tova_pix, uint32_t*, uint32_t*) {}

CSK3Font* TPageDepot_HostFont(TPageDepot*, uint32_t font)
{
    // The font number itself becomes the pointer value, so 5 yields address 5 and 0 yields null.
    // It can be compared but never dereferenced.
    return reinterpret_cast<CSK3Font*>(uintptr_t(font));
}

tova_pix TPageDepot_SelectImageTarget(TPageDepot*) { return tova_pix_nil; }

}  // namespace tova2
