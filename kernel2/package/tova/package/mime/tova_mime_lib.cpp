// MIME library: fragments, digest, messages, node operations, views and the
// iterator.
#include "package/tova/package/mime/tova_mime_lib.h"

#include "package/tova/package/mime/tova_mime_token.h"
#include "tova/libsk/sk_hstream.h"
#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

namespace {

// Stores MIME messages as nodes of a shared tree and gives access to their parts, headers,
// parameters and bodies. A message record holds its root node, the borrowed source bytes and a
// growing digest store; names, values and bodies are fragments that own memory, name a token, or
// point by offset into source or digest. Parts hang below the root, while header lists and bodies
// are separate nodes linked from the part record. Views and the iterator are plain pairs or
// triples of tree and nodes that own nothing. Bytes lent by a Ref call must be given back by the
// matching Unref.
TMIMEDataRecord* LockData(TMIMEData data)
{
    return data ? static_cast<TMIMEDataRecord*>(tova_std_handle_lock(data)) : nullptr;
}

// A fragment keeps the 32-bit id of a handle in its pointer-sized data field; this turns it back
// into a handle.
tova_vhandle VHandleOf(uintptr_t data) { return tova_vhandle{uint32_t(data)}; }

}  // namespace

// ---- Fragments --------------------------------------------------------------------

void TMIMEFragment_Set(TMIMEFragment* self, int32_t type, uintptr_t data, int32_t length, tova_bool borrowed)
{
    self->fData = data;
    // One word packs the borrowed flag, the type in bits 28 to 30 and the length below them: type
    // 5 contributes 0x50000000. Old content is overwritten without being released, and fOffset is
    // left alone, so a fragment in use goes through Reset instead.
    self->fWord = (borrowed ? TOVA_MIMEFRAG_BORROWED : 0u) | ((uint32_t(type) & 7u) << 28) |
                  (uint32_t(length) & TOVA_MIMEFRAG_LENGTH_MASK);
}

// The old content is released first, so the new data must not be the storage this fragment already
// owns. The offset ends up 0; source and digest fragments need theirs set afterwards.
void TMIMEFragment_Reset(TMIMEFragment* self, int32_t type, uintptr_t data, int32_t length, tova_bool borrowed)
{
    TMIMEFragment_Finalize(self);
    TMIMEFragment_Set(self, type, data, length, borrowed);
}

tova_bool TMIMEFragment_SetCopy(TMIMEFragment* self, const char* text, int32_t length)
{
    TOVA_ASSERT(length >= 0);
    if (length < 0) return tova_false;
    // The new string is made before the old content goes, so a failed allocation returns false and
    // leaves the fragment as it was.
    const TString s = String_NewSS(text, length);
    if (!s) return tova_false;
    TMIMEFragment_Reset(self, TOVA_MIMEFRAG_STRING, s.fId, length, tova_false);
    return tova_true;
}

// Frees the data just when the fragment owns it. Source, digest and token fragments refer to
// something kept elsewhere and fall through to the default. The fields end zeroed, so a second
// call on the same record does nothing.
void TMIMEFragment_Finalize(TMIMEFragment* self)
{
    if (!TMIMEFragment_IsBorrowed(self) && self->fData != 0) {
        switch (TMIMEFragment_Type(self)) {
        case TOVA_MIMEFRAG_MEMORY:
            tova_std_memory_free(reinterpret_cast<void*>(self->fData));
            break;
        case TOVA_MIMEFRAG_STREAM:
            THStream_Delete(THStream{uint32_t(self->fData)});
            break;
        case TOVA_MIMEFRAG_VHANDLE:
        case TOVA_MIMEFRAG_STRING:
            tova_std_vhandle_free(VHandleOf(self->fData));
            break;
        default:
            break;
        }
    }
    self->fWord = 0;
    self->fOffset = 0;
    self->fData = 0;
}

// Lends the bytes of a fragment, with the length set on success alone. A non-null result needs one
// Unref with the same mode, because handle and digest types stay locked until then; after null
// nothing is held and no Unref is due.
const char* TMIMEFragment_Ref(const TMIMEFragment* self, int32_t mode, int32_t* out_length)
{
    const int32_t type = TMIMEFragment_Type(self);
    const int32_t length = TMIMEFragment_Length(self);
    const char* result = nullptr;
    switch (type) {
    case TOVA_MIMEFRAG_EMPTY:
        tovaDebugPrintfPeer("TMIMEFragment_Ref : TMIMEFragment 0x%08x has illegal type %d\n",
                            unsigned(uintptr_t(self)), int(type));
        return nullptr;
    case TOVA_MIMEFRAG_MEMORY:
        result = reinterpret_cast<const char*>(self->fData);
        break;
    case TOVA_MIMEFRAG_STREAM:
        // A stream has no single block of bytes to lend, so the caller gets null and has to read
        // it as a stream.
        return nullptr;
    case TOVA_MIMEFRAG_SOURCE:
    case TOVA_MIMEFRAG_DIGEST: {
        if (self->fData == 0) {
            tovaDebugPrintfPeer("TMIMEFragment_Ref : illegal data.\n");
            return nullptr;
        }
        // For these two types the data field names the message and fOffset the start within its
        // bytes, which keeps the fragment valid when the digest store moves.
        const TMIMEData data{uint32_t(self->fData)};
        int32_t whole = 0;
        const char* base = type == TOVA_MIMEFRAG_SOURCE ? TMIMEData_RefSrc(data, mode, &whole, nullptr)
                                                        : TMIMEData_LockDigest(data, mode, &whole);
        // A body that has received nothing yet has offset -1 and length 0.
        const int64_t start = self->fOffset < 0 && length == 0 ? 0 : int64_t(self->fOffset);
        // The sum is taken in 64 bits and cannot wrap: offset 90 with length 20 against 100 bytes
        // gives 110 and is refused. The base is already held at this point, and must be given back
        // here since the caller will not call Unref after null.
        if (base == nullptr || start < 0 || start + length > whole) {
            if (base != nullptr) {
                if (type == TOVA_MIMEFRAG_SOURCE) TMIMEData_UnrefSrc(data, mode);
                else TMIMEData_UnlockDigest(data, mode);
            }
            tovaDebugPrintfPeer("TMIMEFragment_Ref : ugh!\n");
            return nullptr;
        }
        result = base + start;
        break;
    }
    case TOVA_MIMEFRAG_VHANDLE:
    case TOVA_MIMEFRAG_STRING:
        if (self->fData == 0) return nullptr;
        result = static_cast<const char*>(tova_std_vhandle_lock(VHandleOf(self->fData)));
        break;
    default: {
        int32_t n = 0;
        // A token packs its registry above bit 16 and its index in the low 16 bits: registry 2,
        // index 5 is 0x00020005. The length comes from the token's text, not from the fragment
        // word.
        result = TMIMEToken_Text(int32_t(self->fData >> 16), int32_t(self->fData & 0xFFFF), &n);
        if (result != nullptr && out_length != nullptr) *out_length = n;
        return result;
    }
    }
    if (result != nullptr && out_length != nullptr) *out_length = length;
    return result;
}

