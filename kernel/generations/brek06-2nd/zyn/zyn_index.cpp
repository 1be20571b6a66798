// The signature index and the candidate prefilter.
#include "zyn_index.h"

#include "zyn_sigdb.h"

namespace {

// Turns the records of an open database into hash tables of anchor keys, one per scan type, and
// later finds the records whose anchors turn up in a stream of scanned bytes. Building walks the
// database three times because the pool blocks are allocated at their exact size: one walk counts,
// one sizes the buckets and fills the lists, one fills the buckets. A prefilter resolves the
// tables of its own type and of the common type to addresses, so the index must outlive it.
// Feeding collects record numbers, and fetching reads those records through the database's current
// position.
constexpr uint32_t kFirstRecordBuffer = 1024;

uint32_t* Words(ZynHandle handle) { return static_cast<uint32_t*>(ZynPoolPointer(handle)); }

uint8_t Fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 'a') : c; }

// Tries the odd divisors below half of n, so 25 fails at 5, since 5 < 12. Values under 4 pass
// without a division, which lets 1 stand as a table size: a type with a single anchor gets one
// bucket, and key % 1 selects it.
bool IsPrime(uint32_t n)
{
    if (n < 4)
        return true;
    if (n % 2 == 0)
        return false;
    for (uint32_t divisor = 3; divisor < n / 2; divisor += 2) {
        if (n % divisor == 0)
            return false;
    }
    return true;
}

// A record read whole into a ZynAlloc buffer that grows to its length + 1.
struct RecordBuffer {
    uint8_t* bytes = nullptr;
    uint32_t capacity = 0;

    // Reads the record the database stands on. The block only grows, and a failed allocation keeps
    // the old one, so release() is still owed after a false return. The bytes hold until the next
    // call.
    bool readCurrent(ZynHandle db, uint32_t* length)
    {
        ZynSigDBEntry entry;
        if (ZynSigDB_Current(db, &entry) != 0)
            return false;
        const uint32_t wanted = entry.length + 1 > kFirstRecordBuffer ? entry.length + 1 : kFirstRecordBuffer;
        if (capacity < wanted) {
            auto* grown = static_cast<uint8_t*>(ZynAlloc(wanted));
            if (!grown)
                return false;
            // The old bytes are dropped without copying, because the record is read whole from
            // offset 0 just below.
            ZynFree(bytes);
            bytes = grown;
            capacity = wanted;
        }
        if (ZynSigDB_Read(db, 0, bytes, entry.length) != static_cast<int64_t>(entry.length))
            return false;
        *length = entry.length;
        return true;
    }
    void release()
    {
        ZynFree(bytes);
        bytes = nullptr;
        capacity = 0;
    }
};

// What the index needs of a record: its scan types and anchor keys.
struct RecordFacts {
    bool hasTypes = false;
    uint32_t typeCount = 0;
    uint8_t types[kZynMaxAnchors] = {};
    uint32_t anchorCount = 0;  // every anchor item, so that too many show
    uint32_t keys[kZynMaxAnchors] = {};
};

RecordFacts ReadFacts(const uint8_t* record, uint32_t length)
{
    RecordFacts facts;
    ZynRecordItem item;
    if (ZynRecordItem_Find(record, length, kZynItemTypes, &item)) {
        facts.hasTypes = true;
        // The count byte may promise more types than the item holds.
        const uint32_t held = item.length > 0 ? item.length - 1u : 0;
        // An item of 3 bytes whose count byte says 5 holds 2 types, so 2 are taken. An empty item
        // still counts as a type list, but it yields no type and the record is never visited.
        uint32_t count = item.length > 0 ? item.data[0] : 0;
        count = count < held ? count : held;
        facts.typeCount = count < kZynMaxAnchors ? count : kZynMaxAnchors;
        for (uint32_t i = 0; i < facts.typeCount; ++i)
            facts.types[i] = item.data[1 + i];
    }
    for (bool more = ZynRecordItem_Begin(record, length, &item); more;
         more = ZynRecordItem_Next(record, length, &item)) {
        if (item.tag != kZynItemAnchor)
            continue;
        if (facts.anchorCount < kZynMaxAnchors) {
            // An anchor item shorter than 4 bytes reads its padding, but
            // never past the record's end.
            uint8_t bytes[4] = {};
            const auto left = static_cast<uint32_t>(record + length - item.data);
            for (uint32_t i = 0; i < 4 && i < left; ++i)
                bytes[i] = item.data[i];
            facts.keys[facts.anchorCount] = ZynAnchorKey(bytes);
        }
        // Counts on past the keys that were stored: a record with 40 anchors keeps 32 keys but
        // reports 40, which is how Usable knows to reject it.
        ++facts.anchorCount;
    }
    return facts;
}

