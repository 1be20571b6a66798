// Page depot: image inclusions, their page images, decoding and animation.
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"

#include <climits>
#include <initializer_list>
#include <utility>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_progress.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/depot/tova_depot_image_record.h"
#include "tova/libwww/depot/tova_depot_image_view.h"
#include "tova/libwww/depot/tova_depot_listener.h"

// The record's readers are shared with the other image files of the depot.
using namespace depot_image;

namespace {

// The largest width or height the header step accepts: 32767 passes, 32768 fails the inclusion
// before a decoder is started for it.
constexpr int32_t kLargestSide = 32767;
// Bytes the header step waits for before asking the decoder for the size.
constexpr int32_t kHeaderBytes = 32;

// Ticks are stored in the records as int32 and the deadlines here are judged by the sign of a
// difference, so a counter that wraps round still puts two nearby times in the right order.
uint32_t Now() { return tovaGetTickCountPeer(); }

// The decoder counts of the browser, shared by its depots: a count never
// goes below zero, whatever order the depots give their decoders back in.
void CountDecoder(TPageDepot* depot, bool animation, int32_t delta)
{
    int32_t& count = animation ? depot->fClass->fActiveAnimeDecoders : depot->fClass->fActiveDecoders;
    // Giving back a decoder that was not counted leaves the count at 0. A negative count would let
    // more decoders start than the class's limit allows.
    if (delta < 0 && count <= 0) {
        TOVA_ASSERT_MSG(false, "a decoder count would go below zero");
        count = 0;
        return;
    }
    count += delta;
}

// Deletes the inclusion's running decoder and gives back its count.
bool DropDecoder(TPageDepot* depot, tova_pix pix)
{
    // The copy taken here outlives the update below: it still holds the decoder handle and the
    // flag that tells which of the two counts the decoder belongs to.
    const TPageInclusionImage r = Read(depot, pix);
    if (!r.fImage.fDecoder) return false;
    // The record lets go of the handle before the decoder is deleted, so nothing that reads the
    // inclusion afterwards can find a deleted decoder.
    Update(depot, pix, [](TPageInclusionImage* i) {
        i->fImage.fDecoder = tova_handle_nil;
        i->fImage.fFlag &= ~TOVA_IMAGEINC_ANIMEDECODER;
    });
    TImageDecoder_Delete(r.fImage.fDecoder);
    // The flag comes from the copy, since the record's own has just been cleared. An animation
    // decoder would otherwise be taken off the count of the plain ones.
    CountDecoder(depot, (r.fImage.fFlag & TOVA_IMAGEINC_ANIMEDECODER) != 0, -1);
    return true;
}

// The content's bytes so far, pinned for one call of the decoder.
struct ContentBytes {
    explicit ContentBytes(TContent* content)
        : fBody(content), fData(reinterpret_cast<const uint8_t*>(fBody.Bytes())), fLength(fBody.Length())
    {
        // fTotal is the final length or -1 when it is not known. With 400 bytes here, an announced
        // 1000 gives 1000 and an announced 300 gives -1, as the announcement is already disproved.
        // Once the content has finished, the bytes at hand are the total, whatever was announced.
        const int32_t announced = TContent_ContentLength(content);
        if (ContentFinished(content))
            fTotal = fLength;
        else
            fTotal = announced > fLength ? announced : -1;
    }
    // Has to stay the first member: members are initialised in the order of their declaration, and
    // fData and fLength are read out of fBody.
    const TContentBody fBody;
    const uint8_t* fData;
    int32_t fLength;
    int32_t fTotal;
};

// Runs the step with the browser's image-step word set.
struct ImageStepScope {
    explicit ImageStepScope(TPageDepot* depot) : fDepot(depot), fWas(depot->fImageSettings.fImageStep)
    {
        depot->fImageSettings.fImageStep = 1;
    }
    // Puts back the value it found rather than 0, so that a step run inside another leaves the
    // word set for the outer one.
    ~ImageStepScope() { fDepot->fImageSettings.fImageStep = fWas; }
    TPageDepot* fDepot;
    int32_t fWas;
};

// The time a frame stays on show, as the frame states it and then held within the class's limits.
// A frame that cannot be locked counts as delay 0, which the lower limit may still raise.
int32_t FrameDelay(TPageDepot* depot, TWWWImage image, int32_t frame)
{
    const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, frame);
    int32_t delay = map ? map->fDelay : 0;
    TWWWImage_UnlockPixelMap(image, frame);
    const int32_t max_delay = depot->fClass->fImageValues[TOVA_DEPOTCLASS_IMAGE_MAXDELAY];
    const int32_t min_delay = depot->fClass->fImageValues[TOVA_DEPOTCLASS_IMAGE_MINDELAY];
    // A limit of 0 or less is off. With a maximum of 1000 and a minimum of 20, a delay of 5000
    // becomes 1000 and one of 0 becomes 20. A delay cut to the maximum is not held against the
    // minimum again.
    if (max_delay > 0 && delay > max_delay)
        delay = max_delay;
    else if (min_delay > 0 && delay < min_delay)
        delay = min_delay;
    return delay;
}

// What a frame holds: -1 no frame, else its decoded rows, with complete set
// when all rows are there.
int32_t FrameRows(TWWWImage image, int32_t frame, bool* out_complete, bool* out_changed)
{
    *out_complete = false;
    if (out_changed) *out_changed = false;
    // A frame number outside the image is answered like a frame without data, so callers may ask
    // for the next frame without checking the count first.
    if (!image || frame < 0 || frame >= TWWWImage_Frames(image)) return -1;
    const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, frame);
    int32_t rows = -1;
    if (map && (map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) != TOVA_WWWPIXMAP_FLAG_NODATA) {
        // A frame with 40 of its 100 rows answers 40 and is not complete. The decoded flag makes
        // it complete whatever the row count says.
        rows = map->fValidRows;
        *out_complete = (map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED) != 0 || rows >= map->fHeight;
        // Rows decoded since the last ClearChangedBand; the animation step redraws a growing first
        // frame only when there are some.
        if (out_changed) *out_changed = map->fUpdateRows > 0;
    }
    TWWWImage_UnlockPixelMap(image, frame);
    return rows;
}

// A frame that is missing or holds no data gives -1 rows and so counts as not decoded; the
// animation waits on its present frame until this turns true.
bool FrameDecoded(TWWWImage image, int32_t frame)
{
    bool complete = false;
    return FrameRows(image, frame, &complete, nullptr) >= 0 && complete;
}

// To be called after the boxes were refreshed. Cleared earlier, the band of new rows would be lost
// to that redraw; left uncleared, the next step would take the same rows for new ones.
void ClearChangedBand(TWWWImage image, int32_t frame)
{
    TWWWPixelMap* map = TWWWImage_LockPixelMap(image, frame);
    if (map) map->fUpdateRows = 0;
    TWWWImage_UnlockPixelMap(image, frame);
}

}  // namespace

// ---- Inclusions ---------------------------------------------------------------------------------

int32_t TPageDepot_InitImageInclusion(TPageDepot* depot, tova_pix inclusion, uint32_t flags, int32_t state)
{
    // Makes the inclusion an image and writes a fresh image part. A decoder still running has to
    // be dropped beforehand, since the part is overwritten whole and the handle and its count
    // would go with it.
    if (!TPageDepot_SetInclusionType(depot, inclusion, TOVA_PAGEINCL_TYPE_IMAGE)) return 0;
    const TPageDepotImageSettings& settings = depot->fImageSettings;
    // Mode 0 decodes without waiting for the picture to be shown and mode 1 waits. The other modes
    // wait until TPageDepot_DecodeRemainingImages has set its flag on the depot; after that they
    // leave the caller's bit as it is.
    switch (settings.fDecodeMode) {
    case 0: flags &= ~TOVA_IMAGEINC_WAITDISPLAY; break;
    case 1: flags |= TOVA_IMAGEINC_WAITDISPLAY; break;
    default:
        if (!(depot->fFlag & TOVA_DEPOT_DECODE_REMAINING)) flags |= TOVA_IMAGEINC_WAITDISPLAY;
        break;
    }
    // The class alone decides about waiting animations: whatever the caller put in this bit is
    // overwritten.
    if (depot->fClass->fFlag & TOVA_DEPOTCLASS_ANIME_ON_DISPLAY)
        flags |= TOVA_IMAGEINC_ANIMEWAITDISPLAY;
    else
        flags &= ~TOVA_IMAGEINC_ANIMEWAITDISPLAY;
    // The new image is made before the old part is touched, so that a failure leaves the part and
    // the image it owns in place.
    const TWWWImage image = WWWImage_New(&depot->fClass->fImageModule);
    if (!image) return 0;
    const uint32_t now = Now();
    Update(depot, inclusion, [&](TPageInclusionImage* r) {
        // The record owns its image, so the one it held is deleted before the new part replaces
        // the handle.
        if (r->fImage.fImage) TWWWImage_Delete(r->fImage.fImage);
        r->fImage = TPageInclusionImagePart{flags, state, nullptr, tova_handle_nil, -1, -1, -1, -1, image,
                                            int32_t(now), 0, 0, -1, 0};
    });
    return 1;
}

TPageInclusionImagePart TPageDepot_ImagePart(TPageDepot* depot, tova_pix inclusion)
{
    return Read(depot, inclusion).fImage;
}

int32_t TPageDepot_ImageLoadState(TPageDepot* depot, tova_pix inclusion)
{
    const TPageInclusionImage r = Read(depot, inclusion);
    // An inclusion that was not allocated as an image has no state of its own to read and answers
    // 0.
    return r.fBase.fAllocKind == TOVA_PAGEINCL_TYPE_IMAGE ? r.fImage.fState : 0;
}

void TPageDepot_SetImageLoadState(TPageDepot* depot, tova_pix inclusion, int32_t state)
{
    Update(depot, inclusion, [&](TPageInclusionImage* r) {
        // The kind is tested inside the update, so the call does nothing to an inclusion of
        // another kind.
        if (r->fBase.fAllocKind == TOVA_PAGEINCL_TYPE_IMAGE) r->fImage.fState = state;
    });
}

uint32_t TPageDepot_ImageFlags(TPageDepot* depot, tova_pix inclusion) { return Read(depot, inclusion).fImage.fFlag; }

tova_bool TPageDepot_ImageInclusionLoaded(TPageDepot* depot, tova_pix inclusion)
{
    // Loaded means that no more work is due, not that there is a picture:
    // TPageDepot_FailImageInclusion leaves the same state, and its failed flag tells the two
    // apart.
    return TPageDepot_ImageLoadState(depot, inclusion) == TOVA_IMAGEINC_NONE ? tova_true : tova_false;
}

// Frees what an image inclusion holds and makes it untyped. With keep set, the alternative texts
// are not released in the first walk. Page images stay chained only when both keep and
// remove_entries are 0.
int32_t TPageDepot_TidyImageInclusion(TPageDepot* depot, tova_pix inclusion, int32_t keep, int32_t remove_entries)
{
    for (tova_pix p = TTree_FirstChild(&depot->fTree, inclusion); p; p = TTree_Next(&depot->fTree, p)) {
        TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, p);
        if (image.fCopy) TWWWImage_Delete(image.fCopy);
        // The handle is cleared and written back because TPageDepot_RemovePageImage may read this
        // record again further down and would delete the copy a second time.
        image.fCopy = tova_handle_nil;
        if (!keep && image.fAltText) {
            // The page image's reference is given back here and the field emptied, so that
            // removing the page image later does not give it back twice.
            TFixedString_AddRefCount(image.fAltText, -1);
            image.fAltText = TFixedString{};
        }
        image.fSize[0] = image.fSize[1] = -1;
        TTree_WriteItem(&depot->fTree, p, image);
    }
    // Read before the type is changed below: the copy still tells the kind, the image and whether
    // there was a content.
    const TPageInclusionImage r = Read(depot, inclusion);
    if (r.fBase.fAllocKind == TOVA_PAGEINCL_TYPE_IMAGE || r.fBase.fAllocKind == TOVA_PAGEINCL_TYPE_OBJECT) {
        (void)DropDecoder(depot, inclusion);
        if (r.fImage.fImage) {
            // As with a decoder, the record forgets the image first and the image is deleted
            // after.
            Update(depot, inclusion, [](TPageInclusionImage* i) { i->fImage.fImage = tova_handle_nil; });
            TWWWImage_Delete(r.fImage.fImage);
        }
    }
    (void)TPageDepot_SetInclusionType(depot, inclusion, TOVA_PAGEINCL_UNTYPED);
    // The page images name layout elements of the page that goes: a kept
    // inclusion keeps none of them, so that no event reaches an old element.
    if (keep || remove_entries)
        while (tova_pix p = TTree_FirstChild(&depot->fTree, inclusion)) TPageDepot_RemovePageImage(depot, p);
    // The answer is 0 for a kept inclusion and for one whose entries were removed while it still
    // has a content; otherwise it is 1.
    if (keep) return 0;
    if (!remove_entries) return 1;
    return r.fBase.fContent ? 0 : 1;
}

// ---- Page images --------------------------------------------------------------------------------

TPageImage TPageDepot_ReadPageImage(TPageDepot* depot, tova_pix page_image)
{
    return TTree_ReadItem<TPageImage>(&depot->fTree, page_image);
}

