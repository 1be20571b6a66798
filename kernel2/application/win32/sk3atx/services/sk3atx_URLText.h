// The host's texts around navigation: double-byte characters of a URL as
// escapes, a URL's escapes read back, and the characters that a page's
// character set lacks.
#pragma once

#include <cstdint>

namespace tova2 {

// The text with each Shift_JIS double-byte character written as the two
// escapes of its bytes (0x82 0xA0 -> "%82%A0"); every other byte unchanged.
// A new block of the kernel's memory (tova_std_memory_free), none without memory.
char* EscapeDoubleByteChars(const char* text);
// The text with its escapes read: "%%" -> "%", "%41" -> "A"; an escape whose
// value is 0 (also one whose digits are no hexadecimal digits) drops its
// percent sign and keeps the byte after it as text. A text ending inside an
// escape reads nothing past its end. A new block as above; none without
// memory (the caller then keeps the text unchanged).
char* UnescapeURL(const char* text);

// The browser's replacement of a character that the page's character set
// lacks: 1 with the replacement's bytes (at most 3) and length, 0 for none.
// Kind 1 (Unicode): 127 a space, 169 "(c)", 174 "(R)", 183 and 8226 the
// Shift_JIS middle dot; kind 4: bytes 128 to 159 pass as they are.
int32_t CharacterFallback(int32_t character, int32_t kind, char out_text[3], int32_t* out_length);

}  // namespace tova2
