// The rules of the page's style sheets that apply to one element: its rule
// set, looked up once against the document's base and kept in the element's
// item, and the lookups that copy its declarations into an element style.
#include "tova/libwww/browser/tova_depot_style.h"

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/css/tova_csslookup.h"
#include "tova/libwww/layout/tova_style.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

#include <cstring>

namespace tova2 {

namespace {

// The item pointer counts only between lock and unlock, so the word is copied out first. Nil means
// that no rule set has been kept for the element yet.
tova_pix KeptRules(TPageOutline* tree, tova_pix element)
{
    const auto* item = static_cast<const TOutlineElement*>(TTree_LockItem(&tree->fTree, element));
    const tova_pix rules = item->fStyleResult;
    TTree_UnlockItem(&tree->fTree, element);
    return rules;
}

void KeepRules(TPageOutline* tree, tova_pix element, tova_pix rules)
{
    auto* item = static_cast<TOutlineElement*>(TTree_LockItem(&tree->fTree, element));
    item->fStyleResult = rules;
    TTree_UnlockItem(&tree->fTree, element);
}

}  // namespace

// A base URL set in the net document wins over the pane's content URL. With neither a net document
// base nor a pane the result is nil.
TURLString TPageDepot_DocumentBaseURL(TPageDepot* depot)
{
    if (depot->fNetDoc && depot->fNetDoc->fBaseURL)
        return depot->fNetDoc->fBaseURL;
    return depot->fPane ? TBrowserPane_ContentURL(depot->fPane) : tova_handle_nil;
}

tova_bool TPageDepot_MatchStyleRules(TPageDepot* depot, TPageOutline* tree, tova_pix element, tova_pix attributes,
                                     tova_pix* out_rules)
{
    *out_rules = tova_pix_nil;
    if (!depot || !depot->fCSSParser || !tree || !element)
        return tova_false;
    // When the class sets fStyleBaseFromPane, the net document's own base is passed over and the
    // pane's content URL is used even if a document base exists.
    const bool from_pane = depot->fClass && depot->fClass->fStyleBaseFromPane;
    const TURLString base = from_pane ? (depot->fPane ? TBrowserPane_ContentURL(depot->fPane) : tova_handle_nil)
                                      : TPageDepot_DocumentBaseURL(depot);
    *out_rules = TCSSParser_LookUp(depot->fCSSParser, tree, base, element, attributes);
    return *out_rules ? tova_true : tova_false;
}

tova_bool TPageDepot_BeginRuleLookup(TPageDepot* depot, TPageOutline* tree, tova_pix element, uint32_t pseudo,
                                     TCSSLookUpReader* out_lookup)
{
    // TPageDepot_ApplyMatchedDeclarations ignores the result and goes on to read and close the
    // lookup, so the reader must be zeroed ahead of every early return.
    std::memset(out_lookup, 0, sizeof *out_lookup);
    if (!depot || !depot->fCSSParser || !tree || !element ||
        TPageOutline_KindOf(tree, element) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return tova_false;
    tova_pix rules = KeptRules(tree, element);
    // Only a hit is kept. An element that matched nothing keeps nil and is matched again at the
    // next lookup, while a kept set is reused without looking at the base again.
    if (!rules && TPageDepot_MatchStyleRules(depot, tree, element, TPageOutline_AttrListOf(tree, element), &rules))
        KeepRules(tree, element, rules);
    if (!rules)
        return tova_false;
    TCSSLookUpReader_Open(depot->fCSSParser, rules, pseudo, out_lookup);
    return tova_true;
}

void TPageDepot_EndRuleLookup(TPageDepot*, TCSSLookUpReader* lookup) { TCSSLookUpReader_Close(lookup); }

void TPageDepot_ApplyMatchedDeclarations(TPageDepot* depot, TElementStyleEdit* style, TPageOutline* tree,
                                         tova_pix element, int32_t level, uint32_t pseudo)
{
    // A negative level selects the pseudo rules: level -3 with pseudo 2 opens with 2 and reads at
    // -1, while level 1 with pseudo 2 opens with 0 and reads at 1.
    const bool state = level < 0;
    TCSSLookUpReader lookup;
    TPageDepot_BeginRuleLookup(depot, tree, element, state ? pseudo : 0, &lookup);
    while (const TStyleTuple* tuple = TCSSLookUpReader_NextValue(&lookup, tova_false, state ? -1 : level)) {
        // Shorthands and the properties the styles do not keep stand for no single property.
        if (tuple->fName < TOVA_STYLE_NAME_ANON)
            TElementStyle_PutTuple(style, tuple);
        // The tuple is put into the style before this call, since the loop must be done with it
        // when the reader lets go of its place.
        TCSSLookUpReader_Unlocate(&lookup);
    }
    TPageDepot_EndRuleLookup(depot, &lookup);
}

}  // namespace tova2
