// The interpreter: operations and their run-time errors, the unwinding of
// try/finally, with and for-in frames, the loop guard and the frame limit,
// conversions through toString/valueOf, time slices, and native routines
// that wait or start calls.
#include <vector>

#include "script/tests/tjs_run_support.h"

namespace {

class InterpTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        DefineObject();
    }

    std::string Global(const char* name) { return Member(fContext.fGlobal, name); }
};

TEST_F(InterpTest, OperationsGiveTheirValues)
{
    ExpectRuns({
        {"var a = 1, b = 2; a + b * 3", "7"},
        {"var s = 'a'; s += 1; s += 2; s", "a12"},
        {"var i = 5; i++ + ':' + i + ':' + ++i + ':' + i-- + ':' + --i", "5:6:7:7:5"},
        {"var o = {p: 1}; o.p++; o['p'] += 10; o.p", "12"},
        {"var n = '3'; n++; typeof n + n", "number4"},
        {"var x = 6; x -= 1; x *= 2; x /= 5; x %= 3; x <<= 4; x >>= 1; x >>>= 1; x &= 7; x |= 8; x ^= 3; x", "11"},
        {"typeof undefinedName", "undefined"},
        {"typeof 1 + typeof 'a' + typeof null + typeof {} + typeof function () {}", "numberstringobjectobjectfunction"},
        {"newName = 4; this.newName", "4"},
        {"var o = {a: 1}; delete o.a; typeof o.a", "undefined"},
        {"var v = 1; delete v", "false"},
        {"delete 1", "true"},
        {"delete nowhere.at.all", "throw ReferenceError: nowhere is not defined."},
        {"'a' in {a: 1}", "true"},
        {"'b' in {a: 1}", "false"},
        {"1 && 2", "2"},
        {"0 && 2", "0"},
        {"0 || 'x'", "x"},
        {"1 ? 'y' : 'n'", "y"},
        {"'' ? 'y' : 'n'", "n"},
        {"void 1", "undefined"},
        {"!1 + ':' + -'2' + ':' + ~5 + ':' + +'7'", "false:-2:-6:7"},
        {"1 == '1'", "true"},
        {"1 === '1'", "false"},
        {"null == undefined", "true"},
        {"var o = {}; o === o", "true"},
        {"(1, 2)", "2"},
        {"this.x = 3; with ({x: 1}) { x = 2 } x", "3"},
        {"var o = {x: 1}; with (o) { x = 2 } o.x", "2"},
        {"var o = {x: 1}; with (o) { var y = x } y", "1"},
        {"var s = ''; for (var k in {a: 1, b: 2}) s += k; s", "ab"},
        {"var s = ''; for (var k in {a: 1, b: 2, c: 3}) { if (k == 'b') break; s += k } s", "a"},
        {"var s = ''; for (var k in {a: 1, b: 2, c: 3}) { if (k == 'b') continue; s += k } s", "ac"},
        // A name holding a NUL is the whole name, so it reads its own property back.
        {"var o = {}; o['a\\0b'] = 7; var s = ''; for (var k in o) s += k.length + ':' + o[k]; s", "3:7"},
        {"var o = {}; for (o.k in {z: 1}); o.k", "z"},
        {"var r; switch (2) { case 1: r = 'a'; break; case 2: r = 'b'; break; default: r = 'c' } r", "b"},
        {"var r = ''; switch (3) { case 1: r += 'a'; default: r += 'd'; case 2: r += 'b' } r", "db"},
        {"var i = 0, s = 0; do { s += i } while (++i < 5); s", "10"},
        {"var i, s = ''; for (i = 0; i < 3; i++) { if (i == 1) continue; s += i } s", "02"},
        {"outer: for (var i = 0; i < 3; i++) { for (;;) { continue outer } } i", "3"},
        // A continue to an outer loop leaves the for-in it is in; one to a
        // labelled for-in goes on with it.
        {"var s = ''; o: for (var i = 0; i < 2; i++) { for (var k in {a: 1, b: 2}) { s += i + k; continue o } } s",
         "0a1a"},
        {"var s = ''; o: for (var a in {x: 1, y: 1}) { for (var b in {p: 1, q: 1}) { s += a + b; continue o } } s",
         "xpyp"},
        {"var s = ''; o: for (var i = 0; i < 2; i++) { with ({}) { for (var k in {a: 1}) {"
         " try { s += i; continue o } finally { s += 'f' } } } } s",
         "0f1f"},
        {"var s = ''; o: for (var a in {x: 1, y: 1}) { s += a; continue o } s", "xy"},
        {"var s = ''; o: p: for (var a in {x: 1, y: 1}) { for (;;) { s += a; continue o } } s", "xy"},
        // A continue to an outer loop leaves the inner for-in's frame, but not the outer one's.
        {"var s = ''; outer: for (var i in {a: 1, b: 2}) { for (var j in {c: 1, d: 2}) {"
         " if (j == 'd') continue outer; s += i + j } } s",
         "acbc"},
        {"var s = ''; outer: for (var i = 0; i < 2; i++) { for (var j in {c: 1, d: 2}) {"
         " try { if (j == 'd') continue outer; s += i + j } finally { s += '.' } } } s",
         "0c..1c.."},
        {"var s = ''; a: b: for (var i in {x: 1, y: 2}) { with ({}) { for (var j in {c: 1}) continue a; } s += i } s", ""},
        {"var s = ''; l: { s += 'a'; break l; s += 'b' } s", "a"},
        {"var f = function () { return this }; f() === this", "true"},
        {"var re = /a+/; re === re", "true"},
        {"var a = 2, s = '3'; -a + ':' + !a + ':' + ~a + ':' + +s + ':' + typeof void a", "-2:false:-3:3:undefined"},
        {"var a = 'q'; a + typeof nowhereAtAll + typeof a", "qundefinedstring"},
        {"var x; function f() { x = 1; return; } typeof f()", "undefined"},
        {"var x; function f() { x = 1; return\n} typeof f()", "undefined"},
    });
}