// Undoes what Ref locked for the same type. Memory and token bytes were lent without a lock, so
// they need nothing here.
void TMIMEFragment_Unref(const TMIMEFragment* self, int32_t mode)
{
    const int32_t type = TMIMEFragment_Type(self);
    switch (type) {
    case TOVA_MIMEFRAG_EMPTY:
        tovaDebugPrintfPeer("TMIMEFragment_Unref : TMIMEFragment 0x%08x has illegal type %d\n",
                            unsigned(uintptr_t(self)), int(type));
        break;
    case TOVA_MIMEFRAG_SOURCE:
    case TOVA_MIMEFRAG_DIGEST:
        if (self->fData == 0) {
            tovaDebugPrintfPeer("TMIMEFragment_Unref : illegal data.\n");
            break;
        }
        if (type == TOVA_MIMEFRAG_SOURCE) TMIMEData_UnrefSrc(TMIMEData{uint32_t(self->fData)}, mode);
        else TMIMEData_UnlockDigest(TMIMEData{uint32_t(self->fData)}, mode);
        break;
    case TOVA_MIMEFRAG_VHANDLE:
    case TOVA_MIMEFRAG_STRING:
        if (self->fData != 0) tova_std_vhandle_unlock(VHandleOf(self->fData));
        break;
    default:
        break;
    }
}

TMIMEFragment* TMIMEHeader_Fragment(TMIMEHeader* self, int32_t which)
{
    if (which == 0) return &self->fName;
    if (which == 1) return &self->fValue;
    tovaDebugPrintfPeer("TMIMEHeader_Fragment : illegal src request %x\n", unsigned(which));
    return nullptr;
}

// ---- Classes and messages ---------------------------------------------------------

tova_bool MIMEData_Initialize(MIMEData* self)
{
    tova_mem_fill(self, 0, int32_t(sizeof(*self)));
    return TTree_Init(&self->fTree);
}

// Releases the node storage alone and visits no fragments, so messages in this tree have to be
// deleted first or what they own is lost.
void MIMEData_Finalize(MIMEData* self) { TSpecArray_Release(&self->fTree.fBag.fNode); }

// Adds a message to a tree that others may share. The root is a one-byte node that holds the top
// part as its child and carries no part record of its own. The record keeps a plain pointer to the
// tree, which must therefore outlive the message.
TMIMEData MIMEData_New(MIMEData* self)
{
    TOVA_ASSERT(self);
    if (self == nullptr) return tova_handle_nil;
    const TMIMEData data = tova_std_handle_zeroalloc(int32_t(sizeof(TMIMEDataRecord)));
    if (!data) return tova_handle_nil;
    const tova_pix root = TTree_AddZeroNode(&self->fTree, 1);
    // A failed root also gives a nil store, so the one test below covers both failures and undoes
    // whatever was made.
    const tova_vhandle store = root ? tova_std_vhandle_alloc(0) : tova_vhandle_nil;
    if (!store) {
        if (root) TTree_Remove(&self->fTree, root);
        tova_std_handle_free(data);
        return tova_handle_nil;
    }
    TMIMEDataRecord* r = LockData(data);
    r->fClass = self;
    r->fRoot = root;
    r->fDigest.fStore = store;
    r->fDigest.fUsed = 0;
    TMIMEFragment_Set(&r->fSource, TOVA_MIMEFRAG_MEMORY, 0, 0, tova_true);
    tova_std_handle_unlock(data);
    return data;
}

// Owned fragments are released before their nodes are removed, since the node records hold the
// handles needed to free them. Release starts at the children because the root is no part.
void TMIMEData_Delete(TMIMEData self)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return;
    MIMEData* tree = r->fClass;
    const tova_pix root = r->fRoot;
    const tova_vhandle store = r->fDigest.fStore;
    tova_std_handle_unlock(self);
    if (root) {
        for (tova_pix c = TTree_FirstChild(&tree->fTree, root); c; c = TTree_Next(&tree->fTree, c))
            TMIMETree_ReleasePart(tree, c);
        TTree_Remove(&tree->fTree, root);
    }
    if (store) tova_std_vhandle_free(store);
    tova_std_handle_free(self);
}

