// MIME library: fragments, the digest, header and body records, the id
// registries, message objects and the operations on single tree items.
#include "package/tova/package/mime/tova_mime_lib.h"
#include "package/tova/package/mime/tova_mime_names.h"

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libsk/sk_hstream.h"

#include <iterator>

namespace {

constexpr const auto& kNames = kTovaMIMEHeaderNames;
// Built at compile time and used in both directions: FindIndex goes from text to fID, TableText
// from an index to fEntries[index]. The two agree only while an entry's place equals its fID.
// Fragments store these indexes and code further down uses some as literals, so reordering a name
// list changes what they mean.
constexpr auto kNameTable = TToken_Generate<32, TToken_PoolBytes(kNames), true>(kNames);
constexpr const auto& kEncodings = kTovaMIMETransferEncodings;
constexpr auto kEncodingTable = TToken_Generate<8, TToken_PoolBytes(kEncodings), true>(kEncodings);
constexpr const auto& kDispositions = kTovaMIMEDispositions;
constexpr auto kDispositionTable = TToken_Generate<2, TToken_PoolBytes(kDispositions), true>(kDispositions);

template <typename Table>
int32_t FindIndex(const Table& table, const char* text, int32_t length)
{
    if (text == nullptr || length <= 0) return -1;
    const TToken* t = table.FindICS(text, length);
    return t ? t->fID : -1;
}

template <typename Table>
const char* TableText(const Table& table, int32_t count, int32_t index, int32_t* out_length)
{
    // An index outside the table gives null and leaves out_length untouched. The text returned
    // below lies in the table's own pool, so the caller does not free it; take its end from the
    // length.
    if (index < 0 || index >= count) return nullptr;
    const TToken& t = table.fEntries[index];
    if (out_length) *out_length = t.fNameLength;
    return table.fPool + t.fNameOffset;
}

// Gives null for a nil handle, which is how the message functions accept one and answer with null,
// nil, 0 or -1. A non-null result holds a lock that has to be given back with UnlockData.
TMIMEDataRecord* LockData(TMIMEData data)
{
    return data ? static_cast<TMIMEDataRecord*>(tova_std_handle_lock(data)) : nullptr;
}
void UnlockData(TMIMEData data) { tova_std_handle_unlock(data); }


}  // namespace

// ---- Fragments --------------------------------------------------------------------

void TMIMEFragment_Initialize(TMIMEFragment* self)
{
    self->fWord = 0;
    self->fOffset = 0;
    self->fData = 0;
}

// Overwrites without releasing the old content and leaves fOffset as it was, so the fragment must
// have been initialised or finalised before. TMIMEFragment_Reset does that step itself.
void TMIMEFragment_Set(TMIMEFragment* self, int32_t type, uintptr_t data, int32_t length, tova_bool borrowed)
{
    self->fData = data;
    // One word carries the borrowed flag, three bits of type from bit 28, and the length. An owned
    // fragment of type 3 with length 100 becomes 0x30000000 | 0x64 = 0x30000064. The length must
    // fit the mask, as higher bits are cut off.
    self->fWord = (borrowed ? TOVA_MIMEFRAG_BORROWED : 0u) | ((uint32_t(type) & 7u) << 28) |
                  (uint32_t(length) & TOVA_MIMEFRAG_LENGTH_MASK);
}

void TMIMEFragment_Reset(TMIMEFragment* self, int32_t type, uintptr_t data, int32_t length, tova_bool borrowed)
{
    // The old content goes first, so data must not be the handle or memory this fragment already
    // owns.
    TMIMEFragment_Finalize(self);
    TMIMEFragment_Set(self, type, data, length, borrowed);
}

tova_bool TMIMEFragment_SetSS(TMIMEFragment* self, const char* text, int32_t length)
{
    TString s = String_NewSS(text, length);
    if (!s) return tova_false;
    TMIMEFragment_Reset(self, TOVA_MIMEFRAG_STRING, s.fId, length, tova_false);
    return tova_true;
}

void TMIMEFragment_Finalize(TMIMEFragment* self)
{
    if (!TMIMEFragment_IsBorrowed(self)) {
        const int32_t type = TMIMEFragment_Type(self);
        switch (type) {
        case TOVA_MIMEFRAG_MEMORY:
            if (self->fData) tova_std_memory_free(reinterpret_cast<void*>(self->fData));
            break;
        case TOVA_MIMEFRAG_STREAM:
            if (self->fData) THStream_Delete(THStream{uint32_t(self->fData)});
            break;
        // For these three types fData is a message handle or a packed id, which is not the
        // fragment's to free. They are expected to carry the borrowed flag; without it they are
        // reported and nothing is released.
        case TOVA_MIMEFRAG_SOURCE:
        case TOVA_MIMEFRAG_DIGEST:
        case TOVA_MIMEFRAG_SPECID:
            tovaDebugPrintfPeer("TMIMEFragment_Finalize : TMIMEFragment %x has illegal type %d\n",
                                unsigned(uintptr_t(self)), type);
            break;
        case TOVA_MIMEFRAG_VHANDLE:
        case TOVA_MIMEFRAG_STRING:
            if (self->fData) tova_std_vhandle_free(tova_vhandle{uint32_t(self->fData)});
            break;
        default:
            break;
        }
    }
    TMIMEFragment_Initialize(self);
}

