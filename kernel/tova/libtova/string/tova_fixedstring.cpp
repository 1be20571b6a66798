// Fixed strings: the interning table, reference counts and the debug dump.
#include "tova/libtova/string/tova_fixedstring.h"

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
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
}

void FixedString_Finalize() {}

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
        for (TFixedString cur = *head; cur;) {
            TWalkedFixed block(cur);
            if (!block.Ok())
                break;
            const TFixedStringHeader* header = block.Header();
            if (header->fLength > length)
                break;
            if (header->fHash == h && header->fLength == length && SameText(block.Text(), text, length, lower != 0)) {
                NoteHolder(block);
                block.Header()->fRefCount += 1;
                return cur;
            }
            last = cur;
            cur = header->fNext;
        }
    }

    tova_memory_push_from(TOVA_MEMFROM_TFIXEDSTRING);
    const TFixedString fixed = tova_std_handle_alloc(length + kBlockOverhead);
    tova_memory_pop_from();
    if (!fixed)
        return tova_handle_nil;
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
        header->fRefCount = 1;
        header->fLength = length;
        header->fHash = h;
        char* stored = block.Text();
        if (!text)
            tova_memset(stored, 0, length);
        else if (lower)
            for (int32_t i = 0; i < length; ++i)
                stored[i] = static_cast<char>(tova_tolower_table[static_cast<uint8_t>(text[i])]);
        else
            tova_memcpy(stored, text, length);
        stored[length] = 0;
    }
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
        next = header->fNext;
    }
    if (in_count > 0)
        return in_count;
    TOVA_ASSERT(in_count == 0);

    tova_handle* link = &gFixedStringTable[BucketOf(hash)];
    if (*link == fixed) {
        *link = next;
    } else {
        TChainWalk walk;
        TFixedString cur = *link;
        while (cur) {
            TWalkedFixed block(cur);
            if (block.Header()->fNext == fixed) {
                block.Header()->fNext = next;
                break;
            }
            cur = block.Header()->fNext;
        }
        if (!cur) {
            // Not in its chain: freeing it would leave whoever links it dangling.
            TOVA_ASSERT(tova_false);
            return in_count;
        }
    }
    tova_std_handle_free(fixed);
    return in_count;
}

int32_t TFixedString_Delete(TFixedString fixed) { return TFixedString_AddRefCount(fixed, -1); }

int32_t TFixedString_Length(TFixedString fixed) { return tova_std_handle_peek_int(fixed, 4); }

tova_bool TFixedString_IsEqualSS(TFixedString fixed, const char* text, int32_t length)
{
    TLockedFixed block(fixed);
    if (!block.Ok())
        return tova_false;
    return tova_ss_streq_ss(block.Text(), block.Header()->fLength, text, length);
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
    TLockedFixed block(fixed);
    if (!block.Ok())
        return tova_false;
    return tova_ss_istreq_ss(block.Text(), block.Header()->fLength, text, length);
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
