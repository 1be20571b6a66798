/*
 * Loads, decodes, animates and frees the images of a page depot. Each image is an inclusion node
 * in the depot's tree, and the places that show it are child nodes, its uses. A request finds or
 * makes an inclusion; repeated steps then take it through the states WAITTYPE, HEADER, START,
 * DECODE and DONE, while the animation step shows decoded frames and frees shown ones so that
 * decoding can run on. Records are worked on as copies read from the tree and written back, so a
 * copy held across a call that writes the same node must be read again. Decoder counts and limits
 * are shared through the depot's class.
 */
#include "tova/libwww/browser/tova_depot_image.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot_items.h"

namespace tova2 {

namespace {

// Returned as the delay when another step would get nowhere until something else changes, such as
// more data, a freed frame or a cleared flag; 0 asks for the next step at once.
constexpr int32_t kNoWait = TOVA_DEPOT_NO_WAIT;
// The largest width or height accepted from an image header, 32767, the top of a signed 16-bit
// range.
constexpr int32_t kMaxSide = 0x7FFF;
// The size is not asked of the decoder before this many bytes are in, unless the content is
// already complete and shorter.
constexpr int32_t kHeaderBytes = 32;

uint32_t Now() { return tovaGetTickCountPeer(); }

const TPageDepotImageLimits& Limits(const TPageDepot* depot) { return depot->fClass->fImageLimits; }

// Images are off for the page, or the window loads them only near the view.
bool ImagesDeferred(const TPageDepot* depot)
{
    // A depot without a pane has no settings to consult, so its images load at once. With a pane,
    // a load bound of -1 is the one value that does not defer.
    const TBrowserPane* pane = depot->fPane;
    if (!pane)
        return false;
    if (pane->fSettings.fFlagA & TOVA_SETTINGS_NO_IMAGES)
        return true;
    return pane->fSettings.fImageLoadBound != -1;
}

bool IsPageURL(const TPageDepot* depot, TFixedString url)
{
    return depot->fPane && url && TBrowserPane_ContentURL(depot->fPane) == url;
}

// One locked view of a content's data. fData is null when nothing is locked, and fTotal stays -1
// while the final length is unknown, which is how the decoders are told that more may come.
struct ContentBytes {
    const uint8_t* fData = nullptr;
    int32_t fAvail = 0;
    int32_t fTotal = -1;
    tova_vhandle fHandle{};
};

// The bytes received so far, locked until Unlock; the total once complete.
ContentBytes LockBytes(const TContent* content)
{
    ContentBytes bytes;
    bytes.fAvail = TContent_CurrentLength(content);
    bytes.fHandle = TContent_Content(content);
    // The handle is locked only when there are bytes, and UnlockBytes goes by fData, so lock and
    // unlock stay paired even if the lock gave null. Without a pointer fAvail drops to 0, so no
    // decoder is given a length without data.
    if (bytes.fHandle && bytes.fAvail > 0)
        bytes.fData = static_cast<const uint8_t*>(tova_std_vhandle_lock(bytes.fHandle));
    if (!bytes.fData)
        bytes.fAvail = 0;
    if (TContent_CheckDone(content))
        bytes.fTotal = bytes.fAvail;
    return bytes;
}
void UnlockBytes(const ContentBytes& bytes)
{
    if (bytes.fData)
        tova_std_vhandle_unlock(bytes.fHandle);
}

// Two counters are kept, one for first decodes and one for the repeated decodes of animations. The
// limit in the START state compares their sum, and the checks here keep both from going below
// zero.
void UncountDecoder(TPageDepotClass* cls)
{
    if (cls->fActiveDecoders >= 1)
        --cls->fActiveDecoders;
    else if (cls->fActiveAnimeDecoders > 0)
        --cls->fActiveAnimeDecoders;
}

// Does nothing without a decoder, so failing, releasing and tidying can all call it freely.
// Clearing the handle in the record is what prevents a second delete and a second uncount, so the
// caller must write the record back.
void StopDecoder(TPageDepot* depot, TPageImageInclusion* record)
{
    if (!record->fDecoder)
        return;
    TImageDecoder_Delete(record->fDecoder);
    record->fDecoder = tova_handle_nil;
    UncountDecoder(depot->fClass);
}

tova_pix FirstUse(TPageDepot* depot, tova_pix inclusion) { return TTree_FirstChild(&depot->fTree, inclusion); }
tova_pix NextUse(TPageDepot* depot, tova_pix use) { return TTree_Next(&depot->fTree, use); }

// Frees what a use owns, in the caller's copy only; the copy has to be written back or the node
// dropped afterwards. Keeping the alt text is for a use that lives on and merely loses its scaled
// copy.
void FreeUse(TPageImage* image, tova_bool keep_alt)
{
    if (image->fScaledImage)
        TWWWImage_Delete(image->fScaledImage);
    image->fScaledImage = tova_handle_nil;
    if (!keep_alt && image->fAltText) {
        TFixedString_Delete(image->fAltText);
        image->fAltText = tova_handle_nil;
    }
}

struct FindArgs {
    TPageDepot* fDepot;
    TFixedString fURL;
    tova_bool fLoaded;
    tova_bool fDeferred;
};
// The type and URL are tested before the record is read, because the image fields exist only in
// image inclusions. The two flags pick the side of the search: fDeferred accepts inclusions still
// in the DEFERRED state, fLoaded those in any other state, and both together accept either.
tova_bool MatchesImage(tova_pix pix, const TPageInclusion* incl, void* user)
{
    const auto* args = static_cast<const FindArgs*>(user);
    if (incl->fInclusionType != TOVA_PAGEINCL_TYPE_IMAGE || incl->fURL != args->fURL)
        return tova_false;
    TPageImageInclusion record;
    if (!TPageImageInclusion_Read(args->fDepot, pix, &record))
        return tova_false;
    const bool deferred = record.fState == TOVA_IMAGEINC_STATE_DEFERRED;
    return deferred ? args->fDeferred : args->fLoaded;
}

// Makes a bare image inclusion chained with the depot's inclusions.
tova_pix NewBareInclusion(TPageDepot* depot, TFixedString url, uint32_t flags, int32_t state)
{
    tova_pix pix = tova_pix_nil;
    if (TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_IMAGE, url, nullptr, 0, &pix) != TOVA_E_OK)
        return tova_pix_nil;
    (void)TPageDepot_BindInclusionType(depot, pix, TOVA_PAGEINCL_TYPE_IMAGE);
    TPageImageInclusion record;
    TPageImageInclusion_Initialize(depot, &record, flags);
    // Without its image object the inclusion is useless, so the node is taken down again, contents
    // first and then the node itself, and the caller sees nil as for any other failure.
    if (!record.fImage) {
        TPageDepot_TidyInclusion(depot, pix);
        TTree_Remove(&depot->fTree, pix);
        return tova_pix_nil;
    }
    if (state >= 0)
        record.fState = state;
    TPageImageInclusion_Write(depot, pix, &record);
    return pix;
}

tova_pix AddUse(TPageDepot* depot, tova_pix inclusion, int32_t type, tova_pix editor_item, intptr_t owner)
{
    TPageImage image{};
    image.fPageImageType = type;
    image.fEditorItem = editor_item;
    image.fOwner = owner;
    // A layout size of -1 means not laid out yet; InvalidateUses and the tidy function put the
    // same value back.
    image.fLayoutWidth = image.fLayoutHeight = -1;
    return DepotItem_Append(depot, inclusion, &image);
}

// Checks the size an image header claims. With a pixel limit of 1000000, 2000 by 400 passes with
// 800000 and 2000 by 600 fails with 1200000. A negative limit switches the pixel test off, but the
// side limits still hold.
bool SizeInRange(const TPageDepot* depot, int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return false;
    const int32_t most = Limits(depot).fMaxImagePixels;
    return most < 0 || int64_t(width) * height <= most;
}

}  // namespace

// ---- Records ---------------------------------------------------------------------------------------
tova_bool TPageDepot_DropImageInclusion(TPageDepot* depot, tova_pix handle, TPageInclusion* incl, int32_t,
                                        tova_bool keep)
{
    // A rebuilt page keeps an image whose content it holds; the rest go.
    const bool remove = !keep || !incl->fContent;
    // The uses go together with the image here, and the returned value tells the caller whether
    // the inclusion is to be removed.
    if (remove)
        TPageImageInclusion_Tidy(depot, handle, tova_false, tova_true);
    return remove;
}

