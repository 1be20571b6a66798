// The nine pay-per-view response headers ("X-ET...") of both kernel lines'
// operator packages and the fixed block their values are kept in: each
// value an offset into the buffer and a length, the values one after
// another in header order, at most 159 bytes of the buffer used.
#pragma once

#include <cstdint>

inline constexpr int32_t kBREKPPV_HeaderCount = 9;
inline constexpr int32_t kBREKPPV_BufferLength = 160;
inline constexpr const char* kBREKPPV_HeaderNames[kBREKPPV_HeaderCount] = {
    "X-ETRESULT", "X-ETCID", "X-ETPID", "X-ETDATE", "X-ETCRYPT", "X-ETLD", "X-ETPTH", "X-ETRETRY", "X-ETKIND"};

struct TBREKPPVValues {
    int32_t fSlots[kBREKPPV_HeaderCount][2];
    char fBuffer[kBREKPPV_BufferLength];
};
static_assert(sizeof(TBREKPPVValues) == 232);

// The header's name by index ("X-ETRESULT" 0 ... "X-ETKIND" 8), nil outside.
const char* BREKUtil_PPVHeaderName(int32_t index);
// The index of a name (ASCII case ignored), -1 for none.
int32_t BREKUtil_PPVHeaderIndex(const char* name, int32_t length);
// Stores a value, moving the later ones up when it outgrows its place;
// false, with nothing changed, for a bad index or value or one that does
// not fit.
bool BREKUtil_PPVValues_Set(TBREKPPVValues* self, int32_t index, const char* value, int32_t length);
// False for an index outside 0..8.
bool BREKUtil_PPVValues_Get(const TBREKPPVValues* self, int32_t index, const char** out_value, int32_t* out_length);
// The value replaced with the later values moved to follow it directly:
// 0, kBREKPPV_BadValue for a bad index or value, kBREKPPV_NoRoom when it
// does not fit.
inline constexpr int32_t kBREKPPV_BadValue = -8;
inline constexpr int32_t kBREKPPV_NoRoom = -6;
int32_t BREKUtil_PPVValues_Replace(TBREKPPVValues* self, int32_t index, const char* value, int32_t length);
