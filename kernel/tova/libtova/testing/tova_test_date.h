// The current-date and time-zone peers for test programs that link no host
// layer: a date the test sets (UTC, zone offset 0), 2009-05-01 12:00:00 at start.
#pragma once

namespace TovaTestDate {
// month0 counts from 0, as the date peer answers it.
void Set(int year, int month0, int day, int hour, int minute, int second);
// The zone's bias in minutes (UTC minus local time), 0 until set.
void SetZoneBias(int minutes);
// While set, the date peer answers -1 (a host without a clock).
void SetFailing(bool failing);
}  // namespace TovaTestDate
