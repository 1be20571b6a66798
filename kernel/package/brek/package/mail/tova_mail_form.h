// The gateway's form encoding (application/x-www-form-urlencoded): a pure
// byte rule both code lines' mail processors share. One library both lines
// link; it allocates nothing and names no peer.
#pragma once

#include "kernel/tova/libtova/tova_base.h"

// Bytes written into `buffer` (nil: only counted) without passing `room`;
// the encoding stops before a unit that does not fit. Letters, digits and
// "*-._" stay; in line mode a space is "+" and a line end (CR, LF or CR LF)
// "%0D%0A"; every other byte is "%" and two upper-case hex digits.
// `out_taken` gets the input bytes used.
int32_t tova_mail_form_encode(char* buffer, int32_t room, const char* bytes, int32_t count, tova_bool line_mode,
                              int32_t* out_taken);
