// Browser tests and the page fuzz target: one host font entry at the handset's sizes.
#pragma once

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot_font.h"

// One Shift_JIS font entry at the handset's seven sizes, served by the procedures given.
struct PageFonts {
    TPageFontEntry fEntry{};
    TPageFontDatabase fDatabase{};
    TBrowserFontProcs fProcs{};

    void Install(TBrowser* browser, const TBrowserFontProcs& procs)
    {
        fEntry = {TOVA_CHARSET_SHIFT_JIS, nullptr, 0, 0, -1, -1, nullptr, 0, nullptr, 0, 0, nullptr, nullptr};
        const int32_t sizes[8] = {24, 24, 20, 16, 14, 12, 10, 8};
        for (int32_t i = 0; i < 8; ++i) fDatabase.fSizes[i] = sizes[i];
        fDatabase.fEntries = &fEntry;
        fDatabase.fEntryCount = 1;
        fDatabase.fFallbacks = &fEntry;
        fDatabase.fFallbackCount = 1;
        fProcs = procs;
        fProcs.fDatabase = &fDatabase;
        TBrowser_SetFontProcs(browser, &fProcs);
    }
};
