#include "script/tjs_date.h"

#include <cmath>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_engine.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr int32_t kDayLimit = 100000000;
// Years beyond this cannot give a day in range, whatever the other fields.
constexpr double kYearLimit = 400000;

TJSTime Invalid() { return TJSTime{0, 0, false}; }

TJSTime Checked(int32_t day, int32_t msec)
{
    return TJSDate_InRange(day, msec) ? TJSTime{day, msec, true} : Invalid();
}

}  // namespace

bool TJSDate_InRange(int32_t day, int32_t msec)
{
    return (day >= -kDayLimit && day < kDayLimit) || (day == kDayLimit && msec == 0);
}

TJSTime TJSDate_FromMilliseconds(double t)
{
    if (!std::isfinite(t))
        return Invalid();
    // Time values are whole milliseconds, cut toward zero.
    t = std::trunc(t);
    const double days = std::floor(t / kMsPerDay);
    if (days < -kDayLimit || days > kDayLimit)
        return Invalid();
    // Whole milliseconds over a floored day count: the rest is exact and within the day.
    return Checked(int32_t(days), int32_t(t - days * kMsPerDay));
}

double TJSDate_Milliseconds(const TJSTime& time)
{
    return time.fValid ? double(time.fDay) * kMsPerDay + time.fMsec : NAN;
}

namespace {

// q = floor(n / d), n becomes the remainder (0 <= n < d).
double Carry(double* n, double d)
{
    const double q = std::floor(*n / d);
    *n -= q * d;
    return q;
}

}  // namespace

TJSTime TJSDate_FromFields(const double fields[kTJSDate_FieldCount], bool utc)
{
    double f[kTJSDate_FieldCount];
    for (int32_t i = 0; i < kTJSDate_FieldCount; ++i) {
        if (!std::isfinite(fields[i]))
            return Invalid();
        f[i] = std::trunc(fields[i]);
    }
    f[kTJSDate_Seconds] += Carry(&f[kTJSDate_Msec], 1000);
    f[kTJSDate_Minutes] += Carry(&f[kTJSDate_Seconds], 60);
    f[kTJSDate_Hours] += Carry(&f[kTJSDate_Minutes], 60);
    const double extra_days = Carry(&f[kTJSDate_Hours], 24) + (f[kTJSDate_Day] - 1);
    f[kTJSDate_Year] += Carry(&f[kTJSDate_Month], 12);
    if (std::fabs(f[kTJSDate_Year]) > kYearLimit || std::fabs(extra_days) > 4.0 * kDayLimit)
        return Invalid();
    TJSCoreDate first = {int32_t(f[kTJSDate_Year]), int32_t(f[kTJSDate_Month]), 1, 0,
                         int32_t(f[kTJSDate_Hours]), int32_t(f[kTJSDate_Minutes]), int32_t(f[kTJSDate_Seconds]),
                         int32_t(f[kTJSDate_Msec])};
    int32_t day = 0, msec = 0;
    TJSCore_TimeOf(&first, utc, &day, &msec);
    TJSCoreDate back;
    TJSCore_DateOf(day, msec, utc, &back);
    if (back.fYear != first.fYear || back.fMonth != first.fMonth || back.fDay != 1)
        return Invalid();
    // Both parts are bounded, so the sum fits a day count and Checked tells the range.
    return Checked(int32_t(double(day) + extra_days), msec);
}

TJSTime TJSDate_Parse(const char* text, int32_t length)
{
    int32_t day = 0, msec = 0;
    if (!TJSCore_ParseTime(text, length, &day, &msec))
        return Invalid();
    return Checked(day, msec);
}

