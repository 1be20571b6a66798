// Function objects through running scripts: frames of calls and
// constructions, the arguments object and its aliases, declarations,
// has-instance, the Function constructor and Function.prototype.
#include "script/tests/tjs_run_support.h"

namespace {

// NativeFunctionTest derives from this fixture too, so its tests also start with DefineObject()
// called after the base set-up. Rows such as Object.prototype.isPrototypeOf(o) refer to Object by
// name.
class FunctionTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        DefineObject();
    }
};

// The rows pin how arguments and formals share storage. A formal that was passed is aliased both
// ways, so writing arguments[0] = 5 makes a read 5, and a = 7 shows up in arguments[0]. An index
// past the passed ones is a plain property: after f(1, 2), setting arguments[5] = 9 leaves length
// at 2. f.arguments reads null while f is not running, yet an object returned from the call keeps
// its values.
TEST_F(FunctionTest, CallsBuildActivationAndArguments)
{
    // Each row pairs a script with the text of its last value, or with "throw " and the error when
    // nothing catches it. A construction keeps its new object unless the function returns an
    // object, so returning 3 is ignored and returning {y: 2} is not. With F.prototype = 1 the new
    // object inherits from Object.prototype, while instanceof on that F throws. The name of a
    // function expression cannot be overwritten from inside: after fact = 1, typeof fact is still
    // "function".
    ExpectRuns({
        {"function f(a, b) { return arguments.length + ':' + a + ':' + b } f(1)", "1:1:undefined"},
        {"function f(a) { arguments[0] = 5; return a } f(1)", "5"},
        {"function f(a) { a = 7; return arguments[0] } f(1)", "7"},
        {"function f(a, b) { arguments[5] = 9; return b + ':' + arguments.length + ':' + arguments[5] } f(1, 2)",
         "2:2:9"},
        {"function f(a) { return arguments[1] } f(1, 'extra')", "extra"},
        {"function f() { return arguments.callee === f } f()", "true"},
        {"function f(arguments) { return arguments } f(42)", "42"},
        {"function f() {} f.arguments", "null"},
        {"function f() { return f.arguments === arguments } f()", "true"},
        // The object is made on first use, from the registers the call was given.
        {"function h() { return {} } function f(a) { h(); return arguments[1] + ':' + arguments.length } f(1, 'late')",
         "late:2"},
        {"function f(a) { try { throw 1 } catch (e) { return arguments[1] } } f(0, 'in catch')", "in catch"},
        {"function f() { with ({}) { var a = arguments } return a === arguments && f.arguments === a } f(1)",
         "true"},
        {"function f(a) { return g(a) } function g(b) { return (f.arguments === null) + ':' + arguments[0] } f(5, 6)",
         "true:5"},
        {"function f() { return arguments } var a = f(7, 8); a[1] + ':' + a.length", "8:2"},
        {"function f() { return f.arguments } var b = f(9); b[0] + ':' + f.arguments", "9:null"},
        {"function f() { var arguments; return typeof arguments + ':' + delete arguments } f()", "object:false"},
        {"function f() { arguments = 3; var r = delete arguments; return arguments + ':' + r } f()", "3:false"},
        {"function f() { return g(); function g() { return 7 } } f()", "7"},
        {"function f() { var v; return typeof v + typeof w; var w = 1 } f()", "undefinedundefined"},
        {"(function (a, b) {}).length", "2"},
        {"function F() { this.x = 1 } var o = new F(); o.x", "1"},
        {"function F() { return {y: 2} } new F().y", "2"},
        {"function F() { return 3 } typeof new F()", "object"},
        {"function F() {} var o = new F(); o instanceof F", "true"},
        {"function F() {} F.prototype = 1; var o = new F(); Object.prototype.isPrototypeOf(o)", "true"},
        {"function F() {} F.prototype = 1; var o = new F(); o instanceof F", "throw TypeError: Right operand prototype of the 'instanceof' operator is not an object."},
        {"function F() {} 1 instanceof F", "false"},
        {"var o = {m: function () { return this === o }}; o.m()", "true"},
        {"var self = this; function t() { return this } t() === self", "true"},
        {"var g = function fact(n) { return n ? n * fact(n - 1) : 1 }; g(5)", "120"},
        {"var g = function fact() { fact = 1; return typeof fact }; g()", "function"},
    });
}

