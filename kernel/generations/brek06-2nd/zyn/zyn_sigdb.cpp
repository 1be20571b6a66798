// The signature database "SGDB" and the items of its records.
#include "zyn_sigdb.h"

#include <cstring>

#include "zyn_bytes.h"
#include "zyn_text.h"

namespace {

// Stores records as chains of fixed-size blocks in one file: a header, an index, a chain table
// with one word per block, then the blocks. ZynSigDB_Load checks the header and chains and copies
// them into the pool. A process then binds its file object and opens the database, picks a record
// with Select, First or Next, and lets ZynSigDB_Read follow its chain to the bytes in the file; it
// must close before it can bind again. The item functions work on a record's bytes alone and need
// no database.
constexpr uint8_t kTag[4] = {'S', 'G', 'D', 'B'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kIndexEntrySize = 8;
constexpr int64_t kCreateOverhead = 304;

ZynSigDB* Record(ZynHandle db) { return static_cast<ZynSigDB*>(ZynPoolPointer(db)); }

uint8_t* Index(ZynSigDB* rec) { return reinterpret_cast<uint8_t*>(rec + 1); }
// The place depends on the capacity, so the layout must be set before the first call. DecodeLayout
// has limited the capacity, so the 32-bit product does not wrap.
uint8_t* Chain(ZynSigDB* rec) { return Index(rec) + kIndexEntrySize * rec->layout.capacity; }

ZynFileRef* Bound(const ZynSigDB* rec)
{
    ZynFileRef* ref;
    // The field is a plain byte array without a pointer's alignment, so the pointer is copied out
    // and not read in place.
    std::memcpy(&ref, rec->boundRef, sizeof ref);
    return ref;
}

void Bind(ZynSigDB* rec, ZynFileRef* ref) { std::memcpy(rec->boundRef, &ref, sizeof ref); }

struct IndexEntry {
    uint32_t key;
    uint16_t length;
    uint16_t first;
};

IndexEntry EntryAt(ZynSigDB* rec, uint32_t number)
{
    const uint8_t* p = Index(rec) + kIndexEntrySize * number;
    // Length and first block are 16-bit, so a record has at most 65535 bytes. A first block of 0
    // marks an unused entry, so no record can start in block 0.
    return {ZynGet32(p), ZynGet16(p + 4), ZynGet16(p + 6)};
}

uint16_t NextBlock(ZynSigDB* rec, uint32_t block) { return ZynGet16(Chain(rec) + 2 * block); }

// A record's blocks hold exactly its length: ceil(L / block size) of them,
// or one for an empty record; each number is a block of the file. The walk
// stops as soon as the chain is longer than that, so a loop ends it too.
bool ChainValid(ZynSigDB* rec, const IndexEntry& entry)
{
    const uint32_t blockSize = rec->layout.blockSize;
    // With blocks of 64 bytes, a record of 130 needs (130 + 63) / 64 = 3 blocks.
    const uint64_t wanted = entry.length == 0 ? 1 : (uint64_t{entry.length} + blockSize - 1) / blockSize;
    uint32_t block = entry.first;
    uint32_t count = 0;
    for (;;) {
        // The number is tested before NextBlock uses it, which keeps the lookup inside the chain
        // table.
        if (block >= rec->layout.blockCount || count >= wanted)
            return false;
        ++count;
        block = NextBlock(rec, block);
        if (block == kZynChainEnd)
            return count == wanted;
    }
}

void Fill(const IndexEntry& entry, uint32_t number, ZynSigDBEntry* out)
{
    if (out)
        *out = {number, entry.key, entry.length};
}

// Reads exactly `count` bytes at `offset` of the payload.
bool ReadAt(ZynFileRef* ref, uint32_t offset, void* buffer, uint32_t count)
{
    // A read that ends early fails as a whole, so callers never work with a partly filled table.
    return ref->seek(ref, offset, 0) == offset && ref->read(ref, buffer, count) == count;
}

bool WriteAt(ZynFileRef* ref, uint32_t offset, const void* buffer, uint32_t count)
{
    return ref->seek(ref, offset, 0) == offset && ref->write(ref, buffer, count) == count;
}

// The header's numbers. False when they cannot describe a database this
// reader can walk: no block size to divide by, or tables that would not
// fit a 32-bit file.
bool DecodeLayout(const uint8_t* header, ZynSigDBLayout* layout)
{
    *layout = {ZynGet32(header + 24), ZynGet32(header + 28), ZynGet32(header + 32),
               ZynGet32(header + 36), ZynGet32(header + 40), ZynGet32(header + 44)};
    // A capacity of 0x1FFFFFFF still passes, as 8 times it is 0xFFFFFFF8. Load's casts and the
    // 32-bit products in Chain and ZynSigDB_Flush rely on these limits.
    return layout->blockSize != 0 && static_cast<uint64_t>(layout->capacity) * kIndexEntrySize <= 0xFFFFFFFF &&
           static_cast<uint64_t>(layout->blockCount) * 2 <= 0xFFFFFFFF;
}

}  // namespace

int ZynSigDB_Create(ZynFileRef* ref, const char* name, uint32_t budget, uint32_t blockSize, uint32_t capacity)
{
    // The block size is rounded up to a multiple of 8, so 60 becomes 64. Each block costs its size
    // plus 2 bytes for its chain word.
    int64_t size = (static_cast<int64_t>(blockSize) + 7) / 8 * 8;
    const int64_t room = static_cast<int64_t>(budget) - 8 * static_cast<int64_t>(capacity) - kCreateOverhead;
    int64_t count = room / (size + 2);
    // Blocks shrink by 8 until there is at least one for each index entry. A budget of 4000 with
    // capacity 100 leaves 4000 - 800 - 304 = 2896 bytes: size 64 gives 43 blocks, and the loop
    // goes down to size 24, which gives 111.
    while (count < capacity) {
        size -= 8;
        if (size <= 0) {
            ZynSetError(kZynErrorNoBlockSize);
            return -1;
        }
        count = room / (size + 2);
    }
    const int64_t chainOffset = kZynSigDBHeaderSize + 8 * static_cast<int64_t>(capacity);
    const int64_t dataOffset = (chainOffset + 2 * count + 3) / 4 * 4;
    // The header and the two roundings add at most 48 + 3 + 31 = 82 bytes, less than the 304 held
    // back, so the file stays within the budget.
    const int64_t fileLength = (dataOffset + count * size + 31) / 32 * 32;
    if (fileLength > 0x7FFFFFFF || count > 0xFFFFFFFF) {
        ZynSetError(kZynErrorNoBlockSize);
        return -1;
    }

    uint8_t header[kZynSigDBHeaderSize] = {};
    std::memcpy(header, kTag, 4);
    ZynPut32(header + 4, kVersion);
    ZynTextCopy(reinterpret_cast<char*>(header + 8), name ? name : "", 16);
    // The offsets from 24 to 44 must match those that DecodeLayout reads.
    ZynPut32(header + 24, static_cast<uint32_t>(size));
    ZynPut32(header + 28, static_cast<uint32_t>(count));
    ZynPut32(header + 32, kZynSigDBHeaderSize);
    ZynPut32(header + 36, capacity);
    ZynPut32(header + 40, static_cast<uint32_t>(chainOffset));
    ZynPut32(header + 44, static_cast<uint32_t>(dataOffset));

    if (ref->open(ref, kZynFileRewrite) != 0)
        return -1;
    bool ok = ref->write(ref, header, sizeof header) == static_cast<int64_t>(sizeof header);
    static constexpr uint8_t kZeros[4096] = {};
    // The zeros are what makes the database empty: each index entry then has first block 0, which
    // means unused.
    for (int64_t left = fileLength - kZynSigDBHeaderSize; ok && left > 0;) {
        const auto piece = static_cast<uint32_t>(left < static_cast<int64_t>(sizeof kZeros) ? left : sizeof kZeros);
        ok = ref->write(ref, kZeros, piece) == piece;
        left -= piece;
    }
    // The file is closed even after a failed write, and a failed close makes the whole creation
    // fail.
    if (ref->close(ref) != 0)
        ok = false;
    return ok ? 0 : -1;
}

ZynHandle ZynSigDB_Load(ZynFileRef* ref)
{
    if (ref->open(ref, kZynFileUpdate) != 0)
        return 0;
    uint8_t header[kZynSigDBHeaderSize];
    ZynSigDBLayout layout{};
    if (ref->read(ref, header, sizeof header) != static_cast<int64_t>(sizeof header) ||
        std::memcmp(header, kTag, 4) != 0 || ZynGet32(header + 4) != kVersion || !DecodeLayout(header, &layout)) {
        ZynSetError(kZynErrorBadDatabase);
        ref->close(ref);
        return 0;
    }
    const uint64_t indexBytes = kIndexEntrySize * static_cast<uint64_t>(layout.capacity);
    const uint64_t chainBytes = 2 * static_cast<uint64_t>(layout.blockCount);
    // The sum is 64-bit, because two tables that each fit 32 bits can exceed them together; such a
    // total is refused as lack of memory.
    const uint64_t total = sizeof(ZynSigDB) + indexBytes + chainBytes;
    const ZynHandle db = total <= 0xFFFFFFFF ? ZynPoolAlloc(static_cast<uint32_t>(total)) : 0;
    if (db == 0) {
        ZynSetError(kZynErrorNoMemory);
        ref->close(ref);
        return 0;
    }
    ZynSigDB* rec = Record(db);
    // The memory is shared between processes, so no file object stays bound after loading; each
    // user binds its own.
    Bind(rec, nullptr);
    rec->mode = kZynSigDBClosed;
    rec->fileMode = kZynFileUpdate;
    std::memcpy(rec->header, header, sizeof header);
    // This must come before the reads below, since Chain finds its table through the capacity in
    // the layout.
    rec->layout = layout;
    rec->current = 0;
    rec->changed = 0;
    bool ok = ReadAt(ref, layout.chainOffset, Chain(rec), static_cast<uint32_t>(chainBytes)) &&
              ReadAt(ref, layout.indexOffset, Index(rec), static_cast<uint32_t>(indexBytes));
    if (!ok)
        ZynSetError(kZynErrorBadDatabase);
    // Records are numbered from 1, so entry 0 is never looked at. One bad chain rejects the whole
    // database.
    for (uint32_t number = 1; ok && number < layout.capacity; ++number) {
        const IndexEntry entry = EntryAt(rec, number);
        if (entry.first != 0 && !ChainValid(rec, entry)) {
            ZynSetError(kZynErrorBadDatabase);
            ok = false;
        }
    }
    ref->close(ref);
    if (!ok) {
        // The reason is saved around ZynPoolFree, so that whatever the call does to the error word
        // cannot hide it.
        const uint32_t error = ZynGetError();
        ZynPoolFree(db);
        ZynSetError(error);
        return 0;
    }
    return db;
}

const ZynSigDBLayout* ZynSigDB_Layout(ZynHandle db)
{
    ZynSigDB* rec = Record(db);
    return rec ? &rec->layout : nullptr;
}

int ZynSigDB_BindFile(ZynHandle db, ZynFileRef* ref)
{
    ZynSigDB* rec = Record(db);
    // An open database must keep the file object it was opened with, since ZynSigDB_Close closes
    // whichever one is bound.
    if (rec->mode != kZynSigDBClosed) {
        ZynSetError(kZynErrorAlreadyOpen);
        return -1;
    }
    Bind(rec, ref);
    return 0;
}

int ZynSigDB_Open(ZynHandle db, int mode)
{
    ZynSigDB* rec = Record(db);
    ZynFileRef* ref = Bound(rec);
    if (!ref) {
        ZynSetError(kZynErrorNoFile);
        return -1;
    }
    if (rec->mode != kZynSigDBClosed) {
        ZynSetError(kZynErrorAlreadyOpen);
        return -1;
    }
    if (mode != kZynSigDBRead && mode != kZynSigDBWrite) {
        ZynSetError(kZynErrorOpenMode);
        return -1;
    }
    const int fileMode = mode == kZynSigDBRead ? kZynFileRead : kZynFileUpdate;
    if (ref->open(ref, fileMode) != 0)
        return -1;
    // The state changes only after the file has opened, so a failed open leaves the database
    // closed. ZynSigDB_Flush uses the file mode again when it reopens.
    rec->fileMode = fileMode;
    rec->mode = mode;
    return 0;
}

int ZynSigDB_Flush(ZynHandle db)
{
    ZynSigDB* rec = Record(db);
    if (rec->mode != kZynSigDBWrite) {
        ZynSetError(kZynErrorNotOpen);
        return -1;
    }
    if (!rec->changed)
        return 0;
    ZynFileRef* ref = Bound(rec);
    const ZynSigDBLayout& layout = rec->layout;
    // When a write fails, the changed mark and the mode stay as they were, so a later flush can
    // try again.
    if (!WriteAt(ref, layout.indexOffset, Index(rec), kIndexEntrySize * layout.capacity) ||
        !WriteAt(ref, layout.chainOffset, Chain(rec), 2 * layout.blockCount)) {
        return -1;
    }
    // Closing writes the store file's header, so the file on disk is whole
    // before the database goes on with it.
    const int closed = ref->close(ref);
    if (closed != 0 || ref->open(ref, rec->fileMode) != 0) {
        if (closed == 0)
            ref->close(ref);
        // The file is no longer open, so the record must say so; ZynSigDB_Close looks at this to
        // avoid closing it twice.
        rec->mode = kZynSigDBClosed;
        return -1;
    }
    rec->changed = 0;
    return 0;
}

int ZynSigDB_Close(ZynHandle db)
{
    ZynSigDB* rec = Record(db);
    if (rec->mode == kZynSigDBClosed)
        return 0;
    int result = 0;
    if (rec->mode == kZynSigDBWrite && rec->changed) {
        // A flush that fails while the file stays open does not stop the close; its -1 is still
        // returned at the end.
        result = ZynSigDB_Flush(db);
        if (rec->mode == kZynSigDBClosed)
            return result;  // the flush could not reopen: nothing is open
    }
    ZynFileRef* ref = Bound(rec);
    ref->close(ref);
    rec->mode = kZynSigDBClosed;
    return result;
}

int ZynSigDB_First(ZynHandle db, ZynSigDBEntry* out)
{
    ZynSigDB* rec = Record(db);
    if (rec->mode == kZynSigDBClosed) {
        ZynSetError(kZynErrorNotOpen);
        return 0;
    }
    rec->current = 0;
    return ZynSigDB_Next(db, out);
}

int ZynSigDB_Next(ZynHandle db, ZynSigDBEntry* out)
{
    ZynSigDB* rec = Record(db);
    if (rec->mode == kZynSigDBClosed) {
        ZynSetError(kZynErrorNotOpen);
        return 0;
    }
    // The search goes on after the current record and skips unused entries.
    for (uint32_t number = rec->current + 1; number < rec->layout.capacity; ++number) {
        const IndexEntry entry = EntryAt(rec, number);
        if (entry.first != 0) {
            rec->current = number;
            Fill(entry, number, out);
            return 1;
        }
    }
    // After the end the position is 0 again, so one more call starts over at the first record. A
    // return of 0 also stands for a closed database, which sets the error word; the plain end does
    // not.
    rec->current = 0;
    return 0;
}

int ZynSigDB_Select(ZynHandle db, uint32_t number)
{
    ZynSigDB* rec = Record(db);
    // EntryAt does no range check, so the number is tested first.
    if (number < 1 || number >= rec->layout.capacity || EntryAt(rec, number).first == 0) {
        ZynSetError(kZynErrorNoRecord);
        return -1;
    }
    // Load has checked this chain too, but the tables sit in shared memory, so it is checked again
    // before the record becomes current.
    if (!ChainValid(rec, EntryAt(rec, number))) {
        ZynSetError(kZynErrorBadDatabase);
        return -1;
    }
    rec->current = number;
    return 0;
}

int ZynSigDB_Current(ZynHandle db, ZynSigDBEntry* out)
{
    ZynSigDB* rec = Record(db);
    if (rec->current == 0 || rec->current >= rec->layout.capacity || EntryAt(rec, rec->current).first == 0) {
        ZynSetError(kZynErrorNoRecord);
        return -1;
    }
    Fill(EntryAt(rec, rec->current), rec->current, out);
    return 0;
}

int64_t ZynSigDB_Read(ZynHandle db, uint32_t offset, void* buffer, uint32_t count)
{
    ZynSigDB* rec = Record(db);
    ZynSigDBEntry current;
    if (ZynSigDB_Current(db, &current) != 0)
        return -1;
    // Reading at or past the end gives 0 bytes and is no error.
    if (offset >= current.length)
        return 0;
    // For a record of 200 bytes in blocks of 64, offset 150 and count 100 give 50 bytes: two steps
    // along the chain, 22 bytes into that block, then pieces of 42 and 8.
    const uint32_t wanted = count < current.length - offset ? count : current.length - offset;
    const uint32_t blockSize = rec->layout.blockSize;
    uint32_t block = EntryAt(rec, rec->current).first;
    // The walk stops early at a number outside the file, and the test in the loop below turns that
    // into an error.
    for (uint32_t step = offset / blockSize; step > 0 && block < rec->layout.blockCount; --step)
        block = NextBlock(rec, block);
    uint32_t within = offset % blockSize;
    uint32_t done = 0;
    ZynFileRef* ref = Bound(rec);
    while (done < wanted) {
        if (block >= rec->layout.blockCount) {
            // The chain ended (or left the file) before the record did.
            ZynSetError(kZynErrorBadDatabase);
            return -1;
        }
        const uint32_t piece = wanted - done < blockSize - within ? wanted - done : blockSize - within;
        const uint64_t at = rec->layout.dataOffset + static_cast<uint64_t>(block) * blockSize + within;
        // A failure here returns -1 even when earlier pieces are already in the buffer.
        if (at > 0xFFFFFFFF || !ReadAt(ref, static_cast<uint32_t>(at), static_cast<uint8_t*>(buffer) + done, piece))
            return -1;
        done += piece;
        // Only the first piece can start inside a block; the later ones start at its beginning.
        within = 0;
        block = NextBlock(rec, block);
    }
    return done;
}

// ---- record items -------------------------------------------------------

namespace {

// The item whose head is at `offset`, when it and its padding fit.
bool ItemAt(const uint8_t* record, uint32_t length, uint32_t offset, ZynRecordItem* item)
{
    // The offset is compared first, so the subtraction cannot wrap below zero.
    if (offset > length || length - offset < 4)
        return false;
    // A size of 0xFFFF ends the list before the end of the record.
    const uint16_t size = ZynGet16(record + offset);
    if (size == 0xFFFF)
        return false;
    // Items are padded to 4 bytes: a size of 5 takes 8, while the item still reports 5.
    const uint32_t padded = (static_cast<uint32_t>(size) + 3) & ~3u;
    if (padded > length - offset - 4)
        return false;
    *item = {size, ZynGet16(record + offset + 2), record + offset + 4, offset};
    return true;
}

}  // namespace

bool ZynRecordItem_Begin(const uint8_t* record, uint32_t length, ZynRecordItem* item)
{
    return ItemAt(record, length, 0, item);
}

bool ZynRecordItem_Next(const uint8_t* record, uint32_t length, ZynRecordItem* item)
{
    // The item must come from a call that gave true. An item at 0 with length 5 leads to 0 + 4 + 8
    // = 12; ItemAt has already found that much inside the record, so the sum cannot wrap.
    const uint32_t next = item->offset + 4 + ((static_cast<uint32_t>(item->length) + 3) & ~3u);
    return ItemAt(record, length, next, item);
}

bool ZynRecordItem_Find(const uint8_t* record, uint32_t length, uint16_t tag, ZynRecordItem* item)
{
    for (bool more = ZynRecordItem_Begin(record, length, item); more;
         more = ZynRecordItem_Next(record, length, item)) {
        // The first item with the tag wins. When none matches, the item holds the last one seen,
        // so it means something only after true.
        if (item->tag == tag)
            return true;
    }
    return false;
}
