// Media resources: one melody in memory with its texts, 3D-source count and
// playing time, measured once at load with a plug-in player.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/sys/sync.h"
#include "sound/tonelib5zq/plugin_api.h"
#include "sound/tonelib5zq/output_mixer.h"
#include "sound/tonelib5zq/port_smf_reader.h"
#include "sound/tonelib5zq/tl_media.h"
#include "sound/tonelib5zq/tl_objects.h"
#include "sound/tonelib5zq/zap_slots.h"

namespace {

constexpr int32_t kTextBytes = 256;
constexpr int32_t kInfo3DSources = 7;
constexpr int32_t kStepMs = 60000;
// The last whole minute before 24 hours.
constexpr int32_t kLastStepMs = 86400000 - kStepMs;
constexpr int32_t kFormatSmf = 1;

enum : int32_t { kCodeNoMemory = 2, kCodeFile = 3, kCodeShort = 4, kCodeInformation = 14 };

std::atomic<int32_t> lastError{0};

int32_t LastErrorOf(int32_t code)
{
    switch (code) {
    case 0: return 0;
    case kCodeNoMemory: return -22;
    case kCodeFile: return -23;
    case kCodeShort: return -24;
    default: return -25;
    }
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

}  // namespace

struct TlMedia {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t capacity = 0;
    char texts[7][kTextBytes] = {};  // items 1..4 and 6
    int32_t sources3D = 0;
    int32_t durationMs = 0;
    bool empty = false;
    plat::CriticalSection lock;
};

namespace {

// The length a melody announces for itself: the whole "melo" chunk, or an
// SMF's header chunk with as many chunks after it as the header counts
// tracks: cut after the first, a file whose tempo has a track of its own
// would keep no note. Other data keeps its length. Never more than the
// data holds.
uint32_t AnnouncedLength(const uint8_t* data, uint32_t given)
{
    uint64_t wanted = given;
    if (given >= 8 && std::memcmp(data, "melo", 4) == 0) {
        wanted = uint64_t(Be32(data + 4)) + 8;
    } else if (given >= 8 && std::memcmp(data, "MThd", 4) == 0) {
        const uint64_t header = Be32(data + 4);
        // A header too short to count its tracks keeps the chunk after it;
        // the reader refuses such data, and one that counts none, anyway.
        const uint32_t counted = header >= 6 && given >= 14 ? Be16(data + 10) : 1;
        uint64_t at = 8 + header;
        for (uint32_t track = 0; track < counted && at + 8 <= given; ++track)
            at += 8 + uint64_t(Be32(data + at + 4));
        wanted = at;
    }
    return wanted < given ? uint32_t(wanted) : given;
}

void ClearInformation(TlMedia& m)
{
    std::memset(m.texts, 0, sizeof m.texts);
    m.sources3D = 0;
    m.durationMs = 0;
}

int32_t Measure(const uint8_t* data, int32_t length)
{
    if (!data || length < 0)
        return 0;
    (void)SetTargetIndex(0);
    const PortCreateRecord record{16, 128, 0, nullptr};
    PluginPlayer* player = PlayerCreate(nullptr, 0, &record);
    if (!player)
        return 0;
    int32_t result = -1;
    if (PlayerSetData(player, data, length, nullptr, nullptr, nullptr, nullptr) != 0) {
        result = 0;
    } else {
        // Every seek plays the melody from its start, and whether it loops
        // without end is known from its data: the seeks minute by minute
        // would find no more than the first minute's and the last one's,
        // and a melody of many events looped for hours would cost one pass
        // a minute.
        for (const int32_t position : {kStepMs, kLastStepMs}) {
            if (PlayerSeek(player, position) != 0) {
                result = -1;
                break;
            }
            const int32_t time = PlayerGetCurrentTime(player);
            if (time < position) {
                result = time;
                break;
            }
            if (PlayerIsInfinite(player)) {
                result = -1;
                break;
            }
        }
    }
    (void)PlayerFree(player);
    return result;
}

void CopyText(char (&field)[kTextBytes], const uint8_t* text, uint32_t length)
{
    // A longer chunk keeps its first 255 bytes.
    const uint32_t n = length < kTextBytes - 1 ? length : kTextBytes - 1;
    if (text && n)
        std::memcpy(field, text, n);
    field[n] = 0;
}

bool FillInformation(TlMedia& m)
{
    TlMelodyFacts facts{};
    if (!Tl_MelodyFacts(m.data, m.length, facts))
        return false;
    std::memcpy(m.texts, facts.texts, sizeof m.texts);
    m.sources3D = facts.sources3D;
    return true;
}

// Measures and describes the loaded data; the internal code.
int32_t Finish(TlMedia& m)
{
    m.durationMs = Measure(m.data, int32_t(m.length));
    return FillInformation(m) ? 0 : kCodeInformation;
}

void FreeData(TlMedia& m)
{
    std::free(m.data);
    m.data = nullptr;
    m.length = 0;
}

int32_t LoadFile(TlMedia& m, const char* path, bool reuse)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return kCodeFile;
    int32_t code = 0;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        code = kCodeFile;
    } else if (reuse) {
        if (uint64_t(size) > m.capacity)
            code = kCodeNoMemory;
    } else {
        FreeData(m);
        m.data = static_cast<uint8_t*>(std::malloc(size_t(size) ? size_t(size) : 1));
        if (!m.data)
            code = kCodeNoMemory;
    }
    if (code == 0) {
        m.length = uint32_t(size);
        if (std::fread(m.data, 1, size_t(size), f) != size_t(size))
            code = kCodeShort;
    }
    std::fclose(f);
    if (code == 0)
        code = Finish(m);
    if (code != 0 && !reuse)
        FreeData(m);
    return code;
}