MIMEData* TMIMEData_Tree(TMIMEData self)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return nullptr;
    MIMEData* tree = r->fClass;
    tova_std_handle_unlock(self);
    // The tree lies outside the message record, so the pointer stays good after the unlock.
    return tree;
}

tova_pix TMIMEData_Root(TMIMEData self)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return tova_pix_nil;
    const tova_pix root = r->fRoot;
    tova_std_handle_unlock(self);
    return root;
}

// The bytes are borrowed and not copied: they must stay in place until another call replaces them
// or the message goes. Source fragments hold offsets, so a reader may pass a larger or moved
// buffer as long as the earlier bytes keep their positions.
void TMIMEData_SetSrc(TMIMEData self, const char* bytes, int32_t length, tova_bool complete)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return;
    TMIMEFragment_Set(&r->fSource, TOVA_MIMEFRAG_MEMORY, uintptr_t(bytes), length, tova_true);
    r->fFlags = complete ? (r->fFlags | TOVA_MIMEDATA_SRC_COMPLETE) : (r->fFlags & ~TOVA_MIMEDATA_SRC_COMPLETE);
    tova_std_handle_unlock(self);
}

// The record is unlocked before returning, yet the pointer holds, because the source bytes lie
// outside the record. This is why TMIMEData_UnrefSrc has nothing to do.
const char* TMIMEData_RefSrc(TMIMEData self, int32_t, int32_t* out_length, tova_bool* out_complete)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return nullptr;
    const char* p = reinterpret_cast<const char*>(r->fSource.fData);
    if (out_length) *out_length = TMIMEFragment_Length(&r->fSource);
    if (out_complete) *out_complete = (r->fFlags & TOVA_MIMEDATA_SRC_COMPLETE) != 0 ? tova_true : tova_false;
    tova_std_handle_unlock(self);
    return p;
}

void TMIMEData_UnrefSrc(TMIMEData, int32_t) {}

tova_bool TMIMEData_SrcComplete(TMIMEData self)
{
    tova_bool complete = tova_false;
    // A nil message leaves the local untouched, so it reads as not complete.
    TMIMEData_RefSrc(self, 0, nullptr, &complete);
    return complete;
}

// Just the record is unlocked on return; the digest store stays locked behind a non-null pointer
// and needs one TMIMEData_UnlockDigest.
char* TMIMEData_LockDigest(TMIMEData self, int32_t, int32_t* out_length)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return nullptr;
    char* p = r->fDigest.fStore ? static_cast<char*>(tova_std_vhandle_lock(r->fDigest.fStore)) : nullptr;
    if (p != nullptr && out_length) *out_length = r->fDigest.fUsed;
    tova_std_handle_unlock(self);
    return p;
}

void TMIMEData_UnlockDigest(TMIMEData self, int32_t)
{
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return;
    if (r->fDigest.fStore) tova_std_vhandle_unlock(r->fDigest.fStore);
    tova_std_handle_unlock(self);
}

// Grows the digest and returns a locked pointer to the first new byte, with its offset. With 100
// bytes used, asking for 20 makes the used length 120 and the offset 100. Growth may move the
// store, so callers keep offsets, not pointers from an earlier lock.
char* TMIMEData_ExtendDigest(TMIMEData self, int32_t mode, int32_t length, int32_t* out_offset)
{
    TOVA_ASSERT(length >= 0);
    TMIMEDataRecord* r = LockData(self);
    if (r == nullptr) return nullptr;
    const int32_t used = r->fDigest.fUsed;
    const tova_vhandle store = r->fDigest.fStore;
    // Comparing against the limit less the used length avoids an overflow in used + length. The
    // limit of 28 bits fits below the type bits of a fragment word.
    const bool grown = store && length >= 0 && length <= 0x0FFFFFFF - used &&
                       (tova_std_vhandle_size(store) >= used + length || tova_std_vhandle_realloc(store, used + length));
    if (grown) r->fDigest.fUsed = used + length;
    tova_std_handle_unlock(self);
    if (!grown) return nullptr;
    char* p = TMIMEData_LockDigest(self, mode, nullptr);
    if (p == nullptr) return nullptr;
    if (out_offset) *out_offset = used;
    return p + used;
}

int32_t TMIMEData_AppendDigest(TMIMEData self, const void* bytes, int32_t length)
{
    TOVA_ASSERT(length > 0);
    if (length <= 0) return -1;
    int32_t offset = -1;
    char* p = TMIMEData_ExtendDigest(self, 1, length, &offset);
    if (p == nullptr) return -1;
    // Null bytes reserve the space without filling it; the caller then writes it through
    // TMIMEData_LockDigest and the returned offset.
    if (bytes) tova_mem_move(p, bytes, length);
    TMIMEData_UnlockDigest(self, 1);
    return offset;
}

// ---- Node operations --------------------------------------------------------------

tova_pix TMIMETree_NewPart(MIMEData* self)
{
    // The header list is a node of its own and not a child of the part, because the children of a
    // part are its subparts. The new part is still unlinked; the caller chains it into the tree.
    const tova_pix list = TTree_AddZeroNode(&self->fTree, 1);
    if (!list) return tova_pix_nil;
    const tova_pix part = TTree_AddZeroNode(&self->fTree, int32_t(sizeof(TMIMEPart)));
    if (!part) {
        TTree_Remove(&self->fTree, list);
        return tova_pix_nil;
    }
    TMIMETree_Write(self, part, TMIMEPart{list, tova_pix_nil});
    return part;
}

