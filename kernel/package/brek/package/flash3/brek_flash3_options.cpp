// Operator animation package: what a movie says of itself (its contents
// version and metadata) and how the animation then sits on the page: the
// page colour behind it, its paint, and what the host layer asks of it.
#include "package/brek/package/flash3/brek_flash3.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "outside/flashlite3/flashlite3.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "package/tova/package/libfl3/flash_host.h"
#include "package/tova/package/libfl3/flash_metadata.h"
#include "package/tova/package/libfl3/flash_script.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libwww/browser/tova_browser.h"
#include "package/brek/tova_browser_brek.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"
#include "package/brek/package/flash3/brek_flash3_shared.h"

using namespace brek_flash3;

// The value ApplyOptions last read from the movie's metadata; -1 tells the caller that the
// instance has no record. Metadata itself never gives a negative number, because ReadDigits
// refuses a sign.
int32_t TFlashLitePlugin_BREK_BgAlpha(const TFlashLitePlugin* instance)
{
    const TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    return record ? record->fBgAlpha : -1;
}

int32_t TFlashLitePlugin_BREK_WindowMode(const TFlashLitePlugin* instance)
{
    return TFlashLitePlugin_GetWindowMode(instance);
}

// An instance without a record answers 1, so a movie nothing is known about counts as locked.
int32_t TFlashLitePlugin_BREK_ForwardLock(const TFlashLitePlugin* instance)
{
    const TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    return record ? record->fForwardLock : 1;
}

// Null and empty text are no number, and neither is text with a sign, a space or a unit: "100"
// passes, while "-5" and "100k" do not.
int32_t TFlashLitePlugin_BREK_IsDigits(const char* text)
{
    if (!text || !*text) return 0;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return 0;
    return 1;
}

// On refusal the target is left untouched, so the caller's earlier value stays in force. The digit
// check comes first because it also keeps a null text away from strlen.
int32_t TFlashLitePlugin_BREK_ReadDigits(const char* text, int32_t* into)
{
    if (!TFlashLitePlugin_BREK_IsDigits(text)) return 0;
    // Past the 32-bit range the value saturates: a wrapped one could land
    // inside a limit (4294967297 would allow a kilobyte of storage).
    *into = tova_ss_to_long(text, int32_t(std::strlen(text)), nullptr, nullptr, 10, nullptr);
    return 1;
}

