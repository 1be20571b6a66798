/*
 * Decodes X.509 certificates, compares their names, and keeps them in lists that can be verified
 * as chains, saved to bytes or tied to a certificate database. A list item is either a DER copy
 * held in a memory handle or a reference to a database record, and its flags say which.
 * TCertList_BeginDecode turns an item into a TCert and keeps the underlying bytes held until
 * TCertList_EndDecode, so the two calls must be paired. TCertList_Verify walks a chain from the
 * end certificate towards its issuers, combining TCert_Check and TCert_CheckSignature into status
 * bits stored in each item. Client lists hold several such chains and own them.
 */
#include "tova/libssl/cert/tova_cert.h"

#include "tova/libssl/cert/tova_cert_db.h"
#include "tova/libtova/memory/tova_memory.h"

#include <cstring>

namespace tova2 {

namespace {

// Starting capacities, in items. MakeRoom grows by doubling, so a capacity must start above zero.
constexpr int32_t kListRoom = 16;
constexpr int32_t kClientListRoom = 8;

// The memory comes back zeroed, and the constructors below rely on that for counts and pointers
// they do not set.
void* Alloc(int32_t size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    return tova_std_memory_zeroalloc(size);
}

tova_bool IsAsciiSpace(uint8_t c) { return c == ' '; }
uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// Words split by runs of spaces, compared ignoring ASCII letter case.
bool PrintableEqual(const uint8_t* a, uint32_t an, const uint8_t* b, uint32_t bn)
{
    // Leading, trailing and repeated spaces are ignored: " Foo  Bar" equals "foo bar". A space
    // still separates words, so "ab" differs from "a b": after the matching 'a', one side is at a
    // word end and the other is not.
    uint32_t i = 0, j = 0;
    for (;;) {
        while (i < an && IsAsciiSpace(a[i]))
            ++i;
        while (j < bn && IsAsciiSpace(b[j]))
            ++j;
        // With spaces skipped on both sides, the values match just when both are used up together.
        // This also covers two empty values, or an empty one against one of spaces.
        if (i == an || j == bn)
            return i == an && j == bn;
        while (i < an && j < bn && !IsAsciiSpace(a[i]) && !IsAsciiSpace(b[j])) {
            if (Lower(a[i]) != Lower(b[j]))
                return false;
            ++i, ++j;
        }
        // The word loop can stop because either side ended its word. Both must have done so, or
        // one word is a prefix of the other, as in "foo" against "foobar".
        const bool aEnd = i == an || IsAsciiSpace(a[i]);
        const bool bEnd = j == bn || IsAsciiSpace(b[j]);
        if (aEnd != bEnd)
            return false;
    }
}

// Types other than PrintableString are compared byte for byte. The test for zero length keeps
// memcmp from being called with pointers that may be null.
bool ValueEqual(uint32_t type, const uint8_t* a, uint32_t an, const uint8_t* b, uint32_t bn)
{
    if (type == TOVA_BER_TAG_PRINTABLE_STRING)
        return PrintableEqual(a, an, b, bn);
    return an == bn && (an == 0 || std::memcmp(a, b, an) == 0);
}

// The attribute of the entry the walk returned last.
struct Entry {
    int32_t fId;
    int32_t fLength;
    const uint8_t* fValue;
};

// The next entry of any attribute, with its id: false at the end.
bool NextEntry(TCertDN* name, Entry* out)
{
    // Walks a SEQUENCE of SETs. fRDNLeft counts the bytes left in the current SET; at zero the
    // next SET header is read, so an empty SET is simply passed over. False means either the end
    // or malformed data, and a caller tells them apart by whether fCursor has reached fLength.
    for (;;) {
        if (name->fRDNLeft == 0) {
            if (name->fCursor >= name->fLength)
                return false;
            uint32_t tag = 0, content = 0;
            const int32_t header =
                TBER_DecodeHeader(name->fData + name->fCursor, name->fLength - name->fCursor, &tag, &content);
            if (header < 0 || tag != TOVA_BER_TAG_SET)
                return false;
            name->fCursor += uint32_t(header);
            name->fRDNLeft = content;
            continue;
        }
        TBERNameAttribute attribute{};
        // The attribute is decoded against the bytes left in its SET, not in the whole name, so it
        // cannot run over into the next SET.
        const int32_t taken = TBER_DecodeAttribute(name->fData + name->fCursor, name->fRDNLeft, &attribute);
        if (taken <= 0)
            return false;
        name->fCursor += uint32_t(taken);
        name->fRDNLeft -= uint32_t(taken);
        // The string type is left on the name rather than in the entry. It describes the latest
        // entry and is replaced by the next step of the walk.
        name->fStringType = attribute.fStringTag;
        *out = Entry{attribute.fIndex, int32_t(attribute.fValue.fLength), attribute.fValue.fData};
        return true;
    }
}

// The pointer is good until the matching UnlockItems. Code that may grow the block, such as
// PutItem, unlocks first, because a reallocation can move it.
TCertListItem* LockItems(TCertList* list) { return static_cast<TCertListItem*>(tova_std_vhandle_lock(list->fItems)); }
void UnlockItems(TCertList* list) { tova_std_vhandle_unlock(list->fItems); }

// Returns a copy, so no lock is held while the caller works on it. Changes to the copy reach the
// list through SetItemAt.
TCertListItem ItemAt(TCertList* list, int32_t index)
{
    TCertListItem item = LockItems(list)[index];
    UnlockItems(list);
    return item;
}

void SetItemAt(TCertList* list, int32_t index, const TCertListItem& item)
{
    LockItems(list)[index] = item;
    UnlockItems(list);
}

// The result is returned as well as asserted, so callers still have to act on false.
bool InRange(TCertList* list, int32_t index)
{
    const bool ok = list != nullptr && index >= 0 && index < list->fCount;
    TOVA_ASSERT(ok);
    return ok;
}

bool IsBrowserList(TCertList* list)
{
    const bool ok = list != nullptr && list->fType == TOVA_CERTLIST_TYPE_BROWSER;
    TOVA_ASSERT(ok);
    return ok;
}

// Grows a block of items by doubling: false without memory.
bool MakeRoom(tova_vhandle items, int32_t* room, int32_t count, int32_t item_size)
{
    // Ensures space for one more item. With room 16 and count 15 nothing happens; with count 16
    // the block is reallocated for 32. The room changes after the reallocation succeeds, so a
    // failure leaves the list usable as it was.
    if (count < *room)
        return true;
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    if (!tova_std_vhandle_realloc(items, *room * 2 * item_size))
        return false;
    *room *= 2;
    return true;
}

// An item into the first free slot or at the end: the index, or -1.
int32_t PutItem(TCertList* list, const TCertListItem& item)
{
    // Reusing a removed slot means a new item need not land at the end, and an index that once
    // named a removed item can later name another. On -1 nothing was stored, so the caller still
    // owns whatever the item refers to.
    TCertListItem* items = LockItems(list);
    for (int32_t i = 0; i < list->fCount; ++i)
        if (items[i].fFlag & TOVA_CERTLIST_FLAG_REMOVED) {
            items[i] = item;
            UnlockItems(list);
            return i;
        }
    UnlockItems(list);
    if (!MakeRoom(list->fItems, &list->fRoom, list->fCount, int32_t(sizeof(TCertListItem))))
        return -1;
    SetItemAt(list, list->fCount, item);
    return list->fCount++;
}

// The caller owns the returned handle. A nil handle means there was no memory.
tova_handle CopyToHandle(const uint8_t* bytes, int32_t length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    tova_handle handle = tova_std_handle_alloc(length);
    if (!handle)
        return handle;
    std::memcpy(tova_std_handle_lock(handle), bytes, size_t(length));
    tova_std_handle_unlock(handle);
    return handle;
}

// fData and fLength have two meanings. With the HANDLE flag they are the memory handle's id and
// the DER length in bytes; for a database item they are the record id and the store type.
tova_handle HandleOf(const TCertListItem& item) { return tova_handle{uint32_t(item.fData)}; }

void FreeItemData(const TCertListItem& item)
{
    // Both flags are tested at once: the item must own a handle and must not be removed. Database
    // items own no memory here, so nothing is freed for them.
    if ((item.fFlag & (TOVA_CERTLIST_FLAG_HANDLE | TOVA_CERTLIST_FLAG_REMOVED)) == TOVA_CERTLIST_FLAG_HANDLE)
        tova_std_handle_free(HandleOf(item));
}

// Low byte first whatever the machine's byte order: 0x01020304 is written as 04 03 02 01. GetLE32
// reads the same form, so stored lists do not depend on the processor.
void PutLE32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value), at[1] = uint8_t(value >> 8), at[2] = uint8_t(value >> 16), at[3] = uint8_t(value >> 24);
}
uint32_t GetLE32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// A certificate without key usage bits is treated as unrestricted, so TCert_Check skips its key
// usage test when this is false.
bool HasKeyUsage(const TCert* cert) { return cert->fVersion == 3 && cert->fKeyUsage != 0; }