void TPageDepotImageLimits_Initialize(TPageDepotImageLimits* limits)
{
    *limits = TPageDepotImageLimits{};
    // In both pixel limits -1 means no limit. They cannot stay at 0 like the other fields, as 0
    // would refuse every image.
    limits->fMaxImagePixels = -1;
    limits->fMaxDecodePixels = -1;
}

// The image fields lie in the same tree node as the general inclusion, from
// TOVA_IMAGEINC_FIELDS_OFFSET on. The result is a copy, so the node is unlocked before returning
// and changes count only after a write. A nil or unlockable node gives false and leaves the output
// untouched.
tova_bool TPageImageInclusion_Read(TPageDepot* depot, tova_pix inclusion, TPageImageInclusion* out)
{
    const auto* data = inclusion ? static_cast<const uint8_t*>(TTree_LockItem(&depot->fTree, inclusion)) : nullptr;
    if (!data)
        return tova_false;
    tova_mem_copy(out, data + TOVA_IMAGEINC_FIELDS_OFFSET, int32_t(sizeof *out));
    TTree_UnlockItem(&depot->fTree, inclusion);
    return tova_true;
}
// Overwrites all image fields at once, so writing an old copy also undoes flags that another call
// has stored in the meantime. A nil or unlockable node is passed over without a report.
void TPageImageInclusion_Write(TPageDepot* depot, tova_pix inclusion, const TPageImageInclusion* record)
{
    auto* data = inclusion ? static_cast<uint8_t*>(TTree_LockItem(&depot->fTree, inclusion)) : nullptr;
    if (!data)
        return;
    tova_mem_copy(data + TOVA_IMAGEINC_FIELDS_OFFSET, record, int32_t(sizeof *record));
    TTree_UnlockItem(&depot->fTree, inclusion);
}
tova_bool TPageImage_Read(TPageDepot* depot, tova_pix page_image, TPageImage* out)
{
    return DepotItem_Read(depot, page_image, out);
}
void TPageImage_Write(TPageDepot* depot, tova_pix page_image, const TPageImage* record)
{
    DepotItem_Write(depot, page_image, record);
}

// ---- Standing inclusions ---------------------------------------------------------------------------
tova_bool TPageDepot_NewStandingImages(TPageDepot* depot)
{
    // One set of flags for each standing inclusion, in index order, so the array has to grow with
    // TPAGEDEPOT_IMAGES. All of them start in the DONE state and have no image object, so neither
    // stepping nor animating does anything with them.
    constexpr uint32_t flags[3] = {TOVA_IMAGEINC_ERROR | TOVA_IMAGEINC_NOSOURCE, TOVA_IMAGEINC_ERROR, 0};
    for (int32_t i = 0; i < TPAGEDEPOT_IMAGES; ++i) {
        // Not chained with the inclusions: they are never loaded, summed or looked up by URL.
        const tova_pix pix = TTree_AddZeroNode(&depot->fTree, TOVA_IMAGEINC_RECORD_SIZE);
        // If one node cannot be made, the ones before it are taken down again, so the depot ends
        // up with the full set or none.
        if (!pix) {
            TPageDepot_TidyStandingImages(depot);
            return tova_false;
        }
        TPageInclusion base{};
        base.fRequestedType = base.fInclusionType = TOVA_PAGEINCL_TYPE_IMAGE;
        DepotItem_Write(depot, pix, &base);
        TPageImageInclusion record{};
        record.fFlag = flags[i];
        record.fState = TOVA_IMAGEINC_STATE_DONE;
        record.fWidth = record.fHeight = record.fImageWidth = record.fImageHeight = -1;
        record.fFreeFrame = -1;
        TPageImageInclusion_Write(depot, pix, &record);
        depot->fImageInclusions[i] = pix;
    }
    return tova_true;
}

// Also serves a set that is only partly built, since nil slots are skipped. Each slot is set to
// nil, so a second call finds nothing to do.
void TPageDepot_TidyStandingImages(TPageDepot* depot)
{
    for (tova_pix& pix : depot->fImageInclusions) {
        if (pix) {
            TPageImageInclusion_Tidy(depot, pix, tova_false, tova_true);
            TTree_Remove(&depot->fTree, pix);
        }
        pix = tova_pix_nil;
    }
}

// ---- Requests ---------------------------------------------------------------------------------------
void TPageImageInclusion_Initialize(TPageDepot* depot, TPageImageInclusion* record, uint32_t flags)
{
    *record = TPageImageInclusion{};
    record->fFlag = flags;
    record->fState = ImagesDeferred(depot) ? TOVA_IMAGEINC_STATE_DEFERRED : TOVA_IMAGEINC_STATE_WAITTYPE;
    record->fWidth = record->fHeight = record->fImageWidth = record->fImageHeight = -1;
    record->fImage = WWWImage_New(&depot->fClass->fImageSettings);
    record->fNextTick = Now();
    // The decoder may be at most two frames ahead of what the animation has freed, which bounds
    // the memory of a long animation.
    record->fMaxPendingFrames = 2;
    record->fFreeFrame = -1;
}

tova_pix TPageDepot_FindImageInclusion(TPageDepot* depot, TFixedString url, tova_bool loaded, tova_bool deferred)
{
    FindArgs args{depot, url, loaded, deferred};
    return TPageDepot_SearchInclusion(depot, tova_pix_nil, MatchesImage, &args);
}

tova_pix TPageDepot_NewImageInclusion(TPageDepot* depot, TFixedString url, int32_t, uint32_t flags)
{
    return NewBareInclusion(depot, url, flags, -1);
}

// Hands out an inclusion for a URL: a standing one when there is no usable URL, a deferred one
// while images are held back, a shared one if allowed, or a new one with a started request. The
// output is nil on every error. The order of the tests matters, as the deferral test comes before
// the ones for null and empty URLs.
int32_t TPageDepot_RequestImage(TPageDepot* depot, TFixedString url, int32_t url_charset, uint32_t flags,
                                tova_pix* out_inclusion)
{
    *out_inclusion = tova_pix_nil;
    if ((flags & TOVA_DEPOT_REQIMG_SHARE) && (flags & TOVA_DEPOT_REQIMG_NO_SHARE)) {
        TOVA_ASSERT_MSG(false, "do not support yet");
        return TOVA_E_INVAL;
    }
    depot->fFlag |= TOVA_DEPOT_USES_IMAGE;
    const int32_t length = url ? TFixedString_Length(url) : 0;
    // FORCE gets past the deferral; TPageDepot_StartImage uses it to load an image that the
    // settings hold back. Otherwise a deferred inclusion for the same URL is reused, so several
    // uses of one URL gather under one node.
    if (!(flags & TOVA_DEPOT_REQIMG_FORCE) && ImagesDeferred(depot)) {
        if (length == 0) {
            *out_inclusion = depot->fImageInclusions[TOVA_DEPOT_IMAGE_DEFERRED];
            return TOVA_E_OK;
        }
        tova_pix pix = TPageDepot_FindImageInclusion(depot, url, tova_false, tova_true);
        if (!pix)
            pix = NewBareInclusion(depot, url, 0, TOVA_IMAGEINC_STATE_DEFERRED);
        *out_inclusion = pix;
        return pix ? TOVA_E_OK : TOVA_E_NOMEM;
    }
    // A null URL and an empty one lead to different standing inclusions, so the two cases can be
    // told apart later by their flags.
    if (!url) {
        *out_inclusion = depot->fImageInclusions[TOVA_DEPOT_IMAGE_NOSOURCE];
        return TOVA_E_OK;
    }
    if (length == 0) {
        *out_inclusion = depot->fImageInclusions[TOVA_DEPOT_IMAGE_EMPTYSOURCE];
        return TOVA_E_OK;
    }
    int32_t share_mode = TOVA_DEPOT_REQINCL_SHARE;
    // SHARE searches the depot's own inclusions that are not deferred first. When none matches,
    // the request is made as NEW, just as for NO_SHARE; with neither flag the sharing is left to
    // the inclusion request.
    if (flags & TOVA_DEPOT_REQIMG_SHARE) {
        const tova_pix found = TPageDepot_FindImageInclusion(depot, url, tova_true, tova_false);
        if (found) {
            *out_inclusion = found;
            return TOVA_E_OK;
        }
        share_mode = TOVA_DEPOT_REQINCL_NEW;
    } else if (flags & TOVA_DEPOT_REQIMG_NO_SHARE) {
        share_mode = TOVA_DEPOT_REQINCL_NEW;
    }
    // An image of the page's own URL would load the page as an image.
    if (!(depot->fFlag & TOVA_DEPOT_IMAGE_OWN_URL) && IsPageURL(depot, url)) {
        const tova_pix pix = NewBareInclusion(depot, url, TOVA_IMAGEINC_ERROR | TOVA_IMAGEINC_NOSOURCE, -1);
        if (pix) {
            TPageImageInclusion record;
            (void)TPageImageInclusion_Read(depot, pix, &record);
            record.fState = TOVA_IMAGEINC_STATE_DONE;
            TPageImageInclusion_Write(depot, pix, &record);
        }
        *out_inclusion = pix;
        return pix ? TOVA_E_OK : TOVA_E_NOMEM;
    }
    TContentRequest request;
    const int32_t setup = TPageDepot_SetupRequest(depot, &request, url, 0x420, url_charset);
    if (setup != TOVA_E_OK)
        return setup == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
    tova_pix pix = tova_pix_nil;
    const int32_t started =
        TPageDepot_RequestInclusion(depot, &request, TOVA_PAGEINCL_TYPE_IMAGE, -1, share_mode, &pix);
    // The request is cleared before the result is looked at, so the error path releases it too.
    TContentRequest_Clear(&request);
    if (started < 0 || !pix)
        return started == -1 ? TOVA_E_NOMEM : TOVA_E_INVAL;
    (void)TPageDepot_BindInclusionType(depot, pix, TOVA_PAGEINCL_TYPE_IMAGE);
    // Only a result of 1 gets a fresh record. For other results the inclusion keeps the record it
    // has, since initializing it again would lose the decoder, the image and the progress of an
    // image already in use.
    if (started == 1) {
        TPageImageInclusion record;
        TPageImageInclusion_Initialize(depot, &record, 0);
        if (!record.fImage) {
            TPageDepot_TidyInclusion(depot, pix);
            TTree_Remove(&depot->fTree, pix);
            return TOVA_E_NOMEM;
        }
        TPageImageInclusion_Write(depot, pix, &record);
    }
    *out_inclusion = pix;
    return TOVA_E_OK;
}

