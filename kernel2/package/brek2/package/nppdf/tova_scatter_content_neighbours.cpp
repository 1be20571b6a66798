// The cache's network neighbours over the browser's content stand-in.
#include "tova_scatter_content_neighbours.h"

#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace tova2 {

namespace {

// The out pointer is set to nil before the refusal, so a caller that looks at it without checking
// the code finds no content to release.
int32_t RefuseOpen(TBrowser*, TFixedString, const char*, TString, TContent** out)
{
    *out = nullptr;
    return TOVA_E_NOTSUPPORTED;
}

void NoProgress(TBrowserPane*, TContent*, int32_t) {}

// Accepts nil and leaves the flags of a finished content as they are. For a running one both bits
// go on in a single change, and TScatterNet_State, which returns the same flag word, shows them
// afterwards.
void AbortContent(TContent* content)
{
    if (!content || TContent_CheckDone(content)) return;
    TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_ABORTED | TOVA_SPEC_DONE, tova_true);
}

// The network's duplicate: a content of the cache's own over the same response.
TContent* DuplicateContent(TContent* content) { return TBrowserContent_Duplicate(content); }

}  // namespace

// The initialisers are positional and follow the field order of TScatterContentNet: open,
// progress, abort, duplicate, release.
const TScatterContentNet kTova2ScatterContentNetDefault{RefuseOpen, NoProgress, AbortContent, DuplicateContent,
                                                        TContent_Release};
// Points at a whole table, so replacing one procedure means installing a table with all five,
// which must live as long as it is in force.
const TScatterContentNet* gTova2ScatterContentNet = &kTova2ScatterContentNetDefault;

int32_t TScatterNet_StatusCode(const TContent* content) { return TContent_StatusCode(content); }
tova_bool TScatterNet_IsDone(const TContent* content) { return TContent_CheckDone(content); }
tova_bool TScatterNet_HasNetworkError(const TContent* content) { return TContent_ErrorCode(content) != 0; }
uint32_t TScatterNet_State(const TContent* content) { return content->fSpec->fFlags; }
int32_t TScatterNet_CurrentLength(const TContent* content) { return TContent_CurrentLength(content); }
int32_t TScatterNet_ContentLength(const TContent* content) { return TContent_ContentLength(content); }
tova_vhandle TScatterNet_Data(const TContent* content) { return TContent_Content(content); }
tova_bool TScatterNet_IsRedirected(const TContent* content) { return content->fSpec->fRedirectCount > 0; }
TFixedString TScatterNet_FinalURL(const TContent* content) { return TContent_URL(content); }

}  // namespace tova2