// Makes different kinds of storage look alike: the caller gets a pointer and a length, and behind
// them may stand plain memory, a locked handle, a range of a message or a registry text. A
// non-null result must be matched by TMIMEFragment_Unref with the same mode while the fragment is
// unchanged. TOVA_INT_MAX as length asks for the whole fragment.
const char* TMIMEFragment_Ref(const TMIMEFragment* self, int32_t offset, int32_t length, int32_t mode,
                              int32_t* out_length)
{
    TOVA_ASSERT(offset >= 0 && length >= 0);
    const int32_t type = TMIMEFragment_Type(self);
    const char* result = nullptr;
    switch (type) {
    case TOVA_MIMEFRAG_EMPTY:
        tovaDebugPrintfPeer("TMIMEFragment_Ref : TMIMEFragment 0x%08x has illegal type %d\n",
                            unsigned(uintptr_t(self)), type);
        return nullptr;
    case TOVA_MIMEFRAG_MEMORY:
        result = reinterpret_cast<const char*>(self->fData);
        break;
    case TOVA_MIMEFRAG_STREAM:
        return nullptr;
    case TOVA_MIMEFRAG_SOURCE:
    case TOVA_MIMEFRAG_DIGEST: {
        if (self->fData == 0) {
            tovaDebugPrintfPeer("TMIMEFragment_Ref : illegal data.\n");
            return nullptr;
        }
        // Here fData names the message, and the text is a range inside its source or digest that
        // starts at fOffset. Keeping an offset instead of a pointer lets the digest's block move
        // as it grows without spoiling the fragments that refer to it.
        const TMIMEData data{uint32_t(self->fData)};
        int32_t whole = 0;
        const char* base = type == TOVA_MIMEFRAG_SOURCE ? TMIMEData_RefSource(data, mode, &whole, nullptr)
                                                        : TMIMEData_RefDigest(data, mode, &whole);
        if (base == nullptr) {
            tovaDebugPrintfPeer("TMIMEFragment_Ref : ugh!\n");
            return nullptr;
        }
        const int32_t flen = TMIMEFragment_Length(self);
        // The sum is taken in 64 bits because two valid int32_t values can add up to more than the
        // type holds, as 2147483000 + 1000 does. With a whole of 120, offset 100 and length 20
        // fit, while length 21 is refused.
        if (self->fOffset < 0 || int64_t(self->fOffset) + flen > whole ||
            (length != TOVA_INT_MAX && int64_t(self->fOffset) + length > whole)) {
            if (type == TOVA_MIMEFRAG_SOURCE) TMIMEData_UnrefSource(data, mode);
            else TMIMEData_UnrefDigest(data, mode);
            tovaDebugPrintfPeer("TMIMEFragment_Ref : ugh!\n");
            return nullptr;
        }
        result = base + self->fOffset;
        break;
    }
    case TOVA_MIMEFRAG_VHANDLE:
    case TOVA_MIMEFRAG_STRING:
        result = self->fData ? static_cast<const char*>(tova_std_vhandle_lock(tova_vhandle{uint32_t(self->fData)}))
                             : nullptr;
        break;
    case TOVA_MIMEFRAG_SPECID:
        // The id is packed with the registry in the upper 16 bits and the index in the lower 16,
        // so 0x00020008 means registry 2, index 8. Text and length come from the registry, no lock
        // is taken, and the clamping below is skipped.
        return TMIMESpecID_String(int16_t(self->fData >> 16), int16_t(self->fData & 0xFFFF), out_length);
    default:
        return nullptr;
    }
    if (result != nullptr) {
        const int32_t flen = TMIMEFragment_Length(self);
        TOVA_ASSERT(length == TOVA_INT_MAX || offset + length <= flen);
        // The shorter of request and fragment is reported, so TOVA_INT_MAX yields the fragment's
        // own length. When the result is null, out_length stays as it was.
        if (out_length) *out_length = length < flen ? length : flen;
    }
    return result;
}

// Reads the type again to learn what TMIMEFragment_Ref locked, so the fragment must not be reset
// or finalised between the two calls. Memory, stream and registry text took no lock and fall
// through to the default.
void TMIMEFragment_Unref(const TMIMEFragment* self, int32_t mode)
{
    const int32_t type = TMIMEFragment_Type(self);
    switch (type) {
    case TOVA_MIMEFRAG_EMPTY:
        tovaDebugPrintfPeer("TMIMEFragment_Unref : TMIMEFragment 0x%08x has illegal type %d\n",
                            unsigned(uintptr_t(self)), type);
        break;
    case TOVA_MIMEFRAG_SOURCE:
    case TOVA_MIMEFRAG_DIGEST:
        if (self->fData == 0) {
            tovaDebugPrintfPeer("TMIMEFragment_Unref : illegal data.\n");
            break;
        }
        if (type == TOVA_MIMEFRAG_SOURCE) TMIMEData_UnrefSource(TMIMEData{uint32_t(self->fData)}, mode);
        else TMIMEData_UnrefDigest(TMIMEData{uint32_t(self->fData)}, mode);
        break;
    case TOVA_MIMEFRAG_VHANDLE:
    case TOVA_MIMEFRAG_STRING:
        if (self->fData) tova_std_vhandle_unlock(tova_vhandle{uint32_t(self->fData)});
        break;
    default:
        break;
    }
}

tova_bool TMIMEFragment_Enlarge(TMIMEFragment* self, int32_t extra)
{
    const int32_t type = TMIMEFragment_Type(self);
    // A block behind a handle can be resized while its id in fData stays the same. Strings sit
    // behind handles too, but are refused here with the rest.
    if (type != TOVA_MIMEFRAG_VHANDLE) {
        tovaDebugPrintfPeer("TMIMEFragment_Enlarge : this type(%d) don't support enlarge.\n", type);
        return tova_false;
    }
    const int32_t length = TMIMEFragment_Length(self);
    if (!tova_std_vhandle_realloc(tova_vhandle{uint32_t(self->fData)}, length + extra)) return tova_false;
    // Replaces the length bits alone, so type and borrowed flag survive; 10 bytes enlarged by 5
    // read 15. It comes after the realloc, so a failure leaves the old length standing.
    self->fWord = (self->fWord & ~TOVA_MIMEFRAG_LENGTH_MASK) | (uint32_t(length + extra) & TOVA_MIMEFRAG_LENGTH_MASK);
    return tova_true;
}

// ---- Digest -----------------------------------------------------------------------

tova_bool TMIMEDigest_Initialize(TMIMEDigest* self)
{
    TOVA_ASSERT(!TMIMEDigest_String(self));
    self->fString = tova_std_vhandle_alloc(0);
    if (!self->fString) return tova_false;
    self->fUsed = 0;
    return tova_true;
}