// Asking twice for the same item and inclusion gives the same normal use back, so a repeated
// layout does not pile up uses. Without an editor item there is nothing to match on, and a new use
// is appended on each call.
tova_pix TPageDepot_NewPageImage(TPageDepot* depot, tova_pix inclusion, tova_pix editor_item, intptr_t owner)
{
    if (!inclusion)
        return tova_pix_nil;
    if (editor_item) {
        for (tova_pix use = FirstUse(depot, inclusion); use; use = NextUse(depot, use)) {
            TPageImage image;
            if (TPageImage_Read(depot, use, &image) && image.fEditorItem == editor_item &&
                image.fPageImageType == TOVA_PAGEIMAGE_NORMAL)
                return use;
        }
    }
    return AddUse(depot, inclusion, TOVA_PAGEIMAGE_NORMAL, editor_item, owner);
}

int32_t TPageDepot_NewBackgroundImage(TPageDepot* depot, TFixedString url, tova_pix editor_item,
                                      tova_pix* out_page_image)
{
    *out_page_image = tova_pix_nil;
    // Looks among loaded and deferred inclusions alike, so a background that is already attached
    // to this item is returned without a new request.
    const tova_pix existing = url ? TPageDepot_FindImageInclusion(depot, url, tova_true, tova_true) : tova_pix_nil;
    for (tova_pix use = existing ? FirstUse(depot, existing) : tova_pix_nil; use; use = NextUse(depot, use)) {
        TPageImage image;
        if (TPageImage_Read(depot, use, &image) && image.fPageImageType == TOVA_PAGEIMAGE_BACKGROUND &&
            image.fEditorItem == editor_item) {
            *out_page_image = use;
            return TOVA_E_OK;
        }
    }
    tova_pix inclusion = tova_pix_nil;
    const int32_t result = TPageDepot_RequestImage(depot, url, -1, 0, &inclusion);
    if (result != TOVA_E_OK)
        return result;
    const tova_pix use = AddUse(depot, inclusion, TOVA_PAGEIMAGE_BACKGROUND, editor_item, 0);
    if (!use)
        return TOVA_E_NOMEM;
    TPageImageInclusion record;
    if (TPageImageInclusion_Read(depot, inclusion, &record)) {
        // A background is decoded at its magnified size and not at the depot's limits, so a decode
        // size settled earlier no longer holds. With DECODESIZED cleared, CheckDecodeSize works it
        // out again if decoding is already under way, and restarts the decoder if the new size is
        // larger.
        record.fFlag = (record.fFlag | TOVA_IMAGEINC_BACKGROUND) & ~TOVA_IMAGEINC_DECODESIZED;
        TPageImageInclusion_Write(depot, inclusion, &record);
    }
    *out_page_image = use;
    return TOVA_E_OK;
}

// Marker uses belong to no editor item and are not matched against existing ones: each call adds a
// use, even though the inclusion below may be shared.
tova_pix TPageDepot_NewMarkerImage(TPageDepot* depot, TFixedString url)
{
    tova_pix inclusion = tova_pix_nil;
    if (TPageDepot_RequestImage(depot, url, -1, 0, &inclusion) != TOVA_E_OK)
        return tova_pix_nil;
    return AddUse(depot, inclusion, TOVA_PAGEIMAGE_MARKER, tova_pix_nil, 0);
}

tova_bool TPageImage_SetAltText(TPageDepot* depot, tova_pix page_image, const char* text, int32_t length)
{
    TPageImage image;
    if (!TPageImage_Read(depot, page_image, &image))
        return tova_false;
    // The copy is made before the old text is deleted, so a failed allocation leaves the use as it
    // was. A null text removes the alt text and counts as success.
    const TFixedString copy = text ? FixedString_NewSS(text, length) : tova_handle_nil;
    if (text && !copy)
        return tova_false;
    if (image.fAltText)
        TFixedString_Delete(image.fAltText);
    image.fAltText = copy;
    TPageImage_Write(depot, page_image, &image);
    return tova_true;
}

// Starts the loading of a held back image. As a rule this moves the use from its deferred
// inclusion to one with a real request, keeping the node handle that the owner of the use holds.
// With all set, the other deferred inclusions of the same URL follow. Standing inclusions have no
// URL and give false.
tova_bool TPageDepot_StartImage(TPageDepot* depot, tova_pix page_image, tova_bool all)
{
    const tova_pix old = TTree_Parent(&depot->fTree, page_image);
    TPageInclusion base;
    if (!old || !TPageDepot_ReadInclusion(depot, old, &base) || base.fInclusionType != TOVA_PAGEINCL_TYPE_IMAGE ||
        !base.fURL)
        return tova_false;
    tova_pix target = old;
    // For the page's own URL a new request would yield an error inclusion, so the use stays where
    // it is and only its state changes.
    if (!IsPageURL(depot, base.fURL) &&
        TPageDepot_RequestImage(depot, base.fURL, -1, TOVA_DEPOT_REQIMG_SHARE | TOVA_DEPOT_REQIMG_FORCE, &target) !=
            TOVA_E_OK)
        return tova_false;
    TPageImageInclusion record;
    if (!TPageImageInclusion_Read(depot, target, &record))
        return tova_false;
    record.fFlag |= TOVA_IMAGEINC_USED;
    // Needed even after a forced request: Initialize looks at the pane's settings alone and may
    // have made the new record DEFERRED, a state the step function returns from at once.
    if (record.fState == TOVA_IMAGEINC_STATE_DEFERRED)
        record.fState = TOVA_IMAGEINC_STATE_WAITTYPE;
    TPageImageInclusion_Write(depot, target, &record);
    if (target != old) {
        TPageImage image;
        (void)TPageImage_Read(depot, page_image, &image);
        // A use of the new inclusion for the same item gives way to the moved one.
        for (tova_pix use = FirstUse(depot, target); use && image.fEditorItem; use = NextUse(depot, use)) {
            TPageImage other;
            if (TPageImage_Read(depot, use, &other) && other.fEditorItem == image.fEditorItem &&
                other.fPageImageType == image.fPageImageType) {
                TOVA_ASSERT(other.fPageImageType == TOVA_PAGEIMAGE_NORMAL);
                FreeUse(&other, tova_false);
                TTree_Remove(&depot->fTree, use);
                break;
            }
        }
        // Unchaining and chaining again keeps the node itself, so its handle stays valid. The
        // scaled copy was made from the old inclusion's image and is dropped, while the alt text
        // belongs to the use and stays.
        TTree_Unchain(&depot->fTree, page_image);
        TTree_ChainChildBefore(&depot->fTree, target, tova_pix_nil, page_image);
        image.fPageImageFlag = 0;
        FreeUse(&image, tova_true);
        TPageImage_Write(depot, page_image, &image);
        // Once its last use has moved away, the old inclusion is taken down. The standing deferred
        // inclusion is exempt because the depot keeps handing it out. The image parts are freed
        // first, while the record can still be read from the node.
        if (!FirstUse(depot, old) && old != depot->fImageInclusions[TOVA_DEPOT_IMAGE_DEFERRED]) {
            TPageImageInclusion_Tidy(depot, old, tova_false, tova_true);
            TPageDepot_TidyInclusion(depot, old);
            TTree_Remove(&depot->fTree, old);
        }
    }
    if (all) {
        // Each round either moves one use out of a deferred inclusion or ends its deferral, so the
        // search runs dry in the end. An inclusion without uses, or one that fails to start, would
        // be found again without end, which is why both break the loop. The inner call passes
        // false to avoid nesting.
        for (tova_pix more = TPageDepot_FindImageInclusion(depot, base.fURL, tova_false, tova_true); more;
             more = TPageDepot_FindImageInclusion(depot, base.fURL, tova_false, tova_true)) {
            const tova_pix use = FirstUse(depot, more);
            if (!use || !TPageDepot_StartImage(depot, use, tova_false))
                break;
        }
    }
    return tova_true;
}

