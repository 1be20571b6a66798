// Error objects: the seven constructors and their prototypes, the toString
// text, extended mode's codes, and the object a pending error becomes.
#include "script/tests/tjs_builtin_test_support.h"
#include "script/tjs_error.h"

namespace {

class ErrorTest : public BuiltinTest {};

TEST_F(ErrorTest, ConstructorsMakeErrorsOfTheirTypeWithAnOwnMessage)
{
    const char* names[] = {"Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError",
                           "URIError"};
    const TJSObject error_proto = GetObject(GetObject(fGlobal, "Error"), "prototype");
    EXPECT_EQ(TJSObject_Prototype(Engine(), error_proto), TJSContext_Prototype(fCtx, JS_CONTEXT_OBJECT_PROTOTYPE));
    for (int32_t type = 0; type < 7; ++type) {
        int32_t n = 0;
        EXPECT_STREQ(JSErr_TypeName(type, &n), names[type]);
        EXPECT_EQ(n, int32_t(strlen(names[type])));
        const TJSObject constructor = GetObject(fGlobal, names[type]);
        const TJSObject proto = GetObject(constructor, "prototype");
        EXPECT_EQ(GetObject(proto, "constructor"), constructor);
        EXPECT_EQ(Show(Get(proto, "name")), names[type]);
        EXPECT_EQ(Show(Get(proto, "message")), "");
        EXPECT_FALSE(TJSObject_HasOwnProperty(&fThread, proto, Name("code")));
        if (type != 0) {
            EXPECT_EQ(TJSObject_Prototype(Engine(), proto), error_proto) << names[type];
        }
        // Called or constructed, always a new error of the type; `this` is not used.
        const TJSValue made = Call(constructor, Object(fGlobal), {S("m")});
        ASSERT_EQ(made.fKind, JS_PRM_OBJECT);
        const TJSObject error = TJSObject(made.fWord1);
        EXPECT_EQ(TJSObject_Class(Engine(), error), &kTJSErrorClass);
        EXPECT_EQ(TJSObject_Prototype(Engine(), error), proto);
        EXPECT_EQ(Show(Get(error, "message")), "m");
        EXPECT_EQ(Show(Method(made, "toString", {})), std::string(names[type]) + ": m");
        // instanceof: the chain reaches Error.prototype.
        TJSValue is;
        const TJSValue base = Object(error_proto);
        TJSObjectProto_IsPrototypeOf(&fThread, &base, &made, &is);
        EXPECT_TRUE(is.fWord1);
    }
    int32_t n = 5;
    EXPECT_EQ(JSErr_TypeName(7, &n), nullptr);
    EXPECT_EQ(JSErr_TypeName(-1, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(ErrorTest, MessageIsTheArgumentAsTextOrEmpty)
{
    const TJSObject type_error = GetObject(fGlobal, "TypeError");
    const TJSValue plain = Call(type_error, U(), {});
    const TJSObject obj = TJSObject(plain.fWord1);
    Name message("message");
    EXPECT_TRUE(TJSObject_HasOwnProperty(&fThread, obj, message));
    EXPECT_EQ(Show(Get(obj, "message")), "");
    EXPECT_FALSE(TJSObject_DeleteOwn(&fThread, obj, message));  // don't-delete
    EXPECT_EQ(Show(Method(plain, "toString", {})), "TypeError: ");
    const TJSValue numbered = Call(type_error, U(), {I(42)});
    EXPECT_EQ(Show(Get(TJSObject(numbered.fWord1), "message")), "42");
    // toString reads name and message wherever they come from.
    const TJSValue renamed = Call(type_error, U(), {S("x")});
    TJSValue name = S("Mine");
    EXPECT_TRUE(TJSObject_PutCS(&fThread, TJSObject(renamed.fWord1), "name", &name));
    EXPECT_EQ(Show(Method(renamed, "toString", {})), "Mine: x");
    int32_t code = 0;
    Call(GetObject(GetObject(GetObject(fGlobal, "Error"), "prototype"), "toString"), I(1), {}, &code);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(Raised(), "5:number is used with none generic method");
}

TEST_F(ErrorTest, ExtendedModeGivesThePrototypesTheirCodes)
{
    MakeContext(kTJSOption_Extended);
    const TJSValue range = Get(GetObject(GetObject(fGlobal, "RangeError"), "prototype"), "code");
    EXPECT_EQ(Show(range), "101");
    const TJSValue error = Get(GetObject(GetObject(fGlobal, "Error"), "prototype"), "code");
    EXPECT_EQ(error.fKind, JS_PRM_NAN);
    const int32_t codes[] = {0, 106, 101, 102, 103, 104, 105};
    const char* names[] = {"Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError",
                           "URIError"};
    for (int32_t type = 1; type < 7; ++type)
        EXPECT_EQ(Show(Get(GetObject(GetObject(fGlobal, names[type]), "prototype"), "code")),
                  std::to_string(codes[type]));
}

TEST_F(ErrorTest, PendingErrorBecomesAnErrorObject)
{
    TJSThread_RaiseErrorMessage(&fThread, kTJSError_Syntax, "missing %s", reinterpret_cast<uintptr_t>(";"));
    TJSThread_SetErrorLine(&fThread, 12);
    const TJSObject error = JSErr_NewOfPending(&fThread);
    ASSERT_NE(error, 0u);
    EXPECT_TRUE(TJSThread_HasError(&fThread));  // it stays pending
    EXPECT_FALSE(TJSThread_HasMemoryError(&fThread));
    EXPECT_EQ(TJSObject_Prototype(Engine(), error), GetObject(GetObject(fGlobal, "SyntaxError"), "prototype"));
    EXPECT_EQ(Show(Get(error, "message")), "missing ;");
    EXPECT_EQ(Show(Get(error, "lineNumber")), "12");
    TJSObject_AdjustGCLock(Engine(), error, -1);
    TJSThread_ClearError(&fThread);

    // Without message or line: only the prototype's empty message; other types get no line.
    TJSThread_RaiseError(&fThread, kTJSError_Type);
    TJSThread_SetErrorLine(&fThread, 3);
    const TJSObject bare = JSErr_NewOfPending(&fThread);
    ASSERT_NE(bare, 0u);
    EXPECT_FALSE(TJSObject_HasOwnProperty(&fThread, bare, Name("message")));
    EXPECT_FALSE(TJSObject_HasOwnProperty(&fThread, bare, Name("lineNumber")));
    EXPECT_EQ(Show(Get(bare, "name")), "TypeError");
    TJSObject_AdjustGCLock(Engine(), bare, -1);
    TJSThread_ClearError(&fThread);
}

// Short of memory while making the object: nil, the memory error, and the
// pending error still as it was.
TEST_F(ErrorTest, PendingErrorObjectThatCannotBeMadeLeavesTheMemoryError)
{
    GetObject(GetObject(fGlobal, "RangeError"), "prototype");  // made beforehand
    Engine()->fCollect = nullptr;
    int runs = 0;
    for (int n = 1;; ++n) {
        TJSThread_RaiseErrorMessage(&fThread, kTJSError_Range, "r", 0);
        TovaFailAllocationAt(n);
        const TJSObject error = JSErr_NewOfPending(&fThread);
        const bool delivered = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        EXPECT_TRUE(fThread.fFlags & kTJSThread_ErrorPending);
        EXPECT_EQ(fThread.fErrorType, kTJSError_Range);
        if (error)
            TJSObject_AdjustGCLock(Engine(), error, -1);
        if (!delivered)
            break;
        ++runs;
        if (!error) {
            EXPECT_TRUE(TJSThread_HasMemoryError(&fThread));
        }
        TJSThread_ClearError(&fThread);
    }
    EXPECT_GE(runs, 2);
    TJSThread_ClearError(&fThread);
}

}  // namespace