namespace {

// The tally slot of an element key, nil when no entry has held it.
TPixSlot* KeySlot(TPageDepot* depot, uintptr_t key)
{
    // Keys are folded to 32 bits, so two keys may share a slot. The count in fA then covers both,
    // and whoever uses fB has to compare the full key.
    return TPixTable_Find(&depot->fImageEntryKeys.fCounts, TPageDepotTally_KeyOf(key));
}

// The element finds its page image again through the entry of its key: one
// already there is pointed at the page image; false without memory.
// A page image whose element has not heard the load or error its inclusion
// already sent is owed it.
void NoteOwedEvents(TPageDepot* depot, tova_pix inclusion, const TPageImage& image)
{
    // Backgrounds, page images without an element and those already marked as having heard are
    // owed nothing.
    if (image.fKind != TOVA_PAGEIMAGE_INLINE || !image.fElement || (image.fPageImageFlag & TOVA_PAGEIMAGE_HEARD)) return;
    // Only the depot's flag is raised here. The events go out in TPageDepot_SendOwedImageEvents,
    // so no listener runs while a page image is still being added.
    if (Read(depot, inclusion).fImage.fFlag & (TOVA_IMAGEINC_LOADSENT | TOVA_IMAGEINC_ERRORSENT))
        depot->fImageEventsOwed = tova_true;
}

bool RegisterPageImage(TPageDepot* depot, uintptr_t key, tova_pix page_image)
{
    // Turning the existing entry keeps the key to a single entry and leaves its tally count as it
    // is.
    if (const tova_pix entry = TPageDepot_FindImageEntry(depot, key, TOVA_PAGEIMAGEENTRY_FIND_KEY)) {
        TPageImageEntry e = TPageDepot_ReadImageEntry(depot, entry);
        e.fItem = page_image;
        TTree_WriteItem(&depot->fTree, entry, e);
        return true;
    }
    return TPageDepot_NewImageEntry(depot, TOVA_PAGEIMAGEENTRY_IMAGE, key, page_image) != tova_pix_nil;
}

// Where the inline page image of `key` under the inclusion may be: nil when
// no page image holds the key; the one page image whose key's slot is the
// key's, or the inclusion's first page image to walk from (a slot shared).
// A page of pictures of one source asks this for each picture twice (made,
// then laid out): a walk each time cost pictures squared.
tova_pix PageImageOfKey(TPageDepot* depot, tova_pix inclusion, uintptr_t key, bool* out_alone)
{
    *out_alone = false;
    const TPixSlot* slot = key ? TPixTable_Find(&depot->fPageImageKeys.fCounts, TPageDepotTally_KeyOf(key)) : nullptr;
    // A count of 0 proves that no inline page image holds the key, so a new picture costs no walk
    // at all.
    if (!slot || slot->fA == 0) return tova_pix_nil;
    if (slot->fA == 1 && slot->fB) {
        *out_alone = true;
        // The slot's only page image lies under another inclusion, so this one has none and a walk
        // could not find any. The slot's fB is 0 when the first of two page images went and the
        // second stayed; that case takes the walk below.
        return TTree_Parent(&depot->fTree, tova_pix(slot->fB)) == inclusion ? tova_pix(slot->fB) : tova_pix_nil;
    }
    return TTree_FirstChild(&depot->fTree, inclusion);
}

}  // namespace

// Gives the inline page image of the key under the inclusion, reusing one that is there and
// otherwise appending one. The steps of making a new one are taken back when a later one fails, so
// nil leaves no new page image and no count behind.
tova_pix TPageDepot_AddPageImage(TPageDepot* depot, tova_pix inclusion, uintptr_t element, uintptr_t key,
                                 tova_bool image_button)
{
    bool alone = false;
    for (tova_pix p = PageImageOfKey(depot, inclusion, key, &alone); p;
         p = alone ? tova_pix_nil : TTree_Next(&depot->fTree, p)) {
        TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, p);
        // The candidates may hold a key that merely shares the slot, or be backgrounds, so the
        // full key and the kind are compared. Page images without a key are not shared.
        if (image.fKind != TOVA_PAGEIMAGE_INLINE || !key || image.fKey != key) continue;
        // A page image marked for pruning is in use again; with the mark left on, the next
        // TPageDepot_PruneImages would remove it under its new element.
        image.fPageImageFlag &= ~TOVA_PAGEIMAGE_DROPPED;
        image.fElement = element;
        TTree_WriteItem(&depot->fTree, p, image);
        NoteOwedEvents(depot, inclusion, image);
        if (element && !RegisterPageImage(depot, key, p)) return tova_pix_nil;
        return p;
    }
    TPageImage image{};
    image.fKind = TOVA_PAGEIMAGE_INLINE;
    image.fPageImageFlag = image_button ? uint32_t(TOVA_PAGEIMAGE_IMAGEINPUT) : 0u;
    image.fElement = element;
    image.fKey = key;
    // The key is counted before the page image is appended, because PageImageOfKey trusts a count
    // of 0: a page image missing from the tally would not be found again.
    if (key && !TPageDepotTally_Add(&depot->fPageImageKeys, TPageDepotTally_KeyOf(key))) return tova_pix_nil;
    const tova_pix p = AppendPageImage(depot, inclusion, &image);
    // The entry is made only for a page image with both a key and an element. When it fails, the
    // item and the count are both taken back.
    if (!p || (key && element && !RegisterPageImage(depot, key, p))) {
        if (p) TTree_Remove(&depot->fTree, p);
        if (key) TPageDepotTally_Remove(&depot->fPageImageKeys, TPageDepotTally_KeyOf(key));
        return tova_pix_nil;
    }
    // The first page image of its key's slot is found without a walk.
    if (TPixSlot* slot = key ? TPixTable_Find(&depot->fPageImageKeys.fCounts, TPageDepotTally_KeyOf(key)) : nullptr;
        slot && slot->fA == 1)
        slot->fB = uint32_t(p);
    // A picture that joins after its inclusion has sent its load or error would otherwise not hear
    // of it.
    NoteOwedEvents(depot, inclusion, image);
    return p;
}

void TPageDepot_SetPageImageElement(TPageDepot* depot, tova_pix page_image, uintptr_t element)
{
    TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, page_image);
    // Neither the heard mark nor the key's entry changes with the element.
    // TPageDepot_LeavePageImage is the call that clears the mark as well.
    image.fElement = element;
    TTree_WriteItem(&depot->fTree, page_image, image);
}

void TPageDepot_LeavePageImage(TPageDepot* depot, tova_pix page_image)
{
    TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, page_image);
    // The page image stays with its key, so that TPageDepot_AddPageImage can find it for the next
    // element. The heard mark goes because that next element has not heard the load or error yet.
    image.fElement = 0;
    image.fPageImageFlag &= ~TOVA_PAGEIMAGE_HEARD;
    TTree_WriteItem(&depot->fTree, page_image, image);
}

void TPageDepot_RemovePageImage(TPageDepot* depot, tova_pix page_image)
{
    const TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, page_image);
    // Only its key's entry can be the page image's: no other key registers it.
    if (const tova_pix entry = image.fKey ? TPageDepot_FindImageEntry(depot, image.fKey, TOVA_PAGEIMAGEENTRY_FIND_KEY)
                                          : tova_pix_nil) {
        const TPageImageEntry e = TPageDepot_ReadImageEntry(depot, entry);
        // The entry may have been turned to a newer page image of the same key by
        // RegisterPageImage; it is then left for that one.
        if (e.fKind == TOVA_PAGEIMAGEENTRY_IMAGE && e.fItem == page_image) TPageDepot_RemoveImageEntry(depot, entry);
    }
    if (image.fKind == TOVA_PAGEIMAGE_INLINE && image.fKey) {
        const uint32_t slot_key = TPageDepotTally_KeyOf(image.fKey);
        // fB must not go on naming a removed item. Page images left in the slot are found by
        // walking from now on, until the slot's count starts again at one.
        if (TPixSlot* slot = TPixTable_Find(&depot->fPageImageKeys.fCounts, slot_key); slot && slot->fB == page_image)
            slot->fB = 0;
        TPageDepotTally_Remove(&depot->fPageImageKeys, slot_key);
    }
    if (image.fCopy) TWWWImage_Delete(image.fCopy);
    if (image.fAltText) TFixedString_AddRefCount(image.fAltText, -1);
    // The event walks compare this count before and after a listener has run: a change tells them
    // that the page image they stand on may be gone.
    ++depot->fPageImageDetaches;
    TTree_Remove(&depot->fTree, page_image);
}

// ---- Image entries ------------------------------------------------------------------------------

tova_pix TPageDepot_NewImageEntry(TPageDepot* depot, int32_t kind, uintptr_t key, tova_pix item)
{
    if (!depot->fImageEntryRoot) return tova_pix_nil;
    const tova_pix entry = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageImageEntry)));
    if (!entry) return tova_pix_nil;
    // An entry that is not counted would be invisible to a search by key, so without room for the
    // count the entry is given up too. It is not chained yet, so removing the item is enough.
    if (!TPageDepotTally_Add(&depot->fImageEntryKeys, TPageDepotTally_KeyOf(key))) {
        TTree_Remove(&depot->fTree, entry);
        return tova_pix_nil;
    }
    TTree_WriteItem(&depot->fTree, entry, TPageImageEntry{kind, key, item});
    // Appended at the end, so a walk meets the older entries first.
    TTree_ChainChildAfter(&depot->fTree, depot->fImageEntryRoot, TTree_LastChild(&depot->fTree, depot->fImageEntryRoot),
                          entry);
    // Only the first entry of a slot is noted. With a count of 2 the slot keeps naming the earlier
    // one, or none, and the search tells them apart by the full key.
    if (TPixSlot* slot = KeySlot(depot, key); slot && slot->fA == 1) slot->fB = entry;
    return entry;
}

TPageImageEntry TPageDepot_ReadImageEntry(TPageDepot* depot, tova_pix entry)
{
    return TTree_ReadItem<TPageImageEntry>(&depot->fTree, entry);
}

// What `key` means depends on `how`: the outline key, the pix of a page image or plug-in, or the
// address of a plug-in's instance. A search by key uses the tally first; the others walk the
// entries.
tova_pix TPageDepot_FindImageEntry(TPageDepot* depot, uintptr_t key, int32_t how)
{
    if (!depot->fImageEntryRoot) return tova_pix_nil;
    if (how == TOVA_PAGEIMAGEENTRY_FIND_KEY) {
        const TPixSlot* slot = KeySlot(depot, key);
        // Nothing with this key was counted, so the walk over all entries is spared for a key that
        // is not there.
        if (!slot || slot->fA == 0) return tova_pix_nil;
        // The entry alone under its tally key when made: the first of the key's, unless it is another key's.
        if (slot->fB && TPageDepot_ReadImageEntry(depot, slot->fB).fKey == key) return slot->fB;
    }
    // Reached by the searches not made by key, and by a key whose slot names no entry or the entry
    // of another key.
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fImageEntryRoot); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageImageEntry e = TPageDepot_ReadImageEntry(depot, p);
        bool match = false;
        switch (how) {
        case TOVA_PAGEIMAGEENTRY_FIND_IMAGE: match = e.fKind == TOVA_PAGEIMAGEENTRY_IMAGE && e.fItem == key; break;
        case TOVA_PAGEIMAGEENTRY_FIND_PLUGIN: match = e.fKind == TOVA_PAGEIMAGEENTRY_PLUGIN && e.fItem == key; break;
        case TOVA_PAGEIMAGEENTRY_FIND_KEY: match = e.fKey == key; break;
        case TOVA_PAGEIMAGEENTRY_FIND_INSTANCE:
            match = e.fKind == TOVA_PAGEIMAGEENTRY_PLUGIN && e.fItem && TPageDepot_EmbedInstance(depot, e.fItem) == key;
            break;
        default: break;
        }
        if (match) return p;
    }
    return tova_pix_nil;
}

void TPageDepot_ForgetImageEntry(TPageDepot* depot, tova_pix page_image)
{
    // Only the depot's note of the current entry is dropped; the entry itself stays, with the page
    // image still in it.
    const tova_pix entry = TPageDepot_FindImageEntry(depot, page_image, TOVA_PAGEIMAGEENTRY_FIND_IMAGE);
    if (entry && depot->fCurrentImageEntry == entry) depot->fCurrentImageEntry = tova_pix_nil;
}

uintptr_t TPageDepot_ImageEntryGet(TPageDepot* depot, tova_pix entry, int32_t which)
{
    if (!entry) return 0;
    const TPageImageEntry e = TPageDepot_ReadImageEntry(depot, entry);
    // A plug-in's entry holds a pix of another kind of record, which must not be read as a page
    // image.
    if (e.fKind != TOVA_PAGEIMAGEENTRY_IMAGE || !e.fItem) return 0;
    switch (which) {
    case TOVA_PAGEIMAGEENTRY_GET_IMAGE: return e.fItem;
    // The layout item and the element are the same word: TPageDepot_ImageLayoutItem returns the
    // page image's fElement.
    case TOVA_PAGEIMAGEENTRY_GET_LAYOUTITEM: return TPageDepot_ImageLayoutItem(depot, e.fItem);
    case TOVA_PAGEIMAGEENTRY_GET_ELEMENT: return TPageDepot_ReadPageImage(depot, e.fItem).fElement;
    case TOVA_PAGEIMAGEENTRY_GET_EVENTTARGET: {
        const uintptr_t element = TPageDepot_ReadPageImage(depot, e.fItem).fElement;
        const TPageEventTree* tree = depot->fEventTree;
        // The event target comes from the hook of the event tree; without an element, a tree or a
        // hook the answer is 0.
        return element && tree && tree->fEventTarget ? tree->fEventTarget(tree->fUser, element) : 0;
    }
    default: return 0;
    }
}

