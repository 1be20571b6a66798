// Operator animation package: the background beneath a see-through movie,
// composed by the operator glue (TBrekAnim_PaintBackground) from the page as
// it is drawn there: the colour behind the movie, then the background image
// of the nearest enclosing box that shows one, else the page's own.
#include "package/brek/package/flash3/brek_flash3.h"

#include "outside/flashlite3/flashlite3.h"
#include "package/brek/package/flash3/brek_flash3_shared.h"
#include "package/brek/tova_brekanim.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_marquee.h"
#include "tova/libwww/layout/tova_layout.h"

using namespace brek_flash3;

namespace {

// Without any colour of its own the page shows this one (as the page colour does).
constexpr uint32_t kPageColourNone = 0x80FFFFFF;

// Where the composition draws: the composed map stands at the instance's
// place in the pane's view.
struct Composition {
    PagePlace fPlace;
    TRect fVisible;  // view coordinates
    TRect fView;
    uint32_t* fFlags;
    TAnimPixelMap* fComposed = nullptr;
};

// The map's pixels as 32-bit colours, in a map the caller ends with Release.
const uint32_t* As32(const TWWWPixelMap* map, TWWWPixelMap* out)
{
    if (!TWWWPixelMap_InitializePixelMap(out, TOVA_WWWPIXMAP_RGB32, map->fWidth, map->fHeight, map)) return nullptr;
    if (out->fRowBytes != out->fWidth * 4) {
        TWWWPixelMap_Finalize(out);
        return nullptr;
    }
    const auto* pixels = static_cast<const uint32_t*>(TWWWPixelMap_LockPixel(out, nullptr, nullptr));
    if (!pixels) TWWWPixelMap_Finalize(out);
    return pixels;
}

void Release(TWWWPixelMap* map)
{
    TWWWPixelMap_UnlockPixel(map);
    TWWWPixelMap_Finalize(map);
}

TAnimRect ToComposed(const Composition& c, const TRect& r)
{
    return TAnimRect{int16_t(r.fX - c.fVisible.fX), int16_t(r.fY - c.fVisible.fY),
                     int16_t(r.fX + r.fWidth - c.fVisible.fX), int16_t(r.fY + r.fHeight - c.fVisible.fY)};
}

// The depot's blit: only where the source meets the target.
void ComposeBlit(void* user, const TWWWPixelMap* map, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x,
                 int32_t y)
{
    auto* c = static_cast<Composition*>(user);
    TWWWPixelMap copy;
    const uint32_t* pixels = As32(map, &copy);
    if (!pixels) return;
    const TAnimBackgroundImage image{pixels, copy.fWidth, copy.fHeight, 0, 0, tova_false, tova_false};
    const TAnimRect target = ToComposed(*c, TRect{x, y, w, h});
    TBrekAnim_BlitImage(c->fComposed, &image, x - sx - c->fVisible.fX, y - sy - c->fVisible.fY, &target);
    Release(&copy);
}

// The depot's tiling: the area is covered from the tile at the origin.
void ComposeTiles(void* user, const TWWWPixelMap* map, const TRect* area, int32_t origin_x, int32_t origin_y)
{
    auto* c = static_cast<Composition*>(user);
    TWWWPixelMap copy;
    const uint32_t* pixels = As32(map, &copy);
    if (!pixels) return;
    const TAnimBackgroundImage image{pixels,   copy.fWidth, copy.fHeight, origin_x - c->fVisible.fX,
                                     origin_y - c->fVisible.fY, tova_true, tova_true};
    const TAnimRect target = ToComposed(*c, *area);
    TBrekAnim_TileImage(c->fComposed, &image, &target);
    Release(&copy);
}

constexpr TPageDrawProcs kComposeProcs{ComposeBlit, ComposeTiles, nullptr, nullptr};

bool IsElement(TPageEditor* editor, tova_pix item)
{
    return item && TPageEditor_ItemTypeID(editor, item) == TOVA_EDITOR_TYPEID_ELEMENT;
}

// The element's box when it is a block that paints a background image of
// its own: its border box and padding box in view coordinates, and the style.
bool BlockImage(const Composition& c, tova_pix block, TRect* outer, TRect* inner, TEditorBackgroundStyle* back)
{
    TPageEditor* e = c.fPlace.fEditor;
    const TBrowserPane* pane = e->fPane;
    if (!block || TPageEditor_ItemTypeID(e, block) != TOVA_EDITOR_TYPEID_BLOCK) return false;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    if (!b.fExStyle || (b.fBlockFlag & TOVA_EDITOR_BLOCK_BACKGROUND_ON_CANVAS)) return false;
    const TEditorBlockExStyle ex =
        TPageEditor_DrawStyleOf(e, block, TPageEditor_LocateBlockExStyle, TPageEditor_UnlocateBlockExStyle);
    if (!ex.fBack.fImage || ex.fVisibility != TOVA_STYLE_ENUM_VISIBLE) return false;
    int32_t x = 0, y = 0;
    (void)TPageEditor_ItemPosition(e, block, &x, &y);
    *outer = TRect{x - pane->fScrollX, y - pane->fScrollY, b.fWidth, b.fHeight};
    *inner = *outer;
    if (b.fBoxStyle) {
        const TEditorBlockBoxStyle box =
            TPageEditor_DrawStyleOf(e, block, TPageEditor_LocateBlockBoxStyle, TPageEditor_UnlocateBlockBoxStyle);
        TRect_InsetEdges(inner, box.fBorderWidth[TOVA_EDITOR_SIDE_TOP], box.fBorderWidth[TOVA_EDITOR_SIDE_RIGHT],
                         box.fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM], box.fBorderWidth[TOVA_EDITOR_SIDE_LEFT]);
    }
    *back = ex.fBack;
    return true;
}