namespace {

const char* const kFormats[] = {
    "%a %b %d %H:%M:%S UTC%Z %Y",     // toString
    "%a %b %d %Y",                    // toDateString
    "%H:%M:%S UTC%Z",                 // toTimeString
    "%A, %B %d, %Y %H:%M:%S",         // toLocaleString
    "%A, %B %d, %Y",                  // toLocaleDateString
    "%H:%M:%S",                       // toLocaleTimeString
    "%a, %d %b %Y %H:%M:%S UTC",      // toUTCString
    "%a, %d %b %Y %H:%M:%S GMT",      // toGMTString: the first line names the zone GMT
};
constexpr int32_t kUTCFormat = 6;
constexpr int32_t kGMTFormat = 7;

}  // namespace

int32_t TJSDate_Format(const TJSTime& time, int32_t format, char* buffer, int32_t size)
{
    if (!time.fValid) {
        const int32_t n = int32_t(strlen("Invalid Date"));
        if (n >= size)
            return 0;
        memcpy(buffer, "Invalid Date", size_t(n) + 1);
        return n;
    }
    TJSCoreDate date;
    TJSCore_DateOf(time.fDay, time.fMsec, format >= kUTCFormat, &date);
    return TJSCore_FormatTime(buffer, size, kFormats[format], &date);
}

