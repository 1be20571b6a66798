// MIME generator: generator, scriptor and reciter instances, the dispatch
// between them, and the walk over a message's parts with its boundary lines.
#include "package/tova/package/mime/tova_mime_gen.h"

#include "tova/libtova/clib/tova_clib_memory.h"

namespace {

template <typename R>
R* Lock(tova_handle h)
{
    // A successful lock must be paired with tova_std_handle_unlock by the caller. A nil handle
    // gives null without reaching the lock call.
    return h ? static_cast<R*>(tova_std_handle_lock(h)) : nullptr;
}

template <typename R, typename C>
tova_handle NewInstance(const C* cls, R** out_record)
{
    TOVA_ASSERT_MSG(cls, "classe");
    if (!cls) return tova_handle_nil;
    TOVA_ASSERT_MSG(cls->fSize > 0, "size > 0");
    if (cls->fSize <= 0) return tova_handle_nil;
    // The size comes from the class, not from R, so a class can use a larger record that begins
    // with R. The memory is zeroed, so fields that fInitialize doesn't set start at 0.
    tova_handle h = tova_std_handle_zeroalloc(cls->fSize);
    if (!h) return h;
    R* r = Lock<R>(h);
    r->fClass = cls;
    // When fInitialize refuses, the record is freed without a call to fFinalize, so the class's
    // procedure must undo its own partial work before it answers false.
    if (cls->fInitialize && !cls->fInitialize(r)) {
        tova_std_handle_unlock(h);
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    *out_record = r;
    // The handle is returned still locked, with its record in out_record, so that the caller can
    // go on filling it in. The caller has to unlock it.
    return h;
}

template <typename R>
void DeleteInstance(tova_handle h)
{
    R* r = Lock<R>(h);
    if (!r) return;
    // The class's own cleanup runs while the record is intact; only then is the common part
    // cleared and the handle unlocked and freed.
    if (r->fClass && r->fClass->fFinalize) r->fClass->fFinalize(r);
    tova_memset(r, 0, int32_t(sizeof(R)));
    tova_std_handle_unlock(h);
    tova_std_handle_free(h);
}

// A class procedure of a scriptor or generator: -1 without a record or a
// class, 0 when the class has no such procedure.
template <auto Field, typename R, typename... Args>
int32_t ClassCall(R* self, Args... args)
{
    // Field is a member pointer fixed at compile time, so one template serves the wrappers below.
    // A class may leave a procedure null: the answer is then 0, which TMIMEReciter_Iterate, for
    // one, takes as done.
    if (!self || !self->fClass) return -1;
    const auto proc = self->fClass->*Field;
    if (!proc) return 0;
    return proc(self, args...);
}

}  // namespace

// ---- Scriptor ---------------------------------------------------------------------

TMIMEScriptor TMIMEScriptor_New(const TMIMEScriptorClass* cls)
{
    TMIMEScriptorRecord* r = nullptr;
    TMIMEScriptor h = NewInstance(cls, &r);
    if (h) tova_std_handle_unlock(h);
    return h;
}

void TMIMEScriptor_Delete(TMIMEScriptor self) { DeleteInstance<TMIMEScriptorRecord>(self); }

tova_bool TMIMEScriptor_SetStream(TMIMEScriptor self, THStream stream)
{
    auto* r = Lock<TMIMEScriptorRecord>(self);
    if (!r) return tova_false;
    r->fStream = stream;
    tova_std_handle_unlock(self);
    return tova_true;
}

int32_t TMIMEScriptor_Total(TMIMEScriptor self)
{
    auto* r = Lock<TMIMEScriptorRecord>(self);
    if (!r) return 0;
    const int32_t n = r->fCount;
    tova_std_handle_unlock(self);
    return n;
}

// Finds out how much may be written in this run. Without a stream nothing limits the output, so
// the room is the largest int; with one it is the free space of the stream's write buffer.
int32_t TMIMEScriptor_Prepare(TMIMEScriptorRecord* self)
{
    if (!self->fStream) {
        self->fRoom = TOVA_INT_MAX;
        return TOVA_E_OK;
    }
    void* address = nullptr;
    int32_t free = 0;
    tova_bool complete = tova_false;
    // A full stream lends its buffer too (answering "partly"): give it back.
    const int32_t ans = THStream_LockWriteBuffer(self->fStream, &address, &free, &complete);
    const bool lent = ans == TOVA_STREAM_E_OK || ans == TOVA_STREAM_E_PARTIAL;
    // The buffer was locked only to learn its free size, so it is given back with nothing written.
    if (lent) THStream_UnlockWriteBuffer(self->fStream, tova_false, 0, 0);
    // An error and a full buffer both answer WOULDBLOCK, and TMIMEGenerator_Run then skips the
    // class procedure.
    if (!lent || free <= 0) return TOVA_E_WOULDBLOCK;
    self->fRoom = free;
    return TOVA_E_OK;
}

int32_t TMIMEScriptor_ReciteVersion(TMIMEScriptorRecord* self, int32_t reserved)
{
    return ClassCall<&TMIMEScriptorClass::fReciteVersion>(self, reserved);
}
int32_t TMIMEScriptor_ReciteHeaderSS(TMIMEScriptorRecord* self, int32_t kind, const char* name, int32_t name_length,
                                     const char* value, int32_t value_length, int32_t charset)
{
    return ClassCall<&TMIMEScriptorClass::fReciteHeaderSS>(self, kind, name, name_length, value, value_length, charset);
}
int32_t TMIMEScriptor_EndHeader(TMIMEScriptorRecord* self, TMIMEHeaderEndRecord* record)
{
    return ClassCall<&TMIMEScriptorClass::fEndHeader>(self, record);
}
int32_t TMIMEScriptor_ReciteBody(TMIMEScriptorRecord* self, THStream body, int32_t offset, int32_t* out_consumed)
{
    return ClassCall<&TMIMEScriptorClass::fReciteBody>(self, body, offset, out_consumed);
}
int32_t TMIMEScriptor_ReciteBoundary(TMIMEScriptorRecord* self, TMIMEBoundaryRecord* record)
{
    return ClassCall<&TMIMEScriptorClass::fReciteBoundary>(self, record);
}

// ---- Reciter ----------------------------------------------------------------------

TMIMEReciter TMIMEReciter_New(const TMIMEReciterClass* cls, TMIMEGenerator generator)
{
    TMIMEReciterRecord* r = nullptr;
    TMIMEReciter h = NewInstance(cls, &r);
    if (!h) return h;
    // Set after fInitialize has run, so a class can't choose other starting values for these
    // fields there. Phase 1 means that the children of the current part haven't been looked at
    // yet.
    r->fGenerator = generator;
    r->fState = 0;
    r->fPhase = 1;
    r->fMode = TOVA_MIME_RECITER_MODE_ITERATE;
    tova_std_handle_unlock(h);
    return h;
}

void TMIMEReciter_Delete(TMIMEReciter self) { DeleteInstance<TMIMEReciterRecord>(self); }

void TMIMEReciter_SetGenerator(TMIMEReciter self, TMIMEGenerator generator)
{
    if (auto* r = Lock<TMIMEReciterRecord>(self)) {
        r->fGenerator = generator;
        tova_std_handle_unlock(self);
    }
}

tova_bool TMIMEReciter_SetData(TMIMEReciter self, TMIMEData message)
{
    auto* r = Lock<TMIMEReciterRecord>(self);
    if (!r) return tova_false;
    // Once a message is set, a second call answers false and keeps the first.
    const tova_bool ok = !r->fMessage;
    if (ok) r->fMessage = message;
    tova_std_handle_unlock(self);
    return ok;
}

namespace {

// Whether a boundary line needs a line break first: the body bytes of the
// current part were the last thing written. After a multipart with parts
// (the delimiter that follows it) the last thing written was its closing
// line, which ends with one.
bool HasBodyBytes(const TMIMEIterator* it, int32_t mode)
{
    // In OPEN mode the current part is the multipart itself and its body is the preamble, so the
    // body decides even though there are children. In the other modes a part with children has
    // just had its closing line written.
    if (mode != TOVA_MIME_RECITER_MODE_OPEN && TMIMEIterator_RelPart(it, TOVA_MIMEITER_FIRST_CHILD)) return false;
    const tova_pix body = TMIMETree_Body(it->fTree, it->fCurrent);
    if (!body) return false;
    const TMIMEBody b = TTree_ReadItem<TMIMEBody>(&it->fTree->fTree, body);
    return TMIMEFragment_Length(&b.fContent) > 0;
}

}  // namespace

// A nonzero answer returns before fMode changes, so the next call tries the same boundary line or
// step again. For a multipart M with parts A and B the order is step M, OPEN line, step A, NEXT
// line, step B, CLOSE line, and then back to M, which has no sibling and no parent, so fState
// becomes 7, the finished mark.
int32_t TMIMEReciter_Iterate(TMIMEReciterRecord* self)
{
    TMIMEIterator* it = &self->fIterator;
    for (;;) {
        if (self->fMode != TOVA_MIME_RECITER_MODE_ITERATE) {
            int32_t kind = TOVA_MIMEBOUNDARY_DELIMITER;
            TString boundary = tova_vhandle_nil;
            int32_t r = 0;
            switch (self->fMode) {
            case TOVA_MIME_RECITER_MODE_OPEN: r = TMIMEIterator_GetBoundary(it, &boundary); break;
            case TOVA_MIME_RECITER_MODE_NEXT: r = TMIMEIterator_GetAncestorBoundary(it, &boundary, 1); break;
            case TOVA_MIME_RECITER_MODE_CLOSE:
                // fDepth counts the open multiparts. Closing at depth 2 gives 1 > 0, a nested
                // close; at depth 1 it gives 0, the close of the outermost one.
                kind = self->fDepth - 1 > 0 ? TOVA_MIMEBOUNDARY_CLOSE_NESTED : TOVA_MIMEBOUNDARY_CLOSE;
                // The iterator is still on the last child, so the boundary to close is its
                // parent's, one level up.
                r = TMIMEIterator_GetAncestorBoundary(it, &boundary, 1);
                break;
            default:
                TOVA_ASSERT(0);
                return -1;
            }
            if (r != 0) return r;
            TMIMEBoundaryRecord record{kind, HasBodyBytes(it, self->fMode), &boundary};
            r = TMIMEGenerator_ReciteBoundary(self->fGeneratorRecord, &record);
            // Freed before the result is looked at, because a blocked line returns below and
            // fetches the boundary anew on the next call.
            if (boundary) tova_std_vhandle_free(boundary);
            if (r != 0) return r;
            const int32_t mode = self->fMode;
            self->fMode = TOVA_MIME_RECITER_MODE_ITERATE;
            if (mode == TOVA_MIME_RECITER_MODE_OPEN) {
                ++self->fDepth;
                TMIMEIterator_Visit(it, TOVA_MIMEITER_FIRST_CHILD);
                self->fPhase = 1;
            } else if (mode == TOVA_MIME_RECITER_MODE_NEXT) {
                TMIMEIterator_Visit(it, TOVA_MIMEITER_NEXT);
                self->fPhase = 1;
            } else {
                --self->fDepth;
                TMIMEIterator_Visit(it, TOVA_MIMEITER_PARENT);
                // Back on a parent that was already recited and whose children are done, phase 3
                // and the jump skip fStep, which would otherwise handle the same part a second
                // time.
                self->fPhase = 3;
                goto decide;
            }
        }
        {
            const int32_t r = self->fClass->fStep ? self->fClass->fStep(self) : -1;
            if (r != 0) return r;
            // The step itself can end the walk by setting the finished state.
            if (self->fState == 7) return 0;
        }
    decide:
        // Phase 1 looks for children first; a part without any moves to phase 3, where only
        // siblings and the parent are left.
        if (self->fPhase == 1) {
            if (TMIMEIterator_RelPart(it, TOVA_MIMEITER_FIRST_CHILD)) {
                self->fMode = TOVA_MIME_RECITER_MODE_OPEN;
                continue;
            }
            self->fPhase = 3;
        }
        if (TMIMEIterator_RelPart(it, TOVA_MIMEITER_NEXT)) {
            self->fMode = TOVA_MIME_RECITER_MODE_NEXT;
            continue;
        }
        if (!TMIMEIterator_RelPart(it, TOVA_MIMEITER_PARENT)) {
            self->fState = 7;
            return 0;
        }
        self->fMode = TOVA_MIME_RECITER_MODE_CLOSE;
    }
}

// ---- Generator --------------------------------------------------------------------

TMIMEGenerator TMIMEGenerator_New(const TMIMEGeneratorClass* cls)
{
    TMIMEGeneratorRecord* r = nullptr;
    TMIMEGenerator h = NewInstance(cls, &r);
    if (!h) return h;
    // The record starts zeroed, so these two classes are there only if the generator class's
    // fInitialize has put them in.
    const TMIMEScriptorClass* scls = r->fScriptorClass;
    const TMIMEReciterClass* rcls = r->fReciterClass;
    tova_std_handle_unlock(h);
    const TMIMEScriptor scriptor = scls ? TMIMEScriptor_New(scls) : tova_handle_nil;
    // The reciter is made only after the scriptor, so a class that names a reciter has to name a
    // scriptor too, or the creation fails.
    const TMIMEReciter reciter = scriptor && rcls ? TMIMEReciter_New(rcls, h) : tova_handle_nil;
    if ((scls && !scriptor) || (rcls && !reciter)) {
        if (scriptor) TMIMEScriptor_Delete(scriptor);
        DeleteInstance<TMIMEGeneratorRecord>(h);
        return tova_handle_nil;
    }
    r = Lock<TMIMEGeneratorRecord>(h);
    r->fScriptor = scriptor;
    r->fReciter = reciter;
    tova_std_handle_unlock(h);
    return h;
}

void TMIMEGenerator_Delete(TMIMEGenerator self)
{
    auto* r = Lock<TMIMEGeneratorRecord>(self);
    if (!r) return;
    // The two handles are saved first, because DeleteInstance clears the record that holds them.
    const TMIMEScriptor scriptor = r->fScriptor;
    const TMIMEReciter reciter = r->fReciter;
    tova_std_handle_unlock(self);
    DeleteInstance<TMIMEGeneratorRecord>(self);
    if (scriptor) TMIMEScriptor_Delete(scriptor);
    if (reciter) TMIMEReciter_Delete(reciter);
}

tova_bool TMIMEGenerator_SetData(TMIMEGenerator self, TMIMEData message)
{
    auto* r = Lock<TMIMEGeneratorRecord>(self);
    if (!r) return tova_false;
    const TMIMEReciter reciter = r->fReciter;
    tova_std_handle_unlock(self);
    return TMIMEReciter_SetData(reciter, message);
}

tova_bool TMIMEGenerator_SetStream(TMIMEGenerator self, THStream stream)
{
    auto* r = Lock<TMIMEGeneratorRecord>(self);
    if (!r) return tova_false;
    const TMIMEScriptor scriptor = r->fScriptor;
    tova_std_handle_unlock(self);
    TMIMEScriptor_SetStream(scriptor, stream);
    return tova_true;
}

int32_t TMIMEGenerator_Total(TMIMEGenerator self)
{
    auto* r = Lock<TMIMEGeneratorRecord>(self);
    if (!r) return 0;
    const TMIMEScriptor scriptor = r->fScriptor;
    tova_std_handle_unlock(self);
    return TMIMEScriptor_Total(scriptor);
}

int32_t TMIMEGenerator_Run(TMIMEGenerator self)
{
    auto* g = Lock<TMIMEGeneratorRecord>(self);
    if (!g) return -1;
    if (!g->fClass || !g->fClass->fRun) {
        tova_std_handle_unlock(self);
        return -1;
    }
    // The three records stay locked for the whole run, so the pointers stored here are valid only
    // until it ends; they are set back to null below.
    g->fScriptorRecord = Lock<TMIMEScriptorRecord>(g->fScriptor);
    g->fReciterRecord = Lock<TMIMEReciterRecord>(g->fReciter);
    // TMIMEReciter_Iterate reaches the generator through this pointer to write its boundary lines.
    if (g->fReciterRecord) g->fReciterRecord->fGeneratorRecord = g;
    // Without a scriptor there is nothing to prepare. When the stream has no room the class
    // procedure is skipped, but the unlocking below still happens.
    int32_t result = g->fScriptorRecord ? TMIMEScriptor_Prepare(g->fScriptorRecord) : 0;
    if (result == 0) result = g->fClass->fRun(g);
    if (g->fReciterRecord) {
        g->fReciterRecord->fGeneratorRecord = nullptr;
        tova_std_handle_unlock(g->fReciter);
    }
    if (g->fScriptorRecord) tova_std_handle_unlock(g->fScriptor);
    g->fScriptorRecord = nullptr;
    g->fReciterRecord = nullptr;
    tova_std_handle_unlock(self);
    return result;
}

int32_t TMIMEGenerator_ReciteVersion(TMIMEGeneratorRecord* self, int32_t reserved)
{
    return ClassCall<&TMIMEGeneratorClass::fReciteVersion>(self, reserved);
}
int32_t TMIMEGenerator_ReciteHeaderII(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index,
                                      int32_t value_registry, int32_t value_index)
{
    return ClassCall<&TMIMEGeneratorClass::fReciteHeaderII>(self, kind, name_index, value_registry, value_index);
}
int32_t TMIMEGenerator_ReciteHeaderIS(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index, const char* value,
                                      int32_t value_length, int32_t charset)
{
    return ClassCall<&TMIMEGeneratorClass::fReciteHeaderIS>(self, kind, name_index, value, value_length, charset);
}
int32_t TMIMEGenerator_ReciteHeaderSS(TMIMEGeneratorRecord* self, int32_t kind, const char* name, int32_t name_length,
                                      const char* value, int32_t value_length, int32_t charset)
{
    return ClassCall<&TMIMEGeneratorClass::fReciteHeaderSS>(self, kind, name, name_length, value, value_length,
                                                            charset);
}
int32_t TMIMEGenerator_EndHeader(TMIMEGeneratorRecord* self, TMIMEHeaderEndRecord* record)
{
    return ClassCall<&TMIMEGeneratorClass::fEndHeader>(self, record);
}
int32_t TMIMEGenerator_ReciteBody(TMIMEGeneratorRecord* self, THStream body, int32_t offset, int32_t* out_consumed)
{
    return ClassCall<&TMIMEGeneratorClass::fReciteBody>(self, body, offset, out_consumed);
}
int32_t TMIMEGenerator_ReciteBoundary(TMIMEGeneratorRecord* self, TMIMEBoundaryRecord* record)
{
    // Called by TMIMEReciter_Iterate. For a class without this procedure it answers 0, and the
    // walk goes on as if the line had been written.
    return ClassCall<&TMIMEGeneratorClass::fReciteBoundary>(self, record);
}
