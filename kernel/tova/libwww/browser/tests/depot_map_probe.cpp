/*
 * Reads a page depot's records into plain structs of numbers, strings and bools, so a caller needs
 * only tova_pix handles and not the depot's own types. The image and event probes go from a target
 * to its listener of one type and read that record's value, while the place probe copies out
 * rectangles. MarkImageInputPicture writes a changed record back to the depot's tree.
 * ProbeLearntImages checks an index's answers against a direct lookup of the same pairs.
 */
#include "tova/libwww/browser/tests/depot_map_probe.h"

#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_listener.h"

ImageTargetProbe ProbeImageTarget(TPageDepot* depot, tova_pix target, tova_pix anchor_target)
{
    ImageTargetProbe probe;
    probe.fFlag = TPageDepot_ReadEventTarget(depot, target).fFlag;
    probe.fUsemap = "-";
    // The "-" set above stays only when there is no USEMAP listener; a listener without a name
    // gives an empty string, so the two cases can be told apart.
    if (const tova_pix usemap = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP)) {
        const TFixedString name{uint32_t(TPageDepot_ReadListener(depot, usemap).fValue)};
        probe.fUsemap.clear();
        if (name) {
            // The characters are copied by length before the unlock, because the pointer comes
            // from the lock.
            probe.fUsemap.assign(static_cast<const char*>(tova_std_handle_lock(name)) + TOVA_FIXEDSTRING_TEXT,
                                 size_t(TFixedString_Length(name)));
            tova_std_handle_unlock(name);
        }
    }
    const tova_pix ismap = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP);
    const tova_pix link =
        anchor_target ? TPageDepot_FindListener(depot, anchor_target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC)
                      : tova_pix_nil;
    // Without an anchor target the link is nil and the answer is false, so a listener value of
    // zero is never taken for a match.
    probe.fIsmapToAnchor = ismap && link && TPageDepot_ReadListener(depot, ismap).fValue == uintptr_t(link);
    return probe;
}

uint32_t ProbeAcceptedEvents(TPageDepot* depot, tova_pix target)
{
    const tova_pix observer =
        TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE);
    return observer ? uint32_t(TPageDepot_ReadListener(depot, observer).fAcceptEventType) : 0u;
}

TargetPlaceProbe ProbeTargetPlace(TPageDepot* depot, tova_pix target)
{
    TargetPlaceProbe probe;
    const TRect r = TPageDepot_ReadEventTarget(depot, target).fBoundRect;
    probe.fRect[0] = r.fX, probe.fRect[1] = r.fY, probe.fRect[2] = r.fWidth, probe.fRect[3] = r.fHeight;
    TRect ring{};
    probe.fHasRing = TPageDepot_FocusTargetBoundsPix(depot, target, &ring, &probe.fRingWidth, TOVA_FOCUSBOUNDS_BOX);
    probe.fRing[0] = ring.fX, probe.fRing[1] = ring.fY, probe.fRing[2] = ring.fWidth, probe.fRing[3] = ring.fHeight;
    return probe;
}

bool MarkImageInputPicture(TPageDepot* depot, tova_pix layout_element, bool input)
{
    const tova_pix shown = TPageDepot_ElementPageImage(depot, 0, uintptr_t(layout_element));
    if (!shown) return false;
    TPageImage image = TPageDepot_ReadPageImage(depot, shown);
    image.fPageImageFlag = input ? image.fPageImageFlag | TOVA_PAGEIMAGE_IMAGEINPUT
                                 : image.fPageImageFlag & ~uint32_t(TOVA_PAGEIMAGE_IMAGEINPUT);
    // The flag was changed in a local copy, so it reaches the depot only through this write; the
    // other flag bits go back as they were read.
    TTree_WriteItem(&depot->fTree, shown, image);
    return true;
}

LearntImagesProbe ProbeLearntImages(TPageDepot* depot, const std::vector<std::pair<uintptr_t, uintptr_t>>& asked)
{
    LearntImagesProbe probe;
    TPageImageIndex index{};
    TPageDepot_LearnPageImages(depot, &index);
    probe.fLearnt = index.fLearnt != 0;
    for (const auto& [doc, layout] : asked) {
        const tova_pix walked = TPageDepot_ElementPageImage(depot, doc, layout);
        // A pair that shows no picture still agrees when both lookups give nil, and then only
        // fShown leaves it out.
        probe.fDiffering += TPageDepot_IndexedPageImage(depot, &index, doc, layout) != walked ? 1 : 0;
        probe.fShown += walked ? 1 : 0;
    }
    TPageDepot_ForgetPageImages(&index);
    probe.fForgotten = !index.fLearnt && !index.fByKey.fSlots && !index.fByElement.fSlots;
    TPageImageIndex unlearnt{};
    for (const auto& [doc, layout] : asked)
        probe.fDifferingUnlearnt +=
            TPageDepot_IndexedPageImage(depot, &unlearnt, doc, layout) != TPageDepot_ElementPageImage(depot, doc, layout);
    return probe;
}