void TPageDepot_RemoveImageEntry(TPageDepot* depot, tova_pix entry)
{
    // Dropped first, so that the current entry cannot name an item that has left the tree.
    if (depot->fCurrentImageEntry == entry) depot->fCurrentImageEntry = tova_pix_nil;
    // The key is read while the entry still exists, since the slot and the tally below are found
    // by it.
    const uintptr_t key = TPageDepot_ReadImageEntry(depot, entry).fKey;
    // The key's other entries, if any, are found by the walk from now on.
    if (TPixSlot* slot = KeySlot(depot, key); slot && slot->fB == entry) slot->fB = 0;
    TPageDepotTally_Remove(&depot->fImageEntryKeys, TPageDepotTally_KeyOf(key));
    TTree_Remove(&depot->fTree, entry);
}

uintptr_t TPageDepot_ImageLayoutItem(TPageDepot* depot, tova_pix page_image)
{
    return page_image ? TPageDepot_ReadPageImage(depot, page_image).fElement : 0;
}

// ---- Sizes ------------------------------------------------------------------------------------

void TPageDepot_DefaultImageLimits(TPageDepot* depot, int32_t* out_width, int32_t* out_height)
{
    const TPageDepotImageSettings& s = depot->fImageSettings;
    const int32_t* values = depot->fClass->fImageValues;
    // A negative class value passes the question on to the pane, 0 means no limit, and a positive
    // one is the limit. For a pane limit of 800, class -1 gives 800, class 0 gives -1 and class
    // 640 gives 640.
    auto limit = [](int32_t klass, int32_t pane) {
        const int32_t v = klass < 0 ? pane : klass;
        return v > 0 ? v : -1;
    };
    int32_t w = limit(values[TOVA_DEPOTCLASS_IMAGE_MAXWIDTH], s.fPaneMaxWidth);
    const int32_t h = limit(values[TOVA_DEPOTCLASS_IMAGE_MAXHEIGHT], s.fPaneMaxHeight);
    // The fitted width counts only where the class value is exactly 0. The lambda has then
    // answered -1 for the width, so a positive fitted width becomes the limit.
    if (s.fFitted && values[TOVA_DEPOTCLASS_IMAGE_MAXWIDTH] == 0 && s.fFittedMaxWidth > 0 &&
        (w < 0 || w > s.fFittedMaxWidth))
        w = s.fFittedMaxWidth;
    *out_width = w;
    *out_height = h;
}

void TPageDepot_LayoutImageLimits(TPageDepot* depot, int32_t* out_width, int32_t* out_height)
{
    // The same limits with INT_MAX in place of -1, so that they can be compared with a size
    // directly.
    TPageDepot_DefaultImageLimits(depot, out_width, out_height);
    if (*out_width < 0) *out_width = INT_MAX;
    if (*out_height < 0) *out_height = INT_MAX;
}

void TPageDepot_ScaleImageSize(TPageDepot* depot, int32_t* io_width, int32_t* io_height)
{
    const TPageDepotImageSettings& s = depot->fImageSettings;
    auto scale = [&](int32_t side) {
        // Magnification is in 256ths: at 384 a side of 100 becomes 150. A value of 256, or one of
        // 0 or less, leaves the side as it is.
        if (s.fMagnification == 256 || s.fMagnification <= 0) return side;
        const int32_t v = WWWUtil_MulDiv(side, s.fMagnification, 256);
        // A side that exists stays visible: 1 at a magnification of 64 would round to 0 and is
        // kept at 1, while a side of 0 stays 0.
        return side != 0 && v == 0 ? 1 : v;
    };
    int32_t w = scale(*io_width), h = scale(*io_height);
    // The sides are capped separately, so a picture beyond only one of the two layout limits loses
    // its proportions here.
    if (w > s.fLayoutMaxWidth) w = s.fLayoutMaxWidth;
    if (h > s.fLayoutMaxHeight) h = s.fLayoutMaxHeight;
    *io_width = w;
    *io_height = h;
}

// Asks the decoder which size it would decode to under the limits in force. It writes nothing to
// the record and sets the out values only with TOVA_IMAGESIZE_KNOWN; the header step and
// CheckDecodeSize store the result.
int32_t TPageDepot_ImageDecodeSize(TPageDepot* depot, tova_pix inclusion, int32_t* out_width, int32_t* out_height)
{
    const TPageInclusionImage r = Read(depot, inclusion);
    if (!r.fImage.fDecoderClass || !r.fBase.fContent) return TOVA_IMAGESIZE_BAD;
    int32_t max_w, max_h;
    // Natural decoding takes the magnified natural size as its limits in place of the class's and
    // the pane's. It needs the natural size, which the header step stores first.
    if (r.fImage.fFlag & TOVA_IMAGEINC_NATURALDECODE) {
        TOVA_ASSERT_MSG(r.fImage.fNaturalWidth > 0 && r.fImage.fNaturalHeight > 0,
                        "natural-size decoding without a natural size");
        max_w = r.fImage.fNaturalWidth;
        max_h = r.fImage.fNaturalHeight;
        TPageDepot_ScaleImageSize(depot, &max_w, &max_h);
    } else {
        TPageDepot_DefaultImageLimits(depot, &max_w, &max_h);
    }
    // A negative value switches the pixel limit off.
    const int32_t pixel_limit = depot->fClass->fImageValues[TOVA_DEPOTCLASS_IMAGE_DECODEPIXELS];
    const ContentBytes bytes(r.fBase.fContent);
    int32_t w = 0, h = 0;
    for (;;) {
        const int32_t poll = ImageDecoder_GetSize(r.fImage.fDecoderClass, bytes.fData, bytes.fLength, bytes.fTotal,
                                                  max_w, max_h, &w, &h);
        if (poll != TOVA_IMAGESIZE_KNOWN) return poll;
        // With a limit of 3000000 pixels and no side limits, 4000 by 3000 is 12000000 and too
        // many; the sides become the limits and are halved to 2000 and 1500. An answer of 2000 by
        // 1500 then just passes. The product is taken in 64 bits so that large sides cannot
        // overflow it.
        if (pixel_limit < 0 || int64_t(w) * h <= pixel_limit) break;
        // Too many pixels for one image: halve the limits and ask again.
        if (max_w < 0) max_w = w;
        if (max_h < 0) max_h = h;
        max_w /= 2;
        max_h /= 2;
        // A decoder that goes on answering with too many pixels ends here: the limits halve in
        // each round until one reaches 0, so the loop is finite.
        if (max_w <= 0 || max_h <= 0) return TOVA_IMAGESIZE_BAD;
    }
    if (w <= 0 || h <= 0) return TOVA_IMAGESIZE_BAD;
    *out_width = w;
    *out_height = h;
    return TOVA_IMAGESIZE_KNOWN;
}

// ---- Failure, reset ----------------------------------------------------------------------------

void TPageDepot_FailImageInclusion(TPageDepot* depot, tova_pix inclusion)
{
    const TPageInclusionImage r = Read(depot, inclusion);
    Update(depot, inclusion, [](TPageInclusionImage* i) {
        i->fImage.fState = TOVA_IMAGEINC_NONE;
        i->fImage.fFlag |= TOVA_IMAGEINC_FAILED;
    });
    (void)DropDecoder(depot, inclusion);
    // The rest of the bytes has no use any more; a content that has already ended needs no abort.
    if (r.fBase.fContent && !ContentFinished(r.fBase.fContent)) TContent_Abort(r.fBase.fContent);
    TPageDepot_SendImageEvent(depot, inclusion, TOVA_IMAGEEVENT_ERROR);
    // Its boxes show the broken placeholder now.
    TPageDepot_RefreshImageEntries(depot, inclusion, tova_pix_nil, TOVA_IMAGEREFRESH_WHOLE);
}

// Takes a decoded or decoding picture back to the state before its header step, keeping its
// content and its known sizes. True only when a running decoder was deleted, so false does not
// mean that nothing was reset.
tova_bool TPageDepot_ResetImageDecode(TPageDepot* depot, tova_pix inclusion, tova_bool drop_all)
{
    const bool anime_wait = (depot->fClass->fFlag & TOVA_DEPOTCLASS_ANIME_ON_DISPLAY) != 0;
    const TPageInclusionImage r = Read(depot, inclusion);
    // The waiting flags are set even when the state check below turns the reset down, so a picture
    // still on its way will also wait until it is shown.
    SetFlags(depot, inclusion, TOVA_IMAGEINC_WAITDISPLAY | (anime_wait ? uint32_t(TOVA_IMAGEINC_ANIMEWAITDISPLAY) : 0u),
             anime_wait ? 0u : uint32_t(TOVA_IMAGEINC_ANIMEWAITDISPLAY));
    if (r.fImage.fState != TOVA_IMAGEINC_NONE && r.fImage.fState != TOVA_IMAGEINC_DECODING) return tova_false;
    Update(depot, inclusion, [&](TPageInclusionImage* i) {
        // The end of the animation and the number of frames are found again by the new decoding;
        // left set, they would stop the animation step or wrap it too early.
        uint32_t f = i->fImage.fFlag & ~(TOVA_IMAGEINC_ENDED | TOVA_IMAGEINC_FRAMESDETERMINED);
        // With drop_all the load and the error may be sent anew. Otherwise an event already sent
        // stays noted, and a picture decoded again does not send its load a second time.
        if (drop_all) {
            f &= ~TOVA_IMAGEINC_EVENTBITS;
        } else {
            // Only a load or an error whose event has not gone yet is forgotten.
            if (!(f & TOVA_IMAGEINC_LOADSENT)) f &= ~TOVA_IMAGEINC_LOADRECORDED;
            if (!(f & TOVA_IMAGEINC_ERRORSENT)) f &= ~TOVA_IMAGEINC_ERRORRECORDED;
        }
        i->fImage.fFlag = f;
        // From here the header step picks the decoder again. The two size flags are untouched, so
        // it goes through to TOVA_IMAGEINC_READY without asking for the sizes once more.
        i->fImage.fState = TOVA_IMAGEINC_OPEN;
        i->fImage.fAnimationFrame = -1;
        i->fImage.fFramesAhead = 0;
        i->fImage.fNextFrameTime = int32_t(Now());
    });
    const bool deleted = DropDecoder(depot, inclusion);
    // The frames go but the handle stays the same, so the record needs no update for it.
    if (r.fImage.fImage) TWWWImage_Reset(r.fImage.fImage);
    return deleted ? tova_true : tova_false;
}

tova_bool TPageDepot_RestartImageDecode(TPageDepot* depot, tova_pix inclusion)
{
    return TPageDepot_ResetImageDecode(depot, inclusion, tova_false);
}

int32_t TPageDepot_RestartAnimations(TPageDepot* depot)
{
    // Before the depot has started there is nothing to play again, and the answer is 0.
    if (!(depot->fFlag & TOVA_DEPOT_STARTED) || !depot->fInclusionRoot) return 0;
    int32_t restarted = 0;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageInclusionImage r = Read(depot, p);
        // Only an image between decodes (running or done) can start again; one still loading goes on as it is.
        if (!IsImage(r) || !r.fImage.fImage || TWWWImage_Frames(r.fImage.fImage) <= 1 ||
            (r.fImage.fState != TOVA_IMAGEINC_NONE && r.fImage.fState != TOVA_IMAGEINC_DECODING))
            continue;
        (void)TPageDepot_RestartImageDecode(depot, p);
        // Counts the pictures started over, whether or not a decoder was running for them.
        ++restarted;
    }
    return restarted;
}

// ---- Header step ------------------------------------------------------------------------------

