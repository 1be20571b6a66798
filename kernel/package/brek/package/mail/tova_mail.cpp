// Mail object: classes, mails, header lists with recipient lists, bodies,
// address entries and member-list views.
#include "package/brek/package/mail/tova_mail.h"

#include "tova/libtova/clib/tova_clib_memory.h"

namespace {

// Keeps mails, header lists and bodies as handle records, while headers, recipients and list
// members are items in a tree held by the mail class. A mail owns its header list and body, and
// deleting it deletes both. Header and recipient calls copy the list record out, find the item by
// its index and then work on the tree, so the class must outlive all that was made from it. Texts
// are taken with a Ref call and given back with the matching Unref call. A member list can travel
// inside an address entry, and two conversions pass it between entry and view.
template <typename T>
T* Lock(tova_handle h)
{
    return h ? static_cast<T*>(tova_std_handle_lock(h)) : nullptr;
}

// A header-list record copied out under one lock; zeros for a nil list.
TMailHeadersRecord ReadHeaders(TMailHeaders self)
{
    // A nil or unlockable handle leaves `fClass` null in the copy, and that is what the callers,
    // or the finders they use, test before touching the tree.
    TOVA_ASSERT(self);
    TMailHeadersRecord r{};
    if (TMailHeadersRecord* p = Lock<TMailHeadersRecord>(self)) {
        r = *p;
        tova_std_handle_unlock(self);
    }
    return r;
}

TTree* TreeOf(TMailClass* klass) { return &klass->fTree.fTree; }

// Links as the last child, so that list order is the order of addition.
void ChainLast(TTree* tree, tova_pix parent, tova_pix item)
{
    TTree_ChainChildAfter(tree, parent, TTree_LastChild(tree, parent), item);
}

void FinalizeAddressItem(TTree* tree, tova_pix item)
{
    TMailAddress a = TTree_ReadItem<TMailAddress>(tree, item);
    TMailAddress_Finalize(&a);
    // The finalised copy is written back, so that the item no longer refers to texts that were let
    // go.
    TTree_WriteItem(tree, item, a);
}

// Every recipient entry of every type finalised, then the root and its subtree gone.
void RemoveRecipientsRoot(TTree* tree, tova_pix root)
{
    if (root == tova_pix_nil) return;
    // There are two levels below the root: one item for each recipient type, then its entries. The
    // type items hold just a counter, so only the entries need finalising.
    for (tova_pix t = TTree_FirstChild(tree, root); t; t = TTree_Next(tree, t))
        for (tova_pix e = TTree_FirstChild(tree, t); e; e = TTree_Next(tree, e)) FinalizeAddressItem(tree, e);
    TTree_Remove(tree, root);
}

// The recipient-type item, checked as the caller's errors are reported.
tova_pix TypeRoot(const TMailHeadersRecord& r, int32_t in_type)
{
    TOVA_ASSERT(in_type >= 0 && in_type < TOVA_MAIL_RECIPIENT_TYPES);
    // The range is tested again after the assertion, so that a build without assertions also
    // answers nil for a bad type.
    if (in_type < 0 || in_type >= TOVA_MAIL_RECIPIENT_TYPES || r.fClass == nullptr) return tova_pix_nil;
    // A type's number is its position among the children of the recipients root; TMailHeaders_New
    // makes the items from 0 upwards.
    const tova_pix type_root = TMIMETree_NthChild(&r.fClass->fTree, r.fRecipientsRoot, in_type);
    TOVA_ASSERT(type_root != tova_pix_nil);
    return type_root;
}

tova_pix NthRecipient(const TMailHeadersRecord& r, int32_t in_type, int32_t in_n)
{
    TOVA_ASSERT(in_n >= 0);
    const tova_pix type_root = TypeRoot(r, in_type);
    if (type_root == tova_pix_nil || in_n < 0) return tova_pix_nil;
    return TMIMETree_NthChild(&r.fClass->fTree, type_root, in_n);
}

tova_pix NthHeader(const TMailHeadersRecord& r, int32_t in_n)
{
    TOVA_ASSERT(in_n >= 0);
    if (r.fClass == nullptr || in_n < 0) return tova_pix_nil;
    return TMIMETree_NthChild(&r.fClass->fTree, r.fHeadersRoot, in_n);
}

// Any value but 0 picks the second text, so callers that want to refuse other values must test
// `which` themselves, as TMailHeaders_SetRecipient does.
TMIMEFragment* AddressText(TMailAddress* self, int32_t which) { return which == 0 ? &self->fFirst : &self->fSecond; }

// A record of `size` bytes (at least the generic one), its class stored, its
// init hook run; a failing hook has the record deleted, finalize hook and all.
tova_handle NewRecord(TMailClass* klass, int32_t size, int32_t generic, TMailInitProc init,
                      void (*remove)(tova_handle))
{
    if (klass == nullptr) return tova_handle_nil;
    // A class may ask for a larger record to keep its own fields after the generic ones. With a
    // generic size of 40, a class size of 0 gives 40 bytes and a class size of 64 gives 64.
    tova_handle h = tova_std_handle_zeroalloc(size > generic ? size : generic);
    if (!h) return h;
    // The class pointer is stored through the start of the record, so `fClass` must be the first
    // member of the record types made here.
    void* record = tova_std_handle_lock(h);
    *static_cast<TMailClass**>(record) = klass;
    const tova_bool ok = init == nullptr || init(record);
    // The lock is given back before a failed record is removed, because the remove function locks
    // and frees the handle itself.
    tova_std_handle_unlock(h);
    if (!ok) {
        remove(h);
        return tova_handle_nil;
    }
    return h;
}

// A record's end: its own parts let go by `release`, then the record wiped
// and freed.
template <typename Record, typename Release>
void DeleteRecord(tova_handle self, Release release)
{
    TOVA_ASSERT(self);
    Record* r = Lock<Record>(self);
    if (r == nullptr) return;
    // Runs before the wipe, since it finds the parts to free, and the class with its hook, in the
    // record's fields.
    release(r);
    // Clears the handle's full size, so a class's own fields behind the generic record are wiped
    // too.
    tova_memset(r, 0, tova_std_handle_size(self));
    tova_std_handle_unlock(self);
    tova_std_handle_free(self);
}

}  // namespace

