// POST data: the items of on-demand data, actual data, references and equality.
#include "tova/libinet/content/tova_postdata.h"

#include <cstring>


namespace {

// Builds POST bodies in one growing block per object, either as a run of items or as raw bytes. An
// item is a name behind a four-byte big-endian length, a kind byte, then further length-prefixed
// texts or a token. The append functions work out an item's whole size first and hand GrowAndWrite
// a writer that fills it in one go, so a failed append leaves the used length as it was. Secret
// pairs lie in the block like ordinary ones; offset records in a second block mark them, and the
// copying functions walk those records in order to mask or drop the pairs. Filling expects an
// object with a single reference.
void PutBE32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

// Appends `size` bytes at the end of the data block through the writer; -6
// with nothing changed when the block cannot grow.
template <typename Writer>
int32_t GrowAndWrite(TPostData* self, int32_t size, Writer write)
{
    // Compared by subtraction, because old + size could itself overflow.
    if (size > INT32_MAX - self->fDataLength)
        return TOVA_E_NOMEM;
    const int32_t old = self->fDataLength;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
        if (!tova_std_vhandle_realloc(self->fData, old + size))
            return TOVA_E_NOMEM;
    }
    // Locked only after the resize, since the block may have moved. The writer must fill exactly
    // `size` bytes: the used length grows by that much whatever it wrote.
    TovaLocked<uint8_t, tova_vhandle> block(self->fData);
    write(block.get() + old);
    self->fDataLength = old + size;
    return TOVA_E_OK;
}

// Writes a length and the bytes.
uint8_t* PutText(uint8_t* at, const char* text, int32_t length)
{
    PutBE32(at, uint32_t(length));
    // An empty text is just four zero bytes, and its pointer is never read, so it may be null.
    if (length > 0)
        memcpy(at + 4, text, size_t(length));
    return at + 4 + length;
}

// Gate for adding items: asserts that the object has a single owner and tells whether it holds
// on-demand items. Actual data has no item structure to append to.
bool Check(TPostData* self)
{
    TOVA_ASSERT_MSG(self->fRefCount == 1, "iself->fRefCount == 1");
    return (self->fType & TOVA_POSTDATA_TYPE_MASK) == TOVA_POSTDATA_TYPE_ONDEMAND;
}

}  // namespace

TPostData* PostData_New(uint32_t type, int32_t encoding)
{
    TOVA_ASSERT_MSG(type == TOVA_POSTDATA_TYPE_ONDEMAND || type == TOVA_POSTDATA_TYPE_ACTUAL,
                    "in_type == TOVA_POSTDATA_TYPE_ONDEMAND || in_type == TOVA_POSTDATA_TYPE_ACTUAL");
    TOVA_ASSERT_MSG(encoding == TOVA_CONTENT_POST_URLENCODED || encoding == TOVA_CONTENT_POST_PLAINTEXT ||
                        encoding == TOVA_CONTENT_POST_MULTIPART || encoding == TOVA_CONTENT_POST_RAW,
                    "in_encoding is one of the POST encodings");
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    // The zeroed record already means no data, no secrets and no special-file procedures; the
    // append functions rely on those nulls to tell a first use from a later one.
    auto* self = static_cast<TPostData*>(tova_std_memory_zeroalloc(int32_t(sizeof(TPostData))));
    if (self == nullptr)
        return nullptr;
    // Even an empty body owns a data handle, so later growth can always reallocate and
    // TPostData_Delete can free it without a test.
    self->fData = tova_std_vhandle_alloc(0);
    if (!self->fData) {
        tova_std_memory_free(self);
        return nullptr;
    }
    self->fType = type;
    self->fEncoding = encoding;
    self->fRefCount = 1;
    return self;
}

// Hands back the same object with one more reference, to be dropped with TPostData_Delete. From
// then on the single-owner assertions of the filling functions no longer hold.
TPostData* TPostData_Ref(TPostData* self)
{
    TOVA_ASSERT_MSG(self->fRefCount > 0, "iself->fRefCount > 0");
    ++self->fRefCount;
    return self;
}