// The table cell that holds the box (a cell's content lies in blocks and
// float bases inside it) when it paints a background image; its place comes
// from the table's box (rows have none of their own).
bool CellImage(const Composition& c, tova_pix box, TRect* outer, TRect* inner, TEditorBackgroundStyle* back)
{
    TPageEditor* e = c.fPlace.fEditor;
    tova_pix cell = box;
    while (cell && (TPageEditor_ItemTypeID(e, cell) == TOVA_EDITOR_TYPEID_BLOCK ||
                    TPageEditor_ItemTypeID(e, cell) == TOVA_EDITOR_TYPEID_FLOATBASE))
        cell = TTree_Parent(&e->fTree, cell);
    if (!TPageEditor_CellBackground(e, cell, outer, inner, back) || !back->fImage) return false;
    TRect_Offset(outer, -e->fPane->fScrollX, -e->fPane->fScrollY);
    TRect_Offset(inner, -e->fPane->fScrollX, -e->fPane->fScrollY);
    return true;
}

// The background source: walking up from the movie's element, the first
// block, cell or marquee with a background image supplies it; else the
// page's own. A marquee's image stays with its outer block while its content
// scrolls: the movie's place already holds the scroll offset, so beneath the
// movie the image's origin moves by that offset.
int32_t DrawSource(void* user, TAnimPixelMap* composed)
{
    auto* c = static_cast<Composition*>(user);
    c->fComposed = composed;
    TPageEditor* e = c->fPlace.fEditor;
    TPageDrawContext context{&kComposeProcs, c, c->fVisible, c->fView};
    TRect outer, inner;
    TEditorBackgroundStyle back{};
    for (tova_pix up = TTree_Parent(&e->fTree, c->fPlace.fElement); IsElement(e, up); up = TTree_Parent(&e->fTree, up)) {
        TPageEditorMarqueeBox marquee{};
        if (TPageEditor_MarqueeBox(e, up, &marquee)) {
            *c->fFlags |= kAnimBg_Marquee;
            if (BlockImage(*c, marquee.fBlock, &outer, &inner, &back)) {
                TPageEditor_DrawBackgroundImageIn(e, &context, &outer, &inner, &back);
                return TOVA_E_OK;
            }
            continue;
        }
        const tova_pix box = TPageEditor_ElementBoxPix(e, up);
        const bool block = BlockImage(*c, box, &outer, &inner, &back);
        if (block || CellImage(*c, box, &outer, &inner, &back)) {
            *c->fFlags |= block ? kAnimBg_ElementImage : kAnimBg_TableCell;
            TPageEditor_DrawBackgroundImageIn(e, &context, &outer, &inner, &back);
            return TOVA_E_OK;
        }
    }
    if (TPageEditor_CanvasBackground(e, &inner, &back)) TPageEditor_DrawBackgroundImageIn(e, &context, &c->fView, &inner, &back);
    return TOVA_E_OK;
}