// ---- Class and mail ---------------------------------------------------------------

tova_bool TMailClass_Initialize(TMailClass* self)
{
    TOVA_ASSERT(self != nullptr);
    if (self == nullptr) return tova_false;
    // Only the tree is set up here; the sizes and hooks in `fDesc` are not filled in.
    return MIMEData_Initialize(&self->fTree);
}

void TMailClass_Finalize(TMailClass* self)
{
    TOVA_ASSERT(self != nullptr);
    if (self == nullptr) return;
    // Mails, header lists and bodies of this class must be gone by now, because deleting them
    // reads the class and, for header lists, its tree.
    MIMEData_Finalize(&self->fTree);
    // This also clears the sizes and hooks in `fDesc`, so they must be filled in again before the
    // class is used once more.
    tova_memset(self, 0, int32_t(sizeof(*self)));
}

TMail TMail_New(TMailClass* klass)
{
    // The class is tested here as well as in NewRecord, because its descriptor is read to build
    // the arguments.
    return klass ? NewRecord(klass, klass->fDesc.fMailSize, int32_t(sizeof(TMailRecord)), klass->fDesc.fMailInit,
                             TMail_Delete)
                 : tova_handle_nil;
}

void TMail_Delete(TMail self)
{
    DeleteRecord<TMailRecord>(self, [](TMailRecord* r) {
        // The class's hook runs first, while the header list and body are still there for it to
        // use.
        if (r->fClass && r->fClass->fDesc.fMailFinalize) r->fClass->fDesc.fMailFinalize(r);
        if (r->fHeaders) TMailHeaders_Delete(r->fHeaders);
        if (r->fBody) TMailBody_Delete(r->fBody);
    });
}

namespace {

// The mail's headers or body, read under the mail's lock; nil for no record.
template <typename Part>
Part MailPart(TMail self, Part TMailRecord::*member)
{
    TOVA_ASSERT(self);
    TMailRecord* r = Lock<TMailRecord>(self);
    if (r == nullptr) return tova_handle_nil;
    const Part part = r->*member;
    tova_std_handle_unlock(self);
    return part;
}

// The mail owns what it holds: the part it replaces is deleted, after the
// unlock, unless it is the one set again.
template <typename Part>
tova_bool ReplaceMailPart(TMail self, Part TMailRecord::*member, Part part, void (*delete_part)(Part))
{
    TOVA_ASSERT(self);
    TMailRecord* r = Lock<TMailRecord>(self);
    // On this exit `part` has not been taken over and still belongs to the caller.
    if (r == nullptr) return tova_false;
    const Part old = r->*member;
    r->*member = part;
    tova_std_handle_unlock(self);
    if (old && old != part) delete_part(old);
    return tova_true;
}

}  // namespace

// The mail keeps ownership of the handle returned, so the caller must not delete it. Nil means
// either no header list or no readable mail.
TMailHeaders TMail_Headers(TMail self) { return MailPart(self, &TMailRecord::fHeaders); }
TMailBody TMail_Body(TMail self) { return MailPart(self, &TMailRecord::fBody); }

