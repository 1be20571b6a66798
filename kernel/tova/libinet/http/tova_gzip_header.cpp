/*
 * Steps through a gzip header one byte at a time and, separately, tells raw deflate data from a
 * zlib stream. All progress sits in the caller's walk structure, so a header may arrive split over
 * several calls. Each byte moves the phase on, and Next picks the following optional field from
 * the saved flag byte. The caller must set the phase to its start value before the first call.
 */
#include "tova/libinet/http/tova_gzip_header.h"

namespace {

// Next compares these values with <, so they must keep the order in which the fields stand in the
// header.
enum : int32_t {
    kMagic1 = 1,
    kMagic2 = 2,
    kMethod = 3,
    kFlags = 4,
    kFixed = 5,
    kExtraLength1 = 6,
    kExtraLength2 = 7,
    kExtra = 8,
    kName = 9,
    kComment = 11,
    kHeaderCRC = 13,
};
enum : int32_t { kFHCRC = 0x02, kFEXTRA = 0x04, kFNAME = 0x08, kFCOMMENT = 0x10, kFReserved = 0xE0 };

// The next field present after `from` (a field's phase or the fixed part).
void Next(TGzipHeaderWalk* w, int32_t from)
{
    // With flags 0x18, leaving the fixed part leads to the name, leaving the name to the comment,
    // and leaving the comment to the end.
    if (from < kExtraLength1 && (w->fFlags & kFEXTRA))
        w->fPhase = kExtraLength1;
    else if (from < kName && (w->fFlags & kFNAME))
        w->fPhase = kName;
    else if (from < kComment && (w->fFlags & kFCOMMENT))
        w->fPhase = kComment;
    else if (from < kHeaderCRC && (w->fFlags & kFHCRC)) {
        w->fPhase = kHeaderCRC;
        w->fCount = 2;
    } else
        w->fPhase = kGzipHeaderWalkDone;
}

}  // namespace

int32_t tova_gzip_header_walk(TGzipHeaderWalk* w, const uint8_t* bytes, int32_t length)
{
    int32_t i = 0;
    // The phase test stops the walk right behind the header, so the returned count is the offset
    // of the first body byte.
    for (; i < length && w->fPhase < kGzipHeaderWalkDone; ++i) {
        const uint8_t b = bytes[i];
        switch (w->fPhase) {
        case kMagic1:
        case kMagic2:
        case kMethod:
            if (b != (w->fPhase == kMagic1 ? 31 : w->fPhase == kMagic2 ? 139 : 8))
                return -1;
            ++w->fPhase;
            break;
        case kFlags:
            if (b & kFReserved)
                return -1;
            w->fFlags = b;
            w->fCount = 6;
            w->fPhase = kFixed;
            break;
        case kFixed:
            if (--w->fCount == 0)
                Next(w, kFixed);
            break;
        case kExtraLength1:
            w->fCount = b;
            w->fPhase = kExtraLength2;
            break;
        case kExtraLength2:
            // The low byte comes first: 0x02 then 0x01 gives 258. A zero length must skip kExtra,
            // whose countdown would step from 0 to -1 and miss its end.
            w->fCount |= int32_t(b) << 8;
            if (w->fCount > 0)
                w->fPhase = kExtra;
            else
                Next(w, kExtra);
            break;
        case kExtra:
            if (--w->fCount == 0)
                Next(w, kExtra);
            break;
        case kName:
        case kComment:
            if (b == 0)
                Next(w, w->fPhase);
            break;
        case kHeaderCRC:
            if (--w->fCount == 0)
                w->fPhase = kGzipHeaderWalkDone;
            break;
        default:
            return -1;
        }
    }
    return i;
}

bool tova_deflate_is_raw(const uint8_t* b, int32_t length)
{
    // A zlib stream opens with a pair divisible by 31, method 8 in the low four bits and a clear
    // top bit. 0x78 0x9C gives 30876 = 996 * 31 and passes as zlib.
    bool raw = (uint32_t(b[0]) * 256 + b[1]) % 31 != 0 || (b[0] & 0x8F) != 8;
    // A stored block's length and its complement add up to 0xFFFF.
    if (!raw && length >= 5)
        raw = uint32_t(b[1]) + 256 * uint32_t(b[2]) + uint32_t(b[3]) + 256 * uint32_t(b[4]) == 0xFFFF;
    return raw;
}