// The zeroed node belongs to no part until TMIMETree_SetBody links it.
tova_pix TMIMETree_NewBody(MIMEData* self) { return TTree_AddZeroNode(&self->fTree, int32_t(sizeof(TMIMEBody))); }

void TMIMETree_AppendHeader(MIMEData* self, tova_pix part, tova_pix header)
{
    TOVA_ASSERT(part && header);
    if (!part || !header) return;
    TTree_ChainChildBefore(&self->fTree, TMIMETree_PartHeaderList(self, part), tova_pix_nil, header);
}

void TMIMETree_SetBody(MIMEData* self, tova_pix part, tova_pix body)
{
    TOVA_ASSERT(part);
    if (!part) return;
    // Records are copied out, changed and written back. Just the link changes here: a former body
    // node is neither finalized nor removed, so whoever replaces a body has to release the old
    // one.
    TMIMEPart p = TMIMETree_Read<TMIMEPart>(self, part);
    p.fBody = body;
    TMIMETree_Write(self, part, p);
}

tova_pix TMIMETree_PartBody(MIMEData* self, tova_pix part)
{
    return part ? TMIMETree_Read<TMIMEPart>(self, part).fBody : tova_pix_nil;
}

// A nil part gives a nil list, which lets lookups be chained without a test at each step.
tova_pix TMIMETree_PartHeaderList(MIMEData* self, tova_pix part)
{
    return part ? TMIMETree_Read<TMIMEPart>(self, part).fHeaderList : tova_pix_nil;
}

namespace {

// An empty fragment is sorted out first, as Ref would log it as illegal. One whose bytes cannot be
// lent, such as a stream, compares as different.
bool FragmentEquals(const TMIMEFragment* f, const char* text, int32_t length, bool with_case)
{
    if (TMIMEFragment_Type(f) == TOVA_MIMEFRAG_EMPTY) return false;
    int32_t n = 0;
    const char* bytes = TMIMEFragment_Ref(f, 0, &n);
    if (bytes == nullptr) return false;
    // The length test comes first, so the byte compare does not run past the shorter text.
    const bool same = n == length && (with_case ? tova_mem_compare(bytes, text, length) == 0
                                                : tova_ss_iequal_ss(bytes, n, text, length) != 0);
    TMIMEFragment_Unref(f, 0);
    return same;
}

}  // namespace

// Matches names stored as tokens and skips those stored as text, even if they spell the same
// header; TMIMETree_FindHeaderByToken finds both kinds.
tova_pix TMIMETree_FindHeaderByID(MIMEData* self, tova_pix list, int32_t registry, int32_t index)
{
    if (!list) return tova_pix_nil;
    const uintptr_t token = TMIMEFragment_TokenData(registry, index);
    for (tova_pix h = TTree_FirstChild(&self->fTree, list); h; h = TTree_Next(&self->fTree, h)) {
        const TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self, h);
        if (TMIMEFragment_Type(&rec.fName) == TOVA_MIMEFRAG_TOKEN && rec.fName.fData == token) return h;
    }
    return tova_pix_nil;
}

tova_pix TMIMETree_FindHeader(MIMEData* self, tova_pix list, const char* name, int32_t length)
{
    if (!list) {
        if (!MIMEData_IsOlderReader(self)) tovaDebugPrintfPeer("TMIMETree_FindHeader : given pix is nil...\n");
        return tova_pix_nil;
    }
    TOVA_ASSERT(name && length > 0);
    if (name == nullptr || length <= 0) return tova_pix_nil;
    for (tova_pix h = TTree_FirstChild(&self->fTree, list); h; h = TTree_Next(&self->fTree, h)) {
        const TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self, h);
        // Names are compared with case here, and the first match in list order wins.
        if (FragmentEquals(&rec.fName, name, length, true)) return h;
    }
    return tova_pix_nil;
}

// Compares by the token's text, which also reaches names stored as tokens, since Ref yields their
// text. An unknown token gives nil.
tova_pix TMIMETree_FindHeaderByToken(MIMEData* self, tova_pix list, int32_t registry, int32_t index)
{
    int32_t n = 0;
    const char* text = TMIMEToken_Text(registry, index, &n);
    return text ? TMIMETree_FindHeader(self, list, text, n) : tova_pix_nil;
}

tova_pix TMIMETree_FindPartHeader(MIMEData* self, tova_pix part, int32_t registry, int32_t index)
{
    return TMIMETree_FindHeaderByToken(self, TMIMETree_PartHeaderList(self, part), registry, index);
}

tova_pix TMIMETree_FindPartParam(MIMEData* self, tova_pix part, int32_t registry, int32_t index,
                                 int32_t param_registry, int32_t param_index)
{
    const tova_pix h = TMIMETree_FindPartHeader(self, part, registry, index);
    // Parameters are child nodes of their header and use the same record, so the header node
    // serves as the list to search.
    return h ? TMIMETree_FindHeaderByToken(self, h, param_registry, param_index) : tova_pix_nil;
}

