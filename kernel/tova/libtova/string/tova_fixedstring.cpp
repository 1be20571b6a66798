// Fixed strings: the interning table, reference counts and the debug dump.
#include "tova/libtova/string/tova_fixedstring.h"

#include <cstdlib>

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/string/tova_string_case.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory_debug.h"

namespace {

constexpr int32_t kBuckets = 256;
constexpr int32_t kBlockOverhead = TOVA_FIXEDSTRING_TEXT + 1;  // header and NUL

// One handle per bucket, each chain ordered by ascending text length.
tova_handle gFixedStringTable[kBuckets];

inline int32_t BucketOf(int32_t hash) { return hash & 0xFF; }

// A fixed string's block for the lifetime of a scope.
class TLockedFixed {
public:
    explicit TLockedFixed(TFixedString fixed) : fLocked(fixed) {}
    bool Ok() const { return fLocked.get() != nullptr; }
    TFixedStringHeader* Header() const { return reinterpret_cast<TFixedStringHeader*>(fLocked.get()); }
    char* Text() const { return fLocked.get() + TOVA_FIXEDSTRING_TEXT; }

private:
    TovaLocked<char, TFixedString> fLocked;
};

// A bucket walk locks every entry it passes: one hold of the memory mutex
// covers the walk, and the entries are locked inside it.
class TChainWalk {
public:
    TChainWalk() { tova_std_memory_hold(); }
    ~TChainWalk() { tova_std_memory_unhold(); }
    TChainWalk(const TChainWalk&) = delete;
    TChainWalk& operator=(const TChainWalk&) = delete;
};

class TWalkedFixed {
public:
    explicit TWalkedFixed(TFixedString fixed)
        : fFixed(fixed), fBlock(static_cast<char*>(tova_std_handle_lock_held(fixed)))
    {
    }
    ~TWalkedFixed() { tova_std_handle_unlock_held(fFixed); }
    TWalkedFixed(const TWalkedFixed&) = delete;
    TWalkedFixed& operator=(const TWalkedFixed&) = delete;
    bool Ok() const { return fBlock != nullptr; }
    TFixedStringHeader* Header() const { return reinterpret_cast<TFixedStringHeader*>(fBlock); }
    char* Text() const { return fBlock + TOVA_FIXEDSTRING_TEXT; }

private:
    TFixedString fFixed;
    char* fBlock;
};

// The simulator's own index over the table, kept in the host's memory (the
// handset's tank holds only the strings and the bucket heads): the strings of
// each full hash with the string before each in its chain, and per bucket and
// length the last string of that length. A look-up of a new text and a
// release then walk no chain, which over thousands of strings is a walk of
// dozens of locks each. The chains stay exactly as without it. It is off,
// and the chains walked, until FixedString_Initialize empties the table, and
// again from the first index that cannot grow or entry that disagrees with a
// block.
struct TNameEntry {
    uint32_t fId;  // 0: empty
    int32_t fHash;
    int32_t fLength;
    uint32_t fPrev;  // the string before it in its chain; 0 at the head
    bool Used() const { return fId != 0; }
    uint32_t Home() const { return Mix(uint32_t(fHash)); }
    static uint32_t Mix(uint32_t x)
    {
        x = (x ^ (x >> 16)) * 0x45D9F3Bu;
        return x ^ (x >> 16);
    }
};

struct TRunEntry {
    uint32_t fTail;  // 0: empty
    int32_t fBucket;
    int32_t fLength;
    int32_t fCount;
    bool Used() const { return fTail != 0; }
    uint32_t Home() const { return HomeOf(fBucket, fLength); }
    static uint32_t HomeOf(int32_t bucket, int32_t length)
    {
        return TNameEntry::Mix(uint32_t(bucket) * 2654435761u ^ uint32_t(length) * 2246822519u);
    }
};

// An open-addressed table, at most half full, whose removals move the later
// entries of a run back so that no search stops early at a hole.
template <typename Entry>
class TOpenTable {
public:
    void Drop()
    {
        std::free(fSlots);
        fSlots = nullptr;
        fMask = 0;
        fCount = 0;
    }
    // The first entry from `home` on that `match` accepts, or nullptr.
    template <typename Match>
    Entry* Find(uint32_t home, Match match) const
    {
        if (!fSlots)
            return nullptr;
        for (uint32_t i = home & fMask;; i = (i + 1) & fMask) {
            Entry& slot = fSlots[i];
            if (!slot.Used())
                return nullptr;
            if (match(slot))
                return &slot;
        }
    }
    bool Add(const Entry& entry)
    {
        if (2 * (fCount + 1) > (fSlots ? fMask + 1 : 0) && !Grow())
            return false;
        Place(entry);
        return true;
    }
    void Remove(Entry* found)
    {
        uint32_t hole = uint32_t(found - fSlots);
        for (uint32_t j = (hole + 1) & fMask; fSlots[j].Used(); j = (j + 1) & fMask) {
            const uint32_t home = fSlots[j].Home() & fMask;
            const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (!between) {
                fSlots[hole] = fSlots[j];
                hole = j;
            }
        }
        fSlots[hole] = Entry{};
        --fCount;
    }

private:
    void Place(const Entry& entry)
    {
        uint32_t i = entry.Home() & fMask;
        while (fSlots[i].Used())
            i = (i + 1) & fMask;
        fSlots[i] = entry;
        ++fCount;
    }
    bool Grow()
    {
        const uint32_t slots = fSlots ? fMask + 1 : 0;
        const uint32_t grown = slots ? 2 * slots : 512;
        auto* fresh = static_cast<Entry*>(std::calloc(grown, sizeof(Entry)));
        if (!fresh)
            return false;
        Entry* old = fSlots;
        fSlots = fresh;
        fMask = grown - 1;
        fCount = 0;
        for (uint32_t i = 0; i < slots; ++i)
            if (old[i].Used())
                Place(old[i]);
        std::free(old);
        return true;
    }

