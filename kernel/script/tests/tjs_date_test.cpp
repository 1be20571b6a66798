// The Date built-in: construction from fields with carries and from texts
// and numbers, the text formats, the getters, the setters' rebuilding and the
// time range. The test clock stands at 2009-05-01 12:00:00 UTC, zone offset 0.
#include <cmath>

#include "script/tests/tjs_builtin_fixture.h"
#include "tova/libtova/testing/tova_test_date.h"

namespace {

// Dates are made and read through the engine's own constructor and members. The clock is set again
// before each test, so answers that depend on the present moment can be compared exactly.
class DateBuiltinTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        // Months count from 0 here as they do in the scripts, so 4 is May.
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
    }
    TJSValue Date(std::initializer_list<TJSValue> args) { return New("Date", fContext.fDatePrototype, args); }
    // year-month-day hh:mm:ss.ms of a date in local time.
    std::string Fields(const TJSValue& d)
    {
        char text[64];
        // The month appears as getMonth gives it, from 0, and nothing is padded: midnight of 1
        // February 2001 reads 2001-1-1 0:0:0.0. The temporaries behind the c_str pointers live
        // until the snprintf call is done.
        snprintf(text, sizeof text, "%s-%s-%s %s:%s:%s.%s", T(Call(d, "getFullYear")).c_str(),
                 T(Call(d, "getMonth")).c_str(), T(Call(d, "getDate")).c_str(), T(Call(d, "getHours")).c_str(),
                 T(Call(d, "getMinutes")).c_str(), T(Call(d, "getSeconds")).c_str(),
                 T(Call(d, "getMilliseconds")).c_str());
        return text;
    }
    TJSValue Static(const char* name, std::initializer_list<TJSValue> args)
    {
        int32_t status = 0;
        const TJSValue v =
            CallFunction(TJSObject(Get(GlobalObject("Date"), name).fWord1), U(), args, &status);
        // A failed call is reported under the function's name, but the value is still returned and
        // the test goes on.
        EXPECT_EQ(status, 0) << name;
        return v;
    }
};

TEST_F(DateBuiltinTest, FieldsCarryAndShortYears)
{
    // A year of two digits counts from 1900, so 99 is 1999, and a day left out is 1.
    EXPECT_EQ(Fields(Date({I(99), I(0)})), "1999-0-1 0:0:0.0");
    // Month 13 is a whole year and month 1, hence February 2001.
    EXPECT_EQ(Fields(Date({I(2000), I(13), I(1)})), "2001-1-1 0:0:0.0");
    EXPECT_EQ(Fields(Date({I(2000), I(0), I(31), I(24)})), "2000-1-1 0:0:0.0");
    // Carries run downwards too: one millisecond before 2000 takes every field back to the end of
    // 1999.
    EXPECT_EQ(Fields(Date({I(2000), I(0), I(1), I(0), I(0), I(0), I(-1)})), "1999-11-31 23:59:59.999");
    EXPECT_EQ(Fields(Date({I(2000), I(-1)})), "1999-11-1 0:0:0.0");
    // February 2000 has 29 days, so its day 30 is 1 March.
    EXPECT_EQ(Fields(Date({I(2000), I(1), I(30)})), "2000-2-1 0:0:0.0");
    // 100 is the first year past the short ones and is taken as it stands.
    EXPECT_EQ(Fields(Date({I(100), I(0)})), "100-0-1 0:0:0.0");
    // Fractions are cut off, not rounded: 1999.7 gives 1999 and month 0.9 gives January.
    EXPECT_EQ(Fields(Date({D(1999.7), D(0.9)})), "1999-0-1 0:0:0.0");
    EXPECT_EQ(T(Call(Date({I(2000), D(NAN)}), "getTime")), "NaN");
    EXPECT_EQ(T(Call(Date({D(INFINITY), I(0)}), "getTime")), "NaN");
}

