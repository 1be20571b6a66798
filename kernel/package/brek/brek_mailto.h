// Operator links: the fields of a "mailto:" reference and the rules of the
// host's mail text (which addresses it takes, where a field is cut). Both
// code lines build this one implementation into their kernels: it stands
// on the C++ library and the first line's text routines alone.
#pragma once

#include <cstdint>

// Fields of a "mailto:" reference.
inline constexpr int32_t kMailto_To = 0;
inline constexpr int32_t kMailto_Cc = 1;
inline constexpr int32_t kMailto_Bcc = 2;
inline constexpr int32_t kMailto_Subject = 3;
inline constexpr int32_t kMailto_Body = 4;
inline constexpr int32_t kMailto_Other = 5;
inline constexpr int32_t kMailto_End = 6;

// A field of a "mailto:" reference: to 0, cc 1, bcc 2, subject 3, body 4,
// another header 5, end 6. `*io_at` moves past the field; the value is
// percent-decoded into `out` (at most `capacity` - 1 bytes, zero-ended).
int32_t TBrowser_BREK_ReadMailto(const char* url, int32_t length, int32_t* io_at, char* out, int32_t capacity);
// A recipient address the host can show: something before and after one '@'.
bool BrekMail_IsAddress(const char* text);
// The length of a cut of at most `limit` bytes that ends on a whole
// Shift_JIS character.
int32_t BrekMail_CutLength(const char* text, int32_t limit);