    Entry* fSlots = nullptr;
    uint32_t fMask = 0;
    uint32_t fCount = 0;
};

struct TIndex {
    bool fOn = false;
    TOpenTable<TNameEntry> fNames;
    TOpenTable<TRunEntry> fRuns;

    void Off()
    {
        fOn = false;
        fNames.Drop();
        fRuns.Drop();
    }
    TNameEntry* Name(uint32_t id, int32_t hash)
    {
        return fNames.Find(TNameEntry::Mix(uint32_t(hash)), [id](const TNameEntry& e) { return e.fId == id; });
    }
    TRunEntry* Run(int32_t bucket, int32_t length)
    {
        return fRuns.Find(TRunEntry::HomeOf(bucket, length),
                          [bucket, length](const TRunEntry& e) { return e.fBucket == bucket && e.fLength == length; });
    }
};
TIndex gIndex;

bool SameText(const char* stored, const char* text, int32_t length, bool lower)
{
    if (!text) {
        for (int32_t i = 0; i < length; ++i)
            if (stored[i] != 0)
                return false;
        return true;
    }
    if (!lower)
        return tova_memcmp(stored, text, length) == 0;
    // FixedString_IsLowerEqual: the lower-case form of each text byte is the stored byte.
    for (int32_t i = 0; i < length; ++i)
        if (tova_tolower_table[static_cast<uint8_t>(text[i])] != static_cast<uint8_t>(stored[i]))
            return false;
    return true;
}

bool SameLowerText(const char* a, const char* b, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (tova_tolower_table[static_cast<uint8_t>(a[i])] != tova_tolower_table[static_cast<uint8_t>(b[i])])
            return false;
    return true;
}

// A new holder's category joins the block's category word, so that the
// memory map names the last four kinds of holders of a shared text. The
// caller holds the block locked already.
template <typename Locked>
void NoteHolder(const Locked& block)
{
    char* address = reinterpret_cast<char*>(block.Header());
    const uint32_t word = tova_std_memory_debug_from(address);
    // A holder of a kind the word names already (the usual case) changes nothing.
    const uint32_t extended = FixedString_ExtendFrom(word, gTova_MemoryFrom);
    if (extended != word)
        tova_std_memory_debug_set_from(address, extended);
}


// The chain's own look-up: the string of that text, or nil with *last the
// string a new one goes after (nil: the bucket's head).
TFixedString Walk(TFixedString head, const char* text, int32_t length, bool lower, int32_t h, TFixedString* last)
{
    for (TFixedString cur = head; cur;) {
        TWalkedFixed block(cur);
        if (!block.Ok())
            break;
        const TFixedStringHeader* header = block.Header();
        if (header->fLength > length)
            break;
        if (header->fHash == h && header->fLength == length && SameText(block.Text(), text, length, lower))
            return cur;
        *last = cur;
        cur = header->fNext;
    }
    return tova_handle_nil;
}

// Past this length a new length's place is found by walking its chain; up
// to it, by asking the index for each shorter length, which costs no lock.
constexpr int32_t kLongestLengthLookedUp = 64;

// The same answer from the index. A string of a length its bucket does not
// hold yet goes after the last of the longest shorter length there.
TFixedString IndexFind(TFixedString head, const char* text, int32_t length, bool lower, int32_t h, TFixedString* last)
{
    bool agrees = true;
    const TNameEntry* entry = gIndex.fNames.Find(TNameEntry::Mix(uint32_t(h)), [&](const TNameEntry& e) {
        if (e.fHash != h || e.fLength != length)
            return false;
        TWalkedFixed block(TFixedString{e.fId});
        agrees = block.Ok() && block.Header()->fHash == h && block.Header()->fLength == length;
        return !agrees || SameText(block.Text(), text, length, lower);
    });
    if (!agrees) {
        gIndex.Off();
        return Walk(head, text, length, lower, h, last);
    }
    if (entry)
        return TFixedString{entry->fId};
    const TRunEntry* run = gIndex.Run(BucketOf(h), length);
    if (!run && length > kLongestLengthLookedUp)
        return Walk(head, text, length, lower, h, last);
    // Names made and released one after another (a script's array indices)
    // keep meeting a length their bucket holds none of: walking the chain
    // each time cost a lock of every shorter string in it.
    for (int32_t shorter = length - 1; !run && shorter >= 0; --shorter)
        run = gIndex.Run(BucketOf(h), shorter);
    *last = run ? TFixedString{run->fTail} : tova_handle_nil;
    return tova_handle_nil;
}

int32_t HashOf(TFixedString fixed)
{
    TWalkedFixed block(fixed);
    return block.Ok() ? block.Header()->fHash : 0;
}

// A new string linked after `last` (nil: at the head), before `next`.
void IndexAdd(TFixedString fixed, int32_t hash, int32_t length, TFixedString last, TFixedString next)
{
    TChainWalk walk;
    if (!gIndex.fNames.Add(TNameEntry{fixed.fId, hash, length, last.fId}))
        return gIndex.Off();
    if (next) {
        TNameEntry* after = gIndex.Name(next.fId, HashOf(next));
        if (!after)
            return gIndex.Off();
        after->fPrev = fixed.fId;
    }
    // It goes after every string of its length: the run's new last.
    if (TRunEntry* run = gIndex.Run(BucketOf(hash), length)) {
        run->fTail = fixed.fId;
        ++run->fCount;
    } else if (!gIndex.fRuns.Add(TRunEntry{fixed.fId, BucketOf(hash), length, 1})) {
        gIndex.Off();
    }
}

// Unlinks a released string by the index; false (the index off) when the
// index is off, does not know it or disagrees with the chain.
bool IndexUnlink(TFixedString fixed, int32_t hash, int32_t length, TFixedString next, tova_handle* link)
{
    if (!gIndex.fOn)
        return false;
    TChainWalk walk;
    TNameEntry* entry = gIndex.Name(fixed.fId, hash);
    if (!entry)
        return gIndex.Off(), false;
    const TFixedString prev{entry->fPrev};
    if (!prev) {
        if (!(*link == fixed))
            return gIndex.Off(), false;
        *link = next;
    } else {
        TWalkedFixed block(prev);
        if (!block.Ok() || !(block.Header()->fNext == fixed))
            return gIndex.Off(), false;
        block.Header()->fNext = next;
    }
    gIndex.fNames.Remove(entry);
    TNameEntry* after = next ? gIndex.Name(next.fId, HashOf(next)) : nullptr;
    if (after)
        after->fPrev = prev.fId;
    TRunEntry* run = gIndex.Run(BucketOf(hash), length);
    if ((next && !after) || !run) {
        gIndex.Off();
    } else if (--run->fCount == 0) {
        gIndex.fRuns.Remove(run);
    } else if (run->fTail == fixed.fId) {
        run->fTail = prev.fId;
    }
    return true;
}

// Unlinks a released string by walking its chain from the head; false when
// it is not there.
bool WalkUnlink(TFixedString fixed, TFixedString next, tova_handle* link)
{
    if (*link == fixed) {
        *link = next;
        return true;
    }
    TChainWalk walk;
    for (TFixedString cur = *link; cur;) {
        TWalkedFixed block(cur);
        if (block.Header()->fNext == fixed) {
            block.Header()->fNext = next;
            return true;
        }
        cur = block.Header()->fNext;
    }
    // Not in its chain: freeing it would leave whoever links it dangling.
    TOVA_ASSERT(tova_false);
    return false;
}
// The fixed string's text against `text` by `equal`; a string that cannot be
// read equals nothing.
template <class Equal>
tova_bool TextEquals(TFixedString fixed, const char* text, int32_t length, Equal equal)
{
    TLockedFixed block(fixed);
    if (!block.Ok())
        return tova_false;
    return equal(block.Text(), block.Header()->fLength, text, length);
}

}  // namespace