// After a true result the mail owns `headers`. Setting nil deletes the present list and leaves the
// mail without one.
tova_bool TMail_SetHeaders(TMail self, TMailHeaders headers)
{
    return ReplaceMailPart(self, &TMailRecord::fHeaders, headers, TMailHeaders_Delete);
}

tova_bool TMail_SetBody(TMail self, TMailBody body)
{
    return ReplaceMailPart(self, &TMailRecord::fBody, body, TMailBody_Delete);
}

// ---- Header list ------------------------------------------------------------------

TMailHeaders TMailHeaders_New(TMailClass* klass)
{
    // NewRecord is not used for header lists, because the two tree roots must be stored before the
    // class's init hook runs.
    if (klass == nullptr) return tova_handle_nil;
    TTree* tree = TreeOf(klass);
    const TMailClassDesc& d = klass->fDesc;
    TMailHeaders h = tova_std_handle_zeroalloc(d.fHeadersSize > int32_t(sizeof(TMailHeadersRecord))
                                                   ? d.fHeadersSize
                                                   : int32_t(sizeof(TMailHeadersRecord)));
    tova_pix recipients = TTree_NewZeroItem(tree, 1);
    // The highest type is included: a value of 3 makes four counters, for types 0 to 3. The loop
    // also stops at once if the root itself could not be made.
    for (int32_t i = 0; recipients && i <= d.fHighestRecipientType; ++i) {
        const tova_pix counter = TTree_NewZeroItem(tree, int32_t(sizeof(int32_t)));
        if (counter == tova_pix_nil) {
            // Takes the counters already linked below the root away with it; setting the root to
            // nil then leads to the common failure exit.
            TTree_Remove(tree, recipients);
            recipients = tova_pix_nil;
            break;
        }
        // Each new item goes in front of the others. The order of creation does not matter, as
        // they are all zero counters and a type is known by position alone.
        TTree_ChainChildBefore(tree, recipients, TTree_FirstChild(tree, recipients), counter);
    }
    const tova_pix headers = TTree_NewZeroItem(tree, 1);
    // It is all or nothing: when one of the three parts is missing, those that were made are
    // released. No hook has run yet, so the record can be freed directly.
    if (!h || recipients == tova_pix_nil || headers == tova_pix_nil) {
        if (h) tova_std_handle_free(h);
        if (recipients) TTree_Remove(tree, recipients);
        if (headers) TTree_Remove(tree, headers);
        return tova_handle_nil;
    }
    TMailHeadersRecord* r = Lock<TMailHeadersRecord>(h);
    r->fClass = klass;
    r->fHeadersRoot = headers;
    r->fRecipientsRoot = recipients;
    // The hook sees a complete, empty list with its class and both roots set.
    const tova_bool ok = d.fHeadersInit == nullptr || d.fHeadersInit(r);
    tova_std_handle_unlock(h);
    if (!ok) {
        // From here on the list is complete, so a failed hook is undone by the normal delete,
        // which also calls the finalize hook.
        TMailHeaders_Delete(h);
        return tova_handle_nil;
    }
    return h;
}

void TMailHeaders_Delete(TMailHeaders self)
{
    DeleteRecord<TMailHeadersRecord>(self, [](TMailHeadersRecord* r) {
        // Without a class there is no tree to clean, and only the record is wiped and freed.
        if (!r->fClass) return;
        // The hook comes before the two roots are removed, so it can still read headers and
        // recipients.
        if (r->fClass->fDesc.fHeadersFinalize) r->fClass->fDesc.fHeadersFinalize(r);
        RemoveRecipientsRoot(TreeOf(r->fClass), r->fRecipientsRoot);
        if (r->fHeadersRoot) TMIMETree_RemoveHeaderRoot(&r->fClass->fTree, r->fHeadersRoot);
    });
}

int32_t TMailHeaders_AddHeader(TMailHeaders self, const TMailHeader* entry)
{
    TOVA_ASSERT(self && entry != nullptr);
    const TMailHeadersRecord r = ReadHeaders(self);
    if (r.fClass == nullptr || entry == nullptr) return -1;
    TTree* tree = TreeOf(r.fClass);
    const tova_pix item = TTree_NewItem(tree, int32_t(sizeof(TMailHeader)));
    if (item == tova_pix_nil) return -1;
    // The entry goes in as it stands, so the item's fragments refer to the same texts as the
    // caller's entry; the texts are not duplicated here.
    TTree_WriteItem(tree, item, *entry);
    // Counted before the item is linked, which makes the count the new header's index: with three
    // headers present, the result is 3.
    const int32_t index = TMIMETree_CountChildren(&r.fClass->fTree, r.fHeadersRoot, tova_false);
    ChainLast(tree, r.fHeadersRoot, item);
    return index;
}