int32_t TPageDepot_ImageHeaderStep(TPageDepot* depot, tova_pix inclusion)
{
    const ImageStepScope scope(depot);
    TPageInclusionImage r = Read(depot, inclusion);
    TContent* content = r.fBase.fContent;
    if (!content) return INT_MAX;
    // No bytes yet: wait for them, unless the content has ended empty, which is a failure. The
    // state check keeps an inclusion that is already done from failing now.
    if (TContent_CurrentLength(content) <= 0) {
        if (ContentFinished(content) && r.fImage.fState != TOVA_IMAGEINC_NONE)
            TPageDepot_FailImageInclusion(depot, inclusion);
        return INT_MAX;
    }
    if (r.fImage.fState == TOVA_IMAGEINC_OPEN) {
        const int32_t type = TContent_ContentType(content);
        // The type may come later with the content's headers; once the content has finished
        // without one, no decoder can be chosen.
        if (type < 0) {
            if (ContentFinished(content)) TPageDepot_FailImageInclusion(depot, inclusion);
            return INT_MAX;
        }
        const TPageDepotDecoderEntry* entry = ImageDecoderTable_Find(depot->fClass, type);
        if (!entry || !entry->fDecoderClass) {
            // A server may send a picture under a type no decoder reads
            // (plain text, any binary): its bytes can still name the type.
            const int32_t guessed = TContent_GuessTypeFromData(content);
            if (guessed == TOVA_E_WOULDBLOCK) return 0;
            // A successful guess is looked up through the content's type again, which is why the
            // type is asked for a second time instead of using the one read above.
            entry = guessed == TOVA_E_OK ? ImageDecoderTable_Find(depot->fClass, TContent_ContentType(content)) : nullptr;
        }
        if (!entry || !entry->fDecoderClass) {
            TPageDepot_FailImageInclusion(depot, inclusion);
            return INT_MAX;
        }
        Update(depot, inclusion, [&](TPageInclusionImage* i) {
            i->fImage.fDecoderClass = entry->fDecoderClass;
            i->fImage.fState = TOVA_IMAGEINC_HEADER;
        });
        // Records are read as copies, so the copy is taken again after the update; the next test
        // needs the new state.
        r = Read(depot, inclusion);
    }
    if (r.fImage.fState == TOVA_IMAGEINC_HEADER &&
        (TContent_CurrentLength(content) >= kHeaderBytes || ContentFinished(content))) {
        const uint32_t flag = r.fImage.fFlag;
        // A picture that was started over has its size already and skips this, unless the header
        // is to be read again.
        if (!(flag & TOVA_IMAGEINC_SIZEKNOWN) || (flag & TOVA_IMAGEINC_REREADHEADER)) {
            int32_t w = 0, h = 0, poll;
            {
                // The block ends the pinning of the bytes right after the decoder's answer, before
                // a failure or a new layout can touch the content.
                const ContentBytes bytes(content);
                poll = ImageDecoder_GetSize(r.fImage.fDecoderClass, bytes.fData, bytes.fLength, bytes.fTotal, -1, -1,
                                            &w, &h);
            }
            // The state stays at HEADER, so the next call comes back to this question with more
            // bytes.
            if (poll == TOVA_IMAGESIZE_NEEDDATA) return INT_MAX;
            const int32_t header_limit = depot->fClass->fImageValues[TOVA_DEPOTCLASS_IMAGE_HEADERPIXELS];
            // A header larger than the limits fails here, before any pixel
            // memory is taken for it.
            if (poll != TOVA_IMAGESIZE_KNOWN || w < 1 || w > kLargestSide || h < 1 || h > kLargestSide ||
                (header_limit >= 0 && int64_t(w) * h > header_limit)) {
                TOVA_ASSERT_MSG(poll == TOVA_IMAGESIZE_KNOWN || poll == TOVA_IMAGESIZE_BAD,
                                "a size answer outside the poll codes");
                TPageDepot_FailImageInclusion(depot, inclusion);
                return INT_MAX;
            }
            Update(depot, inclusion, [&](TPageInclusionImage* i) {
                i->fImage.fNaturalWidth = w;
                i->fImage.fNaturalHeight = h;
                i->fImage.fFlag |= TOVA_IMAGEINC_SIZEKNOWN;
            });
            // Boxes laid out before the size was known take it now.
            if (w != r.fImage.fNaturalWidth || h != r.fImage.fNaturalHeight)
                (void)TPageDepot_RelayoutImageEntries(depot, inclusion);
        }
        // The size flags were just updated and the boxes perhaps laid out again, so the next
        // decision needs a fresh copy.
        r = Read(depot, inclusion);
        if (!(r.fImage.fFlag & TOVA_IMAGEINC_DECODESIZEKNOWN) || (r.fImage.fFlag & TOVA_IMAGEINC_REREADHEADER)) {
            int32_t w = 0, h = 0;
            const int32_t poll = TPageDepot_ImageDecodeSize(depot, inclusion, &w, &h);
            if (poll == TOVA_IMAGESIZE_NEEDDATA) return INT_MAX;
            if (poll != TOVA_IMAGESIZE_KNOWN) {
                TPageDepot_FailImageInclusion(depot, inclusion);
                return INT_MAX;
            }
            Update(depot, inclusion, [&](TPageInclusionImage* i) {
                i->fImage.fWidth = w;
                i->fImage.fHeight = h;
                i->fImage.fFlag |= TOVA_IMAGEINC_DECODESIZEKNOWN;
            });
        }
        // The order matters: both size questions look at the reread flag, so it is cleared only
        // after the second one has been answered.
        Update(depot, inclusion, [](TPageInclusionImage* i) {
            i->fImage.fFlag &= ~TOVA_IMAGEINC_REREADHEADER;
            i->fImage.fState = TOVA_IMAGEINC_READY;
        });
    }
    // A picture still at HEADER waits for its first 32 bytes and sleeps; one that has reached
    // READY answers 0, so that its decoding can start at once.
    const int32_t state = Read(depot, inclusion).fImage.fState;
    return state == TOVA_IMAGEINC_NONE || state == TOVA_IMAGEINC_NEEDOPEN || state == TOVA_IMAGEINC_HEADER ? INT_MAX
                                                                                                            : 0;
}

// ---- Decode step ------------------------------------------------------------------------------

namespace {

// Whether the decode size holds: 1 passes, 0 waits, -1 failed.
int32_t CheckDecodeSize(TPageDepot* depot, tova_pix inclusion)
{
    const TPageInclusionImage r = Read(depot, inclusion);
    const uint32_t pass = TOVA_IMAGEINC_DECODESIZEKNOWN | TOVA_IMAGEINC_DECODEERROR | TOVA_IMAGEINC_NOSOURCE |
                          TOVA_IMAGEINC_FAILED;
    // An inclusion with a known size passes at once. The work below is for one whose size flag was
    // cleared, as TPageDepot_ImageLimitsChanged does when the limits grow; an inclusion not yet
    // past its header gets its size in the header step.
    if ((r.fImage.fFlag & pass) || (r.fImage.fState >= TOVA_IMAGEINC_NEEDOPEN && r.fImage.fState <= TOVA_IMAGEINC_HEADER))
        return 1;
    int32_t w = 0, h = 0;
    const int32_t poll = TPageDepot_ImageDecodeSize(depot, inclusion, &w, &h);
    if (poll == TOVA_IMAGESIZE_NEEDDATA) return 0;
    if (poll != TOVA_IMAGESIZE_KNOWN) {
        TPageDepot_FailImageInclusion(depot, inclusion);
        return -1;
    }
    // Pixels can be shown smaller but not sharper: a picture decoded at 400 by 300 that may now be
    // 800 by 600 is decoded again, while for one that may now be 200 by 150 the frames are kept
    // and only the numbers change.
    if (w > r.fImage.fWidth || h > r.fImage.fHeight) {
        // The restart sets the flag to wait for display. A picture that was not waiting is freed
        // from it again, or it would stand still until something shows it.
        const bool waited = (r.fImage.fFlag & TOVA_IMAGEINC_WAITDISPLAY) != 0;
        (void)TPageDepot_RestartImageDecode(depot, inclusion);
        if (!waited) SetFlags(depot, inclusion, 0, TOVA_IMAGEINC_WAITDISPLAY);
        // Started over, the picture needs its header step before anything else wakes the browser.
        TBrowser* browser = depot->fPane ? TBrowserPane_Browser(depot->fPane) : nullptr;
        if (browser && Read(depot, inclusion).fImage.fState == TOVA_IMAGEINC_OPEN)
            browser->fBrowserFlag |= TOVA_BROWSER_RUN_AGAIN;
    }
    // Written after the restart, so that the new decoder is run with the new size.
    Update(depot, inclusion, [&](TPageInclusionImage* i) {
        i->fImage.fWidth = w;
        i->fImage.fHeight = h;
        i->fImage.fFlag |= TOVA_IMAGEINC_DECODESIZEKNOWN;
    });
    return 1;
}

bool StartDecoder(TPageDepot* depot, tova_pix inclusion, bool animation)
{
    const TPageInclusionImage r = Read(depot, inclusion);
    const TImageDecoder decoder = ImageDecoder_New(r.fImage.fDecoderClass);
    if (!decoder) return false;
    // Counted only once the decoder exists. The flag set below records which count was raised, and
    // DropDecoder gives back that same one.
    CountDecoder(depot, animation, +1);
    Update(depot, inclusion, [&](TPageInclusionImage* i) {
        i->fImage.fDecoder = decoder;
        if (animation)
            i->fImage.fFlag |= TOVA_IMAGEINC_ANIMEDECODER;
        else
            i->fImage.fFlag &= ~TOVA_IMAGEINC_ANIMEDECODER;
    });
    return true;
}

}  // namespace

