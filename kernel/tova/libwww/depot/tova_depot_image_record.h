// Page depot: an image inclusion's record as the depot's image files read and change it.
#pragma once

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"

namespace depot_image {

inline TPageInclusionImage Read(TPageDepot* depot, tova_pix pix)
{
    return TTree_ReadItem<TPageInclusionImage>(&depot->fTree, pix);
}

template <typename Change>
inline void Update(TPageDepot* depot, tova_pix pix, Change change)
{
    auto* r = static_cast<TPageInclusionImage*>(TTree_LockItem(&depot->fTree, pix));
    if (r) change(r);
    TPageDepot_WakeInclusion(depot, pix, r ? &r->fBase : nullptr);
    TTree_UnlockItem(&depot->fTree, pix);
}

inline bool IsImage(const TPageInclusionImage& r)
{
    return r.fBase.fInclusionType == TOVA_PAGEINCL_TYPE_IMAGE && r.fBase.fAllocKind != TOVA_PAGEINCL_TYPE_STYLE &&
           r.fBase.fAllocKind != TOVA_PAGEINCL_TYPE_SCRIPT;
}

inline void SetFlags(TPageDepot* depot, tova_pix pix, uint32_t set, uint32_t clear = 0)
{
    Update(depot, pix, [&](TPageInclusionImage* r) { r->fImage.fFlag = (r->fImage.fFlag & ~clear) | set; });
}

inline void SetState(TPageDepot* depot, tova_pix pix, int32_t state)
{
    Update(depot, pix, [&](TPageInclusionImage* r) { r->fImage.fState = state; });
}

// The URL is the page's own, equal in every part.
inline bool IsPageURL(TPageDepot* depot, TURLString url)
{
    const uint32_t document_url = TBrowserPane_DocURL(depot->fPane);
    return url && document_url &&
           TURLString_CompareUU(TBrowser_URLSettings(TBrowserPane_Browser(depot->fPane)), url, TURLString{document_url},
                                127);
}

inline bool ContentFinished(const TContent* content)
{
    return content && (TContent_CheckDone(content) & TOVA_CONTENT_DONE) != 0;
}

// A page image made last among the inclusion's, its size not known yet; nil
// where the tree has no room.
inline tova_pix AppendPageImage(TPageDepot* depot, tova_pix inclusion, TPageImage* image)
{
    const tova_pix p = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageImage)));
    if (!p) return tova_pix_nil;
    image->fSize[0] = image->fSize[1] = -1;
    TTree_WriteItem(&depot->fTree, p, *image);
    TTree_ChainChildAfter(&depot->fTree, inclusion, TTree_LastChild(&depot->fTree, inclusion), p);
    return p;
}

// A background is decoded at its natural size, whatever the page's limits;
// the size is found again the first time an inclusion serves one.
inline void DecodeAtNaturalSize(TPageDepot* depot, tova_pix inclusion)
{
    if (!(Read(depot, inclusion).fImage.fFlag & TOVA_IMAGEINC_NATURALDECODE))
        SetFlags(depot, inclusion, TOVA_IMAGEINC_NATURALDECODE, TOVA_IMAGEINC_DECODESIZEKNOWN);
}

}  // namespace depot_image