tova_bool TPageDepot_LoadImage(TPageDepot* depot, tova_pix page_image, tova_bool all)
{
    return TPageDepot_StartImage(depot, page_image, all);
}

// ---- Sizes ------------------------------------------------------------------------------------------
void TPageDepot_LimitImageSize(TPageDepot* depot, int32_t* width, int32_t* height, int32_t width_unit,
                               int32_t height_unit)
{
    if (*width == -1 || *height == -1)
        return;
    const int32_t mag = depot->fPane && depot->fPane->fSettings.fMag > 0 ? depot->fPane->fSettings.fMag : TOVA_MAG_ONE;
    if (width_unit != 4)
        *width = int32_t(int64_t(*width) * mag / TOVA_MAG_ONE);
    if (height_unit != 4)
        *height = int32_t(int64_t(*height) * mag / TOVA_MAG_ONE);
    const int32_t max_width = Limits(depot).fMaxWidth;
    const int32_t max_height = Limits(depot).fMaxHeight;
    // The other side is computed before this one is overwritten, since the ratio needs the old
    // value. With limits of 800 by 300, 2000 by 1000 first becomes 800 by 400 and then 600 by 300.
    // The height step can only shrink the width, so the first limit still holds afterwards.
    if (max_width > 0 && *width > max_width) {
        *height = int32_t(int64_t(*height) * max_width / *width);
        *width = max_width;
    }
    if (max_height > 0 && *height > max_height) {
        *width = int32_t(int64_t(*width) * max_height / *height);
        *height = max_height;
    }
}

// Scales by the pane's image magnification before the general limits. A positive side does not
// fall below 1 in this scaling, and sides of 0 or -1 pass through it unchanged.
void TPageDepot_MagnifyImageSize(TPageDepot* depot, int32_t* width, int32_t* height)
{
    const int32_t mag = depot->fPane ? depot->fPane->fSettings.fImageMag : TOVA_MAG_ONE;
    if (mag > 0 && mag != TOVA_MAG_ONE) {
        int32_t* sides[2] = {width, height};
        for (int32_t* side : sides) {
            if (*side > 0) {
                const int32_t scaled = int32_t(int64_t(*side) * mag / TOVA_MAG_ONE);
                *side = scaled > 0 ? scaled : 1;
            }
        }
    }
    TPageDepot_LimitImageSize(depot, width, height, 0, 0);
}

// A missing limit is given as the largest 32-bit value, so callers can compare without a special
// case.
void TPageDepot_ImageDecodeLimits(TPageDepot* depot, int32_t* out_width, int32_t* out_height)
{
    *out_width = Limits(depot).fMaxWidth > 0 ? Limits(depot).fMaxWidth : 0x7FFFFFFF;
    *out_height = Limits(depot).fMaxHeight > 0 ? Limits(depot).fMaxHeight : 0x7FFFFFFF;
}

// Settles the size at which the image is decoded, which may be smaller than its own size in
// fImageWidth and fImageHeight. It changes the caller's record only, and only on success; MOREDATA
// from the decoder is passed on so that the caller can try again.
int32_t TPageImageInclusion_DecodeSize(TPageDepot* depot, tova_pix inclusion, TPageImageInclusion* record)
{
    if (record->fFlag & TOVA_IMAGEINC_DECODESIZED)
        return TOVA_DECODER_SIZE_KNOWN;
    TPageInclusion base;
    if (!TPageDepot_ReadInclusion(depot, inclusion, &base) || !base.fContent || !record->fDecoderClass)
        return TOVA_DECODER_SIZE_NOTMINE;
    int32_t target_width = -1, target_height = -1;
    if (record->fFlag & TOVA_IMAGEINC_BACKGROUND) {
        // Holds because the decode size is asked for only after the header has given the image
        // size: the HEADER state sets it first, and CheckDecodeSize skips the earlier states.
        TOVA_ASSERT(record->fImageWidth > 0 && record->fImageHeight > 0);
        target_width = record->fImageWidth;
        target_height = record->fImageHeight;
        TPageDepot_MagnifyImageSize(depot, &target_width, &target_height);
    } else {
        if (Limits(depot).fMaxWidth > 0)
            target_width = Limits(depot).fMaxWidth;
        if (Limits(depot).fMaxHeight > 0)
            target_height = Limits(depot).fMaxHeight;
    }
    const ContentBytes bytes = LockBytes(base.fContent);
    int32_t width = 0, height = 0;
    int32_t answer = ImageDecoder_GetSize(record->fDecoderClass, bytes.fData, bytes.fAvail, bytes.fTotal,
                                          target_width, target_height, &width, &height);
    const int32_t most = Limits(depot).fMaxDecodePixels;
    // Asks for ever smaller targets until the decoder's answer fits. With a limit of 1000000 and
    // an answer of 4000 by 3000, the targets are 2000 by 1500 and then 1000 by 750, which fits if
    // the decoder follows them. The halving goes by the targets and not by the answers, so the
    // loop ends even with a decoder that ignores them: a target reaches 0 and the image is
    // refused.
    while (answer == TOVA_DECODER_SIZE_KNOWN && most >= 0 && int64_t(width) * height > most) {
        target_width = (target_width == -1 ? width : target_width) / 2;
        target_height = (target_height == -1 ? height : target_height) / 2;
        if (target_width <= 0 || target_height <= 0) {
            answer = TOVA_DECODER_SIZE_NOTMINE;
            break;
        }
        answer = ImageDecoder_GetSize(record->fDecoderClass, bytes.fData, bytes.fAvail, bytes.fTotal, target_width,
                                      target_height, &width, &height);
    }
    UnlockBytes(bytes);
    if (answer != TOVA_DECODER_SIZE_KNOWN)
        return answer;
    if (width < 1 || height < 1)
        return TOVA_DECODER_SIZE_NOTMINE;
    record->fWidth = width;
    record->fHeight = height;
    record->fFlag |= TOVA_IMAGEINC_DECODESIZED;
    return TOVA_DECODER_SIZE_KNOWN;
}

// ---- Steps ---------------------------------------------------------------------------------------------
void TPageImageInclusion_Fail(TPageDepot* depot, tova_pix inclusion, TPageImageInclusion* record)
{
    record->fState = TOVA_IMAGEINC_STATE_DONE;
    record->fFlag |= TOVA_IMAGEINC_ERROR;
    StopDecoder(depot, record);
    TPageImageInclusion_Write(depot, inclusion, record);
    TPageInclusion base;
    if (TPageDepot_ReadInclusion(depot, inclusion, &base) && base.fContent && !TContent_CheckDone(base.fContent))
        TContent_Abort(base.fContent);
    TPageImageInclusion_NotifyUses(depot, inclusion, tova_pix_nil, TOVA_IMAGENOTICE_REDRAW | TOVA_IMAGENOTICE_ERROR);
    (void)TPageImageInclusion_Read(depot, inclusion, record);
}

