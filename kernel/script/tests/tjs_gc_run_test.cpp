// The collector under running scripts: objects that only locals, registers,
// closures and arrays reach survive the collections that many new objects
// start, and what became garbage goes.
#include "script/tests/tjs_builtin_test_support.h"

namespace {

class GCRunTest : public BuiltinRunTest {
protected:
    struct Case {
        const char* source;
        const char* result;
    };

    // A temporary collection now, from script.
    static int32_t Collect(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*)
    {
        TJSGC_Collect(thr->fClass, TOVA_JSGC_GEN_TEMPORARY);
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    }

    // The host lets go of the global "victim" now, as the DOM does with the
    // objects of a removed subtree.
    static int32_t DisposeVictim(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*)
    {
        TJSValue v;
        TJSObject_GetCS(thr, thr->fContext->fGlobal, "victim", &v);
        if (v.fKind == JS_PRM_OBJECT)
            TJSObject_Dispose(thr->fClass, TJSObject(v.fWord1));
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    }
};

TEST_F(GCRunTest, ReachableObjectsSurviveCollectionsDuringARun)
{
    const int32_t before = TJSClass_ObjectCount(Engine());
    EXPECT_EQ(Run("var a = []; for (var i = 0; i < 3000; ++i) a[i] = {v: i, w: [i]};"
                  " function keep(x) { return function () { return x.v; }; }"
                  " var f = keep({v: 7}); for (i = 0; i < 3000; ++i) new Object();"
                  " var s = 0; for (i = 0; i < 3000; ++i) s += a[i].v + a[i].w[0]; s + f()"),
              "8997007");
    EXPECT_GT(TJSClass_ObjectCount(Engine()), before + 2 * 3000);
    // Collections ran on the way (the first one at 768 objects).
    EXPECT_GT(Engine()->fSurvivors, 256);
    // Once the global lets go of them, a collection frees the arrays' objects.
    EXPECT_EQ(Run("a = null; f = null; 0"), "0");
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_LT(TJSClass_ObjectCount(Engine()), before + 100);
}

// What built-ins make and hand back is the collector's once nothing refers
// to it: no lock of its making stays behind.
// The collector counts objects, not bytes: a few dozen dead objects, far
// below the count that starts a collection, may hold strings that fill the
// tank. A string the tank refuses is asked for again after a collection,
// whichever operation makes it.
TEST_F(GCRunTest, ShortLivedObjectsWithLargeStringsLeaveRoomForTheNext)
{
    struct Case {
        const char* name;
        const char* make;  // a new string of about 160 KB from big and i
    } cases[] = {
        {"concatenation", "big + i"},
        {"concat", "big.concat(i)"},
        {"join", "[big, i].join('')"},
        {"substring", "big.substring(i)"},
        {"upper case", "big.toUpperCase()"},
        {"replace", "big.replace('x', i)"},
        {"escape", "escape(big)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = std::string("var big = 'x'; while (big.length < 160000) big += big;"
                                               " for (var i = 0; i < 200; ++i) { var o = {s: ") +
                                   c.make + "}; } var r = o.s.length > 150000; o = null; big = null; r";
        EXPECT_EQ(Run(source), "true");
        TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    }
}

TEST_F(GCRunTest, BuiltInResultsAreCollectedOnceDropped)
{
    // Constructors, prototypes and methods are made by the first round.
    const char* source = "for (var i = 0; i < 50; ++i) { new Array(1); [1, 2].concat([3]); new TypeError('t');"
                         " new Number(1); Object(true); eval('1'); [3, 1].slice(1); } 0";
    EXPECT_EQ(Run(source), "0");
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    const int32_t before = TJSClass_ObjectCount(Engine());
    EXPECT_EQ(Run(source), "0");
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), before);
}