// Short of memory for the flat copy of the records at the first step: that
// step reads the records themselves, and the next makes the copy.
TEST_F(InterpTest, CodeWhoseFlatCopyCannotBeMadeRunsFromItsRecords)
{
    TJSThread* thr = Start("var s = 0; for (var i = 0; i < 5; i++) s += i; s");
    ASSERT_NE(thr, nullptr);
    TovaFailAllocationAt(1);
    int32_t r = TJSThread_RunSlice(thr, 1000000);
    const bool delivered = TovaAllocationFailureDelivered();
    TovaFailAllocationAt(0);
    EXPECT_TRUE(delivered);
    while (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep)
        r = TJSThread_RunSlice(thr, 1000000);
    EXPECT_EQ(Finish(thr, r), "10");
}

TEST_F(InterpTest, RunTimeErrorsCarryTheirTexts)
{
    ExpectRuns({
        {"missing", "throw ReferenceError: missing is not defined."},
        {"missing()", "throw ReferenceError: missing is not defined."},
        {"var u; u.p", "throw TypeError: undefined cannot be converted to an object."},
        {"var u; u['p']", "throw TypeError: undefined has no properties."},
        {"var n = null; n['p']", "throw TypeError: object has no properties."},
        {"var n = null; n.p", "throw TypeError: null cannot be converted to an object."},
        {"var f = 1; f()", "throw TypeError: f is not a function."},
        {"(1)()", "throw TypeError: number is not a function."},
        {"var o = {}; o.m()", "throw TypeError: m is not a function."},
        {"var c = 1; new c", "throw TypeError: c is not a constructor."},
        {"new Function.prototype.call", "throw TypeError: call is not a constructor."},
        {"1 in 2", "throw TypeError: Right operand of the 'in' operator is not an object."},
        {"1 instanceof 2", "throw TypeError: Right operand of the 'instanceof' operator is not a function."},
        {"({}) instanceof {}", "throw TypeError: Right operand of the 'instanceof' operator is not a function."},
        {"throw 5", "throw 5"},
        {"try { missing } catch (e) { e.name + '/' + e.message + '/' + e.lineNumber }",
         "ReferenceError/missing is not defined./undefined"},
        {"var o = {valueOf: function () { return {} }, toString: function () { return {} }}; o * 1",
         "throw TypeError: "},
    });
}

