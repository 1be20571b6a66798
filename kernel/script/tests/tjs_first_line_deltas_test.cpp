// The first line's engine behaviours that its core binding switches on: the
// loop guard counts a jump to the same position, sort gives the slice back
// after 200 ms, Number's toLocaleString in extended mode writes two fraction
// digits; the context's date formatter writes Date texts; objects take
// getters and setters (__defineGetter__, __defineSetter__).
#include <cstdio>

#include "script/tests/tjs_builtin_test_support.h"
#include "script/tjs_array.h"

namespace {

class FirstLineDeltasTest : public BuiltinRunTest {};

TEST_F(FirstLineDeltasTest, LoopGuardCountsJumpsToTheSamePosition)
{
    // The empty loop jumps to itself: without counting it only the clock would end it.
    EXPECT_EQ(Run("for (;;);"), "memory error");
    EXPECT_EQ(Run("var i = 0; for (;;) if (++i == 10) break; i"), "10");
}

TEST_F(FirstLineDeltasTest, SortGivesTheSliceBackAfterItsTime)
{
    ASSERT_EQ(Run("var big = [5, 4, 3, 2, 1]; big.length"), "5");
    TJSValue big;
    TJSObject_GetCS(&fThread, fGlobal, "big", &big);
    ASSERT_EQ(big.fKind, JS_PRM_OBJECT);
    const TJSObject obj = TJSObject(big.fWord1);
    TJSValue none;
    TJSValue_SetUndefined(&none);
    TJSArraySort sort;
    ASSERT_TRUE(JSArray_SortBegin(&fThread, obj, &none, &sort));
    TovaTestClock::Set(100);  // every tick read is 100 ms later
    EXPECT_EQ(JSArray_SortStep(&fThread, obj, &sort, nullptr), kJSArray_Yield);
    // 100 ms at the first comparison, 200 at the second: the slice ends before it.
    EXPECT_EQ(sort.fI, 2u);
    EXPECT_EQ(sort.fJ, 2u);
    TovaTestClock::Set(0);
    // Resumed, the time starts afresh and the sort goes on where it was.
    sort.fStarted = TJSCore_Ticks();
    EXPECT_EQ(JSArray_SortStep(&fThread, obj, &sort, nullptr), kJSArray_Done);
    JSArray_SortEnd(&sort);
    EXPECT_EQ(Run("big.join('')"), "12345");
    // Through the interpreter: the slices are given back and the result is the same.
    TovaTestClock::Set(100);
    EXPECT_EQ(Run("[3, 1, 2, 5, 4].sort(function (x, y) { return y - x; }).join('')"), "54321");
    EXPECT_EQ(Run("var a = []; for (var i = 0; i < 30; ++i) a[i] = 29 - i; a.sort().join(',').length"), "79");
    TovaTestClock::Set(0);
}

TEST_F(FirstLineDeltasTest, NumberToLocaleStringInExtendedMode)
{
    EXPECT_EQ(Run("(1.5).toLocaleString()"), "1.5");
    EXPECT_EQ(Run("(10).toLocaleString(16)"), "a");  // toString's routine outside extended mode
    MakeGlobal(kTJSOption_Extended);
    // Extended mode also has no automatic semicolons.
    EXPECT_EQ(Run("(1.5).toLocaleString();"), "1.50");
    EXPECT_EQ(Run("(1234.567).toLocaleString();"), "1234.57");
    EXPECT_EQ(Run("(7).toLocaleString(16);"), "7.00");
    EXPECT_EQ(Run("(0/0).toLocaleString();"), "NaN");
    EXPECT_EQ(Run("(-1/0).toLocaleString();"), "-Infinity");
}

int32_t Formatter(bool valid, double time, int32_t form, uintptr_t host_data, char* buffer, int32_t size)
{
    if (host_data == 0)
        return -1;
    if (host_data == 1)
        return 0;  // an empty text is a text
    return std::snprintf(buffer, size_t(size), "%d:%d:%.0f:%d", form, valid ? 1 : 0, valid ? time : 0.0,
                         int(host_data));
}

TEST_F(FirstLineDeltasTest, ContextDateFormatterWritesTheTexts)
{
    TJSContext_SetDateFormatter(&fContext, Formatter, 42);
    ExpectRuns({
        {"new Date(5).toString()", "0:1:5:42"},
        {"new Date(5).toDateString()", "1:1:5:42"},
        {"new Date(5).toTimeString()", "2:1:5:42"},
        {"new Date(5).toLocaleString()", "3:1:5:42"},
        {"new Date(5).toLocaleDateString()", "4:1:5:42"},
        {"new Date(5).toLocaleTimeString()", "5:1:5:42"},
        {"new Date(5).toUTCString()", "6:1:5:42"},
        {"new Date(5).toGMTString()", "6:1:5:42"},
        {"new Date(0/0).toString()", "0:0:0:42"},
        {"typeof Date()", "string"},
    });
    TJSContext_SetDateFormatter(&fContext, Formatter, 1);
    EXPECT_EQ(Run("new Date(5).toString().length"), "0");
    // A formatter that declines leaves the engine's own text.
    TJSContext_SetDateFormatter(&fContext, Formatter, 0);
    EXPECT_EQ(Run("new Date(0/0).toString()"), "Invalid Date");
    TJSContext_SetDateFormatter(&fContext, nullptr, 0);
    EXPECT_EQ(Run("new Date(0/0).toLocaleString()"), "Invalid Date");
}

TEST_F(FirstLineDeltasTest, GettersAndSettersRunAsCalls)
{
    const char* prelude =
        "var log = ''; var o = {};"
        "o.__defineGetter__('x', function () { log += 'g'; return this.v * 2; });"
        "o.__defineSetter__('x', function (v) { log += 's'; this.v = v; return 99; });"
        "o.v = 5;";
    ExpectRuns({
        {"o.x", "10"},
        {"o['x'] + ':' + log", "10:g"},
        {"(o.x = 7) + ':' + o.v + ':' + log", "7:7:s"},  // the assignment's value, not the setter's
        {"var r = o.x++; r + ':' + o.v + ':' + log", "10:11:gs"},
        {"var r = ++o.x; r + ':' + o.v", "11:11"},
        {"o.x += 1; o.v + ':' + log", "11:gs"},
        {"typeof o.x + ':' + log", "number:g"},
        {"o.hasOwnProperty('x') + ':' + ('x' in o)", "true:true"},
        {"var n = 0; for (var p in o) if (p == 'x') n++; n", "1"},
        // Inherited accessors run with the object read as this.
        {"var c = {v: 1}; var p = {}; p.__defineGetter__('y', function () { return this.v; });"
         "function F() {} F.prototype = p; var f = new F(); f.v = 3; f.y",
         "3"},
        {"var q = {}; q.__defineSetter__('z', function (v) { log += v; });"
         "function G() {} G.prototype = q; var g = new G(); g.z = 4; g.hasOwnProperty('z') + log",
         "false4"},
        // A getter only ignores writes; a setter only reads undefined.
        {"var a = {}; a.__defineGetter__('k', function () { return 1; }); a.k = 2; a.k", "1"},
        {"var b = {}; b.__defineSetter__('k', function (v) {}); typeof b.k", "undefined"},
        // A plain definition ends the accessor; the other half stays when one is added.
        {"var d = {}; d.__defineGetter__('k', function () { return 1; }); delete d.k; d.k = 2; d.k", "2"},
        {"o.__defineGetter__('x', function () { return 'new'; }); o.x = 3; o.x + ':' + o.v", "new:3"},
        // Names on the global object and through with.
        {"this.__defineGetter__('gx', function () { return 'global'; }); gx", "global"},
        {"with (o) x", "10"},
        // A getter that returns a function is called with the base as this.
        {"var m = {w: 8}; m.__defineGetter__('f', function () { return function () { return this.w; }; }); m.f()",
         "8"},
        // Errors inside accessors reach the script.
        {"var e = {}; e.__defineGetter__('t', function () { throw 'boom'; });"
         "try { e.t; 'no' } catch (x) { x }",
         "boom"},
        {"try { o.__defineGetter__('x', 3); 'no' } catch (x) { x.name }", "TypeError"},
        // Built-ins read through the property list see undefined, never the pair.
        {"var arr = [1]; arr.__defineGetter__('0', function () { return 5; }); arr.join('-')", ""},
        {"Object.prototype.__defineGetter__.length", "2"},
    }, prelude);
    // The pair keeps its functions alive through a collection.
    ASSERT_EQ(Run("var h = {}; h.__defineGetter__('k', function () { return 'kept'; });"
                  "h.__defineSetter__('k', function (v) { this.s = v; }); 1"),
              "1");
    TJSGC_CollectTemporary(fThread.fClass);
    EXPECT_EQ(Run("h.k = 4; h.k + h.s"), "kept4");
}

}  // namespace
