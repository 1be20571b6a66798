// Fixed strings: interned, reference-counted texts shared by the whole kernel.
//
// Every creation looks the text up in one table of 256 buckets and, when an
// equal text is there, returns that handle with one more reference; only new
// texts allocate. The last release unlinks the string and frees it. The
// table and the counts are not locked: fixed strings belong to the kernel thread.
#pragma once

#include "tova/libtova/tank/tova_memory.h"

using TFixedString = tova_handle;

// The handle's block: the next string of the bucket, then the fields below,
// then from byte 16 the text and a NUL.
struct TFixedStringHeader {
    TFixedString fNext;
    int32_t fLength;
    int32_t fRefCount;
    int32_t fHash;  // the full hash; the bucket is its low byte
};
static_assert(sizeof(TFixedStringHeader) == 16, "the text starts at byte 16");
inline constexpr int32_t TOVA_FIXEDSTRING_TEXT = 16;

// Empties the table; the library start calls it once the tank is up.
void FixedString_Initialize();
// Nothing to release: strings still referenced go with the tank.
void FixedString_Finalize();
// Whether look-ups and releases go by the simulator's index of the table
// (from FixedString_Initialize on, until an index cannot grow or disagrees
// with a block); without it they walk the chains.
tova_bool FixedString_IsIndexed();

// nil when memory runs out (no reference is taken then). With `lower` the
// text is looked up and stored in ASCII lower case. A nil text stands for
// `length` zero bytes.
TFixedString FixedString_NewSSCase(const char* text, int32_t length, tova_bool lower);
TFixedString FixedString_NewSS(const char* text, int32_t length);
TFixedString FixedString_NewCS(const char* text);
TFixedString FixedString_NewTS(tova_vhandle string);
// One more reference to the same handle; no lookup.
TFixedString FixedString_NewFS(TFixedString fixed);

// Returns the new count; at 0 the string is unlinked and freed.
int32_t TFixedString_AddRefCount(TFixedString fixed, int32_t amount);
int32_t TFixedString_Delete(TFixedString fixed);
// Drops a field's reference, if it holds one, and leaves the field nil.
inline void FixedString_Release(TFixedString* field)
{
    if (*field)
        TFixedString_Delete(*field);
    *field = tova_handle_nil;
}

int32_t TFixedString_Length(TFixedString fixed);
tova_bool TFixedString_IsEqualSS(TFixedString fixed, const char* text, int32_t length);
tova_bool TFixedString_IsEqualTS(TFixedString fixed, tova_vhandle string);
tova_bool TFixedString_IsEqualNoCaseSS(TFixedString fixed, const char* text, int32_t length);
tova_bool TFixedString_IsEqualNoCaseFS(TFixedString a, TFixedString b);
tova_bool TFixedString_IsBlank(TFixedString fixed);

void FixedString_DebugDump();
void TFixedString_DebugPrint(TFixedString fixed, tova_bool newline);

// The category word after a holder of category `id` took a string: the id
// goes in as the low byte unless the word already names it.
uint32_t FixedString_ExtendFrom(uint32_t word, uint32_t id);

// A string's text and length, the string locked while the view lives; a nil
// string reads as `none` with length 0. `Kind` says how its kind of string
// is locked, read and measured.
template <typename Kind>
class THeldText {
public:
    using Handle = typename Kind::Handle;
    explicit THeldText(Handle string, const char* none = "") : fString(string), fText(none), fLength(0)
    {
        if (string) {
            fText = Kind::Lock(string);
            fLength = Kind::Length(string);
        }
    }
    ~THeldText()
    {
        if (fString)
            Kind::Unlock(fString);
    }
    THeldText(const THeldText&) = delete;
    THeldText& operator=(const THeldText&) = delete;
    const char* Text() const { return fText; }
    int32_t Length() const { return fLength; }

private:
    Handle fString;
    const char* fText;
    int32_t fLength;
};

// How a fixed string is held and read for its view.
struct TFixedStringKind {
    using Handle = TFixedString;
    static const char* Lock(TFixedString s)
    {
        return static_cast<const char*>(tova_std_handle_lock(s)) + TOVA_FIXEDSTRING_TEXT;
    }
    static void Unlock(TFixedString s) { tova_std_handle_unlock(s); }
    static int32_t Length(TFixedString s) { return TFixedString_Length(s); }
};
using TFixedStringText = THeldText<TFixedStringKind>;

// The same view for callers that tell a nil string from an empty one: a nil
// string reads as a nil text.
class TFixedStringNilText : public TFixedStringText {
public:
    explicit TFixedStringNilText(TFixedString s) : TFixedStringText(s, nullptr) {}
};