// The subject's common names against the host name.
uint32_t CheckHostName(const TCert* cert, const TCertCheck* check)
{
    // The walk moves a cursor inside the name, so it runs on a copy and leaves the const
    // certificate untouched.
    TCertDN subject = cert->fSubject;
    if (!TCertDN_BeginPeekRDN(&subject, TOVA_CERTDN_COMMON_NAME))
        return TOVA_CERT_STATUS_HOST_NAME;
    const uint8_t* value = nullptr;
    for (int32_t n; (n = TCertDN_PeekRDN(&subject, &value)) >= 0;) {
        // A common name longer than the limit ends the whole search as a mismatch, even if a later
        // one would fit. A negative limit turns this off.
        if (check->fNameLimit >= 0 && n > check->fNameLimit)
            break;
        // Lengths must agree before any byte is compared, which also keeps the loop below within
        // both strings.
        if (n != check->fHostNameLength)
            continue;
        const auto* host = reinterpret_cast<const uint8_t*>(check->fHostName);
        bool same = true;
        // Letter case is ignored for PrintableString values; other string types must match the
        // host name exactly.
        for (int32_t i = 0; i < n && same; ++i)
            same = subject.fStringType == TOVA_BER_TAG_PRINTABLE_STRING ? Lower(value[i]) == Lower(host[i])
                                                                        : value[i] == host[i];
        if (same)
            return 0;
    }
    return TOVA_CERT_STATUS_HOST_NAME;
}

}  // namespace

// ---- Certificates -----------------------------------------------------------------------

TCert* Cert_NewX(tova_bool from_database)
{
    auto* cert = static_cast<TCert*>(Alloc(int32_t(sizeof(TCert))));
    if (!cert)
        return nullptr;
    // -1 stands for no path length limit, which the zeroed memory would otherwise turn into a
    // limit of 0.
    cert->fPathLength = -1;
    cert->fRecordStore = TOVA_CERT_STORE_TYPE_NONE;
    TRSAKey_Initialize(&cert->fPublicKey, 0);
    // A certificate from the database carries a record buffer, and one from a handle has a null
    // fRecord. TCertList_EndDecode uses that difference to choose what to release.
    if (from_database) {
        cert->fRecord = Alloc(int32_t(sizeof(TCertStoreItem)));
        if (!cert->fRecord) {
            tova_std_memory_free(cert);
            return nullptr;
        }
    }
    return cert;
}

// Frees the certificate's own memory but neither unlocks a handle nor returns a record to the
// view. TCertList_EndDecode does that first; null is accepted.
void TCert_Delete(TCert* cert)
{
    if (!cert)
        return;
    TRSAKey_Tidy(&cert->fPublicKey);
    if (cert->fRecord)
        tova_std_memory_free(cert->fRecord);
    tova_std_memory_free(cert);
}

uint32_t TCert_Decode(TCert* cert, const uint8_t* der, uint32_t length)
{
    TX509Cert x{};
    // Everything is decoded into a local first, so on failure the certificate keeps its earlier
    // contents.
    if (TBER_DecodeCertificate(der, length, &x) != 0)
        return TOVA_CERT_STATUS_DECODE;
    cert->fDecoderFlags = x.fFlags;
    cert->fVersion = x.fVersion;
    // The serial, names, signed part, signature and extensions are kept as pointers and lengths,
    // not copied. The DER bytes must therefore stay in place for as long as the certificate is
    // used.
    cert->fSerial = x.fSerial.fData;
    cert->fSerialLen = x.fSerial.fLength;
    cert->fSignatureAlgorithm = x.fSignatureAlgorithm;
    TCertDN_Set(&cert->fIssuer, x.fIssuer.fData, x.fIssuer.fLength);
    TCertDN_Set(&cert->fSubject, x.fSubject.fData, x.fSubject.fLength);
    cert->fNotBefore = x.fNotBefore;
    cert->fNotAfter = x.fNotAfter;
    // The key set up earlier is tidied before being overwritten, so one certificate can be decoded
    // into more than once.
    TRSAKey_Tidy(&cert->fPublicKey);
    cert->fPublicKey = x.fPublicKey;
    cert->fDER = x.fWhole.fData;
    cert->fDERLen = x.fWhole.fLength;
    cert->fSigned = x.fTBS;
    cert->fSignature = x.fSignature;
    // Any decoder value other than 1 counts as not being a CA.
    cert->fCA = x.fBasicConstraints == 1 ? 1 : 0;
    cert->fPathLength = x.fPathLength;
    cert->fKeyUsage = x.fKeyUsage;
    cert->fExtKeyUsage = x.fExtKeyUsage;
    cert->fExtensions = x.fExtensions;
    return 0;
}