void TMIMEDigest_Finalize(TMIMEDigest* self)
{
    if (self->fString) tova_std_vhandle_free(self->fString);
    self->fString = tova_vhandle_nil;
    self->fUsed = 0;
}

char* TMIMEDigest_Ref(TMIMEDigest* self, int32_t, int32_t* out_used)
{
    if (!self->fString) return nullptr;
    char* p = static_cast<char*>(tova_std_vhandle_lock(self->fString));
    if (p && out_used) *out_used = self->fUsed;
    return p;
}

void TMIMEDigest_Unref(TMIMEDigest* self, int32_t)
{
    if (self->fString) tova_std_vhandle_unlock(self->fString);
}

// Adds room at the end and returns a pointer to it with the block still locked, so the caller
// fills it and then calls TMIMEDigest_Unref. The room belongs to the digest at once, whether or
// not it gets filled.
char* TMIMEDigest_Reserve(TMIMEDigest* self, int32_t mode, int32_t length, int32_t* out_offset)
{
    TOVA_ASSERT(length >= 0);
    if (!self->fString || length < 0) return nullptr;
    const int32_t old = self->fUsed;
    // Growing may move the block, so pointers from an earlier TMIMEDigest_Ref are not to be used
    // after this; offsets stay good.
    if (!tova_std_vhandle_realloc(self->fString, old + length)) return nullptr;
    char* p = TMIMEDigest_Ref(self, mode, nullptr);
    if (p == nullptr) return nullptr;
    // Counted after both steps have worked, so a failed call leaves fUsed as it was. With 40 bytes
    // used and a length of 8 the block has 48, out_offset gets 40 and the pointer stands at byte
    // 40.
    self->fUsed = old + length;
    if (out_offset) *out_offset = old;
    return p + old;
}

int32_t TMIMEDigest_Append(TMIMEDigest* self, const void* bytes, int32_t length)
{
    TOVA_ASSERT(length > 0);
    int32_t offset = -1;
    char* p = TMIMEDigest_Reserve(self, 1, length, &offset);
    if (p == nullptr) return -1;
    if (bytes) tova_memcpy(p, bytes, length);
    TMIMEDigest_Unref(self, 1);
    return offset;
}

// ---- Header and body records -----------------------------------------------------------

void TMIMEHeader_Initialize(TMIMEHeader* self)
{
    TMIMEFragment_Initialize(&self->fName);
    TMIMEFragment_Initialize(&self->fValue);
}

void TMIMEHeader_Finalize(TMIMEHeader* self)
{
    TMIMEFragment_Finalize(&self->fName);
    TMIMEFragment_Finalize(&self->fValue);
    tova_memset(self, 0, int32_t(sizeof(*self)));
}

// Sets the numbering for the functions that take a which argument: 0 is the name, 1 the value.
// Other numbers are logged and give null.
TMIMEFragment* TMIMEHeader_Fragment(TMIMEHeader* self, int32_t which)
{
    if (which == 0) return &self->fName;
    if (which == 1) return &self->fValue;
    tovaDebugPrintfPeer("TMIMEHeader_Fragment : illegal src request %x\n", unsigned(which));
    return nullptr;
}

const char* TMIMEHeader_RefSrc(TMIMEHeader* self, int32_t which, int32_t mode, int32_t* out_length,
                               int32_t* out_charset)
{
    TMIMEFragment* f = TMIMEHeader_Fragment(self, which);
    if (f == nullptr) return nullptr;
    if (out_charset) *out_charset = self->fCharset;
    return TMIMEFragment_Ref(f, 0, TOVA_INT_MAX, mode, out_length);
}

void TMIMEHeader_UnrefSrc(TMIMEHeader* self, int32_t which, int32_t mode)
{
    if (TMIMEFragment* f = TMIMEHeader_Fragment(self, which)) TMIMEFragment_Unref(f, mode);
}

tova_bool TMIMEHeader_NameIs(TMIMEHeader* self, const char* name, int32_t length)
{
    TOVA_ASSERT(length > 0);
    int32_t n = 0;
    const char* text = TMIMEHeader_RefSrc(self, 0, 0, &n, nullptr);
    if (text == nullptr) return tova_false;
    const tova_bool same = n == length && tova_memcmp(text, name, length) == 0;
    TMIMEHeader_UnrefSrc(self, 0, 0);
    return same;
}

void TMIMEBody_Initialize(TMIMEBody* self)
{
    TMIMEFragment_Initialize(&self->fContent);
    // Keeps the upper 16 bits and sets the lower 16 to 0x00FF: 0x12345678 becomes 0x123400FF. The
    // lowest byte is the one TMIMEBody_NewBuffer fills with the charset, and a charset of -1 there
    // gives the same 0xFF.
    self->fFlags = (self->fFlags & 0xFFFF0000u) | 0x00FFu;
}

tova_bool TMIMEBody_NewBuffer(TMIMEBody* self, int32_t charset)
{
    // The block is obtained before the old content is dropped, so a failure leaves the body
    // unchanged. From the reset on, the fragment owns it.
    tova_vhandle h = tova_std_vhandle_alloc(0);
    if (!h) return tova_false;
    TMIMEFragment_Reset(&self->fContent, TOVA_MIMEFRAG_VHANDLE, h.fId, 0, tova_false);
    self->fFlags = (self->fFlags & ~0xFFu) | (uint32_t(charset) & 0xFFu);
    return tova_true;
}

void TMIMEBody_Finalize(TMIMEBody* self) { TMIMEFragment_Finalize(&self->fContent); }

const char* TMIMEBody_Ref(TMIMEBody* self, int32_t mode, int32_t* out_length, int32_t* out_charset,
                          int32_t* out_codec)
{
    const char* p = TMIMEFragment_Ref(&self->fContent, 0, TOVA_INT_MAX, mode, out_length);
    if (p == nullptr) return nullptr;
    if (out_charset) *out_charset = TMIMEBody_Charset(self);
    if (out_codec) *out_codec = TMIMEBody_Codec(self);
    return p;
}

