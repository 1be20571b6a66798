// DOM bindings: a fixed string's text as the routines read it.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"

// A fixed string's text (locked while the view lives).
class TDOMFixedText {
public:
    explicit TDOMFixedText(TFixedString s) : fString(s)
    {
        fText = s ? static_cast<const char*>(tova_std_handle_lock(s)) + TOVA_FIXEDSTRING_TEXT : nullptr;
        fLength = s ? TFixedString_Length(s) : 0;
    }
    ~TDOMFixedText()
    {
        if (fString)
            tova_std_handle_unlock(fString);
    }
    TDOMFixedText(const TDOMFixedText&) = delete;
    TDOMFixedText& operator=(const TDOMFixedText&) = delete;
    const char* Text() const { return fText; }
    int32_t Length() const { return fLength; }

private:
    TFixedString fString;
    const char* fText;
    int32_t fLength;
};

