// Text codecs of MIME bodies and header values: quoted-printable and
// encoded words. Each measures when the output is nil; callers measure
// first, allocate that many bytes, then convert.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Decoded bytes, or -1 (a cut escape, or more than `capacity` bytes).
int32_t TMIMEQP_Decode(const char* source, int32_t length, char* output, int32_t capacity);
// One line at most: the bytes written (the line break included) and, in
// *out_consumed, the source bytes used. A nil line break makes a soft break
// a lone "=".
int32_t TMIMEQP_Encode(const char* source, int32_t length, char* output, int32_t budget, const char* line_break,
                       int32_t* out_consumed);

// The decoded bytes of a text that is exactly one encoded word, with its
// character set; -1 for any other text.
int32_t TMIMEWord_Decode(const char* text, int32_t length, char* output, int32_t capacity, int32_t* out_charset);
// One encoded word of as much of the source as fits the line budget, then
// `append`: its length, or -1. *out_consumed may be less than `length`.
int32_t TMIMEWord_Encode(char* output, int32_t budget, const char* source, int32_t length, int32_t encoding,
                         int32_t charset, const char* append, int32_t* out_consumed);

}  // namespace tova2