// Runs one inclusion's decoder for a while and stores what came of it. 0 asks for another step at
// once and INT_MAX means waiting; out_progressed is set when a further pass may bring more right
// away.
int32_t TPageDepot_ImageDecodeStep(TPageDepot* depot, tova_pix inclusion, tova_bool* out_progressed)
{
    const ImageStepScope scope(depot);
    if (out_progressed) *out_progressed = tova_false;
    TPageInclusionImage r = Read(depot, inclusion);
    TContent* content = r.fBase.fContent;
    if (!content) {
        // An inclusion that is queued, waits for another's content or has released its own has a
        // reason to be without one. Any other that is past NEEDOPEN and not done has lost its
        // content and fails.
        const uint32_t waiting = TOVA_PAGEINCL_FLAG_QUEUED | TOVA_PAGEINCL_FLAG_WAIT_SHARE | TOVA_PAGEINCL_FLAG_RELEASED;
        if (!(r.fBase.fInclusionFlag & waiting) && r.fImage.fState != TOVA_IMAGEINC_NONE &&
            r.fImage.fState != TOVA_IMAGEINC_NEEDOPEN)
            TPageDepot_FailImageInclusion(depot, inclusion);
        return INT_MAX;
    }
    if (TContent_CurrentLength(content) <= 0) {
        if (ContentFinished(content) && r.fImage.fState != TOVA_IMAGEINC_NONE)
            TPageDepot_FailImageInclusion(depot, inclusion);
        return INT_MAX;
    }
    const int32_t check = CheckDecodeSize(depot, inclusion);
    // A failed check ends the step with INT_MAX; one that lacks data comes back with 0.
    if (check <= 0) return check < 0 ? INT_MAX : 0;
    // CheckDecodeSize may have started the picture over, so the state in the old copy no longer
    // counts.
    r = Read(depot, inclusion);
    int32_t due_event = 0;
    int32_t result = 0;

    if (r.fImage.fState == TOVA_IMAGEINC_READY) {
        // A picture that waits to be shown has no decoder to bring its first frame, so its load or
        // error goes out as soon as its content has ended. A depot decoding the remaining pictures
        // leaves the event to the decoding.
        if ((r.fImage.fFlag & TOVA_IMAGEINC_WAITDISPLAY) && !(depot->fFlag & TOVA_DEPOT_DECODE_REMAINING) &&
            !(r.fImage.fFlag & TOVA_IMAGEINC_EVENTBITS) && ContentFinished(content))
            TPageDepot_SendImageEvent(depot, inclusion,
                                      TContent_IsError(content) ? TOVA_IMAGEEVENT_ERROR : TOVA_IMAGEEVENT_LOAD);
        const int32_t max_decoders = depot->fClass->fImageValues[TOVA_DEPOTCLASS_IMAGE_MAXDECODERS];
        // The event may have run listeners, so the flags are read again before a decoder is
        // started.
        r = Read(depot, inclusion);
        // A held picture, one that waits to be shown and one beyond the decoder limit all stay at
        // READY and are asked again later. A limit of 0 or less is none, and animation decoders
        // are not counted here.
        if ((r.fImage.fFlag & (TOVA_IMAGEINC_HELD | TOVA_IMAGEINC_WAITDISPLAY)) ||
            (max_decoders > 0 && depot->fClass->fActiveDecoders >= max_decoders))
            return INT_MAX;
        if (!StartDecoder(depot, inclusion, (r.fImage.fFlag & TOVA_IMAGEINC_ANIMEDECODER) != 0)) {
            TPageDepot_FailImageInclusion(depot, inclusion);
            return INT_MAX;
        }
        Update(depot, inclusion, [](TPageInclusionImage* i) {
            i->fImage.fState = TOVA_IMAGEINC_DECODING;
            i->fImage.fFramesAhead = 0;
            // The decoder may be two frames ahead of the animation. Its count of frames ahead goes
            // up here with each frame and down in the animation step.
            i->fImage.fFramesWanted = 2;
        });
        r = Read(depot, inclusion);
    }

    if (r.fImage.fState == TOVA_IMAGEINC_DECODING) {
        // The lead is full. The animation step answers 0 when it has moved on past a frame, which
        // brings the decoder back to work.
        if (r.fImage.fFramesAhead >= r.fImage.fFramesWanted) return INT_MAX;
        const TWWWImage image = r.fImage.fImage;
        int32_t answer = 0;
        int32_t frames = 0;
        bool finish = false;
        const int32_t budget = depot->fClass->fImageDecodeBudget;
        // A budget of 0 or less makes the deadline now, so the decoder runs once and the loop
        // ends.
        const uint32_t deadline = Now() + uint32_t(budget > 0 ? budget : 0);
        for (;;) {
            // Single pictures go on decoding while animations are paused; only an image with a
            // second frame stops here. Its next frame time is put 1000 ticks ahead.
            if ((depot->fFlag & TOVA_DEPOT_ANIMATIONS_PAUSED) && TWWWImage_Frames(image) > 1) {
                Update(depot, inclusion, [](TPageInclusionImage* i) {
                    i->fImage.fNextFrameTime = int32_t(Now() + 1000);
                    i->fImage.fFlag |= TOVA_IMAGEINC_PAUSED;
                });
                // A frame finished in an earlier round of this loop may still owe its load event,
                // which has to go out before this early return.
                if (due_event) TPageDepot_SendImageEvent(depot, inclusion, due_event);
                return INT_MAX;
            }
            {
                // The bytes are pinned for one call and taken anew in the next round, so a content
                // that has grown in between is seen with its new length.
                const TPageDepotImageUse use(depot);
                const ContentBytes bytes(content);
                TOVA_ASSERT_MSG(bytes.fTotal < 0 || bytes.fTotal >= bytes.fLength, "announced length below the data");
                answer = TImageDecoder_Progress(r.fImage.fDecoder, image, bytes.fData, bytes.fLength, bytes.fTotal,
                                                r.fImage.fWidth, r.fImage.fHeight);
            }
            frames = TWWWImage_Frames(image);
            if (depot->fImageSettings.fFirstFrameOnly) {
                // With only the first frame wanted, that frame ends the decoding as if the decoder
                // had said so itself.
                if ((answer & TOVA_POLL_FRAME) && frames == 1) answer |= TOVA_POLL_DONE;
            } else if ((answer & (TOVA_POLL_DONE | TOVA_POLL_FRAME)) && frames > 1 &&
                       !(r.fImage.fFlag & TOVA_IMAGEINC_ANIMEDECODER)) {
                // The second frame shows that this is an animation. Its decoder moves from one
                // count to the other together with the flag, so it no longer takes up a place
                // among the plain decoders and is later given back to the right count.
                CountDecoder(depot, false, -1);
                CountDecoder(depot, true, +1);
                SetFlags(depot, inclusion, TOVA_IMAGEINC_ANIMEDECODER);
            }
            if (answer & TOVA_POLL_FRAME) {
                const uint32_t now = Now();
                Update(depot, inclusion, [&](TPageInclusionImage* i) {
                    i->fImage.fFlag |= TOVA_IMAGEINC_HASFRAME;
                    ++i->fImage.fFramesAhead;
                    // In a later loop the number of frames is known, and a lead that covers them
                    // all ends the decoding without waiting for the decoder's own answer.
                    if ((i->fImage.fFlag & TOVA_IMAGEINC_FRAMESDETERMINED) && i->fImage.fFramesAhead >= frames &&
                        frames > 0) {
                        i->fImage.fAnimationFrame = 0;
                        finish = true;
                    }
                    // A paused animation had its clock set ahead; the first new frame sets it back
                    // to now so that it goes on at once.
                    if (i->fImage.fFlag & TOVA_IMAGEINC_PAUSED) {
                        i->fImage.fFlag &= ~TOVA_IMAGEINC_PAUSED;
                        i->fImage.fNextFrameTime = int32_t(now);
                    }
                });
                // Only noted here and sent after the record has been settled: a listener run in
                // the middle of the loop could change the inclusion being decoded.
                due_event = TOVA_IMAGEEVENT_LOAD;
            }
            r = Read(depot, inclusion);
            // A decoder whose bytes have all come is fed on until it ends or
            // its lead is full: the pass would otherwise start the next
            // picture's decoder first, and a page of many whole pictures would
            // hold a decoder for each of them at once.
            if ((answer & TOVA_POLL_DONE) || finish || !ContentFinished(content) ||
                (answer != TOVA_POLL_CONTINUE && answer != TOVA_POLL_FRAME) ||
                r.fImage.fFramesAhead >= r.fImage.fFramesWanted || int32_t(Now() - deadline) >= 0)
                break;
        }
        if ((answer & TOVA_POLL_DONE) || finish) {
            const bool error = (answer & TOVA_POLL_ERROR) != 0;
            bool whole = false;
            // Not one row of the first frame is there. With some rows decoded, the error instead
            // keeps them and the picture ends as a partial one below.
            if (error && FrameRows(image, 0, &whole, nullptr) <= 0) {
                // Nothing to show (the decode failed at or after the header):
                // it ends as any failed picture does, broken in its boxes.
                SetFlags(depot, inclusion, TOVA_IMAGEINC_FRAMESDETERMINED | TOVA_IMAGEINC_DECODEERROR);
                TWWWImage_Reset(image);
                TPageDepot_FailImageInclusion(depot, inclusion);
                return INT_MAX;
            }
            Update(depot, inclusion, [&](TPageInclusionImage* i) {
                i->fImage.fFlag |= TOVA_IMAGEINC_FRAMESDETERMINED;
                if (error) {
                    i->fImage.fFlag |= TOVA_IMAGEINC_DECODEERROR;
                    // After an error no more frames come, so the count is set to the frames that
                    // were really decoded.
                    i->fImage.fFramesAhead = TWWWImage_DecodedFrames(image);
                }
                if (TWWWImage_DecodedFrames(image) > 0) i->fImage.fFlag |= TOVA_IMAGEINC_HASFRAME;
            });
            (void)DropDecoder(depot, inclusion);
            r = Read(depot, inclusion);
            const int32_t loops = TWWWImage_Loops(image);
            int32_t loops_done = 0;
            if (const TWWWImageRecord* rec = TWWWImage_Lock(image)) loops_done = rec->fLoopsDone;
            // The image is unlocked on both paths, also when the lock gave no record.
            TWWWImage_Unlock(image);
            // For 3 loops, 0 and 1 finished ones leave another to come and 2 do not. An endless
            // animation, with loops 0, gives false here.
            const bool more_loops = loops > 0 && loops_done < loops - 1;
            bool all_held = true;
            for (int32_t i = 0; i < frames && all_held; ++i) {
                bool complete = false;
                // Frames already passed may have been freed in the animation step; one missing
                // frame is enough to need a new decoding.
                all_held = FrameRows(image, i, &complete, nullptr) >= 0;
            }
            if (!error && more_loops && !all_held && !depot->fImageSettings.fFirstFrameOnly) {
                // The image does not hold all its frames: the next loop decodes it again.
                if (!StartDecoder(depot, inclusion, true))
                    Update(depot, inclusion, [](TPageInclusionImage* i) {
                        i->fImage.fState = TOVA_IMAGEINC_NONE;
                        i->fImage.fFlag |= TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_ENDED;
                    });
            } else {
                // The decoding is over. The image is optimised after its last frame, and if that
                // fails the picture is marked as failed and ended.
                SetState(depot, inclusion, TOVA_IMAGEINC_NONE);
                if (!TWWWImage_Optimize(image))
                    SetFlags(depot, inclusion, TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_ENDED);
                else if (error)  // the rows it missed show as broken now
                    TPageDepot_RefreshImageEntries(depot, inclusion, tova_pix_nil, TOVA_IMAGEREFRESH_WHOLE);
            }
            result = 0;
        } else if (answer == TOVA_POLL_WAIT) {
            result = INT_MAX;
        } else {
            // An answer without any bit means the decoder has simply more to do, and that is what
            // makes TPageDepot_StepImagesAsked run another pass. A finished frame does not count
            // as progress.
            if (answer == 0 && out_progressed) *out_progressed = tova_true;
            result = 0;
        }
    }
    // Sent last, when the state and the decoder are final for this step. The state is read
    // afterwards because a listener may have changed it.
    if (due_event) TPageDepot_SendImageEvent(depot, inclusion, due_event);
    const int32_t state = Read(depot, inclusion).fImage.fState;
    return state == TOVA_IMAGEINC_NONE || state == TOVA_IMAGEINC_NEEDOPEN ? INT_MAX : result;
}

// ---- Animation step ---------------------------------------------------------------------------

int32_t TPageDepot_ImageAnimationStep(TPageDepot* depot, tova_pix inclusion)
{
    TPageInclusionImage r = Read(depot, inclusion);
    const uint32_t f = r.fImage.fFlag;
    // An animation runs only for a picture that has been laid out and has not ended. It may run
    // while the decoder is still working, since frames are shown as they come.
    if (!r.fBase.fContent || !(f & TOVA_IMAGEINC_LAIDOUT) || (f & (TOVA_IMAGEINC_ANIMEWAITDISPLAY | TOVA_IMAGEINC_ENDED)) ||
        (r.fImage.fState != TOVA_IMAGEINC_NONE && r.fImage.fState != TOVA_IMAGEINC_DECODING))
        return INT_MAX;
    const TWWWImage image = r.fImage.fImage;
    const int32_t frames = image ? TWWWImage_Frames(image) : 0;
    if (frames <= 0) return INT_MAX;
    const uint32_t now = Now();
    TWWWImageRecord* rec = TWWWImage_Lock(image);
    int32_t current = rec->fCurrentFrame;
    const int32_t loops = rec->fLoops;
    int32_t loops_done = rec->fLoopsDone;
    TWWWImage_Unlock(image);
    // True while the last loop is on show: with 3 loops, once 2 are finished.
    const bool last_loop = loops > 0 && loops == loops_done + 1;

    if (TPageDepot_TickDiff(now, uint32_t(r.fImage.fNextFrameTime)) >= 0) {
        bool changed = true;
        bool ended = false;
        if (current >= 0) {
            const int32_t before = current;
            if (current == frames - 1) {
                // The last frame known is the last of the animation only when the number of frames
                // is settled. To go round, frame 0 must be decoded again; in the last loop nothing
                // follows, so that is not asked.
                if ((f & TOVA_IMAGEINC_FRAMESDETERMINED) && (last_loop || FrameDecoded(image, 0))) {
                    // With 3 loops and 2 finished, this makes 3 and the animation ends. An endless
                    // one keeps the value 1, so its count cannot overflow.
                    loops_done = loops > 0 ? loops_done + 1 : 1;
                    if (loops > 0 && loops_done >= loops)
                        ended = true;  // the animation stops on its last frame
                    else
                        current = 0;
                }
            } else if (FrameDecoded(image, current + 1)) {
                ++current;
            }
            changed = current != before;
            if (ended) {
                SetFlags(depot, inclusion, TOVA_IMAGEINC_ENDED);
                // The last frame is on the screen already, so its boxes need no redraw.
                changed = false;
            }
            if (!changed) {
                // A late frame is due the moment it arrives: the time is moved to now, not by a
                // whole delay.
                Update(depot, inclusion, [&](TPageInclusionImage* i) { i->fImage.fNextFrameTime = int32_t(now); });
            } else {
                // Frame and loop count are stored before the refresh, so that the boxes draw the
                // new frame.
                rec = TWWWImage_Lock(image);
                rec->fCurrentFrame = current;
                rec->fLoopsDone = loops_done;
                TWWWImage_Unlock(image);
                const int32_t delay = FrameDelay(depot, image, current);
                TPageDepot_RefreshImageEntries(depot, inclusion, tova_pix_nil,
                                               TOVA_IMAGEREFRESH_WHOLE | (current == 0 ? TOVA_IMAGEREFRESH_DROPCOPIES : 0u));
                ClearChangedBand(image, current);
                Update(depot, inclusion, [&](TPageInclusionImage* i) {
                    i->fImage.fNextFrameTime = int32_t(now + uint32_t(delay));
                });
            }
            if (ended) {
                // The final loop count is stored although the frame did not change; without it the
                // image would look as if a loop were still to come.
                rec = TWWWImage_Lock(image);
                rec->fLoopsDone = loops_done;
                TWWWImage_Unlock(image);
            }
        } else {
            // No frame has been shown yet, as current is below 0: the first frame may still be
            // growing.
            bool complete = false, band = false;
            const int32_t rows = FrameRows(image, 0, &complete, &band);
            if (rows >= 0) {
                // A whole first frame redraws its boxes; a growing one only its new rows.
                if (complete)
                    TPageDepot_RefreshImageEntries(depot, inclusion, tova_pix_nil,
                                                   TOVA_IMAGEREFRESH_WHOLE | TOVA_IMAGEREFRESH_DROPCOPIES);
                else if (band)
                    TPageDepot_RefreshImageEntries(depot, inclusion, tova_pix_nil, 0);
                // The rows so far have been redrawn, so the next step is left with those that come
                // after them.
                ClearChangedBand(image, 0);
            }
            if (!complete) {
                Update(depot, inclusion, [&](TPageInclusionImage* i) { i->fImage.fNextFrameTime = int32_t(now); });
            } else if (r.fImage.fState == TOVA_IMAGEINC_NONE && frames == 1) {
                // A finished image with one frame is a still picture: the ended flag takes it out
                // of all further animation steps.
                rec = TWWWImage_Lock(image);
                rec->fCurrentFrame = 0;
                TWWWImage_Unlock(image);
                SetFlags(depot, inclusion, TOVA_IMAGEINC_ENDED);
            } else if (frames == 1) {
                // The decoder is still at work and may yet find a second frame, so the picture is
                // not taken for a still one.
                Update(depot, inclusion, [&](TPageInclusionImage* i) { i->fImage.fNextFrameTime = int32_t(now); });
            } else {
                // A whole first frame followed by others starts the animation. Setting
                // fAnimationFrame to 0 starts the count of frames left behind, which is off while
                // it is negative.
                rec = TWWWImage_Lock(image);
                rec->fCurrentFrame = 0;
                TWWWImage_Unlock(image);
                const int32_t delay = FrameDelay(depot, image, 0);
                Update(depot, inclusion, [&](TPageInclusionImage* i) {
                    i->fImage.fAnimationFrame = 0;
                    i->fImage.fFlag &= ~TOVA_IMAGEINC_PAUSED;
                    i->fImage.fNextFrameTime = int32_t(now + uint32_t(delay));
                });
            }
        }
    }

    r = Read(depot, inclusion);
    int32_t result = INT_MAX;
    if (!(r.fImage.fFlag & TOVA_IMAGEINC_ENDED)) {
        // A next frame at 1500 with the clock at 1200 leaves 300; a time that has passed gives 0.
        const int32_t left = TPageDepot_TickDiff(uint32_t(r.fImage.fNextFrameTime), now);
        result = left > 0 ? left : 0;
    }

    // Frames behind the current one leave the decoder's lead. Their pixels
    // are freed only in the last loop: a decoder run again for the next loop
    // would add its frames after the ones the image holds, so every earlier
    // loop keeps them.
    rec = TWWWImage_Lock(image);
    // Read again because the steps above may have moved the frame and finished a loop.
    current = rec->fCurrentFrame;
    const bool now_last_loop = rec->fLoops > 0 && rec->fLoops == rec->fLoopsDone + 1;
    TWWWImage_Unlock(image);
    if (frames > 1 && current >= 0) {
        // This counter follows the shown frame by at most one frame per step. With frame 3 on
        // show, the counter at 1 and a full lead of 2, it goes to 2 and the lead falls to 1, so
        // the decoder can run again.
        const int32_t counter = r.fImage.fAnimationFrame;
        const bool lead_full = r.fImage.fDecoder && r.fImage.fFramesAhead >= r.fImage.fFramesWanted;
        if (counter >= 0 && counter != current && (lead_full || (now_last_loop && counter < current))) {
            if (now_last_loop && counter < current) {
                // A running decoder is told which frame goes, since it may still use the frame for
                // the next ones; without one the image frees it directly.
                if (r.fImage.fDecoder)
                    TImageDecoder_TidyFrame(r.fImage.fDecoder, image, counter);
                else
                    TWWWImage_TidyFrame(image, counter);
            }
            int32_t next = counter + 1;
            if (next >= frames) {
                TOVA_ASSERT_MSG(r.fImage.fFlag & TOVA_IMAGEINC_FRAMESDETERMINED, "an animation wraps before its end");
                next = 0;
            }
            Update(depot, inclusion, [&](TPageInclusionImage* i) {
                i->fImage.fAnimationFrame = next;
                if (i->fImage.fFramesAhead > 0) --i->fImage.fFramesAhead;
            });
            // There is room in the lead again, so the decoder should run at once rather than after
            // the frame's delay.
            if (r.fImage.fDecoder) result = 0;
        }
    }
    // A paused depot asks for no further step, whatever time was worked out above.
    if (depot->fFlag & TOVA_DEPOT_ANIMATIONS_PAUSED) result = INT_MAX;
    return result;
}