void TMIMEBody_Unref(TMIMEBody* self, int32_t mode) { TMIMEFragment_Unref(&self->fContent, mode); }

// Returns a pointer to the first new byte with the content still locked; the caller ends with
// TMIMEBody_Unref. The new length sits in the body's fragment, so a caller that works on a copy
// read from the tree has to write the copy back.
char* TMIMEBody_Enlarge(TMIMEBody* self, int32_t extra)
{
    TOVA_ASSERT(extra > 0);
    const int32_t len = TMIMEFragment_Length(&self->fContent);
    if (!TMIMEFragment_Enlarge(&self->fContent, extra)) return nullptr;
    int32_t whole = 0;
    char* p = const_cast<char*>(TMIMEFragment_Ref(&self->fContent, 0, TOVA_INT_MAX, 1, &whole));
    if (p == nullptr) return nullptr;
    TOVA_ASSERT(whole == len + extra);
    return p + len;
}

// ---- Registries -------------------------------------------------------------------

const char* TMIMESpecID_String(int32_t registry, int32_t index, int32_t* out_length)
{
    TOVA_ASSERT(registry > 0 && index >= 0);
    switch (registry) {
    case TOVA_MIMEREG_NAME:
        return TableText(kNameTable, int32_t(std::size(kNames)), index, out_length);
    case TOVA_MIMEREG_ENCODING:
        return TableText(kEncodingTable, int32_t(std::size(kEncodings)), index, out_length);
    case TOVA_MIMEREG_MEDIATYPE: {
        // The bound comes first, so an id beyond the built-in types is refused here.
        // MIME_FindMediaTypeToken applies the same bound, which keeps the ids it finds within what
        // this case can turn back into text.
        if (index < 0 || index >= TOVA_MIMEID_BUILTIN_COUNT) return nullptr;
        const char* text = MIMEInfo_IDToCS(nullptr, index);
        if (out_length) *out_length = tova_strlen(text);
        return text;
    }
    case TOVA_MIMEREG_CHARSET: {
        if (index < 0 || index >= TOVA_CHARSET_COUNT) return nullptr;
        const char* text = TCharSetInfo_Name(CharSetInfo_IDToInfo(index));
        if (out_length) *out_length = tova_strlen(text);
        return text;
    }
    default:
        tovaDebugPrintfPeer("\n");
        return nullptr;
    }
}

int32_t MIME_FindHeaderNameToken(const char* text, int32_t length) { return FindIndex(kNameTable, text, length); }
int32_t MIME_FindEncodingToken(const char* text, int32_t length) { return FindIndex(kEncodingTable, text, length); }
int32_t MIME_FindDispositionToken(const char* text, int32_t length)
{
    return FindIndex(kDispositionTable, text, length);
}
int32_t MIME_FindMediaTypeToken(const char* text, int32_t length)
{
    if (text == nullptr || length <= 0) return -1;
    const int32_t id = MIMEInfo_IDFindByX(nullptr, text, length, TOVA_MIMEFIND_NAME);
    return id >= 0 && id < TOVA_MIMEID_BUILTIN_COUNT ? id : -1;
}

// ---- Classes and messages ---------------------------------------------------------

tova_bool MIMEData_Initialize(MIMEData* self)
{
    tova_memset(self, 0, int32_t(sizeof(*self)));
    return TTree_Initialize(&self->fTree);
}

// Releases the tree, not the strings or handles that header and body fragments own. Delete the
// messages first: TMIMEData_Clear does that work, and it goes through this object to do it.
void MIMEData_Finalize(MIMEData* self) { TTree_Finalize(&self->fTree); }

TMIMEData MIMEData_New(MIMEData* self)
{
    TMIMEData data = tova_std_handle_zeroalloc(int32_t(sizeof(TMIMEDataRecord)));
    const tova_pix root = TTree_NewZeroItem(&self->fTree, 8);
    if (!data || root == tova_pix_nil) {
        if (data) tova_std_handle_free(data);
        if (root) TTree_Remove(&self->fTree, root);
        return tova_handle_nil;
    }
    TMIMEDataRecord* r = LockData(data);
    r->fClass = self;
    r->fRoot = root;
    // fClass and fRoot are in place before this step, so when it fails TMIMEData_Delete can take
    // the root out of the tree. The digest's handle is then nil, which TMIMEDigest_Finalize
    // accepts.
    const tova_bool ok = TMIMEDigest_Initialize(&r->fDigest);
    UnlockData(data);
    if (!ok) {
        TMIMEData_Delete(data);
        return tova_handle_nil;
    }
    return data;
}

// Empties the message and cuts its tie to the MIMEData: its items leave the tree, the digest is
// freed and the record goes to zero. The handle stays alive for TMIMEData_Delete, but with no
// digest an append gives -1.
void TMIMEData_Clear(TMIMEData self)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return;
    MIMEData* cls = r->fClass;
    const tova_pix root = r->fRoot;
    UnlockData(self);
    if (cls && root) TMIMETree_RemoveRoot(cls, root);
    r = LockData(self);
    TMIMEDigest_Finalize(&r->fDigest);
    // The source bytes are borrowed, so zeroing is enough for them. A second clear finds fClass
    // and fRoot nil and leaves the tree alone.
    tova_memset(r, 0, int32_t(sizeof(*r)));
    UnlockData(self);
}

void TMIMEData_Delete(TMIMEData self)
{
    if (!self) return;
    TMIMEData_Clear(self);
    tova_std_handle_free(self);
}

MIMEData* TMIMEData_MIMETree(TMIMEData self)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return nullptr;
    MIMEData* cls = r->fClass;
    UnlockData(self);
    return cls;
}

tova_pix TMIMEData_Root(TMIMEData self)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return tova_pix_nil;
    const tova_pix root = r->fRoot;
    UnlockData(self);
    return root;
}