// The headers behind the removed one move down by one index. An index with no header is ignored.
void TMailHeaders_RemoveHeader(TMailHeaders self, int32_t n)
{
    const TMailHeadersRecord r = ReadHeaders(self);
    const tova_pix item = NthHeader(r, n);
    if (item == tova_pix_nil) return;
    // Lets go of what the header holds while its item still exists; the item is removed after
    // that.
    TMIMETree_ReleaseHeader(&r.fClass->fTree, item);
    TTree_Remove(TreeOf(r.fClass), item);
}

// Null means no such header or no text. Otherwise give the text back with TMailHeaders_UnrefHeader
// and the same index, part and mode.
const char* TMailHeaders_RefHeader(TMailHeaders self, int32_t n, int32_t which, int32_t mode, int32_t* out_length,
                                   int32_t* out_charset)
{
    const TMailHeadersRecord r = ReadHeaders(self);
    const tova_pix item = NthHeader(r, n);
    if (item == tova_pix_nil) return nullptr;
    return TMIMETree_RefHeaderSrc(&r.fClass->fTree, item, which, mode, out_length, out_charset);
}

// The header is looked up by index again, so headers must not be added before it or removed
// between the two calls.
void TMailHeaders_UnrefHeader(TMailHeaders self, int32_t n, int32_t which, int32_t mode)
{
    const TMailHeadersRecord r = ReadHeaders(self);
    const tova_pix item = NthHeader(r, n);
    if (item != tova_pix_nil) TMIMETree_UnrefHeaderSrc(&r.fClass->fTree, item, which, mode);
}

tova_bool TMailHeaders_SetHeader(TMailHeaders self, int32_t n, int32_t which, const char* bytes, int32_t length,
                                 int32_t charset)
{
    const TMailHeadersRecord r = ReadHeaders(self);
    const tova_pix item = NthHeader(r, n);
    // Part 0 is the name and part 1 the value.
    if (item == tova_pix_nil || (which != 0 && which != 1)) return tova_false;
    TTree* tree = TreeOf(r.fClass);
    TMailHeader h = TTree_ReadItem<TMailHeader>(tree, item);
    // The charset is stored with a value only; for a name the argument is ignored.
    const tova_bool ok = which == 1 ? TMailHeader_SetValue(&h, bytes, length, charset)
                                    : TMIMEFragment_SetSS(&h.fName, bytes, length);
    // Written back after a failure too, so that the stored header matches whatever the attempt
    // left in the copy.
    TTree_WriteItem(tree, item, h);
    return ok;
}

// Finds the first header whose name has the same length and bytes, so "Date" does not match
// "date". `limit` is the last index looked at: 0 tests the first header alone, and a negative
// limit finds nothing.
int32_t TMailHeaders_FindHeader(TMailHeaders self, int32_t limit, const char* name, int32_t length)
{
    const TMailHeadersRecord r = ReadHeaders(self);
    TOVA_ASSERT(r.fClass != nullptr);
    if (r.fClass == nullptr) return -1;
    TTree* tree = TreeOf(r.fClass);
    int32_t index = 0;
    for (tova_pix h = TTree_FirstChild(tree, r.fHeadersRoot); h && index <= limit; h = TTree_Next(tree, h), ++index) {
        int32_t n = 0;
        const char* text = TMIMETree_RefHeaderSrc(&r.fClass->fTree, h, 0, 0, &n, nullptr);
        // A header without a readable name is passed over but still counted, so the result stays a
        // valid index for the other calls. Nothing was referenced, so there is nothing to give
        // back.
        if (text == nullptr) continue;
        const tova_bool same = n == length && tova_memcmp(text, name, length) == 0;
        // The name is given back before the result is used, which covers both the return and the
        // next round.
        TMIMETree_UnrefHeaderSrc(&r.fClass->fTree, h, 0, 0);
        if (same) return index;
    }
    return -1;
}

tova_pix TMailHeaders_FindHeaderSpec(TMailHeaders self, int32_t registry, int32_t index)
{
    const TMailHeadersRecord r = ReadHeaders(self);
    TOVA_ASSERT(r.fClass != nullptr);
    if (r.fClass == nullptr) return tova_pix_nil;
    // Both numbers are cut to 16 bits, so they must fit that range. The result is a tree item, not
    // an index as in TMailHeaders_FindHeader.
    return TMIMETree_FindHeaderSpecID(&r.fClass->fTree, r.fHeadersRoot, int16_t(registry), int16_t(index));
}

int32_t TMailHeaders_RecipientCount(TMailHeaders self, int32_t type)
{
    const TMailHeadersRecord r = ReadHeaders(self);
    const tova_pix type_root = TypeRoot(r, type);
    if (type_root == tova_pix_nil) return -1;
    // The number is read from the type's own item, not counted, so whatever adds or removes a
    // recipient must keep it up to date.
    return TTree_ReadItem<int32_t>(TreeOf(r.fClass), type_root);
}

