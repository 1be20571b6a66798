// Fuzz target of the script parser: any source either compiles into code
// whose every function ends with its end record and whose jumps land inside
// it, or gives a SyntaxError or the memory error; nothing is left behind.
#include "fuzz/fuzz_script_source.h"
#include "script/tjs_parse.h"
#include "script/tjs_symbols.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

// Walks one function's records, then its children by recursion, and aborts at the first broken
// rule. source_length stays that of the whole source at each depth, as every span is checked
// against it.
void CheckFunction(const TJSFunction* fn, int32_t source_length)
{
    const int32_t n = TJSFunction_CodeLength(fn);
    TJSCode last;
    // The test for n == 0 comes first, so that index -1 is not read and last is filled before its
    // kind is looked at.
    if (n == 0 || (TJSFunction_CodeAt(fn, n - 1, &last), last.fValue.fKind != JS_INST_END))
        FuzzScriptRun::Fail("code without its end record");
    if (TJSCore_ArrayLength(fn->fLabels) != 0)
        FuzzScriptRun::Fail("labels left unresolved");
    for (int32_t i = 0; i < n; ++i) {
        TJSCode c;
        TJSFunction_CodeAt(fn, i, &c);
        const int32_t op = c.fValue.fKind;
        const bool jump = op == JS_INST_J || op == JS_INST_JT || op == JS_INST_JF || op == JS_INST_GETPROP ||
                          op == JS_RSRV_CASE || op == JS_OP_AND || op == JS_OP_OR || op == JS_OP_QUESTION ||
                          op == JS_OP_COLON;
        // With n = 5 a jump to 4 passes, as it lands on the end record; a jump to 5 fails.
        if (jump && (c.fValue.fWord1 < 0 || c.fValue.fWord1 >= n))
            FuzzScriptRun::Fail("a jump outside its code");
        // A negative fWord1 is accepted in a try record, while fWord2 must be an index into the
        // code.
        if (op == JS_RSRV_TRY && (c.fValue.fWord1 >= n || c.fValue.fWords.fWord2 < 0 || c.fValue.fWords.fWord2 >= n))
            FuzzScriptRun::Fail("a try whose targets lie outside its code");
        // An empty span at the very end passes: with a source of 10 bytes, offset 10 and length 0
        // are fine, offset 8 and length 3 are not.
        if (c.fOffset < 0 || c.fLength < 0 || c.fOffset + c.fLength > source_length)
            FuzzScriptRun::Fail("a record's span outside the source");
    }
    for (int32_t i = 0; i < TJSCore_ArrayLength(fn->fChildren); ++i) {
        TJSFunction* child = nullptr;
        TJSCore_ArrayGet(fn->fChildren, i, &child);
        if (child->fSourceOffset < 0 || child->fSourceOffset + child->fSourceLength > source_length)
            FuzzScriptRun::Fail("a function's text outside the source");
        CheckFunction(child, source_length);
    }
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzScriptRunOnce(gArea, int32_t(sizeof gArea), data, size, [](FuzzScriptRun& run) {
        TJSFunction* fn = JSParse_Compile(&run.fThread, run.fSource, run.fLength, 1, JS_CODETYPE_GLOBAL);
        // A null function needs a pending error, and a compiled one must have none.
        run.CheckOutcome(fn != nullptr);
        if (fn) {
            CheckFunction(fn, run.fLength);
            // Drops the reference the compile returned, only after the walk has finished with the
            // function and its children.
            TJSFunction_AddRef(fn, -1);
        }
    });
}