void TPostData_Delete(TPostData* self)
{
    // Null is accepted. Otherwise one reference is dropped, and the storage goes with the last
    // one.
    if (self == nullptr || --self->fRefCount > 0)
        return;
    tova_std_vhandle_free(self->fData);
    if (self->fSecrets)
        tova_std_vhandle_free(self->fSecrets);
    tova_std_memory_free(self);
}

tova_bool TPostData_IsEqual(const TPostData* a, const TPostData* b)
{
    if (a == b)
        return tova_true;
    if (a == nullptr || b == nullptr)
        return tova_false;
    // Bodies that hold files equal nothing but themselves, even when their stored bytes match.
    if ((a->fType & TOVA_POSTDATA_HAS_FILES) || (b->fType & TOVA_POSTDATA_HAS_FILES))
        return tova_false;
    // The whole fType is compared. The secret records are not: two bodies with the same bytes are
    // equal even if only one marks a pair as secret.
    if (a->fType != b->fType || a->fEncoding != b->fEncoding || a->fDataLength != b->fDataLength)
        return tova_false;
    if (a->fDataLength == 0)
        return tova_true;
    TovaLocked<uint8_t, tova_vhandle> x(a->fData);
    TovaLocked<uint8_t, tova_vhandle> y(b->fData);
    return memcmp(x.get(), y.get(), size_t(a->fDataLength)) == 0 ? tova_true : tova_false;
}

int32_t TPostData_AppendData(TPostData* self, const char* name, int32_t name_length, const char* value,
                             int32_t value_length)
{
    if (!Check(self))
        return TOVA_E_GENERIC;
    // Phrased so that no sum can overflow: with a huge name the right side turns negative and any
    // value length is refused.
    if (name_length < 0 || value_length < 0 || value_length > INT32_MAX - 9 - name_length)
        return TOVA_E_INVAL;
    // The 9 is two four-byte lengths and the kind byte. Name "q" with value "cats" takes 1 + 4 + 9
    // = 14 bytes: length 1, "q", the kind, length 4, "cats".
    return GrowAndWrite(self, name_length + value_length + 9, [&](uint8_t* at) {
        at = PutText(at, name, name_length);
        *at++ = TOVA_POSTDATA_IS_VALUE;
        PutText(at, value, value_length);
    });
}

int32_t TPostData_AppendSecretData(TPostData* self, const char* name, int32_t name_length, const char* value,
                                   int32_t value_length)
{
    // Start of the pair to come, used both for its record and to take the pair back.
    const int32_t at = self->fDataLength;
    const int32_t made = TPostData_AppendData(self, name, name_length, value, value_length);
    if (made != TOVA_E_OK)
        return made;
    // Without room to remember the secret the pair goes too: never shown in the clear.
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    // Room for one more record. The count itself is raised only once the record is written.
    const int32_t size = (self->fSecretCount + 1) * int32_t(sizeof(TPostDataSecret));
    const bool kept = self->fSecrets ? tova_std_vhandle_realloc(self->fSecrets, size)
                                     : (self->fSecrets = tova_std_vhandle_alloc(size)) != tova_vhandle_nil;
    if (!kept) {
        // Lowering the used length is enough to drop the pair; the larger block stays and is
        // overwritten by the next append.
        self->fDataLength = at;
        return TOVA_E_NOMEM;
    }
    TovaLocked<TPostDataSecret, tova_vhandle> secrets(self->fSecrets);
    // The record spans the whole item. Secret "pw" = "abc" after 14 bytes of items adds 2 + 3 + 9
    // bytes and is kept as {14, 2, 28}.
    secrets.get()[self->fSecretCount++] = TPostDataSecret{at, name_length, self->fDataLength};
    return TOVA_E_OK;
}

