// Character-set library: start and end with the core library.
#include "tova/libtova/i18n/tova_charsetlib.h"

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/string/tova_string_charset.h"

// The port's own start and end hooks of the character-set library; this port
// needs nothing at either point.
tova_bool I18NCustom_Start() { return tova_true; }

void I18NCustom_End() {}

namespace {

int32_t MaxBytesOf(int32_t id)
{
    const TCharSetInfo* info = CharSetInfo_IDToInfo(id);
    return info ? int32_t(info->fMaxBytes) : 0;
}

}  // namespace

// The built-in tables are constant data and need no preparation. Strings and
// packed data convert through the hooks registered here, because they sit
// below this library.
tova_bool CharSetLib_Initialize()
{
    if (!I18NCustom_Start())
        return tova_false;
    String_SetCharSetHooks({CharSetInfo_GetLangSet, CharSet_LangSetArchetype, MaxBytesOf, CharSet_BoundaryLength,
                            CharSet_ConvertSS});
    return tova_true;
}

void CharSetLib_Finalize()
{
    String_SetCharSetHooks({});
    I18NCustom_End();
}