uint32_t FixedString_ExtendFrom(uint32_t word, uint32_t id)
{
    id &= 0xFF;
    for (int32_t i = 0; i < 4; ++i)
        if (((word >> (8 * i)) & 0xFF) == id)
            return word;
    return (word << 8) | id;
}

void FixedString_Initialize()
{
    for (tova_handle& head : gFixedStringTable)
        head = tova_handle_nil;
    gIndex.Off();
    gIndex.fOn = true;
}

// The index lives outside the tank, in blocks of its own: the library's end
// lets them go, or a kernel unloaded at a handset switch would leave them
// behind for good. Strings made after it are found by their chains alone.
void FixedString_Finalize() { gIndex.Off(); }

tova_bool FixedString_IsIndexed() { return gIndex.fOn ? tova_true : tova_false; }

TFixedString FixedString_NewSSCase(const char* text, int32_t length, tova_bool lower)
{
    TOVA_ASSERT(length >= 0);
    if (length < 0 || length > INT32_MAX - kBlockOverhead)
        return tova_handle_nil;
    // A nil text stands for zero bytes, which hash to 0.
    const int32_t h = !text ? 0 : lower ? tova_ss_ihash(text, length) : tova_ss_hash(text, length);
    tova_handle* head = &gFixedStringTable[BucketOf(h)];

    TFixedString last = tova_handle_nil;
    {
        TChainWalk walk;
        const TFixedString found = gIndex.fOn ? IndexFind(*head, text, length, lower != 0, h, &last)
                                              : Walk(*head, text, length, lower != 0, h, &last);
        if (found) {
            TWalkedFixed block(found);
            NoteHolder(block);
            block.Header()->fRefCount += 1;
            return found;
        }
    }

    tova_memory_push_from(TOVA_MEMFROM_TFIXEDSTRING);
    const TFixedString fixed = tova_std_handle_alloc(length + kBlockOverhead);
    tova_memory_pop_from();
    if (!fixed)
        return tova_handle_nil;
    TFixedString next;
    {
        TLockedFixed block(fixed);
        TFixedStringHeader* header = block.Header();
        if (last) {
            TLockedFixed previous(last);
            header->fNext = previous.Header()->fNext;
            previous.Header()->fNext = fixed;
        } else {
            header->fNext = *head;
            *head = fixed;
        }
        next = header->fNext;
        header->fRefCount = 1;
        header->fLength = length;
        header->fHash = h;
        TovaString_CopyCase(block.Text(), text, length, lower != 0);
    }
    if (gIndex.fOn)
        IndexAdd(fixed, h, length, last, next);
    return fixed;
}

