// Operator browser package: the host layer's store of the players' shared
// objects, kept in memory while the browser runs and in one file per record
// across runs.
//
// A record's file name is a hash of its kind, key and name, never the texts
// themselves, so that a movie cannot steer where its data is written. Each
// file is written whole beside its final name and then renamed over it: a
// run that stops half-way leaves the record before or after, never a mix.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "package/brek/tova_browser_brek.h"
#include "platform/sys/path.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr int32_t kKind_Recent = 1;
constexpr int32_t kKind_Transient = 4;
constexpr int32_t kRecentKept = 2;
constexpr char kMagic[4] = {'N', 'X', 'S', 'O'};
constexpr uint32_t kFormatVersion = 1;
constexpr uint32_t kNoName = 0xFFFFFFFFu;
// A record larger than any movie may store is no record of this store.
constexpr uint32_t kMaxField = 1u << 20;

BREK2GlueSharedObjectStore gStore{};
std::string gFolder;

std::filesystem::path Folder()
{
    if (!gFolder.empty()) return gFolder;
    return std::filesystem::path(plat::SpecialFolderPath(plat::SpecialFolder::UserData)) / "nexasim" / "SharedObjects";
}

uint64_t Fnv64(uint64_t hash, const void* bytes, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
    return hash;
}

std::filesystem::path FileOf(const TFlashLiteSharedObject& r)
{
    uint64_t h = 0xCBF29CE484222325ull;
    h = Fnv64(h, &r.fKind, sizeof(r.fKind));
    h = Fnv64(h, r.fKey, r.fKey ? std::strlen(r.fKey) + 1 : 0);
    h = Fnv64(h, r.fFullName ? r.fFullName : "", r.fFullName ? std::strlen(r.fFullName) + 1 : 0);
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx.shared", static_cast<unsigned long long>(h));
    return Folder() / name;
}

void Put32(std::string* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out->push_back(char(v >> (8 * i)));
}

void PutText(std::string* out, const char* text)
{
    if (!text) {
        Put32(out, kNoName);
        return;
    }
    Put32(out, uint32_t(std::strlen(text)));
    out->append(text);
}

// The record's bytes: magic, version, kind, last access, key, name, data,
// then a check over everything before it.
std::string Encode(const TFlashLiteSharedObject& r)
{
    std::string out(kMagic, sizeof(kMagic));
    Put32(&out, kFormatVersion);
    Put32(&out, uint32_t(r.fKind));
    Put32(&out, uint32_t(uint64_t(r.fLastAccess)));
    Put32(&out, uint32_t(uint64_t(r.fLastAccess) >> 32));
    PutText(&out, r.fKey);
    PutText(&out, r.fFullName);
    Put32(&out, r.fSize);
    if (r.fSize) out.append(reinterpret_cast<const char*>(r.fData), r.fSize);
    Put32(&out, uint32_t(Fnv64(0xCBF29CE484222325ull, out.data(), out.size())));
    return out;
}

struct Reader {
    const std::string& fBytes;
    size_t fAt = 0;
    bool Get32(uint32_t* v)
    {
        if (fBytes.size() - fAt < 4) return false;
        *v = 0;
        for (int i = 0; i < 4; ++i) *v |= uint32_t(uint8_t(fBytes[fAt + size_t(i)])) << (8 * i);
        fAt += 4;
        return true;
    }
    // A tank copy of the next field (zero-ended), or none for the no-name mark.
    bool GetBlock(uint32_t length, char** out)
    {
        *out = nullptr;
        if (length > kMaxField || fBytes.size() - fAt < length) return false;
        *out = static_cast<char*>(tova_std_memory_alloc(int32_t(length) + 1));
        if (!*out) return false;
        std::memcpy(*out, fBytes.data() + fAt, length);
        (*out)[length] = 0;
        fAt += length;
        return true;
    }
};

bool Decode(const std::string& bytes, TFlashLiteSharedObject* out)
{
    *out = TFlashLiteSharedObject{};
    if (bytes.size() < sizeof(kMagic) + 8 || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) return false;
    const uint32_t check = uint32_t(Fnv64(0xCBF29CE484222325ull, bytes.data(), bytes.size() - 4));
    Reader in{bytes, sizeof(kMagic)};
    uint32_t version = 0, kind = 0, low = 0, high = 0, keyLength = 0, nameLength = 0, size = 0, stored = 0;
    bool ok = in.Get32(&version) && version == kFormatVersion && in.Get32(&kind) && kind >= 1 && kind <= 3 &&
              in.Get32(&low) && in.Get32(&high) && in.Get32(&keyLength) && keyLength != kNoName &&
              in.GetBlock(keyLength, &out->fKey) && in.Get32(&nameLength);
    if (ok && nameLength != kNoName) ok = in.GetBlock(nameLength, &out->fFullName);
    char* data = nullptr;
    if (ok) ok = in.Get32(&size) && (size == 0 || in.GetBlock(size, &data));
    ok = ok && in.Get32(&stored) && stored == check && in.fAt == bytes.size();
    out->fData = reinterpret_cast<uint8_t*>(data);
    out->fSize = size;
    out->fKind = int32_t(kind);
    out->fLastAccess = int64_t(uint64_t(high) << 32 | low);
    if (!ok) BREK2Glue_FreeSharedObject(out);
    return ok;
}