// The children of the movie's parent element: negative when text stands
// beside the movie.
int32_t ParentChildren(const PagePlace& place)
{
    TTree* tree = &place.fEditor->fTree;
    const tova_pix parent = TTree_Parent(tree, place.fElement);
    if (!IsElement(place.fEditor, parent)) return -1;
    int32_t children = 0;
    for (tova_pix child = TTree_FirstChild(tree, parent); child; child = TTree_Next(tree, child)) {
        if (!IsElement(place.fEditor, child)) return -1;
        ++children;
    }
    return children;
}

int32_t SurfaceType(const TWWWPixelMap& map)
{
    switch (map.fPixelMapType) {
    case TOVA_WWWPIXMAP_RGB16: return map.fRowBytes == map.fWidth * 2 ? kAnimPixels_565 : 0;
    case TOVA_WWWPIXMAP_RGB32:
    case TOVA_WWWPIXMAP_ARGB32: return map.fRowBytes == map.fWidth * 4 ? kAnimPixels_32 : 0;
    default: return 0;
    }
}

}  // namespace

int32_t TFlashLitePlugin_BREK_UpdateBackground(FLPlayer* object, const void* record, int16_t count)
{
    TFlashLitePlugin* instance = object ? static_cast<TFlashLitePlugin*>(object->fInstance) : nullptr;
    TFlashLitePluginBREK* brek = TFlashLitePlugin_BREK_Record(instance);
    Composition c{};
    // The movie's window may be one of its own: where it stands in the view is the layout's to say.
    if (!brek || !record || count <= 0 || !instance->fHasPicture || !FindPlace(instance, &c.fPlace) ||
        !TPageEditor_ElementArea(c.fPlace.fEditor, c.fPlace.fElement, &c.fVisible))
        return TOVA_E_GENERIC;
    c.fVisible.fWidth = instance->fPicture.fWidth;
    c.fVisible.fHeight = instance->fPicture.fHeight;
    const int32_t surfaceType = SurfaceType(instance->fPicture);
    if (!surfaceType) {
        tovaDebugPrintfPeer("flash: no background beneath a frame buffer of type %d\n",
                            int(instance->fPicture.fPixelMapType));
        return TOVA_E_GENERIC;
    }
    void* pixels = TWWWPixelMap_LockPixel(&instance->fPicture, nullptr, nullptr);
    if (!pixels) return TOVA_E_GENERIC;
    TBrekAnimInstance view{};
    // Each request is a new frame; whether the movie is see-through is the page's to say.
    view.fBackgroundFlags = brek->fAnimBackground & ~uint32_t(kAnimBg_Done | kAnimBg_Transparent);
    if (OpaquePage(instance, brek)) view.fBackgroundFlags |= kAnimBg_Transparent;
    uint32_t colour = brek->fBackgroundColour;
    if (colour == kBrekFlash_NoColour) colour = c.fPlace.fLayout->fCanvasColor;
    view.fPageColour = colour == kBrekFlash_NoColour ? kPageColourNone : colour;
    view.fPlayerState = instance->fPlayerState & 0xF;
    view.fParentChildren = ParentChildren(c.fPlace);
    view.fNativeType = TBrowser_NativePixelMapType(BrowserOf(instance), TOVA_WWWPIXMAP_RGB32);
    view.fSurface = TAnimPixelMap{surfaceType, instance->fPicture.fWidth, instance->fPicture.fHeight, pixels};
    c.fView = c.fPlace.fEditor->fPane ? c.fPlace.fEditor->fPane->fViewRect : TRect{};
    c.fFlags = &view.fBackgroundFlags;
    view.fDrawSource = DrawSource;
    view.fSourceUser = &c;
    const int32_t result = TBrekAnim_PaintBackground(&view, static_cast<const TAnimRect*>(record), count);
    TWWWPixelMap_UnlockPixel(&instance->fPicture);
    brek->fAnimBackground = view.fBackgroundFlags;
    return result;
}