int32_t LoadMemory(TlMedia& m, const uint8_t* data, uint32_t given, bool reuse)
{
    const uint32_t length = AnnouncedLength(data, given);
    if (reuse) {
        // The handset weighs the buffer against all it is given, though it
        // keeps only what the melody announces.
        if (given > m.capacity)
            return kCodeNoMemory;
    } else {
        FreeData(m);
        m.data = static_cast<uint8_t*>(std::malloc(given));
        if (!m.data)
            return kCodeNoMemory;
    }
    std::memcpy(m.data, data, length);
    m.length = length;
    const int32_t code = Finish(m);
    if (code != 0 && !reuse)
        FreeData(m);
    return code;
}

void Conclude(TlMedia& m, int32_t code)
{
    lastError = LastErrorOf(code);
    if (code != 0)
        ClearInformation(m);
    m.empty = false;
}

}  // namespace

bool Tl_MelodyFacts(const uint8_t* data, uint32_t length, TlMelodyFacts& out)
{
    out = TlMelodyFacts{};
    const ZapDataDescriptor descriptor{data, length};
    ZapContentInformation info{};
    if (zap_ContentInformation(&descriptor, &info) != 0)
        return false;
    if (info.formatKind == kFormatSmf) {
        SmfTextScan scan{};
        Engine_ReadByName("mid", data, length, scan);
        std::memcpy(out.texts[1], scan.trackName, kTextBytes);
        std::memcpy(out.texts[4], scan.copyright, kTextBytes);
        std::memcpy(out.texts[6], scan.text, kTextBytes);
        return true;
    }
    out.sources3D = info.threeDSources;
    constexpr int32_t kTypes[] = {1, 2, 3, 4, 6};
    for (int32_t i = 0; i < 5; ++i)
        CopyText(out.texts[kTypes[i]], info.chunks[i].data, info.chunks[i].length);
    return true;
}

TlMediaView Tl_MediaView(const TlMedia* media)
{
    return media ? TlMediaView{media->data, media->length, media->empty} : TlMediaView{nullptr, 0, true};
}

