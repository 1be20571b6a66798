// Scripts over values, strings and objects with each allocation failing in
// turn, from the engine's start to its teardown: every run either gives the
// script's own answer or stops with the memory error, and leaves nothing in use.
#include <string>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_interp.h"

namespace {

class FailureKitTest : public ScriptTest {
protected:
    // One engine from its start to its end, running the source; true when the
    // run gave `expected`. A run that neither gave it nor stopped with the
    // memory error is a fault of its own.
    static bool RunOnce(const std::string& source, const std::string& expected, int32_t charset, uint32_t options,
                        bool collector)
    {
        TJSContext ctx{};
        ctx.fCharSet = charset;
        ctx.fOptions = options;
        TJSThread setup{};
        setup.fContext = &ctx;
        setup.fClass = TJSClass_New();
        if (!setup.fClass)
            return false;
        // Without a collector a refused allocation is not retried, and the
        // paths that give up are taken.
        if (!collector)
            setup.fClass->fCollect = nullptr;
        std::string got;
        bool memory_error = true;
        if (TJSGlobal_Create(&ctx, &setup)) {
            TJSThread* thr = TJSThread_New(setup.fClass, &ctx);
            if (thr && TJSThread_Start(thr)) {
                const TJSObject fobj = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, source.data(),
                                                           int32_t(source.size()), 1, JS_CODETYPE_EVAL);
                int32_t r = kTJSSlice_NoMemory;
                if (fobj) {
                    const bool called = TJSThread_CallFunction(thr, 0, fobj);
                    TJSObject_AddGCLock(setup.fClass, fobj, -1);
                    r = called || TJSThread_IsActive(thr) ? kTJSSlice_WouldBlock : kTJSSlice_NoMemory;
                    while (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep)
                        r = TJSThread_RunSlice(thr, 1000000);
                }
                memory_error = r == kTJSSlice_NoMemory || TJSThread_HasMemoryError(thr);
                TJSValue v;
                TJSThread_CompletionValue(thr, &v);
                if (!memory_error && thr->fCType != JS_C_THROW && v.fKind == JS_PRM_STRING)
                    got = Text(v);
                else if (!memory_error)
                    got = "(kind " + std::to_string(v.fKind) + ")";
            }
            TJSThread_Finalize(thr);
        }
        TJSThread_ClearResults(&setup);
        TJSClass_Delete(setup.fClass);
        if (!memory_error) {
            EXPECT_EQ(got, expected) << "a run that did not stop with the memory error";
        }
        return !memory_error && got == expected;
    }
};

TEST_F(FailureKitTest, EachFailedAllocationStopsTheScriptCleanly)
{
    const struct {
        const char* fSource;
        const char* fExpected;
        int32_t fCharSet = kTJSCharSet_UTF8;
        uint32_t fOptions = 0;
    } cases[] = {
        // Properties deleted and revived in their place, and a prototype's read-only one.
        {"var o = {a: 1, b: 'x' + 2}; delete o.a; o.a = 3.5; var s = '';"
         " for (var k in o) s += k + o[k]; s",
         "a3.5bx2"},
        {"function P() {} P.prototype = Math; var p = new P(); p.PI = 1; p.n = 'own'; delete p.n;"
         " (p.n === undefined) + ',' + ('n' in p) + ',' + p.hasOwnProperty('PI')",
         "true,false,false"},
        // Numbers to text and back.
        {"[1e21, 0.1, Number('0x1A'), -0, 123.5e-3, Number(' 12 '), 5e-324, 2147483647 + 1].join(' ')",
         "1e+21 0.1 26 0 0.1235 12 4.940656458412465e-324 2147483648"},
        // Built-in members made on first read, once.
        {"var f = Object.prototype.toString; (f === Object.prototype.toString) + ({}).toString() +"
         " ({}).hasOwnProperty('x')",
         "true[object Object]false"},
        {"'abc'.charAt(1) + 'abcdef'.indexOf('cd') + 'a,b,c'.split(',').length + 'xy'.concat('z')",
         "b23xyz"},
        {"var s = ''; for (var i = 0; i < 300; ++i) s += i; s.length + s.substring(5, 9)", "7905678"},
        {"'\x82\xA0\x82\xA2' + 'ab'.charAt(1) + '\x82\xA0\x82\xA2'.length", "\x82\xA0\x82\xA2" "b2",
         kTJSCharSet_ShiftJIS},
        {"[(1.005).toFixed(2), (123.456).toPrecision(4), (0.00001).toExponential(), (255).toString(16)].join()",
         "1.00,123.5,1e-5,ff"},
        {"[7 / 2, 2147483647 + 1, Number('12.7'), typeof Math].join()", "3,-2147483648,12,undefined",
         kTJSCharSet_UTF8, kTJSOption_IntegerOnly},
        {"Object.version + Array.version;", "1.1.1.11.1.1.1", kTJSCharSet_UTF8, kTJSOption_Extended},
        {"function A() {} A.prototype.x = 1; var a = new A(); a.x = 2; a.y = 3; var s = '';"
         " for (var k in a) s += k; s + a.x + A.prototype.x", "xy21"},
        {"var a = [3, 1, 2]; a.sort(); a.reverse(); a.join('-') + a.length + [1, [2, 3]].toString()", "3-2-131,2,3"},
        {"var o = {}; o[1.5] = 'a'; o[-0] = 'b'; o[1e21] = 'c'; o['1.5'] + o['0'] + o['1e+21']", "abc"},
        // Arguments converted to undefined, a length from an object, a long push.
        {"var u = {toString: function() {}}, a = [1, 2], o = {length: 4294967295, push: Array.prototype.push};"
         " a.length = {valueOf: function() { return 1; }};"
         " 'ab'.split(u).length + ',' + [1, 2].join(u) + ',' + a.length + ',' + o.push('x') + o[4294967295]",
         "1,1undefined2,1,4294967296x"},
        // A replacement function's calls on an object this, its result grown between them.
        {"function T() {} T.prototype.toString = function () { return 'aXbXc'; };"
         " String.prototype.replace.call(new T(), /X/g, function (m, i, s) { return '' + i + s.length; })", "a15b35c"},
    };
    for (const bool collector : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.fSource) + (collector ? "" : " (no collector)"));
            ASSERT_TRUE(RunOnce(c.fSource, c.fExpected, c.fCharSet, c.fOptions, collector));
            // A run whose refused allocation a collection's retry made good has
            // undone itself with its engine: nothing to undo after it.
            TovaFailEachAllocation(
                [&] { return RunOnce(c.fSource, c.fExpected, c.fCharSet, c.fOptions, collector); }, [] {}, [] {});
        }
}

}  // namespace
