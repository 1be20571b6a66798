// The Date built-in: Date objects over the core's time values (a day count
// and the milliseconds of the day), the constructor with parse and UTC, and
// Date.prototype's texts, getters and setters.
#pragma once

#include <cstdint>

#include "script/tjs_object.h"

extern const TJSClassOps kTJSDateClass;

// A time value: days since 1970 and the milliseconds of that day, or invalid.
struct TJSTime {
    int32_t fDay;
    int32_t fMsec;
    bool fValid;
};

// Fields in the getters' and setters' order.
enum : int32_t {
    kTJSDate_Year = 0,
    kTJSDate_Month = 1,
    kTJSDate_Day = 2,
    kTJSDate_Hours = 3,
    kTJSDate_Minutes = 4,
    kTJSDate_Seconds = 5,
    kTJSDate_Msec = 6,
    kTJSDate_FieldCount = 7,
};

// Days from -100,000,000 to 99,999,999, or exactly 100,000,000 with 0 milliseconds.
bool TJSDate_InRange(int32_t day, int32_t msec);
// The time of a number of milliseconds (NaN and the infinities: invalid).
TJSTime TJSDate_FromMilliseconds(double t);
double TJSDate_Milliseconds(const TJSTime& time);  // NaN when invalid
// Builds a time from the seven fields (local or UTC), carrying over-full
// fields into the larger units with floor division; invalid when a field is
// not finite or the result is out of range.
TJSTime TJSDate_FromFields(const double fields[kTJSDate_FieldCount], bool utc);
// The core's date parser; invalid when the text is no date or out of range.
TJSTime TJSDate_Parse(const char* text, int32_t length);
// The text of a time in format 0-6 (toString, toDateString, toTimeString,
// toLocaleString, toLocaleDateString, toLocaleTimeString, toUTCString) or 7
// (toGMTString); "Invalid Date" for an invalid one. The length written (NUL-terminated).
int32_t TJSDate_Format(const TJSTime& time, int32_t format, char* buffer, int32_t size);

// Sets up Date.prototype (holding an invalid date), records it in the context
// and puts the Date constructor with parse and UTC on the global.
bool TJSDate_Install(TJSThread* thr, TJSObject global);

int32_t TJSDate_Construct(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs);
extern const TJSMemberEntry kTJSDatePrototypeMembers[];
extern const int32_t kTJSDatePrototypeMemberCount;
