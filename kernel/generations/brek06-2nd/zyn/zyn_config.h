// The scan library's configuration "zyn.cfg": sections of "key=value" lines,
// held in the shared pool so that every attached process sees one copy, and
// the device identity the library compares it with.
#pragma once

#include <cstdint>

#include "zyn_file.h"
#include "zyn_store.h"

enum : uint32_t {
    kZynErrorConfigSyntax = 0x02000016,
    kZynErrorNoSection = 0x02000017,
    kZynErrorNoKey = 0x02000018,
};

// Lines are read and written with at most this many characters.
inline constexpr uint32_t kZynConfigLineLimit = 511;
inline constexpr char kZynConfigDefault[] = "default";

// The records in the pool; names and values are NUL-terminated pool texts.
// Sections and keys are kept in file order.
struct ZynConfig {
    uint8_t boundRef[sizeof(ZynFileRef*)];  // this process's file object, copied in and out
    ZynHandle firstSection;
    ZynHandle lastSection;
    uint32_t changed;
};

struct ZynConfigSection {
    ZynHandle next;
    ZynHandle name;
    ZynHandle firstKey;
    ZynHandle lastKey;
};

struct ZynConfigKey {
    ZynHandle next;
    ZynHandle name;
    ZynHandle value;
};

// An empty configuration bound to `ref` and, with a file, the file read into
// it: its handle, or 0 when the file cannot be read or breaks the syntax.
[[nodiscard]] ZynHandle ZynConfig_Load(ZynFileRef* ref);
// Gives the configuration and all its texts back to the pool.
void ZynConfig_Free(ZynHandle config);
// 0 with the address of the value's text in the pool, or -1.
[[nodiscard]] int ZynConfig_Get(ZynHandle config, const char* section, const char* key, const char** value);
// Adds the section and key at their ends when missing, else replaces the value.
[[nodiscard]] int ZynConfig_Set(ZynHandle config, const char* section, const char* key, const char* value);
// Writes a changed configuration to its bound file; nothing else to do is 0.
[[nodiscard]] int ZynConfig_Save(ZynHandle config);
int ZynConfig_BindFile(ZynHandle config, ZynFileRef* ref);

// The handset's identity, from "ZYNMAKER", "ZYNMODEL", "ZYNSUBMODEL" and
// "ZYNSOFTVER"; the value "(nil)" stands for an empty text.
struct ZynDevice {
    char maker[8];
    char model[16];
    char subModel[16];
    char softVer[16];
};
void ZynDevice_Read(ZynDevice* device);

// Sets "Maker", "Model", "SubModel" and "SoftVer" of section "default" where
// they are missing or differ; saves when asked.
[[nodiscard]] int ZynConfig_SetDevice(ZynHandle config, const ZynDevice* device, bool save);
// Adds the missing keys of section "default" with their defaults and saves.
[[nodiscard]] int ZynConfig_EnsureDefaults(ZynHandle config);
// Whether scans of `scanType` are switched on: "SmsScanEnable" for short
// messages (type 8), "ScanEnable" for the others; a missing key is on.
[[nodiscard]] bool ZynConfig_ScanEnabled(ZynHandle config, uint32_t scanType);