// The bytes are not copied: they must stay valid until another source is set or the message is
// cleared. Fragments of the source type store offsets from their start, so a new buffer with more
// data has to begin with the same bytes if items already refer to the old one.
void TMIMEData_SetSource(TMIMEData self, const void* bytes, int32_t length, tova_bool end_of_data)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return;
    TMIMEFragment_Finalize(&r->fSource);
    TMIMEFragment_Set(&r->fSource, TOVA_MIMEFRAG_MEMORY, reinterpret_cast<uintptr_t>(bytes), length, tova_true);
    if (end_of_data) r->fFlags |= TOVA_MIMEDATA_SOURCE_COMPLETE;
    else r->fFlags &= ~TOVA_MIMEDATA_SOURCE_COMPLETE;
    UnlockData(self);
}

const char* TMIMEData_RefSource(TMIMEData self, int32_t mode, int32_t* out_length, uint32_t* out_end_of_data)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return nullptr;
    const char* p = nullptr;
    if (TMIMEFragment_Type(&r->fSource) != TOVA_MIMEFRAG_EMPTY) {
        int32_t n = 0;
        p = TMIMEFragment_Ref(&r->fSource, 0, TOVA_INT_MAX, mode, &n);
        if (out_length) *out_length = n;
        if (p && out_end_of_data) *out_end_of_data = r->fFlags & TOVA_MIMEDATA_SOURCE_COMPLETE;
    }
    UnlockData(self);
    return p;
}

void TMIMEData_UnrefSource(TMIMEData self, int32_t mode)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return;
    if (TMIMEFragment_Type(&r->fSource) != TOVA_MIMEFRAG_EMPTY) TMIMEFragment_Unref(&r->fSource, mode);
    UnlockData(self);
}

const char* TMIMEData_SourceText(TMIMEData self, int32_t* out_length)
{
    // The reference is closed before the pointer is returned. That works because
    // TMIMEData_SetSource stores plain memory, for which the unref has nothing to undo; the
    // pointer lives as long as the caller's buffer.
    const char* p = TMIMEData_RefSource(self, 0, out_length, nullptr);
    if (p) TMIMEData_UnrefSource(self, 0);
    return p;
}

uint32_t TMIMEData_IsSourceComplete(TMIMEData self)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return 0;
    const uint32_t flags = r->fFlags & TOVA_MIMEDATA_SOURCE_COMPLETE;
    UnlockData(self);
    return flags;
}

int32_t TMIMEData_AppendDigest(TMIMEData self, const void* bytes, int32_t length)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return -1;
    const int32_t offset = TMIMEDigest_Append(&r->fDigest, bytes, length);
    UnlockData(self);
    return offset;
}

char* TMIMEData_ReserveDigest(TMIMEData self, int32_t mode, int32_t length, int32_t* out_offset)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return nullptr;
    char* p = TMIMEDigest_Reserve(&r->fDigest, mode, length, out_offset);
    UnlockData(self);
    return p;
}

char* TMIMEData_RefDigest(TMIMEData self, int32_t mode, int32_t* out_used)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return nullptr;
    char* p = TMIMEDigest_Ref(&r->fDigest, mode, out_used);
    UnlockData(self);
    return p;
}

void TMIMEData_UnrefDigest(TMIMEData self, int32_t mode)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return;
    TMIMEDigest_Unref(&r->fDigest, mode);
    UnlockData(self);
}

const char* TMIMEData_DigestText(TMIMEData self)
{
    // The lock is closed again here, so the pointer serves for a quick look: a later append or
    // reserve may move the block.
    const char* p = TMIMEData_RefDigest(self, 0, nullptr);
    if (p) TMIMEData_UnrefDigest(self, 0);
    return p;
}

// ---- Item operations --------------------------------------------------------------

tova_pix TMIMETree_NewPart(MIMEData* self)
{
    // A part is made of two items. The header root is an item of its own, reached through
    // fHeaderRoot and not as a child, which leaves the part's children free for nested parts.
    const tova_pix header_root = TTree_NewZeroItem(&self->fTree, 1);
    if (header_root == tova_pix_nil) return tova_pix_nil;
    const tova_pix part = TTree_NewZeroItem(&self->fTree, int32_t(sizeof(TMIMEPart)));
    if (part == tova_pix_nil) {
        TTree_Remove(&self->fTree, header_root);
        return tova_pix_nil;
    }
    TMIMETree_WriteItem(self, part, TMIMEPart{header_root, tova_pix_nil});
    return part;
}

tova_pix TMIMETree_NewBody(MIMEData* self) { return TTree_NewZeroItem(&self->fTree, int32_t(sizeof(TMIMEBody))); }

void TMIMETree_AppendHeader(MIMEData* self, tova_pix part, tova_pix header)
{
    TOVA_ASSERT(part != tova_pix_nil);
    TOVA_ASSERT(header != tova_pix_nil);
    TTree_ChainChildBefore(&self->fTree, TMIMETree_HeaderRoot(self, part), tova_pix_nil, header);
}

void TMIMETree_SetBody(MIMEData* self, tova_pix part, tova_pix body)
{
    TOVA_ASSERT(part != tova_pix_nil);
    // Read, change and write back, so that fHeaderRoot survives. A body item that was set before
    // is not released here.
    TMIMEPart p = TMIMETree_ReadItem<TMIMEPart>(self, part);
    p.fBody = body;
    TMIMETree_WriteItem(self, part, p);
}

tova_pix TMIMETree_HeaderRoot(MIMEData* self, tova_pix part)
{
    TOVA_ASSERT(part != tova_pix_nil);
    return part ? TMIMETree_ReadItem<TMIMEPart>(self, part).fHeaderRoot : tova_pix_nil;
}

tova_pix TMIMETree_FirstHeader(MIMEData* self, tova_pix part)
{
    const tova_pix root = TMIMETree_HeaderRoot(self, part);
    return root ? TTree_FirstChild(&self->fTree, root) : tova_pix_nil;
}

