// What the tests of a real page's scripts share: a script run in the page's
// context to its end, its completion as text.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "script/tjs_engine.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libwww/depot/tova_depot_script.h"

// "throw: " before the text of a thrown value; "no thread" when none starts.
// `between` runs after each slice (the browser going on around the script).
inline std::string DOMPageRun(TPageScriptContext* scripts, const char* source, int32_t slices = 10,
                              int32_t slice_ms = 100, const std::function<void()>& between = nullptr)
{
    TJSThread* thr = TJSThread_NewFromSource(scripts->fEngine, scripts->fJSContext, source,
                                             int32_t(std::strlen(source)), 1, JS_CODETYPE_EVAL, 0, false);
    if (!thr)
        return "no thread";
    for (int32_t n = 0; TJSThread_IsActive(thr) && n < slices; ++n) {
        if (TJSThread_RunSlice(thr, slice_ms) == kTJSSlice_NoMemory)
            break;
        if (between)
            between();
    }
    TJSValue v;
    TJSThread_CompletionValue(thr, &v);
    std::string text = thr->fCType == JS_C_THROW ? "throw: " : "";
    if (const TJSString s = TJSValue_ToString(&v)) {
        text += TJSList_Lock(s);
        TJSString_Unlock(s);
        TJSString_Release(s, -1);
    }
    TJSThread_Finalize(thr);
    return text;
}

// A binding class's debug print routine for tests: each call's text kept in order.
inline std::vector<std::string> gDOMPrinted;
inline void DOMTestPrint(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gDOMPrinted.emplace_back(line);
}
// All that was printed, as one text.
inline std::string DOMPrintedText()
{
    std::string text;
    for (const std::string& line : gDOMPrinted)
        text += line;
    return text;
}
// The methods the printed text traces, in order, joined by ";".
inline std::string DOMTracedMethods()
{
    const std::string printed = DOMPrintedText();
    const std::string kMark = "DOMBind::method ";
    std::string methods;
    for (size_t at = printed.find(kMark); at != std::string::npos; at = printed.find(kMark, at + 1))
        methods += (methods.empty() ? "" : ";") +
                   printed.substr(at + kMark.size(), printed.find("\r\n", at) - at - kMark.size());
    return methods;
}