void TFlashLitePlugin_BREK_ApplyOptions(TFlashLitePlugin* instance, const uint8_t* bytes, int32_t length)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    if (!record) return;
    TOVA_ASSERT(bytes && length > 0);
    // Without contents the method still goes on: the version counts as 0, no metadata is read, and
    // only the alpha choice at the end takes effect.
    const bool have = bytes && length > 0;
    const bool uncompressed = have && length >= 3 && std::memcmp(bytes, "FWS", 3) == 0;
    // The fourth byte of a Flash file holds the version and lies outside the compressed part, so
    // it can be read for a compressed movie too. Three bytes of "FWS" alone give version 0 and
    // lock the movie below.
    const int32_t version = have && length > 3 ? bytes[3] : 0;
    if (have) {
        tovaDebugPrintfPeer("Flash %.8x: contents version = %d\n", unsigned(uintptr_t(instance)), version);
        // Nothing later in this method takes the lock back: the metadata test further down covers
        // exactly the movies this line passes over, and it too can only set the lock.
        if (uncompressed && version < 5) record->fForwardLock = 1;
        // The metadata the movie carries, read into the instance's tree.
        TFlashLitePlugin_ReadMetadata(instance);
    }
    if (have && instance->fHasMetadata) {
        // The first value of a metadata entry, which is freed here and so must be compared before
        // that. A missing entry counts as different.
        const auto firstIs = [&](int32_t id, const char* wanted) {
            char* value = TFlashLitePlugin_GetMetaParams(instance, id, 0);
            const bool same = value && tova_ss_istreq_cs(value, int32_t(std::strlen(value)), wanted);
            if (value) tova_std_memory_free(value);
            return same;
        };
        // A missing or malformed entry leaves the record's field as it was, since ReadDigits
        // accepts null and writes only on success.
        const auto firstNumber = [&](int32_t id, int32_t* into) {
            char* value = TFlashLitePlugin_GetMetaParams(instance, id, 0);
            (void)TFlashLitePlugin_BREK_ReadDigits(value, into);
            if (value) tova_std_memory_free(value);
        };
        TBrowser* browser = BrowserOf(instance);
        // The test of the option bit keeps a player that already has it from being destroyed and
        // made again. Without a browser the feature switch cannot be asked, and the option is
        // allowed.
        if (!(browser && TBrowser_BREK_FeaturesOff(browser)) && !(instance->fOptions & 1u) &&
            (firstIs(TOVA_FLMETA_TYPE, "4waynavigation") || firstIs(TOVA_FLMETA_LI, "4waynavigation"))) {
            // The player takes its option word when it is made: it is made again with the new one.
            instance->fOptions |= 1u;
            // Destroy fills in the state that Restore takes up, so Restore runs only when Destroy
            // reports success. Its own result is ignored: the limits below are read either way.
            int32_t state = 0;
            if (TFlashLitePlugin_Destroy(instance, &state)) (void)TFlashLitePlugin_BREK_Restore(instance, &state);
        }
        firstNumber(TOVA_FLMETA_MAXSTORAGE, &record->fMaxStorage);
        firstNumber(TOVA_FLMETA_BGALPHA, &record->fBgAlpha);
        if (OpaquePage(instance, record)) TFlashLitePlugin_BREK_PageColour(instance);
        if ((version > 4 || !uncompressed) && firstIs(TOVA_FLMETA_FORWARDLOCK, "true")) record->fForwardLock = 1;
    }
    // Here OpaquePage being true is the see-through case: the movie gets alpha 0 and the page
    // colour stands behind it, and the background composition sets its transparent flag on the
    // same test. This runs for movies without metadata as well.
    if (OpaquePage(instance, record)) {
        TFlashLitePlugin_SetBgAlpha(instance, 0, 1);
    } else {
        TFlashLitePlugin_SetBgAlpha(instance, 255, 0);
        record->fColourFlags |= kBrekFlashColour_Opaque;
    }
}

// ---- The page colour behind the movie --------------------------------------------------------

namespace {

// The blocks of a page the operator's colour rules know: the body and the
// viewer's two blocks, each with its colour-flag kind.
struct DialectBlock {
    int32_t fTag;
    // A bit of the record's fColourFlags. It must not be 0, which DialectKind returns for "none",
    // and it has to lie within kBrekFlashColour_BlockKinds, or FindDialectBlock would not clear it
    // before the next search.
    uint32_t fKind;
};
constexpr DialectBlock kDialectBlocks[] = {
    {TOVA_HTML_TAG_BODY, 0x10}, {TOVA_HTML_TAG_VIEWER_SYSTEM, 0x20}, {TOVA_HTML_TAG_VIEWER_USER, 0x40}};
// Without any colour of its own the page shows this one.
constexpr uint32_t kPageColourNone = 0x80FFFFFF;

}  // namespace

// Gathers the element, editor, outline and layout that the colour and background code work on. The
// pointers are borrowed from the page, so a place is looked up afresh for each use and not kept.
// After false the fields may be partly filled and must not be read.
bool brek_flash3::FindPlace(const TFlashLitePlugin* instance, PagePlace* out)
{
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    TBrowser* browser = BrowserOf(instance);
    TNSPlugin* registry = browser ? TBrowser_PluginRegistry(browser) : nullptr;
    TBrowserPageParts* parts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    // The outline below is a member of the current document, so that document has to exist before
    // its address is taken.
    if (!registry || !parts || !parts->fNetDocs.fCurrent || !instance->fInstance) return false;
    out->fElement = TNSPlugin_InstanceElement(registry, instance->fInstance, &out->fEditor);
    out->fOutline = &parts->fNetDocs.fCurrent->fOutline;
    out->fLayout = TBrowserPane_PageLayout(pane);
    return out->fElement && out->fEditor && out->fLayout;
}