tova_pix TMIMETree_Body(MIMEData* self, tova_pix part)
{
    TOVA_ASSERT(part != tova_pix_nil);
    return part ? TMIMETree_ReadItem<TMIMEPart>(self, part).fBody : tova_pix_nil;
}

namespace {

// Compares the name text of a header item with the bytes, exactly.
bool HeaderNameEquals(MIMEData* self, tova_pix header, const char* name, int32_t length)
{
    TMIMEHeader h = TMIMETree_ReadItem<TMIMEHeader>(self, header);
    int32_t n = 0;
    const char* text = TMIMEHeader_RefSrc(&h, 0, 0, &n, nullptr);
    if (text == nullptr) return false;
    const bool same = n == length && tova_memcmp(text, name, length) == 0;
    TMIMEHeader_UnrefSrc(&h, 0, 0);
    return same;
}

}  // namespace

// Works on two levels, since parameters are header items chained under their header: give the
// header root to find a header, or a header to find one of its parameters. With duplicates the
// first one wins, and the comparison is case-sensitive.
tova_pix TMIMETree_FindHeader(MIMEData* self, tova_pix parent, const char* name, int32_t length)
{
    if (parent == tova_pix_nil) {
        tovaDebugPrintfPeer("TMIMETree_FindHeader : given pix is nil...\n");
        return tova_pix_nil;
    }
    TOVA_ASSERT(name);
    if (name == nullptr) return tova_pix_nil;
    for (tova_pix h = TTree_FirstChild(&self->fTree, parent); h; h = TTree_Next(&self->fTree, h))
        if (HeaderNameEquals(self, h, name, length)) return h;
    return tova_pix_nil;
}

tova_pix TMIMETree_FindHeaderSpecID(MIMEData* self, tova_pix parent, int32_t registry, int32_t index)
{
    if (parent == tova_pix_nil) {
        tovaDebugPrintfPeer("TMIMETree_FindHeader : given pix is nil...\n");
        return tova_pix_nil;
    }
    for (tova_pix h = TTree_FirstChild(&self->fTree, parent); h; h = TTree_Next(&self->fTree, h)) {
        const TMIMEHeader rec = TMIMETree_ReadItem<TMIMEHeader>(self, h);
        // Compares packed numbers and reads no text. A name stored as text is passed over, even
        // when it spells the same as the registry's; TMIMETree_FindHeaderI goes by text and can
        // find both forms.
        if (TMIMEFragment_Type(&rec.fName) == TOVA_MIMEFRAG_SPECID &&
            rec.fName.fData == TMIMEFragment_SpecIDData(int16_t(registry), int16_t(index)))
            return h;
    }
    return tova_pix_nil;
}

tova_pix TMIMETree_FindHeaderI(MIMEData* self, tova_pix parent, int32_t registry, int32_t index)
{
    int32_t n = 0;
    const char* text = TMIMESpecID_String(registry, index, &n);
    return text ? TMIMETree_FindHeader(self, parent, text, n) : tova_pix_nil;
}

tova_pix TMIMETree_FindPartHeader(MIMEData* self, tova_pix part, const char* name, int32_t length)
{
    return TMIMETree_FindHeader(self, TMIMETree_HeaderRoot(self, part), name, length);
}

tova_pix TMIMETree_FindPartHeaderI(MIMEData* self, tova_pix part, int32_t registry, int32_t index)
{
    return TMIMETree_FindHeaderI(self, TMIMETree_HeaderRoot(self, part), registry, index);
}

tova_pix TMIMETree_FindPartParam(MIMEData* self, tova_pix part, const char* hname, int32_t hlen, const char* pname,
                                 int32_t plen)
{
    TOVA_ASSERT(hlen > 0);
    TOVA_ASSERT(plen > 0);
    const tova_pix h = TMIMETree_FindPartHeader(self, part, hname, hlen);
    return h ? TMIMETree_FindHeader(self, h, pname, plen) : tova_pix_nil;
}

tova_pix TMIMETree_FindPartParamIS(MIMEData* self, tova_pix part, int32_t registry, int32_t index, const char* pname,
                                   int32_t plen)
{
    const tova_pix h = TMIMETree_FindPartHeaderI(self, part, registry, index);
    return h ? TMIMETree_FindHeader(self, h, pname, plen) : tova_pix_nil;
}

tova_pix TMIMETree_FindPartParamII(MIMEData* self, tova_pix part, int32_t registry, int32_t index,
                                   int32_t pregistry, int32_t pindex)
{
    const tova_pix h = TMIMETree_FindPartHeaderI(self, part, registry, index);
    return h ? TMIMETree_FindHeaderI(self, h, pregistry, pindex) : tova_pix_nil;
}

const char* TMIMETree_RefHeaderSrc(MIMEData* self, tova_pix header, int32_t which, int32_t mode, int32_t* out_length,
                                   int32_t* out_charset)
{
    TOVA_ASSERT(header != tova_pix_nil);
    if (header == tova_pix_nil) return nullptr;
    // A copy on the stack is enough, because the pointer returned leads to the fragment's storage
    // and not into this record. TMIMETree_UnrefHeaderSrc reads the item again, so name and value
    // must not be replaced in between.
    TMIMEHeader h = TMIMETree_ReadItem<TMIMEHeader>(self, header);
    return TMIMEHeader_RefSrc(&h, which, mode, out_length, out_charset);
}

void TMIMETree_UnrefHeaderSrc(MIMEData* self, tova_pix header, int32_t which, int32_t mode)
{
    if (header == tova_pix_nil) return;
    TMIMEHeader h = TMIMETree_ReadItem<TMIMEHeader>(self, header);
    TMIMEHeader_UnrefSrc(&h, which, mode);
}

