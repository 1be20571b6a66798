// Second-line calendar: the stamp operations and the date-text parser.
#include "tova/libtova/util/tova_time.h"

namespace tova2 {

// Stamp operations forward to the shared calendar, while the parser builds stamps from free-form
// date texts. It scans the text once, giving digit runs to TDateText::Number and letter runs to
// TDateText::Word, which choose a field by value, by neighbouring separators and by what is
// already set. At the end year, month and day must be known; missing time parts become 0, and
// half-day, era and short years are resolved before the stamp is built.
void tova_time_utcdate(const TTimeStamp* in_time, TTimeFields* out_fields)
{
    TOVA_ASSERT(in_time->msec >= 0 && in_time->msec < TOVA_TIME_MSECS_PER_DAY);
    // Split what the stamp means rather than read fields past the day's end.
    TTimeStamp normal = *in_time;
    ::tova_time_normalize(&normal);
    ::tova_time_utcdate(&normal, out_fields);
}

tova_bool tova_time_current(TTimeStamp* out_time) { return ::tova_time_now(out_time); }

void tova_time_add_secs(TTimeStamp* io_time, int32_t seconds) { ::tova_time_add_seconds(io_time, seconds); }

int32_t tova_time_diff_secs(const TTimeStamp* a, const TTimeStamp* b) { return ::tova_time_diff_seconds(a, b); }

tova_bool tova_time_test(const TTimeStamp* a, const TTimeStamp* b, int32_t op)
{
    if (op < TOVA_TIME_LT || op > TOVA_TIME_NE) {
        TOVA_ASSERT(tova_false);
        return tova_false;
    }
    return ::tova_time_compare(a, b, op);
}

int32_t tova_time_format(char* buffer, int32_t size, const char* format, const TTimeFields* fields)
{
    return ::tova_time_format_with(buffer, size, format, fields, 0);
}

// ---- Date texts ---------------------------------------------------------------------

namespace {

// Longer digit runs hold here: no field needs more, and field sums stay in 32 bits.
constexpr int32_t kNumberLimit = 999999999;
// Years whose day counts fit a stamp's 32 bits with room for the other fields.
constexpr int32_t kYearLimit = 5000000;

// Zero is a real month, hour and half-day, so absence needs a value of its own.
constexpr int32_t kUnset = -1;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSeparator(uint8_t c) { return c == '+' || c == ',' || c == '-' || c == '/' || c == ':'; }

struct TDateText {
    int32_t fYear = kUnset, fMonth = kUnset, fDay = kUnset;
    int32_t fHour = kUnset, fMinute = kUnset, fSecond = kUnset;
    int32_t fHalf = kUnset;  // 0 morning, 1 afternoon
    int32_t fEra = kUnset;   // 0 before Christ, 1 after
    bool fZoneGiven = false;
    int32_t fZone = 0;               // minutes to add to reach UTC
    bool fZoneNegativeSign = false;  // the numeric zone came after '+'
    bool fZoneMinutesNext = false;   // a numeric zone ended in a colon
    bool fDashed = false;            // a day followed by '-' began the date
    bool fMinuteWithoutColon = false;
    bool fTimeOpen = false;  // an hour or minute came with a colon after it
    uint8_t fSeparator = ' ';