TEST_F(InterpTest, AShortCutOfALogicalOrConditionalOperatorIsAValueNotAReference)
{
    // "&&", "||" and "?:" give their last operand's reference, but a short cut
    // gives the first operand's value: storing to it is a ReferenceError (it
    // hung the page or stopped its scripts as out of memory), reading, calling
    // and deleting it take it as the value it is.
    ExpectRuns({
        {"var o; (0 && o) = 5", "throw ReferenceError: "},
        {"var o = 1; (o ? o : o) = 5", "throw ReferenceError: "},
        {"var o; var r = (0 && o) = 5", "throw ReferenceError: "},
        {"var o = 0; (0 && o)++", "throw ReferenceError: "},
        {"var o = 0; --(0 && o)", "throw ReferenceError: "},
        {"var o = 0; (0 && o) += 1", "throw ReferenceError: "},
        {"var o, x = {a: 1}; for ((0 && o) in x);", "throw ReferenceError: "},
        {"var o; try { (0 && o) = 5 } catch (e) { e.name }", "ReferenceError"},
        {"var o; typeof (0 && o)", "number"},
        {"var o; delete (0 && o)", "true"},
        {"var f = function () { return 7 }, g; (f || g)()", "7"},
        {"var f = function () { return this }, g; (f || g)() === this", "true"},
        {"var o; (0 && o)()", "throw TypeError: number is not a function."},
        // Where the last operand is taken, it stays the reference it is.
        {"var o; (1 && o) = 5; o", "5"},
        {"var o = {m: function () { return this }}, g; (g || o.m)() === o", "true"},
        {"var o = 's'; typeof (1 && o)", "string"},
    });
}

TEST_F(InterpTest, ConversionsCallValueOfAndToStringInHintOrder)
{
    ExpectRuns({
        {"({valueOf: function () { return 2 }}) * 3", "6"},
        // No hint: valueOf first; Object.prototype.valueOf gives the object, so toString follows.
        {"'' + {toString: function () { return 'T' }}", "T"},
        {"var o = {valueOf: function () { return 1 }, toString: function () { return 's' }}; o + ''", "1"},
        {"var o = {toString: function () { return 'k' }}; var t = {k: 9}; t[o]", "9"},
        {"var o = {toString: function () { return 'k' }}; var t = {}; t[o] = 3; t.k", "3"},
        {"var o = {valueOf: function () { return 4 }}; o++; o", "5"},
        {"var o = {valueOf: function () { return 4 }}; var p = o; p += 1; p", "5"},
        {"var o = {valueOf: function () { return 4 }}; o == 4", "true"},
        {"var o = {valueOf: function () { return 4 }}; o < 5", "true"},
        {"var a = {valueOf: function () { return 2 }}, b = {valueOf: function () { return 3 }}; a * b", "6"},
        {"var o = {toString: function () { return 'p' }}; o in {p: 1}", "true"},
        // Two attempts and no more, both on the object the conversion started on.
        {"var n = 0, o = {valueOf: function () { n++; return {} }, toString: function () { n += 10; return {} }};"
         "try { o * 1 } catch (e) { } n",
         "11"},
        {"1 + {valueOf: function () { return {} }, toString: function () { return 1 }}", "2"},
        {"var o = {valueOf: function () { return {} }, toString: function () { return this === o }}; '' + o", "true"},
        {"var o = {valueOf: function () { throw 'inside' }}; try { o * 1 } catch (e) { 'caught ' + e }",
         "caught inside"},
    });
}