namespace {

TJSTime TimeOf(TJSClass* cls, TJSObject obj)
{
    TJSValue own;
    TJSObject_GetValue(cls, obj, &own);
    if (own.fKind != JS_PRM_DATE || !own.fWords.fWord3)
        return Invalid();
    return TJSTime{own.fWord1, own.fWords.fWord2, true};
}

void SetTime(TJSClass* cls, TJSObject obj, const TJSTime& time)
{
    TJSValue own{};
    own.fKind = JS_PRM_DATE;
    own.fWord1 = time.fValid ? time.fDay : 0;
    own.fWords.fWord2 = time.fValid ? time.fMsec : 0;
    own.fWords.fWord3 = time.fValid ? 1 : 0;
    TJSObject_SetValue(cls, obj, &own);
}

bool IntegerOnly(const TJSThread* thr) { return thr->fContext && (thr->fContext->fOptions & kTJSOption_IntegerOnly); }

// A time value as scripts see it: NaN in integer-only mode.
int32_t AnswerTime(TJSThread* thr, const TJSTime& time)
{
    return TJSBuiltin_AnswerNumber(thr, IntegerOnly(thr) ? NAN : TJSDate_Milliseconds(time));
}

TJSTime Now()
{
    int32_t day = 0, msec = 0;
    if (!TJSCore_Now(&day, &msec))
        return Invalid();
    return Checked(day, msec);
}

int32_t AnswerFormat(TJSThread* thr, const TJSTime& time, int32_t format)
{
    // The BREK08-2nd handsets' toGMTString is toUTCString's routine.
    if (format == kGMTFormat && (thr->fClass->fFlags & kTJSClass_OlderBuiltins))
        format = kUTCFormat;
    char text[128];
    const TJSContext* ctx = thr->fContext;
    if (ctx && ctx->fDateFormatter) {
        // The host's text replaces the engine's; toGMTString is the UTC form to it.
        const double ms = TJSDate_Milliseconds(time);
        const int32_t form = format >= kUTCFormat ? 6 : format;
        const int32_t n = ctx->fDateFormatter(!std::isnan(ms), ms, form, ctx->fHostData, text, int32_t(sizeof text));
        if (n >= 0)
            return TJSBuiltin_AnswerText(thr, text, n < int32_t(sizeof text) ? n : int32_t(sizeof text));
    }
    const int32_t n = TJSDate_Format(time, format, text, int32_t(sizeof text));
    return TJSBuiltin_AnswerText(thr, text, n);
}

// `this` as a Date object; the TypeError otherwise.
TJSObject ThisDate(TJSThread* thr, const TJSValue* self)
{
    const TJSObject obj = TJSBuiltin_ThisOf(self, &kTJSDateClass);
    if (!obj)
        TJSBuiltin_RaiseNotGeneric(thr, self);
    return obj;
}

// The fields of the arguments from index `from`: year, month, then day 1 and
// the rest 0 when missing; a year from 0 to 99 means 1900 + year.
void FieldsOfArguments(TJSThread* thr, const TJSRegArray* regs, int32_t from, double fields[kTJSDate_FieldCount])
{
    const int32_t argc = TJSBuiltin_Argc(thr) - from;
    for (int32_t i = 0; i < kTJSDate_FieldCount; ++i) {
        if (i < argc) {
            TJSValue n;
            TJSBuiltin_NumberArg(thr, regs, from + i, &n);
            fields[i] = TJSBuiltin_Double(&n);
        } else {
            fields[i] = i == kTJSDate_Day ? 1 : 0;
        }
    }
    const double year = std::trunc(fields[kTJSDate_Year]);
    if (year >= 0 && year <= 99)
        fields[kTJSDate_Year] = 1900 + year;
}

void FieldsOfTime(const TJSTime& time, bool utc, double fields[kTJSDate_FieldCount])
{
    TJSCoreDate d{1970, 0, 1, 4, 0, 0, 0, 0};
    if (time.fValid)
        TJSCore_DateOf(time.fDay, time.fMsec, utc, &d);
    fields[kTJSDate_Year] = d.fYear;
    fields[kTJSDate_Month] = d.fMonth;
    fields[kTJSDate_Day] = d.fDay;
    fields[kTJSDate_Hours] = d.fHour;
    fields[kTJSDate_Minutes] = d.fMinute;
    fields[kTJSDate_Seconds] = d.fSecond;
    fields[kTJSDate_Msec] = d.fMsec;
}

// ---- Constructor ------------------------------------------------------------------------------
int32_t Parse(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    if (!TJSBuiltin_PrimitiveArgs(thr, regs, 0, 1))
        return -1;
    TJSValue arg;
    TJSBuiltin_Arg(thr, regs, 0, &arg);
    int32_t n = 0;
    const TJSString s = TJSBuiltin_ToString(thr, &arg, &n);
    if (!s)
        return -1;
    const TJSTime time = TJSDate_Parse(TJSList_Lock(s), n);
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    return AnswerTime(thr, time);
}

int32_t UTC(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    if (!TJSBuiltin_PrimitiveArgs(thr, regs, 0, 2))
        return -1;
    double fields[kTJSDate_FieldCount];
    FieldsOfArguments(thr, regs, 0, fields);
    return AnswerTime(thr, TJSDate_FromFields(fields, true));
}

// ---- Prototype members --------------------------------------------------------------------------
template <int32_t Format>
int32_t ToText(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    const TJSObject obj = ThisDate(thr, self);
    return obj ? AnswerFormat(thr, TimeOf(thr->fClass, obj), Format) : -1;
}

int32_t ValueOf(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    const TJSObject obj = ThisDate(thr, self);
    return obj ? AnswerTime(thr, TimeOf(thr->fClass, obj)) : -1;
}

enum : int32_t { kWeekday = 7, kTimeZone = 9, kShortYear = 10 };

template <int32_t Field, bool Utc>
int32_t Getter(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    const TJSObject obj = ThisDate(thr, self);
    if (!obj)
        return -1;
    const TJSTime time = TimeOf(thr->fClass, obj);
    if (!time.fValid)
        return TJSBuiltin_AnswerNumber(thr, NAN);
    if (Field == kTimeZone)
        return TJSBuiltin_AnswerInt(thr, TJSCore_TimeZoneOffset());
    TJSCoreDate d;
    TJSCore_DateOf(time.fDay, time.fMsec, Utc, &d);
    const int32_t values[] = {d.fYear, d.fMonth, d.fDay, d.fHour, d.fMinute, d.fSecond, d.fMsec, d.fWeekday,
                              0,       0,        d.fYear - 1900};
    return TJSBuiltin_AnswerInt(thr, values[Field]);
}

int32_t SetTimeValue(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    const TJSObject obj = ThisDate(thr, self);
    if (!obj || !TJSBuiltin_PrimitiveArgs(thr, regs, 0, 2))
        return -1;
    TJSValue n;
    TJSBuiltin_NumberArg(thr, regs, 0, &n);
    const TJSTime time = TJSDate_FromMilliseconds(TJSBuiltin_Double(&n));
    SetTime(thr->fClass, obj, time);
    return AnswerTime(thr, time);
}

// Replaces up to Count fields from field First with the arguments and rebuilds the date.
template <int32_t First, int32_t Count, bool Utc>
int32_t Setter(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    const TJSObject obj = ThisDate(thr, self);
    if (!obj || !TJSBuiltin_PrimitiveArgs(thr, regs, 0, 2))
        return -1;
    const int32_t argc = TJSBuiltin_Argc(thr);
    double args[kTJSDate_FieldCount];
    for (int32_t i = 0; i < argc && i < Count; ++i) {
        TJSValue n;
        TJSBuiltin_NumberArg(thr, regs, i, &n);
        args[i] = TJSBuiltin_Double(&n);
    }
    const TJSTime old = TimeOf(thr->fClass, obj);
    TJSTime time = Invalid();
    // On an invalid date only the year setters make a date, from January 1, 00:00:00.000.
    if (argc > 0 && (old.fValid || First == kTJSDate_Year)) {
        double fields[kTJSDate_FieldCount];
        FieldsOfTime(old, Utc, fields);
        for (int32_t i = 0; i < argc && i < Count; ++i)
            fields[First + i] = args[i];
        time = TJSDate_FromFields(fields, Utc);
    }
    SetTime(thr->fClass, obj, time);
    return AnswerTime(thr, time);
}

int32_t SetYear(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    const TJSObject obj = ThisDate(thr, self);
    if (!obj || !TJSBuiltin_PrimitiveArgs(thr, regs, 0, 2))
        return -1;
    TJSTime time = Invalid();
    if (TJSBuiltin_Argc(thr) > 0) {
        TJSValue n;
        TJSBuiltin_NumberArg(thr, regs, 0, &n);
        double fields[kTJSDate_FieldCount];
        FieldsOfTime(TimeOf(thr->fClass, obj), false, fields);
        const double year = std::trunc(TJSBuiltin_Double(&n));
        fields[kTJSDate_Year] = year >= 0 && year <= 99 ? 1900 + year : TJSBuiltin_Double(&n);
        time = TJSDate_FromFields(fields, false);
    }
    SetTime(thr->fClass, obj, time);
    return AnswerTime(thr, time);
}

TJSObject NewDate(TJSThread* thr, uint16_t gen, TJSObject proto, const TJSTime& time)
{
    TJSClass* cls = thr->fClass;
    const TJSObject obj = TJSObject_NewOf(cls, gen, &kTJSDateClass, proto);
    if (!obj) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    SetTime(cls, obj, time);
    return obj;
}

#define TJS_MEMBER TJS_BUILTIN_MEMBER

const TJSMemberEntry kConstructorMembers[] = {
    TJS_MEMBER("parse", Parse, 1, 0x80),
    TJS_MEMBER("UTC", UTC, 7, 0x80),
};

bool InstallConstructorMembers(TJSThread* thr, TJSObject constructor)
{
    return TJSObject_DefineMethods(thr, constructor, kConstructorMembers, 2) &&
           TJSBuiltin_PutPrototype(thr, constructor, thr->fContext->fDatePrototype);
}

const TJSConstructorEntry kDateConstructor = {
    "Date", 4, TJSDate_Construct, 7, JS_ATTR_DONTENUM, nullptr, InstallConstructorMembers,
};

}  // namespace