namespace {

// A copy of the items with each secret pair masked or left out.
TPostData* CopyHidingSecrets(TPostData* self, bool masked)
{
    TPostData* shown = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, self->fEncoding);
    if (!shown)
        return nullptr;
    // Takes over the HAS_ bits, and lets actual data be copied too: it has no secrets, so its
    // bytes go across in one run.
    shown->fType = self->fType;
    shown->fFetchSpecialFileProc = self->fFetchSpecialFileProc;
    shown->fDeleteSpecialFileProc = self->fDeleteSpecialFileProc;
    int32_t result = TOVA_E_OK;
    int32_t from = 0;
    // Runs once more than there are secrets; the extra round copies what follows the last one. The
    // records must be in ascending order, which appending at the end guarantees.
    for (int32_t i = 0; i <= self->fSecretCount && result == TOVA_E_OK; ++i) {
        TPostDataSecret secret{self->fDataLength, 0, self->fDataLength};
        if (i < self->fSecretCount) {
            TovaLocked<const TPostDataSecret, tova_vhandle> secrets(self->fSecrets);
            secret = secrets.get()[i];
        }
        // Locked while the copy grows: the source stays where it is.
        TovaLocked<const uint8_t, tova_vhandle> block(self->fData);
        const uint8_t* bytes = block.get();
        // The items before the secret as they are.
        if (secret.fAt > from)
            result = GrowAndWrite(shown, secret.fAt - from,
                                  [&](uint8_t* to) { memcpy(to, bytes + from, size_t(secret.fAt - from)); });
        // The name is read straight from the source item, behind its four length bytes. For 14
        // plain bytes and the secret {14, 2, 28}, "pw" lies at 18; the masked pair takes 2 + 8 + 9
        // bytes, so the copy has 33 bytes, or 14 when secrets are left out. The new pair gets no
        // secret record.
        if (masked && i < self->fSecretCount && result == TOVA_E_OK)
            result = TPostData_AppendData(shown, reinterpret_cast<const char*>(bytes + secret.fAt + 4),
                                          secret.fNameLength, TOVA_POSTDATA_SECRET_MASK,
                                          int32_t(sizeof TOVA_POSTDATA_SECRET_MASK - 1));
        // Skips the original pair, so its value never reaches the copy.
        from = secret.fEnd;
    }
    if (result != TOVA_E_OK) {
        TPostData_Delete(shown);
        return nullptr;
    }
    return shown;
}

}  // namespace

int32_t TPostData_AppendItems(TPostData* self, const TPostData* other)
{
    // Appending a body to itself is refused, as its block would be both source and the one being
    // resized.
    if (!Check(self) || self == other || (other->fType & TOVA_POSTDATA_TYPE_MASK) != TOVA_POSTDATA_TYPE_ONDEMAND ||
        (other->fType & TOVA_POSTDATA_HAS_FILES))
        return TOVA_E_INVAL;
    // Old end of this body, by which the other's secret offsets are shifted.
    const int32_t at = self->fDataLength;
    if (other->fSecretCount > 0) {
        // The other's secrets stay secret after the items they mark.
        TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
        // Record room is made before the items are copied, so nothing can fail once the items are
        // in. If the copy fails, the spare room is harmless because the count has not changed.
        const int32_t size = (self->fSecretCount + other->fSecretCount) * int32_t(sizeof(TPostDataSecret));
        if (self->fSecrets ? !tova_std_vhandle_realloc(self->fSecrets, size)
                           : !(self->fSecrets = tova_std_vhandle_alloc(size)))
            return TOVA_E_NOMEM;
    }
    if (other->fDataLength > 0) {
        TovaLocked<const uint8_t, tova_vhandle> items(other->fData);
        const int32_t made = GrowAndWrite(self, other->fDataLength,
                                          [&](uint8_t* to) { memcpy(to, items.get(), size_t(other->fDataLength)); });
        if (made != TOVA_E_OK)
            return made;
    }
    if (other->fSecretCount > 0) {
        TovaLocked<TPostDataSecret, tova_vhandle> mine(self->fSecrets);
        TovaLocked<const TPostDataSecret, tova_vhandle> theirs(other->fSecrets);
        for (int32_t i = 0; i < other->fSecretCount; ++i) {
            const TPostDataSecret& secret = theirs.get()[i];
            // Offsets count from the start of the block: {0, 2, 14} appended after 14 bytes
            // becomes {14, 2, 28}.
            mine.get()[self->fSecretCount++] = TPostDataSecret{secret.fAt + at, secret.fNameLength, secret.fEnd + at};
        }
    }
    return TOVA_E_OK;
}

