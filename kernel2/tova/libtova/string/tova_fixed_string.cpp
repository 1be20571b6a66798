// Fixed strings: the bucket table, look-up, creation and release.
#include "tova/libtova/string/tova_fixed_string.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/string/tova_clib_format.h"
#include "tova/libtova/string/tova_memory_neighbour.h"

namespace tova2 {

namespace {

// Interns texts in a hash table of singly linked chains. Creation from a text walks the text's
// bucket first: a match only gains a reference, otherwise a new block is allocated and linked in
// where the walk ended. References are dropped through TFixedString_ChangeRefCount, which at zero
// hands the string to Release to be unlinked and freed. Chains are linked by handle, so a block's
// address is used only between its lock and unlock. Nothing here guards gBuckets or the counts, so
// all callers have to run on one thread.
constexpr int32_t kBuckets = 256;
// Static storage starts out as zeros, which the walks read as empty chains.
TFixedString gBuckets[kBuckets];

TFixedStringBlock* Lock(TFixedString fixed)
{
    return static_cast<TFixedStringBlock*>(tova_std_handle_lock(fixed));
}

// The mask also brings a negative hash into 0 to 255: -1 gives bucket 255, 0x1234 gives 0x34.
int32_t BucketOf(const char* text, int32_t length) { return tova_ss_hashcode(text, length) & (kBuckets - 1); }

// Walks a bucket to where a text of `length` bytes belongs: the last entry not
// longer (nil when it goes first). With `text`, an entry of equal bytes is
// the answer and the walk stops there.
TFixedString Walk(int32_t bucket, const char* text, int32_t length, TFixedString* out_before)
{
    // With lengths 3, 5, 5, 8 in the chain and no match, a text of 5 goes behind the second 5 and
    // a text of 2 goes first. On a match *out_before is left as it was.
    TFixedString before = tova_handle_nil;
    for (TFixedString at = gBuckets[bucket]; at;) {
        const TFixedStringBlock* block = Lock(at);
        if (block->fLength > length) {
            tova_std_handle_unlock(at);
            break;
        }
        const bool equal = text && block->fLength == length && tova_mem_compare(block->fText, text, length) == 0;
        // Read while the block is still locked, since the step to the next entry comes after the
        // unlock.
        const TFixedString next = block->fNext;
        tova_std_handle_unlock(at);
        if (equal)
            return at;
        before = at;
        at = next;
    }
    *out_before = before;
    return tova_handle_nil;
}

void SetNext(TFixedString fixed, TFixedString next)
{
    Lock(fixed)->fNext = next;
    tova_std_handle_unlock(fixed);
}

// Reads the handle at offset 0 of the block, so fNext has to stay the first field of
// TFixedStringBlock.
TFixedString NextOf(TFixedString fixed) { return tova_std_handle_peek_handle(fixed, 0); }

bool Names(uint32_t word, uint32_t id)
{
    // Compares each of the four bytes; an id of 0 therefore counts as named as long as one byte is
    // still zero.
    for (int32_t shift = 0; shift < 32; shift += 8)
        if (((word >> shift) & 0xFF) == id)
            return true;
    return false;
}

// A new holder: its category goes into the block's word unless named there.
void TakeReference(TFixedString fixed)
{
    const uint32_t id = gTova_MemoryFromStack & 0xFF;
    const uint32_t word = tova_std_handle_get_from(fixed);
    if (!Names(word, id))
        tova_std_handle_set_from(fixed, word << 8 | id);
    // The shift pushes the oldest category out at the top: 0x01020304 with id 5 becomes
    // 0x02030405.
    ++Lock(fixed)->fRefCount;
    tova_std_handle_unlock(fixed);
}

void Release(TFixedString fixed)
{
    const TFixedStringBlock* block = Lock(fixed);
    // The bucket comes from the text, so it has to be worked out before the block is freed.
    const int32_t bucket = BucketOf(block->fText, block->fLength);
    tova_std_handle_unlock(fixed);
    TFixedString before = tova_handle_nil;
    TFixedString at = gBuckets[bucket];
    // Searches by handle, not by bytes: strings made from a nil text are not shared, so a chain
    // can hold several entries of equal bytes.
    while (at && at != fixed) {
        before = at;
        at = NextOf(at);
    }
    if (!at) {
        TOVA_ASSERT(tova_false);
        return;
    }
    const TFixedString next = NextOf(fixed);
    if (before)
        SetNext(before, next);
    else
        gBuckets[bucket] = next;
    tova_std_handle_free(fixed);
}

}  // namespace

TFixedString FixedString_NewSS(const char* text, int32_t length)
{
    if (length < 0)
        length = 0;
    TFixedString before = tova_handle_nil;
    if (text) {
        // When nothing matches, `before` keeps the insertion point for the linking below; nothing
        // in between changes the chain.
        const TFixedString shared = Walk(BucketOf(text, length), text, length, &before);
        if (shared) {
            TakeReference(shared);
            return shared;
        }
    }
    tova_memory_push_from(TOVA_MEMFROM_TFIXEDSTRING);
    const TFixedString fixed = tova_std_handle_alloc(length + TOVA_FIXED_STRING_HEADER + 1);
    tova_memory_pop_from();
    if (!fixed)
        return tova_handle_nil;
    TFixedStringBlock* block = Lock(fixed);
    block->fLength = length;
    block->fRefCount = 1;
    if (text)
        tova_mem_copy(block->fText, text, length);
    else
        tova_mem_fill(block->fText, 0, length);
    block->fText[length] = 0;
    const int32_t bucket = BucketOf(block->fText, length);
    // No look-up was made for a nil text, so the place is found now; without a text to compare,
    // the walk passes all entries of the same length.
    if (!text)
        Walk(bucket, nullptr, length, &before);
    if (before) {
        // The new entry takes over its successor before the predecessor is pointed at it,
        // otherwise the rest of the chain would be lost.
        block->fNext = NextOf(before);
        tova_std_handle_unlock(fixed);
        SetNext(before, fixed);
    } else {
        block->fNext = gBuckets[bucket];
        tova_std_handle_unlock(fixed);
        gBuckets[bucket] = fixed;
    }
    return fixed;
}

TFixedString FixedString_NewCS(const char* text) { return FixedString_NewSS(text, tova_strlen(text)); }

TFixedString FixedString_NewTS(tova_vhandle string)
{
    // The source stays locked until its bytes have been looked up or copied.
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(string));
    const TFixedString fixed = FixedString_NewSS(text, tova_strlen(text));
    tova_std_vhandle_unlock(string);
    return fixed;
}

