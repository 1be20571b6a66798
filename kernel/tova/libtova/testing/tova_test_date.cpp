// A library of its own, so that only programs without date peers of their
// own (the host layer has the real ones) link it.
#include "tova/libtova/testing/tova_test_date.h"

#include "tova/libtova/tova_base.h"

namespace {
int gDate[6] = {2009, 4, 1, 12, 0, 0};
int gZoneBias = 0;
bool gFailing = false;
}  // namespace

void TovaTestDate::SetZoneBias(int minutes) { gZoneBias = minutes; }

void TovaTestDate::SetFailing(bool failing) { gFailing = failing; }

void TovaTestDate::Set(int year, int month0, int day, int hour, int minute, int second)
{
    gDate[0] = year;
    gDate[1] = month0;
    gDate[2] = day;
    gDate[3] = hour;
    gDate[4] = minute;
    gDate[5] = second;
}

extern "C" int32_t tovaGetTZOffsetPeer() { return gZoneBias; }

extern "C" int32_t tovaGetCurrentDatePeer(int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                                          int32_t* minute, int32_t* second, int32_t* subsecond)
{
    *year = gDate[0];
    *month = gDate[1];
    *day = gDate[2];
    *hour = gDate[3];
    *minute = gDate[4];
    *second = gDate[5];
    *subsecond = 0;
    return gFailing ? -1 : 0;
}
