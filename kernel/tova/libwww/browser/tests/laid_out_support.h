// Browser tests: what a pane's made page laid its elements out as.
#pragma once

#include <vector>

#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

// The layout items of the page's elements of one tag, in page order.
inline std::vector<tova_pix> LaidOutElementsOf(TBrowserPane* pane, int32_t tag)
{
    std::vector<tova_pix> out;
    TBrowserPageParts* parts = TBrowserPane_PageParts(pane);
    if (!parts || !parts->fNetDocs.fCurrent)
        return out;
    TPageEditor* editor = &parts->fLayout.fEditor;
    TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
    TPageEditor_WalkDown(editor, TTree_Root(&editor->fTree), [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(editor, pix) != TOVA_EDITOR_TYPEID_ELEMENT)
            return 0;
        const tova_pix doc = TPageEditor_CopyOf<TEditorElement>(editor, pix).fDocNode;
        if (doc && TPageOutline_ItemTypeID(outline, doc) == TOVA_OUTLINE_TYPEID_ELEMENT &&
            TPageOutline_HTMLToken(outline, doc) == tag)
            out.push_back(pix);
        return 0;
    });
    return out;
}

// The colour a laid-out element's computed style holds.
inline uint32_t LaidOutColour(TBrowserPane* pane, tova_pix item)
{
    TBrowserPageParts* parts = TBrowserPane_PageParts(pane);
    TElementStyleRef ref = TPageEditor_CopyOf<TEditorElement>(&parts->fLayout.fEditor, item).fComputedStyle;
    TStyleReader reader;
    TStyleReader_Open(&reader, &ref, &parts->fDepot.fElementStyle);
    const uint32_t color = TStyleReader_Color(&reader);
    TStyleReader_Close(&reader);
    return color;
}