// Records without a type list or with too many anchors take no part in
// the index.
bool Usable(const RecordFacts& facts)
{
    if (!facts.hasTypes) {
        ZynSetError(kZynErrorNoTypeList);
        return false;
    }
    if (facts.anchorCount > kZynMaxAnchors) {
        ZynSetError(kZynErrorTooManyAnchors);
        return false;
    }
    return true;
}

// Calls `visit(number, facts, type)` for every usable record and each of its
// types up to the first one above 31. False when a record cannot be read.
template <typename Visit>
bool ForEachRecordType(ZynHandle db, RecordBuffer& buffer, Visit visit)
{
    ZynSigDBEntry entry;
    // Unusable records are skipped with only the error code set, while a failed read ends the
    // walk. A type listed twice is visited twice. The walks of one build must meet the same
    // records in the same order, because the later ones write into blocks sized by the earlier
    // ones.
    for (int more = ZynSigDB_First(db, &entry); more; more = ZynSigDB_Next(db, &entry)) {
        uint32_t length = 0;
        if (!buffer.readCurrent(db, &length))
            return false;
        const RecordFacts facts = ReadFacts(buffer.bytes, length);
        if (!Usable(facts))
            continue;
        for (uint32_t i = 0; i < facts.typeCount; ++i) {
            if (facts.types[i] >= kZynScanTypes) {
                ZynSetError(kZynErrorRecordType);
                break;
            }
            visit(entry.number, facts, facts.types[i]);
        }
    }
    return true;
}

// While the buckets are sized their slots hold counts, not handles: the
// slots from `type`'s slot `slot` on are cleared before the index is freed.
void ClearBucketSlots(ZynSigIndex* index, uint32_t type, uint32_t slot)
{
    for (; type < kZynScanTypes; ++type, slot = 0) {
        // Types without a table are passed over. Only the first table starts at `slot`, since its
        // earlier slots already hold real bucket handles that must still be freed; the later
        // tables are cleared whole.
        if (uint32_t* words = Words(index->table[type])) {
            for (uint32_t i = slot; i < words[0]; ++i)
                words[1 + i] = 0;
        }
    }
}

ZynHandle Fail(ZynHandle index)
{
    // The error is taken before the index is freed and put back afterwards, so the caller sees why
    // the build failed whatever the freeing does to it.
    const uint32_t error = ZynGetError();
    ZynSigIndex_Free(index);
    ZynSetError(error);
    return 0;
}

}  // namespace

// The first byte lands in the low 8 bits: "AbCd" and "abcd" both give 0x64636261. The window in
// ZynPrefilter_Feed must arrive at the same layout, or no lookup would match.
uint32_t ZynAnchorKey(const uint8_t* bytes)
{
    return static_cast<uint32_t>(Fold(bytes[0])) | static_cast<uint32_t>(Fold(bytes[1])) << 8 |
           static_cast<uint32_t>(Fold(bytes[2])) << 16 | static_cast<uint32_t>(Fold(bytes[3])) << 24;
}

uint32_t ZynSigIndex_TableSize(uint32_t count)
{
    // Steps upward until IsPrime agrees: 8 anchors get 11 buckets, since 8 and 10 are even and 9
    // falls to 3.
    uint32_t size = count;
    while (!IsPrime(size))
        ++size;
    return size;
}

