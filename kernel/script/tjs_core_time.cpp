// The engine's time over the core's calendar, date formatter and clock,
// which both kernel lines share (the second line's calendar is the first
// line's under its own names), so both bindings link this one.
#include "script/tjs_core.h"

#include "kernel/tova/libtova/clib/tova_clib_time.h"

namespace {

void TJSCoreDate_FromTDate(const TDate& d, TJSCoreDate* out)
{
    *out = {d.year, d.month, d.mday, d.wday, d.hour, d.minute, d.second, d.msec};
}

void TJSCoreDate_ToTDate(const TJSCoreDate* date, TDate* d)
{
    *d = TDate{};
    d->year = date->fYear;
    d->month = date->fMonth;
    d->mday = date->fDay;
    d->wday = date->fWeekday;
    d->hour = date->fHour;
    d->minute = date->fMinute;
    d->second = date->fSecond;
    d->msec = date->fMsec;
}

// A date's getters ask for the fields of one time value one after another.
// The universal fields are the time's alone; the local ones follow the zone,
// which may change between two asks, so they are not noted.
struct UTCDateMemo {
    bool fFull;
    int32_t fDay;
    int32_t fMsec;
    TJSCoreDate fDate;
};
thread_local UTCDateMemo tUTCDateMemo;

}  // namespace

void TJSCore_DateOf(int32_t day, int32_t msec, bool utc, TJSCoreDate* out)
{
    UTCDateMemo& memo = tUTCDateMemo;
    if (utc && memo.fFull && memo.fDay == day && memo.fMsec == msec) {
        *out = memo.fDate;
        return;
    }
    const TTime time{day, msec};
    TDate d{};
    if (utc)
        tova_time_utcdate(&time, &d);
    else
        tova_time_regiondate(&time, &d);
    TJSCoreDate_FromTDate(d, out);
    if (utc)
        memo = UTCDateMemo{true, day, msec, *out};
}

void TJSCore_TimeOf(const TJSCoreDate* date, bool utc, int32_t* day, int32_t* msec)
{
    TDate d;
    TJSCoreDate_ToTDate(date, &d);
    TTime time{};
    if (utc)
        tova_time_utctime(&d, &time);
    else
        tova_time_regiontime(&d, &time);
    *day = time.day;
    *msec = time.msec;
}

bool TJSCore_ParseTime(const char* text, int32_t length, int32_t* day, int32_t* msec)
{
    TTime time{};
    if (!tova_time_parse(text, length, TOVA_TIME_YEAR_CORRECT_1900, &time))
        return false;
    *day = time.day;
    *msec = time.msec;
    return true;
}

int32_t TJSCore_FormatTime(char* buffer, int32_t size, const char* format, const TJSCoreDate* date)
{
    TDate d;
    TJSCoreDate_ToTDate(date, &d);
    return tova_time_format(buffer, size, format, &d);
}

int32_t TJSCore_TimeZoneOffset() { return tova_time_tz_offset(); }

bool TJSCore_Now(int32_t* day, int32_t* msec)
{
    TTime now;
    const bool ok = tova_time_now(&now) != 0;
    *day = now.day;
    *msec = now.msec;
    return ok;
}

uint32_t TJSCore_Ticks() { return tovaGetTickCountPeer(); }