// A call's activation goes when the call returns unless something can still
// reach it: a function made in the call, its arguments object, an eval.
TEST_F(GCRunTest, ActivationsGoWithTheirCallsUnlessKept)
{
    EXPECT_EQ(Run("function plain(x) { var y = x + 1; return y; }"
                  " function closure(x) { return function () { return x; }; }"
                  " function args() { return arguments; }"
                  " function evals(x) { eval('var z = x * 2'); return z; }"
                  " function deep(n) { return n ? deep(n - 1) + 1 : 0; } 0"),
              "0");
    struct Case {
        const char* source;
        const char* result;
        int32_t kept;  // objects left behind
    };
    const Case cases[] = {
        {"plain(1)", "2", 0},
        {"deep(50)", "50", 0},
        {"evals(4)", "8", 1},  // the eval's code holds the scope
        {"var k = closure(5); k()", "5", 2},  // the function and its activation
        {"var a = args(7, 8); '' + a[1] + a.length", "82", 2},
    };
    // A run leaves its own code behind.
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    int32_t before = TJSClass_ObjectCount(Engine());
    EXPECT_EQ(Run("0"), "0");
    const int32_t own = TJSClass_ObjectCount(Engine()) - before;
    for (const Case& c : cases) {
        TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
        before = TJSClass_ObjectCount(Engine()) + own;
        EXPECT_EQ(Run(c.source), c.result) << c.source;
        EXPECT_GE(TJSClass_ObjectCount(Engine()) - before, c.kept) << c.source;
        if (c.kept == 0) {
            EXPECT_EQ(TJSClass_ObjectCount(Engine()), before) << c.source;
        }
    }
    // What was kept still reads its variables after collections.
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(Run("k() + ':' + a[0] + ':' + closure(6)()"), "5:7:6");
}

// Each call of a function starts from the declarations alone, whatever an
// earlier call of it did to its variables.
TEST_F(GCRunTest, ACallSeesNothingOfTheCallsBeforeIt)
{
    DefineNative("collect", Collect);
    ExpectRuns({
        {"function f(x) { var y, r = y; y = x; return r } f(1) + ':' + f(2)", "undefined:undefined"},
        {"function f(a, b) { return typeof b } f(1, 2) + ':' + f(1)", "number:undefined"},
        {"function f(a, a) { return a } f(1, 2) + ':' + f(3)", "2:undefined"},
        {"function f(n) { var v = n; if (n) f(n - 1); return v } f(3) + ':' + f(0)", "3:0"},
        {"function f(n) { var v = n; return n ? f(n - 1) + v : 0 } f(20) + ':' + f(20)", "210:210"},
        // The same code closing over other scopes: each call sees its own.
        {"var a = [], s = ''; for (var i = 0; i < 3; i++) a[i] = (function (n) { return function () { var m = n;"
         " return m } })(i); for (i = 0; i < 6; i++) s += a[i % 3](); s",
         "012012"},
        {"function f(a) { if (a) return arguments.length; return 0 } f(0, 0, 0) + ':' + f(1)", "0:1"},
        // A variable named "arguments" is the arguments object until stored to.
        {"function f(s) { var arguments; if (s) { arguments = 3; return 0 } return typeof arguments } f(1) + f(0)",
         "0object"},
        // What an eval declared in one call is not the next call's.
        {"var e = 's'; function f(d) { if (d) eval('var e = 1'); return typeof e } f(1) + ':' + f(0)", "number:string"},
        {"function f() { var t = typeof g; function g() {} g = 1; return t } f() + ':' + f()", "function:function"},
        {"function f(x) { var o = {v: x}; return o } var a = f(1), b = f(2); a.v + ':' + b.v + ':' + (a === b)",
         "1:2:false"},
        {"function f(x) { return function () { return x } } var g = f(1); f(2); g()", "1"},
        {"function f(x) { var o = {v: x}; collect(); return o.v } f(1) + ':' + f(2) + ':' + f(3)", "1:2:3"},
    });
}

