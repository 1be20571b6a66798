// Pane queries: the distinct URLs of a pane's inclusions.
#include "tova/libwww/browser/tova_browser_paneurls.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"

namespace {

// The URL of an inclusion, none for one without.
TFixedString InclusionURL(TPageDepot* depot, tova_pix pix)
{
    // The handle comes back without a reference of its own, so it serves only while the record
    // stands; TBrowserPane_CollectURLs makes its own copy of what it keeps.
    const TPageInclusion* record = static_cast<const TPageInclusion*>(TTree_LockItem(&depot->fTree, pix));
    const TFixedString url = record->fURL;
    TTree_UnlockItem(&depot->fTree, pix);
    return url && TFixedString_Length(url) > 0 ? url : tova_handle_nil;
}

bool SameText(TFixedString a, TFixedString b)
{
    if (a == b)
        return true;
    // Equal lengths are settled first so that the memcmp below stays inside both texts. The
    // comparison is by bytes, so "a.gif" and "A.gif" count as two URLs.
    const int32_t length = TFixedString_Length(a);
    if (length != TFixedString_Length(b))
        return false;
    const char* textA = static_cast<const char*>(tova_std_handle_lock(a));
    const char* textB = static_cast<const char*>(tova_std_handle_lock(b));
    const bool same = textA && textB &&
                      std::memcmp(textA + TOVA_FIXEDSTRING_TEXT, textB + TOVA_FIXEDSTRING_TEXT, size_t(length)) == 0;
    tova_std_handle_unlock(b);
    tova_std_handle_unlock(a);
    return same;
}

bool Holds(const TBrowserPaneURLs* list, TFixedString url)
{
    // A linear search over what was collected so far, so collecting takes quadratic time in the
    // number of distinct URLs.
    for (int32_t i = 0; i < list->fCount; ++i)
        if (SameText(list->fURLs[i], url))
            return true;
    return false;
}

}  // namespace

// Overwrites `out` without freeing it: a list that still holds copies has to go through
// TBrowserPane_FreeURLs first.
int32_t TBrowserPane_CollectURLs(TBrowserPane* pane, TBrowserPaneURLs* out)
{
    *out = TBrowserPaneURLs{};
    // Set ahead of the early returns, so that a list without URLs still tells its character set.
    out->fCharset = TBrowserPane_Charset(pane, 1);
    TPageDepot* depot = pane && (TBrowserPane_Flags(pane) & TOVA_PANE_STARTED) ? TBrowserPane_PageDepot(pane) : nullptr;
    if (!depot || !pane->fPageContent || !depot->fInclusionRoot)
        return 0;
    // The inclusions are counted first to size the table once; the count is an upper bound. Of
    // five inclusions, one without a URL and two sharing one, five slots are made and three
    // filled, and the answer is 3.
    int32_t items = 0;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = TTree_Next(&depot->fTree, pix))
        ++items;
    if (items == 0)
        return 0;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
        out->fURLs = static_cast<TFixedString*>(tova_std_memory_zeroalloc(int32_t(sizeof(TFixedString)) * items));
    }
    if (!out->fURLs)
        return -6;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        const TFixedString url = InclusionURL(depot, pix);
        if (!url || Holds(out, url))
            continue;
        TFixedString copy;
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
            copy = FixedString_NewFS(url);
        }
        if (!copy) {
            // Gives back the copies made so far and the table, so a caller that gets -6 has
            // nothing to free.
            TBrowserPane_FreeURLs(out);
            return -6;
        }
        out->fURLs[out->fCount++] = copy;
    }
    // This can be 0 with a table allocated, when no inclusion has a URL, so the list needs freeing
    // after that answer too.
    return out->fCount;
}

TFixedString TBrowserPane_URLAt(const TBrowserPaneURLs* list, int32_t index, int32_t* outCharset)
{
    // Answered even for an index outside the list; -1 stands for no list.
    if (outCharset)
        *outCharset = list ? list->fCharset : -1;
    if (!list || index < 0 || index >= list->fCount)
        return tova_handle_nil;
    return list->fURLs[index];
}

void TBrowserPane_FreeURLs(TBrowserPaneURLs* list)
{
    if (!list)
        return;
    for (int32_t i = 0; i < list->fCount; ++i)
        (void)TFixedString_Delete(list->fURLs[i]);
    if (list->fURLs)
        tova_std_memory_free(list->fURLs);
    // The character set outlives the clearing, while the nil table and zero count make a second
    // call harmless.
    const int32_t charset = list->fCharset;
    *list = TBrowserPaneURLs{};
    list->fCharset = charset;
}