TEST_F(DateBuiltinTest, TimeValuesAndRange)
{
    EXPECT_EQ(T(Call(Date({I(0)}), "getTime")), "0");
    EXPECT_EQ(T(Call(Date({D(-1)}), "getUTCFullYear")), "1969");
    // The range reaches 100,000,000 days of 86,400,000 ms to either side of 1970, both ends
    // included. A double still holds 8.64e15 + 1 exactly, so the next check is truly one past the
    // end.
    EXPECT_EQ(T(Call(Date({D(8.64e15)}), "valueOf")), "8640000000000000");
    EXPECT_EQ(T(Call(Date({D(8.64e15 + 1)}), "getTime")), "NaN");
    EXPECT_EQ(T(Call(Date({D(-8.64e15)}), "getTime")), "-8640000000000000");
    EXPECT_EQ(T(Call(Date({D(NAN)}), "toString")), "Invalid Date");
    EXPECT_EQ(T(Call(Date({D(INFINITY)}), "getTime")), "NaN");
    // Without arguments the date takes the test clock's time, the noon set in SetUp.
    EXPECT_EQ(T(Call(Date({}), "getTime")), "1241179200000");
    EXPECT_EQ(T(Static("UTC", {I(2000), I(0), I(1)})), "946684800000");
    // The short-year rule holds for UTC as well: 99 is 1999, and these fields name the last
    // millisecond before 2000.
    EXPECT_EQ(T(Static("UTC", {I(99), I(11), I(31), I(23), I(59), I(59), I(999)})), "946684799999");
    EXPECT_EQ(T(Static("UTC", {I(300000), I(0)})), "NaN");
}

TEST_F(DateBuiltinTest, ParsingTexts)
{
    EXPECT_EQ(T(Static("parse", {S("Sat, 01 Jan 2000 00:00:00 GMT")})), "946684800000");
    // Text that cannot be read is no script error: Static expects status 0, and the answer is NaN.
    EXPECT_EQ(T(Static("parse", {S("no date")})), "NaN");
    EXPECT_EQ(T(Call(Date({S("Sat, 01 Jan 2000 00:00:00 GMT")}), "getTime")), "946684800000");
    EXPECT_EQ(T(Call(Date({S("garbage")}), "toString")), "Invalid Date");
}

TEST_F(DateBuiltinTest, TextFormats)
{
    const TJSValue d = Date({I(946684800)});  // 1970-01-11 22:58:04.800 UTC
    // 3723000 ms is 3600000 + 120000 + 3000, so one hour, two minutes and three seconds past
    // midnight.
    const TJSValue y2k = Date({D(946684800000.0 + 3723000)});  // 2000-01-01 01:02:03 UTC
    EXPECT_EQ(T(Call(y2k, "toString")), "Sat Jan 01 01:02:03 UTC 2000");
    EXPECT_EQ(T(Call(y2k, "toDateString")), "Sat Jan 01 2000");
    EXPECT_EQ(T(Call(y2k, "toTimeString")), "01:02:03 UTC");
    EXPECT_EQ(T(Call(y2k, "toLocaleString")), "Saturday, January 01, 2000 01:02:03");
    EXPECT_EQ(T(Call(y2k, "toLocaleDateString")), "Saturday, January 01, 2000");
    EXPECT_EQ(T(Call(y2k, "toLocaleTimeString")), "01:02:03");
    EXPECT_EQ(T(Call(y2k, "toUTCString")), "Sat, 01 Jan 2000 01:02:03 UTC");
    EXPECT_EQ(T(Call(y2k, "toGMTString")), "Sat, 01 Jan 2000 01:02:03 GMT");
    // The 800 ms are dropped, not rounded up to second 05.
    EXPECT_EQ(T(Call(d, "toUTCString")), "Sun, 11 Jan 1970 22:58:04 UTC");
    int32_t status = 0;
    // Called without new, Date ignores its arguments and gives the clock's time as text, not a
    // date object.
    EXPECT_EQ(T(CallFunction(GlobalObject("Date"), U(), {I(1), I(2)}, &status)), "Fri May 01 12:00:00 UTC 2009");
    for (const char* name : {"toString", "toDateString", "toLocaleTimeString", "toUTCString", "toGMTString"})
        EXPECT_EQ(T(Call(Date({D(NAN)}), name)), "Invalid Date") << name;
}

