// The pattern-scan library's public operations: the library handle of a
// process, scan sessions and the scan that ties the prefilter, the
// signature database and the signature program machine together.
//
// Every operation returns 0 or a handle on success and -1 or null on
// failure, with the reason in the error word (ZynGetLastError).
#pragma once

#include <cstdint>

#include "zyn_file.h"
#include "zyn_machine.h"
#include "zyn_store.h"

// Error words of a scan (top byte 3); machine errors are 0x04000000 with
// the error's magnitude.
enum : uint32_t {
    kZynErrorNoIndex = 0x03000002,
    kZynErrorSource = 0x03000009,
    kZynErrorMachine = 0x04000000,
};

enum : uint32_t {
    ZYN_TYPE_CONTENT = 1,
    ZYN_TYPE_URL = 2,
    ZYN_TYPE_SMS = 8,
};

inline constexpr uint32_t kZynSourceVersion = 1;
inline constexpr uint32_t kZynResultTextSize = 128;

// A process's attachment to the store.
struct ZynLibrary {
    ZynSystemRecord* system;
    ZynFileRef* database;       // "zyn.sdb"
    ZynFileRef* configuration;  // "zyn.cfg"
    ZynSemaphore* lock;         // "shmsem"
};

struct ZynResult;

// What the caller scans; every callback gets `user`.
struct ZynDataSource {
    uint32_t version;
    uint32_t scanType;
    void* user;
    int32_t (*length)(void* user);
    uint32_t reserved;
    int32_t (*read)(void* user, uint32_t offset, void* buffer, uint32_t count);
    int32_t (*write)(void* user, uint32_t offset, const void* buffer, uint32_t count);  // may be null
    int32_t (*result)(void* user, int kind, const ZynResult* result);                  // may be null
};

// One detection; the texts are the result's own and NUL-terminated.
struct ZynResult {
    ZynResult* next;
    char* recordName;     // at most 64 bytes
    char* detectionName;  // at most 64 bytes
    char* firstText;      // at most 128 bytes, empty when absent
    char* secondText;
    uint32_t valueA;
    uint32_t valueB;      // bits 8 to 15: the detection's level
};

// The caller's list; the scan fills it, newest result first.
struct ZynResultList {
    uint32_t count;
    ZynResult* first;
    void (*release)(ZynResultList* list);  // frees the results, not the list
};

struct ZynScanSession {
    ZynLibrary* library;
    const ZynDataSource* source;
    ZynResultList* results;
    uint32_t length;
    uint32_t position;
    ZynMachine* machine;
    ZynDataOps ops;  // the data window's way to the source
};

[[nodiscard]] ZynLibrary* ZynLibraryOpen();
int ZynLibraryClose(ZynLibrary* library);
[[nodiscard]] uint32_t ZynGetLastError(ZynLibrary* library);

[[nodiscard]] ZynScanSession* ZynScanOpen(ZynLibrary* library);
int ZynScanClose(ZynScanSession* session);
// 0 when the scan completed (0 or more results), -1 on failure. A failed
// scan leaves the results it built in the list for the caller to release.
[[nodiscard]] int ZynScanData(ZynScanSession* session, const ZynDataSource* source, ZynResultList* results);