int32_t TPageDepot_StepImages(TPageDepot* depot) { return TPageDepot_StepImagesAsked(depot, tova_false); }

int32_t TPageDepot_StepImagesAsked(TPageDepot* depot, tova_bool waits_asked)
{
    int32_t result = INT_MAX;
    if (!depot->fInclusionRoot) return result;
    // Decoding passes while some decoder made progress, within the class's budget.
    const int32_t budget = depot->fClass ? depot->fClass->fImageDecodeBudget : 0;
    // With a budget of 0 the time is up after the first pass, which the loop always makes.
    const uint32_t deadline = tovaGetTickCountPeer() + uint32_t(budget);
    bool progressed = false;
    // The pictures waiting for their contents' first bytes are asked once:
    // decoding and animating feed no content (their events are queued, run
    // later), and a page of many pictures arriving one by one would ask all
    // those still to come at every pass.
    bool ask_waiting = !waits_asked;
    do {
        progressed = false;
        // Each pass sets the answer anew, so it reflects the last look at every picture and not a
        // delay that an earlier pass has used up.
        result = INT_MAX;
        TPageDepot_EachSteppingInclusion(depot, [&](tova_pix pix) {
            const TPageInclusionImage r = Read(depot, pix);
            if (!IsImage(r) || !r.fImage.fImage) return;
            // Pictures at OPEN or HEADER are left to TPageDepot_StepImageHeader; only those ready
            // to decode are run here.
            if (r.fImage.fState != TOVA_IMAGEINC_READY && r.fImage.fState != TOVA_IMAGEINC_DECODING) return;
            tova_bool step_progressed = tova_false;
            const int32_t d = TPageDepot_ImageDecodeStep(depot, pix, &step_progressed);
            if (d < result) result = d;
            progressed = progressed || step_progressed;
        }, ask_waiting);
        ask_waiting = false;
    } while (progressed && int32_t(tovaGetTickCountPeer() - deadline) < 0);
    // The animations come after the decoding, so a frame finished just now can be shown in the
    // same step. The answer is the shortest wait of them all: of 40 and 100 it is 40.
    TPageDepot_EachSteppingInclusion(depot, [&](tova_pix pix) {
        const TPageInclusionImage r = Read(depot, pix);
        if (!IsImage(r) || !r.fImage.fImage) return;
        const int32_t a = TPageDepot_ImageAnimationStep(depot, pix);
        if (a < result) result = a;
    }, false);
    // Done after both walks, so the list is not shortened while they are going over it.
    TPageDepot_PruneStepList(depot);
    return result;
}

int32_t TPageDepot_StepImageHeader(TPageDepot* depot, tova_pix inclusion)
{
    const TPageInclusionImage r = Read(depot, inclusion);
    if (!IsImage(r) || !r.fImage.fImage) return INT_MAX;
    // The comparison relies on the order of the state values, with HEADER not before OPEN. A
    // picture past its header, done or not yet opened has no header step due.
    if (r.fImage.fState < TOVA_IMAGEINC_OPEN || r.fImage.fState > TOVA_IMAGEINC_HEADER) return INT_MAX;
    return TPageDepot_ImageHeaderStep(depot, inclusion);
}

// ---- Events -----------------------------------------------------------------------------------

namespace {

// The first inline page image of the inclusion from `from` on with an
// element that has not heard the event, now marked as having heard it (its
// element in *out_element); nil for none.
tova_pix TakeUnheard(TPageDepot* depot, tova_pix from, uintptr_t* out_element)
{
    for (tova_pix p = from; p; p = TTree_Next(&depot->fTree, p)) {
        TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, p);
        if (image.fKind != TOVA_PAGEIMAGE_INLINE || !image.fElement || (image.fPageImageFlag & TOVA_PAGEIMAGE_HEARD))
            continue;
        // Marked before the caller sends the event, so a listener that makes the walk start again
        // cannot bring the event to the same page image twice.
        image.fPageImageFlag |= TOVA_PAGEIMAGE_HEARD;
        TTree_WriteItem(&depot->fTree, p, image);
        *out_element = image.fElement;
        return p;
    }
    return tova_pix_nil;
}

// Backgrounds and list markers get no events. A listener may change the
// inclusion's page images (a new source removes one): after each event the
// walk goes on after the page image that heard it while no page image has
// left its inclusion since (new ones come last), and otherwise starts
// again, passing the page images that heard it. Sent from the start each
// time, a page of many pictures of one source cost pictures squared.
void SendToPageImages(TPageDepot* depot, tova_pix inclusion, int32_t type)
{
    // The marks of an earlier event go first. Without this, page images that heard an error would
    // be passed over when a load follows.
    for (tova_pix p = TTree_FirstChild(&depot->fTree, inclusion); p; p = TTree_Next(&depot->fTree, p)) {
        TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, p);
        if (!(image.fPageImageFlag & TOVA_PAGEIMAGE_HEARD)) continue;
        image.fPageImageFlag &= ~TOVA_PAGEIMAGE_HEARD;
        TTree_WriteItem(&depot->fTree, p, image);
    }
    tova_pix from = TTree_FirstChild(&depot->fTree, inclusion);
    uintptr_t element = 0;
    while (const tova_pix heard = TakeUnheard(depot, from, &element)) {
        const uint32_t detaches = depot->fPageImageDetaches;
        (void)TPageDepot_SendElementEvent(depot, element, type);
        // When a page image was removed, `heard` may be the one that went, so its link is not
        // followed. The marks let the new walk pass over those already served.
        from = depot->fPageImageDetaches == detaches ? TTree_Next(&depot->fTree, heard)
                                                     : TTree_FirstChild(&depot->fTree, inclusion);
    }
}

}  // namespace

// Records an event and sends it once per type. Until a reset clears the sent flag, further calls
// of that type do nothing, so the decode step may report a load for each frame.
void TPageDepot_SendImageEvent(TPageDepot* depot, tova_pix inclusion, int32_t type)
{
    const bool load = type == TOVA_IMAGEEVENT_LOAD;
    const uint32_t recorded = load ? TOVA_IMAGEINC_LOADRECORDED : TOVA_IMAGEINC_ERRORRECORDED;
    const uint32_t sent = load ? TOVA_IMAGEINC_LOADSENT : TOVA_IMAGEINC_ERRORSENT;
    const uint32_t f = Read(depot, inclusion).fImage.fFlag;
    if (f & sent) return;
    // The page does not take image events yet. The event is only recorded, and
    // TPageDepot_SendPendingImageEvents sends it later.
    if (!(depot->fFlag & TOVA_DEPOT_IMAGE_EVENTS)) {
        SetFlags(depot, inclusion, recorded);
        return;
    }
    // The sent flag is set before any listener runs, so one that leads back here does not send the
    // event again.
    SetFlags(depot, inclusion, recorded | sent);
    SendToPageImages(depot, inclusion, type);
}

void TPageDepot_SendPendingImageEvents(TPageDepot* depot)
{
    // Raised first, as TPageDepot_SendImageEvent would otherwise only record the events once more.
    depot->fFlag |= TOVA_DEPOT_IMAGE_EVENTS;
    if (!depot->fInclusionRoot) return;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        const TPageInclusionImage r = Read(depot, pix);
        if (!IsImage(r)) continue;
        const uint32_t f = r.fImage.fFlag;
        // An image with both events recorded sends the error before the load, the same order as
        // for owed events.
        if ((f & TOVA_IMAGEINC_ERRORRECORDED) && !(f & TOVA_IMAGEINC_ERRORSENT))
            TPageDepot_SendImageEvent(depot, pix, TOVA_IMAGEEVENT_ERROR);
        if ((f & TOVA_IMAGEINC_LOADRECORDED) && !(f & TOVA_IMAGEINC_LOADSENT))
            TPageDepot_SendImageEvent(depot, pix, TOVA_IMAGEEVENT_LOAD);
    }
}

void TPageDepot_SendPageImageEvent(TPageDepot* depot, tova_pix page_image, int32_t type)
{
    TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, page_image);
    if (image.fKind != TOVA_PAGEIMAGE_INLINE || !image.fElement) return;
    // The mark is stored before the event goes out. The element then counts as served, and
    // TPageDepot_SendOwedImageEvents passes it over.
    image.fPageImageFlag |= TOVA_PAGEIMAGE_HEARD;
    TTree_WriteItem(&depot->fTree, page_image, image);
    (void)TPageDepot_SendElementEvent(depot, image.fElement, type);
}

void TPageDepot_SendOwedImageEvents(TPageDepot* depot)
{
    if (!depot->fImageEventsOwed || !(depot->fFlag & TOVA_DEPOT_IMAGE_EVENTS) || !depot->fInclusionRoot) return;
    // Cleared before the walk: a listener that adds a page image to a loaded inclusion raises it
    // again, and the next call takes care of it.
    depot->fImageEventsOwed = tova_false;
    // Each event may change the page: the walk starts again after one that
    // took a page image from its inclusion, and otherwise goes on.
    for (bool again = true; again;) {
        again = false;
        for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix && !again;
             pix = TTree_Next(&depot->fTree, pix)) {
            const TPageInclusionImage r = Read(depot, pix);
            // Only inclusions that have already sent an event can owe one; the others will reach
            // all their page images when they send theirs.
            const uint32_t sent = r.fImage.fFlag & (TOVA_IMAGEINC_LOADSENT | TOVA_IMAGEINC_ERRORSENT);
            if (!IsImage(r) || !sent) continue;
            uintptr_t element = 0;
            for (tova_pix from = TTree_FirstChild(&depot->fTree, pix); !again;) {
                const tova_pix heard = TakeUnheard(depot, from, &element);
                if (!heard) break;
                const uint32_t detaches = depot->fPageImageDetaches;
                // Both events are sent for the one mark, the error first, so a page image is not
                // left with half of what it is owed.
                if (sent & TOVA_IMAGEINC_ERRORSENT)
                    (void)TPageDepot_SendElementEvent(depot, element, TOVA_IMAGEEVENT_ERROR);
                if (sent & TOVA_IMAGEINC_LOADSENT)
                    (void)TPageDepot_SendElementEvent(depot, element, TOVA_IMAGEEVENT_LOAD);
                again = depot->fPageImageDetaches != detaches;
                from = TTree_Next(&depot->fTree, heard);
            }
        }
    }
}

