// Fuzz target of the second line's operator character-set guess: any bytes
// of a page without a usable charset label, whole and cut. A guess outside
// the Japanese sets, a confidence outside 0 to 100, or a candidate whose
// byte counts do not add up to the bytes it read aborts.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "package/brek2/package/tova_custom_i18nguess_brek.h"

using namespace tova2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    const int32_t length = int32_t(size > 4096 ? 4096 : size);
    for (const int32_t n : {length, length / 2, length - 1}) {
        if (n < 0) continue;
        for (const tova_bool complete : {tova_false, tova_true}) {
            int32_t confidence = -7;
            const int32_t id = TBrek2CharSet_GuessJapanese(text, n, complete, &confidence);
            if (id != -2 && id != 1 && id != 2 && id != 3) abort();
            if (id != -2 && (confidence < -1 || confidence > 100)) abort();
        }
        for (const int32_t id : {1, 2, 3}) {
            TBrek2CharSetScore s{id, 0, 0, 0, 0};
            TBrek2CharSet_Score(text, n, &s);
            if (s.fGood < 0 || s.fRare < 0 || s.fInvalid < 0 || s.fPoints < 0) abort();
            if (int64_t(s.fGood) + s.fRare + s.fInvalid > n) abort();
        }
    }
    return 0;
}