bool WriteAtomically(const std::filesystem::path& path, const std::string& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path temporary = path.string() + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, path, error);
    if (error) std::filesystem::remove(temporary, error);
    return !error;
}

void RemoveAt(int32_t index, bool withFile)
{
    TFlashLiteSharedObject& r = gStore.fObjects[index];
    if (withFile) {
        std::error_code error;
        std::filesystem::remove(FileOf(r), error);
    }
    BREK2Glue_FreeSharedObject(&r);
    std::memmove(&gStore.fObjects[index], &gStore.fObjects[index + 1],
                 sizeof(gStore.fObjects[0]) * size_t(gStore.fCount - index - 1));
    --gStore.fCount;
    gStore.fObjects[gStore.fCount] = TFlashLiteSharedObject{};
}

// While more than two records of kind 1 remain, the one accessed longest ago goes.
void DropOldRecent()
{
    for (;;) {
        int32_t recent = 0, oldest = -1;
        for (int32_t i = 0; i < gStore.fCount; ++i)
            if (gStore.fObjects[i].fKind == kKind_Recent) {
                ++recent;
                if (oldest < 0 || gStore.fObjects[i].fLastAccess < gStore.fObjects[oldest].fLastAccess) oldest = i;
            }
        if (recent <= kRecentKept) return;
        RemoveAt(oldest, true);
    }
}

}  // namespace

BREK2GlueSharedObjectStore* BREK2Glue_SharedObjectStore() { return &gStore; }

void BREK2Glue_FreeSharedObject(TFlashLiteSharedObject* record)
{
    if (!record) return;
    if (record->fKey) tova_std_memory_free(record->fKey);
    if (record->fFullName) tova_std_memory_free(record->fFullName);
    if (record->fData) tova_std_memory_free(record->fData);
    *record = TFlashLiteSharedObject{};
}

tova_bool BREK2Glue_AppendSharedObject(const void*, const TFlashLiteSharedObject* record)
{
    if (!record) return tova_false;
    TFlashLiteSharedObject taken = *record;
    if (taken.fKind == kKind_Transient) {
        BREK2Glue_FreeSharedObject(&taken);
        return tova_true;
    }
    if (gStore.fCount >= kBrek2Glue_SharedObjectCapacity || !taken.fKey) {
        BREK2Glue_FreeSharedObject(&taken);
        return tova_false;
    }
    gStore.fObjects[gStore.fCount++] = taken;
    DropOldRecent();
    for (int32_t i = 0; i < gStore.fCount; ++i)
        if (gStore.fObjects[i].fKey == taken.fKey) (void)BREK2Glue_SaveSharedObject(&gStore.fObjects[i]);
    return tova_true;
}

tova_bool BREK2Glue_SaveSharedObject(const TFlashLiteSharedObject* record)
{
    if (!record || !record->fKey || record->fKind == kKind_Transient) return tova_false;
    const std::filesystem::path file = FileOf(*record);
    if (WriteAtomically(file, Encode(*record))) return tova_true;
    tovaDebugPrintfPeer("shared objects: %s cannot be written, kept for this run only\n", file.c_str());
    return tova_false;
}

void BREK2Glue_RemoveSharedObject(TFlashLiteSharedObject* record)
{
    for (int32_t i = 0; i < gStore.fCount; ++i)
        if (&gStore.fObjects[i] == record) {
            RemoveAt(i, true);
            return;
        }
}

void BREK2Glue_ClearSharedObjects()
{
    while (gStore.fCount > 0) RemoveAt(gStore.fCount - 1, true);
}

void BREK2Glue_ForgetSharedObjects()
{
    while (gStore.fCount > 0) RemoveAt(gStore.fCount - 1, false);
}

void BREK2Glue_SetSharedObjectFolder(const char* path) { gFolder = path ? path : ""; }

int32_t BREK2Glue_LoadSharedObjects()
{
    if (gStore.fCount > 0) return 0;
    std::error_code error;
    std::filesystem::directory_iterator entries(Folder(), error);
    if (error) return 0;
    int32_t read = 0;
    for (const std::filesystem::directory_entry& entry : entries) {
        if (gStore.fCount >= kBrek2Glue_SharedObjectCapacity) break;
        if (!entry.is_regular_file(error) || entry.path().extension() != ".shared") continue;
        std::FILE* file = std::fopen(entry.path().c_str(), "rb");
        if (!file) continue;
        std::string bytes;
        char chunk[4096];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0 && bytes.size() <= kMaxField * 3) bytes.append(chunk, n);
        std::fclose(file);
        TFlashLiteSharedObject record;
        if (!Decode(bytes, &record) || FileOf(record) != entry.path()) {
            BREK2Glue_FreeSharedObject(&record);
            tovaDebugPrintfPeer("shared objects: %s is no record of the store, left alone\n", entry.path().c_str());
            continue;
        }
        gStore.fObjects[gStore.fCount++] = record;
        ++read;
    }
    return read;
}
