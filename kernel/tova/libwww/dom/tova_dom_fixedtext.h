// DOM bindings: a fixed string's text as the routines read it.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"

// A fixed string's text (locked while the view lives).
class TDOMFixedText {
public:
    explicit TDOMFixedText(TFixedString s) : fLocked(s), fLength(s ? TFixedString_Length(s) : 0) {}
    const char* Text() const { return fLocked.get() ? fLocked.get() + TOVA_FIXEDSTRING_TEXT : nullptr; }
    int32_t Length() const { return fLength; }

private:
    TovaLocked<const char, TFixedString> fLocked;
    int32_t fLength;
};