const uint8_t* TCert_PeekSerialNumber(const TCert* cert, uint32_t* out_length)
{
    *out_length = cert->fSerialLen;
    return cert->fSerial;
}

tova_bool TCert_SelfIssued(const TCert* cert)
{
    return TCertDN_Equal(cert->fSubject.fData, cert->fSubject.fLength, cert->fIssuer.fData, cert->fIssuer.fLength);
}

tova_bool TCert_ValidAt(const TCert* cert, const TTimeStamp* time)
{
    // Orders by day, then by milliseconds within the day. Both ends of the period are included:
    // with fNotAfter at day 10, msec 500, a time of day 10, msec 500 is valid and msec 501 is not.
    // A null time is never valid.
    auto before = [](const TTimeStamp& a, const TTimeStamp& b) {
        return a.day < b.day || (a.day == b.day && a.msec < b.msec);
    };
    return time && !before(*time, cert->fNotBefore) && !before(cert->fNotAfter, *time);
}

// Starts a search at offset 0 for one extension id, or for every extension with TOVA_CERTDN_ANY.
// Call TCert_PeekExtension until it returns -1.
void TCert_BeginPeekExtension(const TCert*, TCertExtensionCookie* cookie, int32_t id) { *cookie = {id, 0}; }

int32_t TCert_PeekExtension(const TCert* cert, TCertExtensionCookie* cookie, const uint8_t** out_value)
{
    // A cookie closed by TCert_EndPeekExtension has offset -1 and yields nothing more.
    if (cookie->fOffset < 0)
        return -1;
    while (uint32_t(cookie->fOffset) < cert->fExtensions.fLength) {
        const uint8_t* at = cert->fExtensions.fData + cookie->fOffset;
        const uint32_t left = cert->fExtensions.fLength - uint32_t(cookie->fOffset);
        uint32_t tag = 0, content = 0;
        const int32_t header = TBER_DecodeHeader(at, left, &tag, &content);
        if (header < 0)
            return -1;
        // The offset moves past the whole entry before its id is looked at, so the next call goes
        // on with the following entry whether or not this one matched.
        cookie->fOffset += header + int32_t(content);
        // The decoder accepted the certificate, so each entry is OID, optional BOOLEAN, OCTET STRING.
        const uint8_t* p = at + header;
        uint32_t n = content;
        uint32_t oidLength = 0;
        const int32_t oidHeader = TBER_DecodeHeader(p, n, &tag, &oidLength);
        if (oidHeader < 0)
            return -1;
        const int32_t id = TBER_ExtensionNumber(p + oidHeader, oidLength);
        p += uint32_t(oidHeader) + oidLength, n -= uint32_t(oidHeader) + oidLength;
        // Steps over the elements after the OID until the OCTET STRING, which skips the optional
        // BOOLEAN. The break leaves just this inner loop, and the outer one moves to the next
        // entry.
        for (;;) {
            uint32_t length = 0;
            const int32_t h = TBER_DecodeHeader(p, n, &tag, &length);
            if (h < 0)
                return -1;
            if (tag == TOVA_BER_TAG_OCTET_STRING) {
                if (cookie->fId != TOVA_CERTDN_ANY && cookie->fId != id)
                    break;
                *out_value = p + h;
                return int32_t(length);
            }
            p += uint32_t(h) + length, n -= uint32_t(h) + length;
        }
    }
    return -1;
}

void TCert_EndPeekExtension(const TCert*, TCertExtensionCookie* cookie) { *cookie = {-1, -1}; }

// ---- Names ------------------------------------------------------------------------------

void TCertDN_Set(TCertDN* name, const uint8_t* der, uint32_t length)
{
    *name = TCertDN{length, der, 0, -1, 0, 0};
}

tova_bool TCertDN_BeginPeekRDN(TCertDN* name, int32_t attribute)
{
    uint32_t tag = 0, content = 0;
    // The outer SEQUENCE must fill the name exactly: a 12-byte name needs a 2-byte header and 10
    // bytes of content. A null name or trailing bytes are refused. An empty SEQUENCE is accepted
    // and gives no entries.
    const int32_t header = name->fData ? TBER_DecodeHeader(name->fData, name->fLength, &tag, &content) : -1;
    if (header < 0 || tag != TOVA_BER_TAG_SEQUENCE || uint32_t(header) + content != name->fLength)
        return tova_false;
    name->fFilter = attribute;
    name->fCursor = uint32_t(header);
    name->fRDNLeft = 0;
    return tova_true;
}

int32_t TCertDN_PeekRDN(TCertDN* name, const uint8_t** out_value)
{
    Entry entry{};
    // Entries of other attributes are skipped. A value may have length 0, so the end is marked by
    // -1 and callers must test for a negative result. The value points into the name's data, and
    // fStringType then holds its type.
    while (NextEntry(name, &entry))
        if (name->fFilter == TOVA_CERTDN_ANY || name->fFilter == entry.fId) {
            *out_value = entry.fValue;
            return entry.fLength;
        }
    return -1;
}

void TCertDN_EndPeekRDN(TCertDN* name)
{
    name->fFilter = -1;
    name->fCursor = 0;
    name->fRDNLeft = 0;
}

// Walks both names in step, so the attributes must appear in the same order with the same ids and
// string types. Names that TCertDN_BeginPeekRDN refuses are equal to nothing, not even to
// themselves.
tova_bool TCertDN_Equal(const uint8_t* a, uint32_t a_length, const uint8_t* b, uint32_t b_length)
{
    TCertDN x{}, y{};
    TCertDN_Set(&x, a, a_length);
    TCertDN_Set(&y, b, b_length);
    if (!TCertDN_BeginPeekRDN(&x, TOVA_CERTDN_ANY) || !TCertDN_BeginPeekRDN(&y, TOVA_CERTDN_ANY))
        return tova_false;
    for (;;) {
        Entry ex{}, ey{};
        const bool hx = NextEntry(&x, &ex);
        const bool hy = NextEntry(&y, &ey);
        if (!hx || !hy)
            // A malformed name stops its walk early: it is equal to nothing.
            return !hx && !hy && x.fCursor == x.fLength && y.fCursor == y.fLength;
        if (ex.fId != ey.fId || x.fStringType != y.fStringType ||
            !ValueEqual(x.fStringType, ex.fValue, uint32_t(ex.fLength), ey.fValue, uint32_t(ey.fLength)))
            return tova_false;
    }
}

// ---- Certificate lists ------------------------------------------------------------------