// A this of null, or none at all, becomes the global object, and a primitive such as 5 is wrapped,
// hence typeof "object". apply accepts a missing or null list as no arguments, but throws on 5.
TEST_F(FunctionTest, FunctionPrototypeMethods)
{
    // Read as signed 32-bit numbers, the lengths 4294967295 and 2147483649 would be -1 and
    // -2147483647, so a count taken that way could pass for a small or empty list; both must end
    // in the memory error. A fractional length is cut down: 2.5 passes two of h's three arguments.
    // In f.call.call(f) the inner call runs with f as its this and therefore calls f, giving 1.
    ExpectRuns({
        {"function f(x) { return this.v + x } var o = {v: 1}; f.call(o, 2)", "3"},
        {"var self = this; function f() { return this === self } f.call(null) + ':' + f.call()", "true:true"},
        {"function f() { return typeof this } f.call(5)", "object"},
        {"var self = this; function f(a, b) { return (this === self) + ':' + (a + b) }"
         "function h() { return f.apply(null, arguments) } h(1, 2)",
         "true:3"},
        {"function f() { return arguments.length } f.apply({}) + f.apply({}, null)", "0"},
        {"function f() {} f.apply({}, 5)", "throw TypeError: Second argument of 'apply' is not an Array object."},
        // A length past what 32 bits count as positive asks for more registers than any memory holds.
        {"function f() { return arguments.length }"
         " function h() { arguments.length = 4294967295; return f.apply(null, arguments) } h(1)",
         "memory error"},
        {"function f() { return arguments.length }"
         " function h() { arguments.length = 2147483649; return f.apply(null, arguments) } h(1)",
         "memory error"},
        {"function f() { return arguments.length }"
         " function h() { arguments.length = 2.5; return f.apply(null, arguments) } h(1, 2, 3)",
         "2"},
        {"function f() { return 1 } f.call.call(f)", "1"},
        {"Function.prototype.call.toString()", "function call() { [native code] }"},
        {"Function.prototype.toString.call({})", "throw TypeError: Object is used with an inappropriate method."},
        {"function f(a) { return a } f.toString()", "function f(a) { return a }"},
        {"typeof Function.prototype + ':' + Function.prototype()", "function:undefined"},
        {"Object.prototype.isPrototypeOf(Function.prototype)", "true"},
        {"Function.prototype.constructor === Function", "true"},
    });
}

// The last argument is the body and the ones before it are joined into one parameter list, so 'a,
// b' and 'c' make three formals and 1 + 2 + 3 gives 6. A lone argument is the body, and none at
// all gives an empty function.
TEST_F(FunctionTest, FunctionConstructorJoinsParametersAndBody)
{
    // The made function closes over the global scope, not its maker's: inside f, where x is
    // 'local', it still reads 'global'. Arguments that are not strings go through their toString,
    // and a body that does not parse throws a SyntaxError the script can see.
    ExpectRuns({
        {"new Function('a', 'b', 'return a + b')(2, 3)", "5"},
        {"Function('a, b', 'c', 'return a + b + c')(1, 2, 3)", "6"},
        {"Function()()", "undefined"},
        {"Function('return this')() === this", "true"},
        {"var x = 'global'; function f() { var x = 'local'; return Function('return x')() } f()", "global"},
        {"Function({toString: function () { return 'return 4' }})()", "4"},
        {"Function('a', 'return a').length", "1"},
        {"Function('return (')", "throw SyntaxError: Expression is missing."},
    });
}

}  // namespace

namespace {

// First-call routines run once, before the routine's first entry, with their word.
uintptr_t gFirstArgument = 0;
// This is a global that outlives a fixture, so the test that reads it sets it to zero first.
int gFirstCalls = 0;
// Leaves 5 in slot 1 of the frame's user data, where AfterFirst picks it up. A result of 5 thus
// shows that this ran earlier and on the same frame.
void FirstCall(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*, uintptr_t argument)
{
    ++gFirstCalls;
    gFirstArgument = argument;
    TJSThread_SetFrameUserData(thr, 1, 5);
}

// Returns the number FirstCall left in slot 1. Like the other native routines here it answers 0
// once the result is set and -1 when setting it fails.
int32_t AfterFirst(TJSThread* thr, TJSValue*, TJSObject fobj, TJSRegArray*)
{
    // The word given when the function was made can also be read from the function object; it is
    // the same 77 that FirstCall receives.
    EXPECT_EQ(TJSFunction_NativeData(thr->fClass, fobj), uintptr_t(77));
    return TJSThread_ResultInt(thr, int32_t(TJSThread_FrameUserData(thr, 1))) ? 0 : -1;
}

// The prototype maker of a native constructor.
TJSObject MakePrototype(TJSThread* thr, TJSObject)
{
    // Only "three" is set here, as a mark that scripts can find through an instance. The
    // constructor link is not made here, though the test expects it on the finished prototype.
    const TJSObject proto = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_PERMANENT);
    TJSValue v;
    TJSValue_SetInt(&v, 3);
    TJSObject_SetPropertyCS(thr, proto, "three", &v);
    return proto;
}

