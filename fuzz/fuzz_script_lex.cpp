// Fuzz target of the script lexer: any bytes in any source set either lex
// into tokens that lie inside the source in order, with line numbers that
// only grow, or give a SyntaxError or the memory error; nothing is left behind.
#include "fuzz/fuzz_script_source.h"
#include "script/tjs_lex.h"

namespace {
alignas(16) uint8_t gArea[4 * 1024 * 1024];
}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzScriptRunOnce(gArea, int32_t(sizeof gArea), data, size, [](FuzzScriptRun& run) {
        TJSLexArray lex{};
        const bool ok = JSLex_Tokenize(&run.fThread, &lex, run.fSource, run.fLength, 1, run.fContext.fCharSet);
        run.CheckOutcome(ok);
        if (!ok)
            return;
        int32_t end = 0, line = 1;
        for (int32_t i = 0; i < TJSLexArray_Count(&lex); ++i) {
            TJSToken t;
            TJSLexArray_Get(&lex, i, &t);
            if (t.fOffset < end || t.fLength < 0 || t.fOffset + t.fLength > run.fLength)
                FuzzScriptRun::Fail("a token outside the source or out of order");
            if (t.fLine < line)
                FuzzScriptRun::Fail("a line number went back");
            if (i > 0 && t.fValue.fKind == JS_PRM_NAN)
                FuzzScriptRun::Fail("a number literal that is NaN");
            end = t.fOffset + t.fLength;
            line = t.fLine;
        }
        TJSLexArray_Finalize(&lex);
    });
}