int32_t TPostData_ReplaceWithActual(TPostData* self, const char* bytes, int32_t length)
{
    // `bytes` must not point into this object's own block, which is resized before they are
    // copied.
    TOVA_ASSERT_MSG(self->fRefCount == 1, "iself->fRefCount == 1");
    if (length < 0)
        return TOVA_E_INVAL;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
        if (!tova_std_vhandle_realloc(self->fData, length))
            return TOVA_E_NOMEM;
    }
    if (length > 0) {
        TovaLocked<uint8_t, tova_vhandle> block(self->fData);
        memcpy(block.get(), bytes, size_t(length));
    }
    self->fDataLength = length;
    // Plain assignment, so the HAS_ bits go along with the items they described.
    self->fType = TOVA_POSTDATA_TYPE_ACTUAL;
    if (self->fSecrets)
        tova_std_vhandle_free(self->fSecrets);
    // Cleared so that TPostData_Delete does not free the handle a second time.
    self->fSecrets = tova_vhandle_nil;
    self->fSecretCount = 0;
    return TOVA_E_OK;
}

// The result is a separate object with one reference, which the caller must delete.
TPostData* TPostData_NewShownCopy(TPostData* self) { return CopyHidingSecrets(self, true); }

TPostData* TPostData_NewCopyWithoutSecrets(TPostData* self) { return CopyHidingSecrets(self, false); }

namespace {

// A file or special-file item: name, kind, file name, content type, then
// `tail` bytes that `write_tail` fills. Only multipart and raw data carry files.
template <typename Tail>
int32_t AppendFileItem(TPostData* self, uint8_t kind, const char* name, int32_t name_length, const char* file_name,
                       int32_t file_name_length, const char* content_type, int32_t content_type_length, int32_t tail,
                       Tail write_tail)
{
    if (!Check(self) ||
        (self->fEncoding != TOVA_CONTENT_POST_MULTIPART && self->fEncoding != TOVA_CONTENT_POST_RAW))
        return TOVA_E_GENERIC;
    if (name_length < 0 || file_name_length < 0 || content_type_length < 0 || tail < 0)
        return TOVA_E_INVAL;
    // Summed in 64 bits because the lengths together may exceed 32. The 13 is three four-byte
    // lengths and the kind byte; the tail counts its own length field, if it has one.
    const int64_t size = int64_t(name_length) + file_name_length + content_type_length + 13 + tail;
    if (size > INT32_MAX)
        return TOVA_E_NOMEM;
    return GrowAndWrite(self, int32_t(size), [&](uint8_t* at) {
        at = PutText(at, name, name_length);
        *at++ = kind;
        at = PutText(at, file_name, file_name_length);
        at = PutText(at, content_type, content_type_length);
        write_tail(at);
    });
}

}  // namespace

int32_t TPostData_AppendFileData(TPostData* self, const char* name, int32_t name_length, const char* file_name,
                                 int32_t file_name_length, const char* content_type, int32_t content_type_length,
                                 const char* path, int32_t path_length)
{
    if (path_length < 0)
        return TOVA_E_INVAL;
    // The path with its length + 1 and a terminating 0, so that it opens as it lies.
    const int32_t result = AppendFileItem(self, TOVA_POSTDATA_IS_FILE, name, name_length, file_name,
                                          file_name_length, content_type, content_type_length, path_length + 5,
                                          [&](uint8_t* at) {
                                              // Path "/tmp/a" has 6 bytes, so the tail is 11: the
                                              // length 7, the path and the 0. An empty path is
                                              // stored as length 1 and the 0 alone.
                                              PutBE32(at, uint32_t(path_length + 1));
                                              if (path_length > 0)
                                                  memcpy(at + 4, path, size_t(path_length));
                                              at[4 + path_length] = 0;
                                          });
    // A file item without a path does not count as a file, so such a body can still be compared by
    // content and appended to another.
    if (result == TOVA_E_OK && path_length > 0)
        self->fType |= TOVA_POSTDATA_HAS_FILES;
    return result;
}

