// Array through scripts: the length rules of the class, the constructor,
// every prototype method, elements inherited through the prototype chain,
// and join and sort resuming across conversions, comparator calls and slices.
#include <set>

#include "script/tests/tjs_builtin_test_support.h"
#include "script/tjs_array.h"
#include "script/tjs_gc.h"

namespace {

class ArrayTest : public BuiltinRunTest {
protected:
    struct OptionsCase {
        uint32_t options;
        const char* source;
        const char* expected;
    };
    // Each case's source after `prefix`, in a global made with its options.
    void ExpectRunsWith(const char* prefix, std::initializer_list<OptionsCase> cases)
    {
        for (const OptionsCase& c : cases) {
            MakeGlobal(c.options);
            EXPECT_EQ(Run(std::string(prefix) + c.source), c.expected) << c.source;
        }
    }
};

struct Case {
    const char* source;
    const char* expected;
};

// Elements as a script sees them, holes as "_", then the length.
const char* const kShow =
    "function show(a) { var t = []; for (var i = 0; i < a.length; ++i) t[i] = i in a ? '' + a[i] : '_';"
    " return t.join() + ' (' + a.length + ')'; } ";


TEST_F(ArrayTest, ConstructorTakesALengthOrTheElements)
{
    ExpectRuns({
        {"show(new Array(3))", "_,_,_ (3)"},
        {"show(new Array('3'))", "3 (1)"},
        {"show(Array(1, 2))", "1,2 (2)"},
        {"show([])", " (0)"},
        {"new Array(-1)", "throw RangeError: Array length is invalid."},
        {"new Array(1.5)", "throw RangeError: Array length is invalid."},
        {"[] instanceof Array && Array.prototype.length === 0 && [].constructor === Array", "true"},
        {"Object.prototype.toString.call([])", "[object Array]"},
    }, kShow);
    EXPECT_EQ(TJSContext_StandardPrototype(&fContext, JS_CONTEXT_ARRAY_PROTOTYPE),
              GetObject(GetObject(fGlobal, "Array"), "prototype"));
}

TEST_F(ArrayTest, LengthFollowsIndicesAndCutsElements)
{
    ExpectRuns({
        {"var a = [1, 2, 3]; a.length = 1; show(a) + (1 in a)", "1 (1)false"},
        {"var a = []; a[9] = 0; a.length", "10"},
        {"var a = []; a['01'] = a['-1'] = a['4294967295'] = a['1.0'] = a.x = 7; a.length", "0"},
        {"var a = []; a[4294967294] = 7; a.length", "4294967295"},
        {"var a = [1]; delete a.length", "false"},
        {"var a = [1]; var n = 0; for (var k in a) ++n; n", "1"},
        {"var a = [1]; a.length = 'x'", "throw RangeError: Array length is invalid."},
        {"var a = [1]; a.length = '2'; a.length", "2"},
        // An object is its number: wrappers and objects with valueOf alike.
        {"var a = [1]; a.length = new Boolean(false); a.length", "0"},
        {"var a = []; a.length = new Number(2); a.length", "2"},
        {"var a = []; a.length = new String('3'); a.length", "3"},
        {"var a = [1, 2, 3]; a.length = {valueOf: function() { return 1; }}; show(a)", "1 (1)"},
        {"var a = [1]; a.length = {valueOf: function() { return 1.5; }}", "throw RangeError: Array length is invalid."},
        {"var a = [], o = {}; o.length = new Number(2); typeof o.length", "object"},
    }, kShow);
}

// The instance notes the names of indices from 4096 on; a collection gives
// back those that nothing else holds (its own look-up caches hold a few).
TEST_F(ArrayTest, LargeIndexNamesStayNotedWhileHeld)
{
    TJSClass* cls = fThread.fClass;
    EXPECT_EQ(Run("var a = [], n = 4096; for (var i = 0; i < 4096; ++i) a[n + i] = i;"
                  "a[70000] = a[5000] + a[8191]; a[70000] + ':' + a.length"),
              "4999:70001");
    const auto noted = [cls](bool held_elsewhere) {
        int32_t count = 0;
        for (uint32_t i = 0; cls->fNotedIndexNames[0] && i < kTJSIndexNames; ++i)
            if (const TJSFixed name = cls->fNotedIndexNames[0][i]) {
                ++count;
                EXPECT_TRUE(!held_elsewhere || TJSCore_FixedRefCount(name) > 1) << i;
            }
        return count;
    };
    EXPECT_EQ(noted(false), 4096);
    TJSGC_Collect(cls, TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(noted(true), 4096);
    EXPECT_EQ(Run("a[n] + a[n + 904] + a[70000]"), "5903");
    EXPECT_EQ(Run("a = null; 0"), "0");
    TJSGC_Collect(cls, TOVA_JSGC_GEN_PERMANENT);
    TJSGC_Collect(cls, TOVA_JSGC_GEN_PERMANENT);
    EXPECT_LE(noted(true), kTJSMissEntries + kTJSNameHashEntries);
    EXPECT_EQ(Run("var b = []; b[n] = 1; b[n + 1] = 2; '' + b[n] + b[n + 1] + b.length"), "124098");
}

// A script stopped for memory leaves its elements for one collection to free,
// and the rest of the page needs what their names hold at once, not after a
// second collection.
TEST_F(ArrayTest, TheCollectionThatFreesElementsGivesBackTheirNames)
{
    TJSClass* cls = fThread.fClass;
    EXPECT_EQ(Run("(function () { var a = []; for (var i = 4096; i < 20000; ++i) a[i] = i; return a.length; })()"),
              "20000");
    const auto noted = [cls] {
        int32_t names = 0;
        for (TJSFixed* page : cls->fNotedIndexNames)
            for (uint32_t i = 0; page && i < kTJSIndexNames; ++i)
                names += page[i] != 0;
        return names;
    };
    EXPECT_EQ(noted(), 20000 - 4096);
    TJSGC_Collect(cls, TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_LE(noted(), kTJSMissEntries + kTJSNameHashEntries);
}

// A page whose script filled the tank with elements ends with its context, the
// instance's last: the notes of those elements' names must go with it. Kept,
// they lie scattered over the whole tank, which no longer has a run of a few
// blocks for the next page's load, and no page ever loads again.
TEST_F(ArrayTest, TheLastContextsEndTakesTheNotedIndexNamesWithIt)
{
    TJSClass* cls = fThread.fClass;
    EXPECT_EQ(Run("var a = []; for (var i = 4096; i < 20000; ++i) a[i] = 'x' + i; a.length"), "20000");
    const auto noted = [cls] {
        int32_t names = 0, pages = 0;
        for (TJSFixed* page : cls->fNotedIndexNames) {
            pages += page != nullptr;
            for (uint32_t i = 0; page && i < kTJSIndexNames; ++i)
                names += page[i] != 0;
        }
        return std::make_pair(names, pages);
    };
    EXPECT_EQ(noted(), std::make_pair(20000 - 4096, 4));
    TJSContext* page = TJSContext_New(cls, 0);
    ASSERT_NE(page, nullptr);
    TJSContext_Release(page);
    EXPECT_LE(noted().first, kTJSMissEntries + kTJSNameHashEntries);
    EXPECT_LE(noted().second, 1);

    // A reset of an instance without contexts gives them back as well.
    for (int64_t i = 4096; i < 20000; ++i)
        TJSCore_FixedRelease(TJSClass_CountedIndexName(cls, i));
    EXPECT_EQ(noted().second, 4);
    TJSClass_Reset(cls);
    EXPECT_LE(noted().first, kTJSMissEntries + kTJSNameHashEntries);
    EXPECT_LE(noted().second, 1);
}

// The names of the indices below 4096 the instance holds for every page go
// with the last context's end too, but for one some other holder still counts:
// held on from page to page they pinned the tank as the noted names did.
TEST_F(ArrayTest, TheLastContextsEndTakesTheHeldIndexNamesWithIt)
{
    TJSClass* cls = fThread.fClass;
    EXPECT_EQ(Run("var a = []; for (var i = 0; i < 4096; ++i) a[i] = i; a[7] + a[4095]"), "4102");
    const auto held = [cls] {
        int32_t names = 0;
        for (uint32_t i = 0; cls->fIndexNames && i < kTJSIndexNames; ++i)
            names += cls->fIndexNames[i] != 0;
        return names;
    };
    EXPECT_EQ(held(), 4096);
    const TJSFixed kept = TJSCore_FixedRetain(TJSClass_IndexName(cls, 7));
    TJSContext* page = TJSContext_New(cls, 0);
    ASSERT_NE(page, nullptr);
    TJSContext_Release(page);
    EXPECT_EQ(held(), 1);
    EXPECT_EQ(TJSClass_IndexName(cls, 7), kept);
    EXPECT_EQ(TJSCore_FixedRefCount(kept), 2);  // the instance's and this test's
    TJSCore_FixedRelease(kept);
    TJSClass_Reset(cls);
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(cls->fIndexNames, nullptr);
}

// The name-hash cache borrows the hash codes of noted index names without a
// reference: every borrowed entry must name a name its note still holds, with
// that name's hash, or a freed id made again for another text would be filed
// under a stale hash.
TEST_F(ArrayTest, LentNameHashesStayWithTheirNotes)
{
    TJSClass* cls = fThread.fClass;
    const auto check = [cls](const char* when) {
        std::set<TJSFixed> noted;
        for (uint32_t i = 0; cls->fIndexNames && i < kTJSIndexNames; ++i)
            noted.insert(cls->fIndexNames[i]);
        for (TJSFixed* page : cls->fNotedIndexNames)
            for (uint32_t i = 0; page && i < kTJSIndexNames; ++i)
                noted.insert(page[i]);
        noted.erase(0);
        int32_t lent = 0;
        for (const TJSNameHashEntry& entry : cls->fNameHashes) {
            if (!entry.fLent)
                continue;
            ++lent;
            const bool held = noted.count(entry.fName) != 0;
            EXPECT_TRUE(held) << when;
            if (!held)
                continue;
            EXPECT_EQ(entry.fHash, TJSCore_FixedHash(entry.fName)) << when;
            EXPECT_EQ(&TJSClass_NameHashEntry(cls, entry.fName), &entry) << when;
        }
        return lent;
    };
    // Elements read and never stored: only the notes hold their names.
    EXPECT_EQ(Run("var a = [1, 2], n = 4096, s = 0; for (var i = 0; i < 3000; ++i) s += a[i % 2] + (a[n + i] === undefined);"
                  "s + ':' + a.length"),
              "7500:2");
    EXPECT_GT(check("after the reads"), 100);
    TJSGC_Collect(cls, TOVA_JSGC_GEN_TEMPORARY);
    check("after the notes let go");
    // Names made afresh, some under the freed ids, file and find their elements.
    EXPECT_EQ(Run("var o = {}; for (var i = 0; i < 3000; ++i) o['k' + i] = i;"
                  "var b = []; for (var i = 0; i < 3000; ++i) b[n + i] = o['k' + i];"
                  "var t = 0; for (var i = 0; i < 3000; ++i) t += b[n + i] - o['k' + i]; t + ':' + b.length"),
              "0:7096");
    EXPECT_GT(check("after new names"), 100);
    // One name alone let go: its entry goes with it, whatever the others do.
    const TJSFixed lone = TJSClass_CountedIndexName(cls, 60000);
    ASSERT_NE(lone, 0u);
    TJSCore_FixedRelease(lone);
    EXPECT_TRUE(TJSClass_NameHashEntry(cls, lone).fLent);
    TJSGC_Collect(cls, TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_EQ(cls->fNotedIndexNames[60000 / kTJSIndexNames - 1], nullptr);
    check("after one name let go");
}

TEST_F(ArrayTest, IndexNamesAreCanonicalDecimals)
{
    struct IndexCase {
        const char* name;
        bool integer_only;
        bool index;
        uint32_t value;
    };
    const IndexCase cases[] = {
        {"0", false, true, 0},           {"10", false, true, 10},          {"4294967294", false, true, 4294967294u},
        {"4294967295", false, false, 0}, {"00", false, false, 0},          {"", false, false, 0},
        {"12345678901", false, false, 0}, {"2147483646", true, true, 2147483646}, {"2147483647", true, false, 0},
        {"+1", false, false, 0},
    };
    for (const IndexCase& c : cases) {
        TJSContext ctx{};
        ctx.fOptions = c.integer_only ? uint32_t(kTJSOption_IntegerOnly) : 0u;
        uint32_t index = 99;
        EXPECT_EQ(JSArray_IndexOfName(&ctx, Name(c.name), &index), c.index) << c.name;
        if (c.index) {
            EXPECT_EQ(index, c.value) << c.name;
        }
    }
}

TEST_F(ArrayTest, Methods)
{
    ExpectRuns({
        {"[1, null, undefined, 2].join()", "1,,,2"},
        {"[1, null, undefined, 2].join('-')", "1---2"},
        {"[1, 2].toString() + [1.5, 'x', true].toLocaleString()", "1,21.5,x,true"},
        {"[1, 2].join(0)", "102"},
        {"[[1, 2], [3]].join(';')", "1,2;3"},
        {"[{toString: function () { return 'o'; }}, 2].join()", "o,2"},
        {"var a = []; [a.pop(), a.length, a.shift()].join()", ",0,"},
        {"var a = [1, 2]; [a.push(3, 4), show(a)].join(' ')", "4 1,2,3,4 (4)"},
        {"var a = [1, 2, 3]; [a.pop(), show(a)].join(' ')", "3 1,2 (2)"},
        {"var a = [1, 2, 3]; [a.shift(), show(a)].join(' ')", "1 2,3 (2)"},
        {"var a = [2, 3]; [a.unshift(8, 9), show(a)].join(' ')", "4 8,9,2,3 (4)"},
        {"var a = new Array(4); a[1] = 1; a[3] = 3; a.shift(); show(a)", "1,_,3 (3)"},
        {"var a = [1, , 3]; a.unshift(0); show(a)", "0,1,_,3 (4)"},
        {"var a = [1, 2, 3, 4, 5]; (a.reverse() === a) + show(a)", "true5,4,3,2,1 (5)"},
        {"var a = new Array(4); a[0] = 0; a.reverse(); show(a)", "_,_,_,0 (4)"},
        {"show([5, 4, 3, 2, 1].slice(1, 3))", "4,3 (2)"},
        {"show([5, 4, 3, 2, 1].slice(-2))", "2,1 (2)"},
        {"show([5, 4, 3].slice(2, 1))", " (0)"},
        {"show([5, 4, 3].slice(-9, 99))", "5,4,3 (3)"},
        {"show([1, , 3].slice(1))", "_,3 (2)"},
        {"typeof [1].splice()", "undefined"},
        {"var a = [5, 4, 3, 2, 1]; show(a.splice(1, 2)) + ' ' + show(a)", "4,3 (2) 5,2,1 (3)"},
        {"var a = [5, 2, 1]; show(a.splice(1, 0, 'x', 'y')) + ' ' + show(a)", " (0) 5,x,y,2,1 (5)"},
        {"var a = [5, 2, 1]; show(a.splice(-2, 1, 'z', 'w')) + ' ' + show(a)", "2 (1) 5,z,w,1 (4)"},
        {"var a = [5, 4, 3]; show(a.splice(1)) + ' ' + show(a)", "4,3 (2) 5 (1)"},
        {"show(['1'].concat([2, 3], 's', [4, , 6]))", "1,2,3,s,4,_,6 (7)"},
        {"show(Array.prototype.concat.call(1, 2))", "1,2 (2)"},
        {"Array.prototype.push.call(1, 1)", "1"},  // on the number's wrapper
        {"var o = {length: 1, 0: 'a'}; Array.prototype.push.call(o, 'b'); o.length + o[1]", "2b"},
    }, kShow);
}

// A join keeps the NUL bytes of its elements and its separator, also when
// an object's conversion has the join entered again over a text holding one.
TEST_F(ArrayTest, AJoinKeepsTheNulBytesOfItsTexts)
{
    ExpectRuns({
        {"escape(['x\\u0000y', 'z'].join('-'))", "x%00y-z"},
        {"escape(['a', 'b'].join('\\u0000'))", "a%00b"},
        {"escape(['\\u0000', '\\u0000'].toString())", "%00%2C%00"},
        {"escape([{toString: function () { return 'o\\u0000p'; }}, 'q'].join())", "o%00p%2Cq"},
        {"escape(['b\\u0000c', {toString: function () { return 'd'; }}, 'e'].join('\\u0000'))", "b%00c%00d%00e"},
    });
}

// A method whose new length would pass the largest array length refuses
// with the length's RangeError and leaves the array as it was; computed in
// 32 bits the length came round to a small number, and setting it deleted
// the elements.
TEST_F(ArrayTest, ALengthPastTheLargestIsRefusedWithTheArrayUnchanged)
{
    const char* const attempt = "function attempt(a, f) { var r = 'done'; try { r = f(a); } catch (e) { r = e.name; }"
                                " return r + ' ' + a.length + ' ' + a[0] + a[1]; } var a = [1, 2]; ";
    ExpectRunsWith(attempt, {
        {0, "a.length = 4294967295; attempt(a, function (a) { return a.push(3); })", "RangeError 4294967295 12"},
        {0, "a.length = 4294967294; attempt(a, function (a) { return a.push(3, 4); })", "RangeError 4294967294 12"},
        {0, "a.length = 4294967294; attempt(a, function (a) { return a.push(3); })", "4294967295 4294967295 12"},
        {0, "a.length = 4294967295; attempt(a, function (a) { return a.unshift(0); })", "RangeError 4294967295 12"},
        {0, "a.length = 4294967295; attempt(a, function (a) { return a.splice(0, 1, 5, 6).length; })",
         "RangeError 4294967295 12"},
        {0, "a.length = 4294967295; attempt(a, function (a) { return a.splice(0, 2, 5, 6).length; })",
         "2 4294967295 56"},
        {0, "a.length = 4294967295; attempt(a, function (a) { return a.concat([1]).length; })",
         "RangeError 4294967295 12"},
        {0, "a.length = 4294967295; attempt(a, function (a) { return a.concat(1).length; })",
         "RangeError 4294967295 12"},
        {0, "a.length = 4294967295; attempt(a, function (a) { return [].concat(a).length; })",
         "4294967295 4294967295 12"},
        {kTJSOption_IntegerOnly, "a.length = 2147483647; attempt(a, function (a) { return a.push(3); })",
         "RangeError 2147483647 12"},
    });
}

// A push past the largest length: an array refuses it (above), any other
// object takes the arguments under names that are no indices and the longer
// length.
TEST_F(ArrayTest, APushPastTheLargestLengthOnAnotherObjectTakesTheLongerLength)
{
    const char* const attempt = "function attempt(o) { var r = 'done'; try { r = o.push('x', 'y'); } catch (e) { r = e.name; }"
                                " return r + ' ' + o.length + ' ' + o[0] + ' ' + o[4294967295] + o[4294967296]; } ";
    ExpectRuns({
        {"var a = [1]; a.length = 4294967295; attempt(a)", "RangeError 4294967295 1 undefinedundefined"},
        {"attempt({0: 1, length: 4294967295, push: Array.prototype.push})", "4294967297 4294967297 1 xy"},
        {"attempt({0: 1, length: 4294967294, push: Array.prototype.push})", "4294967296 4294967296 1 yundefined"},
        {"var o = {length: 2, push: Array.prototype.push}; o.push('x') + ' ' + o.length + o[2]", "3 3x"},
    }, attempt);
}

// unshift and splice past the largest length: on an object that is no array
// the elements move up past the indices and the length passes 2^32-1 (an
// array refuses, above); where numbers end at the integers every object
// refuses and stays as it was (there the larger places given here come
// round to small ones: 4294967294 is -2, 4294967296 is 0).
TEST_F(ArrayTest, AnUnshiftOrSplicePastTheLargestLengthOnAnotherObjectMovesItsElementsOn)
{
    const char* const attempt =
        "function attempt(f) { var o = {0: 'a', 1: 'b', 2147483646: 'm', 4294967294: 'z', unshift: Array.prototype.unshift,"
        " splice: Array.prototype.splice}; o.length = big; var r = 'done'; try { r = f(o); } catch (e) { r = e.name; }"
        " return r + ' ' + o.length + ' ' + [o[0], o[1], o[2], o[3], o[2147483646], o[2147483648], o[4294967294],"
        " o[4294967295], o[4294967296]].join(); } ";
    ExpectRunsWith(attempt, {
        {0, "var big = 4294967295; attempt(function (o) { return o.unshift('x', 'y'); })",
         "4294967297 4294967297 x,y,a,b,,m,,,z"},
        {0, "var big = 4294967295; attempt(function (o) { return o.splice(1, 1, 'x', 'y', 'w').join(); })",
         "b 4294967297 a,x,y,w,,m,,,z"},
        {0, "var big = 4294967295; attempt(function (o) { return o.splice(1, 2, 'x', 'y', 'w').join(); })",
         "b, 4294967296 a,x,y,w,,,,z,"},
        {0, "var big = 4294967294; attempt(function (o) { return o.unshift('x'); })", "4294967295 4294967295 x,a,b,,,,,,"},
        {kTJSOption_IntegerOnly, "var big = 2147483647; attempt(function (o) { return o.unshift('x'); })",
         "RangeError 2147483647 a,b,,,m,,z,,a"},
        {kTJSOption_IntegerOnly, "var big = 2147483647; attempt(function (o) { return o.splice(0, 0, 'x').length; })",
         "RangeError 2147483647 a,b,,,m,,z,,a"},
    });
}

TEST_F(ArrayTest, Sort)
{
    ExpectRuns({
        {"var a = [3, undefined, 1]; (a.sort() === a) + show(a)", "true1,3,undefined (3)"},
        {"show([10, 9, 'b', 'a', 1].sort())", "1,10,9,a,b (5)"},
        {"[1].sort(1)", "throw TypeError: number is not a function."},
        {"show([3, 1, 2].sort(function (x, y) { return y - x; }))", "3,2,1 (3)"},
        // Stable: equal tens keep their order.
        {"show([30, 11, 20, 12, 31, 10].sort(function (x, y) { return (x - x % 10) - (y - y % 10); }))",
         "11,12,10,20,30,31 (6)"},
        {"show([2, 1].sort(function () { return NaN; }))", "2,1 (2)"},
        {"show([{toString: function () { return 'b'; }}, 'a', 'c'].sort())", "a,b,c (3)"},
        {"[2, 1].sort(function () { throw new Error('no'); })", "throw Error: no"},
        {"var a = [3, , 1]; a.sort(); show(a)", "1,3,_ (3)"},
        {"show([1, undefined, 2].sort())", "1,2,undefined (3)"},
        {"var a = [1, , 4, , , 3, 2]; a.sort(); show(a)", "1,2,3,4,_,_,_ (7)"},
        {"show(['b', {toString: function () { return 'c'; }}, 'a'].sort())", "a,b,c (3)"},
        // The comparator's answer is converted to a number, an object's through its valueOf.
        {"show([3, 1, 4, 2].sort(function (x, y) { return {valueOf: function () { return x - y; }}; }))",
         "1,2,3,4 (4)"},
        {"show([3, 1, 2].sort(function (x, y) { return new Number(y - x); }))", "3,2,1 (3)"},
        {"[2, 1].sort(function () { return {valueOf: function () { return {}; }, toString: function () { return {}; }}; })",
         "throw TypeError: "},
        // An element's getter is the interpreter's to run: it sorts with the
        // undefined ones and goes across whole.
        {"var a = [3, 1]; a.__defineGetter__('0', function () { return 'g'; }); a[2] = undefined; a.sort();"
         " a[0] + a[1] + a[2]",
         "1gundefined"},
    }, kShow);
}

// A sparse array of the largest length costs its elements, not its length.
// Holes stay where they are in a sort (nothing sorts after them), so a run of
// them is passed at once; step by step its whole length was visited, which
// would take the state hours of slices. splice deletes only the positions
// that hold something.
TEST_F(ArrayTest, ASparseArrayCostsItsElementsNotItsLength)
{
    const Case cases[] = {
        {"var a = []; a.length = 4294967295; a[0] = 3; a[7] = 1; a[100] = 2; a.sort();"
         " a[0] + ',' + a[1] + ',' + a[2] + ' ' + a.length + ' ' + (3 in a) + (100 in a)",
         "1,2,3 4294967295 falsefalse"},
        {"var a = []; a.length = 4294967295; a[5] = 'b'; a[4000000000] = 'a'; a[9] = undefined;"
         " a.sort(function (x, y) { return x < y ? -1 : 1; }); a[0] + a[1] + a[2] + ' ' + (3 in a) + (9 in a)",
         "abundefined falsefalse"},
        // Without a count, 2147483647 elements go at most.
        {"var a = []; a.length = 4294967295; a[1] = 'x'; a[4000000000] = 'y'; var r = a.splice(0);"
         " r.length + ' ' + r[1] + ' ' + a.length + ' ' + a[1852516353] + ' ' + (1 in a)",
         "2147483647 x 2147483648 y false"},
        {"var a = []; a.length = 4294967295; a[7] = 'x'; a[4000000005] = 'y'; var r = a.splice(5, 4000000000, 'z');"
         " r.length + ' ' + r[2] + ' ' + a.length + ' ' + a[5] + a[6] + ' ' + (7 in a)",
         "4000000000 x 294967296 zy false"},
        // join passes a run of holes at once, writing only its separators:
        // step by step an empty separator took the state about 20 minutes.
        {"var a = []; a.length = 4294967295; a[3] = 'x'; a[4000000000] = 'y'; var s = a.join(''); s + ' ' + s.length",
         "xy 2"},
        {"Array.prototype[70] = 'P'; var a = []; a.length = 4294967295; a[1] = 'q'; a[4000000000] = 'r';"
         " var s = a.join(''); delete Array.prototype[70]; s",
         "qPr"},
        {"var a = []; a.length = 4294967295; a[0] = undefined; a[10] = null; a[4294967294] = 'z'; a.join('').length",
         "1"},
    };
    TovaTestClock::Set(1);  // every tick read a millisecond later: a sort gives the slice back often
    for (const Case& c : cases) {
        TJSThread* thr = Start(c.source);
        ASSERT_NE(thr, nullptr);
        int32_t r = kTJSSlice_WouldBlock;
        for (int32_t slices = 0; slices < 1000 && (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep); ++slices)
            r = TJSThread_RunSlice(thr, 1000);
        EXPECT_EQ(r, 0) << c.source;
        if (r == 0)
            EXPECT_EQ(Finish(thr, r), c.expected) << c.source;
        else
            TJSThread_Finalize(thr);
    }
    TovaTestClock::Set(0);
}

// Reversing and sorting exchange values between position records: a hole
// anywhere in the range (at an end, in the middle, facing a filled position)
// moves like a value, and enumeration follows the records' order, a position
// that had none getting its record after the others.
TEST_F(ArrayTest, ReverseAndSortMoveHolesAndKeepPropertyOrder)
{
    const char* const keys = "function keys(a) { var t = []; for (var k in a) t[t.length] = k; return t.join(); } ";
    ExpectRuns({
        {"var a = [1, 2, , 4, , 6, 7]; a.x = 'x'; a.reverse(); show(a) + ' ' + keys(a)",
         "7,6,_,4,_,2,1 (7) 0,1,3,5,6,x"},
        {"var a = [1, 2, 3, , 5, 6]; a.reverse(); show(a) + ' ' + keys(a)", "6,5,_,3,2,1 (6) 0,1,4,5,3"},
        {"var a = new Array(6); a[1] = 1; a[2] = 2; a[5] = 5; a.reverse(); show(a) + ' ' + keys(a)",
         "5,_,_,2,1,_ (6) 4,3,0"},
        {"var a = [4, 3, 2, 1]; a.x = 'x'; a.sort(); show(a) + ' ' + keys(a)", "1,2,3,4 (4) 0,1,2,3,x"},
        {"var a = [5, , 3, , 1]; a.sort(); show(a) + ' ' + keys(a)", "1,3,5,_,_ (5) 0,2,1"},
        {"var a = [, 2, 1]; a.sort(function (x, y) { return x - y; }); show(a) + ' ' + keys(a)",
         "1,2,_ (3) 1,0"},
    }, std::string(kShow) + keys);
}

// Moving elements first copies what the prototype chain provides and shadows
// what it would still show through.
TEST_F(ArrayTest, InheritedElementsAreCopiedAndShadowed)
{
    EXPECT_EQ(Run(std::string(kShow) +
                  "Array.prototype[0] = 'p'; var a = new Array(3); a[2] = 'own'; a.reverse();"
                  " var r = show(a) + ' ' + a.hasOwnProperty(2); a.shift(); delete Array.prototype[0];"
                  " r + ' ' + show(a) + ' ' + a.hasOwnProperty(0)"),
              "own,_,p (3) true undefined,p (2) true");
    // A hole moved up by unshift is shadowed where the chain provides the index.
    EXPECT_EQ(Run("Array.prototype[1] = 'P'; var b = [, 'x']; b.unshift('u');"
                  " var r = b[1] + ' ' + b.hasOwnProperty(1) + ' ' + b[2]; delete Array.prototype[1]; r"),
              "undefined true x");
}

// A long array is sorted with about n log n comparisons, not the square of
// its length (an insertion sort over the whole array asked 2,000 reversed
// numbers two million times), and stays stable: equal keys keep their
// order across the runs that are merged. Holes and undefined values still
// go last.
TEST_F(ArrayTest, ALongSortComparesAboutNLogNTimesAndStaysStable)
{
    const char* const keys = "var n = 2000, calls = 0, a = [];"
                             " function by(x, y) { ++calls; return x.k - y.k; }"
                             " function sorted(a) { for (var i = 1; i < a.length; ++i)"
                             " if (a[i - 1].k > a[i].k || (a[i - 1].k == a[i].k && a[i - 1].i > a[i].i)) return false;"
                             " return true; } ";
    const Case cases[] = {
        {"for (var i = 0; i < n; ++i) a[i] = {k: n - i, i: i}; a.sort(by);"
         " sorted(a) + ' ' + (calls < 25000) + ' ' + a[0].k + ',' + a[n - 1].k",
         "true true 1,2000"},
        {"for (var i = 0; i < n; ++i) a[i] = {k: (i * 7) % 13, i: i}; a.sort(by); sorted(a) + ' ' + (calls < 25000)",
         "true true"},
        {"for (var i = 0; i < n; ++i) a[i] = {k: i % 2, i: i}; a[n + 5] = undefined; a[n + 9] = {k: -1, i: -1};"
         " a.sort(by); sorted(a.slice(0, n + 1)) + ' ' + a[0].k + ' ' + a[n + 1] + ' ' + (n + 2 in a) + ' ' + a.length",
         "true -1 undefined false 2010"},
        // Without a comparator: the texts' order, 10 before 9.
        {"for (var i = 0; i < n; ++i) a[i] = n - 1 - i; a.sort(); a[0] + ',' + a[1] + ',' + a[2] + ',' + a[n - 1]",
         "0,1,10,999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Run(std::string(keys) + c.source), c.expected);
    }
}

// A comparator that calls back into script, and join over a long array,
// resume across any number of slices with the result of one slice.
TEST_F(ArrayTest, SortAndJoinResumeAcrossSlices)
{
    const std::string source = std::string(kShow) +
                               "var a = []; for (var i = 0; i < 40; ++i) a[i] = (i * 7) % 40;"
                               " function by(x, y) { return [x, y].join() && x - y; }"
                               " a.sort(by); show(a.slice(0, 5)) + ' ' + a.join('')";
    std::string digits;
    for (int i = 0; i < 40; ++i)
        digits += std::to_string(i);
    const std::string whole = Run(source);
    EXPECT_EQ(whole, "0,1,2,3,4 (5) " + digits);
    EXPECT_EQ(fSlices, 1);
    TovaTestClock::Set(1);  // every tick read a millisecond later
    EXPECT_EQ(Run(source, 1), whole);
    EXPECT_GT(fSlices, 100);
    TovaTestClock::Set(0);
}

// join and sort read the length once, when they begin: a comparator or an
// element's toString that grows the array made them go on for ever (the
// script stopped with the memory error and the page with it), and one that
// shrinks it cut the separators of the elements it removed.
// A run of holes writes a separator for each of its positions, however the
// run is passed.
TEST_F(ArrayTest, AJoinWritesASeparatorForEveryHole)
{
    ExpectRuns({
        {"function by(a, s) { var t = '';"
         " for (var i = 0; i < a.length; i++) t += (i ? s : '') + (a[i] != null ? a[i] : ''); return t; }"
         " var a = []; a.length = 300; a[2] = 'x'; a[30] = 'y'; a[31] = {}; a[40] = null; a[299] = 'e';"
         " for (var i = 100; i < 120; i += 2) a[i] = i;"
         " (a.join('-') === by(a, '-')) + ' ' + (a.join('ab') === by(a, 'ab')) + ' ' + a.join('-').length",
         "true true 347"},
        {"var a = [, , 'c', , ]; a.length = 6; a.join('+')", "++c+++"},
        {"var a = []; a.length = 3; a.join('+')", "++"},
        {"var a = []; a.length = 100; a[99] = 'w'; a.join('.').length", "100"},
        // The first element past the indices asked one by one.
        {"var a = []; a.length = 100; a[0] = undefined; a[17] = 't'; a[50] = 'u'; a.join('')", "tu"},
        {"var a = []; a.length = 100; a[0] = undefined; a[16] = 't'; a[18] = 'u'; a.join('')", "tu"},
    });
}

TEST_F(ArrayTest, JoinAndSortKeepTheLengthTheyBeganWith)
{
    ExpectRuns({
        {"var a = [3, 2, 1]; a.sort(function (x, y) { a.push(0); return x - y; }); a.length > 3 && a.slice(0, 3).join()",
         "1,2,3"},
        {"var a = [3, 2, 1]; a.sort(function (x, y) { if (a.length < 6) a.push(9); return x - y; }); show(a)",
         "1,2,3,9,9,9 (6)"},
        {"var a = [{toString: function () { a.push(a[0]); return 'x'; }}, 1]; a.join() + ' ' + a.length", "x,1 3"},
        {"var a = [1, {toString: function () { a.length = 0; return 'x'; }}, 3]; a.join() + ' ' + a.length",
         "1,x, 0"},
        {"var a = [{toString: function () { a.push(1); return 'x'; }}, 1]; '' + a", "x,1"},
    }, kShow);
}

// slice and splice copy what each index reads: an arguments element that
// aliases a formal came out as the formal's name (typeof undefined) instead
// of its value.
TEST_F(ArrayTest, SliceAndSpliceCopyWhatTheElementsRead)
{
    ExpectRuns({
        {"(function (a, b) { a = 'A'; var r = Array.prototype.slice.call(arguments, 0);"
         " return typeof r[0] + ' ' + show(r); })(1, 2, 3)",
         "string A,2,3 (3)"},
        {"(function (a, b) { var r = Array.prototype.slice.call(arguments, 1); return show(r); })(1, 2, 3)", "2,3 (2)"},
        {"(function (a, b) { var r = Array.prototype.splice.call(arguments, 0, 2); return show(r); })(7, 8, 9)",
         "7,8 (2)"},
        {"var o = {length: 3, 0: 'p', 2: 'r'}; show(Array.prototype.slice.call(o, 0))", "p,_,r (3)"},
        // Their records are walked, not every index of the length asked.
        {"(function (a) { arguments.length = 2000000; var r = Array.prototype.slice.call(arguments, 0);"
         " return r.length + ' ' + r[0] + ' ' + (1 in r); })('w')",
         "2000000 w false"},
        {"var a = [1, , 3]; a[5] = 6; show(a.slice(1))", "_,3,_,_,6 (5)"},
        // An element with a getter goes across as it is: its getter is the
        // interpreter's to run, when the copy's element is read.
        {"var a = [1]; a.__defineGetter__('1', function () { return 'G'; }); a.length = 2;"
         " var s = a.slice(0), r = a.splice(0, 2); s[1] + ',' + r[1]",
         "G,G"},
    }, kShow);
}

// The methods that move elements move an arguments object's values through
// its aliases, as puts would: the formals read what their elements read
// afterwards, and each stays aliased to its own index (exchanged records
// crossed them over and left them unchanged).
TEST_F(ArrayTest, MovingArgumentsElementsMovesTheFormalsValues)
{
    const std::string call = "var p = Array.prototype; (function (x, y, z) { ";
    const std::string end = "; return [x, y, z] + '|' + p.join.call(arguments) + '|' + arguments.length; })";
    const struct {
        const char* source;
        const char* arguments;
        const char* expected;
    } cases[] = {
        {"p.reverse.call(arguments)", "(1, 2, 3)", "3,2,1|3,2,1|3"},
        {"p.reverse.call(arguments); x = 'X'", "(1, 2, 3)", "X,2,1|X,2,1|3"},
        {"p.sort.call(arguments)", "(3, 1, 2)", "1,2,3|1,2,3|3"},
        {"p.sort.call(arguments, function (a, b) { return b - a; }); z = 'Z'", "(2, 3, 1)", "3,2,Z|3,2,Z|3"},
        {"p.shift.call(arguments)", "(1, 2, 3)", "2,3,3|2,3|2"},
        {"p.unshift.call(arguments, 0)", "(1, 2, 3)", "0,1,2|0,1,2,3|4"},
        {"p.splice.call(arguments, 0, 1)", "(1, 2, 3)", "2,3,3|2,3|2"},
        {"p.splice.call(arguments, 1, 0, 'n')", "(1, 2, 3)", "1,n,2|1,n,2,3|4"},
        // An element past the formals moves in, and an alias out to a plain
        // element past them: the formal it left keeps its value.
        {"p.reverse.call(arguments); y = 'Y'", "(1, 2, 3, 4)", "4,Y,2|4,Y,2,1|4"},
        // A hole moves through an alias: the element goes, the formal keeps
        // its value and is no longer read through it.
        {"arguments.length = 4; p.reverse.call(arguments); x = 'X'", "(1, 2, 3)", "X,3,2|,3,2,1|4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Run(call + c.source + end + c.arguments), c.expected);
    }
}

// A long join gives the slice back after 99 ms and goes on where it was.
TEST_F(ArrayTest, JoinStepYieldsAfterItsTime)
{
    ASSERT_EQ(Run("var big = [1, 2, 3, 4]; big.length"), "4");
    TJSValue big;
    TJSObject_GetCS(&fThread, fGlobal, "big", &big);
    ASSERT_EQ(big.fKind, JS_PRM_OBJECT);
    TJSArrayJoin join{};
    join.fLength = 4;
    join.fSeparator = TJSString_NewCS("+");
    join.fSeparatorLength = 1;
    join.fText = TJSString_NewCS("");
    TJSValue operand;
    TovaTestClock::Set(100);  // every tick read is 100 ms later
    EXPECT_EQ(JSArray_JoinStep(&fThread, TJSObject(big.fWord1), &join, nullptr, &operand), kJSArray_Yield);
    EXPECT_EQ(join.fNext, 1u);
    TovaTestClock::Set(0);
    EXPECT_EQ(JSArray_JoinStep(&fThread, TJSObject(big.fWord1), &join, nullptr, &operand), kJSArray_Done);
    EXPECT_EQ(Text(StringValue(join.fText)), "1+2+3+4");
    TJSString_Release(join.fSeparator, -1);
    TJSString_Release(join.fText, -1);
}

}  // namespace
