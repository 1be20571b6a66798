// Error objects: the seven constructors and their prototypes, the toString
// text, extended mode's codes, and the object a pending error becomes.
#include "script/tests/tjs_builtin_test_support.h"
#include "script/tjs_error.h"

namespace {

class ErrorTest : public BuiltinRunTest {};

TEST_F(ErrorTest, ConstructorsMakeErrorsOfTheirTypeWithAnOwnMessage)
{
    const char* names[] = {"Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError",
                           "URIError"};
    // The type number indexes both this list and the engine's names, so the order of the list
    // matters.
    for (int32_t type = 0; type < 7; ++type) {
        int32_t n = 0;
        EXPECT_STREQ(JSErr_TypeName(type, &n), names[type]);
        EXPECT_EQ(n, int32_t(strlen(names[type])));
        const std::string name = names[type];
        // e comes from a plain call and f from new, and both must be errors. Type 0 is Error,
        // whose prototype inherits from Object.prototype; the other six inherit from
        // Error.prototype. The code property must be absent without extended mode.
        const std::string checks =
            "var p = " + name + ".prototype, e = " + name + "('m'), f = new " + name +
            "('m'); [p.constructor === " + name + ", p.name, p.message === '', p.hasOwnProperty('code'),"
            " (type == 0 ? Object.prototype : Error.prototype).isPrototypeOf(p),"
            " e instanceof " + name + ", f instanceof Error, e.message, e.hasOwnProperty('message'),"
            " '' + e, Object.prototype.toString.call(e)].join()";
        EXPECT_EQ(Run("var type = " + std::to_string(type) + "; " + checks),
                  "true," + name + ",true,false,true,true,true,m,true," + name + ": m,[object Error]")
            << name;
    }
    // n starts at 5, so the 0 checked below has to be written by the failed lookups.
    int32_t n = 5;
    EXPECT_EQ(JSErr_TypeName(7, &n), nullptr);
    EXPECT_EQ(JSErr_TypeName(-1, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(ErrorTest, MessageAndToString)
{
    // The colon and space stay even when the message is empty, giving "Error: ". An error made by
    // script has a message of its own even without an argument, and it cannot be deleted. The zero
    // characters show that texts are joined by length, not up to a terminator.
    ExpectRuns({
        {"new TypeError('x').toString()", "TypeError: x"},
        {"var e = Error(); [e.hasOwnProperty('message'), e.message === '', '' + e].join()", "true,true,Error: "},
        {"var e = Error('m'); delete e.message", "false"},
        {"new RangeError(42).message", "42"},
        {"var e = new TypeError('x'); e.name = 'Mine'; e.toString()", "Mine: x"},
        {"Error.prototype.toString.call(1)", "undefined: undefined"},  // the number's wrapper has neither
        {"new SyntaxError('m') instanceof Error", "true"},
        {"try { throw new URIError('u'); } catch (e) { e.name + '/' + e.message }", "URIError/u"},
        {"Error('a', 'b').message", "a"},
        {"var e = new Error('a\\u0000b'); e.name = 'N\\u0000'; escape(e.toString())", "N%00%3A%20a%00b"},
        // name and message are converted as strings, an object's through its toString.
        {"Error.prototype.toString.call({name: {toString: function () { return 'N'; }}, message: ['m', 1]})",
         "N: m,1"},
        {"var e = new Error('x'); e.name = {toString: function () { throw new TypeError('no name'); }};"
         " try { e.toString(); } catch (t) { t.message }",
         "no name"},
    });
}

// Errors the engine raises are error objects of their type.
TEST_F(ErrorTest, EngineErrorsAreErrorObjects)
{
    // Comparing the constructor as well as using instanceof shows that a raised error belongs to
    // the very constructors the script sees.
    ExpectRuns({
        {"try { undefined.x } catch (e) { [e instanceof TypeError, e.constructor === TypeError].join() }",
         "true,true"},
        {"try { nosuch } catch (e) { e instanceof ReferenceError && e.hasOwnProperty('message') }", "true"},
        {"try { new Array(-1) } catch (e) { e.toString() }", "RangeError: Array length is invalid."},
    });
}

TEST_F(ErrorTest, ExtendedModeGivesThePrototypesTheirCodes)
{
    EXPECT_EQ(Run("RangeError.prototype.code"), "undefined");
    MakeGlobal(kTJSOption_Extended);
    // The codes do not follow the type order throughout: types 2 to 6 have 101 to 105, but
    // EvalError, type 1, has 106. Error itself has NaN, which equals nothing and so is tested with
    // isNaN.
    EXPECT_EQ(Run("[RangeError.prototype.code, isNaN(Error.prototype.code), EvalError.prototype.code,"
                  " ReferenceError.prototype.code, SyntaxError.prototype.code, TypeError.prototype.code,"
                  " URIError.prototype.code].join();"),
              "101,true,106,102,103,104,105");
}

TEST_F(ErrorTest, PendingErrorBecomesAnErrorObject)
{
    // The text for %s travels as an integer holding its pointer.
    TJSThread_RaiseErrorMessage(&fThread, kTJSError_Syntax, "missing %s", reinterpret_cast<uintptr_t>(";"));
    TJSThread_SetErrorLine(&fThread, 12);
    const TJSObject error = JSErr_NewOfPending(&fThread);
    ASSERT_NE(error, 0u);
    EXPECT_TRUE(TJSThread_HasError(&fThread));  // it stays pending
    EXPECT_FALSE(TJSThread_HasMemoryError(&fThread));
    // The prototype must be the one scripts reach through the global, or instanceof would fail on
    // the caught error.
    EXPECT_EQ(TJSObject_Prototype(Engine(), error), GetObject(GetObject(fGlobal, "SyntaxError"), "prototype"));
    EXPECT_EQ(Member(error, "message"), "missing ;");
    EXPECT_EQ(Member(error, "lineNumber"), "12");
    // The object comes back with a collector lock, which the caller has to give up once done with
    // it.
    TJSObject_AddGCLock(Engine(), error, -1);
    TJSThread_ClearError(&fThread);

    // Without message or line: the prototype's empty message; other types get no line.
    TJSThread_ThrowInternalError(&fThread, kTJSError_Type);
    // A line is set on purpose, so that a missing lineNumber below is due to the type and not to a
    // missing line.
    TJSThread_SetErrorLine(&fThread, 3);
    const TJSObject bare = JSErr_NewOfPending(&fThread);
    ASSERT_NE(bare, 0u);
    // Unlike an error made by calling the constructor, this one has no message of its own.
    EXPECT_FALSE(Has(bare, "message"));
    EXPECT_FALSE(Has(bare, "lineNumber"));
    EXPECT_EQ(Member(bare, "name"), "TypeError");
    TJSObject_AddGCLock(Engine(), bare, -1);
    TJSThread_ClearError(&fThread);

    // A global without the error constructors: the object names its type itself.
    fContext.fGlobal = 0;
    TJSThread_ThrowInternalError(&fThread, kTJSError_Range);
    const TJSObject named = JSErr_NewOfPending(&fThread);
    ASSERT_NE(named, 0u);
    // With no global there is no RangeError.prototype to take the name from.
    EXPECT_EQ(Member(named, "name"), "RangeError");
    TJSObject_AddGCLock(Engine(), named, -1);
    TJSThread_ClearError(&fThread);
    // The fixture's global goes back into the context once the last object is made.
    fContext.fGlobal = fGlobal;
}

// Short of memory while making the object: nil, the memory error, and the
// pending error still as it was.
TEST_F(ErrorTest, PendingErrorObjectThatCannotBeMadeLeavesTheMemoryError)
{
    // Reading the prototype now keeps the allocations of its first use out of the count below.
    GetObject(GetObject(fGlobal, "RangeError"), "prototype");  // made beforehand
    // Without a collector a refused allocation is not retried after a collection, so the failure
    // reaches the code under test.
    Engine()->fCollect = nullptr;
    int runs = 0;
    // Round n refuses the nth allocation. The loop ends with the first round that finishes before
    // reaching its nth allocation, when every one has had its turn.
    for (int n = 1;; ++n) {
        // The error is raised before the failure is armed, so only the making of the object can be
        // hit.
        TJSThread_RaiseErrorMessage(&fThread, kTJSError_Range, "r", 0);
        TovaFailAllocationAt(n);
        const TJSObject error = JSErr_NewOfPending(&fThread);
        // Whether the failure struck is read before the next line disarms it.
        const bool delivered = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        EXPECT_TRUE(fThread.fFlags & kTJSThread_ErrorPending);
        EXPECT_EQ(fThread.fErrorType, kTJSError_Range);
        if (error)
            TJSObject_AddGCLock(Engine(), error, -1);
        if (!delivered)
            break;
        ++runs;
        // An object may still come back although an allocation was refused; only nil has to come
        // with the memory error.
        if (!error) {
            EXPECT_TRUE(TJSThread_HasMemoryError(&fThread));
        }
        // Both the pending and the memory error must be gone before the next round. The last round
        // leaves by the break, so the clearing is repeated after the loop.
        TJSThread_ClearError(&fThread);
    }
    // At least two refusals must have struck, or the loop would have proved next to nothing.
    EXPECT_GE(runs, 2);
    TJSThread_ClearError(&fThread);
}

}  // namespace
