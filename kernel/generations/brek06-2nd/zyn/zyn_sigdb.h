// The signature database "SGDB" of the store file "zyn.sdb", and the tagged
// items that make up its records.
//
// The header, the record index and the block chains live in the shared pool
// so that every attached process shares them; record bytes are read from
// the file on demand. The file is outside input: the header's numbers and
// every chain are checked before anything walks them.
#pragma once

#include <cstdint>

#include "zyn_file.h"
#include "zyn_store.h"

enum : uint32_t {
    kZynErrorNoRecord = 0x02000006,
    kZynErrorBadDatabase = 0x02000007,
    kZynErrorNoBlockSize = 0x0200000C,
    kZynErrorNotOpen = 0x02000015,
    kZynErrorAlreadyOpen = 0x02000019,
    kZynErrorOpenMode = 0x0200001A,
    kZynErrorNoFile = 0x0200001E,
};

inline constexpr uint32_t kZynSigDBHeaderSize = 48;
inline constexpr uint16_t kZynChainEnd = 0xFFFF;

enum : int { kZynSigDBClosed = -1, kZynSigDBRead = 1, kZynSigDBWrite = 2 };

struct ZynSigDBEntry {
    uint32_t number;
    uint32_t key;
    uint32_t length;
};

// The header's numbers, as the file gives them.
struct ZynSigDBLayout {
    uint32_t blockSize;
    uint32_t blockCount;
    uint32_t indexOffset;
    uint32_t capacity;
    uint32_t chainOffset;
    uint32_t dataOffset;
};

// The database's record in the pool; its index (capacity entries of 8
// bytes: key, length, first block) and chain table (one 16-bit word per
// block) follow it in the same block, in the file's byte order.
struct ZynSigDB {
    uint8_t boundRef[sizeof(ZynFileRef*)];  // this process's file object, copied in and out
    int32_t mode;
    int32_t fileMode;
    uint8_t header[kZynSigDBHeaderSize];
    ZynSigDBLayout layout;
    uint32_t current;
    uint32_t changed;
};

// Writes a new, empty database of about `budget` bytes into the store file.
[[nodiscard]] int ZynSigDB_Create(ZynFileRef* ref, const char* name, uint32_t budget, uint32_t blockSize,
                                  uint32_t capacity);
// Loads the database into the pool: its handle, or 0.
[[nodiscard]] ZynHandle ZynSigDB_Load(ZynFileRef* ref);
[[nodiscard]] int ZynSigDB_BindFile(ZynHandle db, ZynFileRef* ref);
[[nodiscard]] int ZynSigDB_Open(ZynHandle db, int mode);
int ZynSigDB_Close(ZynHandle db);
[[nodiscard]] int ZynSigDB_Flush(ZynHandle db);
[[nodiscard]] int ZynSigDB_First(ZynHandle db, ZynSigDBEntry* out);
[[nodiscard]] int ZynSigDB_Next(ZynHandle db, ZynSigDBEntry* out);
[[nodiscard]] int ZynSigDB_Select(ZynHandle db, uint32_t number);
[[nodiscard]] int ZynSigDB_Current(ZynHandle db, ZynSigDBEntry* out);
[[nodiscard]] int64_t ZynSigDB_Read(ZynHandle db, uint32_t offset, void* buffer, uint32_t count);
// The header's layout of a loaded database.
[[nodiscard]] const ZynSigDBLayout* ZynSigDB_Layout(ZynHandle db);

// Items of a signature record.
enum : uint16_t {
    kZynItemTypes = 1,
    kZynItemName = 2,
    kZynItemProgram = 3,
    kZynItemAnchor = 4,
    kZynItemValueA = 5,
    kZynItemValueB = 6,
    kZynItemText = 7,
};

struct ZynRecordItem {
    uint16_t length;
    uint16_t tag;
    const uint8_t* data;
    uint32_t offset;  // of the item's head in the record
};

// Each gives true with the item, false at the end of the list.
[[nodiscard]] bool ZynRecordItem_Begin(const uint8_t* record, uint32_t length, ZynRecordItem* item);
[[nodiscard]] bool ZynRecordItem_Next(const uint8_t* record, uint32_t length, ZynRecordItem* item);
[[nodiscard]] bool ZynRecordItem_Find(const uint8_t* record, uint32_t length, uint16_t tag, ZynRecordItem* item);
