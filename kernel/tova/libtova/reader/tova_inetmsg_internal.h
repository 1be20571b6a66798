// Internet-message tokenizer: what the scanners and the tokenizer share.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova_inetmsg {

// LineBreakAt answers the break's length, 0 for none, or one of these.
inline constexpr int32_t kBreakNeedMore = -2;  // a CR ends the data and more may come
inline constexpr int32_t kBreakInvalid = -8;   // a lone CR or LF in CR LF-only mode

int32_t LineBreakAt(const char* p, const char* e, bool eof, uint32_t flags);

}  // namespace tova_inetmsg
