// Fuzz target of the scan library's configuration reader: any bytes as the
// payload of "zyn.cfg", loaded into the store's pool, given a key, saved
// and loaded again.
//
// Input: the payload (the store file's own header is made for it). A load
// that fails must leave the pool as it was; a loaded configuration holds
// only names and values that fit a line, without blanks at their ends; what
// a save wrote must load back to the same sections and keys in the same
// order (unless a key begins with what starts a comment or a section, which
// a CR before it let through); freeing it must give the pool back. Else the target aborts. A
// crash, a sanitizer report or a hang is a finding too.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_zyn_common.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_config.h"

namespace {

using zyn::fuzz::FreeBytes;
using zyn::fuzz::FuzzStore;
using zyn::fuzz::WriteStoreFile;

const char* Text(ZynHandle handle) { return static_cast<const char*>(ZynPoolPointer(handle)); }

void CheckText(const char* text)
{
    const size_t length = std::strlen(text);
    if (length > kZynConfigLineLimit)
        abort();
    if (length > 0 && std::strchr(" \t\r\n", text[0]) != nullptr)
        abort();
    if (length > 0 && std::strchr(" \t\r\n", text[length - 1]) != nullptr)
        abort();
}

// Every section and key as one text, checking each name and value; false
// in `rereadable` for a key that a line cannot start with.
std::string Entries(ZynHandle config, bool* rereadable)
{
    *rereadable = true;
    std::string out;
    const auto* rec = static_cast<const ZynConfig*>(ZynPoolPointer(config));
    for (ZynHandle s = rec->firstSection; s != 0;) {
        const auto* section = static_cast<const ZynConfigSection*>(ZynPoolPointer(s));
        CheckText(Text(section->name));
        out += std::string("[") + Text(section->name) + "]\n";
        for (ZynHandle k = section->firstKey; k != 0;) {
            const auto* key = static_cast<const ZynConfigKey*>(ZynPoolPointer(k));
            CheckText(Text(key->name));
            if (std::strchr("#;[", Text(key->name)[0]) != nullptr && Text(key->name)[0] != '\0')
                *rereadable = false;
            CheckText(Text(key->value));
            out += std::string(Text(key->name)) + "=" + Text(key->value) + "\n";
            k = key->next;
        }
        s = section->next;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzStore store;
    if (!store.made || size > (1u << 20) || !WriteStoreFile(store.folder + "/zyn.cfg", data, size))
        return 0;
    ZynFileRef* ref = ZynFileRef_New("zyn.cfg");
    if (!ref)
        abort();
    const uint32_t before = FreeBytes();
    const ZynHandle config = ZynConfig_Load(ref);
    if (config != 0) {
        if (ZynConfig_Set(config, kZynConfigDefault, "ScanEnable", "1") == 0 && ZynConfig_Save(config) == 0) {
            bool rereadable = true;
            const std::string saved = Entries(config, &rereadable);
            const ZynHandle again = ZynConfig_Load(ref);
            bool ignored = true;
            if (rereadable && (again == 0 || Entries(again, &ignored) != saved))
                abort();
            ZynConfig_Free(again);
        }
        ZynConfig_Free(config);
    }
    if (FreeBytes() != before)
        abort();
    ref->release(ref);
    return 0;
}