// A fragment stored as a token answers directly; one stored as text is looked up in the token
// tables. The outputs are written on success alone.
tova_bool TMIMETree_GetHeaderToken(MIMEData* self, tova_pix header, int32_t which, int32_t* out_registry,
                                   int32_t* out_index)
{
    if (!header || (which != 0 && which != 1)) return tova_false;
    const TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self, header);
    const TMIMEFragment* f = which == 0 ? &rec.fName : &rec.fValue;
    const int32_t type = TMIMEFragment_Type(f);
    if (type == TOVA_MIMEFRAG_TOKEN) {
        if (out_registry) *out_registry = int32_t(f->fData >> 16);
        if (out_index) *out_index = int32_t(f->fData & 0xFFFF);
        return tova_true;
    }
    if (type == TOVA_MIMEFRAG_EMPTY) return tova_false;
    int32_t name_id = -1;
    // What a text value means depends on its header, so the name is resolved first. That nested
    // call asks for the name, which ends the recursion at one level. Text values of headers other
    // than these two give false.
    if (which == 1) {
        int32_t reg = 0;
        if (!TMIMETree_GetHeaderToken(self, header, 0, &reg, &name_id) || reg != TOVA_MIMEREG_NAME)
            return tova_false;
        if (name_id != TOVA_MIMENAME_CONTENT_TRANSFER_ENCODING && name_id != TOVA_MIMENAME_CONTENT_DISPOSITION)
            return tova_false;
    }
    int32_t n = 0;
    const char* text = TMIMEFragment_Ref(f, 0, &n);
    if (text == nullptr) return tova_false;
    const TToken* found = nullptr;
    if (which == 0) found = TMIMEToken_FindHeaderName(text, n);
    else if (name_id == TOVA_MIMENAME_CONTENT_TRANSFER_ENCODING) found = TMIMEToken_FindTransferEncoding(text, n);
    else found = TMIMEToken_FindDisposition(text, n);
    TMIMEFragment_Unref(f, 0);
    if (found == nullptr) return tova_false;
    // A text value reports the header's name id as its registry.
    if (out_registry) *out_registry = which == 0 ? TOVA_MIMEREG_NAME : name_id;
    if (out_index) *out_index = found->fID;
    return tova_true;
}

namespace {

// Gives -1 for a nil header, an unresolved value or a token from another registry, so the part
// queries below need no checks of their own.
int16_t ValueTokenIn(MIMEData* self, tova_pix header, int32_t registry)
{
    int32_t reg = 0, idx = -1;
    if (header && TMIMETree_GetHeaderToken(self, header, 1, &reg, &idx) && reg == registry) return int16_t(idx);
    return -1;
}

}  // namespace

// A content type kept as text gives -1, because text values are resolved just for transfer
// encoding and disposition.
int16_t TMIMETree_PartContentType(MIMEData* self, tova_pix part)
{
    return ValueTokenIn(self, TMIMETree_FindPartHeader(self, part, TOVA_MIMEREG_NAME, TOVA_MIMENAME_CONTENT_TYPE),
                        TOVA_MIMEREG_TYPE);
}

// Goes two levels down, from the Content-Type header to its charset parameter; either one missing
// gives -1, and so does a charset kept as text.
int16_t TMIMETree_PartCharset(MIMEData* self, tova_pix part)
{
    return ValueTokenIn(self,
                        TMIMETree_FindPartParam(self, part, TOVA_MIMEREG_NAME, TOVA_MIMENAME_CONTENT_TYPE,
                                                TOVA_MIMEREG_NAME, TOVA_MIMENAME_CHARSET),
                        TOVA_MIMEREG_CHARSET);
}

int16_t TMIMETree_PartTransferEncoding(MIMEData* self, tova_pix part)
{
    return ValueTokenIn(
        self, TMIMETree_FindPartHeader(self, part, TOVA_MIMEREG_NAME, TOVA_MIMENAME_CONTENT_TRANSFER_ENCODING),
        TOVA_MIMEREG_ENCODING);
}

namespace {

tova_pix BoundaryParam(MIMEData* self, tova_pix part)
{
    return TMIMETree_FindPartParam(self, part, TOVA_MIMEREG_NAME, TOVA_MIMENAME_CONTENT_TYPE, TOVA_MIMEREG_NAME,
                                   TOVA_MIMENAME_BOUNDARY);
}

}  // namespace

// A null result covers a missing header, a missing parameter and an empty value alike, and needs
// no Unref.
const char* TMIMETree_RefBoundary(MIMEData* self, tova_pix part, int32_t mode, int32_t* out_length)
{
    const tova_pix p = BoundaryParam(self, part);
    if (!p) return nullptr;
    const TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self, p);
    if (TMIMEFragment_Type(&rec.fValue) == TOVA_MIMEFRAG_EMPTY) return nullptr;
    return TMIMEFragment_Ref(&rec.fValue, mode, out_length);
}

void TMIMETree_UnrefBoundary(MIMEData* self, tova_pix part, int32_t mode)
{
    // The parameter is looked up again rather than remembered, so the part's headers must not
    // change between Ref and Unref, or a different fragment would be unlocked.
    const tova_pix p = BoundaryParam(self, part);
    if (!p) return;
    const TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self, p);
    if (TMIMEFragment_Type(&rec.fValue) != TOVA_MIMEFRAG_EMPTY) TMIMEFragment_Unref(&rec.fValue, mode);
}