TCertList* CertList_New(int32_t type)
{
    // Types outside the range from server to browser give null, as does a lack of memory. The new
    // list has zero items, no manager and no tree procedures.
    TOVA_ASSERT(type >= TOVA_CERTLIST_TYPE_SERVER && type <= TOVA_CERTLIST_TYPE_BROWSER);
    if (type < TOVA_CERTLIST_TYPE_SERVER || type > TOVA_CERTLIST_TYPE_BROWSER)
        return nullptr;
    auto* list = static_cast<TCertList*>(Alloc(int32_t(sizeof(TCertList))));
    if (!list)
        return nullptr;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
        list->fItems = tova_std_vhandle_zeroalloc(kListRoom * int32_t(sizeof(TCertListItem)));
    }
    if (!list->fItems) {
        tova_std_memory_free(list);
        return nullptr;
    }
    list->fType = type;
    list->fRoom = kListRoom;
    return list;
}

TCertList* TCertList_Clone(const TCertList* in_list)
{
    // Reading the items locks their block, which changes no item.
    auto* list = const_cast<TCertList*>(in_list);
    // Browser lists are not cloned, and null gives null. The clone takes over the tree fields, but
    // its manager starts out null.
    if (!list || list->fType == TOVA_CERTLIST_TYPE_BROWSER)
        return nullptr;
    TCertList* copy = CertList_New(list->fType);
    if (!copy)
        return nullptr;
    copy->fTreeDB = list->fTreeDB;
    copy->fTreeProcs = list->fTreeProcs;
    for (int32_t i = 0; i < list->fCount; ++i) {
        TCertListItem item = ItemAt(list, i);
        // Items that own a handle need a second copy of the bytes, since both lists will free
        // theirs. Database items and removed slots are copied as they are.
        if ((item.fFlag & (TOVA_CERTLIST_FLAG_HANDLE | TOVA_CERTLIST_FLAG_REMOVED)) == TOVA_CERTLIST_FLAG_HANDLE) {
            tova_handle source = HandleOf(item);
            const auto* bytes = static_cast<const uint8_t*>(tova_std_handle_lock(source));
            tova_handle duplicate = CopyToHandle(bytes, item.fLength);
            tova_std_handle_unlock(source);
            if (!duplicate) {
                // Deleting the partial copy also frees the duplicates already placed in it.
                TCertList_Delete(copy);
                return nullptr;
            }
            item.fData = intptr_t(duplicate.fId);
        }
        if (!MakeRoom(copy->fItems, &copy->fRoom, copy->fCount, int32_t(sizeof(TCertListItem)))) {
            // The duplicate made for this item is not in the copy yet, so TCertList_Delete would
            // not reach it.
            FreeItemData(item);
            TCertList_Delete(copy);
            return nullptr;
        }
        // Appends instead of calling PutItem, which would fill removed slots. Every item thus
        // keeps the index it had in the source list.
        SetItemAt(copy, copy->fCount++, item);
    }
    return copy;
}

// Frees the DER copies the list owns. Database records and the manager are left alone.
void TCertList_Delete(TCertList* list)
{
    if (!list)
        return;
    for (int32_t i = 0; i < list->fCount; ++i)
        FreeItemData(ItemAt(list, i));
    tova_std_vhandle_free(list->fItems);
    tova_std_memory_free(list);
}

int32_t TCertList_Length(TCertList* list) { return list ? list->fCount : 0; }
int32_t TCertList_Type(TCertList* list) { return list ? list->fType : 0; }
TCertBaseView* TCertList_Manager(TCertList* list) { return list ? list->fManager : nullptr; }
void TCertList_SetManager(TCertList* list, TCertBaseView* view) { list->fManager = view; }

uint32_t TCertList_Flag(TCertList* list, int32_t index) { return InRange(list, index) ? ItemAt(list, index).fFlag : 0; }
// The low byte of the flags holds the kind of certificate, and the storage flags lie outside this
// mask.
uint32_t TCertList_CertType(TCertList* list, int32_t index) { return TCertList_Flag(list, index) & 0xFF; }
uint32_t TCertList_Result(TCertList* list, int32_t index)
{
    return InRange(list, index) ? ItemAt(list, index).fResult : 0;
}

void TCertList_SetResult(TCertList* list, int32_t index, uint32_t result)
{
    if (!InRange(list, index))
        return;
    TCertListItem item = ItemAt(list, index);
    item.fResult = result;
    SetItemAt(list, index, item);
}

// On success the item's bytes stay locked, or its record stays held, until TCertList_EndDecode. On
// failure everything taken is given back here and *out_cert is null, so no EndDecode is needed.
// Lists with tree procedures hand the whole job to them.
uint32_t TCertList_BeginDecode(TCertList* list, int32_t index, TCert** out_cert)
{
    if (list && list->fTreeProcs)
        return list->fTreeProcs->fBeginDecode(list, index, out_cert);
    *out_cert = nullptr;
    if (!InRange(list, index))
        return TOVA_CERT_STATUS_DECODE;
    const TCertListItem item = ItemAt(list, index);
    if (item.fFlag & TOVA_CERTLIST_FLAG_REMOVED)
        return TOVA_CERT_STATUS_DECODE;
    const bool own = (item.fFlag & TOVA_CERTLIST_FLAG_HANDLE) != 0;
    TCert* cert = Cert_NewX(!own);
    if (!cert)
        return TOVA_CERT_STATUS_NOMEM;
    // Remembered so that TCertList_EndDecode can find the item again.
    cert->fIndex = index;
    uint32_t status = 0;
    if (own) {
        const auto* der = static_cast<const uint8_t*>(tova_std_handle_lock(HandleOf(item)));
        status = TCert_Decode(cert, der, uint32_t(item.fLength));
        // The certificate will not be handed out, so no EndDecode will follow to release this
        // lock.
        if (status != 0)
            tova_std_handle_unlock(HandleOf(item));
    } else {
        auto* record = static_cast<TCertStoreItem*>(cert->fRecord);
        // For a database item fLength is the store type and fData the record id. If the view does
        // not give the record there is nothing to release, and deleting the certificate is enough.
        if (!list->fManager ||
            TCertBaseView_GetItem(list->fManager, item.fLength, int32_t(item.fData), record) != TOVA_E_OK) {
            TCert_Delete(cert);
            return TOVA_CERT_STATUS_DATABASE;
        }
        cert->fRecordStore = item.fLength;
        cert->fRecordId = int32_t(item.fData);
        status = TCert_Decode(cert, record->fData, uint32_t(record->fDataLen));
        if (status != 0)
            TCertBaseView_ReleaseItem(list->fManager, item.fLength, int32_t(item.fData), record);
    }
    if (status != 0) {
        TCert_Delete(cert);
        return status;
    }
    *out_cert = cert;
    return 0;
}

