// This kernel's build of the pattern-scan library: one process, memory
// straight from the heap, only the scanning side, and a platform layer that
// only starts and stops the socket layer.
//
// Its store is two store files in the library's store folder: the pattern
// database and the configuration. Each begins with a 12-byte header of three
// little-endian words (magic "ZYSB", the time stamp of the last write, the
// data length); files never so written (time stamp 0) are refused.
//
// Pattern database data: patterns one after the other, each a little-endian
// 32-bit length and that many bytes of information items (16-bit length,
// 16-bit kind, the value padded to 4 bytes). A pattern's kind-1 item lists
// the pattern sets (the data kinds 0 to 31) it belongs to, every set when it
// has none; its kind-4 item holds the bytes the matcher looks for; its
// kind-3 item is its signature program, which here names the detection: a
// length byte and that many bytes of detection text.
//
// Configuration data: lines "[section]" and "key=value".
//
// Every operation gives 0 or a record on success, -1 or none on failure,
// with the reason in the process's last error word.
#pragma once

#include <cstdint>

namespace tova2 {

enum : uint32_t {
    SCANLIB_E_FILE_MODE = 0x01002711,
    SCANLIB_E_FILE_OPEN = 0x01002712,
    SCANLIB_E_FILE_HEADER = 0x01002713,
    SCANLIB_E_NO_MEMORY = 0x01002721,
    SCANLIB_E_NULL_ARGUMENT = 0x01002722,
    SCANLIB_E_BAD_DATABASE = 0x02000007,
    SCANLIB_E_SCAN_KIND = 0x0200000D,
    SCANLIB_E_NO_SECTION = 0x02000017,
    SCANLIB_E_NO_KEY = 0x02000018,
    SCANLIB_E_NO_PATTERN_SETS = 0x03000002,
    SCANLIB_E_SOURCE = 0x03000009,
    SCANLIB_E_PROGRAM = 0x04000000,  // with the program's error code in the low bits
};

enum : int32_t { SCANLIB_PROGRAM_NONE = 1, SCANLIB_PROGRAM_TEXT_OUTSIDE = 2 };

enum : uint32_t { SCANLIB_KIND_DATA = 1, SCANLIB_KIND_URL = 2, SCANLIB_PATTERN_SETS = 32 };
enum : int32_t { SCANLIB_STORE_READ = 1, SCANLIB_STORE_REWRITE = 2, SCANLIB_STORE_UPDATE = 3 };

inline constexpr char SCANLIB_DATABASE_FILE[] = "sk2scan.sdb";
inline constexpr char SCANLIB_CONFIG_FILE[] = "sk2scan.cfg";
inline constexpr uint32_t SCANLIB_PIECE = 1024;
inline constexpr uint32_t SCANLIB_NAME_MAX = 64;
inline constexpr uint32_t SCANLIB_TEXT_MAX = 64;
inline constexpr uint32_t SCANLIB_COUNTED_MAX = 32;

struct ScanLibHit {
    ScanLibHit* fNext;
    char* fName;  // may be empty
    char* fText;  // none when no text was given
    uint32_t fValueA;
    uint32_t fValueB;  // bits 8 to 15: the severity
};

struct ScanLibResult {
    uint32_t fCount;
    ScanLibHit* fFirst;  // the newest detection first
    void (*fFree)(ScanLibResult* result);  // frees the hits, not the object
};

// What a scan reads; every procedure gets fUser.
struct ScanLibDataDesc {
    uint32_t fVersion;
    uint32_t fKind;  // selects the pattern set: 1 data, 2 URL
    void* fUser;
    int32_t (*fSize)(void* user);  // total length, -1 fails the scan
    int32_t (*fRead)(void* user, uint32_t offset, void* buffer, uint32_t length);  // bytes copied
    int32_t (*fHit)(void* user, const ScanLibHit* hit);  // may be none; negative refuses the hit
};

struct ScanLibPatternInfo {
    char fName[SCANLIB_NAME_MAX + 1];
    uint32_t fValueA;
    uint32_t fValueB;
    uint8_t fCounted[SCANLIB_COUNTED_MAX];
    uint32_t fCountedLength;
};

struct ScanLibStoreFile;
struct ScanLibConfig;
struct ScanLibPatterns;

// The library's shared state: one record of the kernel, filled when the
// first library record opens and emptied when the last one closes.
struct ScanLibShared {
    void* fLock;                  // always empty in this build
    ScanLibPatterns* fReader;     // the pattern database, read whole
    ScanLibPatterns* fPatternSets;  // the same patterns, by set
    void* fExtraPatterns;         // never filled: scans skip it
    ScanLibConfig* fConfig;
};

struct ScanLibrary {
    ScanLibShared* fShared;
    void* fLock;
    ScanLibStoreFile* fDatabase;
    ScanLibStoreFile* fConfigFile;
};

struct ScanLibScan {
    ScanLibrary* fLibrary;
    const ScanLibDataDesc* fDesc;
    ScanLibResult* fResult;
    uint32_t fLength;
};

[[nodiscard]] ScanLibrary* ScanLib_Open();
int32_t ScanLib_Close(ScanLibrary* library);
[[nodiscard]] uint32_t ScanLib_LastError(const ScanLibrary* library);
[[nodiscard]] ScanLibScan* ScanLib_ScanOpen(ScanLibrary* library);
int32_t ScanLib_ScanClose(ScanLibScan* scan);
// 0 with the detections in the result object (none when scanning is
// switched off), or -1. A failed scan may leave hits for the free procedure.
[[nodiscard]] int32_t ScanLib_ScanData(ScanLibScan* scan, const ScanLibDataDesc* desc, ScanLibResult* result);

[[nodiscard]] void* ScanLib_Alloc(uint32_t size);
void ScanLib_Free(void* block);
// For tests, which have no other way to make the heap run out or to see a
// leak of it: after `blocks` more allocations every one fails (-1: none
// fails), and the number of blocks not given back.
void ScanLib_SetAllocationLimit(int32_t blocks);
[[nodiscard]] int32_t ScanLib_BlocksHeld();

int32_t ScanLib_StartPlatform();
void ScanLib_StopPlatform();
// How many starts of the socket layer are not stopped yet.
[[nodiscard]] int32_t ScanLib_SocketLayerUsers();

[[nodiscard]] ScanLibStoreFile* ScanLib_OpenStoreFile(const char* name, int32_t mode);
void ScanLib_CloseStoreFile(ScanLibStoreFile* file);
[[nodiscard]] uint32_t ScanLib_StoreFileLength(const ScanLibStoreFile* file);
// Bytes read from the data offset, or -1.
[[nodiscard]] int32_t ScanLib_ReadStoreFile(ScanLibStoreFile* file, uint32_t offset, void* buffer, uint32_t length);

// 0 with the value (not NUL-terminated), or -1 with SCANLIB_E_NO_SECTION or
// SCANLIB_E_NO_KEY; the first section and key of the name win.
int32_t ScanLib_GetConfigValue(const ScanLibConfig* config, const char* section, const char* key,
                               const char** out_value, uint32_t* out_length);
[[nodiscard]] int32_t ScanLib_IsScanEnabled(const ScanLibScan* scan);
int32_t ScanLib_RunScan(ScanLibScan* scan);
int32_t ScanLib_ReadPatternInfo(const uint8_t* items, uint32_t length, ScanLibPatternInfo* out);

[[nodiscard]] ScanLibHit* ScanLib_NewHit(const char* name, uint32_t name_length, const char* text,
                                         uint32_t text_length, uint32_t value_a, uint32_t value_b);
void ScanLib_DeleteHit(ScanLibHit* hit);
void ScanLib_FreeHits(ScanLibResult* result);

}  // namespace tova2
