// What the script lexer and parser targets share: the input's option byte, a
// fresh engine instance per run, and the check that a run leaves the tank as
// it found it.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_peers.h"
#include "script/tjs_engine.h"

// Input: the source. Its first byte, taken exclusive-or "/", also gives the
// options (bits 0-1 the source's character set: UTF-8, Shift_JIS, EUC-JP;
// bit 2 extended mode; bit 3 integer-only numbers; the interpreter target
// reads bit 4 as a bare global), so that a source that
// starts with a comment, as the conformance tests do, runs with none.
struct FuzzScriptRun {
    TJSContext fContext{};
    TJSThread fThread{};
    const char* fSource = nullptr;
    int32_t fLength = 0;

    bool Start(const uint8_t* data, size_t size)
    {
        if (size < 1 || size > 4096)
            return false;
        static const int32_t* const kSets[] = {&kTJSCharSet_UTF8, &kTJSCharSet_ShiftJIS, &kTJSCharSet_EUCJP,
                                               &kTJSCharSet_UTF8};
        const uint8_t options = data[0] ^ '/';
        fContext.fCharSet = *kSets[options & 3];
        fContext.fOptions = ((options & 4) ? uint32_t(kTJSOption_Extended) : 0u) |
                            ((options & 8) ? uint32_t(kTJSOption_IntegerOnly) : 0u);
        fThread.fContext = &fContext;
        fThread.fClass = TJSClass_New();
        fSource = reinterpret_cast<const char*>(data);
        fLength = int32_t(size);
        return fThread.fClass != nullptr;
    }

    // A run ends with no error, a SyntaxError or the memory error: nothing else.
    void CheckOutcome(bool ok) const
    {
        const bool error = TJSThread_HasError(&fThread);
        if (ok == error)
            Fail("the result and the pending error disagree");
        if ((fThread.fFlags & kTJSThread_ErrorPending) && fThread.fErrorType != kTJSError_Syntax)
            Fail("an error that is not a SyntaxError");
    }

    void Finish()
    {
        TJSThread_ClearResults(&fThread);
        TJSClass_Delete(fThread.fClass);
        fThread.fClass = nullptr;
    }

    [[noreturn]] static void Fail(const char* what)
    {
        fprintf(stderr, "%s\n", what);
        abort();
    }
};

// One run of a target over its tank area: `body` gets the started run; the
// tank must be as before afterwards.
template <typename Body>
int FuzzScriptRunOnce(void* area, int32_t area_size, const uint8_t* data, size_t size, Body body)
{
    if (!FuzzStartTankAndStrings(area, area_size))
        return 0;
    const TTankUsage before = FuzzTankUsage();
    FuzzScriptRun run;
    if (run.Start(data, size))
        body(run);
    run.Finish();
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
