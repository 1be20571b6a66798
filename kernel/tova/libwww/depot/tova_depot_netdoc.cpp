// Page depot: the chain of a pane's net documents.
#include "tova/libwww/depot/tova_depot_netdoc.h"

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

// The pane learns that its documents will grow no further.
void MarkStopped(TNetDocChain* holder) { TBrowserPane_ChangeFlags(holder->fPane, TOVA_PANE_DOCUMENTS_STOPPED, 0); }

}  // namespace

void TNetDocChain_Finalize(TNetDocChain*) {}

tova_bool TNetDocChain_Start(TNetDocChain* holder, TContent* content, const TContentHandler* handler)
{
    TNetDoc* previous = holder->fCurrent;
    TNetDoc* doc = nullptr;
    if (previous == nullptr) {
        // A fresh chain: what its pane learnt of the chain before is past.
        TBrowserPane_ChangeFlags(holder->fPane, 0, TOVA_PANE_DOCUMENTS_STOPPED);
        doc = &holder->fFirst;
        doc->fFlag = 0;
        TNetDoc_Construct(doc, holder->fClassRef, nullptr);
        doc->fFlag |= TOVA_NETDOC_USED;
    } else {
        doc = TNetDoc_New(holder->fClassRef, previous);
        if (doc == nullptr)
            return tova_false;
    }
    doc->fHolder = holder;
    holder->fCurrent = doc;
    if (TNetDoc_Initialize(doc, content, handler))
        return tova_true;
    holder->fCurrent = previous;
    return tova_false;
}

uint32_t TNetDocChain_Step(TNetDocChain* holder, int32_t* io_wake)
{
    if (holder->fCurrent == nullptr)
        return TOVA_NETDOC_STATE_DONE;
    uint32_t state = TOVA_NETDOC_STATE_MASK;
    bool awaiting = false;
    for (TNetDoc* doc = &holder->fFirst; doc; doc = doc->fNext) {
        const uint32_t one = TNetDoc_Progress(doc, io_wake);
        // A document waiting for its data holds the chain as one with more to do
        // would, but asks for no step before that data comes.
        awaiting = awaiting || one == TOVA_NETDOC_STATE_WAITING;
        state &= one == TOVA_NETDOC_STATE_WAITING ? uint32_t(TOVA_NETDOC_STATE_FAILED) : one;
        TNetDoc_PruneDetached(doc);
    }
    return awaiting && (state & TOVA_NETDOC_STATE_DONE) ? uint32_t(TOVA_NETDOC_STATE_WAITING) : state;
}

void TNetDocChain_Stop(TNetDocChain* holder)
{
    MarkStopped(holder);
    if (holder->fCurrent == nullptr)
        return;
    for (TNetDoc* doc = &holder->fFirst; doc; doc = doc->fNext)
        TNetDoc_Stop(doc);
}

namespace {

void ReleaseChained(TNetDocChain* holder)
{
    while (TNetDoc* doc = holder->fFirst.fNext) {
        TNetDoc_Tidy(doc);
        TNetDoc_Release(doc);
    }
}

}  // namespace

void TNetDocChain_End(TNetDocChain* holder)
{
    MarkStopped(holder);
    if (holder->fCurrent == nullptr)
        return;
    ReleaseChained(holder);
    TNetDoc_Tidy(&holder->fFirst);
    TNetDoc_ReleaseFirst(&holder->fFirst);
    holder->fCurrent = nullptr;
}

void TNetDocChain_Rewind(TNetDocChain* holder)
{
    MarkStopped(holder);
    if (holder->fCurrent == nullptr)
        return;
    ReleaseChained(holder);
    holder->fCurrent = &holder->fFirst;
    TNetDoc_PrepareRestart(&holder->fFirst);
}

tova_bool TNetDocChain_Restart(TNetDocChain* holder, tova_bool keep_charset)
{
    return TNetDoc_Restart(&holder->fFirst, keep_charset);
}

void TNetDocChain_InitParser(TNetDocChain* holder, const TCharSetState* state)
{
    TNetDoc_SetCharSet(&holder->fFirst, state);
}
