// MIME generator framework: the three objects, progress and the iterate step.
#include "package/tova/package/mime/tova_mime_gen.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

namespace {

// Creates a generator with its two helpers, binds a message and a stream to it, and drives the
// output step by step. TMIMEGenerator_Progress locks the three handles, publishes their raw
// pointers for the length of the step, measures the room in the stream and calls the run hook of
// the class. TMIMEReciter_Iterate offers the tree walk: it alternates between reciting the current
// part and writing the boundary line that goes before a move, and keeps its place in the reciter
// record. A piece that fails leaves mode and position unchanged, so the next call tries it again.
constexpr int32_t kMaxRoom = 2147483647;

tova_handle NewZeroed(int32_t size) { return tova_std_handle_zeroalloc(size); }

}  // namespace

TMIMEGenerator TMIMEGenerator_New(const TMIMEGeneratorClass* cls)
{
    const TMIMEGenerator h = NewZeroed(cls->fInstanceSize);
    if (!h) return tova_handle_nil;
    auto* g = static_cast<TMIMEGeneratorRecord*>(tova_std_handle_lock(h));
    g->fClass = cls;
    // The record starts zeroed apart from fClass, so the initializer must fill in both helper
    // classes; with either one missing, creation fails.
    bool ok = cls->fInitialize == nullptr || cls->fInitialize(g);
    if (ok && g->fScriptorClass && g->fReciterClass) {
        g->fScriptor = NewZeroed(g->fScriptorClass->fInstanceSize);
        g->fReciter = g->fScriptor ? NewZeroed(g->fReciterClass->fInstanceSize) : tova_handle_nil;
        ok = g->fReciter != tova_handle_nil;
        if (ok) {
            auto* s = static_cast<TMIMEScriptorRecord*>(tova_std_handle_lock(g->fScriptor));
            s->fClass = g->fScriptorClass;
            ok = s->fClass->fInitialize == nullptr || s->fClass->fInitialize(s);
            tova_std_handle_unlock(g->fScriptor);
            auto* r = static_cast<TMIMEReciterRecord*>(tova_std_handle_lock(g->fReciter));
            r->fClass = g->fReciterClass;
            r->fGenerator = h;
            r->fMode = TOVA_MIME_RECITER_MODE_ITERATE;
            r->fNextMove = 1;
            r->fState = 0;
            tova_std_handle_unlock(g->fReciter);
        }
    } else {
        ok = false;
    }
    tova_std_handle_unlock(h);
    if (!ok) {
        // Delete also takes down a half-built generator: a scriptor that has no class yet skips
        // its finalizer, but a finalizer does run after its own initializer returned false and
        // must cope with that.
        TMIMEGenerator_Delete(h);
        return tova_handle_nil;
    }
    return h;
}

// The message and the stream are not freed here. The generator's own finalizer runs last, when
// both helpers are gone, so it must not reach for them.
void TMIMEGenerator_Delete(TMIMEGenerator self)
{
    if (!self) return;
    auto* g = static_cast<TMIMEGeneratorRecord*>(tova_std_handle_lock(self));
    if (g->fScriptor) {
        auto* s = static_cast<TMIMEScriptorRecord*>(tova_std_handle_lock(g->fScriptor));
        if (s->fClass && s->fClass->fFinalize) s->fClass->fFinalize(s);
        tova_std_handle_unlock(g->fScriptor);
        tova_std_handle_free(g->fScriptor);
    }
    if (g->fReciter) tova_std_handle_free(g->fReciter);
    if (g->fClass->fFinalize) g->fClass->fFinalize(g);
    tova_std_handle_unlock(self);
    tova_std_handle_free(self);
}

tova_bool TMIMEGenerator_SetMIMEData(TMIMEGenerator self, TMIMEData data)
{
    auto* g = static_cast<TMIMEGeneratorRecord*>(tova_std_handle_lock(self));
    auto* r = static_cast<TMIMEReciterRecord*>(tova_std_handle_lock(g->fReciter));
    // Once a message is set it stays; a later call changes nothing and returns false.
    const bool set = !r->fData;
    if (set) r->fData = data;
    tova_std_handle_unlock(g->fReciter);
    tova_std_handle_unlock(self);
    return set ? tova_true : tova_false;
}

tova_bool TMIMEGenerator_SetStream(TMIMEGenerator self, THStream out)
{
    auto* g = static_cast<TMIMEGeneratorRecord*>(tova_std_handle_lock(self));
    auto* s = static_cast<TMIMEScriptorRecord*>(tova_std_handle_lock(g->fScriptor));
    s->fOut = out;
    tova_std_handle_unlock(g->fScriptor);
    tova_std_handle_unlock(self);
    return tova_true;
}