// Gives an element's picture a new source: the element gets a page image under the new inclusion,
// and what the old page image held moves over. The old one stays in the tree, marked, until
// TPageDepot_PruneImages removes it.
tova_pix TPageDepot_MovePageImage(TPageDepot* depot, tova_pix old_page_image, tova_pix inclusion, uintptr_t element,
                                  uintptr_t key)
{
    TPageImage old{};
    if (old_page_image) old = TTree_ReadItem<TPageImage>(&depot->fTree, old_page_image);
    const bool button = (old.fPageImageFlag & TOVA_PAGEIMAGE_IMAGEINPUT) != 0;
    const tova_pix image = TPageDepot_AddPageImage(depot, inclusion, element, key, button ? tova_true : tova_false);
    if (!image) return tova_pix_nil;
    // With the same inclusion and key, TPageDepot_AddPageImage answers with the old page image
    // itself, and there is nothing to move.
    if (old_page_image && image != old_page_image) {
        TPageImage now = TTree_ReadItem<TPageImage>(&depot->fTree, image);
        TOVA_ASSERT_MSG(!now.fAltText, "a new page image that already has a text");
        // The text moves together with its reference. The old field is emptied, or removing the
        // old page image would give back a reference the new one still needs.
        if (!now.fAltText) {
            now.fAltText = old.fAltText;
            old.fAltText = TFixedString{};
        }
        if (button && !now.fPageInput) {
            now.fPageInput = old.fPageInput;
            old.fPageInput = tova_pix_nil;
        }
        TTree_WriteItem(&depot->fTree, image, now);
        old.fPageImageFlag |= TOVA_PAGEIMAGE_DROPPED;
        TTree_WriteItem(&depot->fTree, old_page_image, old);
        // Three marks work together: on the page image, on its inclusion and on the depot. Pruning
        // skips whatever lacks one of them.
        SetFlags(depot, TTree_Parent(&depot->fTree, old_page_image), TOVA_IMAGEINC_PRUNE);
        depot->fFlag |= TOVA_DEPOT_PRUNE_IMAGES;
    }
    // Its element gets the load or error that the others of the image had.
    const uint32_t f = Read(depot, inclusion).fImage.fFlag;
    // TPageDepot_AddPageImage may have noted these events as owed; sending them here marks the
    // page image as having heard them, so they do not go out twice.
    if (f & TOVA_IMAGEINC_ERRORSENT) TPageDepot_SendPageImageEvent(depot, image, TOVA_IMAGEEVENT_ERROR);
    if (f & TOVA_IMAGEINC_LOADSENT) TPageDepot_SendPageImageEvent(depot, image, TOVA_IMAGEEVENT_LOAD);
    return image;
}

void TPageDepot_MarkImageLaidOut(TPageDepot* depot, tova_pix page_image)
{
    const tova_pix inclusion = TTree_Parent(&depot->fTree, page_image);
    // Only the first layout counts. A repeated one must not set the clock of a running animation
    // again.
    if (!inclusion || (Read(depot, inclusion).fImage.fFlag & TOVA_IMAGEINC_LAIDOUT)) return;
    const uint32_t now = Now();
    Update(depot, inclusion, [&](TPageInclusionImage* r) {
        r->fImage.fFlag |= TOVA_IMAGEINC_LAIDOUT;
        r->fImage.fNextFrameTime = int32_t(now);
    });
}

namespace {

// What an image request comes from: the page the pane shows (so that a
// file page may read files and other pages may not), else the pane's content.
TContent* RequestSource(TPageDepot* depot)
{
    TBrowserPane* pane = depot->fPane;
    if (pane && pane->fPageContent) return pane->fPageContent;
    return TBrowser_PaneContent(TBrowserPane_Browser(pane), pane);
}

}  // namespace

// ---- Requests -----------------------------------------------------------------------------------

tova_pix TPageDepot_NewImageInclusion(TPageDepot* depot, TURLString url, TContent* content, uint32_t flags)
{
    depot->fFlag |= TOVA_DEPOT_HAS_IMAGES;
    tova_pix pix = tova_pix_nil;
    if (TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_IMAGE, content ? TContent_ContentType(content) : -1, url,
                                content, 0, &pix) != TOVA_E_OK)
        return tova_pix_nil;
    // A failed inclusion is done from the start even if it has a content; one with a content can
    // go straight to its header step, and one without waits to be opened.
    const int32_t state = (flags & TOVA_IMAGEINC_FAILED) ? TOVA_IMAGEINC_NONE
                          : content                      ? TOVA_IMAGEINC_OPEN
                                                         : TOVA_IMAGEINC_NEEDOPEN;
    if (!TPageDepot_InitImageInclusion(depot, pix, flags, state)) {
        // The inclusion's own holdings are released before its item leaves the tree, since they
        // are found through the item.
        TPageDepot_TidyInclusionPix(depot, pix);
        TTree_Remove(&depot->fTree, pix);
        return tova_pix_nil;
    }
    // A content handed in counts for the page's load as a requested one
    // does: its end is counted off.
    if (content && depot->fPane)
        TBrowserWindow_CountDocumentProgress(depot->fPane->fWindow, +1, depot->fPane, content, kCountProgress_Inclusion);
    return pix;
}

tova_bool TPageDepot_NewStockImageInclusions(TPageDepot* depot)
{
    // Stops at the first kind that cannot be made; those already made stay in their places for a
    // later call.
    for (int32_t kind : {TOVA_DEPOT_STOCK_NOSOURCE, TOVA_DEPOT_STOCK_EMPTY, TOVA_DEPOT_STOCK_NOTLOADED})
        if (!TPageDepot_StockImageInclusion(depot, kind)) return tova_false;
    return tova_true;
}

tova_pix TPageDepot_StockImageInclusion(TPageDepot* depot, int32_t kind)
{
    tova_pix& stock = depot->fStockImages[kind];
    // A kept depot's stock inclusions come back untyped after the reload.
    if (stock && TPageDepot_InclusionType(depot, stock) == TOVA_PAGEINCL_TYPE_IMAGE) return stock;
    // Indexed by kind. Kinds 0 and 1 are finished failures, while kind 2 has no flag and waits at
    // NEEDOPEN, as pictures do that were not asked for yet.
    const uint32_t flags[3] = {TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_NOSOURCE, TOVA_IMAGEINC_FAILED, 0};
    if (stock) {
        if (!TPageDepot_InitImageInclusion(depot, stock, flags[kind], kind == 2 ? TOVA_IMAGEINC_NEEDOPEN : 0))
            return tova_pix_nil;
        return stock;
    }
    // The variable refers to the depot's own place, so the new inclusion is kept there; after a
    // failure it is nil again and the next call tries anew.
    stock = TPageDepot_NewImageInclusion(depot, TURLString{}, nullptr, flags[kind]);
    return stock;
}

// Finds or makes the inclusion for a picture's URL: a stock one when there is no address, a shared
// one, a newly requested one, or one that waits because pictures are not wanted now. An error
// leaves *out_inclusion nil.
int32_t TPageDepot_RequestImage(TPageDepot* depot, TURLString url, int32_t url_charset, uint32_t flags,
                                tova_pix* out_inclusion)
{
    *out_inclusion = tova_pix_nil;
    TOVA_ASSERT_MSG((flags & (TOVA_DEPOT_REQIMG_SHARE | TOVA_DEPOT_REQIMG_NO_SHARE)) !=
                        (TOVA_DEPOT_REQIMG_SHARE | TOVA_DEPOT_REQIMG_NO_SHARE),
                    "an image request that both shares and does not");
    depot->fFlag |= TOVA_DEPOT_HAS_IMAGES;
    const TPageDepotImageSettings& s = depot->fImageSettings;
    // Backgrounds, list markers and ordinary pictures are switched off by separate bits: with
    // fImagesOff at 2 only the backgrounds stay away.
    const uint32_t off_bit = (flags & TOVA_DEPOT_REQIMG_BACKGROUND) ? 0x2u
                             : (flags & TOVA_DEPOT_REQIMG_LISTSTYLE) ? 0x4u
                                                                     : 0x1u;
    const bool wanted = s.fRequestMargin == -1 && !(s.fImagesOff & off_bit);
    // A missing URL and an empty one are different cases and lead to different stock pictures.
    const bool no_url = !url, empty_url = url && TFixedString_Length(url) == 0;
    tova_pix pix = tova_pix_nil;
    if (wanted || (flags & TOVA_DEPOT_REQIMG_FORCE)) {
        if (no_url || empty_url) {
            pix = TPageDepot_StockImageInclusion(depot, no_url ? TOVA_DEPOT_STOCK_NOSOURCE : TOVA_DEPOT_STOCK_EMPTY);
            if (!pix) return TOVA_E_NOMEM;
        } else {
            if (flags & TOVA_DEPOT_REQIMG_SHARE) {
                // An image of the page before a reload is found untyped, its content kept.
                pix = TPageDepot_FindInclusionByURL(depot, TOVA_PAGEINCL_TYPE_IMAGE, url, tova_true);
                if (pix && TPageDepot_InclusionType(depot, pix) != TOVA_PAGEINCL_TYPE_IMAGE) {
                    // An inclusion left over from before a reload is useful for the bytes it kept.
                    // It gets a fresh image part; without a content it is passed over and the URL
                    // is requested normally.
                    const bool has_content = Read(depot, pix).fBase.fContent != nullptr;
                    if (!has_content ||
                        !TPageDepot_InitImageInclusion(depot, pix, 0, wanted ? TOVA_IMAGEINC_OPEN : TOVA_IMAGEINC_NEEDOPEN))
                        pix = tova_pix_nil;
                }
            }
            const bool own_url = IsPageURL(depot, url);
            if (pix) {
                // Shared as it is.
            } else if (!(depot->fFlag & TOVA_DEPOT_SUBRESOURCES_ALLOWED) && !own_url) {
                // This page may fetch no other resources: the image has no source.
                pix = TPageDepot_NewImageInclusion(depot, url, nullptr, TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_NOSOURCE);
                if (!pix) return TOVA_E_NOMEM;
            } else {
                TContentRequest request;
                const int32_t made = TContentRequest_InitWithURL(
                    &request, TBrowser_ContentClass(TBrowserPane_Browser(depot->fPane)), TOVA_DEPOT_IMAGE_REQUEST_FLAGS,
                    TOVA_CONTENT_METHOD_GET, tova_handle_nil, url, url_charset, RequestSource(depot));
                if (made != TOVA_E_OK) return made == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
                const int32_t requested = TPageDepot_RequestInclusion(depot, &request, TOVA_PAGEINCL_TYPE_IMAGE, -1,
                                                                      TOVA_DEPOT_REQINCL_SHARE_NONE, &pix);
                // Tidied before the answer is looked at, so that all the returns below leave no
                // request behind.
                TContentRequest_Tidy(&request);
                if (requested == -1) return TOVA_E_NOMEM;
                if (requested < 0 || !pix) return TOVA_E_INVAL;
                if (requested == 1 || TPageDepot_InclusionType(depot, pix) != TOVA_PAGEINCL_TYPE_IMAGE) {
                    // Content flagged by the virus check is held at NEEDOPEN, a state the header
                    // and decode steps do not take up, so no decoder is given its bytes here.
                    const bool virus = (Read(depot, pix).fBase.fVirusFlag & TOVA_PAGEINCL_VIRUS_LEVEL) != 0;
                    const int32_t state = !wanted || virus ? TOVA_IMAGEINC_NEEDOPEN : TOVA_IMAGEINC_OPEN;
                    if (!TPageDepot_InitImageInclusion(depot, pix, 0, state)) {
                        TPageDepot_TidyInclusionPix(depot, pix);
                        TTree_Remove(&depot->fTree, pix);
                        return TOVA_E_NOMEM;
                    }
                }
            }
        }
    } else if (no_url || empty_url) {
        pix = TPageDepot_StockImageInclusion(depot, TOVA_DEPOT_STOCK_NOTLOADED);
        if (!pix) return TOVA_E_NOMEM;
    } else {
        // Not wanted now: one inclusion of the URL waits until it is asked for.
        for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); p && !pix; p = TTree_Next(&depot->fTree, p)) {
            // A second request for the same waiting picture shares the first one's inclusion; one
            // that has a content or has moved on from NEEDOPEN does not fit.
            const TPageInclusionImage r = Read(depot, p);
            if (r.fBase.fInclusionType == TOVA_PAGEINCL_TYPE_IMAGE && r.fBase.fURL == url &&
                r.fImage.fState == TOVA_IMAGEINC_NEEDOPEN && !r.fBase.fContent)
                pix = p;
        }
        if (!pix) pix = TPageDepot_NewImageInclusion(depot, url, nullptr, 0);
        if (!pix) return TOVA_E_NOMEM;
    }
    // TPageDepot_PruneImages leaves unused pictures held. Asking for one again lifts that, and its
    // decoding can begin.
    SetFlags(depot, pix, 0, TOVA_IMAGEINC_HELD);
    *out_inclusion = pix;
    return TOVA_E_OK;
}

// Tells whether a picture still holds something up. A known size or a failure is enough, even
// while bytes are coming in.
tova_bool TPageDepot_ImageDone(TPageDepot* depot, tova_pix inclusion)
{
    const TPageInclusionImage r = Read(depot, inclusion);
    if (!r.fBase.fContent) return tova_true;
    bool done;
    // A content made of several parts may go on without end, so the first frame or an error
    // settles it in place of the content's end.
    if (TContent_IsMultiContentType(r.fBase.fContent, 2))
        done = (r.fImage.fFlag & (TOVA_IMAGEINC_DECODEERROR | TOVA_IMAGEINC_HASFRAME | TOVA_IMAGEINC_FAILED)) != 0;
    else
        done = ContentFinished(r.fBase.fContent);
    return done || (r.fImage.fFlag & (TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_SIZEKNOWN)) ? tova_true : tova_false;
}