int32_t TMailHeaders_AddRecipient(TMailHeaders self, int32_t type)
{
    const TMailHeadersRecord r = ReadHeaders(self);
    const tova_pix type_root = TypeRoot(r, type);
    if (type_root == tova_pix_nil) return -1;
    TTree* tree = TreeOf(r.fClass);
    // A new recipient starts as all zeros; the caller fills in its texts through
    // TMailHeaders_SetRecipient with the index returned.
    const tova_pix item = TTree_NewZeroItem(tree, int32_t(sizeof(TMailAddress)));
    if (item == tova_pix_nil) return -1;
    ChainLast(tree, type_root, item);
    // The old count is the new entry's index: with two recipients, 3 is stored and 2 returned. The
    // counter is raised only once the entry is linked, so a failed allocation leaves it right.
    const int32_t count = TTree_ReadItem<int32_t>(tree, type_root);
    TTree_WriteItem(tree, type_root, count + 1);
    return count;
}

void TMailHeaders_RemoveRecipient(TMailHeaders self, int32_t type, int32_t n)
{
    const TMailHeadersRecord r = ReadHeaders(self);
    const tova_pix item = NthRecipient(r, type, n);
    if (item == tova_pix_nil) return;
    TTree* tree = TreeOf(r.fClass);
    // The type item must be found before the entry is removed, since the entry is the way to it
    // and its counter still has to be lowered.
    const tova_pix type_root = TTree_Parent(tree, item);
    FinalizeAddressItem(tree, item);
    TTree_Remove(tree, item);
    TTree_WriteItem(tree, type_root, TTree_ReadItem<int32_t>(tree, type_root) - 1);
}

const char* TMailHeaders_RefRecipient(TMailHeaders self, int32_t type, int32_t n, int32_t which, int32_t mode,
                                      int32_t* out_length, int32_t* out_charset)
{
    const TMailHeadersRecord r = ReadHeaders(self);
    // A type above the class's highest has no item, which TypeRoot would assert on; here it simply
    // gives null. With a highest type of 2, type 3 ends at this line.
    if (r.fClass == nullptr || type > r.fClass->fDesc.fHighestRecipientType) return nullptr;
    const tova_pix item = NthRecipient(r, type, n);
    if (item == tova_pix_nil) return nullptr;
    TMailAddress a = TTree_ReadItem<TMailAddress>(TreeOf(r.fClass), item);
    return TMailAddress_RefText(&a, which, mode, out_length, out_charset);
}

void TMailHeaders_UnrefRecipient(TMailHeaders self, int32_t type, int32_t n, int32_t which, int32_t mode)
{
    const TMailHeadersRecord r = ReadHeaders(self);
    // Mirrors the test in TMailHeaders_RefRecipient: for such a type no text was handed out.
    if (r.fClass == nullptr || type > r.fClass->fDesc.fHighestRecipientType) return;
    const tova_pix item = NthRecipient(r, type, n);
    if (item == tova_pix_nil) return;
    TMailAddress a = TTree_ReadItem<TMailAddress>(TreeOf(r.fClass), item);
    TMailAddress_UnrefText(&a, which, mode);
}

tova_bool TMailHeaders_SetRecipient(TMailHeaders self, int32_t type, int32_t n, int32_t which, const char* bytes,
                                    int32_t length, int32_t charset)
{
    // Needed because AddressText would treat any other number as the second text.
    if (which != 0 && which != 1) return tova_false;
    const TMailHeadersRecord r = ReadHeaders(self);
    const tova_pix item = NthRecipient(r, type, n);
    if (item == tova_pix_nil) return tova_false;
    TTree* tree = TreeOf(r.fClass);
    TMailAddress a = TTree_ReadItem<TMailAddress>(tree, item);
    const tova_bool ok = TMailAddress_SetText(&a, which, bytes, length, charset);
    // The text was set in a local copy, so the list sees the change only through this write.
    TTree_WriteItem(tree, item, a);
    return ok;
}

// ---- Body -------------------------------------------------------------------------

TMailBody TMailBody_New(TMailClass* klass)
{
    return klass ? NewRecord(klass, klass->fDesc.fBodySize, int32_t(sizeof(TMailBodyRecord)), klass->fDesc.fBodyInit,
                             TMailBody_Delete)
                 : tova_handle_nil;
}

