// Visited-link store as packed data ("BrowserVisit" version 1), and the
// older flat block form that is still read.
#pragma once

#include "tova/libtova/coll/tova_coll_packeddata.h"
#include "tova/libwww/browser/tova_browser_visit.h"

struct TBrowser;

inline constexpr int32_t TOVA_BRVISIT_VERSION_MAJOR = 1;
inline constexpr int32_t TOVA_BRVISIT_VERSION_MINOR = 0;
inline constexpr int32_t TOVA_BRVISIT_VERSION_PATCH = 0;

// Each record is one unit, newest first. A store already being written or
// read refuses a second run (-1).
void TBrowserVisit_WriterProcs(TBrowserVisit* store, TSerializerSource* out_source);
void TBrowserVisit_ReaderProcs(TBrowserVisit* store, TDeserializerSink* out_sink);
// Ends a run however it stopped, so that the store can be written or read again.
void TBrowserVisit_EndSerialization(TBrowserVisit* store);
// Restores the complete records of a flat block; the bytes consumed.
int32_t iTBrowserVisit_ImportFlat(TBrowserVisit* store, const void* bytes, int32_t length);

// The browser's visits as a new block (0), or the failure.
int32_t TBrowser_VisitSerialize(TBrowser* browser, tova_vhandle* out_block, int32_t* out_length);
// Adds the records of a saved block (packed data or the flat form) to the
// browser's visits: 0, -1 for a block that is cut or damaged (what was read
// before the fault stays), -6 without memory.
int32_t TBrowser_VisitDeserialize(TBrowser* browser, const void* bytes, int32_t length);