TEST_F(InterpTest, FinallyBlocksOverrideAndResume)
{
    ExpectRuns({
        {"function f() { try { return 1 } finally { return 2 } } f()", "2"},
        {"function f() { try { return 1 } finally { log = 'f' } } f() + log", "1f"},
        {"var s = ''; function f() { try { throw 'x' } finally { s += 'f' } }"
         "try { f() } catch (e) { s += e } s",
         "fx"},
        {"var s = ''; while (true) { try { break } finally { s += 'f' } } s + 'after'", "fafter"},
        {"var s = ''; for (var i = 0; i < 2; i++) { try { continue } finally { s += i } } s", "01"},
        {"var s = ''; try { s += 'a' } catch (e) { s += 'b' } finally { s += 'c' } s", "ac"},
        {"var s = ''; try { throw 1 } catch (e) { s += 'c' + e } finally { s += 'f' } s", "c1f"},
        {"var s = ''; try { try { throw 1 } finally { s += 'i' } } catch (e) { s += 'o' + e } s", "io1"},
        {"try { throw 1 } catch (e) { } typeof e", "undefined"},
        {"var s = ''; try { throw 1 } catch (e) { try { throw 2 } catch (e) { s += e } s += e } s", "21"},
        {"function f() { try { throw 1 } catch (e) { return 'r' + e } finally { log2 = 1 } } f() + log2", "r11"},
        {"var s = ''; with ({}) { try { throw 1 } catch (e) { s += e } } s", "1"},
        {"function f() { for (var k in {a: 1}) { try { return k } finally { } } } f()", "a"},
    });
}

// Never answers: each entry counts as a backward jump of its frame.
int gSpins = 0;
int32_t SpinsForever(TJSThread*, TJSValue*, TJSObject, TJSRegArray*)
{
    ++gSpins;
    return 0;
}

// Jumps out of statements nested past the 128th code array (a switch body
// each) land where they should: the array number fills a label's top byte.
TEST_F(InterpTest, JumpsOutOfDeeplyNestedSwitchesLandInTheCode)
{
    for (const int depth : {127, 128, 200, 254}) {
        std::string source = "var r = '';";
        for (int i = 0; i < depth; ++i)
            source += " switch (1) { case 1:";
        source += " r += 'in'; break;";
        for (int i = 0; i < depth; ++i)
            source += " }";
        source += " r + ':out'";
        EXPECT_EQ(Run(source.c_str()), "in:out") << depth;
    }
}

TEST_F(InterpTest, LoopGuardFiresAfterAMillionBackwardJumps)
{
    // Each pass jumps back once: the guard fires at the 1,000,001st.
    EXPECT_EQ(Run("n = 0; for (;;) n++"), "memory error");
    EXPECT_EQ(Global("n"), "1000001");
    EXPECT_EQ(Run("for (var i = 0; i < 500000; i++); i"), "500000");
    DefineNative("spinsForever", SpinsForever);
    gSpins = 0;
    EXPECT_EQ(Run("spinsForever()"), "memory error");
    EXPECT_EQ(gSpins, 1000001);
}

TEST_F(InterpTest, MoreThanTheSavedFrameLimitIsTheMemoryError)
{
    // The bottom frame and the global code's frame are saved below the first call.
    EXPECT_EQ(Run("function f(n) { return n ? f(n - 1) + 1 : 0 } f(1023)"), "1023");
    EXPECT_EQ(Run("function f(n) { return n ? f(n - 1) + 1 : 0 } f(1024)"), "memory error");
    EXPECT_EQ(Run("function f() { return f() } f()"), "memory error");
}

// Saved frames sit in pages that come and go with the frames: what is pushed
// reads back the same across page ends, every page is given back, and a page
// that cannot be made or the last page full refuses the push.
TEST_F(InterpTest, SavedFramesReadBackAcrossPagesAndGiveThePagesBack)
{
    const TTankUsage before = TovaTankUsage();
    TJSFrameStack* st = TJSFrameStack_New();
    ASSERT_NE(st, nullptr);
    const TTankUsage empty = TovaTankUsage();
    TJSFrame f{};
    EXPECT_FALSE(TJSFrameStack_Pop(st, &f));
    const int32_t most = kTJSFramePages * kTJSFramePageItems;
    ASSERT_GT(most, kTJSFrame_MaxSaved);
    TTankUsage one_page{};
    for (int32_t i = 0; i < most; ++i) {
        f.fPC = i;
        f.fLine = 7 * i;
        ASSERT_TRUE(TJSFrameStack_Push(st, &f)) << i;
        if (i == 0)
            one_page = TovaTankUsage();
    }
    EXPECT_FALSE(TJSFrameStack_Push(st, &f));
    EXPECT_EQ(TJSFrameStack_Count(st), most);
    for (int32_t i = 0; i < most; ++i)
        ASSERT_EQ(TJSFrameStack_At(st, i)->fLine, 7 * i) << i;
    for (int32_t i = most - 1; i >= 0; --i) {
        ASSERT_TRUE(TJSFrameStack_Pop(st, &f));
        ASSERT_EQ(f.fPC, i);
        if (i == kTJSFramePageItems)  // the second page's first frame: the page goes with it
            TovaExpectSameUsage(one_page, "with one page left");
    }
    TovaExpectSameUsage(empty, "after the last pop");
    TovaFailAllocationAt(1);
    EXPECT_FALSE(TJSFrameStack_Push(st, &f));
    TovaFailAllocationAt(0);
    EXPECT_EQ(TJSFrameStack_Count(st), 0);
    TovaExpectSameUsage(empty, "after a refused page");
    TJSFrameStack_Delete(st);
    TovaExpectSameUsage(before, "after the stack went");
}