TFixedString FixedString_NewSS(const char* text, int32_t length)
{
    return FixedString_NewSSCase(text, length, tova_false);
}

TFixedString FixedString_NewCS(const char* text) { return FixedString_NewSS(text, text ? tova_strlen(text) : 0); }

TFixedString FixedString_NewTS(tova_vhandle string)
{
    TovaLocked<char, tova_vhandle> block(string);
    TOVA_ASSERT(block.get());
    if (!block.get())
        return tova_handle_nil;
    return FixedString_NewCS(block.get());
}

TFixedString FixedString_NewFS(TFixedString fixed)
{
    TLockedFixed block(fixed);
    TOVA_ASSERT(block.Ok());
    if (!block.Ok())
        return tova_handle_nil;
    NoteHolder(block);
    block.Header()->fRefCount += 1;
    return fixed;
}

int32_t TFixedString_AddRefCount(TFixedString fixed, int32_t amount)
{
    int32_t in_count;
    int32_t hash;
    int32_t length;
    TFixedString next;
    {
        TLockedFixed block(fixed);
        TOVA_ASSERT(block.Ok());
        if (!block.Ok())
            return 0;
        TFixedStringHeader* header = block.Header();
        header->fRefCount += amount;
        in_count = header->fRefCount;
        hash = header->fHash;
        length = header->fLength;
        next = header->fNext;
    }
    if (in_count > 0)
        return in_count;
    TOVA_ASSERT(in_count == 0);

    tova_handle* link = &gFixedStringTable[BucketOf(hash)];
    if (!IndexUnlink(fixed, hash, length, next, link) && !WalkUnlink(fixed, next, link))
        return in_count;
    tova_std_handle_free(fixed);
    return in_count;
}