void TCertList_EndDecode(TCertList* list, TCert* cert)
{
    // Certificates that came from the tree procedures must go back through them, before any index
    // or record field is looked at.
    if (list && list->fTreeProcs) {
        list->fTreeProcs->fEndDecode(list, cert);
        return;
    }
    if (!cert)
        return;
    // The handle is read from the list again, so the slot must still hold the item that was
    // decoded. TCertList_SetResult in between is fine, as it changes the result alone. The record
    // case uses the store and id kept in the certificate.
    if (InRange(list, cert->fIndex)) {
        const TCertListItem item = ItemAt(list, cert->fIndex);
        if (cert->fRecord == nullptr)
            tova_std_handle_unlock(HandleOf(item));
        else if (list->fManager)
            TCertBaseView_ReleaseItem(list->fManager, cert->fRecordStore, cert->fRecordId,
                                      static_cast<TCertStoreItem*>(cert->fRecord));
    }
    TCert_Delete(cert);
}

int32_t TCertList_AddDER(TCertList* list, const uint8_t* der, int32_t length, uint32_t flags)
{
    TOVA_ASSERT(list != nullptr && der != nullptr && length > 0);
    if (!list || !der || length <= 0)
        return -1;
    // The list keeps its own copy, so the caller's bytes may go away after the call. The HANDLE
    // flag is added here and need not be passed in.
    tova_handle handle = CopyToHandle(der, length);
    if (!handle)
        return -1;
    const int32_t index =
        PutItem(list, TCertListItem{flags | TOVA_CERTLIST_FLAG_HANDLE, 0, intptr_t(handle.fId), length});
    if (index < 0)
        tova_std_handle_free(handle);
    return index;
}

tova_bool TCertList_GetItem(TCertList* list, int32_t index, TCertListItem* out_item)
{
    // An index out of range is an ordinary false here, without the assertion in InRange, so a
    // caller can loop until it fails. Removed slots are returned too, with their flag set.
    if (!list || index < 0 || index >= list->fCount)
        return tova_false;
    *out_item = ItemAt(list, index);
    return tova_true;
}

int32_t TCertList_PutItem(TCertList* list, const TCertListItem* item) { return PutItem(list, *item); }

// Replaces the slot as it stands and frees nothing that the old item referred to.
void TCertList_SetItem(TCertList* list, int32_t index, const TCertListItem* item)
{
    if (list && index >= 0 && index < list->fCount)
        SetItemAt(list, index, *item);
}

int32_t TCertList_AddRecord(TCertList* list, uint32_t flags, int32_t store_type, int32_t id)
{
    return PutItem(list, TCertListItem{flags | TOVA_CERTLIST_FLAG_DATABASE, 0, intptr_t(id), store_type});
}

namespace {

// The database record behind a browser list's item: false for a removed
// or copied item.
bool RecordOf(TCertList* list, int32_t index, int32_t* out_store, int32_t* out_id)
{
    if (!IsBrowserList(list) || !InRange(list, index))
        return false;
    const TCertListItem item = ItemAt(list, index);
    // TOVA_CERTLIST_FLAG_HANDLE marks a copied item, whose fData is a handle id and must not be
    // taken for a record id.
    if ((item.fFlag & (TOVA_CERTLIST_FLAG_REMOVED | TOVA_CERTLIST_FLAG_HANDLE)) != 0 || !list->fManager)
        return false;
    *out_store = item.fLength;
    *out_id = int32_t(item.fData);
    return true;
}

int32_t IndexOfRecord(TCertList* list, int32_t store, int32_t id)
{
    for (int32_t i = 0; i < list->fCount; ++i) {
        const TCertListItem item = ItemAt(list, i);
        // Store and id are matched together, because an id alone does not settle which store it
        // belongs to. Copied and removed items are passed over, since their fields do not name a
        // record.
        if ((item.fFlag & (TOVA_CERTLIST_FLAG_REMOVED | TOVA_CERTLIST_FLAG_HANDLE)) == 0 && item.fLength == store &&
            item.fData == id)
            return i;
    }
    return -1;
}

}  // namespace

// A result of 0 can also mean that the record could not be read.
uint32_t TCertList_RecFlag(TCertList* list, int32_t index)
{
    int32_t store = 0, id = 0;
    if (!RecordOf(list, index, &store, &id))
        return 0;
    TCertStoreItem item{};
    if (TCertBaseView_GetItem(list->fManager, store, id, &item) != TOVA_E_OK)
        return 0;
    // Taken out before the record goes back to the view.
    const uint32_t flags = item.fFlags;
    TCertBaseView_ReleaseItem(list->fManager, store, id, &item);
    return flags;
}

// The mask picks the bits to change and the value gives their new state. With mask 0011 and value
// 0101, the first call sets 0001, the second clears 0010, and bit 0100 stays as it was because it
// is outside the mask.
void TCertList_SetRecFlag(TCertList* list, int32_t index, uint32_t value, uint32_t mask)
{
    int32_t store = 0, id = 0;
    if (!RecordOf(list, index, &store, &id))
        return;
    (void)TCertBaseView_SetItemFlags(list->fManager, store, id, mask & value, tova_true);
    (void)TCertBaseView_SetItemFlags(list->fManager, store, id, mask & ~value, tova_false);
}

int32_t TCertList_Find(TCertList* list, const TCertFindInfo* info)
{
    if (!IsBrowserList(list) || !info || !list->fManager)
        return -1;
    // Key types from TOVA_CERTFIND_DER upwards need a positive key length, while lower ones need
    // just the key pointer.
    if (info->fKeyType < 1 || info->fKeyType > 7 || !info->fKey.uData ||
        (info->fKeyType >= TOVA_CERTFIND_DER && info->fKeyLen <= 0))
        return -1;
    int32_t store = 0, id = 0;
    if (TCertBaseView_Find(list->fManager, info, &store, &id) != TOVA_E_OK)
        return -1;
    // The database may hold a record that this list does not show, and the result is then -1 as
    // well.
    return IndexOfRecord(list, store, id);
}

namespace {

// Returns the item's index, or a negative code: -2 no memory, -3 already present, -4 store full,
// -5 not decodable, -1 anything else, including bad arguments. Works on browser lists with a
// manager.
int32_t Import(TCertList* list, const TCertImportInfo* info, tova_bool replace)
{
    if (!IsBrowserList(list) || !info || !info->fDERCert || info->fDERCertLen <= 0 || !list->fManager)
        return -1;
    int32_t id = -1, store = -1, existing = -1;
    const int32_t code = TCertBaseView_Import(list->fManager, info, replace, &id, &store, &existing);
    switch (code) {
    case TOVA_E_OK: break;
    case TOVA_E_NOMEM: return -2;
    case TOVA_CERTDB_E_PRESENT: return -3;
    case TOVA_CERTDB_E_FULL: return -4;
    case TOVA_CERTDB_E_DECODE: return -5;
    default: return -1;
    }
    const uint32_t flags = uint32_t(info->fKind) | TOVA_CERTLIST_FLAG_DATABASE;
    // With replacement the record may have moved from another store.
    int32_t index = IndexOfRecord(list, store, id);
    // The replaced record is looked for under its old id in the other stores. Finding it lets the
    // new record take over its slot, so the list does not keep an item for the old one.
    if (index < 0 && existing >= 0)
        for (int32_t s = 0; s < TOVA_CERT_STORES && index < 0; ++s)
            if (s != store)
                index = IndexOfRecord(list, s, existing);
    // The existing slot is rewritten with the new id and store, its result goes back to 0, and its
    // index stays the same.
    if (index >= 0) {
        SetItemAt(list, index, TCertListItem{flags, 0, intptr_t(id), store});
        return index;
    }
    // No item refers to the record yet, so one is added. If that fails the new record is deleted
    // again, so that the database does not keep a certificate the list cannot show.
    index = TCertList_AddRecord(list, uint32_t(info->fKind), store, id);
    if (index < 0) {
        (void)TCertBaseView_DeleteItem(list->fManager, store, id);
        return -2;
    }
    return index;
}

}  // namespace

