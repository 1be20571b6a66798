// The form encoding of the mail processors' request bodies.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Bytes written into `buffer` (nil: only counted) within `room`, stopping
// before a unit that does not fit; `out_taken` gets the input bytes used.
// Line-end mode writes a space as "+" and CR, LF or CR LF as "%0D%0A".
int32_t TMailProc_FormEncode(char* buffer, int32_t room, const char* bytes, int32_t count, tova_bool line_end_mode,
                             int32_t* out_taken);

}  // namespace tova2