ZynHandle ZynSigIndex_Build(ZynHandle db)
{
    // A closed database walks as an empty one; its index would be empty
    // without saying why.
    const auto* rec = static_cast<const ZynSigDB*>(ZynPoolPointer(db));
    if (!rec || rec->mode == kZynSigDBClosed) {
        ZynSetError(kZynErrorNotOpen);
        return 0;
    }
    const ZynHandle handle = ZynPoolAlloc(sizeof(ZynSigIndex));
    if (handle == 0)
        return 0;
    auto* index = static_cast<ZynSigIndex*>(ZynPoolPointer(handle));
    *index = {};
    index->database = db;
    RecordBuffer buffer;

    // 1. Count the anchors and the records without anchors of each type.
    uint32_t anchors[kZynScanTypes] = {};
    // Records without anchors, counted apart because they go into a list and not into a table.
    uint32_t bare[kZynScanTypes] = {};
    bool ok = ForEachRecordType(db, buffer, [&](uint32_t, const RecordFacts& facts, uint32_t type) {
        if (facts.anchorCount > 0)
            anchors[type] += facts.anchorCount;
        else
            ++bare[type];
    });

    // 2. The tables and lists, empty.
    for (uint32_t type = 0; ok && type < kZynScanTypes; ++type) {
        if (anchors[type] > 0) {
            const uint32_t size = ZynSigIndex_TableSize(anchors[type]);
            // Computed in 64 bits so that 4 * (size + 1) cannot wrap and yield a block too small
            // for its table; a size too large takes the same path as a failed allocation.
            index->table[type] = static_cast<uint64_t>(size) + 1 <= 0xFFFFFFFFu / 4 ? ZynPoolAlloc(4 * (size + 1)) : 0;
            if (index->table[type] == 0) {
                ok = false;
                break;
            }
            uint32_t* words = Words(index->table[type]);
            words[0] = size;
            // Zeroed at once, because Fail may run before the buckets exist and ZynSigIndex_Free
            // takes a nonzero slot for a handle.
            for (uint32_t i = 0; i < size; ++i)
                words[1 + i] = 0;
        }
        if (bare[type] > 0) {
            // One count word and two words for each record: 3 records take 4 + 24 = 28 bytes.
            index->list[type] = ZynPoolAlloc(4 + 8 * bare[type]);
            if (index->list[type] == 0) {
                ok = false;
                break;
            }
            Words(index->list[type])[0] = 0;
        }
    }
    if (!ok) {
        buffer.release();
        return Fail(handle);
    }

    // 3. Size the buckets (their slots count for now) and fill the lists.
    ok = ForEachRecordType(db, buffer, [&](uint32_t number, const RecordFacts& facts, uint32_t type) {
        if (facts.anchorCount == 0) {
            // The count word doubles as the write position: with 2 pairs present, the third goes
            // to words 5 and 6.
            uint32_t* list = Words(index->list[type]);
            list[1 + 2 * list[0]] = number;
            list[2 + 2 * list[0]] = 0;
            ++list[0];
            return;
        }
        uint32_t* table = Words(index->table[type]);
        for (uint32_t i = 0; i < facts.anchorCount; ++i)
            ++table[1 + facts.keys[i] % table[0]];
    });
    if (!ok) {
        buffer.release();
        // A walk that broke off leaves counts in the slots, and freeing the index would hand them
        // to the pool as handles.
        ClearBucketSlots(index, 0, 0);
        return Fail(handle);
    }
    for (uint32_t type = 0; type < kZynScanTypes; ++type) {
        uint32_t* table = Words(index->table[type]);
        for (uint32_t i = 0; table && i < table[0]; ++i) {
            // The slot changes its meaning here, from the number of pairs to the handle of a
            // bucket with room for that many. An empty slot stays 0 and costs no block.
            const uint32_t count = table[1 + i];
            const ZynHandle bucket = count == 0 ? 0 : ZynPoolAlloc(4 + 8 * count);
            if (count != 0 && bucket == 0) {
                // Slots before i hold handles and are kept for freeing; slot i and those behind
                // it, in this table and the later ones, still hold counts.
                ClearBucketSlots(index, type, i);
                buffer.release();
                return Fail(handle);
            }
            if (bucket != 0)
                Words(bucket)[0] = 0;
            table[1 + i] = bucket;
        }
    }

    // 4. Fill the buckets.
    ok = ForEachRecordType(db, buffer, [&](uint32_t number, const RecordFacts& facts, uint32_t type) {
        uint32_t* table = Words(index->table[type]);
        for (uint32_t i = 0; i < facts.anchorCount; ++i) {
            // The bucket must exist, because the sizing walk counted this same key in this same
            // slot. Different keys can share a bucket, so the whole key is stored beside the
            // record number.
            uint32_t* bucket = Words(table[1 + facts.keys[i] % table[0]]);
            bucket[1 + 2 * bucket[0]] = number;
            bucket[2 + 2 * bucket[0]] = facts.keys[i];
            ++bucket[0];
        }
    });
    buffer.release();
    // No clearing is needed on failure here: by now each nonzero slot is a real handle.
    return ok ? handle : Fail(handle);
}