namespace {

// One decoder step; the step's delay.
int32_t DecodeStep(TPageDepot* depot, tova_pix inclusion, TPageImageInclusion* record, TContent* content)
{
    const int32_t frames_now = TWWWImage_Frames(record->fImage);
    const bool stopped = (depot->fFlag & TOVA_DEPOT_ANIMATIONS_STOPPED) != 0;
    // Decoding pauses while enough frames wait to be shown; TPageImageInclusion_Animate lowers the
    // count when it frees one.
    if (record->fPendingFrames >= record->fMaxPendingFrames)
        return kNoWait;
    // With animations stopped, decoding goes on until there is more than one frame, so a still
    // image is completed all the same. RETRY records the pause, and the next decoded frame resets
    // the tick and clears it.
    if (stopped && frames_now > 1) {
        record->fNextTick = Now() + 1000;
        record->fFlag |= TOVA_IMAGEINC_RETRY;
        return kNoWait;
    }
    const ContentBytes bytes = LockBytes(content);
    int32_t result = TImageDecoder_Progress(record->fDecoder, record->fImage, bytes.fData, bytes.fAvail,
                                            bytes.fTotal, record->fWidth, record->fHeight);
    UnlockBytes(bytes);
    const int32_t frames = TWWWImage_Frames(record->fImage);
    const bool no_animation =
        depot->fPane && ((depot->fPane->fSettings.fFlagA & TOVA_SETTINGS_NO_ANIMATION) != 0);
    // With animation switched off in the pane, the first frame is taken as the whole image, which
    // leads to the normal end below.
    if ((result & TOVA_DECODER_FRAME) && no_animation && frames == 1)
        result |= TOVA_DECODER_ENDED;
    bool ended = (result & TOVA_DECODER_ENDED) != 0;
    // Ended and in need of data at once means that the data ran out before the image was whole.
    // What was decoded is kept and the image is marked TRUNCATED.
    const bool early = ended && (result & TOVA_DECODER_NEEDDATA) != 0;
    if (result & TOVA_DECODER_FRAME) {
        ++record->fPendingFrames;
        record->fFlag |= TOVA_IMAGEINC_HASFRAME;
        // In a repeated decode the number of frames is known from the first run. Once that many
        // are pending the whole animation is in memory, so decoding ends without waiting for the
        // decoder to say so.
        if ((record->fFlag & TOVA_IMAGEINC_FRAMESDETERMINED) && record->fPendingFrames >= frames) {
            record->fFreeFrame = 0;
            ended = true;
        }
        if (record->fFlag & TOVA_IMAGEINC_RETRY) {
            record->fNextTick = Now();
            record->fFlag &= ~TOVA_IMAGEINC_RETRY;
        }
    }
    if (!ended)
        return 0;
    record->fFlag |= TOVA_IMAGEINC_FRAMESDETERMINED;
    if (early) {
        record->fFlag |= TOVA_IMAGEINC_TRUNCATED;
        record->fPendingFrames = TWWWImage_DecodedFrames(record->fImage);
    }
    if (frames >= 1)
        record->fFlag |= TOVA_IMAGEINC_HASFRAME;
    // The decoder is spent after one pass over the data; a further loop needs a new one, made
    // below.
    StopDecoder(depot, record);
    const int32_t loops = TWWWImage_Loops(record->fImage);
    // fLoopsDone counts finished loops, so with 3 loops and 2 done the current one is the last. A
    // loop count of 0 does not match here and goes on without end.
    const bool last_loop = loops > 0 && loops == record->fLoopsDone + 1;
    // Decoding is over if no later loop needs the frames again or if all of them are still held.
    // With 10 frames of which 2 are pending, the others have been freed after showing, so the next
    // loop has to decode them again and a new decoder is made, counted as an animation decoder.
    if (last_loop || record->fPendingFrames == frames || early || frames <= 1) {
        record->fState = TOVA_IMAGEINC_STATE_DONE;
        if (!TWWWImage_Optimize(record->fImage)) {
            record->fFlag |= TOVA_IMAGEINC_ANIMEDONE | TOVA_IMAGEINC_ERROR;
            return kNoWait;
        }
    } else {
        record->fDecoder = ImageDecoder_New(record->fDecoderClass);
        if (!record->fDecoder) {
            record->fFlag |= TOVA_IMAGEINC_ANIMEDONE | TOVA_IMAGEINC_ERROR;
            record->fState = TOVA_IMAGEINC_STATE_DONE;
        } else {
            ++depot->fClass->fActiveAnimeDecoders;
        }
    }
    // The notice function works on the stored record, so the copy is written before it and read
    // again after it.
    if (early) {
        TPageImageInclusion_Write(depot, inclusion, record);
        TPageImageInclusion_NotifyUses(depot, inclusion, tova_pix_nil, TOVA_IMAGENOTICE_REDRAW);
        (void)TPageImageInclusion_Read(depot, inclusion, record);
    }
    return 0;
}

// The size read again from the data so far while decoding; 0 to go on,
// 1 when the step must end.
int32_t CheckDecodeSize(TPageDepot* depot, tova_pix inclusion, TPageImageInclusion* record)
{
    constexpr uint32_t fixed =
        TOVA_IMAGEINC_DECODESIZED | TOVA_IMAGEINC_ERROR | TOVA_IMAGEINC_NOSOURCE | TOVA_IMAGEINC_TRUNCATED;
    if ((record->fFlag & fixed) || record->fState == TOVA_IMAGEINC_STATE_DEFERRED ||
        record->fState == TOVA_IMAGEINC_STATE_WAITTYPE || record->fState == TOVA_IMAGEINC_STATE_HEADER)
        return 0;
    TPageImageInclusion probe = *record;
    const int32_t answer = TPageImageInclusion_DecodeSize(depot, inclusion, &probe);
    if (answer == TOVA_DECODER_SIZE_MOREDATA)
        return 1;
    if (answer != TOVA_DECODER_SIZE_KNOWN) {
        TPageImageInclusion_Fail(depot, inclusion, record);
        return 1;
    }
    // A smaller or equal size keeps the frames decoded so far; a larger one means starting over.
    // The restart works on the stored record and marks it RELEASED, which would block the START
    // state, so the earlier value of that flag is put back. The new size is set last, because
    // reading the record again brings back the old one.
    if (probe.fWidth > record->fWidth || probe.fHeight > record->fHeight) {
        const uint32_t released = record->fFlag & TOVA_IMAGEINC_RELEASED;
        TPageImageInclusion_Write(depot, inclusion, record);
        (void)TPageImageInclusion_Restart(depot, inclusion);
        (void)TPageImageInclusion_Read(depot, inclusion, record);
        record->fFlag = (record->fFlag & ~TOVA_IMAGEINC_RELEASED) | released;
        record->fWidth = probe.fWidth;
        record->fHeight = probe.fHeight;
    }
    record->fFlag |= TOVA_IMAGEINC_DECODESIZED;
    return 0;
}

// Called when the image size becomes known, so that uses laid out without it are measured again.
// Backgrounds are left out.
void InvalidateUses(TPageDepot* depot, tova_pix inclusion)
{
    const bool older = TPageDepot_OlderRules(depot);
    bool needs_format = false;
    for (tova_pix use = FirstUse(depot, inclusion); use; use = NextUse(depot, use)) {
        TPageImage image;
        if (TPageImage_Read(depot, use, &image) && image.fPageImageType != TOVA_PAGEIMAGE_BACKGROUND) {
            image.fLayoutWidth = image.fLayoutHeight = -1;
            TPageImage_Write(depot, use, &image);
            // The older handsets format again the blocks of the items whose size was open.
            const TDepotLayoutProcs* layout = gTova2DepotLayout;
            if (older && image.fEditorItem && layout && layout->fImageArrived &&
                layout->fImageArrived(depot->fPane, image.fEditorItem, image.fPageImageType))
                needs_format = true;
        }
    }
    // One request is enough for the page, however many uses asked for a new format.
    if (needs_format)
        ++depot->fFormatRequests;
}

}  // namespace

