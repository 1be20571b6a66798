// One item record of the saved-page archive, as both kernel lines write and
// read it: 13 little-endian words ("SK32PS00"), or 8 in the older form
// ("SK30PS00", without alias, content flags and expiry, which read as 0).
// A record whose first word is -1000 or below stands for a copy of the item
// numbered -word0 - 1000, which must have been read before it.
#pragma once

#include "kernel/tova/libtova/clib/tova_clib_memory.h"
#include "kernel/tova/libtova/clib/tova_clib_time.h"

inline constexpr int32_t kPageSaveRecord_Duplicate = -1000;

struct TPageSaveRecord {
    int32_t fKind;
    int32_t fURLLength;
    int32_t fAliasLength;
    int32_t fHeaderLength;
    int32_t fContentLength;
    int32_t fDeclaredLength;
    int32_t fCertLength;
    int32_t fVisitDay;
    int32_t fVisitMsec;
    uint32_t fContentFlags;
    int32_t fExpiryKind;  // 1: expires at the expiry time
    int32_t fExpiryDay;
    int32_t fExpiryMsec;
};

// Writes the record in the current form.
inline void PageSaveRecord_Put(uint8_t* at, const TPageSaveRecord& r)
{
    const int32_t words[13] = {r.fKind,          r.fURLLength,   r.fAliasLength,          r.fHeaderLength, r.fContentLength,
                               r.fDeclaredLength, r.fCertLength, r.fVisitDay,             r.fVisitMsec,
                               int32_t(r.fContentFlags), r.fExpiryKind, r.fExpiryDay, r.fExpiryMsec};
    for (int32_t i = 0; i < 13; ++i)
        tova_put_le32(at + 4 * i, uint32_t(words[i]));
}

// Reads a record of the current form (`current`) or the older one.
inline TPageSaveRecord PageSaveRecord_Get(const uint8_t* at, bool current)
{
    auto word = [at](int32_t i) { return int32_t(tova_get_le32(at + 4 * i)); };
    TPageSaveRecord r{};
    r.fKind = word(0);
    r.fURLLength = word(1);
    const int32_t shift = current ? 1 : 0;
    r.fAliasLength = current ? word(2) : 0;
    r.fHeaderLength = word(2 + shift);
    r.fContentLength = word(3 + shift);
    r.fDeclaredLength = word(4 + shift);
    r.fCertLength = word(5 + shift);
    r.fVisitDay = word(6 + shift);
    r.fVisitMsec = word(7 + shift);
    if (current) {
        r.fContentFlags = uint32_t(word(9));
        r.fExpiryKind = word(10);
        r.fExpiryDay = word(11);
        r.fExpiryMsec = word(12);
    }
    return r;
}

// For a duplicate record the index of the item it copies, -1 for a record of
// its own; -2 when it names no item read before item `current`.
inline int32_t PageSaveRecord_DuplicateOf(const TPageSaveRecord& r, int32_t current)
{
    if (r.fKind > kPageSaveRecord_Duplicate)
        return -1;
    const int64_t index = int64_t(kPageSaveRecord_Duplicate) - r.fKind;
    return index < current ? int32_t(index) : -2;
}

// Whether a record of its own is sound: a URL, no negative length, and
// times of day inside the day (they go into contents and the dates told of
// them).
inline bool PageSaveRecord_IsValid(const TPageSaveRecord& r)
{
    auto time_of_day = [](int32_t msec) { return msec >= 0 && msec < TOVA_TIME_MSECS_PER_DAY; };
    return r.fURLLength > 0 && r.fAliasLength >= 0 && r.fHeaderLength >= 0 && r.fContentLength >= 0 &&
           r.fCertLength >= 0 && time_of_day(r.fVisitMsec) && (r.fExpiryKind != 1 || time_of_day(r.fExpiryMsec));
}