int32_t TCertList_ImportCert(TCertList* list, const TCertImportInfo* info, tova_bool replace)
{
    if (list && list->fTreeProcs)
        return list->fTreeProcs->fImportCert(list, info, replace);
    return Import(list, info, replace);
}

int32_t TCertList_ImportCRL(TCertList* list, const TCertImportInfo* info, tova_bool replace)
{
    return Import(list, info, replace);
}

// Returns 1 when removed and 0 otherwise. Copied items and slots already removed give 0.
int32_t TCertList_Remove(TCertList* list, int32_t index)
{
    if (list && list->fTreeProcs)
        return list->fTreeProcs->fRemove(list, index);
    int32_t store = 0, id = 0;
    if (!RecordOf(list, index, &store, &id))
        return 0;
    const int32_t code = TCertBaseView_DeleteItem(list->fManager, store, id);
    // A record that is already gone counts as deleted, so its item can still be cleared from the
    // list.
    if (code != TOVA_E_OK && code != TOVA_E_NOTFOUND)
        return 0;
    // The slot is marked rather than closed up and fCount stays the same, so other indices remain
    // valid. PutItem may fill the slot later.
    SetItemAt(list, index, TCertListItem{TOVA_CERTLIST_FLAG_REMOVED, 0, 0, 0});
    return 1;
}

// Writes a count, then all flags, all results, all lengths, then the DER bytes, with numbers in
// little-endian form. For two certificates of 100 and 50 bytes the flags start at 4, results at
// 12, lengths at 20 and data at 28, for a total of 178. The caller owns the handle; on failure it
// is nil and the length is 0.
int32_t TCertList_Serialize(const TCertList* in_list, tova_handle* out_stored, int32_t* out_length)
{
    auto* list = const_cast<TCertList*>(in_list);
    *out_stored = tova_handle_nil;
    *out_length = 0;
    if (!list || list->fType == TOVA_CERTLIST_TYPE_BROWSER)
        return TOVA_E_GENERIC;
    const int32_t n = list->fCount;
    // Summed in 64 bits so that many large items cannot wrap around before the test against
    // INT32_MAX.
    int64_t size = 4 + 12 * int64_t(n);
    for (int32_t i = 0; i < n; ++i) {
        const TCertListItem item = ItemAt(list, i);
        // Every item must carry its own DER. One database item or removed slot makes the whole
        // call fail, before anything is allocated.
        if ((item.fFlag & (TOVA_CERTLIST_FLAG_HANDLE | TOVA_CERTLIST_FLAG_REMOVED)) != TOVA_CERTLIST_FLAG_HANDLE)
            return TOVA_E_GENERIC;
        size += item.fLength;
    }
    if (size > INT32_MAX)
        return TOVA_E_NOMEM;
    tova_handle out{};
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
        out = tova_std_handle_alloc(int32_t(size));
    }
    if (!out)
        return TOVA_E_NOMEM;
    auto* p = static_cast<uint8_t*>(tova_std_handle_lock(out));
    PutLE32(p, uint32_t(n));
    uint8_t* data = p + 4 + 12 * n;
    const TCertListItem* items = LockItems(list);
    for (int32_t i = 0; i < n; ++i) {
        // The mark is set in each flag word, and TCertList_Deserialize refuses data where it is
        // absent.
        PutLE32(p + 4 + 4 * i, items[i].fFlag | TOVA_CERTLIST_SERIAL_MARK);
        PutLE32(p + 4 + 4 * (n + i), items[i].fResult);
        PutLE32(p + 4 + 4 * (2 * n + i), uint32_t(items[i].fLength));
        tova_handle der = HandleOf(items[i]);
        std::memcpy(data, tova_std_handle_lock(der), size_t(items[i].fLength));
        tova_std_handle_unlock(der);
        data += items[i].fLength;
    }
    UnlockItems(list);
    tova_std_handle_unlock(out);
    *out_stored = out;
    *out_length = int32_t(size);
    return TOVA_E_OK;
}

tova_bool TCertList_Deserialize(TCertList* list, const uint8_t* data, int32_t length)
{
    // The list must be empty, so that a failure can be undone by emptying it again. Four bytes are
    // the least that can hold the count.
    if (!list || list->fType == TOVA_CERTLIST_TYPE_BROWSER || list->fCount != 0 || !data || length < 4)
        return tova_false;
    const uint32_t n = GetLE32(data);
    // Each item needs 12 bytes in the three tables. For 178 bytes the bound is 174 / 12 = 14, so a
    // larger count is refused before any table entry is read.
    if (n > uint32_t(length - 4) / 12)
        return tova_false;
    uint64_t total = 4 + 12 * uint64_t(n);
    // A first pass checks every entry before the list is touched. Zero lengths are refused, as
    // TCertList_AddDER would refuse them, and lengths above INT32_MAX would turn negative in the
    // later cast.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t flag = GetLE32(data + 4 + 4 * i);
        const uint32_t der = GetLE32(data + 4 + 4 * (2 * n + i));
        if ((flag & TOVA_CERTLIST_SERIAL_MARK) == 0 || der == 0 || der > INT32_MAX)
            return tova_false;
        total += der;
    }
    // The DER bytes must fit in the data given; extra bytes after them are accepted.
    if (total > uint64_t(length))
        return tova_false;
    const uint8_t* at = data + 4 + 12 * n;
    for (uint32_t i = 0; i < n; ++i) {
        // The mark belongs to the stored form alone, and TCertList_AddDER sets the HANDLE flag
        // itself for the new copy.
        const uint32_t flag = GetLE32(data + 4 + 4 * i) & ~(TOVA_CERTLIST_SERIAL_MARK | TOVA_CERTLIST_FLAG_HANDLE);
        const int32_t der = int32_t(GetLE32(data + 4 + 4 * (2 * n + i)));
        // A stored REMOVED flag is dropped. Kept, it would let the next item overwrite this slot,
        // and FreeItemData would pass over its handle.
        const int32_t index = TCertList_AddDER(list, at, der, flag & ~TOVA_CERTLIST_FLAG_REMOVED);
        if (index < 0) {
            // Frees the copies made so far and leaves the list empty again, as the caller passed
            // it in.
            for (int32_t k = 0; k < list->fCount; ++k)
                FreeItemData(ItemAt(list, k));
            list->fCount = 0;
            return tova_false;
        }
        TCertList_SetResult(list, index, GetLE32(data + 4 + 4 * (n + i)));
        at += der;
    }
    return tova_true;
}

