// Browser windows: counting a window's document progress, its progress figures and their percentage.
//
// A window counts the contents (documents and inclusions) it loads. The first
// count tells the host that loading started (document notice 0 and a
// progress notice of 0 %); the count going back to 0 tells it that loading is
// done (document notice 2, and a progress notice of 100 % unless the last one
// said so already). While a network document is read the window says so once
// (document notice 1).
#pragma once

#include "tova/libwww/browser/tova_browser.h"

enum : int32_t {
    kCountProgress_Inclusion = 0x1,  // the content is an inclusion
    kCountProgress_Passed = 0x2,     // passed on with a load error
    kCountProgress_NoError = 0x4,    // no load-error notice
};

// Zero figures, flags 7 and 100 %.
void TBrowserWindow_ResetProgress(TBrowserProgress* progress);
// Adds a spec's figures once (a counted spec is marked; the marks are
// cleared by the content class afterwards).
void TBrowserWindow_CountSpec(TBrowserProgress* progress, TContentSpec* spec);
// The percentage of the figures: at most 99 while specs are counted by their
// announced lengths, 1 when only unannounced bytes arrived, else 0. Large
// pages are reduced by powers of ten first, so nothing overflows.
int32_t TBrowserWindow_ProgressPercentage(const TBrowserProgress* progress);
// Fills the figures from the window's panes.
void TBrowserWindow_ProgressInfo(TBrowserWindow* window, TBrowserProgress* progress);
// Forgets what the figures learnt of the depot's first inclusions: for an
// inclusion of its run (TOVA_PAGEINCL_FLAG_COUNTED_RUN) whose content is let
// go or replaced, or which goes, and for the depot's inclusions going.
void TBrowserWindow_ForgetCountedRun(struct TPageDepot* depot);
// Posts new figures when the host asked to hear of them and they changed.
tova_bool TBrowserWindow_UpdateProgress(TBrowserWindow* window);