tova_bool TPageDepot_CanSelectImage(TPageDepot* depot, tova_pix inclusion)
{
    const TPageDepotClass* klass = depot->fClass;
    const int32_t type = TPageDepot_InclusionType(depot, inclusion);
    // Plug-in streams are judged by the class's hook alone; without one they cannot be picked.
    if (type == TOVA_PAGEINCL_TYPE_NPSTREAM)
        return klass && klass->fPluginSelectProc ? klass->fPluginSelectProc(depot, inclusion) : tova_false;
    if (type != TOVA_PAGEINCL_TYPE_IMAGE) return tova_false;
    const TPageInclusionImage r = Read(depot, inclusion);
    if (r.fImage.fFlag & TOVA_IMAGEINC_NOTSELECTABLE) return tova_false;
    // The class's hook decides before the picture's own state is looked at, but it is not asked
    // about one marked as not selectable.
    if (klass && klass->fImageSelectProc) return klass->fImageSelectProc(depot, inclusion);
    if (!r.fBase.fContent) return tova_false;
    if (r.fImage.fFlag & TOVA_IMAGEINC_HASFRAME) return tova_true;
    // A picture not decoded yet, for example one waiting to be shown, can be picked once its bytes
    // have all come without an error.
    return ContentFinished(r.fBase.fContent) && !TContent_IsError(r.fBase.fContent) &&
                   !(r.fImage.fFlag & TOVA_IMAGEINC_FAILED)
               ? tova_true
               : tova_false;
}

TContent* TPageDepot_ImageData(TPageDepot* depot, tova_pix inclusion)
{
    if (!depot || !inclusion) return nullptr;
    const TPageDepotClass* klass = depot->fClass;
    // The class's hook answers in place of the inclusion's content, even when its answer is nil.
    if (klass && klass->fImageDataProc) return klass->fImageDataProc(depot, inclusion);
    TContent* content = TPageDepot_InclusionContent(depot, inclusion);
    // The caller gets a clone and not the inclusion's own content.
    return content ? TContent_Clone(content) : nullptr;
}

namespace {

// Each inline page image that is not dropped, in inclusion order, until the
// visit answers true.
template <typename Visit>
void EachInlinePageImage(TPageDepot* depot, Visit visit)
{
    if (!depot->fInclusionRoot) return;
    for (tova_pix inc = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); inc; inc = TTree_Next(&depot->fTree, inc)) {
        if (!IsImage(Read(depot, inc))) continue;
        // The link to the next page image is read after the visit, so a visit must not remove the
        // one it was given.
        for (tova_pix p = TTree_FirstChild(&depot->fTree, inc); p; p = TTree_Next(&depot->fTree, p)) {
            const TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, p);
            if (image.fKind != TOVA_PAGEIMAGE_INLINE || (image.fPageImageFlag & TOVA_PAGEIMAGE_DROPPED)) continue;
            if (visit(p, image)) return;
        }
    }
}

// A pix table holds 32-bit keys: a word is learnt by its low half, its high
// half kept in the slot to tell words of the same low half apart. A word
// whose low half is nil cannot be a key.
tova_pix LowHalf(uintptr_t word) { return tova_pix(uint32_t(word)); }
// The word is widened to 64 bits before the shift, because shifting a 32-bit word by 32 is
// undefined. For 0x7F1200003450 the low half is 0x3450 and the high half 0x7F12.
uint32_t HighHalf(uintptr_t word) { return uint32_t(uint64_t(word) >> 32); }
// The word 0 passes, as it stands for nothing to look up and is not put into a table.
bool Learnable(uintptr_t word) { return !word || LowHalf(word) != tova_pix_nil; }

}  // namespace

namespace {

// The background page images whose box the test names go.
template <typename Test> void RemoveBackgroundImagesWhere(TPageDepot* depot, Test test)
{
    if (!depot->fInclusionRoot) return;
    for (tova_pix inc = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); inc; inc = TTree_Next(&depot->fTree, inc)) {
        if (!IsImage(Read(depot, inc))) continue;
        for (tova_pix p = TTree_FirstChild(&depot->fTree, inc), next; p; p = next) {
            // Taken before the removal, since the page image's own link cannot be followed
            // afterwards.
            next = TTree_Next(&depot->fTree, p);
            const TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, p);
            if (image.fKind == TOVA_PAGEIMAGE_BACKGROUND && test(image.fElement)) TPageDepot_RemoveBackgroundImage(depot, p);
        }
    }
}

}  // namespace

void TPageDepot_RemoveBackgroundImagesOf(TPageDepot* depot, uintptr_t box)
{
    // An fElement of 0 means no element, so a box of 0 would match every background without one.
    if (box) RemoveBackgroundImagesWhere(depot, [&](uintptr_t of) { return of == box; });
}

void TPageDepot_RemoveAllBackgroundImages(TPageDepot* depot)
{
    RemoveBackgroundImagesWhere(depot, [](uintptr_t) { return true; });
}

tova_pix TPageDepot_ElementPageImage(TPageDepot* depot, uintptr_t outline_element, uintptr_t layout_element)
{
    if (!outline_element && !layout_element) return tova_pix_nil;
    tova_pix by_key = tova_pix_nil, by_layout = tova_pix_nil;
    // A match by key wins and ends the walk. The first match by layout element is only remembered,
    // since a later page image may still match the key.
    EachInlinePageImage(depot, [&](tova_pix p, const TPageImage& image) {
        if (outline_element && image.fKey == outline_element) by_key = p;
        if (!by_layout && layout_element && image.fElement == layout_element) by_layout = p;
        return by_key != tova_pix_nil;
    });
    return by_key ? by_key : by_layout;
}

void TPageDepot_LearnPageImages(TPageDepot* depot, TPageImageIndex* index)
{
    // Starts from empty tables, so nothing remains of page images that have gone since the last
    // time. The index does not follow later changes and has to be learnt again after them.
    TPageDepot_ForgetPageImages(index);
    bool room = true;
    EachInlinePageImage(depot, [&](tova_pix p, const TPageImage& image) {
        for (auto [table, word] : {std::pair{&index->fByKey, image.fKey}, std::pair{&index->fByElement, image.fElement}}) {
            if (!word) continue;
            // Such a word has no usable table key, so one of them makes the whole index unfit
            // rather than leaving a picture that cannot be found.
            if (!Learnable(word)) {
                room = false;
                break;
            }
            if (const TPixSlot* known = TPixTable_Find(table, LowHalf(word))) {
                // The first image of a word answers; two words of one low
                // half would need a walk to tell which is asked for.
                if (known->fB != HighHalf(word)) room = false;
                continue;
            }
            TPixSlot* slot = TPixTable_Put(table, LowHalf(word));
            if (!slot) {
                room = false;
            } else {
                slot->fA = p;
                slot->fB = HighHalf(word);
            }
        }
        // The walk ends as soon as something could not be learnt. The tables may then be half
        // filled, but they are not read while fLearnt is false.
        return !room;
    });
    index->fLearnt = room ? tova_true : tova_false;
}

tova_pix TPageDepot_IndexedPageImage(TPageDepot* depot, TPageImageIndex* index, uintptr_t outline_element,
                                     uintptr_t layout_element)
{
    // Without a complete index, or for a word it cannot hold, the walk gives the answer; it costs
    // more but needs no table.
    if (!index->fLearnt || !Learnable(outline_element) || !Learnable(layout_element))
        return TPageDepot_ElementPageImage(depot, outline_element, layout_element);
    const auto find = [](TPixTable* table, uintptr_t word) -> const TPixSlot* {
        const TPixSlot* slot = word ? TPixTable_Find(table, LowHalf(word)) : nullptr;
        // The table finds by the low half alone, so the high half has to agree too: 0x100003450
        // must not answer for 0x200003450.
        return slot && slot->fB == HighHalf(word) ? slot : nullptr;
    };
    const TPixSlot* slot = find(&index->fByKey, outline_element);
    // The layout element is tried second, the same order of preference as in the walk.
    if (!slot) slot = find(&index->fByElement, layout_element);
    return slot ? tova_pix(slot->fA) : tova_pix_nil;
}

void TPageDepot_ForgetPageImages(TPageImageIndex* index)
{
    TPixTable_Free(&index->fByKey);
    TPixTable_Free(&index->fByElement);
    index->fLearnt = tova_false;
}

// ---- The page's images as a whole ---------------------------------------------------------------

namespace {

// Clears the flag on every image inclusion that has it: how many had it.
int32_t ClearImageFlag(TPageDepot* depot, uint32_t flag)
{
    int32_t cleared = 0;
    if (!depot->fInclusionRoot) return 0;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageInclusionImage r = Read(depot, p);
        if (!IsImage(r) || !(r.fImage.fFlag & flag)) continue;
        // The flag is cleared only where it was set, so the count returned is the number of
        // pictures really changed.
        SetFlags(depot, p, 0, flag);
        ++cleared;
    }
    return cleared;
}

}  // namespace

int32_t TPageDepot_DecodeRemainingImages(TPageDepot* depot)
{
    // The depot's flag is for pictures still to come, which then do not wait unless the decode
    // mode is 1; the walk below frees those already there.
    depot->fFlag |= TOVA_DEPOT_DECODE_REMAINING;
    return ClearImageFlag(depot, TOVA_IMAGEINC_WAITDISPLAY);
}

void TPageDepot_ImageLimitsChanged(TPageDepot* depot, int32_t old_width, int32_t old_height)
{
    if (!(depot->fFlag & TOVA_DEPOT_STARTED)) return;
    int32_t width = 0, height = 0;
    // No limit comes as INT_MAX here, so lifting a limit of 800 counts as growth. Clearing the
    // size flag makes the next decode step work out the size again, and it starts over only a
    // picture that becomes larger.
    TPageDepot_LayoutImageLimits(depot, &width, &height);
    // A picture cut down to the old limits may now show more of itself.
    if (width > old_width || height > old_height) (void)ClearImageFlag(depot, TOVA_IMAGEINC_DECODESIZEKNOWN);
}

// Removes the page images marked as dropped and then the inclusions left without any. Those with a
// content are kept, undecoded, for the next request of their URL; the stock pictures stay whatever
// happens.
void TPageDepot_PruneImages(TPageDepot* depot)
{
    if (!(depot->fFlag & TOVA_DEPOT_PRUNE_IMAGES)) return;
    depot->fFlag &= ~TOVA_DEPOT_PRUNE_IMAGES;
    TOVA_ASSERT_MSG(depot->fInclusionRoot, "pruning without an inclusion list");
    if (!depot->fInclusionRoot) return;
    tova_pix next;
    bool kept = false;
    for (tova_pix inc = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); inc; inc = next) {
        // Read before the inclusion can be removed at the end of this round.
        next = TTree_Next(&depot->fTree, inc);
        const TPageInclusionImage r = Read(depot, inc);
        if (!IsImage(r) || !(r.fImage.fFlag & TOVA_IMAGEINC_PRUNE)) continue;
        SetFlags(depot, inc, 0, TOVA_IMAGEINC_PRUNE);
        tova_pix after;
        for (tova_pix p = TTree_FirstChild(&depot->fTree, inc); p; p = after) {
            after = TTree_Next(&depot->fTree, p);
            if (TTree_ReadItem<TPageImage>(&depot->fTree, p).fPageImageFlag & TOVA_PAGEIMAGE_DROPPED)
                TPageDepot_RemovePageImage(depot, p);
        }
        // Other elements still show this picture, so its decoding stays as it is.
        if (TTree_FirstChild(&depot->fTree, inc)) {
            kept = true;
            continue;
        }
        bool stock = false;
        // The depot names its stock pictures by pix, so removing one would leave that pix pointing
        // at nothing.
        for (tova_pix s : depot->fStockImages) stock = stock || s == inc;
        if (stock) continue;
        if (r.fBase.fContent) {
            // Kept for the page's next use of the URL, decoded again when asked for.
            (void)TPageDepot_ResetImageDecode(depot, inc, tova_true);
            Update(depot, inc, [&](TPageInclusionImage* i) {
                // Held pictures are passed over when decoders are handed out, so one that nobody
                // shows takes no decoder until TPageDepot_RequestImage lifts the flag.
                i->fImage.fFlag |= TOVA_IMAGEINC_HELD;
                if (depot->fImageSettings.fDecodeMode == 0) i->fImage.fFlag &= ~TOVA_IMAGEINC_WAITDISPLAY;
                // Written here as well because the reset leaves the state alone for a picture that
                // was not done or decoding, for example one that was ready.
                i->fImage.fState = TOVA_IMAGEINC_OPEN;
            });
        } else {
            (void)TPageDepot_TidyImageInclusion(depot, inc, 0, 1);
            // After the image part, the rest of the inclusion is released, and only then does its
            // item go.
            TPageDepot_TidyInclusionPix(depot, inc);
            TTree_Remove(&depot->fTree, inc);
        }
    }
    // What stays of a pruned picture is held against the view again. A
    // refresh may request and remove inclusions, so it comes after the walk,
    // over all of them.
    const int32_t margin = depot->fImageSettings.fDecodeMargin;
    if (kept && (margin == INT_MIN || margin >= 0)) TBrowserPane_RefreshImagesInView(depot->fPane, tova_pix_nil, tova_false);
}