namespace {

// Nil is no element, so the loops that climb with ParentOf end by this one test both at the top of
// the tree and at an item of another type.
bool IsElement(const PagePlace& place, tova_pix item)
{
    return item && TPageEditor_ItemTypeID(place.fEditor, item) == TOVA_EDITOR_TYPEID_ELEMENT;
}

tova_pix ParentOf(const PagePlace& place, tova_pix item) { return TTree_Parent(&place.fEditor->fTree, item); }

// The colour-flag kind of a dialect block's element, 0 for any other element.
uint32_t DialectKind(const PagePlace& place, tova_pix element)
{
    // An element may have no document node; the outline is then not asked, and the tag becomes -1.
    const tova_pix node = TPageEditor_Read(place.fEditor, element, &TEditorElement::fDocNode);
    const int32_t tag = node ? TPageOutline_HTMLToken(place.fOutline, node) : -1;
    for (const DialectBlock& d : kDialectBlocks)
        if (d.fTag == tag) return d.fKind;
    return 0;
}

// Reads the computed style, not a box, so it also serves ancestors that have no box. The colour is
// taken out before the reader is closed.
uint32_t StyleBackground(const PagePlace& place, tova_pix element)
{
    TElementStyleStore* store = TPageEditor_StyleStore(place.fEditor);
    if (!store) return kBrekFlash_NoColour;
    const TElementStyleRef computed = TPageEditor_Read(place.fEditor, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    const uint32_t colour = TStyleReader_BackgroundColor(&reader);
    TStyleReader_Close(&reader);
    return colour;
}

// The element's own background: that of the inline box it stands in.
uint32_t InlineBackground(const PagePlace& place)
{
    TPageEditor* editor = place.fEditor;
    tova_pix box = TPageEditor_ElementBoxPix(editor, place.fElement);
    // When the element's box is a block, the inline box is reached through the block. If that link
    // is nil or leads to another type, the element has no colour of its own and PageColour starts
    // climbing.
    if (box && TPageEditor_ItemTypeID(editor, box) == TOVA_EDITOR_TYPEID_BLOCK)
        box = TPageEditor_Read(editor, box, &TEditorBlock::fInline);
    if (!box || TPageEditor_ItemTypeID(editor, box) != TOVA_EDITOR_TYPEID_INLINE) return kBrekFlash_NoColour;
    // The located style is used only until it is unlocated, so the colour is copied out first;
    // every locate needs its matching unlocate.
    const uint32_t colour = TPageEditor_LocateInlineBoxStyle(editor, box)->fBack.fColor;
    TPageEditor_UnlocateInlineBoxStyle(editor, box);
    return colour;
}

// A block shows a background of its own.
bool HasBackground(TPageEditor* editor, tova_pix item)
{
    if (!item || TPageEditor_ItemTypeID(editor, item) != TOVA_EDITOR_TYPEID_BLOCK) return false;
    const TEditorBlockExStyle* ex = TPageEditor_LocateBlockExStyle(editor, item);
    // An image is enough: a block with no colour but a background image still hides the page
    // behind it.
    const bool shown = ex->fBack.fColor != kBrekFlash_NoColour || ex->fBack.fImage;
    TPageEditor_UnlocateBlockExStyle(editor, item);
    return shown;
}

}  // namespace

// Finds the nearest dialect block, starting with the movie's own element, and notes its kind in
// the record. The old kind bits are cleared before the search, so a search that ends in nil leaves
// none set.
tova_pix TFlashLitePlugin_BREK_FindDialectBlock(TFlashLitePlugin* instance)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    PagePlace place;
    if (!record || !FindPlace(instance, &place)) return tova_pix_nil;
    record->fColourFlags &= ~kBrekFlashColour_BlockKinds;
    tova_pix element = place.fElement;
    uint32_t kind = 0;
    // The work is done in the condition: the climb stops with kind set and element on the block
    // found, or with kind 0 when the elements run out.
    for (; IsElement(place, element) && !(kind = DialectKind(place, element)); element = ParentOf(place, element)) {
    }
    const tova_pix block = kind ? TPageEditor_ElementBoxPix(place.fEditor, element) : tova_pix_nil;
    // A block whose parent paints no background of its own shows the page's: the page is its background.
    if (!block || TPageEditor_ItemTypeID(place.fEditor, block) != TOVA_EDITOR_TYPEID_BLOCK ||
        !HasBackground(place.fEditor, ParentOf(place, block)))
        return tova_pix_nil;
    record->fColourFlags |= kind;
    return block;
}

