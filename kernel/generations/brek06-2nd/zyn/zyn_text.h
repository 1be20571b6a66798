// The pattern-scan library's own text and memory services and its formatter:
// the library takes no string or formatting service of the kernel.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

void* ZynMemMove(void* target, const void* source, size_t count);
void* ZynMemSet(void* target, int value, size_t count);
[[nodiscard]] const void* ZynMemFindByte(const void* buffer, int value, size_t count);
[[nodiscard]] const char* ZynTextFindChar(const char* text, int c);
// Copies at most size - 1 characters and always terminates (size > 0).
char* ZynTextCopy(char* target, const char* source, size_t size);
// The difference of the first differing bytes, 0 when equal.
[[nodiscard]] int ZynTextCompare(const char* a, const char* b);
[[nodiscard]] size_t ZynTextLength(const char* text);
// A block of size + 1 bytes from ZynAlloc; ZynFree gives it back.
[[nodiscard]] char* ZynTextAlloc(size_t size);
[[nodiscard]] char* ZynTextDuplicate(const char* text);

enum class ZynTrimEnd { Start, End, Both };
// Removes the characters of `set` from the text's start, end or both, in place.
char* ZynTextTrim(char* text, const char* set, ZynTrimEnd where);

// Decimal and lower-case hexadecimal texts into `buffer` (at least 12
// bytes for decimal, 9 for hexadecimal); the buffer is returned.
char* ZynTextFromUnsigned(uint32_t value, char* buffer);
char* ZynTextFromSigned(int32_t value, char* buffer);
char* ZynTextFromHex(uint32_t value, char* buffer);
// An optional sign and digits up to the first other character.
[[nodiscard]] int32_t ZynTextToSigned(const char* text);
// Digits 0-9, a-f, A-F up to the first other character, no prefix.
[[nodiscard]] uint32_t ZynTextToHex(const char* text);

// The length the whole output would have, or -1 for a null format. Output
// goes into the buffer piece by piece (literal runs and converted values);
// the first piece that does not fit whole in size - 1 bytes ends the
// copying, and the text is always terminated.
int ZynFormat(char* buffer, size_t size, const char* format, ...);
int ZynFormatList(char* buffer, size_t size, const char* format, va_list arguments);