int32_t TPostData_AppendFileContents(TPostData* self, const char* name, int32_t name_length, const char* file_name,
                                     int32_t file_name_length, const char* content_type, int32_t content_type_length,
                                     const char* contents, int32_t contents_length)
{
    // Leaves room for the four length bytes added to the tail below.
    if (contents_length < 0 || contents_length > INT32_MAX - 4)
        return TOVA_E_INVAL;
    const int32_t result = AppendFileItem(self, TOVA_POSTDATA_IS_FILECONTENTS, name, name_length, file_name,
                                          file_name_length, content_type, content_type_length, contents_length + 4,
                                          [&](uint8_t* at) { PutText(at, contents, contents_length); });
    // Set even for empty contents, unlike an item with an empty path.
    if (result == TOVA_E_OK)
        self->fType |= TOVA_POSTDATA_HAS_FILES;
    return result;
}

int32_t TPostData_AppendSpecialFileData(TPostData* self, const char* name, int32_t name_length,
                                        const char* file_name, int32_t file_name_length, const char* content_type,
                                        int32_t content_type_length, uint32_t token, TPostDataFetchProc fetch,
                                        TPostDataDeleteProc del)
{
    TOVA_ASSERT_MSG(fetch && del, "in_fetch && in_delete");
    // The procedures are kept once per object while the items store just a token, so a second pair
    // would take over the earlier items.
    TOVA_ASSERT_MSG((self->fFetchSpecialFileProc == nullptr && self->fDeleteSpecialFileProc == nullptr) ||
                        (self->fFetchSpecialFileProc == fetch && self->fDeleteSpecialFileProc == del),
                    "all special files of one object share one pair of procedures");
    const int32_t result = AppendFileItem(self, TOVA_POSTDATA_IS_SPECIALFILE, name, name_length, file_name,
                                          file_name_length, content_type, content_type_length, 4,
                                          [&](uint8_t* at) { PutBE32(at, token); });
    // Procedures and bits are recorded only after the item is in; a failed append leaves the
    // object as it was.
    if (result == TOVA_E_OK) {
        self->fType |= TOVA_POSTDATA_HAS_FILES | TOVA_POSTDATA_HAS_SPECIALFILES;
        self->fFetchSpecialFileProc = fetch;
        self->fDeleteSpecialFileProc = del;
    }
    return result;
}

int32_t TPostData_SetActualData(TPostData* self, const char* bytes, int32_t length)
{
    TOVA_ASSERT_MSG(self->fRefCount == 1, "iself->fRefCount == 1");
    // The data can be set once: a body that already has bytes is refused, not extended.
    if ((self->fType & TOVA_POSTDATA_TYPE_MASK) != TOVA_POSTDATA_TYPE_ACTUAL || self->fDataLength != 0 || length < 0)
        return TOVA_E_GENERIC;
    if (self->fEncoding == TOVA_CONTENT_POST_MULTIPART) {
        // A multipart body must contain a line break, so an empty one fails here, and must begin
        // with the two dashes of a boundary line.
        if (bytes == nullptr || (!memchr(bytes, '\n', size_t(length)) && !memchr(bytes, '\r', size_t(length))))
            return TOVA_E_GENERIC;
        if (length < 2 || bytes[0] != '-' || bytes[1] != '-')
            return TOVA_E_INVAL;
    }
    // Empty data for the other encodings succeeds and changes nothing, so the body can still be
    // set later.
    if (length == 0)
        return TOVA_E_OK;
    return GrowAndWrite(self, length, [&](uint8_t* at) { memcpy(at, bytes, size_t(length)); });
}