// Settles the colour behind a see-through movie and whether it belongs to content inside a dialect
// block or to the page. UpdateBackground later paints with the colour stored here. The redraw flag
// is raised only when something changed, and this method never clears it.
void TFlashLitePlugin_BREK_PageColour(TFlashLitePlugin* instance)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    PagePlace place;
    if (!record || !OpaquePage(instance, record) || !FindPlace(instance, &place)) return;
    // The colour nearest the element: its own, else its ancestors' up to the document's root.
    uint32_t colour = InlineBackground(place);
    // Counts the ancestors looked at, including the one that supplies the colour; it stays 0 when
    // the element's own inline box has one.
    int32_t climbed = 0;
    for (tova_pix up = ParentOf(place, place.fElement); colour == kBrekFlash_NoColour && up;
         up = ParentOf(place, up)) {
        TOVA_ASSERT_MSG(IsElement(place, up), "elem->fType->fID == TOVA_EDITOR_TYPEID_ELEMENT");
        if (!IsElement(place, up)) break;
        ++climbed;
        const uint32_t found = StyleBackground(place, up);
        // The topmost element ends the climb before its colour is taken over: colour stays unset,
        // and the canvas colour is used instead.
        if (up == place.fEditor->fElementRoot || !IsElement(place, ParentOf(place, up))) {
            if (found == kBrekFlash_NoColour)
                tovaDebugPrintfPeer("Found out_color, and out_color is TOVA_COLOR_TRANSPARENT.\n");
            break;
        }
        colour = found;
    }
    bool inside = false;
    if (colour != kBrekFlash_NoColour) {
        // The colour is the block's own when it comes from below the enclosing dialect block.
        int32_t levels = 0;
        // For a movie in a paragraph in a division in the body, levels becomes 3. A colour from
        // the division has climbed 2 and lies inside; one from the body has climbed 3 and does
        // not. With no dialect block above, levels counts up to the top element, whose colour is
        // not taken, so a colour found on the way counts as inside.
        for (tova_pix up = ParentOf(place, place.fElement); IsElement(place, up); up = ParentOf(place, up)) {
            ++levels;
            if (DialectKind(place, up)) break;
        }
        inside = climbed < levels;
    } else {
        colour = place.fLayout->fCanvasColor != kBrekFlash_NoColour ? place.fLayout->fCanvasColor : kPageColourNone;
    }
    // This must be a reference: FindDialectBlock below changes the same word, and writing back a
    // copy taken here would undo its kind bits.
    uint32_t& flags = record->fColourFlags;
    if (colour != record->fBackgroundColour) {
        record->fBackgroundColour = colour;
        flags |= kBrekFlashColour_Redraw;
    }
    if (inside) {
        // Moving into or out of a block asks for a redraw even when the colour is the same. For a
        // colour inside a block no background element is searched, and the recorded one stays as
        // it is.
        if (!(flags & kBrekFlashColour_InBlock)) flags |= kBrekFlashColour_Redraw;
        flags |= kBrekFlashColour_InBlock;
        return;
    }
    if (flags & kBrekFlashColour_InBlock) flags |= kBrekFlashColour_Redraw;
    flags &= ~kBrekFlashColour_InBlock;
    const tova_pix background = TFlashLitePlugin_BREK_FindDialectBlock(instance);
    const bool element = background != tova_pix_nil;
    // A redraw is due when another block is found or when the earlier one is gone; nil following
    // nil changes nothing.
    if (element ? background != record->fBackgroundElement : record->fBackgroundElement != tova_pix_nil) {
        record->fBackgroundElement = background;
        flags |= kBrekFlashColour_Redraw;
    }
    flags = element ? flags | kBrekFlashColour_Element : flags & ~kBrekFlashColour_Element;
}

