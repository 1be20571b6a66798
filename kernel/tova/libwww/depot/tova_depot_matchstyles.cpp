// The page depot's style store for element match programs.
#include "tova/libwww/depot/tova_depot_matchstyles.h"

#include "tova/libwww/css/tova_css_lookup.h"

namespace {

// The structural pseudo-classes a match program counts (first-child and
// lang); the rules of links, dynamic states and generated content are left aside.
constexpr uint32_t kMatchState = 0x1 | 0x40;

tova_bool HasDeclaration(TElementMatchStyles* self, TPageOutline* outline, tova_pix element,
                         const TElementMatchStyle* pattern)
{
    auto* styles = reinterpret_cast<TPageDepotMatchStyles*>(self);
    tova_pix result = tova_pix_nil;
    // The element's rules are matched for the test and not kept: a program
    // asks of elements that layout may never style.
    if (!TPageDepot_QueryStyles(styles->fDepot, outline, styles->fBaseURL, element, &result) || !result)
        return tova_false;
    TCSSLookup lookup;
    if (!TPageDepot_LookupStyles(styles->fDepot, result, kMatchState, &lookup))
        return tova_false;
    bool found = false;
    while (!found) {
        const TStyleTuple* declaration = TCSSLookup_NextDeclaration(&lookup, tova_false, -1);
        if (!declaration)
            break;
        found = TElementMatchStyle_Accepts(pattern, declaration) != 0;
        TCSSLookup_UnlocateDeclaration(&lookup);
    }
    TPageDepot_EndLookupStyles(styles->fDepot, &lookup);
    return found ? tova_true : tova_false;
}

constexpr TElementMatchStylesProcs kProcs = {HasDeclaration};

}  // namespace

void TPageDepotMatchStyles_Init(TPageDepotMatchStyles* styles, TPageDepot* depot, TURLString base)
{
    styles->fBase.fProcs = &kProcs;
    styles->fDepot = depot;
    styles->fBaseURL = base;
}