int32_t TMIMEGenerator_Progress(TMIMEGenerator self)
{
    auto* g = static_cast<TMIMEGeneratorRecord*>(tova_std_handle_lock(self));
    g->fScriptorPtr = static_cast<TMIMEScriptorRecord*>(tova_std_handle_lock(g->fScriptor));
    g->fReciterPtr = static_cast<TMIMEReciterRecord*>(tova_std_handle_lock(g->fReciter));
    g->fReciterPtr->fGeneratorPtr = g;
    TMIMEScriptorRecord* s = g->fScriptorPtr;
    int32_t result = 0;
    s->fRoom = kMaxRoom;
    // Room is measured anew on each step, by locking the write buffer and giving it back with 0
    // bytes written. A stream error or less than one free byte ends the step with -2 before the
    // class runs.
    if (s->fOut) {
        void* ptr = nullptr;
        int32_t free = 0;
        tova_bool final = tova_false;
        if (THStream_LockWriteBuf(s->fOut, &ptr, &free, &final) == THSTREAM_ERROR) free = 0;
        else THStream_UnlockWriteBuf(s->fOut, ptr, 0, tova_false);
        s->fRoom = free;
        if (free < 1) result = -2;
    }
    if (result == 0) result = g->fClass->fRun ? g->fClass->fRun(g) : -1;
    // The raw pointers hold only while the handles are locked, since an unlocked handle may move
    // its record.
    g->fReciterPtr->fGeneratorPtr = nullptr;
    tova_std_handle_unlock(g->fReciter);
    tova_std_handle_unlock(g->fScriptor);
    g->fReciterPtr = nullptr;
    g->fScriptorPtr = nullptr;
    tova_std_handle_unlock(self);
    return result;
}

namespace {

tova_bool PartHasBody(const TMIMEIterator* it) { return TMIMETree_PartBody(it->fTree, it->fCurrent) ? 1 : 0; }

}  // namespace

int32_t TMIMEReciter_Iterate(TMIMEReciterRecord* self)
{
    TMIMEIterator* it = &self->fIterator;
    switch (self->fMode) {
    case TOVA_MIME_RECITER_MODE_ITERATE: {
        if (self->fSkipPartStep) {
            self->fSkipPartStep = tova_false;
        } else {
            const int32_t r = self->fClass->fPartStep(self);
            if (r != 0 || self->fState == 7) return r;
        }
        // RelPart looks ahead without moving; the iterator itself moves after the boundary line
        // has been written.
        if (self->fNextMove == 1 && TMIMEIterator_RelPart(it, TOVA_MIMEREL_FIRST_CHILD)) {
            self->fMode = TOVA_MIME_RECITER_MODE_ENTER;
            return 0;
        }
        self->fNextMove = 3;
        if (TMIMEIterator_RelPart(it, TOVA_MIMEREL_NEXT)) self->fMode = TOVA_MIME_RECITER_MODE_NEXT;
        else if (TMIMEIterator_RelPart(it, TOVA_MIMEREL_PARENT)) self->fMode = TOVA_MIME_RECITER_MODE_LEAVE;
        else self->fState = 7;
        return 0;
    }
    case TOVA_MIME_RECITER_MODE_ENTER:
    case TOVA_MIME_RECITER_MODE_NEXT:
    case TOVA_MIME_RECITER_MODE_LEAVE: {
        TString boundary = tova_vhandle_nil;
        int32_t kind = 4;
        int32_t got = 0;
        if (self->fMode == TOVA_MIME_RECITER_MODE_ENTER) {
            got = TMIMEIterator_GetBoundary(it, &boundary);
            // The flag outlives a failed write, so a retry does not count the same move twice.
            if (!self->fDepthCounted) ++self->fDepth;
        } else {
            got = TMIMEIterator_GetAncestorBoundary(it, &boundary, 1);
            if (self->fMode == TOVA_MIME_RECITER_MODE_LEAVE) {
                if (!self->fDepthCounted) --self->fDepth;
                // With two nested levels, leaving the inner one brings the depth from 2 to 1 and
                // gives kind 7; leaving the outer one brings it to 0 and gives kind 6.
                kind = self->fDepth > 0 ? 7 : 6;
            }
        }
        self->fDepthCounted = tova_true;
        if (got != 0) return got;
        TMIMEBoundaryInfo info{kind, PartHasBody(it), &boundary};
        const int32_t r = self->fGeneratorPtr->fClass->fBoundary(self->fGeneratorPtr, &info);
        // A string that the callback leaves in place is freed here, whether or not the call
        // succeeded; a callback that keeps it must clear the variable.
        if (boundary) tova_std_vhandle_free(boundary);
        if (r != 0) return r;
        self->fDepthCounted = tova_false;
        const int32_t mode = self->fMode;
        self->fMode = TOVA_MIME_RECITER_MODE_ITERATE;
        if (mode == TOVA_MIME_RECITER_MODE_LEAVE) {
            TMIMEIterator_Visit(it, TOVA_MIMEREL_PARENT);
            self->fNextMove = 3;
            self->fSkipPartStep = tova_true;
            // The nested call runs in ITERATE mode, which does not recurse, so the stack grows by
            // one call. A next move of 3 keeps it from entering the same subparts again.
            return TMIMEReciter_Iterate(self);
        }
        TMIMEIterator_Visit(it, mode == TOVA_MIME_RECITER_MODE_ENTER ? TOVA_MIMEREL_FIRST_CHILD : TOVA_MIMEREL_NEXT);
        self->fNextMove = 1;
        return TMIMEReciter_Iterate(self);
    }
    default:
        TOVA_ASSERT_MSG(false, "TMIMEReciter_Iterate : illegal mode");
        return -1;
    }
}

}  // namespace tova2