void TMailBody_Delete(TMailBody self)
{
    DeleteRecord<TMailBodyRecord>(self, [](TMailBodyRecord* r) {
        if (r->fClass && r->fClass->fDesc.fBodyFinalize) r->fClass->fDesc.fBodyFinalize(r);
        // A part is freed only if its flag is set as well, so the flags record what the body
        // holds. Data and message tree have separate flags and may both be present.
        if ((r->fFlags & TOVA_MAILBODY_DATA) && r->fData) tova_std_vhandle_free(r->fData);
        if ((r->fFlags & TOVA_MAILBODY_MESSAGE) && r->fMessage) TMIMEData_Delete(r->fMessage);
    });
}

// On a true result the body takes over `data` and will free it; on false it stays with the caller.
// Nil data removes the present block and clears its flag.
tova_bool TMailBody_SetData(TMailBody self, tova_vhandle data, int32_t length)
{
    TOVA_ASSERT(self);
    TMailBodyRecord* r = Lock<TMailBodyRecord>(self);
    if (r == nullptr) return tova_false;
    // Setting the same handle again, for example with a new length, must not free it.
    if ((r->fFlags & TOVA_MAILBODY_DATA) && r->fData && r->fData != data) tova_std_vhandle_free(r->fData);
    r->fData = data;
    r->fLength = length;
    r->fFlags = data ? (r->fFlags | TOVA_MAILBODY_DATA) : (r->fFlags & ~TOVA_MAILBODY_DATA);
    tova_std_handle_unlock(self);
    return tova_true;
}

// Hands out the body's own handle, which the caller must not free. `out_length` is written only
// when the data flag is set, so give it a value beforehand.
tova_vhandle TMailBody_Data(TMailBody self, int32_t* out_length)
{
    TOVA_ASSERT(self);
    TMailBodyRecord* r = Lock<TMailBodyRecord>(self);
    if (r == nullptr) return tova_vhandle_nil;
    tova_vhandle data = tova_vhandle_nil;
    if (r->fFlags & TOVA_MAILBODY_DATA) {
        data = r->fData;
        if (out_length) *out_length = r->fLength;
    }
    tova_std_handle_unlock(self);
    return data;
}

const char* TMailBody_RefData(TMailBody self, int32_t* out_length)
{
    int32_t length = 0;
    const tova_vhandle data = TMailBody_Data(self, &length);
    if (!data) return nullptr;
    // The lock stays on after the return, as the bytes are used under it; TMailBody_UnrefData
    // takes it off.
    const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(data));
    if (bytes && out_length) *out_length = length;
    return bytes;
}

void TMailBody_UnrefData(TMailBody self)
{
    // The handle is read from the body again, so the data must not be replaced between the two
    // calls, or the unlock would reach another block.
    const tova_vhandle data = TMailBody_Data(self, nullptr);
    if (data) tova_std_vhandle_unlock(data);
}

tova_bool TMailBody_SetTree(TMailBody self, TMIMEData message)
{
    TOVA_ASSERT(self);
    TMailBodyRecord* r = Lock<TMailBodyRecord>(self);
    if (r == nullptr) return tova_false;
    // An old message counts only if its flag is set, and it is deleted after the body is unlocked.
    // The data block is not touched, so setting a tree does not drop the data.
    const TMIMEData old = (r->fFlags & TOVA_MAILBODY_MESSAGE) ? r->fMessage : tova_handle_nil;
    r->fMessage = message;
    r->fFlags = message ? (r->fFlags | TOVA_MAILBODY_MESSAGE) : (r->fFlags & ~TOVA_MAILBODY_MESSAGE);
    tova_std_handle_unlock(self);
    if (old && old != message) TMIMEData_Delete(old);
    return tova_true;
}

// The tree still belongs to the body, which deletes it when another one is set or the body ends.
TMIMEData TMailBody_Tree(TMailBody self)
{
    TOVA_ASSERT(self);
    TMailBodyRecord* r = Lock<TMailBodyRecord>(self);
    if (r == nullptr) return tova_handle_nil;
    const TMIMEData message = (r->fFlags & TOVA_MAILBODY_MESSAGE) ? r->fMessage : tova_handle_nil;
    tova_std_handle_unlock(self);
    return message;
}

// ---- Entries ----------------------------------------------------------------------

void TMailHeader_Clear(TMailHeader* self) { TMIMEHeader_Initialize(self); }

tova_bool TMailHeader_SetValue(TMailHeader* self, const char* bytes, int32_t length, int32_t charset)
{
    if (!TMIMEFragment_SetSS(&self->fValue, bytes, length)) return tova_false;
    // Stored only after the text was set, so a failure keeps the old charset.
    self->fCharset = charset;
    return tova_true;
}

void TMailAddress_Initialize(TMailAddress* self) { tova_memset(self, 0, int32_t(sizeof(*self))); }