// ---- The operator's paint ---------------------------------------------------------------------

namespace {

// The movie's focus frame: this many pixels inside its edge.
constexpr int32_t kFocusFrameWidth = 2;

// The movie's frame, or the placeholder while it shows one or has no frame buffer.
void DrawFrame(TFlashLitePlugin* instance, void* dc, const TRect& damaged)
{
    if (instance->fIcon >= 0 || !instance->fHasPicture)
        TFlashLitePlugin_DrawFailed(instance, dc, damaged);
    else
        (void)TFlashLitePlugin_DrawPicture(instance, dc, damaged);
}

}  // namespace

// Returns 0 when there is nothing to paint with, 1 when painting is put off or no part is visible,
// and otherwise the player's state. The order matters: refresh first, then the picture, then
// starting or resuming, and the focus frame last so that it lies on top.
int32_t TFlashLitePlugin_BREK_Paint(TFlashLitePlugin* instance, void* drawable, const TRect* damaged)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    if (!record || !pane || !damaged) return 0;
    const int32_t state = TFlashLitePlugin_PlayerState(instance);
    // A failed movie shows its placeholder without the visibility test and gets no focus frame.
    // Both marks are cleared, so no refresh is left waiting.
    if (state == TOVA_FLASHLITE_STATE_FAILED) {
        TFlashLitePlugin_DrawFailed(instance, drawable, *damaged);
        instance->fFrameBufferMade = 0;
        instance->fDirty = 0;
        return state;
    }
    TRect visible;
    if (!TFlashLitePlugin_VisibleRect(instance, &visible)) return 0;
    if (visible.fWidth <= 0 || visible.fHeight <= 0) return 1;
    if (instance->fDirty) {
        // The dirty mark is kept here, so the refresh is still due at a later paint, once the
        // player has left this state.
        if (state == TOVA_FLASHLITE_STATE_READY) return 1;
        if ((state == TOVA_FLASHLITE_STATE_PLAYING && instance->fDisplayStage == 4) || (state >= 3 && state <= 5))
            TFlashLitePlugin_RefreshDisplay(instance);
    }
    // The position is the window's but the size is the display area's, since the two are kept in
    // different rectangles.
    const TRect display{instance->fWindow.fX, instance->fWindow.fY, instance->fDisplayRect.fWidth,
                        instance->fDisplayRect.fHeight};
    if (Meets(*damaged, display)) {
        switch (instance->fDisplayStage) {
        case 3:
            DrawFrame(instance, drawable, *damaged);
            // Stage 3 lasts for one drawing: the first paint that meets the display area moves it
            // on to stage 4.
            instance->fDisplayStage = 4;
            break;
        case 4: DrawFrame(instance, drawable, *damaged); break;
        case 0:
        case 1:
        case 2:
            // Before stage 3 a missing picture draws nothing unless an icon is set, whereas
            // DrawFrame would show the placeholder.
            if (instance->fHasPicture && instance->fIcon < 0)
                (void)TFlashLitePlugin_DrawPicture(instance, drawable, *damaged);
            else if (instance->fIcon >= 0)
                TFlashLitePlugin_DrawFailed(instance, drawable, *damaged);
            break;
        default: TOVA_ASSERT(tova_false); break;
        }
    }
    // The state is asked anew because it was read before the refresh and the drawing. Given the
    // early return above, this test fails only if the state or the dirty mark has changed since.
    if (!(instance->fDirty && TFlashLitePlugin_PlayerState(instance) == TOVA_FLASHLITE_STATE_READY)) {
        TRect window;
        const bool seen = WindowRect(instance, &window) && Meets(visible, window);
        // The start is only noted and left to the timer, so the player is not started in the
        // middle of a paint.
        if (record->fStartWhenVisible && seen && TFlashLitePlugin_PlayerState(instance) == TOVA_FLASHLITE_STATE_READY) {
            record->fStartPending = 1;
            TFlashLitePlugin_SetTimer(instance, 8);
        } else if (TFlashLitePlugin_PlayerState(instance) == TOVA_FLASHLITE_STATE_PAUSED &&
                   instance->fPausedWhenHidden) {
            // Only a pause marked as caused by hiding is lifted, so a movie paused for another
            // reason stays paused. The mark is cleared first, so one such pause leads to one
            // resume.
            instance->fPausedWhenHidden = 0;
            TFlashLitePlugin_BREK_StartRule(instance, BrowserOf(instance));
        }
    }
    if (instance->fFocusFrame) {
        // The inset is at most half of the damaged area: a width of 100 gives 2 and a width of 3
        // gives 1. With 100 visible as well, the frame becomes 96 wide.
        const int32_t dx = kFocusFrameWidth < damaged->fWidth / 2 ? kFocusFrameWidth : damaged->fWidth / 2;
        const int32_t dy = kFocusFrameWidth < damaged->fHeight / 2 ? kFocusFrameWidth : damaged->fHeight / 2;
        const TRect frame{instance->fWindow.fX + dx, instance->fWindow.fY + dy, visible.fWidth - 2 * dx,
                          visible.fHeight - 2 * dy};
        TBrowserPane_DrawOutline(pane, drawable, &frame, kFocusFrameWidth);
    }
    instance->fFrameBufferMade = 0;
    // In the ready state the dirty mark survives, which makes the next paint return early until
    // the player moves on.
    if (TFlashLitePlugin_PlayerState(instance) != TOVA_FLASHLITE_STATE_READY) instance->fDirty = 0;
    return TFlashLitePlugin_PlayerState(instance);
}