TFixedString FixedString_NewFS(TFixedString fixed)
{
    TakeReference(fixed);
    return fixed;
}

int32_t FixedString_NewLowerHeadSS(const char* text, int32_t length, int32_t n, TFixedString* out)
{
    *out = tova_handle_nil;
    if (length < 0)
        length = 0;
    // Clamped to the text: for length 10, n of 4 gives 4, 20 gives 10 and -1 gives 0.
    const int32_t head = n < 0 ? 0 : n > length ? length : n;
    // Look-up needs the final bytes in one piece, hence the work copy. An empty text still asks
    // for one byte.
    char* lowered = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (!lowered)
        return TOVA_E_NOMEM;
    tova_format_case(lowered, text, head, tova_true);
    tova_format_bytes(lowered + head, text + head, length - head);
    *out = FixedString_NewSS(lowered, length);
    tova_std_memory_free(lowered);
    return *out ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TFixedString_ChangeRefCount(TFixedString fixed, int32_t delta)
{
    TFixedStringBlock* block = Lock(fixed);
    const int32_t in_count = block->fRefCount += delta;
    // Unlocked before Release, which locks the block again and may free it. The count is returned
    // from a local because the block may be gone by then; after 0 the caller's handle is dead.
    tova_std_handle_unlock(fixed);
    if (in_count <= 0) {
        TOVA_ASSERT(in_count == 0);
        Release(fixed);
    }
    return in_count;
}

int32_t TFixedString_Delete(TFixedString fixed) { return TFixedString_ChangeRefCount(fixed, -1); }

int32_t TFixedString_Length(TFixedString fixed)
{
    const int32_t length = Lock(fixed)->fLength;
    tova_std_handle_unlock(fixed);
    return length;
}

int32_t TFixedString_HashCode(TFixedString fixed)
{
    const TFixedStringBlock* block = Lock(fixed);
    const int32_t hash = tova_ss_hashcode(block->fText, block->fLength);
    tova_std_handle_unlock(fixed);
    return hash;
}

tova_bool TFixedString_EqualsSS(TFixedString fixed, const char* text, int32_t length)
{
    const TFixedStringBlock* block = Lock(fixed);
    const tova_bool equal = tova_ss_equal_ss(block->fText, block->fLength, text, length);
    tova_std_handle_unlock(fixed);
    return equal;
}

tova_bool TFixedString_IEqualsSS(TFixedString fixed, const char* text, int32_t length)
{
    const TFixedStringBlock* block = Lock(fixed);
    const tova_bool equal = tova_ss_iequal_ss(block->fText, block->fLength, text, length);
    tova_std_handle_unlock(fixed);
    return equal;
}

int32_t tova_format_fixed_string(char* buffer, TFixedString fixed)
{
    const TFixedStringBlock* block = Lock(fixed);
    const int32_t n = tova_format_bytes(buffer, block->fText, block->fLength);
    tova_std_handle_unlock(fixed);
    return n;
}

}  // namespace tova2
