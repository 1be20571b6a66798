// How the built-ins take their arguments and what they leave: object
// arguments converted by their own methods, wrapped primitives read as their
// values, results held by no lock of their own, plain calls that do not turn
// their this into a built-in object, and prototypes' constructors.
#include <functional>

#include "script/tests/tjs_builtin_fixture.h"

namespace {

class BuiltinArgsTest : public BuiltinTest {};

// A result object is held by the value handed back, not by a lock of its own.
TEST_F(BuiltinArgsTest, ResultsKeepNoLock)
{
    TJSClass* cls = fThread.fClass;
    // Each result is read before the next call: an object no one locks is
    // the collector's once anything else is made.
    const std::function<TJSValue()> calls[] = {
        [&] { return Call(S("a,b"), "split", {S(",")}); },
        [&] { return Call(Obj(TJSRegExp_FromText(&fThread, "a", 1, "", 0)), "exec", {S("xa")}); },
        [&] { return New("RegExp", fContext.fRegExpPrototype, {S("a")}); },
        [&] { return New("Date", fContext.fDatePrototype, {I(0)}); },
    };
    for (const auto& call : calls) {
        const TJSValue r = call();
        ASSERT_EQ(r.fKind, JS_PRM_OBJECT);
        EXPECT_EQ(TJSObject_AddGCLock(cls, TJSObject(r.fWord1), 0), 0);
    }
}

// A plain call whose this is a plain object of another prototype is no construction.
TEST_F(BuiltinArgsTest, PlainCallsOnPlainObjects)
{
    int32_t status = 0;
    const TJSValue other = Obj(TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY));
    TJSObject_AddGCLock(fThread.fClass, TJSObject(other.fWord1), -1);
    const TJSValue s = CallFunction(GlobalObject("String"), other, {S("ab")}, &status);
    EXPECT_EQ(s.fKind, JS_PRM_STRING);
    EXPECT_EQ(TJSObject_Class(fThread.fClass, TJSObject(other.fWord1)), &kTJSPlainObjectClass);
    const TJSValue d = CallFunction(GlobalObject("Date"), other, {I(0)}, &status);
    EXPECT_EQ(d.fKind, JS_PRM_STRING);
}

// Wrapped primitives give their own values as arguments and as this.
TEST_F(BuiltinArgsTest, WrappersConvertToTheirValues)
{
    TJSValue five = I(5), yes, text = S("xy");
    TJSValue_SetBool(&yes, true);
    const TJSValue number = Obj(TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &five));
    const TJSValue boolean = Obj(TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &yes));
    const TJSValue string = Obj(TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &text));
    EXPECT_EQ(T(Call(S("a"), "concat", {number, boolean, string})), "a5truexy");
    EXPECT_EQ(T(Call(S("abcdefg"), "charAt", {number})), "f");
    EXPECT_EQ(T(Call(string, "toUpperCase")), "XY");
    EXPECT_EQ(T(Call(Obj(GlobalObject("Math")), "abs", {number})), "5");
    EXPECT_EQ(T(Call(S("a"), "concat", {Obj(fGlobal)})), "a[object Object]");
    for (const TJSValue* v : {&number, &boolean, &string})
        TJSObject_AddGCLock(fThread.fClass, TJSObject(v->fWord1), -1);
}

// An object argument is converted by its own toString or valueOf, which the
// interpreter runs before the member goes on.
TEST_F(BuiltinArgsTest, ObjectArgumentsConvertThroughTheirMethods)
{
    const std::string define =
        "function T() {} T.prototype.toString = function () { return 'b'; };"
        "function N() {} N.prototype.valueOf = function () { return 2; };"
        "N.prototype.toString = function () { return 'c'; };";
    EXPECT_EQ(Show(define + "'abc'.indexOf(new T())"), "1");
    EXPECT_EQ(Show(define + "'abc'.charAt(new N())"), "c");
    EXPECT_EQ(Show(define + "'abcdef'.slice(new N(), 4)"), "cd");
    EXPECT_EQ(Show(define + "'x'.concat(new T(), new N(), 1)"), "xbc1");
    EXPECT_EQ(Show(define + "'a-b-c'.split(new N()).length"), "2");  // at its text, c
    EXPECT_EQ(Show(define + "Math.max(new N(), 1)"), "2");
    EXPECT_EQ(Show(define + "String.fromCharCode(new N() * 0 + 65, new N())"), "A\x02");
    EXPECT_EQ(Show(define + "new Date(2000, new N(), 1).getMonth()"), "2");
    EXPECT_EQ(Show(define + "new Date(new Date(5)).getTime()"), "5");
    EXPECT_EQ(Show(define + "'abc'.replace(new T(), new N())"), "acc");
    EXPECT_EQ(Show(define + "String(new T()) + new String(new N())"), "bc");
    EXPECT_EQ(Show(define + "new RegExp(new T(), 'g').source"), "b");
    EXPECT_EQ(Show(define + "/c/.test(new N())"), "true");
}

// A this that is an object (no wrapper) is converted by its own toString.
TEST_F(BuiltinArgsTest, ObjectThisConvertsThroughItsMethods)
{
    EXPECT_EQ(Show("function T() {} T.prototype.toString = function () { return 'AbC'; };"
                   "T.prototype.lower = String.prototype.toLowerCase; T.prototype.at = String.prototype.charAt;"
                   "new T().lower() + new T().at(1)"),
              "abcb");
    EXPECT_EQ(Show("var r = new RegExp('abc'); r.up = String.prototype.toUpperCase; r.up()"), "/ABC/");
    // As a text, this asks toString before valueOf.
    EXPECT_EQ(Show("function B() {} B.prototype.valueOf = function () { return 7; };"
                   "B.prototype.toString = function () { return 'xyz'; };"
                   "B.prototype.at = String.prototype.charAt; new B().at(2)"),
              "z");
    EXPECT_EQ(Show("function U() {} U.prototype.toString = function () { return 'x-y'; };"
                   "U.prototype.split = String.prototype.split; new U().split('-').length"),
              "2");
}

TEST_F(BuiltinArgsTest, PrototypesKnowTheirConstructors)
{
    EXPECT_EQ(Show("String.prototype.constructor === String"), "true");
    EXPECT_EQ(Show("'a'.constructor === String && /a/.constructor === RegExp"), "true");
    EXPECT_EQ(Show("new Date(0).constructor === Date && Date.prototype.constructor === Date"), "true");
    // Time values are whole milliseconds, cut toward zero.
    EXPECT_EQ(Show("new Date(-6.6).valueOf() + ',' + new Date(6.6).getTime()"), "-6,6");
}

}  // namespace