const char* TMIMETree_RefBodyByPart(MIMEData* self, tova_pix part, int32_t mode, int32_t* out_length,
                                    int32_t* out_charset, int32_t* out_encoding)
{
    const tova_pix body = TMIMETree_PartBody(self, part);
    if (!body) {
        if (!MIMEData_IsOlderReader(self))
            tovaDebugPrintfPeer("TMIMETree_RefBodyByPart : the body of %08x is EMPTY.\n", unsigned(part));
        return nullptr;
    }
    const TMIMEBody b = TMIMETree_Read<TMIMEBody>(self, body);
    // For the older reader an empty body is an ordinary answer; returning here keeps Ref from
    // logging it.
    if (MIMEData_IsOlderReader(self) && TMIMEFragment_Type(&b.fBody) == TOVA_MIMEFRAG_EMPTY) return nullptr;
    const char* p = TMIMEFragment_Ref(&b.fBody, mode, out_length);
    if (p == nullptr) return nullptr;
    // Charset and encoding are written once the bytes are held, so they keep the caller's values
    // after a null result.
    if (out_charset) *out_charset = TMIMEBody_Charset(&b);
    if (out_encoding) *out_encoding = TMIMEBody_Encoding(&b);
    return p;
}

void TMIMETree_UnrefBodyByPart(MIMEData* self, tova_pix part, int32_t mode)
{
    const tova_pix body = TMIMETree_PartBody(self, part);
    if (!body) {
        if (!MIMEData_IsOlderReader(self))
            tovaDebugPrintfPeer("TMIMETree_RefBodyByPart : the body of %08x is EMPTY.\n", unsigned(part));
        return;
    }
    const TMIMEBody b = TMIMETree_Read<TMIMEBody>(self, body);
    if (MIMEData_IsOlderReader(self) && TMIMEFragment_Type(&b.fBody) == TOVA_MIMEFRAG_EMPTY) return;
    TMIMEFragment_Unref(&b.fBody, mode);
}

int32_t TMIMETree_CountChildren(MIMEData* self, tova_pix node, tova_bool deep)
{
    if (!node) return 0;
    int32_t n = 0;
    if (!deep) {
        for (tova_pix c = TTree_FirstChild(&self->fTree, node); c; c = TTree_Next(&self->fTree, c)) ++n;
        return n;
    }
    // A walk, not a recursion: a hostile message nests as deep as its size allows.
    TTree_ForEach(
        &self->fTree, TOVA_TREE_FOREACH_NODATA, node,
        [](tova_pix, int32_t direction, void*, void* user) -> int32_t {
            if (direction == TOVA_DOWN) ++*static_cast<int32_t*>(user);
            return 0;
        },
        &n, nullptr);
    // The walk counts the starting node too, hence the one less: a node with two children, one of
    // which has a child, is entered 4 times and gives 3.
    return n > 0 ? n - 1 : 0;
}

// Parameters are released before their header by the same routine, as they share its record
// layout. The nodes themselves stay in the tree for the caller to remove.
void TMIMETree_ReleaseHeader(MIMEData* self, tova_pix header)
{
    for (tova_pix p = TTree_FirstChild(&self->fTree, header); p; p = TTree_Next(&self->fTree, p))
        TMIMETree_ReleaseHeader(self, p);
    TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self, header);
    TMIMEFragment_Finalize(&rec.fName);
    TMIMEFragment_Finalize(&rec.fValue);
    // Finalize cleared a local copy; writing it back keeps the node from still naming freed data
    // if it is released again.
    TMIMETree_Write(self, header, rec);
}

namespace {

void ReleasePartOwn(MIMEData* self, tova_pix part)
{
    const TMIMEPart p = TMIMETree_Read<TMIMEPart>(self, part);
    if (p.fHeaderList) {
        // The list and the body are not below the part in the tree, so removing the part would not
        // reach them. They go here, fragments first.
        for (tova_pix h = TTree_FirstChild(&self->fTree, p.fHeaderList); h; h = TTree_Next(&self->fTree, h))
            TMIMETree_ReleaseHeader(self, h);
        TTree_Remove(&self->fTree, p.fHeaderList);
    }
    if (p.fBody) {
        TMIMEBody b = TMIMETree_Read<TMIMEBody>(self, p.fBody);
        TMIMEFragment_Finalize(&b.fBody);
        TTree_Remove(&self->fTree, p.fBody);
    }
    // A cleared record makes a second release of this part find no list and no body.
    TMIMETree_Write(self, part, TMIMEPart{});
}

}  // namespace

// Releases what the part and all its subparts own but leaves the part nodes in the tree; the
// caller removes them, as TMIMEData_Delete does with its root.
void TMIMETree_ReleasePart(MIMEData* self, tova_pix part)
{
    TOVA_ASSERT(part);
    if (!part) return;
    // The part links stay while their records go, so the walk goes on below them.
    TTree_ForEach(
        &self->fTree, TOVA_TREE_FOREACH_NODATA, part,
        [](tova_pix pix, int32_t direction, void*, void* user) -> int32_t {
            // Acting on the way down alone handles a part once, though the walk may pass it again
            // on the way up.
            if (direction == TOVA_DOWN) ReleasePartOwn(static_cast<MIMEData*>(user), pix);
            return 0;
        },
        self, nullptr);
}

// ---- Views ------------------------------------------------------------------------

int32_t TMIMEOpaque_Length(const TMIMEOpaque* self)
{
    // An unusable view gives -1, while a usable view with no items gives 0.
    if (self == nullptr || self->fTree == nullptr || !self->fRoot) return -1;
    return TMIMETree_CountChildren(self->fTree, self->fRoot, tova_false);
}

// Walks the sibling links, so item 50 costs 50 steps and a loop over all indexes is quadratic. An
// index past the end or below 0 gives nil.
tova_pix TMIMEOpaque_Item(const TMIMEOpaque* self, int32_t index)
{
    if (self == nullptr || self->fTree == nullptr || !self->fRoot || index < 0) return tova_pix_nil;
    tova_pix c = TTree_FirstChild(&self->fTree->fTree, self->fRoot);
    while (c && index-- > 0) c = TTree_Next(&self->fTree->fTree, c);
    return c;
}