// Moves the image on by at most one state, except that WAITTYPE runs straight on into HEADER, and
// returns the delay before the next step. Each failure goes through TPageImageInclusion_Fail,
// which stores the record itself, so those paths return without writing; the others reach the
// single write at the end.
int32_t TPageImageInclusion_Step(TPageDepot* depot, tova_pix inclusion)
{
    TPageInclusion base;
    TPageImageInclusion record;
    if (!TPageDepot_ReadInclusion(depot, inclusion, &base) || !TPageImageInclusion_Read(depot, inclusion, &record))
        return kNoWait;
    TContent* content = base.fContent;
    if (!content || record.fState == TOVA_IMAGEINC_STATE_DONE || record.fState == TOVA_IMAGEINC_STATE_DEFERRED)
        return kNoWait;
    const bool done = TContent_CheckDone(content) != 0;
    // Content that is complete but empty can no longer become an image and fails; otherwise there
    // is nothing to do until data arrives.
    if (TContent_CurrentLength(content) <= 0) {
        if (done)
            TPageImageInclusion_Fail(depot, inclusion, &record);
        return kNoWait;
    }
    // The record may have been changed or failed in there, so it is stored on this way out too. A
    // failed image is DONE and needs no further step, while one that wants more data is tried
    // again.
    if (CheckDecodeSize(depot, inclusion, &record)) {
        TPageImageInclusion_Write(depot, inclusion, &record);
        return record.fState == TOVA_IMAGEINC_STATE_DONE ? kNoWait : 0;
    }
    int32_t wait = 0;
    switch (record.fState) {
    case TOVA_IMAGEINC_STATE_WAITTYPE: {
        // The content type may still change until it is known or the content is complete, so no
        // decoder class is picked earlier.
        if (!(content->fSpec->fFlags & TOVA_SPEC_TYPE_KNOWN) && !done) {
            wait = kNoWait;
            break;
        }
        const TPageDepotDecoder* decoder = TPageDepotClass_FindDecoder(depot->fClass, TContent_ContentType(content));
        if (!decoder || !decoder->fClass) {
            TPageImageInclusion_Fail(depot, inclusion, &record);
            return kNoWait;
        }
        record.fDecoderClass = decoder->fClass;
        record.fState = TOVA_IMAGEINC_STATE_HEADER;
        [[fallthrough]];
    }
    case TOVA_IMAGEINC_STATE_HEADER: {
        if (TContent_CurrentLength(content) < kHeaderBytes && !done) {
            wait = kNoWait;
            break;
        }
        if (!(record.fFlag & TOVA_IMAGEINC_SIZEKNOWN)) {
            const ContentBytes bytes = LockBytes(content);
            int32_t width = 0, height = 0;
            const int32_t answer = ImageDecoder_GetSize(record.fDecoderClass, bytes.fData, bytes.fAvail,
                                                        bytes.fTotal, -1, -1, &width, &height);
            UnlockBytes(bytes);
            // More data is worth waiting for only while the content is still loading. Once it is
            // complete the same answer falls through to the failure below, which keeps a cut-off
            // header from waiting for ever.
            if (answer == TOVA_DECODER_SIZE_MOREDATA && !done)
                break;
            if (answer != TOVA_DECODER_SIZE_KNOWN || !SizeInRange(depot, width, height)) {
                TPageImageInclusion_Fail(depot, inclusion, &record);
                return kNoWait;
            }
            record.fImageWidth = width;
            record.fImageHeight = height;
            record.fFlag |= TOVA_IMAGEINC_SIZEKNOWN;
            // Runs only the first time: SIZEKNOWN survives a release, so an image decoded again
            // later does not upset the layout.
            InvalidateUses(depot, inclusion);
        }
        if (!(record.fFlag & TOVA_IMAGEINC_DECODESIZED)) {
            const int32_t answer = TPageImageInclusion_DecodeSize(depot, inclusion, &record);
            if (answer == TOVA_DECODER_SIZE_MOREDATA && !done)
                break;
            if (answer != TOVA_DECODER_SIZE_KNOWN) {
                TPageImageInclusion_Fail(depot, inclusion, &record);
                return kNoWait;
            }
        }
        record.fState = TOVA_IMAGEINC_STATE_START;
        break;
    }
    case TOVA_IMAGEINC_STATE_START: {
        const TPageDepotClass* cls = depot->fClass;
        const int32_t most = Limits(depot).fMaxDecoders;
        // A hidden image, stopped animations or a full set of decoders hold the image here with
        // its size already known. With a limit of 4, 3 first decoders and 1 animation decoder make
        // the next image wait; a limit of 0 or less means no limit.
        if ((record.fFlag & TOVA_IMAGEINC_RELEASED) || (depot->fFlag & TOVA_DEPOT_ANIMATIONS_STOPPED) ||
            (most > 0 && cls->fActiveDecoders + cls->fActiveAnimeDecoders >= most)) {
            wait = kNoWait;
            break;
        }
        record.fDecoder = ImageDecoder_New(record.fDecoderClass);
        if (!record.fDecoder) {
            TPageImageInclusion_Fail(depot, inclusion, &record);
            return kNoWait;
        }
        ++depot->fClass->fActiveDecoders;
        record.fPendingFrames = 0;
        record.fMaxPendingFrames = 2;
        record.fState = TOVA_IMAGEINC_STATE_DECODE;
        break;
    }
    case TOVA_IMAGEINC_STATE_DECODE:
        wait = DecodeStep(depot, inclusion, &record, content);
        break;
    default:
        break;
    }
    TPageImageInclusion_Write(depot, inclusion, &record);
    if (record.fState == TOVA_IMAGEINC_STATE_DONE || record.fState == TOVA_IMAGEINC_STATE_DEFERRED)
        return kNoWait;
    return wait;
}

tova_bool TPageImage_IsSettled(TPageDepot* depot, tova_pix page_image)
{
    return TPageImageInclusion_IsSettled(depot, TTree_Parent(&depot->fTree, page_image));
}

// Gives the image's own size, magnified by the pane, not the size it is decoded at. Until the
// header has been read, or when the image is to be ignored, both values are -1 and the result is
// false.
tova_bool TPageImage_BoxSize(TPageDepot* depot, tova_pix page_image, int32_t* out_width, int32_t* out_height,
                             tova_bool ignore_image)
{
    *out_width = *out_height = -1;
    TPageImageInclusion record;
    if (!TPageImageInclusion_Read(depot, TTree_Parent(&depot->fTree, page_image), &record))
        return tova_false;
    if ((record.fFlag & TOVA_IMAGEINC_SIZEKNOWN) && !ignore_image) {
        *out_width = depot->fPane ? TBrowserPane_MagScale(depot->fPane, record.fImageWidth) : record.fImageWidth;
        *out_height = depot->fPane ? TBrowserPane_MagScale(depot->fPane, record.fImageHeight) : record.fImageHeight;
        return tova_true;
    }
    return tova_false;
}

// Frees the uses' copies, the decoder and the image object, but not the inclusion node, which the
// caller removes. Uses are removed only if their alt text goes too, so keep_alt overrides
// remove_uses. The handles are stored as nil, so a second call does no harm.
void TPageImageInclusion_Tidy(TPageDepot* depot, tova_pix inclusion, tova_bool keep_alt, tova_bool remove_uses)
{
    for (tova_pix use = FirstUse(depot, inclusion); use;) {
        // Taken before the use may be removed, as its link is gone afterwards.
        const tova_pix next = NextUse(depot, use);
        TPageImage image;
        if (TPageImage_Read(depot, use, &image)) {
            FreeUse(&image, keep_alt);
            image.fLayoutWidth = image.fLayoutHeight = -1;
            TPageImage_Write(depot, use, &image);
            if (!keep_alt && remove_uses)
                TTree_Remove(&depot->fTree, use);
        }
        use = next;
    }
    TPageImageInclusion record;
    if (!TPageImageInclusion_Read(depot, inclusion, &record))
        return;
    StopDecoder(depot, &record);
    if (record.fImage)
        TWWWImage_Delete(record.fImage);
    record.fImage = tova_handle_nil;
    TPageImageInclusion_Write(depot, inclusion, &record);
}

// ---- Animation and memory ---------------------------------------------------------------------------
namespace {

// The delay of a frame held within the depot's limits; a limit below 1 is off. A frame that cannot
// be locked counts as delay 0, which the minimum then raises: with a minimum of 50 it becomes 50.
int32_t FrameDelay(const TPageDepot* depot, tova_handle image, int32_t frame)
{
    int32_t delay = 0;
    if (TWWWPixelMap* map = TWWWImage_LockPixelMap(image, frame)) {
        delay = map->fDelay;
        TWWWImage_UnlockPixelMap(image, frame);
    }
    const int32_t most = Limits(depot).fMaxDelay;
    const int32_t least = Limits(depot).fMinDelay;
    if (most >= 1 && delay > most)
        delay = most;
    else if (least >= 1 && delay < least)
        delay = least;
    return delay;
}

bool FrameComplete(tova_handle image, int32_t frame)
{
    bool complete = false;
    if (TWWWPixelMap* map = TWWWImage_LockPixelMap(image, frame)) {
        // The height test keeps an empty pixel map from counting as complete, since 0 decoded
        // lines of 0 would pass.
        complete = map->fDecodedLines >= map->fHeight && map->fHeight > 0;
        TWWWImage_UnlockPixelMap(image, frame);
    }
    return complete;
}

void SetCurrentFrame(tova_handle image, int32_t frame)
{
    if (TWWWImage* record = TWWWImage_Lock(image)) {
        record->fCurrentFrame = frame;
        TWWWImage_Unlock(image);
    }
}

// Gives -1 if the image cannot be locked; a negative value is treated by the animation as nothing
// shown yet.
int32_t CurrentFrame(tova_handle image)
{
    int32_t frame = -1;
    if (TWWWImage* record = TWWWImage_Lock(image)) {
        frame = record->fCurrentFrame;
        TWWWImage_Unlock(image);
    }
    return frame;
}

}  // namespace

