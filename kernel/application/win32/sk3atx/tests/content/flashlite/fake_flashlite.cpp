// The outside player library in its least form for the mail tests: its
// movie information call hands back the record the "movie" bytes carry,
// whole, and answers -1 for anything else.
#include <cstdint>
#include <cstring>

namespace {

// The player's record: xmin, xmax, ymin, ymax as 32-bit twips and a 16-bit
// version, padded to the next word.
constexpr int32_t kRecordBytes = 20;

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t FI_GetSwfInfo(const uint8_t* bytes, int32_t length, void*,
                                                                         void* out)
{
    if (!bytes || !out || length != kRecordBytes) return -1;
    std::memcpy(out, bytes, size_t(kRecordBytes));
    return 1;
}