// With undefined as its result, a construction through this routine yields the newly made object.
int32_t Nothing(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*) { return TJSThread_ResultUndefined(thr) ? 0 : -1; }

class NativeFunctionTest : public FunctionTest {
protected:
    // Takes over the lock the caller's function object was made with: afterwards the global
    // property of that name is what keeps it alive.
    void Put(const char* name, TJSObject fobj)
    {
        ASSERT_NE(fobj, 0u);
        TJSValue v;
        TJSValue_SetObject(&v, fThread.fClass, fobj);
        ASSERT_TRUE(TJSObject_SetPropertyCS(&fThread, fContext.fGlobal, name, &v));
        // The lock goes only after the property is set; dropped earlier, nothing would hold the
        // function in between.
        TJSObject_AddGCLock(fThread.fClass, fobj, -1);
    }
};

TEST_F(NativeFunctionTest, FirstCallRunsOnceBeforeTheRoutine)
{
    // The null name is what makes toString() say "anonymous" below, and the 0 after the routine is
    // the function's length.
    Put("first", TJSFunction_NewNative(&fThread, TOVA_JSGC_GEN_PERMANENT, AfterFirst, 0, nullptr, 0, FirstCall, 77,
                                       nullptr));
    gFirstCalls = 0;
    // Both calls find 5 in their own frames, 5 + 5 = 10. If FirstCall ran for the first call
    // alone, the second would have no 5 to return.
    EXPECT_EQ(Run("first() + first()"), "10");
    EXPECT_EQ(gFirstCalls, 2);  // once per call
    EXPECT_EQ(gFirstArgument, uintptr_t(77));
    EXPECT_EQ(Run("first.toString()"), "function anonymous() { [native code] }");
    EXPECT_EQ(Run("first.length"), "0");
    // A native function without a routine answers undefined.
    Put("empty", TJSFunction_NewNative(&fThread, TOVA_JSGC_GEN_PERMANENT, nullptr, 0, nullptr, 0, nullptr, 0, "empty"));
    EXPECT_EQ(Run("typeof empty(1)"), "undefined");
}

TEST_F(NativeFunctionTest, PrototypeMakerGivesTheConstructorItsPrototype)
{
    Put("Made", TJSFunction_NewNative(&fThread, TOVA_JSGC_GEN_PERMANENT, Nothing, 2, MakePrototype, 0, nullptr, 0,
                                      "Made"));
    // 3 comes from MakePrototype through the instance, true from the constructor link added to the
    // maker's object, and 2 from the length given at creation.
    EXPECT_EQ(Run("new Made().three + ':' + (Made.prototype.constructor === Made) + ':' + Made.length"), "3:true:2");
    EXPECT_EQ(Run("new Made() instanceof Made"), "true");
    // Without a maker the prototype is made on first read, once.
    Put("Plain", TJSFunction_NewNative(&fThread, TOVA_JSGC_GEN_PERMANENT, Nothing, 0, nullptr, 0, nullptr, 0, "Plain"));
    // The two reads compare equal only if the first one's object is stored; a new prototype on
    // each read would make this false.
    EXPECT_EQ(Run("Plain.prototype === Plain.prototype && Plain.prototype.constructor === Plain"), "true");
}