// Shows the next frame when its time has come and returns the time left until the one after it.
// Only images marked USED take part, and only while decoding or done. Frames are taken from what
// DecodeStep has produced, and the freeing at the end is what lets that decoder continue.
int32_t TPageImageInclusion_Animate(TPageDepot* depot, tova_pix inclusion)
{
    TPageInclusion base;
    TPageImageInclusion record;
    if (!TPageDepot_ReadInclusion(depot, inclusion, &base) || !TPageImageInclusion_Read(depot, inclusion, &record))
        return kNoWait;
    if (!base.fURL || !(record.fFlag & TOVA_IMAGEINC_USED) || (record.fFlag & TOVA_IMAGEINC_ANIMEDONE) ||
        (record.fState != TOVA_IMAGEINC_STATE_DECODE && record.fState != TOVA_IMAGEINC_STATE_DONE) ||
        (depot->fFlag & TOVA_DEPOT_ANIMATIONS_STOPPED) || !record.fImage)
        return kNoWait;
    const tova_handle image = record.fImage;
    const int32_t frames = TWWWImage_Frames(image);
    if (frames <= 0)
        return kNoWait;
    const uint32_t now = Now();
    int32_t notices = -1;
    // The signed difference keeps working when the tick counter wraps: with fNextTick at
    // 0xFFFFFFF0 and now at 0x10 the difference is 32, so the frame is due, where a plain
    // comparison would say it is not.
    if (int32_t(now - record.fNextTick) >= 0) {
        const int32_t current = CurrentFrame(image);
        int32_t next = current;
        const bool determined = (record.fFlag & TOVA_IMAGEINC_FRAMESDETERMINED) != 0;
        if (current < 0) {
            // Before the first frame.
            if (!FrameComplete(image, 0)) {
                record.fNextTick = now;
            } else if (frames == 1 && record.fState == TOVA_IMAGEINC_STATE_DONE) {
                SetCurrentFrame(image, 0);
                record.fFlag |= TOVA_IMAGEINC_ANIMEDONE;
                notices = TOVA_IMAGENOTICE_REDRAW | TOVA_IMAGENOTICE_LOAD;
            } else if (frames == 1) {
                // One frame so far but decoding not finished: more frames may follow, so it is not
                // yet known whether this is a still image, and the tick is set to look again at
                // once.
                record.fNextTick = now;
            } else {
                SetCurrentFrame(image, 0);
                record.fNextTick = now + uint32_t(FrameDelay(depot, image, 0));
                record.fFreeFrame = 0;
                record.fFlag &= ~TOVA_IMAGEINC_RETRY;
                notices = TOVA_IMAGENOTICE_REDRAW | TOVA_IMAGENOTICE_LOAD;
            }
        } else {
            const int32_t loops = TWWWImage_Loops(image);
            if (current + 1 < frames && FrameComplete(image, current + 1)) {
                next = current + 1;
            } else if (current + 1 >= frames && determined &&
                       ((loops > 0 && loops == record.fLoopsDone + 1) || FrameComplete(image, 0))) {
                // With 2 loops the first pass makes this 1 and goes back to frame 0; the second
                // makes it 2, which sets ANIMEDONE and leaves the last frame showing. For a loop
                // count of 0 the value stays at 1 and cannot equal it, so the animation repeats
                // endlessly.
                record.fLoopsDone = loops == 0 ? 1 : record.fLoopsDone + 1;
                if (record.fLoopsDone == loops)
                    record.fFlag |= TOVA_IMAGEINC_ANIMEDONE;
                else
                    next = 0;
            }
            if (next == current) {
                // The next frame is not decoded yet, so the current one stays and the tick is set
                // to try again without delay.
                record.fNextTick = now;
            } else {
                SetCurrentFrame(image, next);
                record.fNextTick = now + uint32_t(FrameDelay(depot, image, next));
                notices = next == 0 ? TOVA_IMAGENOTICE_REDRAW | TOVA_IMAGENOTICE_LOAD : TOVA_IMAGENOTICE_REDRAW;
            }
        }
    }
    int32_t wait = int32_t(record.fNextTick - now);
    if (wait < 0)
        wait = 0;
    // At most one shown frame is freed per step, so the decoder can run ahead again.
    const int32_t current = CurrentFrame(image);
    const int32_t loops = TWWWImage_Loops(image);
    const bool last_loop = loops > 0 && loops == record.fLoopsDone + 1;
    // Frees a frame when the decoder is held up by the pending limit, or in the last loop when the
    // frame lies behind the shown one. Example: frames 0 and 1 are pending with a limit of 2; when
    // frame 1 is shown, frame 0 is freed, the count drops to 1 and frame 2 can be decoded. The
    // frame on show is excluded.
    if (frames > 1 && current >= 0 && record.fFreeFrame >= 0 && record.fFreeFrame != current &&
        ((record.fState == TOVA_IMAGEINC_STATE_DECODE && record.fPendingFrames >= record.fMaxPendingFrames) ||
         (last_loop && record.fFreeFrame < current))) {
        if (record.fDecoder)
            TImageDecoder_TidyFrame(record.fDecoder, image, record.fFreeFrame);
        else
            TWWWImage_TidyFrame(image, record.fFreeFrame);
        // Wraps to 0 only when the frame count is final. Before that, the index after the last
        // known frame belongs to one still to come.
        record.fFreeFrame = record.fFreeFrame + 1 >= frames && (record.fFlag & TOVA_IMAGEINC_FRAMESDETERMINED)
                                ? 0
                                : record.fFreeFrame + 1;
        if (record.fPendingFrames > 0)
            --record.fPendingFrames;
        // The decoder has room again, so the next step should not wait for the frame's delay.
        if (record.fState == TOVA_IMAGEINC_STATE_DECODE)
            wait = 0;
    }
    // Stored before the notices, since NotifyUses reads the record from the node and adds its own
    // flags.
    TPageImageInclusion_Write(depot, inclusion, &record);
    if (notices >= 0)
        TPageImageInclusion_NotifyUses(depot, inclusion, tova_pix_nil, notices);
    return wait;
}

// Gives up the decoded frames and sets the image back to WAITTYPE, keeping the sizes so that the
// layout stays put. The RELEASED flag then holds it in START until a use comes into view. An image
// not yet decoding only gets the flag. The result tells whether a decoder was stopped, which frees
// a place under the limit.
tova_bool TPageImageInclusion_Release(TPageDepot* depot, tova_pix inclusion, tova_bool animation_release)
{
    TPageImageInclusion record;
    if (!TPageImageInclusion_Read(depot, inclusion, &record))
        return tova_false;
    record.fFlag |= TOVA_IMAGEINC_RELEASED;
    bool stopped = false;
    if (record.fState == TOVA_IMAGEINC_STATE_DECODE || record.fState == TOVA_IMAGEINC_STATE_DONE) {
        record.fFlag &= ~(TOVA_IMAGEINC_ANIMEDONE | TOVA_IMAGEINC_FRAMESDETERMINED);
        // Releasing an animation forgets the load notice altogether, so it can be given again
        // after the next decode. Otherwise a notice already sent stays on record and is not
        // repeated, and only an unsent one is withdrawn.
        if (animation_release)
            record.fFlag &= ~(TOVA_IMAGEINC_LOADNOTICE | TOVA_IMAGEINC_LOADNOTICESENT);
        else if ((record.fFlag & TOVA_IMAGEINC_LOADNOTICE) && !(record.fFlag & TOVA_IMAGEINC_LOADNOTICESENT))
            record.fFlag &= ~TOVA_IMAGEINC_LOADNOTICE;
        record.fState = TOVA_IMAGEINC_STATE_WAITTYPE;
        stopped = record.fDecoder != tova_handle_nil;
        StopDecoder(depot, &record);
        if (record.fImage)
            TWWWImage_Reset(record.fImage);
        record.fFreeFrame = -1;
        record.fPendingFrames = 0;
        record.fLoopsDone = 0;
        record.fNextTick = Now();
    }
    TPageImageInclusion_Write(depot, inclusion, &record);
    return stopped;
}

