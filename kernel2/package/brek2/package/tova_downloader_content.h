// The download user content: a user content of kind 1000 through which the
// operator package and the animation glue recognise the contents the
// operator fetches for itself. It stands on the network's multi-contents,
// which the browser core does not take yet: a library of its own until it
// does.
#pragma once

#include "package/brek2/package/tova_downloader_state.h"
#include "tova/libinet/content/tova_multicontent.h"

namespace tova2 {

// Request flags the content-for-request procedure reads.
inline constexpr uint32_t TOVA_BREK2_REQUEST_DOWNLOAD = 0x4000;
inline constexpr uint32_t TOVA_BREK2_REQUEST_MODE_ONE = 0x200000;

struct TBrek2DownloadContent;

struct TBrek2DownloadContentClass {
    TMultiContentClass fBase;
    // The user content's own lookup and finalisation, passed on to.
    int32_t (*fBaseOpen)(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec);
    void (*fBaseFinalize)(TMultiContent* multi);
    int32_t (*fAccept)(TBrek2DownloadContent* content, void** out);
};

struct TBrek2DownloadContent {
    TUserContent fBase;
    TBrek2DownloadContentState fState;  // mode word and flags byte
    void* fExtra;                        // freed with the content, nil none
};

// The user content's class over the browser's parts, then kind 1000 with
// this content's procedures.
void TBrek2DownloadContent_Initialize(TBrek2DownloadContentClass* cls, TContentHub* hub, TTree* tree,
                                      TMultiContentChannel* channel);
void TBrek2DownloadContent_FinalizeWrap(TBrek2DownloadContentClass* cls);
// One reference (TUserContent_Close releases it) in mode 1 or 2; nil without memory.
[[nodiscard]] TBrek2DownloadContent* TBrek2DownloadContent_New(TBrek2DownloadContentClass* cls, int32_t mode);

// The class's open: -5 for a request that is not this content's, -1 for a
// URL no channel serves, -6 out of memory; else an item's load or a new one.
int32_t TBrek2DownloadContent_ContentFor(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec);
// 0 (out none) when the flags byte has bit 0, else -8.
int32_t TBrek2DownloadContent_Accept(TBrek2DownloadContent* content, void** out);
void TBrek2DownloadContent_Finalize(TMultiContent* multi);
int32_t TBrek2DownloadContent_Mode(const TMultiContent* multi);

}  // namespace tova2
