// The character walk of the i18n module's character stepping, as the
// telephone texts use it: texts in one character set, and a visitor called
// for each character.
#pragma once

#include "tova/libtova/tova_base.h"

#include "kernel/tova/libtova/i18n/tova_charset_decode.h"

namespace tova2 {

// A decoded character: the set, its kind (1 control, 2 printable 7-bit, ...),
// its byte length and bytes.
using TI18NChar = ::TCharSetChar;

struct TCharSetText {
    const char* fData;
    int32_t fLength;
    int32_t fCharCount;  // -1 until counted
    int32_t fCharSetId;
};

struct TCharSetVisitor {
    int32_t fMode;  // 0 copy (procedure optional), 1 call until the procedure answers non-zero
    int32_t fChars;
    int32_t fBytes;
    int32_t (*fProc)(const TI18NChar* ch, void* buffer);
    void* fBuffer;
};

void TCharSetText_Initialize(TCharSetText* text, const char* data, int32_t length, int32_t id);
// Returns the byte position reached.
int32_t CharSet_ForEachChar(TCharSetText* text, TCharSetVisitor* visitor, tova_bool stop_at_invalid);

}  // namespace tova2