void TMailAddress_Finalize(TMailAddress* self)
{
    TMIMEFragment_Finalize(&self->fFirst);
    TMIMEFragment_Finalize(&self->fSecond);
    // Zeroed so that the entry keeps no reference to the texts just finalised and can be filled
    // again.
    TMailAddress_Initialize(self);
}

tova_bool TMailAddress_SetText(TMailAddress* self, int32_t which, const char* bytes, int32_t length, int32_t charset)
{
    if (!TMIMEFragment_SetSS(AddressText(self, which), bytes, length)) return tova_false;
    // An entry has one charset, and it follows the first text; setting the second leaves it as it
    // was.
    if (which == 0) self->fCharset = charset;
    return tova_true;
}

const char* TMailAddress_RefText(TMailAddress* self, int32_t which, int32_t mode, int32_t* out_length,
                                 int32_t* out_charset)
{
    int32_t length = 0;
    // Asks for the whole text, from 0 with no practical upper limit. The length goes to a local
    // first, so the caller's outputs stay unchanged when there is no text.
    const char* text = TMIMEFragment_Ref(AddressText(self, which), 0, TOVA_INT_MAX, mode, &length);
    if (text == nullptr) return nullptr;
    if (out_length) *out_length = length;
    if (out_charset) *out_charset = self->fCharset;
    return text;
}

void TMailAddress_UnrefText(TMailAddress* self, int32_t which, int32_t mode)
{
    TMIMEFragment_Unref(AddressText(self, which), mode);
}

// Clears the borrowed mark on both texts without copying anything, so the entry counts as their
// owner from then on. No other holder may still count as owner of the same texts.
void TMailAddress_Own(TMailAddress* self)
{
    self->fFirst.fWord &= ~TOVA_MIMEFRAG_BORROWED;
    self->fSecond.fWord &= ~TOVA_MIMEFRAG_BORROWED;
}

// The member root travels in the data slot of the entry's second text, whose
// type stays empty so that finalising the entry never frees it.
tova_bool TMailAddress_ToList(TMailAddress* self, TMailClass* klass, TMailAddressList* view)
{
    // Only an entry whose first text is of the string type can be turned into a view; otherwise
    // neither side is changed.
    if (TMIMEFragment_Type(&self->fFirst) != TOVA_MIMEFRAG_STRING) return tova_false;
    // Entry and view end up with the same text, and exactly one may own it: the mark is cleared on
    // the entry and set on the view's copy.
    self->fFirst.fWord &= ~TOVA_MIMEFRAG_BORROWED;
    view->fText = self->fFirst;
    view->fText.fWord |= TOVA_MIMEFRAG_BORROWED;
    // Takes back the root that TMailAddressList_ToEntry put there. Entry and view now name the
    // same members, so these must be removed through one of them only.
    view->fRoot = tova_pix(self->fSecond.fData);
    view->fClass = klass;
    return tova_true;
}

// ---- Member lists -----------------------------------------------------------------

tova_bool TMailAddressList_Initialize(TMailAddressList* self, TMailHeaders headers)
{
    tova_memset(self, 0, int32_t(sizeof(*self)));
    // The header list only serves to find the class. No member root is made, so the new view
    // counts 0 members and cannot take any until a root is set.
    self->fClass = ReadHeaders(headers).fClass;
    return self->fClass != nullptr;
}

void TMailAddressList_Finalize(TMailAddressList* self)
{
    TMIMEFragment_Finalize(&self->fText);
    // Members are finalised and removed even if the view's text is only borrowed, so an entry that
    // carries the same root must not be used for its members afterwards.
    if (self->fClass && self->fRoot) {
        TTree* tree = TreeOf(self->fClass);
        for (tova_pix e = TTree_FirstChild(tree, self->fRoot); e; e = TTree_Next(tree, e)) FinalizeAddressItem(tree, e);
        TTree_Remove(tree, self->fRoot);
        self->fRoot = tova_pix_nil;
    }
}

// Tells two cases apart: -1 for a view without a class, 0 for one that has a class but no root.
int32_t TMailAddressList_Count(const TMailAddressList* self)
{
    if (self->fClass == nullptr) return -1;
    if (self->fRoot == tova_pix_nil) return 0;
    return TMIMETree_CountChildren(&self->fClass->fTree, self->fRoot, tova_false);
}

int32_t TMailAddressList_Add(TMailAddressList* self, const TMailAddress* entry)
{
    TOVA_ASSERT(self->fClass != nullptr && self->fRoot != tova_pix_nil);
    // A missing root is an error here and is not created on demand.
    if (self->fClass == nullptr || self->fRoot == tova_pix_nil) return -1;
    TTree* tree = TreeOf(self->fClass);
    const tova_pix item = TTree_NewItem(tree, int32_t(sizeof(TMailAddress)));
    if (item == tova_pix_nil) return -1;
    TTree_WriteItem(tree, item, *entry);
    // Taken before linking, so the count is the position the new member gets.
    const int32_t index = TMailAddressList_Count(self);
    ChainLast(tree, self->fRoot, item);
    return index;
}