// Answers with the id of a header's name or value. An id stored in the fragment is unpacked; text
// is looked up in a table, and for a value the header's name decides which table that is. The
// outputs are written on success and otherwise left as they were.
tova_bool TMIMETree_GetHeaderSpecID(MIMEData* self, tova_pix header, int32_t which, int16_t* out_registry,
                                    int16_t* out_index)
{
    TOVA_ASSERT(header != tova_pix_nil);
    if (header == tova_pix_nil || (which != 0 && which != 1)) return tova_false;
    TMIMEHeader h = TMIMETree_ReadItem<TMIMEHeader>(self, header);
    const TMIMEFragment* f = which == 0 ? &h.fName : &h.fValue;
    const int32_t type = TMIMEFragment_Type(f);
    if (type == TOVA_MIMEFRAG_SPECID) {
        if (out_registry) *out_registry = int16_t(f->fData >> 16);
        if (out_index) *out_index = int16_t(f->fData & 0xFFFF);
        return tova_true;
    }
    if (type == TOVA_MIMEFRAG_EMPTY) return tova_false;
    int16_t name_index = -1;
    if (which == 1) {
        int16_t reg = 0;
        // One level of recursion, asking for the name's id. If the name is unknown, no table can
        // be chosen for the value, whatever it says.
        if (!TMIMETree_GetHeaderSpecID(self, header, 0, &reg, &name_index)) return tova_false;
    }
    int32_t n = 0;
    const char* text = TMIMEHeader_RefSrc(&h, which, 0, &n, nullptr);
    if (text == nullptr) return tova_false;
    tova_bool found = tova_false;
    int16_t reg = 0;
    int32_t idx = -1;
    if (n > 0) {
        if (which == 0) {
            reg = TOVA_MIMEREG_NAME;
            idx = MIME_FindHeaderNameToken(text, n);
        } else if (name_index == TOVA_MIMEHDR_CONTENT_TRANSFER_ENCODING) {
            reg = TOVA_MIMEREG_ENCODING;
            idx = MIME_FindEncodingToken(text, n);
        } else if (name_index == TOVA_MIMEHDR_CONTENT_DISPOSITION) {
            // No caller reads the registry number of a disposition: 0 stands for the table.
            reg = 0;
            idx = MIME_FindDispositionToken(text, n);
        }
        // Other headers' values have no table; parsed text values of any
        // header reach here, so this is no broken invariant.
        found = idx >= 0;
    }
    TMIMEHeader_UnrefSrc(&h, which, 0);
    if (found) {
        if (out_registry) *out_registry = reg;
        if (out_index) *out_index = int16_t(idx);
    }
    return found;
}

namespace {

int16_t ValueIndexIn(MIMEData* self, tova_pix header, int16_t registry)
{
    int16_t reg = 0, idx = -1;
    // The registry must match as well, so that an index from another table is not taken for one of
    // this. A missing header, an unknown value and a wrong registry give -1 alike.
    if (header && TMIMETree_GetHeaderSpecID(self, header, 1, &reg, &idx) && reg == registry) return idx;
    return -1;
}

}  // namespace

int16_t TMIMETree_GetContentTypeID(MIMEData* self, tova_pix part)
{
    // The literals are the registry and index of the header's name. The text lookup in
    // TMIMETree_GetHeaderSpecID does not answer with the media type registry, so a type kept as
    // text gives -1 and one stored as an id is answered.
    return ValueIndexIn(self, TMIMETree_FindPartHeaderI(self, part, 2, 1), TOVA_MIMEREG_MEDIATYPE);
}

int16_t TMIMETree_GetCharsetID(MIMEData* self, tova_pix part)
{
    return ValueIndexIn(self, TMIMETree_FindPartParamII(self, part, 2, 1, 2, 8), TOVA_MIMEREG_CHARSET);
}

int16_t TMIMETree_GetTransferEncodingID(MIMEData* self, tova_pix part)
{
    return ValueIndexIn(self, TMIMETree_FindPartHeaderI(self, part, 2, 2), TOVA_MIMEREG_ENCODING);
}

tova_bool TMIMETree_IsMultipart(MIMEData* self, tova_pix part)
{
    const tova_pix h = TMIMETree_FindPartHeaderI(self, part, 2, 1);
    if (!h) return tova_false;
    int32_t n = 0;
    const char* text = TMIMETree_RefHeaderSrc(self, h, 1, 0, &n, nullptr);
    if (!text) return tova_false;
    // The prefix has 10 characters, so a bare "multipart", with 9, does not count. Working on the
    // text catches subtypes without a built-in id, and case does not matter.
    const tova_bool yes = n >= 10 && tova_strnicmp(text, "multipart/", 10) == 0;
    TMIMETree_UnrefHeaderSrc(self, h, 1, 0);
    return yes;
}

tova_pix TMIMETree_FindBoundary(MIMEData* self, tova_pix part)
{
    return TMIMETree_FindPartParamII(self, part, 2, 1, 2, 11);
}

const char* TMIMETree_RefBoundary(MIMEData* self, tova_pix part, int32_t mode, int32_t* out_length)
{
    const tova_pix p = TMIMETree_FindBoundary(self, part);
    return p ? TMIMETree_RefHeaderSrc(self, p, 1, mode, out_length, nullptr) : nullptr;
}

void TMIMETree_UnrefBoundary(MIMEData* self, tova_pix part, int32_t mode)
{
    // Finds the parameter anew instead of being told which one was locked, so the part's headers
    // must stay as they were since TMIMETree_RefBoundary. Without a boundary parameter neither
    // function takes or gives back a reference.
    const tova_pix p = TMIMETree_FindBoundary(self, part);
    if (p) TMIMETree_UnrefHeaderSrc(self, p, 1, mode);
}

const char* TMIMETree_RefBodyByPart(MIMEData* self, tova_pix part, int32_t mode, int32_t* out_length,
                                    int32_t* out_charset, int32_t* out_codec)
{
    const tova_pix body = TMIMETree_Body(self, part);
    if (body == tova_pix_nil) {
        tovaDebugPrintfPeer("TMIMETree_RefBodyByPart : the body of %08x is EMPTY.\n", unsigned(part));
        return nullptr;
    }
    TMIMEBody b = TMIMETree_ReadItem<TMIMEBody>(self, body);
    if (out_charset) *out_charset = TMIMEBody_Charset(&b);
    const char* res = TMIMEBody_Ref(&b, mode, out_length, out_charset, out_codec);
    TOVA_ASSERT(res);
    return res;
}

