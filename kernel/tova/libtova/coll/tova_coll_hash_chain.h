// The chain walks of an intrusive hash table, for every table record that
// keeps the same members: the bucket array at fBucketOffset from the record,
// fBucketCount and fMask, the 32-bit link word at fLinkOffset inside an
// entry's located record, and the caller's procedures (fKey, fEntryHash,
// fKeyHash, fEqual, fLocate, fUnlocate with their two contexts).
//
// Each located record is given back before the next one is located: the
// owner's records may move at any allocation, so no address is kept across a
// step of the walk.
#pragma once

#include <cstdint>

namespace tova_hash_chain {

template <typename Table>
uint32_t* Buckets(Table* self)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(self) + self->fBucketOffset);
}

template <typename Table>
int32_t BucketOf(const Table* self, uint32_t h)
{
    return self->fMask ? int32_t(h & uint32_t(self->fMask)) : int32_t(h % uint32_t(self->fBucketCount));
}

// The link word may sit at any offset of the owner's record: only its four
// bytes are read and written, never past them into the owner's next field.
template <typename Table>
uint32_t LinkOf(const Table* self, const void* located)
{
    const auto* p = static_cast<const uint8_t*>(located) + self->fLinkOffset;
    uint32_t next = 0;
    auto* q = reinterpret_cast<uint8_t*>(&next);
    for (int i = 0; i < 4; ++i)
        q[i] = p[i];
    return next;
}

template <typename Table>
void SetLink(const Table* self, void* located, uint32_t next)
{
    auto* p = static_cast<uint8_t*>(located) + self->fLinkOffset;
    const auto* q = reinterpret_cast<const uint8_t*>(&next);
    for (int i = 0; i < 4; ++i)
        p[i] = q[i];
}

// buckets - 1 for a power of two (the bucket is a mask of the hash), else 0
// (the bucket is the hash modulo the count).
inline int16_t MaskFor(int32_t buckets) { return (buckets & (buckets - 1)) == 0 ? int16_t(buckets - 1) : int16_t(0); }

// Fills the record for `buckets` buckets (1 to 32767) at `bucket_array` and
// empties them.
template <typename Table>
void Fill(Table* self, int32_t buckets, int32_t link_offset, void* locate_context, void* hash_context,
          decltype(Table::fKey) key, decltype(Table::fEntryHash) entry_hash, decltype(Table::fKeyHash) key_hash,
          decltype(Table::fEqual) equal, decltype(Table::fLocate) locate, decltype(Table::fUnlocate) unlocate,
          uint32_t* bucket_array)
{
    using Offset = decltype(Table::fBucketOffset);
    self->fBucketOffset = Offset(reinterpret_cast<uint8_t*>(bucket_array) - reinterpret_cast<uint8_t*>(self));
    self->fBucketCount = int16_t(buckets);
    self->fMask = MaskFor(buckets);
    self->fLinkOffset = int16_t(link_offset);
    self->fLocateContext = locate_context;
    self->fHashContext = hash_context;
    self->fKey = key;
    self->fEntryHash = entry_hash;
    self->fKeyHash = key_hash;
    self->fEqual = equal;
    self->fLocate = locate;
    self->fUnlocate = unlocate;
    for (int32_t b = 0; b < buckets; ++b)
        bucket_array[b] = 0;
}

// The entry whose key matches, or 0; the bucket of the key in any case.
template <typename Table>
uint32_t Find(Table* self, const void* in_key, int32_t* out_bucket)
{
    const uint32_t h = self->fKeyHash(in_key);
    const int32_t b = BucketOf(self, h);
    if (out_bucket)
        *out_bucket = b;
    for (uint32_t e = Buckets(self)[b]; e != 0;) {
        const void* located = self->fLocate(self->fLocateContext, e);
        const bool equal = self->fEqual(self->fHashContext, self->fKey(located), in_key, h);
        const uint32_t next = LinkOf(self, located);
        self->fUnlocate(self->fLocateContext, e);
        if (equal)
            return e;
        e = next;
    }
    return 0;
}

// Makes the entry (at its located record) the first of the bucket.
template <typename Table>
void LinkAt(Table* self, uint32_t in_entry, void* in_located, int32_t in_bucket)
{
    uint32_t* buckets = Buckets(self);
    SetLink(self, in_located, buckets[in_bucket]);
    buckets[in_bucket] = in_entry;
}

// Takes the entry out of its chain; false when it is not in the table.
template <typename Table>
bool Unlink(Table* self, uint32_t in_entry)
{
    const void* located = self->fLocate(self->fLocateContext, in_entry);
    const uint32_t h = self->fEntryHash(self->fHashContext, self->fKey(located));
    self->fUnlocate(self->fLocateContext, in_entry);
    uint32_t* head = &Buckets(self)[BucketOf(self, h)];
    uint32_t prev = 0;
    for (uint32_t e = *head; e != 0;) {
        const uint32_t next = LinkOf(self, self->fLocate(self->fLocateContext, e));
        self->fUnlocate(self->fLocateContext, e);
        if (e == in_entry) {
            if (prev) {
                SetLink(self, self->fLocate(self->fLocateContext, prev), next);
                self->fUnlocate(self->fLocateContext, prev);
            } else {
                *head = next;
            }
            return true;
        }
        prev = e;
        e = next;
    }
    return false;
}

}  // namespace tova_hash_chain