TEST_F(DateBuiltinTest, Getters)
{
    const TJSValue d = Date({D(946684800000.0 + 3723004)});  // Sat 2000-01-01 01:02:03.004 UTC
    struct Row {
        const char* fName;
        const char* fExpected;
    };
    // getYear counts from 1900, so 2000 gives 100, and getDay counts from Sunday as 0, so Saturday
    // is 6.
    const Row rows[] = {
        {"getFullYear", "2000"}, {"getUTCFullYear", "2000"}, {"getYear", "100"},   {"getMonth", "0"},
        {"getUTCMonth", "0"},    {"getDate", "1"},           {"getUTCDate", "1"},  {"getDay", "6"},
        {"getUTCDay", "6"},      {"getHours", "1"},          {"getUTCHours", "1"}, {"getMinutes", "2"},
        {"getUTCMinutes", "2"},  {"getSeconds", "3"},        {"getUTCSeconds", "3"},
        {"getMilliseconds", "4"}, {"getUTCMilliseconds", "4"}, {"getTimezoneOffset", "0"},
    };
    const TJSValue invalid = Date({D(NAN)});
    for (const Row& r : rows) {
        EXPECT_EQ(T(Call(d, r.fName)), r.fExpected) << r.fName;
        // An invalid date answers NaN to each getter in the table, even to getTimezoneOffset,
        // which is 0 for a valid one.
        EXPECT_EQ(T(Call(invalid, r.fName)), "NaN") << r.fName;
    }
    // The prototype is itself a date, an invalid one, so getTime answers NaN instead of raising a
    // type error.
    EXPECT_EQ(T(Call(Obj(fContext.fDatePrototype), "getTime")), "NaN");
}

TEST_F(DateBuiltinTest, GettersOfDatesAskedInTurnAnswerEachItsOwn)
{
    const TJSValue a = Date({D(946684800000.0 + 3723004)});  // Sat 2000-01-01 01:02:03.004 UTC
    // The two dates differ in every field asked for below, so an answer taken from the wrong one
    // shows in any pair.
    const TJSValue b = Date({D(946684800000.0 - 1)});        // Fri 1999-12-31 23:59:59.999 UTC
    const char* const names[] = {"getUTCFullYear", "getUTCMonth", "getUTCDate", "getUTCDay", "getUTCHours",
                                 "getUTCMilliseconds"};
    std::string seen;
    // Both dates are asked for one field before the next name comes up. Fields remembered from the
    // date asked last must not answer for the other.
    for (const char* name : names)
        seen += T(Call(a, name)) + "/" + T(Call(b, name)) + " ";
    EXPECT_EQ(seen, "2000/1999 0/11 1/31 6/5 1/23 4/999 ");
}

// Local fields follow the zone, universal ones do not, whichever was asked first.
TEST_F(DateBuiltinTest, LocalAndUniversalFieldsOfOneDateStayApart)
{
    const TJSValue d = Date({D(946684800000.0 + 3723004)});  // Sat 2000-01-01 01:02:03.004 UTC
    // A bias of -540 minutes puts local time nine hours ahead of UTC, so 01:02 UTC is 10:02 local.
    // The date was made before the change, and its time value stays the same.
    TovaTestDate::SetZoneBias(-540);
    const std::string local = T(Call(d, "getHours")) + ":" + T(Call(d, "getUTCHours"));
    const std::string universal = T(Call(d, "getUTCHours")) + ":" + T(Call(d, "getHours"));
    TovaTestDate::SetZoneBias(0);
    EXPECT_EQ(local, "10:1");
    EXPECT_EQ(universal, "1:10");
    // With the bias back at 0 the same date gives local hour 1 again, so local fields worked out
    // under the old zone must not outlive it.
    EXPECT_EQ(T(Call(d, "getHours")) + ":" + T(Call(d, "getUTCHours")), "1:1");
}