// An arguments object that outlives its call is all that holds the call's
// activation, which its aliases read and write: a collection must keep it.
TEST_F(GCRunTest, AnArgumentsObjectKeepsItsReturnedCallsFormals)
{
    EXPECT_EQ(Run("function m(a, b) { return arguments; } var x = m(1, 2); 0"), "0");
    for (int32_t i = 0; i < 3; ++i)
        TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(Run("x[0] = 5; '' + x[0] + x[1] + x.length"), "522");
    TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(Run("'' + x[0] + x[1]"), "52");
}

// A return's or throw's value waits in the try frame while the finally
// block runs; no register holds it then, so a collection in the finally
// block (also from a call it makes) must keep it through the frame.
TEST_F(GCRunTest, AValueWaitingForItsFinallyBlockSurvivesCollections)
{
    DefineNative("collect", Collect);
    ExpectRuns({
        {"function f() { try { throw {v: 'thrown'}; } finally { collect(); } }"
         " var r; try { f(); } catch (e) { r = e.v; } r",
         "thrown"},
        {"function f() { try { return {v: 'returned'}; } finally { collect(); } } f().v", "returned"},
        {"function g() { collect(); return 1; }"
         " function f() { try { return {v: 'during a call'}; } finally { g(); } } f().v",
         "during a call"},
        {"function f() { try { throw {v: 'from catch'}; } catch (e) { throw {v: e.v + ' again'}; }"
         " finally { collect(); } } var r; try { f(); } catch (e) { r = e.v; } r",
         "from catch again"},
        {"eval(\"({v: 'before the try'}); try { for (var k in {a: 1}) { collect(); null.x; } } catch (e) { }\").v",
         "before the try"},
    });
}

// Between two slices the value can stand in a try frame that has not reached
// its finally block yet (the slice ended with the unwinding); another state
// or the host may collect then.
TEST_F(GCRunTest, AValueWaitingBetweenSlicesSurvivesCollections)
{
    const Case cases[] = {
        {"function f() { try { throw {v: 'thrown'}; } finally { } } var r; try { f(); } catch (e) { r = e.v; } r",
         "thrown"},
        {"function f() { try { return {v: 'returned'}; } finally { } } f().v", "returned"},
        {"function f() { try { throw 1; } catch (e) { throw {v: 'from catch'}; } finally { } }"
         " var r; try { f(); } catch (e) { r = e.v; } r",
         "from catch"},
    };
    TovaTestClock::Set(2);  // every tick read 2 ms later: a slice of 1 ms runs one instruction
    for (const Case& c : cases) {
        TJSThread* thr = Start(c.source);
        ASSERT_NE(thr, nullptr);
        int32_t r;
        do {
            r = TJSThread_RunSlice(thr, 1);
            TJSGC_Collect(Engine(), TOVA_JSGC_GEN_TEMPORARY);
        } while (r == kTJSSlice_WouldBlock);
        EXPECT_EQ(Finish(thr, r), c.result) << c.source;
    }
    TovaTestClock::Set(0);
}

// call and apply wrap a primitive this; the wrapper lives in no register, so
// it must stay locked while the callee's frame is set up, which makes the
// activation and may collect. Many calls make a collection fall there.
TEST_F(GCRunTest, APrimitiveThisOfCallAndApplySurvivesTheCallsSetUp)
{
    ExpectRuns({
        {"function f() { return this; } var bad = 0;"
         " for (var i = 0; i < 3000; i++) { var r = f.call(i); if (typeof r != 'object' || r != i) bad++; } bad",
         "0"},
        {"function f(a) { return this + a; } var bad = 0;"
         " for (var i = 0; i < 3000; i++) { if (f.apply('s', [i]) != 's' + i) bad++; } bad",
         "0"},
    });
}