namespace {

// A new object that exists only when its first load succeeds.
template <class Load>
TlHandle Create(Load load)
{
    auto* m = new TlMedia;
    int32_t code;
    {
        plat::CriticalSectionLock hold(m->lock);
        code = load(*m);
        Conclude(*m, code);
    }
    if (code != 0) {
        delete m;
        return nullptr;
    }
    return m;
}

}  // namespace

TlHandle MediaResource_CreateFromFile(const char* path)
{
    if (!path)
        return nullptr;
    return Create([path](TlMedia& m) { return LoadFile(m, path, false); });
}

TlHandle MediaResource_CreateFromMemory(const void* data, int32_t length)
{
    if (!data || length <= 0)
        return nullptr;
    return Create([&](TlMedia& m) { return LoadMemory(m, static_cast<const uint8_t*>(data), uint32_t(length), false); });
}

int32_t MediaResource_Free(TlHandle handle)
{
    if (!handle)
        return -2;
    auto* m = static_cast<TlMedia*>(handle);
    FreeData(*m);
    delete m;
    return 0;
}

// The readers of a media's items: an out place, then a handle, then the item
// copied under the media's lock where `item` answers it.
template <typename Item>
int32_t CopyItem(TlHandle handle, void* out, Item item)
{
    if (!out)
        return -3;
    if (!handle)
        return -2;
    auto* m = static_cast<TlMedia*>(handle);
    plat::CriticalSectionLock hold(m->lock);
    const auto [from, bytes] = item(*m);
    if (!from)
        return -3;
    std::memcpy(out, from, bytes);
    return 0;
}

int32_t MediaResource_GetInfo(TlHandle handle, int32_t item, void* out)
{
    return CopyItem(handle, out, [item](const TlMedia& m) {
        return std::pair{item == kInfo3DSources ? &m.sources3D : nullptr, size_t(4)};
    });
}

int32_t MediaResource_GetText(TlHandle handle, int32_t type, void* out)
{
    return CopyItem(handle, out, [type](const TlMedia& m) {
        return std::pair{type < 1 || type > 6 || type == 5 ? nullptr : m.texts[type], size_t(kTextBytes)};
    });
}

int32_t MediaResource_GetLastError() { return lastError.load(); }

int32_t MediaResource_GetDuration(TlHandle handle) { return handle ? static_cast<TlMedia*>(handle)->durationMs : -2; }

TlHandle MediaResource_CreateBuffer(int32_t capacity)
{
    if (capacity <= 0) {
        lastError = -22;
        return nullptr;
    }
    auto* m = new TlMedia;
    m->data = static_cast<uint8_t*>(std::malloc(size_t(capacity)));
    if (!m->data) {
        delete m;
        lastError = -22;
        return nullptr;
    }
    m->length = m->capacity = uint32_t(capacity);
    m->empty = true;
    lastError = 0;
    return m;
}

// A load into a buffer media, its arguments checked: the media drops what it
// held and takes what `load` gives. `refused` is the loader's own code, for
// a media without a buffer and for a failed load alike.
template <typename Load>
int32_t LoadIntoBuffer(TlHandle handle, int32_t refused, Load load)
{
    if (!handle)
        return -2;
    auto* m = static_cast<TlMedia*>(handle);
    plat::CriticalSectionLock hold(m->lock);
    if (m->capacity == 0)
        return refused;
    ClearInformation(*m);
    m->empty = true;
    const int32_t code = load(*m);
    Conclude(*m, code);
    return code == 0 ? 0 : refused;
}

int32_t MediaResource_LoadFile(TlHandle handle, const char* path)
{
    if (!path)
        return -3;
    return LoadIntoBuffer(handle, -23, [path](TlMedia& m) { return LoadFile(m, path, true); });
}

int32_t MediaResource_LoadMemory(TlHandle handle, const void* data, int32_t length)
{
    if (!data || length <= 0)
        return -3;
    return LoadIntoBuffer(handle, -22, [data, length](TlMedia& m) {
        return LoadMemory(m, static_cast<const uint8_t*>(data), uint32_t(length), true);
    });
}
