// Second-line strings: the least form of the growable text.
#include "tova/libtova/util/tova_string.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

TString String_NewSS(const char* text, int32_t length)
{
    if (length < 0)
        length = 0;
    TString s;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TSTRING);
        s = tova_std_vhandle_alloc(length + 1);
    }
    if (!s)
        return s;
    auto* bytes = static_cast<char*>(tova_std_vhandle_lock(s));
    if (text)
        tova_mem_copy(bytes, text, length);
    else
        tova_mem_fill(bytes, 0, length);
    bytes[length] = 0;
    tova_std_vhandle_unlock(s);
    return s;
}

int32_t TString_Length(TString string)
{
    if (!string)
        return 0;
    const int32_t n = tova_strlen(static_cast<const char*>(tova_std_vhandle_lock(string)));
    tova_std_vhandle_unlock(string);
    return n;
}

}  // namespace tova2
