// The engine's messages as the BREK08-2nd handsets and the second kernel line
// word them (no full stops, "unexpected source end"): one table, which the
// first line's engine takes with kTJSClass_OlderTexts and the second line's
// binding gives as its own texts.
#include "script/tjs_core.h"

namespace {

// In the order of TJSMessage.
const char* const kOlderMessages[kTJSMessage_Count] = {
    "%F is not a function",
    "%s is not a function",
    "%F is not a constructor",
    "%s is not a constructor",
    "fail to convert %s to object",
    "%s has no properties",
    "The operand of 'in' is not an object",
    "The operand of 'instanceof' is not a function",
    "'%s' is not an object",
    "%s is used with none generic method",
    "second argument to apply is not an array",
    "bad array length",
    "argument %d is out of range",
    "radix %d is out of range",
    "%F is not defined",
    "invalid URI sequence",
    "invalid assignment",
    "invalid return",
    "duplicate label",
    "undefined label",
    "invalid break",
    "invalid continue",
    "missing ':'",
    "parenthesis is not closed",
    "missing expression",
    "missing %s. ",
    "missing identifier. ",
    "unexpected identifier %s",
    "unexpected symbol %s",
    "unexpected source end",
};

}  // namespace

const char* TJSCore_OlderMessage(int32_t id)
{
    return id >= 0 && id < kTJSMessage_Count ? kOlderMessages[id] : "";
}