namespace {

// A date asked for a primitive without a hint answers its text, as the
// language has it for dates ("" + date and date == text compare texts).
bool DateDefaultValue(TJSThread* thr, TJSObject obj, int32_t hint, int32_t retry)
{
    return TJSObjObj_DefaultValue(thr, obj, hint == 0 ? 1 : hint, retry);
}

}  // namespace

const TJSClassOps kTJSDateClass = {
    "Date", "object", TJSObjObj_Get, TJSObjObj_Put, TJSObject_ReadOnlyOwn, TJSObjObj_Has,
    TJSObjObj_Delete, DateDefaultValue, TJSObjObj_Enumerate, nullptr, nullptr, nullptr,
    nullptr, 7, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr,
};

const TJSMemberEntry kTJSDatePrototypeMembers[] = {
    TJS_MEMBER("toString", ToText<0>, 0, 0),
    TJS_MEMBER("toDateString", ToText<1>, 0, 0),
    TJS_MEMBER("toTimeString", ToText<2>, 0, 0),
    TJS_MEMBER("toLocaleString", ToText<3>, 0, 0),
    TJS_MEMBER("toLocaleDateString", ToText<4>, 0, 0),
    TJS_MEMBER("toLocaleTimeString", ToText<5>, 0, 0),
    TJS_MEMBER("toUTCString", ToText<kUTCFormat>, 0, 0),
    TJS_MEMBER("toGMTString", ToText<kGMTFormat>, 0, 0x100),
    TJS_MEMBER("valueOf", ValueOf, 0, 0),
    TJS_MEMBER("getTime", ValueOf, 0, 0x80),
    TJS_MEMBER("getYear", (Getter<kShortYear, false>), 0, 0x100),
    TJS_MEMBER("getFullYear", (Getter<kTJSDate_Year, false>), 0, 0),
    TJS_MEMBER("getUTCFullYear", (Getter<kTJSDate_Year, true>), 0, 0),
    TJS_MEMBER("getMonth", (Getter<kTJSDate_Month, false>), 0, 0),
    TJS_MEMBER("getUTCMonth", (Getter<kTJSDate_Month, true>), 0, 0),
    TJS_MEMBER("getDate", (Getter<kTJSDate_Day, false>), 0, 0),
    TJS_MEMBER("getUTCDate", (Getter<kTJSDate_Day, true>), 0, 0),
    TJS_MEMBER("getDay", (Getter<kWeekday, false>), 0, 0),
    TJS_MEMBER("getUTCDay", (Getter<kWeekday, true>), 0, 0),
    TJS_MEMBER("getHours", (Getter<kTJSDate_Hours, false>), 0, 0),
    TJS_MEMBER("getUTCHours", (Getter<kTJSDate_Hours, true>), 0, 0),
    TJS_MEMBER("getMinutes", (Getter<kTJSDate_Minutes, false>), 0, 0),
    TJS_MEMBER("getUTCMinutes", (Getter<kTJSDate_Minutes, true>), 0, 0),
    TJS_MEMBER("getSeconds", (Getter<kTJSDate_Seconds, false>), 0, 0),
    TJS_MEMBER("getUTCSeconds", (Getter<kTJSDate_Seconds, true>), 0, 0),
    TJS_MEMBER("getMilliseconds", (Getter<kTJSDate_Msec, false>), 0, 0),
    TJS_MEMBER("getUTCMilliseconds", (Getter<kTJSDate_Msec, true>), 0, 0),
    TJS_MEMBER("getTimezoneOffset", (Getter<kTimeZone, false>), 0, 0),
    TJS_MEMBER("setTime", SetTimeValue, 1, 0x80),
    TJS_MEMBER("setYear", SetYear, 1, 0x100),
    TJS_MEMBER("setFullYear", (Setter<kTJSDate_Year, 3, false>), 3, 0),
    TJS_MEMBER("setUTCFullYear", (Setter<kTJSDate_Year, 3, true>), 3, 0),
    TJS_MEMBER("setMonth", (Setter<kTJSDate_Month, 2, false>), 2, 0),
    TJS_MEMBER("setUTCMonth", (Setter<kTJSDate_Month, 2, true>), 2, 0),
    TJS_MEMBER("setDate", (Setter<kTJSDate_Day, 1, false>), 1, 0),
    TJS_MEMBER("setUTCDate", (Setter<kTJSDate_Day, 1, true>), 1, 0),
    TJS_MEMBER("setHours", (Setter<kTJSDate_Hours, 4, false>), 4, 0),
    TJS_MEMBER("setUTCHours", (Setter<kTJSDate_Hours, 4, true>), 4, 0),
    TJS_MEMBER("setMinutes", (Setter<kTJSDate_Minutes, 3, false>), 3, 0),
    TJS_MEMBER("setUTCMinutes", (Setter<kTJSDate_Minutes, 3, true>), 3, 0),
    TJS_MEMBER("setSeconds", (Setter<kTJSDate_Seconds, 2, false>), 2, 0),
    TJS_MEMBER("setUTCSeconds", (Setter<kTJSDate_Seconds, 2, true>), 2, 0),
    TJS_MEMBER("setMilliseconds", (Setter<kTJSDate_Msec, 1, false>), 1, 0),
    TJS_MEMBER("setUTCMilliseconds", (Setter<kTJSDate_Msec, 1, true>), 1, 0),
};
#undef TJS_MEMBER
const int32_t kTJSDatePrototypeMemberCount =
    int32_t(sizeof kTJSDatePrototypeMembers / sizeof kTJSDatePrototypeMembers[0]);