// Frees the buckets before their table, since the table is the only place their handles are kept.
// It also copes with a half-built index, where unused slots are 0.
void ZynSigIndex_Free(ZynHandle handle)
{
    auto* index = static_cast<ZynSigIndex*>(ZynPoolPointer(handle));
    if (!index)
        return;
    for (uint32_t type = 0; type < kZynScanTypes; ++type) {
        if (uint32_t* table = Words(index->table[type])) {
            for (uint32_t i = 0; i < table[0]; ++i) {
                if (table[1 + i] != 0)
                    ZynPoolFree(table[1 + i]);
            }
            ZynPoolFree(index->table[type]);
        }
        if (index->list[type] != 0)
            ZynPoolFree(index->list[type]);
    }
    ZynPoolFree(handle);
}

// ---- prefilter ----------------------------------------------------------

namespace {

// One scan type's part of the index, with its buckets' addresses in this
// process.
struct PrefilterEntry {
    uint32_t size;
    const uint32_t** buckets;
    const uint32_t* list;
};

}  // namespace

// The state of one scan. Candidates lie in blocks of 64 numbers that are filled in order, so each
// block but the last is full. atList and atPosition mark the next candidate to hand out, and the
// index and the addresses in own and common are borrowed.
struct ZynPrefilter {
    ZynSigIndex* index;
    PrefilterEntry own;
    PrefilterEntry common;
    uint32_t* lists[kZynCandidateLists];
    uint32_t listCount;
    uint32_t lastListCount;  // numbers in the last list
    uint32_t atList;
    uint32_t atPosition;
    bool bareToAdd;
    uint32_t window;
    uint32_t windowBytes;
    RecordBuffer record;
};

namespace {

// Resolves the bucket handles once, so that a lookup per scanned byte needs no pool call. A type
// without a table keeps size 0, which Look tests before it divides by the size.
bool MakeEntry(ZynSigIndex* index, uint32_t type, PrefilterEntry* entry)
{
    *entry = {0, nullptr, Words(index->list[type])};
    const uint32_t* table = Words(index->table[type]);
    if (!table)
        return true;
    entry->buckets = static_cast<const uint32_t**>(ZynAlloc(static_cast<uint32_t>(sizeof(uint32_t*)) * table[0]));
    if (!entry->buckets)
        return false;
    entry->size = table[0];
    for (uint32_t i = 0; i < table[0]; ++i)
        entry->buckets[i] = Words(table[1 + i]);
    return true;
}

// A linear search over at most 32 * 64 = 2048 numbers. It keeps a record from being run twice when
// several of its anchors occur, or when it is filed under both types.
bool Contains(const ZynPrefilter* p, uint32_t number)
{
    for (uint32_t list = 0; list < p->listCount; ++list) {
        const uint32_t count = list + 1 == p->listCount ? p->lastListCount : kZynCandidatesPerList;
        for (uint32_t i = 0; i < count; ++i) {
            if (p->lists[list][i] == number)
                return true;
        }
    }
    return false;
}

// A number already present succeeds without using room. Blocks are allocated on demand, at the
// 1st, 65th and 129th candidate and so on; the 2049th distinct one is refused.
bool AddCandidate(ZynPrefilter* p, uint32_t number)
{
    if (Contains(p, number))
        return true;
    if (p->listCount == 0 || p->lastListCount == kZynCandidatesPerList) {
        if (p->listCount == kZynCandidateLists) {
            ZynSetError(kZynErrorTooManyCandidates);
            return false;
        }
        auto* list = static_cast<uint32_t*>(ZynAlloc(4 * kZynCandidatesPerList));
        if (!list)
            return false;
        p->lists[p->listCount++] = list;
        p->lastListCount = 0;
    }
    p->lists[p->listCount - 1][p->lastListCount++] = number;
    return true;
}

bool Look(ZynPrefilter* p, const PrefilterEntry& entry, uint32_t key)
{
    if (entry.size == 0)
        return true;
    const uint32_t* bucket = entry.buckets[key % entry.size];
    for (uint32_t i = 0; bucket && i < bucket[0]; ++i) {
        // The key is compared in full because a bucket also holds others: with 7 buckets, keys 3
        // and 10 share bucket 3.
        if (bucket[2 + 2 * i] == key && !AddCandidate(p, bucket[1 + 2 * i]))
            return false;
    }
    return true;
}

bool AddBare(ZynPrefilter* p, const uint32_t* list)
{
    for (uint32_t i = 0; list && i < list[0]; ++i) {
        if (!AddCandidate(p, list[1 + 2 * i]))
            return false;
    }
    return true;
}

}  // namespace