// A for-in over an object that the host disposes of on the way ends with the
// names it gave; it reads nothing of the records the object had, whatever
// took their memory since.
TEST_F(GCRunTest, AForInOverAnObjectDisposedOnTheWayEnds)
{
    DefineNative("dispose", DisposeVictim);
    DefineNative("collect", Collect);
    ExpectRuns({
        {"var victim = {a: 1, b: 2, c: 3}; var seen = '';"
         " for (var k in victim) { seen += k; dispose(); var junk = {x: 1, y: 2, z: 3, w: 4}; }"
         " seen + ':' + victim.a + ':' + ('b' in victim)",
         "a:undefined:false"},
        // Its prototype's names come as before.
        {"function F() { this.own = 1; } F.prototype.inherited = 2; var victim = new F(); var seen = '';"
         " for (var k in victim) { seen += k; dispose(); } seen",
         "own"},
        // The prototype it stood on lost its last other reference: the walk
        // holds it, through collections, to its end.
        {"function F() {} F.prototype = {x: 1, y: 2}; var victim = new F(); F.prototype = {}; var seen = '';"
         " for (var k in victim) { seen += k; dispose(); collect(); var junk = {p: 1, q: 2, r: 3}; } seen",
         "xy"},
        // Names put on it again afterwards are its own once more.
        {"var victim = {a: 1, b: 2}; dispose(); victim.b = 5; var seen = '';"
         " for (var k in victim) seen += k + victim[k]; seen",
         "b5"},
    });
}

// A host class that keeps its own place in the cursor, as the DOM's do: its
// names come by number, the number in the cursor's last word.
constexpr TJSBlock kCountedNames = 0x40000000;
TJSFixed CountedEnumNext(TJSThread*, TJSObject, TJSEnumCursor* cursor)
{
    const TJSBlock i = cursor->fLast & ~kCountedNames;
    if (i >= 3)
        return 0;
    cursor->fLast = kCountedNames | (i + 1);
    const char name[2] = {char('p' + i), 0};
    return TJSCore_FixedNew(name, 1, kTJSCategory_JS);
}
const TJSClassOps kCountedClass = [] {
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassName = "Counted";
    ops.fEnumNextOwn = CountedEnumNext;
    return ops;
}();

// Disposed of on the way, a host object is a plain one of no properties: its
// class's place in the cursor is no property of it to go on from.
TEST_F(GCRunTest, AForInOverAHostObjectDisposedOnTheWayEnds)
{
    DefineNative("dispose", DisposeVictim);
    const TJSObject host = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
    ASSERT_NE(host, 0u);
    TJSObject_SetClass(Engine(), host, &kCountedClass);
    TJSValue v;
    TJSValue_SetObject(&v, Engine(), host);
    ASSERT_TRUE(TJSObject_SetPropertyCS(&fThread, fContext.fGlobal, "victim", &v));
    TJSObject_AddGCLock(Engine(), host, -1);
    EXPECT_EQ(Run("var seen = ''; for (var k in victim) seen += k; seen"), "pqr");
    EXPECT_EQ(Run("seen = ''; for (var k in victim) { seen += k; dispose(); } seen"), "p");
}

// Two states share the scheduler's budget and both run to their ends.
TEST_F(GCRunTest, SchedulerRunsTwoStatesToTheirEnds)
{
    const char* source = "var n = 0; for (var i = 0; i < 20000; ++i) n += 2; n";
    TJSThread* a = Start(source);
    TJSThread* b = Start("var m = 0; for (var j = 0; j < 20000; ++j) m += 3; m");
    ASSERT_TRUE(a && b);
    TovaTestClock::Set(1);  // every tick read a millisecond later
    int32_t runs = 0;
    bool more_at_once = false;
    while (TJSThread_IsActive(a) || TJSThread_IsActive(b)) {
        const int32_t next = TJSClass_Run(Engine(), 100, -1);
        more_at_once = more_at_once || next == 0;
        ASSERT_LT(++runs, 100000);
    }
    TovaTestClock::Set(0);
    EXPECT_TRUE(more_at_once);
    EXPECT_GT(runs, 1);
    EXPECT_EQ(TJSClass_Run(Engine(), 100, -1), 2147483647);
    EXPECT_EQ(Finish(a, 0), "40000");
    EXPECT_EQ(Finish(b, 0), "60000");
}

}  // namespace