TEST_F(InterpTest, EverySliceLengthGivesTheSameResult)
{
    const char* source =
        "var s = '', o = {valueOf: function () { return 3 }};"
        "function f(a, b) { try { for (var k in {x: 1, y: 2}) s += k + a; return b * o } finally { s += '!' } }"
        "with ({w: 'w'}) s += w; s + f(1, 2) + s + Function('a', 'return a')(7)";
    const std::string whole = Run(source);
    EXPECT_EQ(whole, "w6wx1y1!7");
    EXPECT_EQ(fSlices, 1);
    // Each read of the clock moves it on: every slice ends after one instruction.
    TovaTestClock::Set(1);
    EXPECT_EQ(Run(source, 0), whole);
    EXPECT_GT(fSlices, 60);
    TovaTestClock::Set(0);
}

// Waits on its first entry, answers on the next.
int gEntries = 0;
int32_t Waits(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*)
{
    ++gEntries;
    if (TJSThread_FrameUserData(thr, 0) == 0) {
        TJSThread_SetFrameUserData(thr, 0, 1);
        TJSThread_RequestBreak(thr);
        return 0;
    }
    return TJSThread_ResultInt(thr, 42) ? 0 : -1;
}

int32_t Sleeps(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    if (TJSThread_FrameUserData(thr, 1) == 0) {
        TJSThread_SetFrameUserData(thr, 1, 1);
        TJSThread_RequestIOSleep(thr);
        return 0;
    }
    return TJSThread_ResultInt(thr, TJSRegArray_Length(regs)) ? 0 : -1;
}

// Counts its entries while it keeps running without an answer.
int32_t Spins(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*)
{
    if (++gEntries == 3)
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    return 0;
}

TEST_F(InterpTest, WaitingRoutineIsEnteredAgainOnTheNextSlice)
{
    DefineNative("waits", Waits);
    DefineNative("sleeps", Sleeps);
    DefineNative("spins", Spins);
    gEntries = 0;
    TJSThread* thr = Start("waits() + sleeps(1, 2)");
    ASSERT_NE(thr, nullptr);
    EXPECT_EQ(TJSThread_RunSlice(thr, 1000), kTJSSlice_WouldBlock);
    EXPECT_EQ(gEntries, 1);
    EXPECT_FALSE(TJSThread_CheckBreakProgress(thr));  // the flag is cleared when the slice returns
    EXPECT_EQ(TJSThread_RunSlice(thr, 1000), kTJSSlice_IOSleep);
    EXPECT_EQ(gEntries, 2);
    EXPECT_EQ(TJSThread_RunSlice(thr, 1000), 0);
    EXPECT_EQ(Finish(thr, 0), "44");

    gEntries = 0;
    EXPECT_EQ(Run("spins(); 'done'"), "done");
    EXPECT_EQ(gEntries, 3);
}

