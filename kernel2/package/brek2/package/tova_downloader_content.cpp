// The download user content's procedures.
#include "package/brek2/package/tova_downloader_content.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Layers a download content class over the user content class: Initialize lets the base fill the
// class, saves the open and finalize procedures found there and puts its own in front. New makes a
// content of that class and registers its state, so the class must be initialized first. A request
// enters through ContentFor, which filters it by its flags, tries the saved lookup and may then
// open a new spec at the hub. Finalize takes the registration back before the base tears the
// content down.
TBrek2DownloadContent* Self(TMultiContent* multi) { return reinterpret_cast<TBrek2DownloadContent*>(multi); }

// The cast relies on fBase being the first member, and holds only for a content whose class is a
// TBrek2DownloadContentClass.
const TBrek2DownloadContentClass* ClassOf(const TMultiContent* multi)
{
    return reinterpret_cast<const TBrek2DownloadContentClass*>(multi->fClass);
}

}  // namespace

void TBrek2DownloadContent_Initialize(TBrek2DownloadContentClass* cls, TContentHub* hub, TTree* tree,
                                      TMultiContentChannel* channel)
{
    *cls = TBrek2DownloadContentClass{};
    UserContent_Initialize(&cls->fBase, hub, tree, channel);
    cls->fBase.fKind = TOVA_BREK2_DOWNLOAD_CONTENT_KIND;
    // Both pointers are saved before they are replaced; saved afterwards, ContentFor and Finalize
    // would call themselves without end.
    cls->fBaseOpen = cls->fBase.fOpen;
    cls->fBaseFinalize = cls->fBase.fFinalize;
    cls->fBase.fOpen = TBrek2DownloadContent_ContentFor;
    cls->fBase.fFinalize = TBrek2DownloadContent_Finalize;
    cls->fAccept = TBrek2DownloadContent_Accept;
}

void TBrek2DownloadContent_FinalizeWrap(TBrek2DownloadContentClass* cls) { UserContent_Finalize(&cls->fBase); }

TBrek2DownloadContent* TBrek2DownloadContent_New(TBrek2DownloadContentClass* cls, int32_t mode)
{
    auto* self =
        static_cast<TBrek2DownloadContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrek2DownloadContent))));
    if (!self)
        return nullptr;
    // Nothing is registered yet at this point, so a failed init has only the block to give back.
    if (!TMultiContent_Init(&self->fBase.fBase, &cls->fBase)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    self->fBase.fRootItem = tova_pix_nil;
    self->fState.fMode = mode;
    TBrek2ContentState_Register(&self->fState.fHead, &self->fBase.fBase, TOVA_BREK2_DOWNLOAD_CONTENT_KIND);
    return self;
}

int32_t TBrek2DownloadContent_ContentFor(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec)
{
    *out_spec = nullptr;
    const TBrek2DownloadContentState& state = Self(multi)->fState;
    const bool modeOne = request && (request->fFlags & TOVA_BREK2_REQUEST_MODE_ONE);
    // Flags 0x4000 pass in both modes, 0x204000 only in mode 1, and 0x200000 alone in neither. A
    // nil request skips this filter.
    if (request && (!(request->fFlags & TOVA_BREK2_REQUEST_DOWNLOAD) || (modeOne && state.fMode != 1)))
        return TOVA_E_NOTFOUND;
    // Any result but "not found" is final, errors included; only a miss may go on to a new load.
    const int32_t found = ClassOf(multi)->fBaseOpen(multi, request, out_spec);
    if (found != TOVA_E_NOTFOUND)
        return found;
    // Here only the content's own items may answer. In mode 1, flags 0x204000 end with -5 after a
    // miss, while 0x4000 goes on to the hub.
    if ((state.fFlags & 0x2) || (state.fMode == 1 && modeOne))
        return TOVA_E_NOTFOUND;
    TContentHub* hub = multi->fClass->fHub;
    if (!request || !TContentHub_ChannelByScheme(hub, request->fURL, -1))
        return TOVA_E_GENERIC;
    // Every failure of the hub is reported as out of memory, whatever code it gave.
    return TContentHub_OpenSpec(hub, request, out_spec) == TOVA_E_OK ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TBrek2DownloadContent_Accept(TBrek2DownloadContent* content, void** out)
{
    *out = nullptr;
    return (content->fState.fFlags & 0x1) ? TOVA_E_OK : TOVA_E_INVAL;
}

void TBrek2DownloadContent_Finalize(TMultiContent* multi)
{
    TBrek2DownloadContent* self = Self(multi);
    if (self->fExtra)
        tova_std_memory_free(self->fExtra);
    self->fExtra = nullptr;
    // The state lies inside the content, so it is unregistered before the base finalizer gets the
    // content.
    TBrek2ContentState_Unregister(&self->fState.fHead);
    const TBrek2DownloadContentClass* cls = ClassOf(multi);
    if (cls->fBaseFinalize)
        cls->fBaseFinalize(multi);
    else
        TMultiContent_Finalize(multi);
}

int32_t TBrek2DownloadContent_Mode(const TMultiContent* multi)
{
    return reinterpret_cast<const TBrek2DownloadContent*>(multi)->fState.fMode;
}

}  // namespace tova2