    bool Word(const uint8_t* w, int32_t length, int32_t dots);
    bool Number(int32_t n, uint8_t follower);
};

bool TDateText::Word(const uint8_t* w, int32_t length, int32_t dots)
{
    // Fewer than two letters name nothing: "Z" and "A." are refused, while "a.m." goes on to the
    // lookup.
    if (length <= dots + 1)
        return false;
    const TTimeKeyword* k = tova_time_find_keyword(reinterpret_cast<const char*>(w), length);
    if (!k)
        return false;
    switch (k->fKind) {
    // A day name is accepted but not compared with the date.
    case TTimeWordKind::kDay: break;
    case TTimeWordKind::kMonth:
        // A month given as a number counts too, so "3/5 Mar" is refused.
        if (fMonth != kUnset)
            return false;
        fMonth = k->fValue;
        break;
    case TTimeWordKind::kZone:
        fZone = k->fValue;
        fZoneGiven = true;
        break;
    case TTimeWordKind::kAmPm: fHalf = k->fValue; break;
    case TTimeWordKind::kEra: fEra = k->fValue; break;
    }
    return true;
}

bool TDateText::Number(int32_t n, uint8_t follower)
{
    // A signed number is a zone unless dashes join the date: in "6-Nov-1994" fDashed keeps 1994
    // from being read as one. It replaces the value of an earlier zone word.
    if ((fSeparator == '+' || fSeparator == '-') && !fDashed) {
        // Up to 23 the number is hours, above that hours and minutes: "-8" and "-0800" both give
        // 480, and "+0530" gives 5 * 60 + 30 = 330, stored as -330.
        const int32_t minutes = n > 23 ? n % 100 + (n / 100) * 60 : n * 60;
        fZoneNegativeSign = fSeparator == '+';
        fZone = fZoneNegativeSign ? -minutes : minutes;
        fZoneGiven = true;
        fZoneMinutesNext = follower == ':';
        return true;
    }
    // After "+05:" fZone is -300, and the 30 that follows makes it -330, the same as "+0530".
    if (fZoneMinutesNext) {
        // +00:30 lies east as much as +00 does: the sign decides, not the hours.
        fZone = fZoneNegativeSign ? fZone - n : fZone + n;
        fZoneMinutesNext = false;
        return true;
    }
    // No other field needs 70 or more, so 94 is a year wherever it stands.
    if (n >= 70) {
        if (fYear != kUnset)
            return false;
        fYear = n;
        return true;
    }
    // A small number is a year only once month and day are known and no time is under way: 05 in
    // "6 Nov 05" is one, but neither part of "08:49" in "6 Nov 08:49" is.
    if (fMonth != kUnset && fDay != kUnset && fYear == kUnset && !fTimeOpen && follower != ':') {
        fYear = n;
        return true;
    }
    if (follower == ':') {
        if (fHour == kUnset)
            fHour = n;
        else if (fMinute == kUnset)
            fMinute = n;
        else if (fSecond == kUnset)
            fSecond = n;
        else
            return false;
        // Until the seconds are in, the number after this colon belongs to the time, not to the
        // year.
        fTimeOpen = fSecond == kUnset;
        return true;
    }
    // The month comes first: "11/6/05" gives month 10 (counted from 0) and day 6, and the 05 falls
    // to the year case above.
    if (follower == '/') {
        if (fMonth == kUnset)
            fMonth = n - 1;
        else if (fDay == kUnset)
            fDay = n;
        else
            return false;
        return true;
    }
    // Before any time has begun, a bare number can only be the day, and a second one is refused.
    if (fHour == kUnset) {
        if (fDay != kUnset)
            return false;
        fDay = n;
        if (fMonth == kUnset && fYear == kUnset && follower == '-')
            fDashed = true;
        return true;
    }
    fTimeOpen = false;
    if (fMinute == kUnset) {
        fMinute = n;
        fMinuteWithoutColon = true;
        return true;
    }
    // A minute with no colon after it ended the time. In "08:49 6 Nov 2005" the 6 is therefore the
    // day, while in "08:49:37" the 37 still becomes the seconds.
    if (fSecond != kUnset || fMinuteWithoutColon) {
        if (fDay != kUnset)
            return false;
        fDay = n;
        return true;
    }
    fSecond = n;
    return true;
}

}  // namespace

tova_bool tova_time_from_text(const char* text, int32_t length, int32_t flags, TTimeStamp* out_time)
{
    // Unsigned bytes keep values from 0x80 up from passing the blank test as negative numbers.
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    TDateText d;
    int32_t i = 0;
    while (i < length) {
        const uint8_t c = t[i];
        if (c <= 0x20) {
            ++i;
        } else if (c == '(') {
            // Parenthesised remarks nest and are skipped; one left open takes the rest of the text
            // with it.
            for (int32_t depth = 0; i < length; ++i) {
                if (t[i] == '(')
                    ++depth;
                else if (t[i] == ')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
        } else if (IsSeparator(c)) {
            d.fSeparator = c;
            ++i;
        } else if (IsDigit(c)) {
            int32_t n = 0;
            for (; i < length && IsDigit(t[i]); ++i)
                n = n > (kNumberLimit - (t[i] - '0')) / 10 ? kNumberLimit : n * 10 + (t[i] - '0');
            int32_t next = i;
            // Blanks before a separator do not hide it, so "08 : 49" still makes 08 an hour.
            while (next < length && t[next] <= 0x20)
                ++next;
            const uint8_t follower = next < length && IsSeparator(t[next]) && t[next] != '+' ? t[next] : ' ';
            if (!d.Number(n, follower))
                return tova_false;
            // A separator governs the next item alone; left standing, the '-' of "-0800 2005"
            // would turn 2005 into a zone.
            d.fSeparator = ' ';
        } else if (IsLetter(c) || c == '.') {
            const int32_t start = i;
            int32_t dots = 0;
            for (; i < length && (IsLetter(t[i]) || t[i] == '.'); ++i)
                dots += t[i] == '.';
            if (!d.Word(t + start, i - start, dots))
                return tova_false;
            d.fSeparator = ' ';
        } else {
            return tova_false;  // no date holds other bytes
        }
    }
    if (d.fYear == kUnset || d.fMonth == kUnset || d.fDay == kUnset)
        return tova_false;
    if (d.fHour == kUnset)
        d.fHour = d.fMinute = d.fSecond = 0;
    if (d.fMinute == kUnset)
        d.fMinute = 0;
    if (d.fSecond == kUnset)
        d.fSecond = 0;
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    if (d.fHalf == 1 && d.fHour != 12)
        d.fHour += 12;
    else if (d.fHalf == 0 && d.fHour == 12)
        d.fHour = 0;
    // 1 B.C. becomes year 0 and 44 B.C. year -43. A stated era also spares a year below 100 from
    // correction.
    if (d.fEra == 0)
        d.fYear = 1 - d.fYear;
    else if (d.fEra == kUnset && d.fYear < 100)
        d.fYear = tova_time_correct_year(d.fYear, flags);
    if (d.fYear > kYearLimit || d.fYear < -kYearLimit)
        return tova_false;
    // The zone may push the minutes out of range: 08:10 at "+05:30" gives 10 - 330 = -320, which
    // carries into hours and days when the stamp is built.
    const TTimeFields fields{d.fYear, d.fMonth, d.fDay, 0, 0, d.fHour, d.fMinute + d.fZone, d.fSecond, 0};
    if (d.fZoneGiven || (flags & TOVA_TIME_ASSUME_UTC))
        tova_time_utctime(&fields, out_time);
    else
        tova_time_regiontime(&fields, out_time);
    return tova_true;
}

}  // namespace tova2