// A host object whose "late" it can tell only after a wait (as a document
// the parser may still give an element of that name): the first look asks
// for a break, the next answers 7.
bool gLateWaited = false;
bool LateOwn(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    char text[8];
    const int32_t n = TJSCore_FixedCopy(name, text, sizeof text);
    if (std::string(text, size_t(n)) != "late")
        return kTJSPlainObjectClass.fGetOwn(thr, obj, name, out);
    TJSValue_SetUndefined(out);
    if (!gLateWaited) {
        gLateWaited = true;
        TJSThread_RequestBreak(thr);
        return true;
    }
    TJSValue_SetInt(out, 7);
    return true;
}

// Its "gone" it cannot tell before a wait, and then has.
bool gGoneWaited = false;
bool GoneOwn(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    char text[8];
    const int32_t n = TJSCore_FixedCopy(name, text, sizeof text);
    if (std::string(text, size_t(n)) != "gone")
        return kTJSPlainObjectClass.fHasOwn(thr, obj, name);
    if (gGoneWaited)
        return true;
    gGoneWaited = true;
    TJSThread_RequestBreak(thr);
    return false;
}

// A name looked up through a scope object that waits is looked up again
// when the thread goes on: its code does not move on with nothing.
TEST_F(InterpTest, ANameOfAScopeObjectThatWaitsIsLookedUpAgain)
{
    static const TJSClassOps waiting = [] {
        TJSClassOps ops = kTJSPlainObjectClass;
        ops.fGetOwn = LateOwn;
        ops.fHasOwn = GoneOwn;
        return ops;
    }();
    const TJSObject held = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
    ASSERT_NE(held, 0u);
    TJSObject_SetClass(fThread.fClass, held, &waiting);
    TJSValue v;
    TJSValue_SetObject(&v, fThread.fClass, held);
    ASSERT_TRUE(TJSObject_SetPropertyCS(&fThread, fContext.fGlobal, "held", &v));
    const struct {
        const char* fSource;
        const char* fResult;
    } cases[] = {
        {"with (held) late + 1", "8"},
        {"with (held) try { late * 2 } catch (e) { 'caught' }", "14"},
    };
    for (const auto& c : cases) {
        gLateWaited = false;
        EXPECT_EQ(Run(c.fSource), c.fResult) << c.fSource;
        EXPECT_TRUE(gLateWaited) << c.fSource;
    }
    // An assignment's name: the object that has it is the one told after
    // the wait, not the next one along the chain.
    EXPECT_EQ(Run("with (held) gone = 5; typeof gone + held.gone"), "undefined5");
    EXPECT_TRUE(gGoneWaited);
}

int32_t Throws(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*)
{
    TJSThread_RaiseErrorMessage(thr, kTJSError_Range, "argument %d is out of range", 3);
    return -1;
}

TEST_F(InterpTest, RoutineErrorsAreCaughtByScript)
{
    DefineNative("throws", Throws);
    EXPECT_EQ(Run("try { throws() } catch (e) { e.name + ': ' + e.message }"),
              "RangeError: argument 3 is out of range");
    EXPECT_EQ(Run("throws()"), "throw RangeError: argument 3 is out of range");
}

TEST_F(InterpTest, AbortSkipsFinallyBlocksDownToTheBottomFrame)
{
    TJSThread* thr = Start("function f() { try { for (;;) ; } finally { ran = 1 } } f()");
    ASSERT_NE(thr, nullptr);
    TovaTestClock::Set(1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(TJSThread_RunSlice(thr, 0), kTJSSlice_WouldBlock);
    TovaTestClock::Set(0);
    EXPECT_EQ(TJSThread_SavedFrames(thr), 3);  // bottom, global code, f; the try frame is current
    TJSThread_Abort(thr);
    EXPECT_TRUE(TJSThread_IsReady(thr));
    EXPECT_EQ(TJSThread_SavedFrames(thr), 0);
    EXPECT_EQ(TJSThread_RunSlice(thr, 10), 0);
    TJSThread_Finalize(thr);
    EXPECT_EQ(Run("typeof ran"), "undefined");
}

TEST_F(InterpTest, StopReleasesAStateMidway)
{
    const int32_t objects = TJSClass_ObjectCount(fThread.fClass);
    TJSThread* thr = Start("function f() { with ({}) { for (var k in {a: 1}) { try { while (1); } finally {} } } } f()");
    ASSERT_NE(thr, nullptr);
    TovaTestClock::Set(1);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(TJSThread_RunSlice(thr, 0), kTJSSlice_WouldBlock);
    TovaTestClock::Set(0);
    EXPECT_GT(TJSThread_SavedFrames(thr), 4);
    TJSThread_Finish(thr);
    EXPECT_TRUE(TJSThread_IsEmpty(thr));
    EXPECT_EQ(TJSThread_RunSlice(thr, 10), 0);
    TJSThread_Finalize(thr);
    // Nothing the frames held stays locked.
    EXPECT_GE(TJSClass_ObjectCount(fThread.fClass), objects);
}

}  // namespace