namespace {

// Fills the view even when the root is nil; the count is then 0, and TMIMEOpaque_Length of that
// view is -1.
int32_t ViewOf(MIMEData* tree, tova_pix root, TMIMEOpaque* out_view)
{
    if (out_view) *out_view = TMIMEOpaque{tree, root};
    return TMIMETree_CountChildren(tree, root, tova_false);
}

}  // namespace

// The view's root is the message root, so its items are the parts directly below it and item 0 is
// the top part.
int32_t TMIMEData_GetMIMEParts(TMIMEData data, TMIMEParts* out_parts)
{
    TMIMEDataRecord* r = LockData(data);
    if (r == nullptr) return -1;
    MIMEData* tree = r->fClass;
    const tova_pix root = r->fRoot;
    tova_std_handle_unlock(data);
    return ViewOf(tree, root, out_parts);
}

// The chosen part becomes the root of the new view, whose items are its subparts. A bad index
// gives -1 and leaves *out_parts as it was.
int32_t TMIMEParts_GetMIMEParts(const TMIMEParts* self, int32_t index, TMIMEParts* out_parts)
{
    const tova_pix part = TMIMEOpaque_Item(self, index);
    if (!part) return -1;
    return ViewOf(self->fTree, part, out_parts);
}

int32_t TMIMEParts_GetMIMEHeaders(const TMIMEParts* self, int32_t index, TMIMEHeaders* out_headers)
{
    const tova_pix part = TMIMEOpaque_Item(self, index);
    if (!part) return -1;
    // Headers come from the separate list node; using the part itself would show its subparts
    // instead.
    return ViewOf(self->fTree, TMIMETree_PartHeaderList(self->fTree, part), out_headers);
}

int32_t TMIMEHeaders_GetMIMEParams(const TMIMEHeaders* self, int32_t index, TMIMEHeaders* out_params)
{
    const tova_pix header = TMIMEOpaque_Item(self, index);
    if (!header) {
        // Clearing the view makes later calls on it fail cleanly if the caller ignores the -1. The
        // older reader keeps the view it passed in.
        if (out_params && !(self != nullptr && MIMEData_IsOlderReader(self->fTree))) *out_params = TMIMEOpaque{};
        return -1;
    }
    return ViewOf(self->fTree, header, out_params);
}

const char* TMIMEHeaders_RefSrc(const TMIMEHeaders* self, int32_t index, int32_t which, int32_t mode,
                                int32_t* out_length, int32_t* out_tag)
{
    const tova_pix header = TMIMEOpaque_Item(self, index);
    if (!header) return nullptr;
    // The older reader gets its null before TMIMEHeader_Fragment would log the illegal request.
    if (MIMEData_IsOlderReader(self->fTree) && which != 0 && which != 1) return nullptr;
    // The record is a local copy, but the returned pointer leads to the fragment's data and not
    // into the copy, so it outlives this call. Give it back through TMIMEHeaders_UnrefSrc with the
    // same index, which and mode.
    TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self->fTree, header);
    const TMIMEFragment* f = TMIMEHeader_Fragment(&rec, which);
    if (f == nullptr || TMIMEFragment_Type(f) == TOVA_MIMEFRAG_EMPTY) return nullptr;
    if (out_tag) *out_tag = rec.fTag;
    return TMIMEFragment_Ref(f, mode, out_length);
}

void TMIMEHeaders_UnrefSrc(const TMIMEHeaders* self, int32_t index, int32_t which, int32_t mode)
{
    // The header is found again by index, so none may be inserted or removed ahead of it while its
    // bytes are held.
    const tova_pix header = TMIMEOpaque_Item(self, index);
    if (!header || (MIMEData_IsOlderReader(self->fTree) && which != 0 && which != 1)) return;
    TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self->fTree, header);
    const TMIMEFragment* f = TMIMEHeader_Fragment(&rec, which);
    if (f != nullptr && TMIMEFragment_Type(f) != TOVA_MIMEFRAG_EMPTY) TMIMEFragment_Unref(f, mode);
}

int32_t TMIMEHeaders_FindHeaderIdxWithCaseNth(const TMIMEHeaders* self, int32_t which, const char* text,
                                              int32_t length, tova_bool with_case, int32_t nth)
{
    TOVA_ASSERT(text && length > 0);
    if (self == nullptr || self->fTree == nullptr || !self->fRoot || text == nullptr || length <= 0 ||
        (which != 0 && which != 1))
        return -1;
    // The older reader has no occurrence number: the first match answers.
    if (MIMEData_IsOlderReader(self->fTree)) nth = 0;
    int32_t index = 0;
    for (tova_pix h = TTree_FirstChild(&self->fTree->fTree, self->fRoot); h;
         h = TTree_Next(&self->fTree->fTree, h), ++index) {
        const TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self->fTree, h);
        // The count goes down on matches alone, as the compare comes first: with nth 1 the first
        // match lowers it to 0 and the second one returns its index.
        if (FragmentEquals(which == 0 ? &rec.fName : &rec.fValue, text, length, with_case != 0) && nth-- == 0)
            return index;
    }
    return -1;
}

tova_bool TMIMEHeaders_GetToken(const TMIMEHeaders* self, int32_t index, int32_t which, int32_t* out_registry,
                                int32_t* out_index)
{
    const tova_pix header = TMIMEOpaque_Item(self, index);
    return header ? TMIMETree_GetHeaderToken(self->fTree, header, which, out_registry, out_index) : tova_false;
}

