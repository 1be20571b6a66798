// PDF glue library: the outline list, built once per document by a kit task, and its cursor.
#include "docjoin/doc_join_private.h"

// Declared ahead because LoaderTask, inside the unnamed namespace, calls it before its definition
// further down.
static void ClearItems(CDocJoinOutlineList* list);

namespace {

constexpr int32_t kMaxOutlineItems = 65536;

// The memory comes raw from the allocator, so the fields are filled by hand. Linking the item into
// the list is left to the caller, and a failed allocation gives null.
CDocJoinOutlineItem* NewItem(CDocJoinOutlineList* list, int32_t depth) {
    auto* item = static_cast<CDocJoinOutlineItem*>(TPDFStub_MemoryAllocate(sizeof(CDocJoinOutlineItem)));
    if (item != nullptr) {
        item->fOwner = list->fContext;
        item->fTitle = nullptr;
        item->fDepth = depth;
        item->fNext = nullptr;
    }
    return item;
}

// The entry after pos in pre-order, keeping the depth; null when the walk is
// over. The climb ends when the depth goes below the top, so a damaged outline
// whose entries lead back into themselves cannot hold the walk.
pdf_obj* OutlineStep(fz_context* ctx, pdf_obj* pos, int32_t* depth) {
    // Children come before siblings. With entries A (child A1) and B, a step from A gives A1 at
    // depth 1. A1 has no Next, so the depth drops to 0, the climb reaches A, and its Next gives B
    // at depth 0.
    if (pdf_obj* first = pdf_dict_get(ctx, pos, PDF_NAME(First)); pdf_is_dict(ctx, first)) {
        ++*depth;
        return first;
    }
    for (;;) {
        if (pdf_obj* next = pdf_dict_get(ctx, pos, PDF_NAME(Next)); pdf_is_dict(ctx, next)) {
            return next;
        }
        if (--*depth < 0) {
            return nullptr;
        }
        pos = pdf_dict_get(ctx, pos, PDF_NAME(Parent));
        if (!pdf_is_dict(ctx, pos)) {
            return nullptr;
        }
    }
}

// One pre-order step: -1 done, 0 the walk is over, -2 a new item follows, -6 out of memory.
int32_t Advance(fz_context* ctx, CDocJoinOutlineList* list) {
    if (list->fCurrent == nullptr) {
        return -1;
    }
    // OutlineStep changes fDepth in place while fPosition moves only afterwards. If a lookup
    // throws midway the two no longer match, so an interrupted walk cannot simply go on from here.
    pdf_obj* pos = OutlineStep(ctx, list->fPosition, &list->fDepth);
    if (pos == nullptr) {
        return 0;
    }
    list->fPosition = pos;
    CDocJoinOutlineItem* item = NewItem(list, list->fDepth);
    if (item == nullptr) {
        return -6;
    }
    // fLast is set whenever fCurrent is, so it needs no check of its own once the test at the top
    // has passed.
    list->fLast->fNext = item;
    list->fLast = list->fCurrent = item;
    return -2;
}

void ReadTitle(fz_context* ctx, CDocJoinOutlineList* list) {
    const char* title = pdf_dict_get_text_string(ctx, list->fPosition, PDF_NAME(Title));
    if (pdf_dict_get(ctx, list->fPosition, PDF_NAME(Title)) != nullptr) {
        // The item owns this converted string until ClearItems frees it. An entry without a Title
        // keeps fTitle null.
        list->fCurrent->fTitle = DocJoin_NewCountedUTF16FromUTF8(title);
    }
}

KitStatus LoaderTask(KitContext* kit, KitTask* task) {
    auto* list = static_cast<CDocJoinOutlineList*>(task->fUser);
    CDocJoinDoc* doc = list->fHandle->fDoc;
    fz_context* ctx = kit->fFz;
    bool later = false;
    fz_try(ctx) {
        pdf_obj* outlines = pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc->fPdf), PDF_NAME(Root)), PDF_NAME(Outlines));
        if (pdf_is_dict(ctx, outlines)) {
            int32_t step = -2;
            if (list->fFirst == nullptr) {
                list->fPosition = pdf_dict_get(ctx, outlines, PDF_NAME(First));
                list->fDepth = 0;
                // An outline dictionary with no usable First entry is an empty list, not a
                // failure: step 0 skips the loop and still ends as ready.
                if (!pdf_is_dict(ctx, list->fPosition)) {
                    step = 0;
                } else if (CDocJoinOutlineItem* item = NewItem(list, 0)) {
                    list->fFirst = list->fLast = list->fCurrent = item;
                } else {
                    step = 1;  // the first item could not be made: not ready
                }
            }
            // A damaged outline may link back into itself: the walk stops at a bound.
            for (int32_t items = 0; step == -2 && items < kMaxOutlineItems; items++) {
                ReadTitle(ctx, list);
                step = Advance(ctx, list);
            }
            // An outline with no entries (0) and a walk cut at the bound (still -2) both count as
            // ready.
            if (step != 1) {
                // Set before the event goes out, so that a host asking in response to it already
                // finds the list ready.
                list->fReady = 1;
                if (!doc->fLocalFile) {
                    TDocJoinWord record[2] = {TOVA_PDF_SIDEEFFECT_OUTLINESREADY, 0};
                    DocJoin_SendSideEffect(list->fHandle, record);
                }
            }
        }
    }
    fz_catch(ctx) {
        later = Kit_CaughtTryLater(ctx);
    }
    if (later) {
        // The walk starts again from the first entry once the bytes are here.
        ClearItems(list);
        // The event has to be in place before KIT_WAIT is returned, as it names what the task
        // waits for.
        task->fWaitOn = &kit->fDataEvent;
        return KIT_WAIT;
    }
    return KIT_DONE;
}

