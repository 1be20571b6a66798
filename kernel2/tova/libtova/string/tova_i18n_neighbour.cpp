// Stand-ins of the character-set services (see the header).
#include "tova/libtova/string/tova_i18n_neighbour.h"

#include "tova/libtova/string/tova_clib_format.h"

namespace tova2 {

int32_t CharSetInfo_GetLangSet(int32_t id) { return id >= 0 && id <= 36 ? 0 : -1; }

int32_t CharSet_LangSetDefault(int32_t langset) { return langset >= 0 && langset <= 15 ? 0 : -1; }

int32_t CharSet_TranscodeSS(char* buffer, const char* data, int32_t* io_length, int32_t /*target*/,
                            int32_t /*source*/)
{
    return tova_format_bytes(buffer, data, *io_length);
}

}  // namespace tova2