int32_t TFixedString_Delete(TFixedString fixed) { return TFixedString_AddRefCount(fixed, -1); }

int32_t TFixedString_Length(TFixedString fixed) { return tova_std_handle_peek_int(fixed, 4); }

tova_bool TFixedString_IsEqualSS(TFixedString fixed, const char* text, int32_t length)
{
    return TextEquals(fixed, text, length, tova_ss_streq_ss);
}

tova_bool TFixedString_IsEqualTS(TFixedString fixed, tova_vhandle string)
{
    TovaLocked<char, tova_vhandle> text(string);
    if (!text.get())
        return tova_false;
    return TFixedString_IsEqualSS(fixed, text.get(), tova_strlen(text.get()));
}

tova_bool TFixedString_IsEqualNoCaseSS(TFixedString fixed, const char* text, int32_t length)
{
    return TextEquals(fixed, text, length, tova_ss_istreq_ss);
}

tova_bool TFixedString_IsEqualNoCaseFS(TFixedString a, TFixedString b)
{
    if (a == b)
        return tova_true;
    TLockedFixed blockA(a);
    TLockedFixed blockB(b);
    if (!blockA.Ok() || !blockB.Ok())
        return tova_false;
    const int32_t length = blockA.Header()->fLength;
    return length == blockB.Header()->fLength && SameLowerText(blockA.Text(), blockB.Text(), length);
}

tova_bool TFixedString_IsBlank(TFixedString fixed)
{
    TLockedFixed block(fixed);
    if (!block.Ok())
        return tova_true;
    const char* text = block.Text();
    int32_t length = block.Header()->fLength;
    tova_ss_trim(&text, &length);
    return length == 0;
}

void TFixedString_DebugPrint(TFixedString fixed, tova_bool newline)
{
    TLockedFixed block(fixed);
    if (!block.Ok())
        return;
    const TFixedStringHeader* header = block.Header();
    tovaDebugPrintfWPeer("[\"%s\";self=%08X;ref=%d;hash=%08X(%02X)]", block.Text(), static_cast<unsigned>(fixed.fId),
                         header->fRefCount, static_cast<unsigned>(header->fHash),
                         static_cast<unsigned>(BucketOf(header->fHash)));
    if (newline)
        tovaDebugPrintfPeer("%s", "");
}

void FixedString_DebugDump()
{
    tovaDebugPrintfPeer("*** FixedString List ***");
    int64_t share = 0;
    int64_t noshare = 0;
    for (int32_t bucket = 0; bucket < kBuckets; ++bucket) {
        int32_t entries = 0;
        for (TFixedString cur = gFixedStringTable[bucket]; cur;) {
            TFixedString next;
            {
                TLockedFixed block(cur);
                const TFixedStringHeader* header = block.Header();
                share += int64_t(header->fLength) + kBlockOverhead;
                noshare += int64_t(header->fRefCount) * (int64_t(header->fLength) + 1);
                next = header->fNext;
            }
            TFixedString_DebugPrint(cur, tova_false);
            ++entries;
            cur = next;
        }
        if (entries > 0)
            tovaDebugPrintfPeer("-----hash=%02X;entries=%d-----", static_cast<unsigned>(bucket), entries);
    }
    // With no strings at all both sums are 0: the saving is shown as 0%.
    const int64_t percent = noshare > 0 ? share * 100 / noshare : 0;
    tovaDebugPrintfPeer("[share/noshare=%d/%d (%d%%)]", static_cast<int>(share), static_cast<int>(noshare),
                        static_cast<int>(percent));
}
