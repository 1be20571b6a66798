// Meta page maker: lays out the meta document of a transformed feed, with
// styles of its own instead of style sheets: a silver page with one bordered
// white box per channel and item, a header line with the title (a link to the
// item's page when it has one) and a body with the summary.
//
// It runs on the pane's page-maker instance and follows the meta document up
// to its readable limit, which the transformer moves item by item: the page
// grows as the feed arrives.
#pragma once

#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_pmaker.h"

struct TMetaPageMakerClass {
    TPageMakerClass fBase;
    // The default style of a meta element (or nothing for other languages);
    // false only without memory.
    tova_bool (*fStyleHook)(TPageMaker* self, tova_pix layout_item, tova_pix element, TStyleWriter* writer);
    // Whether the browser has visited the URL (its fragment aside); nil: no link counts as visited.
    tova_bool (*fLinkVisited)(THTMLPageMaker* self, TFixedString url);
};
static_assert(offsetof(TMetaPageMakerClass, fBase) == 0);

void MetaPageMaker_Initialize(TMetaPageMakerClass* cls);
// The meta document's binding: starts the pane's page maker on the class, with the meta item sizes.
void MetaPageMakerKind_Init(TPageMakerKind* kind, const TMetaPageMakerClass* cls);
tova_bool MetaPageMaker_StyleHook(TPageMaker* self, tova_pix layout_item, tova_pix element, TStyleWriter* writer);
