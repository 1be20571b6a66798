// Library information and the process-wide lock of the 3D source pool.
#include "sound/tonelib5zq/tl_objects.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sound/audio_output.h"
#include "platform/sys/sync.h"

namespace {

// A caller puts the record's size in its first four bytes, and a call fills the record only when
// that word matches. The version record is 4 + 4 * 256 + 4 = 1032 bytes, the device record 4 + 5 *
// 256 + 5 * 4 + 4 = 1308.
constexpr uint32_t kVersionRecord = 1032;
constexpr uint32_t kCapsRecord = 24;
constexpr uint32_t kDevicesRecord = 1308;
constexpr int32_t kMaxDevices = 5;
constexpr int32_t kText = 256;

// The library's version resource: its fixed file version and description.
constexpr uint16_t kFileVersion[4] = {1, 0, 8, 0};
constexpr char kFileDescription[] = "Melody sound library";
constexpr char kProductText[] = "Melody sound library for the operator's handset series";

plat::CriticalSection* poolLock;

uint32_t SizeOf(const void* record)
{
    uint32_t size;
    std::memcpy(&size, record, 4);
    return size;
}

void Put32(void* record, uint32_t offset, uint32_t value) { std::memcpy(static_cast<uint8_t*>(record) + offset, &value, 4); }

// Writes the whole 256-byte field, zeros after the text included, so nothing the caller left there
// remains. A longer text is cut to 255 bytes and stays terminated.
void PutText(void* record, uint32_t offset, const std::string& text)
{
    char field[kText] = {};
    std::snprintf(field, sizeof field, "%s", text.c_str());
    std::memcpy(static_cast<uint8_t*>(record) + offset, field, kText);
}

}  // namespace

int32_t SoundLibraryInfo_GetVersion(void* record)
{
    return Tl_FillVersion(record, kFileVersion, kFileDescription, kProductText);
}

int32_t Tl_FillVersion(void* record, const uint16_t (&fileVersion)[4], const char* description, const char* product)
{
    if (!record || SizeOf(record) != kVersionRecord)
        return -3;
    char version[64];
    std::snprintf(version, sizeof version, "%d.%d.%d.%d", fileVersion[0], fileVersion[1], fileVersion[2],
                  fileVersion[3]);
    PutText(record, 4, version);
    PutText(record, 260, description);
    PutText(record, 516, std::string(description) + " " + version);
    PutText(record, 772, product);
    Put32(record, 1028, 1);
    return 0;
}

int32_t SoundLibraryInfo_GetCaps(void* record)
{
    if (!record || SizeOf(record) != kCapsRecord)
        return -3;
    const uint32_t values[5] = {1, 4, 4, 8, 128};
    std::memcpy(static_cast<uint8_t*>(record) + 4, values, sizeof values);
    return 0;
}

int32_t SoundLibraryInfo_GetOutputDevices(void* record)
{
    if (!record || SizeOf(record) != kDevicesRecord)
        return -3;
    Tl_FillOutputDevices(record, plat::AudioOutputDeviceNames());
    return 0;
}

// Does not look at the size word, so the record must already be known to hold 1308 bytes. The
// fifth entry has its name at 4 + 4 * 256 = 1028 and its identifier at 1284 + 16 = 1300, right
// before the count at 1304.
void Tl_FillOutputDevices(void* record, const std::vector<std::string>& names)
{
    Put32(record, 1304, 0);
    int32_t count = 0;
    for (const std::string& name : names) {
        if (count == kMaxDevices)
            break;
        PutText(record, 4 + uint32_t(count) * kText, name.substr(0, kText - 1));
        // The devices have no identifiers here: each entry reads as none.
        Put32(record, 1284 + uint32_t(count) * 4, 0);
        ++count;
    }
    Put32(record, 1304, uint32_t(count));
}

void Tl_InitialiseLock()
{
    // A function static: a second call, or one after Tl_DeleteLock, brings back the same lock
    // object.
    static plat::CriticalSection lock;
    poolLock = &lock;
}

// Only forgets the pointer; entering and leaving then do nothing. Call it while no thread is
// inside the lock, or that thread's leave is skipped.
void Tl_DeleteLock() { poolLock = nullptr; }

void Tl_EnterLock()
{
    if (poolLock)
        poolLock->enter();
}

void Tl_LeaveLock()
{
    if (poolLock)
        poolLock->leave();
}