// ---- Checks -----------------------------------------------------------------------------

uint32_t TCert_Check(const TCert* cert, int32_t depth, const TCertCheck* check)
{
    uint32_t status = 0;
    const uint32_t m = check->fMask;
    if (!TCert_ValidAt(cert, check->fTime))
        status |= TOVA_CERT_STATUS_VALIDITY;
    // The needed usage depends on the certificate's place: key encipherment for a server's own
    // certificate, digital signature for other end certificates, and certificate signing for any
    // issuer.
    uint32_t required = 0;
    if (depth == 0 && check->fKind == TOVA_CERTLIST_TYPE_SERVER) {
        if ((m & TOVA_CERT_CHECK_HOST_NAME) && check->fHostName)
            status |= CheckHostName(cert, check);
        if (m & TOVA_CERT_CHECK_KEY_USAGE)
            required = TOVA_KEYUSAGE_KEY_ENCIPHERMENT;
    } else if (depth == 0) {
        if (m & TOVA_CERT_CHECK_KEY_USAGE)
            required = TOVA_KEYUSAGE_DIGITAL_SIGNATURE;
    } else if (m & TOVA_CERT_CHECK_KEY_USAGE) {
        required = TOVA_KEYUSAGE_KEY_CERT_SIGN;
    }
    // Fails if a required bit is missing, or if a certificate that is not a CA claims the right to
    // sign certificates.
    if (HasKeyUsage(cert) && (m & TOVA_CERT_CHECK_KEY_USAGE) &&
        ((cert->fKeyUsage & required) != required ||
         (!cert->fCA && (cert->fKeyUsage & TOVA_KEYUSAGE_KEY_CERT_SIGN))))
        status |= TOVA_CERT_STATUS_KEY_USAGE;
    // fPathLength limits how many intermediates may stand below a CA. At depth 2 there is one, so
    // a limit of 0 fails since 0 < 1; at depth 1 the same limit passes since 0 < 0 is false. A
    // negative value means no limit.
    if ((m & TOVA_CERT_CHECK_BASIC_CONSTRAINTS) && !((m & TOVA_CERT_CHECK_SELF_ISSUED_EXEMPT) && TCert_SelfIssued(cert)) &&
        cert->fVersion == 3 && depth > 0 && (!cert->fCA || (cert->fPathLength >= 0 && cert->fPathLength < depth - 1)))
        status |= TOVA_CERT_STATUS_BASIC_CONSTRAINTS;
    if (check->fKind == TOVA_CERTLIST_TYPE_SERVER) {
        // Applies at every depth of a server chain. An fExtKeyUsage of 0 is taken as no
        // restriction.
        if ((m & TOVA_CERT_CHECK_EXT_KEY_USAGE) && cert->fVersion == 3 && cert->fExtKeyUsage != 0 &&
            !(cert->fExtKeyUsage & TX509_EKU_SERVER_AUTH))
            status |= TOVA_CERT_STATUS_KEY_USAGE;
        if ((m & TOVA_CERT_CHECK_REVOCATION) && check->fView) {
            TTimeStamp revoked{};
            status |= TCertBaseView_CheckRevocation(check->fView, cert, ~0u, &revoked);
        }
    }
    if (cert->fDecoderFlags & TX509_FLAG_UNKNOWN_CRITICAL)
        status |= TOVA_CERT_STATUS_UNKNOWN_CRITICAL;
    return status;
}

uint32_t TCert_CheckSignature(const TCert* cert, const TCert* issuer, uint32_t mask)
{
    // Without an issuer there is nothing to compare, and no status bit is set.
    if (!issuer)
        return 0;
    // A wrong issuer name ends the check at once, so the key of an unrelated certificate is not
    // tried.
    if (!TCertDN_Equal(issuer->fSubject.fData, issuer->fSubject.fLength, cert->fIssuer.fData, cert->fIssuer.fLength))
        return TOVA_CERT_STATUS_ISSUER_NAME;
    if (cert->fSignatureAlgorithm == 0)
        return TOVA_CERT_STATUS_ALGORITHM;
    uint32_t status = 0;
    TRSAPublicKey key = issuer->fPublicKey;
    if (!TRSAPublicKey_Verify(&key, cert->fSignatureAlgorithm, cert->fSigned.fData, cert->fSigned.fLength,
                              cert->fSignature.fData, cert->fSignature.fLength))
        status |= TOVA_CERT_STATUS_SIGNATURE;
    // Finds two certificates that name each other as issuer: A issued by B, and B issued by A. The
    // pointer test lets a self-issued certificate be checked against itself without being reported
    // as a loop.
    if ((mask & TOVA_CERT_CHECK_LOOP) && cert != issuer &&
        TCertDN_Equal(issuer->fIssuer.fData, issuer->fIssuer.fLength, cert->fSubject.fData, cert->fSubject.fLength))
        status |= TOVA_CERT_STATUS_ISSUER_NAME;
    return status;
}

// Expects the end certificate first and its issuer next, and so on. With three items, 0 is checked
// against 1 and 1 against 2, while 2 is checked against its own key if it is self-issued. Returns
// all the status bits combined, and each item keeps its own.
uint32_t TCertList_Verify(TCertList* list, const TCertCheck* check)
{
    if (!list || (list->fType != TOVA_CERTLIST_TYPE_SERVER && list->fType != TOVA_CERTLIST_TYPE_CLIENT) ||
        list->fCount == 0)
        return TOVA_CERT_STATUS_DECODE;
    TCertCheck c = *check;
    // The kind follows the list's type, whatever the caller put in its check.
    c.fKind = list->fType;
    uint32_t all = 0;
    TCert* cert = nullptr;
    uint32_t status = TCertList_BeginDecode(list, 0, &cert);
    if (status != 0)
        return status;
    for (int32_t i = 0; i < list->fCount; ++i) {
        uint32_t result = 0;
        TCert* next = nullptr;
        if (i + 1 < list->fCount) {
            status = TCertList_BeginDecode(list, i + 1, &next);
            if (status != 0) {
                // The current certificate is still held and must be ended before leaving. Items
                // before this one keep the results already stored.
                TCertList_EndDecode(list, cert);
                return all | status;
            }
            result = TCert_CheckSignature(cert, next, c.fMask) | TCert_Check(cert, i, &c);
        } else {
            result = TCert_Check(cert, i, &c);
            if (TCert_SelfIssued(cert))
                result |= TCert_CheckSignature(cert, cert, c.fMask);
        }
        TCertList_SetResult(list, i, result);
        all |= result;
        TCertList_EndDecode(list, cert);
        // The issuer just decoded becomes the next one to check, so each item is decoded once and
        // at most two are held at a time. After the last item this is null.
        cert = next;
    }
    return all;
}

