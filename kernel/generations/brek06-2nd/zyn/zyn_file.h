// The pattern-scan library's store files and reference-counted file objects.
//
// Every store file begins with a 12-byte header ("ZYSB", the time of the
// last write, the payload size); positions and sizes seen by the rest of the
// library count from the end of that header. Store files are outside input:
// a short or damaged one is an error result.
#pragma once

#include <cstdint>

#include "platform/sys/files.h"

enum : uint32_t {
    kZynErrorFileMode = 0x01002711,
    kZynErrorFileOpen = 0x01002712,
    kZynErrorFileHeader = 0x01002713,
    kZynErrorFileWrite = 0x01002714,
    kZynErrorFileWhence = 0x01002715,
    kZynErrorFileSeekRange = 0x01002716,
    kZynErrorFileSeek = 0x01002717,
    kZynErrorFileRead = 0x01002718,
    kZynErrorFileReadOnly = 0x01002719,
    kZynErrorFileTruncate = 0x0100271A,
    kZynErrorRefOpen = 0x0200001C,
    kZynErrorRefNotOpen = 0x0200001D,
};

inline constexpr uint32_t kZynFileHeaderSize = 12;

enum : int {
    kZynFileRead = 1,       // must exist; others may read it at the same time
    kZynFileRewrite = 2,    // read and write, opened or created, payload starts empty
    kZynFileUpdate = 3,     // read and write like 2, keeping the payload
};

struct ZynFile {
    plat::FileHandle handle;
    int64_t position;      // within the payload
    uint32_t payloadSize;
    int64_t sizeLimit;     // -1 for none
    int mode;
    uint8_t magic[4];      // the header as read
    uint32_t time;
    uint32_t size;
};

// The system path of a store file: the "AL_ZYNFSDIR" folder (or "zyn.fs" in
// the simulator's data folder) with a '\' and the name; false when it does not fit `size` bytes.
[[nodiscard]] bool ZynStorePath(const char* name, char* path, size_t size);
// The size limit "AL_ZYNFSMAX" gives the base name, or -1.
[[nodiscard]] int64_t ZynFileSizeLimit(const char* name);

[[nodiscard]] ZynFile* ZynFileOpen(const char* name, int mode);
int ZynFileClose(ZynFile* file);
[[nodiscard]] int64_t ZynFileSeek(ZynFile* file, int64_t offset, int whence);
[[nodiscard]] int64_t ZynFileRead(ZynFile* file, void* buffer, uint32_t count);
[[nodiscard]] int64_t ZynFileWrite(ZynFile* file, const void* buffer, uint32_t count);
[[nodiscard]] int ZynFileTruncate(ZynFile* file, uint32_t size);

// A named file object through which the database and the configuration
// reach their files; it outlives many opens.
struct ZynFileRef {
    ZynFileRef* self;  // the user value
    void (*addRef)(ZynFileRef* ref);
    void (*release)(ZynFileRef* ref);
    const char* (*name)(ZynFileRef* ref);
    int (*open)(ZynFileRef* ref, int mode);
    int (*close)(ZynFileRef* ref);
    int64_t (*seek)(ZynFileRef* ref, int64_t offset, int whence);
    int64_t (*read)(ZynFileRef* ref, void* buffer, uint32_t count);
    int64_t (*write)(ZynFileRef* ref, const void* buffer, uint32_t count);
    int (*truncate)(ZynFileRef* ref, uint32_t size);
    uint32_t (*spare)(ZynFileRef* ref);
    uint32_t refCount;
    ZynFile* file;
    char* fileName;
    uint32_t spareWord;
};

// A reference with a count of 1, or null when there is no memory.
[[nodiscard]] ZynFileRef* ZynFileRef_New(const char* name);