// ---- What the host layer asks of an instance ----------------------------------------------------

void TFlashLitePlugin_BREK_SetFocusFrame(TFlashLitePlugin* instance, tova_bool on)
{
    if (!TFlashLitePlugin_BREK_Record(instance)) return;
    // Only the wish is stored here; Paint draws the frame, which is why the instance is
    // invalidated and the pane then asked to update.
    instance->fFocusFrame = on ? 1 : 0;
    TFlashLitePlugin_Invalidate(instance);
    if (TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance)) TBrowserPane_UpdateDisplay(pane);
}

TFlashLitePlugin* TFlashLitePlugin_BREK_FindInstance(TBrowser*, TBrowserPane* pane, tova_pix ownerItem)
{
    TFlashLiteClass* cls = FlashHost_AnimationClass();
    // A null pane is refused because it would match an instance that has no pane at present.
    if (!pane || !ownerItem) return nullptr;
    // Both pane and owner must match. The instance returned still belongs to the class's list, and
    // the caller does not own it.
    for (TFlashLitePlugin* r = cls ? cls->fInstances : nullptr; r; r = r->fNext)
        if (TFlashLitePlugin_BREK_Pane(r) == pane && r->fInstance == ownerItem) return r;
    return nullptr;
}

tova_pix TFlashLitePlugin_BREK_OwnerItem(const TFlashLitePlugin* instance)
{
    return TFlashLitePlugin_BREK_Record(instance) ? instance->fInstance : tova_pix_nil;
}