// ---- Iterator ---------------------------------------------------------------------

tova_bool TMIMEIterator_Initialize(TMIMEIterator* self, TMIMEData data)
{
    TMIMEDataRecord* r = LockData(data);
    if (r == nullptr) return tova_false;
    MIMEData* tree = r->fClass;
    const tova_pix root = r->fRoot;
    tova_std_handle_unlock(data);
    // The walk starts at the top part, below the bare root. A message without parts gives false
    // and leaves the iterator as it was.
    const tova_pix top = root ? TTree_FirstChild(&tree->fTree, root) : tova_pix_nil;
    if (!top) return tova_false;
    *self = TMIMEIterator{tree, root, top};
    return tova_true;
}

// The iterator owns nothing; clearing it makes further moves return nil.
void TMIMEIterator_Finalize(TMIMEIterator* self) { *self = TMIMEIterator{}; }

// Looks up a neighbour of the current part without moving. Nil means there is none in that
// direction, or that the iterator has been finalized.
tova_pix TMIMEIterator_RelPart(const TMIMEIterator* self, int32_t relation)
{
    if (self->fTree == nullptr || !self->fCurrent) return tova_pix_nil;
    TTree* tree = &self->fTree->fTree;
    tova_pix target = tova_pix_nil;
    switch (relation) {
    case TOVA_MIMEREL_SELF: target = self->fCurrent; break;
    case TOVA_MIMEREL_PARENT: target = TTree_Parent(tree, self->fCurrent); break;
    case TOVA_MIMEREL_PREV:
        // The backward links are circular: a first child has no previous sibling.
        if (const tova_pix parent = TTree_Parent(tree, self->fCurrent))
            if (TTree_FirstChild(tree, parent) != self->fCurrent) target = TTree_Prev(tree, self->fCurrent);
        break;
    case TOVA_MIMEREL_NEXT: target = TTree_Next(tree, self->fCurrent); break;
    case TOVA_MIMEREL_FIRST_CHILD: target = TTree_FirstChild(tree, self->fCurrent); break;
    case TOVA_MIMEREL_LAST_CHILD: target = TTree_LastChild(tree, self->fCurrent); break;
    default:
        if (!MIMEData_IsOlderReader(self->fTree))
            tovaDebugPrintfPeer("TMIMEIterator_RelPart : unsupported rel-ID. %d\n", int(relation));
        return tova_pix_nil;
    }
    // The root is hidden from callers, so the top part appears to have no parent and an upward
    // walk ends there.
    return target == self->fRoot ? tova_pix_nil : target;
}

// Without a target the iterator stays where it is, so a failed move can be followed by another
// try.
tova_bool TMIMEIterator_Visit(TMIMEIterator* self, int32_t relation)
{
    const tova_pix target = TMIMEIterator_RelPart(self, relation);
    if (!target) return tova_false;
    self->fCurrent = target;
    return tova_true;
}

int32_t TMIMEIterator_GetMIMEHeaders(const TMIMEIterator* self, TMIMEHeaders* out_headers)
{
    if (self->fTree == nullptr || !self->fCurrent) return -1;
    return ViewOf(self->fTree, TMIMETree_PartHeaderList(self->fTree, self->fCurrent), out_headers);
}

// A part without headers, Content-Type or boundary gives 0 with a nil string, so callers test the
// string; just a failed allocation gives an error. Names are compared without case. The caller
// owns the string and frees it.
int32_t TMIMEIterator_GetBoundary(const TMIMEIterator* self, TString* out_string)
{
    *out_string = tova_vhandle_nil;
    TMIMEHeaders headers{};
    if (TMIMEIterator_GetMIMEHeaders(self, &headers) <= 0) return 0;
    const int32_t type = TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "content-type", 12, tova_false, 0);
    TMIMEHeaders params{};
    if (type < 0 || TMIMEHeaders_GetMIMEParams(&headers, type, &params) <= 0) return 0;
    const int32_t b = TMIMEHeaders_FindHeaderIdxWithCaseNth(&params, 0, "boundary", 8, tova_false, 0);
    if (b < 0) return 0;
    int32_t n = 0;
    const char* value = TMIMEHeaders_RefSrc(&params, b, 1, 0, &n, nullptr);
    if (value == nullptr) return 0;
    // The string is made while the bytes are still held; after the Unref below the pointer may no
    // longer be used.
    const TString s = String_NewSS(value, n);
    TMIMEHeaders_UnrefSrc(&params, b, 1, 0);
    if (!s) return TOVA_E_NOMEM;
    *out_string = s;
    return 0;
}

// Moves the iterator up to reuse TMIMEIterator_GetBoundary and puts it back on both ways out. One
// level from a subpart gives the boundary of its enclosing part; from the top part there is no
// parent, so the result is 0 with a nil string.
int32_t TMIMEIterator_GetAncestorBoundary(TMIMEIterator* self, TString* out_string, int32_t levels)
{
    *out_string = tova_vhandle_nil;
    const tova_pix start = self->fCurrent;
    for (int32_t i = 0; i < levels; ++i) {
        if (!TMIMEIterator_Visit(self, TOVA_MIMEREL_PARENT)) {
            self->fCurrent = start;
            return 0;
        }
    }
    const int32_t result = TMIMEIterator_GetBoundary(self, out_string);
    self->fCurrent = start;
    return result;
}

}  // namespace tova2
