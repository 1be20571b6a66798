// The words the browser keeps beside each content that the network's
// content record has no place for (its fBrowserWords): the browser's own
// references, the page save's conversion, the virus check's scanned
// lengths, the kept form data, the request words panes compare, and its
// id. The saved page a content is an item of is its load's (every
// duplicate over the load shares it).
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libinet/url/tova_url_string.h"

namespace tova2 {

struct TContent;
struct TContentHub;

// The request words of a content as far as panes read them. Its method,
// body, load flags (0x8 and 0x10 together: ready to show) and result code
// are the load's (fSpec).
struct TContentRequestRecord {
    int32_t fSecondCode;
    int32_t fCounters[2];  // the two transfer counters
    int32_t fSecurity;     // -1 none
    tova_bool fTransferring;
    int32_t fRepost;  // the re-post marker
};

struct TBrowserContentWords {
    int32_t fReferences;  // the browser's own: the network duplicates a content instead
    tova_bool fConverted;  // the bytes were converted: fCoreType is the type they are now
    int32_t fCoreType;
    int32_t fScannedLength;    // what the virus check passed of it
    int32_t fScannedDeclared;  // the scanned length once final, -1 before
    tova_bool fKeptFormData;   // the page's form values may be given back from the history
    TContentRequestRecord fRequest;
    int32_t fId;
};

// Gives `content` the browser's words when it has none (the network's own
// contents come without them): one browser reference, no scanned length
// yet; the security and the rest start at 0 for the taker to set. False
// without memory, the content untouched.
[[nodiscard]] tova_bool TBrowserContent_GiveWords(TContent* content);

// The network's content the engine fills itself (Content_NewForURL) with the
// browser's words, no security state yet; nil without memory.
[[nodiscard]] TContent* TBrowserContent_NewForURL(TContentHub* hub, TURLString url, int32_t mime_type,
                                                  uint32_t flags);

// The network's duplicate of a content the browser holds, with the words its
// holder reads as the content's own (the stream id); the rest of its words
// start afresh. Nil without memory.
[[nodiscard]] TContent* TBrowserContent_Duplicate(const TContent* content);

// The saved page whose item the content's load is, nil none. The mark is the
// load's, so it reaches every duplicate and goes with the saved page.
const void* TBrowserContent_SavedPage(const TContent* content);
void TBrowserContent_MarkSavedPage(TContent* content, const void* saved);

}  // namespace tova2