int32_t TJSDate_Construct(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    const TJSContext* ctx = thr->fContext;
    if (!TJSBuiltin_IsConstruction(thr))
        return AnswerFormat(thr, Now(), 0);
    const int32_t argc = TJSBuiltin_Argc(thr);
    // One argument converts without a hint, several as numbers; a lone Date
    // gives its time value (the number hint), not its text, which would lose
    // the milliseconds.
    TJSValue first;
    TJSBuiltin_Arg(thr, regs, 0, &first);
    const bool lone_date = argc == 1 && first.fKind == JS_PRM_OBJECT &&
                           TJSObject_Class(thr->fClass, TJSObject(first.fWord1)) == &kTJSDateClass;
    if (!TJSBuiltin_PrimitiveArgs(thr, regs, 0, argc == 1 && !lone_date ? 0 : 2))
        return -1;
    TJSTime time = Invalid();
    if (argc == 0) {
        time = Now();
    } else if (argc == 1) {
        TJSValue arg;
        TJSBuiltin_Arg(thr, regs, 0, &arg);
        if (arg.fKind == JS_PRM_STRING || arg.fKind == JS_PRM_RAWSTRING) {
            const TJSString s = TJSString(arg.fWord1);
            time = TJSDate_Parse(TJSList_Lock(s), arg.fWords.fWord2);
            TJSString_Unlock(s);
        } else {
            TJSValue n;
            TJSBuiltin_ToNumber(thr, &arg, &n);
            time = TJSDate_FromMilliseconds(TJSBuiltin_Double(&n));
        }
    } else {
        double fields[kTJSDate_FieldCount];
        FieldsOfArguments(thr, regs, 0, fields);
        time = TJSDate_FromFields(fields, false);
    }
    const TJSObject obj = NewDate(thr, TOVA_JSGC_GEN_TEMPORARY, ctx ? ctx->fDatePrototype : 0, time);
    return obj ? TJSBuiltin_AnswerObject(thr, obj) : -1;
}

bool TJSDate_Install(TJSThread* thr, TJSObject global)
{
    const TJSObject proto = NewDate(thr, TOVA_JSGC_GEN_PERMANENT, thr->fContext->fObjectPrototype, Invalid());
    if (!proto || !TJSObject_DefineMethods(thr, proto, kTJSDatePrototypeMembers, kTJSDatePrototypeMemberCount))
        return false;
    thr->fContext->fDatePrototype = proto;
    // The context's slot keeps it from now on.
    TJSObject_AddGCLock(thr->fClass, proto, -1);
    return TJSObject_DefineConstructor(thr, global, &kDateConstructor) != 0;
}