ZynPrefilter* ZynPrefilter_New(ZynHandle indexHandle, uint32_t scanType)
{
    auto* index = static_cast<ZynSigIndex*>(ZynPoolPointer(indexHandle));
    if (!index) {
        ZynSetError(kZynErrorNullArgument);
        return nullptr;
    }
    if (scanType >= kZynScanTypes) {
        ZynSetError(kZynErrorScanType);
        return nullptr;
    }
    auto* p = static_cast<ZynPrefilter*>(ZynAlloc(sizeof(ZynPrefilter)));
    if (!p)
        return nullptr;
    *p = {};
    p->index = index;
    p->bareToAdd = true;
    if (!MakeEntry(index, scanType, &p->own) || !MakeEntry(index, kZynTypeCommon, &p->common)) {
        // Deleting works on a half-made prefilter because it was zeroed first. The error is set
        // afterwards, so it is the one the caller finds.
        ZynPrefilter_Delete(p);
        ZynSetError(kZynErrorNoMemory);
        return nullptr;
    }
    return p;
}

void ZynPrefilter_Delete(ZynPrefilter* p)
{
    if (!p)
        return;
    for (uint32_t list = 0; list < p->listCount; ++list)
        ZynFree(p->lists[list]);
    p->record.release();
    ZynFree(p->own.buckets);
    ZynFree(p->common.buckets);
    ZynFree(p);
}

// The window survives between calls, so an anchor split over two pieces is still found. A refused
// candidate stops the feed in the middle of the piece.
int ZynPrefilter_Feed(ZynPrefilter* p, const uint8_t* bytes, uint32_t count)
{
    if (!p || (!bytes && count > 0)) {
        ZynSetError(kZynErrorNullArgument);
        return -1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // The newest byte enters at the top and the oldest drops out at the bottom: after a, b, c,
        // d the window is 0x64636261, the key of "abcd". No lookup is made before four bytes have
        // come in.
        p->window = p->window >> 8 | static_cast<uint32_t>(Fold(bytes[i])) << 24;
        if (p->windowBytes < 4)
            ++p->windowBytes;
        if (p->windowBytes == 4 && (!Look(p, p->own, p->window) || !Look(p, p->common, p->window)))
            return -1;
    }
    return 0;
}

int ZynPrefilter_First(ZynPrefilter* p, const uint8_t** record, uint32_t* length, uint32_t* number)
{
    if (!p)
        return 0;
    if (p->bareToAdd) {
        // Cleared so that the records without anchors are added only by the first call; later
        // calls just go back to the first candidate.
        p->bareToAdd = false;
        if (!AddBare(p, p->own.list) || !AddBare(p, p->common.list))
            return 0;
    }
    p->atList = 0;
    p->atPosition = 0;
    return ZynPrefilter_Next(p, record, length, number);
}

// Moves the database's current record, so a caller walking the same database loses its place.
int ZynPrefilter_Next(ZynPrefilter* p, const uint8_t** record, uint32_t* length, uint32_t* number)
{
    if (!p || p->atList >= p->listCount)
        return 0;
    const uint32_t inList = p->atList + 1 == p->listCount ? p->lastListCount : kZynCandidatesPerList;
    if (p->atPosition >= inList)
        return 0;
    const uint32_t candidate = p->lists[p->atList][p->atPosition];
    // Advanced before the record is read, so a candidate that cannot be read is passed over by the
    // following call. Leaving a full last block makes atList equal to listCount, which ends the
    // walk.
    if (++p->atPosition == kZynCandidatesPerList) {
        ++p->atList;
        p->atPosition = 0;
    }
    const ZynHandle db = p->index->database;
    uint32_t size = 0;
    if (ZynSigDB_Select(db, candidate) != 0 || !p->record.readCurrent(db, &size))
        return 0;
    *record = p->record.bytes;
    *length = size;
    *number = candidate;
    return 1;
}