TEST_F(DateBuiltinTest, SettersRebuildTheDate)
{
    const TJSValue d = Date({I(2000), I(0), I(31), I(10), I(20), I(30), I(400)});
    // 31 January moved to February is 31 February 2000, two days past the 29th, so 2 March. The
    // setter returns the new time value, which equals the UTC one because the zone offset is 0.
    // Each step below starts from the date the last one left.
    EXPECT_EQ(T(Call(d, "setMonth", {I(1)})), T(Static("UTC", {I(2000), I(2), I(2), I(10), I(20), I(30), I(400)})));
    EXPECT_EQ(Fields(d), "2000-2-2 10:20:30.400");
    // setDate takes one field; the extra 9 has no effect.
    Call(d, "setDate", {I(5), I(9)});
    EXPECT_EQ(Fields(d), "2000-2-5 10:20:30.400");
    // Hour 25 carries into the next day. Seconds and milliseconds, not given, keep their values.
    Call(d, "setHours", {I(25), I(1)});
    EXPECT_EQ(Fields(d), "2000-2-6 1:1:30.400");
    Call(d, "setMinutes", {I(5), I(6), I(7)});
    EXPECT_EQ(Fields(d), "2000-2-6 1:5:6.7");
    Call(d, "setSeconds", {I(-1)});
    EXPECT_EQ(Fields(d), "2000-2-6 1:4:59.7");
    Call(d, "setMilliseconds", {I(1000)});
    EXPECT_EQ(Fields(d), "2000-2-6 1:5:0.0");
    Call(d, "setFullYear", {I(2004), I(1), I(29)});
    EXPECT_EQ(Fields(d), "2004-1-29 1:5:0.0");
    // 2005 has no 29 February, so the day carries over to 1 March.
    Call(d, "setUTCFullYear", {I(2005)});
    EXPECT_EQ(Fields(d), "2005-2-1 1:5:0.0");
    // setYear reads 99 as 1999 but takes 2010 below as a full year.
    Call(d, "setYear", {I(99)});
    EXPECT_EQ(Fields(d), "1999-2-1 1:5:0.0");
    Call(d, "setYear", {I(2010)});
    EXPECT_EQ(Fields(d), "2010-2-1 1:5:0.0");
    Call(d, "setUTCHours", {I(23)});
    EXPECT_EQ(T(Call(d, "getUTCHours")), "23");
    EXPECT_EQ(T(Call(d, "setTime", {I(0)})), "0");
    // A time past the end is stored as NaN, so the date is invalid from here and setMonth cannot
    // bring it back.
    EXPECT_EQ(T(Call(d, "setTime", {D(8.64e15 + 1)})), "NaN");
    EXPECT_EQ(T(Call(d, "setMonth", {I(1)})), "NaN");
    // On an invalid date only the year setters make a date, from January 1.
    EXPECT_EQ(T(Call(d, "setFullYear", {I(2001)})), "978307200000");
    // A missing argument counts as NaN and is stored too: the date made valid a line above is
    // invalid again, as getTime confirms.
    EXPECT_EQ(T(Call(d, "setMonth", {})), "NaN");
    EXPECT_EQ(T(Call(d, "getTime")), "NaN");
    // Year 70 is 1970, and from January 1 at midnight that is time 0.
    EXPECT_EQ(T(Call(d, "setYear", {I(70)})), "0");
    EXPECT_EQ(T(Call(d, "setDate", {D(NAN)})), "NaN");
}

TEST_F(DateBuiltinTest, MembersNeedADate)
{
    // The names come from the engine's own member table, so a member added there is checked as
    // well. Each is called on the global object, which is no date, and must raise the type error.
    for (int32_t i = 0; i < kTJSDatePrototypeMemberCount; ++i) {
        const char* name = kTJSDatePrototypeMembers[i].fName;
        int32_t status = 0;
        CallFunction(TJSObject(Get(fContext.fDatePrototype, name).fWord1), Obj(fGlobal), {I(1)}, &status);
        EXPECT_EQ(Failed(status, name, kTJSError_Type), "Object is used with an inappropriate method.") << name;
    }
}

