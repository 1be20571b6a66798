// Scripts that each kernel line's engine runs to the same outcome, and a
// runner that needs nothing but the engine: both lines' test programs run the
// table over their own core binding (each starts its core first).
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "script/tjs_engine.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_func.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "script/tjs_value.h"

// A script string's text, and a value's text as the engine converts it.
inline std::string TJSTest_Text(TJSString s)
{
    std::string text(TJSList_Lock(s), size_t(TJSList_Length(s)));
    TJSString_Unlock(s);
    return text;
}
inline std::string TJSTest_Show(const TJSValue& v)
{
    const TJSString s = TJSValue_ToString(&v);
    if (!s)
        return "memory error";
    std::string text = TJSTest_Text(s);
    TJSString_Release(s, -1);
    return text;
}

struct LineScript {
    const char* source;
    const char* outcome;
};

// An engine instance with one context over the engine's own global object.
class LineScriptEngine {
public:
    explicit LineScriptEngine(uint32_t class_flags = 0)
    {
        fClass = TJSClass_New();
        if (!fClass)
            return;
        fClass->fFlags |= class_flags;
        fContext = TJSContext_New(fClass, kTJSCharSet_UTF8);
        fSetup.fClass = fClass;
        fSetup.fContext = fContext;
        fReady = fContext && TJSGlobal_Create(fContext, &fSetup) != 0;
    }
    ~LineScriptEngine()
    {
        TJSThread_ClearResults(&fSetup);
        TJSThread_ClearError(&fSetup);
        // The instance goes with its last context.
        if (fClass)
            TJSClass_Release(fClass);
        if (fContext)
            TJSContext_Release(fContext);
    }
    LineScriptEngine(const LineScriptEngine&) = delete;
    LineScriptEngine& operator=(const LineScriptEngine&) = delete;
    bool Ready() const { return fReady; }

    // The completion value's text; "NAME: MESSAGE" for a thrown error,
    // "syntax: MESSAGE" or "memory error".
    std::string Run(const std::string& source)
    {
        TJSThread* thr = TJSThread_New(fClass, fContext);
        if (!thr || !TJSThread_Start(thr)) {
            if (thr)
                TJSThread_Finalize(thr);
            return "memory error";
        }
        const TJSObject fobj = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, source.data(),
                                                   int32_t(source.size()), 1, JS_CODETYPE_EVAL);
        if (!fobj) {
            std::string out = thr->fErrorMessage ? "syntax: " + Text(thr->fErrorMessage) : "memory error";
            TJSThread_Finalize(thr);
            return out;
        }
        const bool invoked = TJSThread_CallFunction(thr, 0, fobj);
        TJSObject_AddGCLock(fClass, fobj, -1);
        int32_t r = invoked ? kTJSSlice_WouldBlock : kTJSSlice_NoMemory;
        while (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep)
            r = TJSThread_RunSlice(thr, 1000000);
        TJSValue v;
        TJSThread_CompletionValue(thr, &v);
        std::string out;
        if (r == kTJSSlice_NoMemory || TJSThread_HasMemoryError(thr))
            out = "memory error";
        else if (thr->fCType == JS_C_THROW && v.fKind == JS_PRM_OBJECT)
            out = Member(TJSObject(v.fWord1), "name") + ": " + Member(TJSObject(v.fWord1), "message");
        else
            out = Show(v);
        TJSThread_Finalize(thr);
        return out;
    }

private:
    static std::string Text(TJSString s) { return TJSTest_Text(s); }
    static std::string Show(const TJSValue& v) { return TJSTest_Show(v); }
    std::string Member(TJSObject obj, const char* name)
    {
        TJSValue v;
        TJSObject_GetCS(&fSetup, obj, name, &v);
        std::string text = Show(v);
        TJSValue_Release(&v);
        return text;
    }

    TJSClass* fClass = nullptr;
    TJSContext* fContext = nullptr;
    TJSThread fSetup{};
    bool fReady = false;
};

// Each script runs to its outcome on a fresh engine; a failure names the script.
template <size_t N>
void ExpectLineScripts(const LineScript (&scripts)[N], uint32_t class_flags = 0)
{
    LineScriptEngine engine(class_flags);
    ASSERT_TRUE(engine.Ready());
    for (const LineScript& s : scripts)
        EXPECT_EQ(engine.Run(s.source), s.outcome) << s.source;
}

