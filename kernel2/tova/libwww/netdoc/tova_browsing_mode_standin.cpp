// Stand-in of the pane reload (see the header).
#include "tova/libwww/netdoc/tova_browsing_mode_standin.h"

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace tova2 {

namespace {

// Loads a pane's present content into it again with a new request built from that content's URL,
// method and body. Each call is first noted in one shared record, even when nothing is then
// loaded.
constexpr uint32_t kReloadFull = 0x80C00;
constexpr uint32_t kContentUnreloadable = 0x400000;

TBrowsingModeStandin gNotes;

}  // namespace

TBrowsingModeStandin* TBrowsingModeStandin_Get() { return &gNotes; }

void TBrowserPane_Reload(TBrowserPane* pane, int32_t, uint32_t)
{
    // Only the first eight panes are kept while the count goes on: after ten reloads fReloads is
    // 10, so it is no bound for reading fReloaded.
    if (gNotes.fReloads < TOVA_BROWSING_MODE_STANDIN_NOTES)
        gNotes.fReloaded[gNotes.fReloads] = pane;
    ++gNotes.fReloads;
    TContent* content = pane->fContent;
    if (!content || (TContent_ByFlags(content) & kContentUnreloadable))
        return;
    TContentRequest request{};
    request.fURL = FixedString_NewFS(TContent_URL(content));
    if (!request.fURL)
        return;
    request.fFlags = kReloadFull;
    request.fMethod = content->fSpec->fMethod;
    if (content->fSpec->fBody) {
        request.fBody = String_NewTS(content->fSpec->fBody);
        request.fBodyLength = content->fSpec->fBodyLength;
        // A null body ends the reload here; the request is not sent without it.
        if (!request.fBody) {
            TContentRequest_Clear(&request);
            return;
        }
    }
    (void)TBrowserPane_LoadRequest(pane, nullptr, &request);
    TContentRequest_Clear(&request);
}

}  // namespace tova2
