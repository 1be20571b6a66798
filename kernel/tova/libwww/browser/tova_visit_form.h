// What both code lines' visit stores reckon alike: when a record has expired,
// and the flat record form older hosts saved the visits in (32-bit
// little-endian words: URL length, title length, URL, title, title charset,
// visit day, visit milliseconds, top-level flag).
#pragma once

#include <cstdint>

// Whole days between the record's time and now, less one when now's
// milliseconds are below the record's, reach `days_to_expire`; below 0 never
// expires, 0 always.
inline bool TovaVisit_HasExpired(int32_t days_to_expire, int32_t record_day, int32_t record_msec, int32_t now_day,
                                 int32_t now_msec)
{
    if (days_to_expire < 0)
        return false;
    if (days_to_expire == 0)
        return true;
    const int64_t elapsed = int64_t(now_day) - record_day - (now_msec < record_msec ? 1 : 0);
    return elapsed >= days_to_expire;
}

inline constexpr int32_t TOVA_VISIT_FLAT_FIXED_BYTES = 24;

struct TovaVisitFlatRecord {
    const char* fURL;
    int32_t fURLLength;
    const char* fTitle;
    int32_t fTitleLength;  // -1: none
    int32_t fTitleCharset;
    int32_t fDay;
    int32_t fMsec;
    bool fTopLevel;
    int32_t fSize;  // 24 + URL length + title length (none counts 0)
};

inline int32_t TovaVisit_FlatWord(const uint8_t* at)
{
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// The record at the start of `remaining` bytes; false where the data ends:
// fewer than 24 bytes, a negative URL length, a title length below -1, or a
// record longer than what remains.
inline bool TovaVisit_ParseFlatRecord(const uint8_t* at, int32_t remaining, TovaVisitFlatRecord* out)
{
    if (!at || remaining < TOVA_VISIT_FLAT_FIXED_BYTES)
        return false;
    const int32_t url_length = TovaVisit_FlatWord(at);
    const int32_t title_length = TovaVisit_FlatWord(at + 4);
    if (url_length < 0 || title_length < -1)
        return false;
    const int32_t title_bytes = title_length > 0 ? title_length : 0;
    const int64_t size = int64_t(TOVA_VISIT_FLAT_FIXED_BYTES) + url_length + title_bytes;
    if (size > remaining)
        return false;
    const uint8_t* tail = at + 8 + url_length + title_bytes;
    out->fURL = reinterpret_cast<const char*>(at + 8);
    out->fURLLength = url_length;
    out->fTitle = title_length >= 0 ? out->fURL + url_length : nullptr;
    out->fTitleLength = title_length;
    out->fTitleCharset = TovaVisit_FlatWord(tail);
    out->fDay = TovaVisit_FlatWord(tail + 4);
    out->fMsec = TovaVisit_FlatWord(tail + 8);
    out->fTopLevel = TovaVisit_FlatWord(tail + 12) != 0;
    out->fSize = int32_t(size);
    return true;
}
