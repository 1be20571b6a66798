// What the interpreter's loop and its states' operations share: the current
// frame's registers, frame and unwinding steps, and the code cursor.
#pragma once

#include <cstdint>
#include <cstring>

#include "script/tjs_interp.h"
#include "script/tjs_parse.h"

namespace tjs_interp_detail {

// The current frame's registers.
TJSRegArray* Regs(TJSThread* thr);
TJSValue Top(TJSThread* thr);
// Sets the state's memory error; false, for the caller to return.
bool Memory(TJSThread* thr);
TJSObject Global(TJSThread* thr);
void SetObject(TJSThread* thr, TJSValue* v, TJSObject obj);

// Frames saved below the current one.
int32_t Saved(const TJSThread* thr);
void PopBlockFrame(TJSThread* thr);
void DropCatchScope(TJSThread* thr);
void ReleaseCallFrame(TJSThread* thr);

// What one frame's unwinding step asks of the walk.
enum class Flow { Stop, Return, Continue };
Flow UnwindWith(TJSThread* thr, int32_t t);
Flow UnwindForIn(TJSThread* thr, int32_t t);
void Unwind(TJSThread* thr, int32_t t);
bool ThrowPending(TJSThread* thr);

bool Waiting(const TJSThread* thr);
// The slice's answer for a routine that waits (its flag cleared), 0 when none
// does; and whether the slice's time is used up. Inline: the loop asks both
// at every instruction.
inline int32_t TakeWaiting(TJSThread* thr)
{
    uint32_t& flags = thr->fFrame.fFrameFlag;
    if (flags & TOVA_JSFRAME_FLAG_WOULDBLOCK) [[unlikely]] {
        flags &= ~TOVA_JSFRAME_FLAG_WOULDBLOCK;
        return kTJSSlice_WouldBlock;
    }
    if (flags & TOVA_JSFRAME_FLAG_IOSLEEP) [[unlikely]] {
        flags &= ~TOVA_JSFRAME_FLAG_IOSLEEP;
        return kTJSSlice_IOSleep;
    }
    return 0;
}
inline bool PastDeadline(const TJSThread* thr) { return int32_t(TJSCore_Ticks() - thr->fDeadline) > 0; }
void RunNative(TJSThread* thr);

class CodeCursor;
void Execute(TJSThread* thr, const TJSCode& code, CodeCursor* cursor);

class CodeCursor {
public:
    CodeCursor() = default;
    CodeCursor(const CodeCursor&) = delete;
    CodeCursor& operator=(const CodeCursor&) = delete;
    ~CodeCursor() { Close(); }

    // A copy of record pc of fn; false (out untouched) outside its records.
    // The length is read with the flat copy: neither changes once the code runs.
    bool Fetch(TJSFunction* fn, int32_t pc, TJSCode* out)
    {
        if (fn != fFn) {
            Close();
            if ((fFlat = TJSFunction_FlatCode(fn)) != nullptr) {
                fFn = fn;
                fLength = TJSFunction_CodeLength(fn);
                TJSFunction_AddRef(fn, 1);
            }
        }
        if (fFlat) [[likely]] {
            if (uint32_t(pc) >= uint32_t(fLength))
                return false;
            memcpy(out, &fFlat[pc], sizeof *out);
            return true;
        }
        if (pc < 0 || pc >= TJSFunction_CodeLength(fn))
            return false;
        TJSFunction_CodeAt(fn, pc, out);
        return true;
    }

private:
    void Close()
    {
        if (!fFn)
            return;
        TJSFunction* fn = fFn;
        fFn = nullptr;
        fFlat = nullptr;
        TJSFunction_AddRef(fn, -1);
    }

    TJSFunction* fFn = nullptr;
    const TJSCode* fFlat = nullptr;
    int32_t fLength = 0;
};

}  // namespace tjs_interp_detail
