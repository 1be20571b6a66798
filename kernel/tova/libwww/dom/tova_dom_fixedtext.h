// DOM bindings: a fixed string's text as the routines read it.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"

// A fixed string's text (locked while the view lives); a nil string reads as no text.
class TDOMFixedText : public TFixedStringText {
public:
    explicit TDOMFixedText(TFixedString s) : TFixedStringText(s, nullptr) {}
};
