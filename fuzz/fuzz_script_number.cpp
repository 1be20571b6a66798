// Fuzz target of the script engine's number text: string to number and back.
//
// Input: one byte of options (bit 0 integer-only mode, bits 1-6 a radix for the
// printer), then the text. The text is converted as a script string would be;
// the result must be a number in normal form, the parser must stop inside its
// input, and printing the number must give text that reads back as a number.
// Any failed consistency check or leak aborts.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_peers.h"
#include "script/tjs_engine.h"
#include "script/tjs_number.h"
#include "script/tjs_string.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[2 * 1024 * 1024];

void Fail(const char* what)
{
    fprintf(stderr, "%s\n", what);
    abort();
}

void CheckNormalForm(const TJSValue& v)
{
    if (v.fKind < JS_PRM_NAN || v.fKind > JS_PRM_NEGZERO)
        Fail("not a number kind");
    if (v.fKind == JS_PRM_DOUBLE && (!std::isfinite(v.fDouble) || v.fDouble == 0))
        Fail("a double that is zero or not finite");
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool started = FuzzStartTankAndStrings(gArea, int32_t(sizeof gArea));
    if (!started || size < 1 || size > 4096)
        return 0;
    const uint8_t options = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);
    TJSContext ctx{};
    ctx.fOptions = (options & 1) ? kTJSOption_IntegerOnly : 0;

    // The parser alone: its rest lies inside the input.
    const char* rest = nullptr;
    int32_t rest_length = -1;
    TJSValue parsed;
    JSUtil_StringToNumber(text, length, options & 1, &rest, &rest_length, &parsed);
    if (rest < text || rest_length < 0 || rest + rest_length != text + length)
        Fail("the rest is outside the input");
    CheckNormalForm(parsed);
    if ((options & 1) && parsed.fKind != JS_PRM_INT && parsed.fKind != JS_PRM_NAN && parsed.fKind != JS_PRM_NEGZERO &&
        parsed.fKind != JS_PRM_PINF && parsed.fKind != JS_PRM_NINF)
        Fail("integer-only mode gave a double");

    const TTankUsage before = FuzzTankUsage();
    {
        const TJSString s = TJSString_New(text, length);
        if (!s)
            return 0;
        TJSValue v, number;
        // The value's length is the text's up to its first NUL, as for any script string.
        TJSValue_SetString(&v, s, TJSList_Length(s));
        TJSValue_ToNumber(&v, &ctx, &number);
        CheckNormalForm(number);
        TJSValue_Release(&v);

        if (number.fKind == JS_PRM_DOUBLE) {
            const int32_t radix = 2 + ((options >> 1) % 35);
            char printed[kJSUtil_RadixTextMax + 1];
            const int32_t n = JSUtil_NumberToRadixString(number.fDouble, radix, printed);
            if (n <= 0 || n > kJSUtil_RadixTextMax || printed[n] != 0 || int32_t(strlen(printed)) != n)
                Fail("printed text out of bounds");
            char decimal[kJSUtil_RadixTextMax + 1];
            const int32_t m = JSUtil_NumberToRadixString(number.fDouble, 10, decimal);
            TJSValue again;
            JSUtil_StringToNumber(decimal, m, false, &rest, &rest_length, &again);
            if (rest_length != 0 || !TJSValue_IsNumber(&again) || again.fKind == JS_PRM_NAN)
                Fail("printed decimal text does not read back");
        }
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