// ---- Lists of client chains -------------------------------------------------------------

namespace {

TClientCertItem* LockClients(TClientCertList* list)
{
    return static_cast<TClientCertItem*>(tova_std_vhandle_lock(list->fItems));
}

bool ClientInRange(TClientCertList* list, int32_t index)
{
    const bool ok = list != nullptr && index >= 0 && index < list->fCount;
    TOVA_ASSERT(ok);
    return ok;
}

// The copy shares its fChain pointer with the list, which remains the owner.
TClientCertItem ClientAt(TClientCertList* list, int32_t index)
{
    TClientCertItem item = LockClients(list)[index];
    tova_std_vhandle_unlock(list->fItems);
    return item;
}

void SetClientAt(TClientCertList* list, int32_t index, const TClientCertItem& item)
{
    LockClients(list)[index] = item;
    tova_std_vhandle_unlock(list->fItems);
}

}  // namespace

TClientCertList* ClientCertList_New()
{
    auto* list = static_cast<TClientCertList*>(Alloc(int32_t(sizeof(TClientCertList))));
    if (!list)
        return nullptr;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
        list->fItems = tova_std_vhandle_zeroalloc(kClientListRoom * int32_t(sizeof(TClientCertItem)));
    }
    if (!list->fItems) {
        tova_std_memory_free(list);
        return nullptr;
    }
    list->fRoom = kClientListRoom;
    return list;
}

TClientCertList* TClientCertList_Clone(const TClientCertList* in_list)
{
    auto* list = const_cast<TClientCertList*>(in_list);
    if (!list)
        return nullptr;
    TClientCertList* copy = ClientCertList_New();
    if (!copy)
        return nullptr;
    for (int32_t i = 0; i < list->fCount; ++i) {
        const TClientCertItem item = ClientAt(list, i);
        // Entries without a chain are legal and stay that way in the copy. A null clone of an
        // existing chain is a failure.
        TCertList* chain = item.fChain ? TCertList_Clone(item.fChain) : nullptr;
        if ((item.fChain && !chain) || TClientCertList_Add(copy, item.fResults, chain) < 0) {
            // This chain did not get into the copy, so it is deleted separately; the others go
            // with the copy. Deleting a null chain does nothing.
            TCertList_Delete(chain);
            TClientCertList_Delete(copy);
            return nullptr;
        }
    }
    return copy;
}

// Deletes the chains along with the list, so a chain that must outlive it has to be taken out with
// TClientCertList_TakeCertPath.
void TClientCertList_Delete(TClientCertList* list)
{
    if (!list)
        return;
    for (int32_t i = 0; i < list->fCount; ++i)
        TCertList_Delete(ClientAt(list, i).fChain);
    tova_std_vhandle_free(list->fItems);
    tova_std_memory_free(list);
}

int32_t TClientCertList_Length(TClientCertList* list) { return list ? list->fCount : 0; }

uint32_t TClientCertList_VerificationResults(TClientCertList* list, int32_t index)
{
    return ClientInRange(list, index) ? ClientAt(list, index).fResults : 0;
}

// The chain still belongs to the list and must not be deleted by the caller.
TCertList* TClientCertList_CertPath(TClientCertList* list, int32_t index)
{
    return ClientInRange(list, index) ? ClientAt(list, index).fChain : nullptr;
}

void TClientCertList_SetCertPath(TClientCertList* list, int32_t index, TCertList* chain)
{
    if (!ClientInRange(list, index))
        return;
    TClientCertItem item = ClientAt(list, index);
    // The list takes ownership of the new chain and deletes the old one. Setting the same chain
    // again must not delete it, or the slot would point at freed memory.
    if (item.fChain != chain)
        TCertList_Delete(item.fChain);
    item.fChain = chain;
    SetClientAt(list, index, item);
}

// Ownership passes to the caller. The entry stays in the list with a null chain, so other indices
// do not shift.
TCertList* TClientCertList_TakeCertPath(TClientCertList* list, int32_t index)
{
    if (!ClientInRange(list, index))
        return nullptr;
    TClientCertItem item = ClientAt(list, index);
    TCertList* chain = item.fChain;
    item.fChain = nullptr;
    SetClientAt(list, index, item);
    return chain;
}

// On success the list owns the chain; on -1 it remains the caller's.
int32_t TClientCertList_Add(TClientCertList* list, uint32_t results, TCertList* chain)
{
    if (!list || !MakeRoom(list->fItems, &list->fRoom, list->fCount, int32_t(sizeof(TClientCertItem))))
        return -1;
    SetClientAt(list, list->fCount, TClientCertItem{results, chain});
    return list->fCount++;
}

void TClientCertList_Verify(TClientCertList* list, int32_t kind, const TTimeStamp* time, TCertBaseView* view)
{
    if (!list)
        return;
    // No host name is given, so that check is skipped, and the -1 sets no limit on name length.
    TCertCheck check{kind, TOVA_CERT_CHECK_CLIENT_DEFAULT, time, nullptr, 0, -1, view};
    for (int32_t i = 0; i < list->fCount; ++i) {
        TClientCertItem item = ClientAt(list, i);
        // An entry without a chain gets the decode status rather than 0, so that it does not look
        // verified.
        item.fResults = item.fChain ? TCertList_Verify(item.fChain, &check) : TOVA_CERT_STATUS_DECODE;
        SetClientAt(list, i, item);
    }
}

// ---- Revocation lists -------------------------------------------------------------------

uint32_t TCertCRL_FindSerial(const uint8_t* der, uint32_t length, const uint8_t* serial, uint32_t serial_length,
                             TTimeStamp* out_revoked)
{
    // The decoded list lives on the heap, and is freed below whatever the outcome.
    auto* crl = static_cast<TX509CRL*>(Alloc(int32_t(sizeof(TX509CRL))));
    if (!crl)
        return TOVA_CERT_STATUS_NOMEM;
    // Stays in force if decoding fails. Otherwise the result is REVOKED when the serial is listed
    // and 0 when it is not, so a caller can tell an unreadable list from a serial that is not on
    // it.
    uint32_t status = TOVA_CERT_STATUS_DECODE;
    if (TBER_DecodeCRL(der, length, crl) == 0)
        status = TX509CRL_FindSerial(crl, serial_length, serial, out_revoked) ? uint32_t(TOVA_CERT_STATUS_REVOKED) : 0u;
    tova_std_memory_free(crl);
    return status;
}

}  // namespace tova2