TEST_F(DateBuiltinTest, DaysBeyondTheRangeAreInvalid)
{
    // Day 1 is 1 January itself, so day 100000001 lies exactly 100,000,000 days after it.
    // Downwards, day -99999999 lies 100,000,000 days before it, and one day further is NaN.
    EXPECT_EQ(T(Static("UTC", {I(1970), I(0), I(100000001)})), "8640000000000000");
    EXPECT_EQ(T(Static("UTC", {I(1970), I(0), I(100000002)})), "NaN");
    EXPECT_EQ(T(Static("UTC", {I(1970), I(0), I(-99999999)})), "-8640000000000000");
    EXPECT_EQ(T(Static("UTC", {I(1970), I(0), I(-100000000)})), "NaN");
    // 3e9 does not fit in 32 bits and must not wrap round to a day inside the range.
    EXPECT_EQ(T(Static("UTC", {I(1970), I(0), D(3e9)})), "NaN");
    // The milliseconds alone may span the whole range, far beyond 32 bits.
    EXPECT_EQ(T(Static("UTC", {I(1970), I(0), I(1), I(0), I(0), I(0), D(8.64e15)})), "8640000000000000");
}

// Texts at the ends of the range and past them, through parse and the
// constructor alike: a year of six digits or more is a year, and one whose
// days no time value holds (nor 32 bits) is NaN, never another date.
TEST_F(DateBuiltinTest, TextsAtAndPastTheEndsOfTheRange)
{
    // There is no year 0 between 1 BC and AD 1, so 271822 BC is year -271821. Year 999999 is past
    // the range though its days fit 32 bits; year 6000000 is about 2.19 thousand million days,
    // more than 2147483647; year 30000000000 does not fit 32 bits itself.
    const struct {
        const char* text;
        const char* time;
    } rows[] = {
        {"Sep 13 275760 00:00:00 GMT", "8640000000000000"},
        {"275760-09-13T00:00:00Z", "8640000000000000"},
        {"Sep 14 275760 00:00:00 GMT", "NaN"},
        {"275760-09-13T00:00:00.001Z", "NaN"},
        {"Apr 20 271822 BC GMT", "-8640000000000000"},
        {"Apr 19 271822 BC GMT", "NaN"},
        {"Jan 1 999999 GMT", "NaN"},
        {"Jan 1 6000000 GMT", "NaN"},
        {"Jan 1 30000000000 GMT", "NaN"},
        {"Jan 1 6000000 BC GMT", "NaN"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(T(Static("parse", {S(row.text)})), row.time);
        EXPECT_EQ(T(Call(Date({S(row.text)}), "getTime")), row.time);
    }
}

TEST_F(DateBuiltinTest, OptionsLeaveMembersOutAndIntegerTimesAreNaN)
{
    fContext.fOptions = kTJSOption_IntegerOnly | kTJSOption_NoLegacy;
    // The restricted Date goes into a fresh global, so the fixture's own keeps its members.
    const TJSObject global = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
    // Installing sets the context's Date prototype, so the fixture's is kept here and put back at
    // the end.
    const TJSObject saved = fContext.fDatePrototype;
    ASSERT_TRUE(TJSDate_Install(&fThread, global));
    const TJSObject proto = fContext.fDatePrototype;
    for (const char* name : {"getTime", "setTime", "getYear", "setYear", "toGMTString"})
        EXPECT_EQ(Get(proto, name).fKind, JS_PRM_UNDEFINED) << name;
    const TJSObject date = TJSObject(Get(global, "Date").fWord1);
    EXPECT_EQ(Get(date, "parse").fKind, JS_PRM_UNDEFINED);
    EXPECT_EQ(Get(date, "UTC").fKind, JS_PRM_UNDEFINED);
    // The new constructor is not in the fixture's global under its own name, so the script reaches
    // it as $D.
    SetGlobal("$D", Obj(date));
    const TJSValue d = Eval("new $D(0)");
    EXPECT_EQ(T(Call(d, "valueOf")), "NaN");
    // The date is valid all the same: only its time value is given as NaN, while the year is still
    // read from it.
    EXPECT_EQ(T(Call(d, "getFullYear")), "1970");
    fContext.fDatePrototype = saved;
}

}  // namespace