// Finds an entry by its zero-based place in the same pre-order the loader uses, so positions match
// the list's items. With A (child A1) and B, position 2 steps to A1 and then to B. A position past
// the end gives null.
pdf_obj* EntryAt(fz_context* ctx, pdf_document* pdf, int32_t position) {
    pdf_obj* outlines = pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root)), PDF_NAME(Outlines));
    pdf_obj* pos = pdf_dict_get(ctx, outlines, PDF_NAME(First));
    int32_t depth = 0;
    for (int32_t i = 0; i < position && i < kMaxOutlineItems && pdf_is_dict(ctx, pos); i++) {
        pos = OutlineStep(ctx, pos, &depth);
    }
    return pdf_is_dict(ctx, pos) ? pos : nullptr;
}

// Takes over uri and frees it whether queueing succeeds or throws; a null uri queues nothing.
// Errors go on to the caller, which has its own cleanup to do.
void QueueTarget(fz_context* ctx, CDocJoinView* view, char* uri) {
    fz_try(ctx) {
        if (uri != nullptr) {
            KitPageView_QueueURI(view->m_pageView, uri);
        }
    }
    fz_always(ctx) {
        fz_free(ctx, uri);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

// An action and then the actions its /Next names (one, or an array of them,
// each with its own), in that order. A damaged chain may lead back into
// itself: an action already on the way there is not run again; one naming
// the same actions many times over is cut at a bound.
constexpr int32_t kMaxChainedActions = 64;

void QueueAction(fz_context* ctx, CDocJoinDoc* doc, CDocJoinView* view, pdf_obj* action, int32_t* left) {
    // Marking must stay the last test: the earlier ones return with no mark to undo, and an action
    // found already marked belongs to an outer call, which will unmark it.
    if (*left <= 0 || !pdf_is_dict(ctx, action) || pdf_mark_obj(ctx, action)) {
        return;
    }
    // The budget is shared by the whole tree of calls through the pointer. An action naming 100
    // plain actions leaves 63 after itself, so 63 of them run and the loop stops.
    --*left;
    fz_try(ctx) {
        QueueTarget(ctx, view, pdf_parse_link_action(ctx, doc->fPdf, action, KitPageView_CurrentPage(view->m_pageView)));
        pdf_obj* next = pdf_dict_get(ctx, action, PDF_NAME(Next));
        // A Next that is not an array counts as one action. A missing one goes the same way and is
        // turned back by the dictionary test in the nested call.
        int32_t count = pdf_is_array(ctx, next) ? pdf_array_len(ctx, next) : 1;
        for (int32_t i = 0; i < count && *left > 0; i++) {
            QueueAction(ctx, doc, view, pdf_is_array(ctx, next) ? pdf_array_get(ctx, next, i) : next, left);
        }
    }
    fz_always(ctx) {
        // Unmarking on the error path too keeps marks limited to the chain now being followed. The
        // same action may therefore run again from another branch, within the budget.
        pdf_unmark_obj(ctx, action);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

}  // namespace

void CDocJoinOutline_Clear(CDocJoinOutlineList* list) {
    // The task works on this list, so it is stopped before its own memory and the items are freed.
    // Resetting fLoader lets a later request start a new load.
    if (list->fLoader != nullptr) {
        Kit_TaskStop(list->fContext, list->fLoader);
        TPDFStub_MemoryFree(list->fLoader);
        list->fLoader = nullptr;
    }
    ClearItems(list);
}

static void ClearItems(CDocJoinOutlineList* list) {
    for (CDocJoinOutlineItem* item = list->fFirst; item != nullptr;) {
        // The link is read before the item holding it is freed.
        CDocJoinOutlineItem* next = item->fNext;
        if (item->fTitle != nullptr) {
            TPDFStub_CountedStringFree(item->fTitle);
        }
        TPDFStub_MemoryFree(item);
        item = next;
    }
    // Back to the state LoaderTask takes as a fresh start. Cursors hold plain pointers to the
    // items, so none may be used across this call without a new First.
    list->fCurrent = list->fFirst = list->fLast = nullptr;
    list->fDepth = 0;
    list->fPosition = nullptr;
    list->fReady = 0;
}

extern "C" {

int32_t TDocJoin_MakeReadyForOutlines(TDocJoin* h) {
    if ((h->fFlags & TDOCJOIN_FLAG_LIVE) == 0) {
        return -1;
    }
    CDocJoinView_ReopenIfNeeded(h->fView);
    CDocJoinOutlineList* list = &h->fDoc->fOutline;
    // fLoader stays set after the task has finished, so repeated calls succeed without starting a
    // second load.
    if (list->fLoader != nullptr) {
        return 0;
    }
    if (h->fDoc->fPdf == nullptr) {
        return -1;
    }
    auto* task = static_cast<KitTask*>(TPDFStub_MemoryAllocate(sizeof(KitTask)));
    if (task == nullptr) {
        return -1;
    }
    TPDFStub_MemSet(task, 0, sizeof(KitTask));
    task->fRun = LoaderTask;
    task->fUser = list;
    // Stored before the start, so the list already knows its task when the task can first run.
    list->fLoader = task;
    Kit_TaskStart(list->fContext, task);
    return 0;
}

// The answer goes to out, and the return value is 0 either way. A document without outlines counts
// as ready, since the loader does not set fReady for it.
int32_t TDocJoin_IsReadyForOutlines(TDocJoin* h, int32_t* out) {
    CDocJoinView_ReopenIfNeeded(h->fView);
    *out = h->fDoc->fOutline.fReady || !h->fDoc->fHasOutlines ? 1 : 0;
    return 0;
}

// Walks the PDF itself rather than the loaded list, so it does not depend on the loader. A
// position past the end, or an entry with neither action nor destination, queues nothing and still
// returns 0.
int32_t TDocJoin_ActivateOutline(TDocJoin* h, int32_t position) {
    CDocJoinView_ReopenIfNeeded(h->fView);
    if ((h->fFlags & TDOCJOIN_FLAG_LIVE) == 0) {
        return -1;
    }
    CDocJoinView* view = h->fView;
    CDocJoinView_ResetMissingData(view);
    CDocJoinDoc* doc = h->fDoc;
    if (view->m_pageView == nullptr || doc->fPdf == nullptr) {
        return -1;
    }
    fz_context* ctx = doc->fContext->fFz;
    int32_t result = 0;
    fz_try(ctx) {
        pdf_obj* entry = EntryAt(ctx, doc->fPdf, position);
        if (entry != nullptr) {
            pdf_obj* action = pdf_dict_get(ctx, entry, PDF_NAME(A));
            // An action wins over a destination when an entry has both.
            if (action != nullptr) {
                int32_t left = kMaxChainedActions;
                QueueAction(ctx, doc, view, action, &left);
            } else if (pdf_obj* dest = pdf_dict_get(ctx, entry, PDF_NAME(Dest))) {
                QueueTarget(ctx, view, pdf_parse_link_dest(ctx, doc->fPdf, dest));
            }
        }
    }
    fz_catch(ctx) {
        // The error ends here as -1. Targets queued before it are not taken back.
        result = -1;
    }
    return result;
}

TPDFOutlineTraverseX* TPDFOutlineTraverseX_Initialize(TPDFOutlineTraverseX* t, TDocJoin* h) {
    t->fHandle = h;
    // With no current item, Next returns 0 until First has found one.
    t->fFirst = t->fCurrent = nullptr;
    t->fDepth = 0;
    return t;
}

// Frees nothing, because the items belong to the document's list. Clearing the handle makes a
// second call trip the assertion.
TPDFOutlineTraverseX* TPDFOutlineTraverseX_Finalize(TPDFOutlineTraverseX* t) {
    DOCJOIN_ASSERT(t->fHandle != nullptr);
    t->fHandle = nullptr;
    return t;
}

// Works on whatever items the list holds at this moment, without checking fReady. On an empty list
// it returns 0 and leaves the cursor as it was.
int32_t TPDFOutlineTraverseX_First(TPDFOutlineTraverseX* t) {
    CDocJoinOutlineItem* first = t->fHandle->fDoc->fOutline.fFirst;
    if (first == nullptr) {
        return 0;
    }
    t->fFirst = t->fCurrent = first;
    t->fDepth = first->fDepth;
    return 1;
}

int32_t TPDFOutlineTraverseX_Next(TPDFOutlineTraverseX* t) {
    if (t->fCurrent != nullptr) {
        t->fCurrent = static_cast<CDocJoinOutlineItem*>(t->fCurrent)->fNext;
    }
    // Past the last item the cursor stays null, so further calls keep returning 0, while fDepth
    // keeps the depth of the last item.
    if (t->fCurrent == nullptr) {
        return 0;
    }
    t->fDepth = static_cast<CDocJoinOutlineItem*>(t->fCurrent)->fDepth;
    return 1;
}

// Hands out a duplicate, not the list's own string. A cursor with no current item and an item with
// no title both pass null to the duplicating call.
int32_t TPDFOutlineTraverseX_MakeTitleString(TPDFOutlineTraverseX* t, void** out) {
    auto* item = static_cast<CDocJoinOutlineItem*>(t->fCurrent);
    *out = TPDFStub_CountedStringDup(item != nullptr ? item->fTitle : nullptr);
    return 0;
}

// Describes the current item only after First or Next has returned 1.
int32_t TPDFOutlineTraverseX_Depth(TPDFOutlineTraverseX* t) {
    return t->fDepth;
}

}  // extern "C"