TEST_F(NativeFunctionTest, SetParametersReplacesTheFormals)
{
    // The body is compiled with no formals, so at this point event is a free name. SetParameters
    // turns it into a formal later without a new body.
    const TJSObject handler = TJSFunction_Compile(&fThread, TOVA_JSGC_GEN_PERMANENT, 0, "return event + 1", 16, 1,
                                                  JS_CODETYPE_DECLARATION);
    ASSERT_NE(handler, 0u);
    EXPECT_EQ(TJSFunction_CodeTypeOf(fThread.fClass, handler), JS_CODETYPE_DECLARATION);
    ASSERT_TRUE(TJSFunction_SetParameters(&fThread, handler, "event", 5));
    // Put drops the lock, so the raw handle used below stays valid because the global "handler"
    // still refers to the function.
    Put("handler", handler);
    EXPECT_EQ(Run("handler(1) + ':' + handler.length"), "2:1");
    // New formals after the function ran: the next call binds them, not the old ones.
    ASSERT_TRUE(TJSFunction_SetParameters(&fThread, handler, "x, event", 8));
    // x takes 1 and event takes 5, giving 5 + 1 = 6. Had event stayed bound to the first argument,
    // the sum would be 2.
    EXPECT_EQ(Run("handler(1, 5) + ':' + handler.length"), "6:2");
    // A formal left out after a call is no name of the next call's.
    ASSERT_TRUE(TJSFunction_SetParameters(&fThread, handler, "event", 5));
    EXPECT_EQ(Run("handler(2)"), "3");
    ASSERT_TRUE(TJSFunction_SetParameters(&fThread, handler, "x", 1));
    // With x as the only formal, the argument 1 goes to x and event is looked up globally: 10 + 1
    // = 11. A leftover binding from the earlier formals would give 2.
    EXPECT_EQ(Run("var event = 10; handler(1)"), "11");
    // A trailing comma is no valid parameter list. The call fails and leaves a syntax error on the
    // thread, which is cleared so that it does not outlast this check.
    EXPECT_FALSE(TJSFunction_SetParameters(&fThread, handler, "a,", 2));
    EXPECT_EQ(fThread.fErrorType, kTJSError_Syntax);
    TJSThread_ClearError(&fThread);
}

TEST_F(NativeFunctionTest, StatesFromSourceAndThrownObjects)
{
    TJSThread* thr = TJSThread_NewFromSource(fThread.fClass, &fContext, "fromSource = this", 17, 1, JS_CODETYPE_GLOBAL,
                                             0, false);
    ASSERT_NE(thr, nullptr);
    EXPECT_TRUE(TJSThread_IsActive(thr));
    // The compiled function object is held by its frame alone.
    EXPECT_EQ(TJSObject_AddGCLock(fThread.fClass, thr->fFrame.fFObj, 0), 1);
    EXPECT_EQ(TJSThread_RunSlice(thr, 100), 0);
    TJSThread_Finalize(thr);
    // The finished state shared fContext, so its assignment is visible to a later script, and this
    // in global code is the global object.
    EXPECT_EQ(Run("fromSource === this"), "true");
    // A source that does not compile leaves no state behind.
    EXPECT_EQ(TJSThread_NewFromSource(fThread.fClass, &fContext, "(", 1, 1, JS_CODETYPE_GLOBAL, 0, false), nullptr);
    // This also relies on thr having been finalized above: a state still linked to the class,
    // finished or failed, would show up here.
    EXPECT_EQ(fThread.fClass->fThreadFirst, nullptr);

    // A thrown object is thrown at the next step as it is; a second one is not used.
    const TJSObject error = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
    TJSValue v = Str("mine");
    TJSObject_SetPropertyCS(&fThread, error, "message", &v);
    TJSObject_SetPropertyCS(&fThread, error, "name", &v);
    // v keeps its reference until both properties have been set from it.
    TJSValue_Release(&v);
    TJSThread* t2 = Start("1");
    ASSERT_NE(t2, nullptr);
    // The error is set before the state has run anything, so the script's own value 1 never
    // becomes the result. The global object passed second is dropped, and the text stays "mine:
    // mine", the name followed by the message.
    TJSThread_ThrowErrorObject(t2, error);
    TJSThread_ThrowErrorObject(t2, fContext.fGlobal);
    // A slice that ends in an uncaught throw also returns 0; the throw itself appears in what
    // Finish reports.
    EXPECT_EQ(TJSThread_RunSlice(t2, 100), 0);
    EXPECT_EQ(Finish(t2, 0), "throw mine: mine");
    // Adding 0 reads the lock count without changing it. A count of 1 shows that the ended state
    // holds no lock on the error.
    EXPECT_EQ(TJSObject_AddGCLock(fThread.fClass, error, 0), 1);  // only the maker's lock is left
    TJSObject_AddGCLock(fThread.fClass, error, -1);

    TJSThread* t3 = Start("1");
    const TJSString text = TJSString_NewCS("bad");
    TJSThread_RaiseSyntaxError(t3, text, 4);
    // The text is released before the slice that throws it, so the pending error must hold its own
    // reference to it.
    TJSString_Release(text, -1);
    EXPECT_EQ(TJSThread_RunSlice(t3, 100), 0);
    EXPECT_EQ(Finish(t3, 0), "throw SyntaxError: bad");
}

}  // namespace
