// The outside sound decompressor library in its least form for tests: each
// decompressor is a live block; decompressing answers what it was made with.
#include <cstdint>
#include <cstdlib>

namespace {

struct Decompressor {
    uint32_t fMagic;
    uint32_t fValue;
};
constexpr uint32_t kMagic = 0x534E4443;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) uintptr_t DI_CreateSoundDecompressor(uint32_t a, uint32_t b)
{
    auto* d = static_cast<Decompressor*>(std::malloc(sizeof(Decompressor)));
    if (!d) return 0;
    *d = Decompressor{kMagic, a + b};
    return reinterpret_cast<uintptr_t>(d);
}

__attribute__((visibility("default"))) int32_t DI_SetupSoundDecompressor(uintptr_t d, uint32_t)
{
    return d && reinterpret_cast<Decompressor*>(d)->fMagic == kMagic ? 1 : 0;
}

__attribute__((visibility("default"))) int32_t DI_DecompressSound(uintptr_t d, uintptr_t, uintptr_t)
{
    const auto* p = reinterpret_cast<const Decompressor*>(d);
    return p && p->fMagic == kMagic ? int32_t(p->fValue) : -2;
}

__attribute__((visibility("default"))) int32_t DI_DestroySoundDecompressor(uintptr_t d)
{
    auto* p = reinterpret_cast<Decompressor*>(d);
    if (!p || p->fMagic != kMagic) return 0;
    p->fMagic = 0;
    std::free(p);
    return 1;
}
}