// The same as a release, RELEASED flag included; a caller that wants decoding to go on has to
// restore that flag, as CheckDecodeSize does.
tova_bool TPageImageInclusion_Restart(TPageDepot* depot, tova_pix inclusion)
{
    return TPageImageInclusion_Release(depot, inclusion, tova_false);
}

// The animation starts with the first showing: without USED it does not run, and setting the tick
// to now makes the first frame due at once. Later calls change nothing, so they do not disturb the
// timing.
void TPageImage_MarkShown(TPageDepot* depot, tova_pix page_image)
{
    const tova_pix inclusion = TTree_Parent(&depot->fTree, page_image);
    TPageImageInclusion record;
    if (!TPageImageInclusion_Read(depot, inclusion, &record) || (record.fFlag & TOVA_IMAGEINC_USED))
        return;
    record.fFlag |= TOVA_IMAGEINC_USED;
    record.fNextTick = Now();
    TPageImageInclusion_Write(depot, inclusion, &record);
}

// The rectangle is in view coordinates, so the item's box is shifted by the scroll position first:
// a box at y 500 with the page scrolled to 450 lies at 50 in the view. A use that cannot be read
// counts as outside, so it does not keep an image in memory.
tova_bool TPageImage_IsOutside(TPageDepot* depot, tova_pix page_image, const TRect* rect)
{
    TPageImage image;
    if (!TPageImage_Read(depot, page_image, &image))
        return tova_true;
    // Without its item's place on the page (the page background, or no layout) it counts as seen.
    const TDepotLayoutProcs* layout = gTova2DepotLayout;
    TRect area{};
    if (!image.fEditorItem || !layout || !layout->fItemBoxRect || !depot->fPane ||
        !layout->fItemBoxRect(depot->fPane, image.fEditorItem, tova_false, &area))
        return tova_false;
    int32_t x = 0, y = 0;
    TBrowserPane_GetScrollPos(depot->fPane, &x, &y);
    area.fX -= x;
    area.fY -= y;
    TRect common;
    return !TRect_IntersectRect(&area, rect, &common);
}

// Releases an image only if all its uses are outside the rectangle; one without uses counts as
// hidden. The stopped output is only set, not cleared, so the caller can collect it over many
// images.
tova_bool TPageImageInclusion_ReleaseIfHidden(TPageDepot* depot, tova_pix inclusion, const TRect* rect,
                                              tova_bool animations_only, tova_bool* out_stopped)
{
    TPageImageInclusion record;
    if (!TPageImageInclusion_Read(depot, inclusion, &record) || !record.fImage ||
        (record.fFlag & TOVA_IMAGEINC_UNDRAWABLE))
        return tova_false;
    // Still images are left alone when only animations are to be released.
    if (animations_only && TWWWImage_Frames(record.fImage) <= 1)
        return tova_false;
    bool all_outside = true;
    // The loop goes on after a visible use is found, so the scaled copies of the hidden ones are
    // freed in either case.
    for (tova_pix use = FirstUse(depot, inclusion); use; use = NextUse(depot, use)) {
        if (!TPageImage_IsOutside(depot, use, rect)) {
            all_outside = false;
            continue;
        }
        TPageImage image;
        if (TPageImage_Read(depot, use, &image) && image.fScaledImage) {
            FreeUse(&image, tova_true);
            TPageImage_Write(depot, use, &image);
        }
    }
    if (!all_outside) {
        // At least one use is in view again, so the hold in the START state is lifted and the next
        // step can make a decoder.
        record.fFlag &= ~TOVA_IMAGEINC_RELEASED;
        TPageImageInclusion_Write(depot, inclusion, &record);
        return tova_false;
    }
    if (TPageImageInclusion_Release(depot, inclusion, animations_only))
        *out_stopped = tova_true;
    return tova_true;
}

tova_bool TPageDepot_ReleaseHiddenImages(TPageDepot* depot, const TRect* rect, tova_bool animations_only)
{
    tova_bool stopped = tova_false;
    if (!TPageDepot_IsStarted(depot))
        return stopped;
    TTree* tree = &depot->fTree;
    for (tova_pix pix = TTree_FirstChild(tree, depot->fInclusionRoot); pix; pix = TTree_Next(tree, pix)) {
        TPageInclusion base;
        if (TPageDepot_ReadInclusion(depot, pix, &base) && base.fInclusionType == TOVA_PAGEINCL_TYPE_IMAGE)
            (void)TPageImageInclusion_ReleaseIfHidden(depot, pix, rect, animations_only, &stopped);
    }
    return stopped;
}

// Records load and error notices in the image's flags, each with one bit for having happened and
// one for having been sent. While the depot does not deliver notices yet, the first bit is set and
// the notice dropped from this call; TPageDepot_DeliverImageNotices passes it on later.
void TPageImageInclusion_NotifyUses(TPageDepot* depot, tova_pix inclusion, tova_pix, int32_t notices)
{
    TPageImageInclusion record;
    if (!TPageImageInclusion_Read(depot, inclusion, &record))
        return;
    const bool deliver = (depot->fFlag & TOVA_DEPOT_NOTICES) != 0;
    struct Pair {
        int32_t notice;
        uint32_t recorded, sent;
    };
    constexpr Pair pairs[] = {{TOVA_IMAGENOTICE_LOAD, TOVA_IMAGEINC_LOADNOTICE, TOVA_IMAGEINC_LOADNOTICESENT},
                              {TOVA_IMAGENOTICE_ERROR, TOVA_IMAGEINC_ERRORNOTICE, TOVA_IMAGEINC_ERRORNOTICESENT}};
    for (const Pair& pair : pairs) {
        if (!(notices & pair.notice))
            continue;
        const bool pending = (record.fFlag & pair.recorded) && !(record.fFlag & pair.sent);
        // A notice already recorded is let through only if it is still unsent and delivery is on.
        // This is why an animation, which raises the load notice each time it returns to frame 0,
        // gets it through just once until a release clears the flags.
        if ((record.fFlag & pair.recorded) && !(pending && deliver)) {
            notices &= ~pair.notice;
            continue;
        }
        record.fFlag |= pair.recorded;
        if (deliver)
            record.fFlag |= pair.sent;
        else
            notices &= ~pair.notice;
    }
    TPageImageInclusion_Write(depot, inclusion, &record);
    if (notices & TOVA_IMAGENOTICE_LOAD) {
        // A delivered load notice drops the scaled copies: they were made of an unfinished image.
        for (tova_pix use = FirstUse(depot, inclusion); use; use = NextUse(depot, use)) {
            TPageImage image;
            if (TPageImage_Read(depot, use, &image) && image.fScaledImage) {
                FreeUse(&image, tova_true);
                TPageImage_Write(depot, use, &image);
            }
        }
    }
}

void TPageDepot_DeliverImageNotices(TPageDepot* depot)
{
    // Set before the loop, because NotifyUses marks a notice as sent only with this flag on. It
    // stays set, so later notices are delivered as they occur.
    depot->fFlag |= TOVA_DEPOT_NOTICES;
    TTree* tree = &depot->fTree;
    for (tova_pix pix = TTree_FirstChild(tree, depot->fInclusionRoot); pix; pix = TTree_Next(tree, pix)) {
        TPageInclusion base;
        TPageImageInclusion record;
        if (!TPageDepot_ReadInclusion(depot, pix, &base) || base.fInclusionType != TOVA_PAGEINCL_TYPE_IMAGE ||
            !TPageImageInclusion_Read(depot, pix, &record))
            continue;
        int32_t notices = 0;
        if ((record.fFlag & TOVA_IMAGEINC_LOADNOTICE) && !(record.fFlag & TOVA_IMAGEINC_LOADNOTICESENT))
            notices |= TOVA_IMAGENOTICE_LOAD;
        if ((record.fFlag & TOVA_IMAGEINC_ERRORNOTICE) && !(record.fFlag & TOVA_IMAGEINC_ERRORNOTICESENT))
            notices |= TOVA_IMAGENOTICE_ERROR;
        if (notices)
            TPageImageInclusion_NotifyUses(depot, pix, tova_pix_nil, notices);
    }
}

}  // namespace tova2