void TMIMETree_UnrefBodyByPart(MIMEData* self, tova_pix part, int32_t mode)
{
    const tova_pix body = TMIMETree_Body(self, part);
    if (body == tova_pix_nil) {
        tovaDebugPrintfPeer("TMIMETree_RefBodyByPart : the body of %08x is EMPTY.\n", unsigned(part));
        return;
    }
    TMIMEBody b = TMIMETree_ReadItem<TMIMEBody>(self, body);
    TMIMEBody_Unref(&b, mode);
}

namespace {

// Calls `proc` once for `top` and for every item under it: a walk, not a
// recursion, since a hostile message nests parts as deep as its size allows.
template <typename Proc>
void EachItemBelow(MIMEData* self, tova_pix top, Proc proc)
{
    if (!top) return;  // the walk would start at the tree's root
    TTree_Walk(
        &self->fTree, TOVA_TREE_WALK_NODATA, top,
        [](TTree*, tova_pix item, int32_t dir, void*, void* user) -> int32_t {
            // The walk can report an item in more than one direction; acting on the way down alone
            // gives the single call per item. Returning 0 lets the walk go on.
            if (dir == TOVA_DOWN) (*static_cast<Proc*>(user))(item);
            return 0;
        },
        &proc, nullptr);
}

}  // namespace

int32_t TMIMETree_CountChildren(MIMEData* self, tova_pix item, tova_bool deep)
{
    int32_t n = 0;
    if (!deep) {
        for (tova_pix c = TTree_FirstChild(&self->fTree, item); c; c = TTree_Next(&self->fTree, c)) ++n;
        return n;
    }
    // The walk starts with the item itself, which is not its own child, so the comparison adds 0
    // for it. Two children, one of them with three of its own, make 5 here and 2 in the shallow
    // count.
    EachItemBelow(self, item, [&](tova_pix c) { n += c != item; });
    return n;
}

tova_pix TMIMETree_NextNth(MIMEData* self, tova_pix item, int32_t n)
{
    while (item && n-- > 0) item = TTree_Next(&self->fTree, item);
    return item;
}

tova_pix TMIMETree_PrevNth(MIMEData* self, tova_pix item, int32_t n)
{
    while (item && n-- > 0) item = TTree_Prev(&self->fTree, item);
    return item;
}

tova_pix TMIMETree_NthChild(MIMEData* self, tova_pix parent, int32_t n)
{
    if (parent == tova_pix_nil) return tova_pix_nil;
    return TMIMETree_NextNth(self, TTree_FirstChild(&self->fTree, parent), n);
}

tova_pix TMIMETree_NthLastChild(MIMEData* self, tova_pix parent, int32_t n)
{
    if (parent == tova_pix_nil) return tova_pix_nil;
    return TMIMETree_PrevNth(self, TTree_LastChild(&self->fTree, parent), n);
}

tova_pix TMIMETree_Traverse(MIMEData* self, tova_pix item, int32_t count, TMIMETravProc proc)
{
    while (item && count-- > 0) item = proc(self, item);
    return item;
}

// Releases the header's parameters first, then its own name and value. It frees content and not
// items: the links stay, so the loops here and in TMIMETree_RemoveHeaderRoot can step on to the
// next sibling.
void TMIMETree_ReleaseHeader(MIMEData* self, tova_pix header)
{
    for (tova_pix p = TTree_FirstChild(&self->fTree, header); p; p = TTree_Next(&self->fTree, p))
        TMIMETree_ReleaseHeader(self, p);
    TMIMEHeader h = TMIMETree_ReadItem<TMIMEHeader>(self, header);
    TMIMEHeader_Finalize(&h);
    // h is a copy, and without this write the tree would go on holding handles that have just been
    // freed.
    TMIMETree_WriteItem(self, header, h);
}

void TMIMETree_RemoveHeaderRoot(MIMEData* self, tova_pix header_root)
{
    if (header_root == tova_pix_nil) return;
    for (tova_pix h = TTree_FirstChild(&self->fTree, header_root); h; h = TTree_Next(&self->fTree, h))
        TMIMETree_ReleaseHeader(self, h);
    // Takes out the root together with the headers below it, whose content has to be released by
    // then: the tree does not know what their fragments own.
    TTree_Remove(&self->fTree, header_root);
}

namespace {

void ReleaseOwnItems(MIMEData* self, tova_pix part)
{
    TMIMEPart p = TMIMETree_ReadItem<TMIMEPart>(self, part);
    // Headers and body are separate items that the part merely names, so removing the part from
    // the tree would not take them along.
    TMIMETree_RemoveHeaderRoot(self, p.fHeaderRoot);
    if (p.fBody) {
        TMIMEBody b = TMIMETree_ReadItem<TMIMEBody>(self, p.fBody);
        TMIMEBody_Finalize(&b);
        TTree_Remove(&self->fTree, p.fBody);
    }
    TMIMETree_WriteItem(self, part, TMIMEPart{});
}

// A part's links stay as its items go, so the walk goes on below it.
void ReleasePartItems(MIMEData* self, tova_pix top)
{
    EachItemBelow(self, top, [&](tova_pix part) { ReleaseOwnItems(self, part); });
}

}  // namespace

void TMIMETree_ReleasePart(MIMEData* self, tova_pix part)
{
    TOVA_ASSERT(part != tova_pix_nil);
    if (part) ReleasePartItems(self, part);
}

void TMIMETree_RemoveRoot(MIMEData* self, tova_pix root)
{
    // Releasing starts at the root's children and comes before the root is removed. Once the part
    // items are gone, the header roots and bodies they name could no longer be found.
    for (tova_pix c = TTree_FirstChild(&self->fTree, root); c; c = TTree_Next(&self->fTree, c))
        TMIMETree_ReleasePart(self, c);
    TTree_Remove(&self->fTree, root);
}