// Outcomes both lines give: values, conversions, the built-ins, names and
// their hashed index, strings by character, dates and errors by type.
inline constexpr LineScript kScriptsOfBothLines[] = {
    {"1 + 2 * 3", "7"},
    {"0.1 + 0.2", "0.3"},
    {"(255).toString(16) + ' ' + (1e21) + ' ' + (-0)", "ff 1e+21 0"},
    {"parseInt('0x1f') + parseFloat('2.5e1')", "56"},
    {"var o = {a: 1, b: 'x'}; o.c = o.a + 1; var s = ''; for (var k in o) s += k + o[k]; s", "a1bxc2"},
    {"var a = [3, 1, 2]; a.sort(); a.push(9); a.join('-') + ' ' + a.length", "1-2-3-9 4"},
    {"[5, 10, 1].sort(function (x, y) { return x - y; }).reverse().join()", "10,5,1"},
    {"function f(n) { return n < 2 ? n : f(n - 1) + f(n - 2); } f(15)", "610"},
    {"var t = 0; for (var i = 0; i < 2000; i++) { var o = {}; o['k' + i] = i; t += o['k' + i]; } t", "1999000"},
    {"'abc'.charAt(1) + 'abc'.toUpperCase() + 'a,b,c'.split(',').length", "bABC3"},
    {"'\\u3042\\u3044'.length + ' ' + '\\u3042\\u3044'.charCodeAt(1).toString(16)", "2 3044"},
    {"'b' < 'a' ? 'less' : 'more'", "more"},
    {"'\\u3042' > 'z'", "true"},
    {"String.fromCharCode(0x41, 0x3042).length", "2"},
    {"'Straße'.toLowerCase()", "straße"},
    {"escape('a b\\u3042') + ' ' + encodeURIComponent('\\u3042')", "a%20b%u3042 %E3%81%82"},
    {"Math.max(1, 7, 3) + Math.floor(-1.5) + Math.abs(-4)", "9"},
    {"var d = new Date(Date.UTC(2006, 0, 31, 12, 30)); d.getUTCMonth() + ' ' + d.getUTCDate() + ' ' + "
     "d.getUTCHours() + ' ' + d.getUTCDay()",
     "0 31 12 2"},
    {"new Date(Date.UTC(2000, 1, 29)).getTime()", "951782400000"},
    {"new Date(0).toUTCString()", "Thu, 01 Jan 1970 00:00:00 UTC"},
    {"try { null.x; } catch (e) { e instanceof TypeError }", "true"},
    {"try { throw new RangeError('r'); } catch (e) { e.name + ':' + e.message }", "RangeError:r"},
    {"var n = 0; try { n = 1; } finally { n += 10; } n", "11"},
    {"typeof undefinedName + ' ' + typeof {} + ' ' + typeof function () {}", "undefined object function"},
    {"(function () { return arguments.length; })(1, 2, 3)", "3"},
    {"eval('1 + 1') + ' ' + isNaN('x')", "2 true"},
    // Regular expressions: literals and the constructor, groups, flags, the
    // String members that take them, characters beyond ASCII.
    {"'a1b22c333'.replace(/\\d+/g, '#')", "a#b#c#"},
    {"/(\\w+)@(\\w+)\\.com/.exec('mail bob@example.com now')[2]", "example"},
    {"'A-b-C'.split(/-/).join('+') + ' ' + /^B/i.test('bcd') + ' ' + 'x'.match(/y/)", "A+b+C true null"},
    {"var m = /a(b)?c/.exec('xac'); m.index + ' ' + m.length + ' ' + typeof m[1]", "1 2 string"},
    {"var r = /o/g; r.exec('foo'); r.lastIndex + ' ' + 'foo'.replace(r, '0')", "2 f00"},
    {"'\u3042\u3044\u3046'.replace(/\u3044/, 'i') + ' ' + '\u3042\u3044\u3046'.search(new RegExp('\u3046'))",
     "\u3042i\u3046 2"},
    // Hex escapes name Unicode characters whatever set the script is read in.
    {"'\u3042\u3044\u3046'.search(/\\u3044/) + ' ' + '\u3042\u3044'.search(/[\\u3044]/) + ' ' + "
     "'a\u00e9'.search(/\\xe9/)",
     "1 1 1"},
    {"try { new RegExp('('); } catch (e) { e.name }", "SyntaxError"},
    {"RegExp('a+', 'gi').source + ' ' + /x/gim.global", "a+ true"},
    // Empty matches at the text's start and end.
    {"'abc'.search(/x*/) + ' ' + 'abc'.search(/$/) + ' ' + 'abc'.replace(/$/, '!')", "0 3 abc!"},
    {"var e = /(a*)b*/.exec('xyz'); e.index + ' ' + e[0].length + ' ' + e[1].length", "0 0 0"},
    // A copy shares its pattern with the expression it was made of, which
    // may go first.
    {"var a = /b+/; var c = new RegExp(a); a = 0; for (var i = 0; i < 3000; i++) { var o = {}; } c.exec('abbb')[0]",
     "bbb"},
};