namespace {

tova_pix NthMember(const TMailAddressList* self, int32_t n)
{
    TOVA_ASSERT(n >= 0);
    if (self->fClass == nullptr || self->fRoot == tova_pix_nil || n < 0) return tova_pix_nil;
    return TMIMETree_NthChild(&self->fClass->fTree, self->fRoot, n);
}

}  // namespace

// Unlike recipients, members have no stored counter: TMailAddressList_Count counts the items, so
// there is nothing to correct here. Later members move down by one.
void TMailAddressList_Remove(TMailAddressList* self, int32_t n)
{
    const tova_pix item = NthMember(self, n);
    if (item == tova_pix_nil) return;
    FinalizeAddressItem(TreeOf(self->fClass), item);
    TTree_Remove(TreeOf(self->fClass), item);
}

const char* TMailAddressList_RefText(TMailAddressList* self, int32_t mode, int32_t* out_length)
{
    return TMIMEFragment_Ref(&self->fText, 0, TOVA_INT_MAX, mode, out_length);
}

void TMailAddressList_UnrefText(TMailAddressList* self, int32_t mode) { TMIMEFragment_Unref(&self->fText, mode); }

// Works on a copy of the member, and the text must be given back through
// TMailAddressList_UnrefMember with the same index, part and mode.
const char* TMailAddressList_RefMember(TMailAddressList* self, int32_t n, int32_t which, int32_t mode,
                                       int32_t* out_length, int32_t* out_charset)
{
    const tova_pix item = NthMember(self, n);
    if (item == tova_pix_nil) return nullptr;
    TMailAddress a = TTree_ReadItem<TMailAddress>(TreeOf(self->fClass), item);
    return TMailAddress_RefText(&a, which, mode, out_length, out_charset);
}

void TMailAddressList_UnrefMember(TMailAddressList* self, int32_t n, int32_t which, int32_t mode)
{
    const tova_pix item = NthMember(self, n);
    if (item == tova_pix_nil) return;
    TMailAddress a = TTree_ReadItem<TMailAddress>(TreeOf(self->fClass), item);
    TMailAddress_UnrefText(&a, which, mode);
}

// Gives the stored member itself and not a copy, so changes show in the list at once. Pair it with
// TMailAddressList_UnlockMember, using the same `n` and `lock`.
TMailAddress* TMailAddressList_LockMember(TMailAddressList* self, int32_t n, int32_t lock)
{
    const tova_pix item = NthMember(self, n);
    if (item == tova_pix_nil) return nullptr;
    TTree* tree = TreeOf(self->fClass);
    if (lock) return static_cast<TMailAddress*>(TTree_LockItem(tree, item));
    // Without a lock the item is located in the tree's bag, and the member starts behind the bag's
    // item header: with a header of 16 bytes, at holder + 16.
    uint8_t* holder = static_cast<uint8_t*>(TVarBag_Locate(&tree->fBag, item));
    return holder ? reinterpret_cast<TMailAddress*>(holder + tree->fBag.fHeaderSize) : nullptr;
}

void TMailAddressList_UnlockMember(TMailAddressList* self, int32_t n, int32_t lock)
{
    const tova_pix item = NthMember(self, n);
    if (item == tova_pix_nil) return;
    TTree* tree = TreeOf(self->fClass);
    // The two ways of taking a member have different counterparts, so `lock` must have the value
    // it had in the first call.
    if (lock) TTree_UnlockItem(tree, item);
    else TVarBag_Unlocate(&tree->fBag, item);
}

tova_bool TMailAddressList_ToEntry(TMailAddressList* self, TMailAddress* entry)
{
    if (TMIMEFragment_Type(&self->fText) != TOVA_MIMEFRAG_STRING) return tova_false;
    // The reverse of TMailAddress_ToList: the view becomes the text's owner and the entry gets a
    // borrowed copy. The entry's former texts are not finalised here, so it should not hold any of
    // its own.
    self->fText.fWord &= ~TOVA_MIMEFRAG_BORROWED;
    entry->fFirst = self->fText;
    entry->fFirst.fWord |= TOVA_MIMEFRAG_BORROWED;
    // Stores the member root as the data of an empty fragment of length 0, where
    // TMailAddress_ToList looks for it. The view keeps its root as well, so both now refer to the
    // same members.
    TMIMEFragment_Set(&entry->fSecond, TOVA_MIMEFRAG_EMPTY, uintptr_t(self->fRoot), 0, tova_true);
    return tova_true;
}