TContent* TFlashLitePlugin_BREK_MovieContentOfItem(TPageLayout* layout, tova_pix pluginItem)
{
    TPageEditor* editor = layout ? &layout->fEditor : nullptr;
    TPageDepot* depot = editor ? editor->fPageDepot : nullptr;
    // The type is checked before the item is read as an object below, since that read is
    // meaningful only for an embed.
    if (!depot || !pluginItem || TPageEditor_ItemTypeID(editor, pluginItem) != TOVA_EDITOR_TYPEID_EMBED)
        return nullptr;
    const tova_pix embed = TPageEditor_Read(editor, pluginItem, &TEditorObject::fDepotObject);
    const tova_pix owner = embed ? TPageDepot_EmbedInstance(depot, embed) : tova_pix_nil;
    TFlashLitePlugin* instance = TFlashLitePlugin_BREK_FindInstance(nullptr, depot->fPane, owner);
    // The search goes by pane and owner alone, so the depot is compared as well: an instance that
    // belongs to another depot gives no content.
    return instance && instance->fDepot == depot ? MovieContent(instance) : nullptr;
}

namespace {

// Room for the host's text of a mail reference.
constexpr int32_t kMailtoText_Capacity = 32768;

}  // namespace

// Returns text the caller must free with tova_std_memory_free, or null when nothing is focused,
// the focus has no mail reference, or the reference yields no text.
char* TFlashLitePlugin_BREK_FocusedMailto(TBrowser* browser, TBrowserPane* pane)
{
    if (!browser || !pane) return nullptr;
    TFocusMoveInfo info{};
    TBrowser_FocusMoveInfo(browser, pane, &info, 0, 0);
    // The focus may stand in another pane than the one asked about; the attribute, content type
    // and charset are all taken from that pane.
    TBrowserPane* at = info.fPane ? info.fPane : pane;
    if (!info.fTarget) return nullptr;
    TString href = tova_vhandle_nil;
    if (!TBrowser_PaneElementAttrValToStringX(browser, at, reinterpret_cast<uintptr_t>(info.fTarget), "href", 4, -1,
                                              &href, 0) ||
        !href)
        return nullptr;
    const int32_t length = TString_Length(href);
    const char* url = static_cast<const char*>(tova_std_vhandle_lock(href));
    char* out = nullptr;
    if (url && tova_ss_iprefix_cs(url, length, "mailto:")) {
        char* text = static_cast<char*>(tova_std_memory_alloc(kMailtoText_Capacity));
        TContent* content = TBrowser_PaneContent(browser, at);
        const int32_t kind = content ? TContent_ContentType(content) : -1;
        // Negative means no text was made. Every path below leaves it so on failure, including a
        // failed allocation, and the choice between handing over and freeing rests on it.
        int32_t made = -1;
        if (text && (kind == TOVA_MIMEID_TEXT_PLAIN || kind == kBrekMIME_MailTextPart)) {
            made = TBrowser_BREK_ConvertMailto(url, length, TBrowserPane_Charset(at, 0), GetGlueLanguage(), text,
                                               kMailtoText_Capacity);
        } else if (text) {
            // The reference's first recipient.
            int32_t field = 0;
            // Each read writes into the same buffer, so made is tested before the next one: a
            // further read would overwrite the recipient just found. Empty recipients and other
            // fields are passed over until the end mark.
            for (int32_t read = 0; made < 0 && (field = TBrowser_BREK_ReadMailto(url, length, &read, text,
                                                                                   kMailtoText_Capacity)) != kMailto_End;)
                if (field == 0 && text[0]) made = int32_t(std::strlen(text));
        }
        // A result of 0 or more implies that the buffer exists, and it passes to the caller;
        // otherwise it is freed here.
        if (made >= 0) {
            out = text;
        } else if (text) {
            tova_std_memory_free(text);
        }
    }
    // The lock is held until here because url points into the string; it is released before the
    // handle is freed, for references of other kinds too.
    tova_std_vhandle_unlock(href);
    tova_std_vhandle_free(href);
    return out;
}