namespace {

// Notes the slice its state was given, waits once, then answers.
std::vector<int32_t> gSliceLengths;
int32_t NotesSlice(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*)
{
    if (TJSThread_FrameUserData(thr, 0) == 0) {
        gSliceLengths.push_back(int32_t(thr->fDeadline - TJSCore_Ticks()));
        TJSThread_SetFrameUserData(thr, 0, 1);
        TJSThread_RequestBreak(thr);
        return 0;
    }
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

TEST_F(InterpTest, SchedulerSharesItsBudgetAmongTheStates)
{
    DefineNative("notesSlice", NotesSlice);
    EXPECT_EQ(TJSClass_Run(fThread.fClass, 100, -1), kTJSClass_NothingToRun);
    TJSThread* a = Start("notesSlice()");
    TJSThread* b = Start("notesSlice()");
    ASSERT_TRUE(a && b);
    gSliceLengths.clear();
    EXPECT_EQ(TJSClass_Run(fThread.fClass, 100, -1), 0);
    EXPECT_EQ(gSliceLengths, (std::vector<int32_t>{50, 50}));
    EXPECT_EQ(TJSClass_Run(fThread.fClass, 100, -1), kTJSClass_NothingToRun);
    EXPECT_FALSE(TJSThread_IsActive(a));
    TJSThread_Finalize(a);
    TJSThread_Finalize(b);
    // A budget too small to share still gives each state a slice of 1.
    a = Start("notesSlice()");
    b = Start("notesSlice()");
    gSliceLengths.clear();
    EXPECT_EQ(TJSClass_Run(fThread.fClass, 1, -1), 0);
    EXPECT_EQ(gSliceLengths, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(TJSClass_Run(fThread.fClass, 100, -1), kTJSClass_NothingToRun);
    EXPECT_FALSE(TJSThread_IsActive(b));
    // A state with the memory error gets no slice.
    TJSThread* c = Start("notesSlice()");
    TJSThread_SetMemoryError(c);
    gSliceLengths.clear();
    EXPECT_EQ(TJSClass_Run(fThread.fClass, 100, -1), kTJSClass_NothingToRun);
    EXPECT_TRUE(gSliceLengths.empty());
    for (TJSThread* t : {a, b, c})
        TJSThread_Finalize(t);
}

// A budget used up stops the run; the next one resumes after the last state run.
TEST_F(InterpTest, SchedulerResumesAfterTheStateWhereItStopped)
{
    TovaTestClock::Set(1);
    TJSThread* states[3];
    for (TJSThread*& t : states)
        t = Start("for (;;) ;");
    // Newest first: states[2], states[1], states[0]. A budget of 1 ms stops after one.
    EXPECT_EQ(TJSClass_Run(fThread.fClass, 1, 1), 0);
    EXPECT_EQ(fThread.fClass->fResumeThread, states[1]);
    EXPECT_EQ(TJSClass_Run(fThread.fClass, 1, 1), 0);
    EXPECT_EQ(fThread.fClass->fResumeThread, states[0]);
    EXPECT_EQ(TJSClass_Run(fThread.fClass, 1, 1), 0);
    EXPECT_EQ(fThread.fClass->fResumeThread, states[2]);
    TovaTestClock::Set(0);
    TJSThread_Finalize(states[2]);
    EXPECT_EQ(fThread.fClass->fResumeThread, states[1]);  // moved on from a destroyed state
    for (TJSThread* t : {states[0], states[1]})
        TJSThread_Finalize(t);
}

}  // namespace
