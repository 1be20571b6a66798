// The pay-per-view value block; it allocates nothing.
#include "package/brek/ppv/brek_ppv_values.h"

#include <cstring>

namespace {

// Keeps nine header values packed in one fixed buffer, with an offset and a length for each. A
// value's room ends where the next slot's offset begins, so offsets must never decrease from slot
// to slot, and empty slots carry a valid offset too. Set and Replace hold to this by moving the
// later bytes and offsets together through ShiftAfter; Set may leave a gap behind a shorter value,
// Replace closes it.
constexpr const auto& kNames = kBREKPPV_HeaderNames;

int32_t& OffsetOf(TBREKPPVValues* self, int32_t index) { return self->fSlots[index][0]; }
int32_t& LengthOf(TBREKPPVValues* self, int32_t index) { return self->fSlots[index][1]; }

// The last slot ends the used part even when it is empty, because each shift moves its offset too.
int32_t Used(const TBREKPPVValues* self)
{
    return self->fSlots[kBREKPPV_HeaderCount - 1][0] + self->fSlots[kBREKPPV_HeaderCount - 1][1];
}

char Folded(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool SameIgnoringCase(const char* a, int32_t length, const char* b)
{
    // The stored name's length is compared first, so `a` needs no terminator and is not read past
    // `length`.
    if (int32_t(std::strlen(b)) != length)
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (Folded(a[i]) != Folded(b[i]))
            return false;
    return true;
}

// Moves the values after the slot by `delta` bytes, with their offsets.
void ShiftAfter(TBREKPPVValues* self, int32_t index, int32_t from, int32_t delta)
{
    // Taken before the offsets change, as it is computed from the last slot. A negative `delta`
    // pulls the values down.
    const int32_t used = Used(self);
    if (used > from)
        std::memmove(self->fBuffer + from + delta, self->fBuffer + from, size_t(used - from));
    for (int32_t i = index + 1; i < kBREKPPV_HeaderCount; ++i)
        OffsetOf(self, i) += delta;
}

}  // namespace

const char* BREKUtil_PPVHeaderName(int32_t index)
{
    return index >= 0 && index < kBREKPPV_HeaderCount ? kNames[index] : nullptr;
}

int32_t BREKUtil_PPVHeaderIndex(const char* name, int32_t length)
{
    for (int32_t i = 0; name && i < kBREKPPV_HeaderCount; ++i)
        if (SameIgnoringCase(name, length, kNames[i]))
            return i;
    return -1;
}

bool BREKUtil_PPVValues_Set(TBREKPPVValues* self, int32_t index, const char* value, int32_t length)
{
    if (index < 0 || index >= kBREKPPV_HeaderCount || length < 0 || (length > 0 && !value))
        return false;
    const int32_t offset = OffsetOf(self, index);
    const int32_t next = index + 1 < kBREKPPV_HeaderCount ? OffsetOf(self, index + 1) : Used(self);
    if (offset + length > next) {
        // The old value is not credited, so this is stricter than Replace: with 150 bytes used, 12
        // bytes in place of 10 are refused here (162) and accepted there (152).
        if (Used(self) + length >= kBREKPPV_BufferLength)
            return false;
        // With "OK" in slot 0 and three bytes at offset 2 in slot 1, a five-byte value for slot 0
        // moves slot 1 to offset 5 and the empty slots from 5 to 8.
        if (index + 1 < kBREKPPV_HeaderCount)
            ShiftAfter(self, index, next, offset + length - next);
    }
    if (length > 0)
        std::memmove(self->fBuffer + offset, value, size_t(length));
    LengthOf(self, index) = length;
    return true;
}

bool BREKUtil_PPVValues_Get(const TBREKPPVValues* self, int32_t index, const char** out_value, int32_t* out_length)
{
    if (index < 0 || index >= kBREKPPV_HeaderCount)
        return false;
    *out_value = self->fBuffer + self->fSlots[index][0];
    *out_length = self->fSlots[index][1];
    return true;
}

int32_t BREKUtil_PPVValues_Replace(TBREKPPVValues* self, int32_t index, const char* value, int32_t length)
{
    if (index < 0 || index >= kBREKPPV_HeaderCount || length < 0 || (length > 0 && !value))
        return kBREKPPV_BadValue;
    const int32_t old_length = LengthOf(self, index);
    // The bound is strict, so at least one byte of the buffer stays unused.
    if (Used(self) + length - old_length >= kBREKPPV_BufferLength)
        return kBREKPPV_NoRoom;
    const int32_t offset = OffsetOf(self, index);
    const int32_t next = index + 1 < kBREKPPV_HeaderCount ? OffsetOf(self, index + 1) : offset + old_length;
    // The later values come to follow the new one directly, closing any gap.
    const int32_t delta = offset + length - next;
    if (index + 1 < kBREKPPV_HeaderCount && delta != 0)
        ShiftAfter(self, index, next, delta);
    if (length > 0)
        std::memmove(self->fBuffer + offset, value, size_t(length));
    LengthOf(self, index) = length;
    return 0;
}
