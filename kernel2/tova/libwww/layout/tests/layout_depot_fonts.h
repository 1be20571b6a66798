// A page depot whose fonts the host makes with metrics from their pixel
// size (ascent 4/5 of it, descent the rest, x-height half), for the layout's
// tests of what the fonts give.
#pragma once

#include <gtest/gtest.h>

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_depot_font.h"
#include "tova/libwww/browser/tova_page_depot.h"

namespace layout_depot_fonts {

using namespace tova2;

inline const TDepotFontProcs kSizedFonts = {
    // The font handle is its pixel size.
    [](TBrowserPane*, const TPageFontDef*, int32_t size, const char*, int32_t, const TElementFontStyle*,
       int32_t) -> uintptr_t { return uintptr_t(size); },
    [](TBrowserPane*, uintptr_t font, int32_t out[4]) {
        const int32_t px = int32_t(font);
        out[0] = px * 4 / 5;
        out[1] = px - out[0];
        out[2] = px;
        out[3] = px / 2;
    },
    [](TBrowserPane*, uintptr_t, int16_t*) -> tova_bool { return tova_false; },
    [](TBrowserPane*, uintptr_t font, const char*, int32_t length, int32_t) -> int32_t {
        return int32_t(font) / 2 * length;
    },
    [](TBrowserPane*, uintptr_t) {},
};

class DepotFonts {
public:
    // The pane's depot, set up and holding these fonts.
    TPageDepot* Start(TBrowserPane* pane)
    {
        TPageDepotClass_Initialize(&fClass, 0, 0, 0);
        fDepot = &pane->fPageDepot;
        TPageDepot_Bind(fDepot, &fClass, pane);
        EXPECT_TRUE(TPageDepot_Setup(fDepot, tova_false));
        gTova2DepotFonts = &kSizedFonts;
        return fDepot;
    }
    void Stop()
    {
        if (!fDepot)
            return;
        TPageDepot_Tidy(fDepot, tova_false);
        TPageDepotClass_Finalize(&fClass);
        gTova2DepotFonts = nullptr;
        fDepot = nullptr;
    }
    TPageDepot* Depot() const { return fDepot; }

private:
    TPageDepotClass fClass{};
    TPageDepot* fDepot = nullptr;
};

}  // namespace layout_depot_fonts
