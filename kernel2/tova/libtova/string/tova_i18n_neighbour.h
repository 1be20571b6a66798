// The character-set services that strings convert through: the language set
// of a set, its archetype set, and the transcoder. They belong with the
// character-set module; these stand in until it gives them, each in its
// simplest form (one language set, conversion by copy).
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// -1 for an id outside 0 to 36.
int32_t CharSetInfo_GetLangSet(int32_t id);
// -1 for a language set outside 0 to 15.
int32_t CharSet_LangSetDefault(int32_t langset);
// Bytes written (nil buffer: needed); the source bytes consumed go back into
// *io_length. Negative on failure.
int32_t CharSet_TranscodeSS(char* buffer, const char* data, int32_t* io_length, int32_t target, int32_t source);

}  // namespace tova2
