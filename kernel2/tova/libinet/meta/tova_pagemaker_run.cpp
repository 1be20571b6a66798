// The generic page-maker run: a maker's procedures tied to the window it
// builds the page into, started, stepped, restarted, aborted and ended.
#include "tova/libinet/meta/tova_meta.h"

#include "tova/libwww/netdoc/tova_netdoc.h"

namespace tova2 {

// Carries one run through its life by calling the maker's procedures and skipping those that are
// nil. Starting copies the window's layout and the owner's base into the run before it calls the
// start procedure. Ending calls the finish procedure and forgets the table, after which a progress
// step answers 1 and a restart does nothing.
void PageMakerRun_Clear(TPageMakerRun* run) { *run = TPageMakerRun{}; }

int32_t PageMakerRun_Start(TPageMakerRun* run, const TPageMakerRunProcs* procs, TNetDoc* argument,
                           TPageMakerRunOwner* owner)
{
    run->fProcs = procs;
    run->fArgument = argument;
    run->fArgumentFlags = argument ? &argument->fFlag : nullptr;
    run->fOwner = owner;
    TPageMakerRunWindow* window = owner ? owner->fWindow : nullptr;
    if (window) {
        run->fLayoutPosition[0] = window->fLayoutPosition[0];
        run->fLayoutPosition[1] = window->fLayoutPosition[1];
        run->fLayoutState = window->fLayoutState;
        window->fMakerArgument = argument;
    }
    run->fBase = owner ? owner->fBase : tova_handle_nil;
    return procs && procs->fStart ? procs->fStart(run) : 0;
}

void PageMakerRun_End(TPageMakerRun* run, int32_t reason)
{
    const TPageMakerRunProcs* procs = run->fProcs;
    if (procs && procs->fFinish) procs->fFinish(run, reason);
    run->fProcs = nullptr;
}

int32_t PageMakerRun_Restart(TPageMakerRun* run)
{
    const TPageMakerRunProcs* procs = run->fProcs;
    if (!procs) return 0;
    TNetDoc* argument = run->fArgument;
    TPageMakerRunOwner* owner = run->fOwner;
    // Ending forgets the procedures, so they are held in a local first. The layout state is zeroed
    // after the finish procedure has run and before the start copies it into the run.
    PageMakerRun_End(run, TOVA_PAGEMAKER_RUN_RESTART);
    if (owner && owner->fWindow) owner->fWindow->fLayoutState = 0;
    return PageMakerRun_Start(run, procs, argument, owner);
}

int32_t PageMakerRun_Progress(TPageMakerRun* run)
{
    const TPageMakerRunProcs* procs = run->fProcs;
    if (!procs || !procs->fProgress) return 1;
    const int32_t result = procs->fProgress(run);
    // The flag word is read after the step, so an end that arrives during the step counts: with
    // both bits set a result of 0 becomes 3, while a result of 1 stays 1.
    const bool ended = run->fArgumentFlags && (*run->fArgumentFlags & TOVA_NETDOC_STATE) == TOVA_NETDOC_STATE;
    if (!(result & 1) && ended) return TOVA_PAGEMAKER_RUN_ENDED;
    return result;
}

void PageMakerRun_Abort(TPageMakerRun* run)
{
    if (run->fProcs && run->fProcs->fAbort) run->fProcs->fAbort(run);
}

}  // namespace tova2
