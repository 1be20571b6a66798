// Host layer: the browser data that a restart of the browser keeps, the
// visited links and the page window's history, held by the glue (which
// outlives every browser of the program) from one end to the next start.
#pragma once

#include <cstdint>

struct CBrowserGlue;

// The stores as their packed blocks, in the host's own memory (the core's
// heap goes with each browser). None while nothing is kept.
struct TGlueKeptData {
    uint8_t* fVisits;
    int32_t fVisitLength;
    uint8_t* fHistory;
    int32_t fHistoryLength;
    int32_t fHistoryStep;  // the step the window was on, from its oldest entry
};

// Keeps the visits and the active window's history (the first page
// window's while a viewer's window is active), before the browser ends; a store that cannot be written is not kept (and said so in the
// debug output).
void BrowserData_Save(CBrowserGlue* glue);
// Reads them back into a browser whose first window is active, and lets
// them go. A block that is cut or damaged is refused and said so in the
// debug output; the other block is read all the same. The history comes
// back at the step it was on, whose page is asked for.
void BrowserData_Load(CBrowserGlue* glue);
// Lets the kept blocks go.
void BrowserData_Forget(CBrowserGlue* glue);

// With a browser data folder set (SetBrowserDataSaveDirectory), the kept
// blocks also go to a file there, so that the next run of the program finds
// them: written by BrowserData_Save, read by BrowserData_Load when nothing
// is kept in memory. A file that is cut or damaged is refused whole, said so
// in the debug output. The file's name in the folder:
inline constexpr const char* kBrowserData_FileName = "BrowserHistory.dat";
