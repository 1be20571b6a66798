// The BREK05-1st build's certificate tree database and its two stores.
#include "generations/brek05-1st/ssl/cert_tree_db.h"

#include "tova/libcrypt/tova_crypt_rsa.h"
#include "tova/libtova/memory/tova_memory.h"

#include <cstring>
#include <initializer_list>

namespace tova2::brek051 {
namespace {

// ---- Stores ------------------------------------------------------------------------------

TMemCertSlot* NewSlots(int32_t capacity)
{
    // Zeroed memory makes each slot unused from the start, so no further set-up is needed.
    return static_cast<TMemCertSlot*>(tova_std_memory_zeroalloc(capacity * int32_t(sizeof(TMemCertSlot))));
}

bool ValidId(const TMemCertSlot* slots, int32_t capacity, int32_t id)
{
    return slots && id >= 0 && id < capacity && slots[id].fUsed;
}

int32_t FreeSlot(const TMemCertSlot* slots, int32_t capacity)
{
    for (int32_t i = 0; i < capacity; ++i)
        if (!slots[i].fUsed)
            return i;
    return -1;
}

// Both stores begin with the common TCertStore part, as their initialisers show, so a pointer to
// that part is also a pointer to the whole store.
TRomCertStore* Rom(TCertStore* store) { return reinterpret_cast<TRomCertStore*>(store); }
TMemCertStore* Mem(TCertStore* store) { return reinterpret_cast<TMemCertStore*>(store); }

int32_t RomRead(TCertStore* store, int32_t id, TCertStoreItem* out_item)
{
    TRomCertStore* rom = Rom(store);
    if (!ValidId(rom->fSlots, rom->fCapacity, id))
        return -1;
    *out_item = rom->fSlots[id].fItem;
    return 0;
}
// RomRead locks nothing, so there is nothing to give back.
void RomRelease(TCertStore*, int32_t) {}
int32_t RomAdd(TCertStore* store, const TCertStoreItem* item, int32_t* out_id)
{
    TRomCertStore* rom = Rom(store);
    const int32_t id = FreeSlot(rom->fSlots, rom->fCapacity);
    if (id < 0)
        return TOVA_CERTSTORE_E_FULL;
    rom->fSlots[id] = TMemCertSlot{};
    rom->fSlots[id].fUsed = tova_true;
    // The item is kept as given, pointers included, so the certificate, label and key bytes must
    // outlast the slot. MemAdd makes copies instead.
    rom->fSlots[id].fItem = *item;
    *out_id = id;
    return 0;
}
void RomRemove(TCertStore* store, int32_t id)
{
    TRomCertStore* rom = Rom(store);
    if (ValidId(rom->fSlots, rom->fCapacity, id))
        rom->fSlots[id] = TMemCertSlot{};
}
int32_t RomSetLabel(TCertStore*, int32_t, const char*) { return 0; }

// Positional: read, release, add, remove, set label. The database reaches a store through this
// table alone, so both stores must keep the same meaning for results, with 0 as success.
const TCertStoreProcs kRomProcs = {RomRead, RomRelease, RomAdd, RomRemove, RomSetLabel};

tova_handle CopyBytes(const void* bytes, int32_t length)
{
    // A zero handle means no memory. Otherwise the copy is returned unlocked, so its address has
    // to be asked for by locking it again.
    tova_handle handle = tova_std_handle_alloc(length);
    if (handle) {
        std::memcpy(tova_std_handle_lock(handle), bytes, size_t(length));
        tova_std_handle_unlock(handle);
    }
    return handle;
}

void FreeHandle(tova_handle* handle)
{
    // Zeroing the handle makes a second call harmless, which FreeMemSlot relies on for slots that
    // are partly filled or already empty.
    if (*handle)
        tova_std_handle_free(*handle);
    *handle = tova_handle{};
}

void FreeMemSlot(TMemCertSlot* slot)
{
    FreeHandle(&slot->fLabel);
    FreeHandle(&slot->fDER);
    FreeHandle(&slot->fKey);
    *slot = TMemCertSlot{};
}

int32_t RangeOffset(const uint8_t* range, const TCertStoreItem* item)
{
    // Names are kept as offsets because the copy's address is known only while its handle is
    // locked. With the certificate at 0x1000 and the issuer at 0x1040 the offset is 64. A name
    // outside the certificate's bytes gives -1 and is not kept.
    if (!range || range < item->fDER || range >= item->fDER + item->fDERLen)
        return -1;
    return int32_t(range - item->fDER);
}

int32_t MemRead(TCertStore* store, int32_t id, TCertStoreItem* out_item)
{
    TMemCertStore* mem = Mem(store);
    if (!ValidId(mem->fSlots, mem->fCapacity, id))
        return -1;
    TMemCertSlot* slot = &mem->fSlots[id];
    TCertStoreItem item{};
    // Each handle present is locked here and stays so until MemRelease. The pointers in the item
    // hold for that time, so a successful read needs exactly one release.
    item.fLabel = slot->fLabel ? static_cast<const char*>(tova_std_handle_lock(slot->fLabel)) : nullptr;
    item.fDER = static_cast<const uint8_t*>(tova_std_handle_lock(slot->fDER));
    item.fDERLen = slot->fDERLen;
    if (slot->fIssuerOfs >= 0)
        item.fIssuer = item.fDER + slot->fIssuerOfs, item.fIssuerLen = slot->fIssuerLen;
    if (slot->fSubjectOfs >= 0)
        item.fSubject = item.fDER + slot->fSubjectOfs, item.fSubjectLen = slot->fSubjectLen;
    if (slot->fKey)
        item.fKey = static_cast<const uint8_t*>(tova_std_handle_lock(slot->fKey)), item.fKeyLen = slot->fKeyLen;
    *out_item = item;
    return 0;
}
void MemRelease(TCertStore* store, int32_t id)
{
    TMemCertStore* mem = Mem(store);
    if (!ValidId(mem->fSlots, mem->fCapacity, id))
        return;
    TMemCertSlot* slot = &mem->fSlots[id];
    // The same handles MemRead locked, each unlocked once.
    for (tova_handle h : {slot->fLabel, slot->fDER, slot->fKey})
        if (h)
            tova_std_handle_unlock(h);
}
int32_t MemAdd(TCertStore* store, const TCertStoreItem* item, int32_t* out_id)
{
    TMemCertStore* mem = Mem(store);
    const int32_t id = FreeSlot(mem->fSlots, mem->fCapacity);
    if (id < 0)
        return TOVA_CERTSTORE_E_FULL;
    // The slot is built on the side and copied into the table when complete, so a failure halfway
    // leaves the store as it was.
    TMemCertSlot slot{};
    slot.fDER = CopyBytes(item->fDER, item->fDERLen);
    slot.fDERLen = item->fDERLen;
    bool made = bool(slot.fDER);
    // The copy includes the closing zero, since readers take the label as a C string. An empty
    // label is stored as none.
    if (made && item->fLabel && item->fLabel[0])
        made = bool(slot.fLabel = CopyBytes(item->fLabel, int32_t(std::strlen(item->fLabel)) + 1));
    if (made && item->fKey && item->fKeyLen > 0) {
        made = bool(slot.fKey = CopyBytes(item->fKey, item->fKeyLen));
        slot.fKeyLen = item->fKeyLen;
    }
    if (!made) {
        FreeMemSlot(&slot);
        return TOVA_CERTSTORE_E_NOMEM;
    }
    slot.fIssuerOfs = RangeOffset(item->fIssuer, item);
    // Without an offset the length is 0 too, so MemRead gives out no name instead of one with a
    // wrong start.
    slot.fIssuerLen = slot.fIssuerOfs < 0 ? 0 : item->fIssuerLen;
    slot.fSubjectOfs = RangeOffset(item->fSubject, item);
    slot.fSubjectLen = slot.fSubjectOfs < 0 ? 0 : item->fSubjectLen;
    slot.fUsed = tova_true;
    mem->fSlots[id] = slot;
    *out_id = id;
    return 0;
}
void MemRemove(TCertStore* store, int32_t id)
{
    TMemCertStore* mem = Mem(store);
    if (ValidId(mem->fSlots, mem->fCapacity, id))
        FreeMemSlot(&mem->fSlots[id]);
}
int32_t MemSetLabel(TCertStore* store, int32_t id, const char* label)
{
    TMemCertStore* mem = Mem(store);
    if (!ValidId(mem->fSlots, mem->fCapacity, id))
        return -1;
    TMemCertSlot* slot = &mem->fSlots[id];
    tova_handle copy{};
    // The new label is copied before the old one is freed, so running out of memory keeps the old.
    // A null or empty label removes it.
    if (label && label[0] && !(copy = CopyBytes(label, int32_t(std::strlen(label)) + 1)))
        return TOVA_CERTSTORE_E_NOMEM;
    FreeHandle(&slot->fLabel);
    slot->fLabel = copy;
    return 0;
}

const TCertStoreProcs kMemProcs = {MemRead, MemRelease, MemAdd, MemRemove, MemSetLabel};

}  // namespace

tova_bool TRomCertStore_Initialize(TRomCertStore* store, int32_t capacity)
{
    *store = TRomCertStore{{&kRomProcs}, NewSlots(capacity), capacity};
    return store->fSlots != nullptr;
}

void TRomCertStore_Finalize(TRomCertStore* store)
{
    tova_std_memory_free(store->fSlots);
    store->fSlots = nullptr;
    // With a capacity of 0 a later add finds no slot and reports a full store instead of reading
    // the freed array.
    store->fCapacity = 0;
}

tova_bool TMemCertStore_Initialize(TMemCertStore* store, int32_t capacity)
{
    *store = TMemCertStore{{&kMemProcs}, NewSlots(capacity), capacity};
    return store->fSlots != nullptr;
}

void TMemCertStore_Finalize(TMemCertStore* store)
{
    // The test of fSlots lets this run after a failed initialisation, when the capacity is set but
    // there is no array.
    for (int32_t i = 0; store->fSlots && i < store->fCapacity; ++i)
        FreeMemSlot(&store->fSlots[i]);
    tova_std_memory_free(store->fSlots);
    store->fSlots = nullptr;
    store->fCapacity = 0;
}

// ---- The database ------------------------------------------------------------------------
namespace {

// Holds the database's mutex for a scope, and does nothing when none is set. Code inside such a
// scope uses the unlocked helpers, FindLocked and ReadItem, instead of TCertTreeDB_Find and
// TCertTreeDB_ReadEntry, which would take the mutex a second time.
class Locked {
public:
    explicit Locked(TCertTreeDB* db) : fDB(db)
    {
        if (fDB->fMutex.fLock)
            fDB->fMutex.fLock(fDB->fMutex.fValue);
    }
    ~Locked()
    {
        if (fDB->fMutex.fLock)
            fDB->fMutex.fUnlock(fDB->fMutex.fValue);
    }
    // A copy would unlock the mutex twice.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    TCertTreeDB* fDB;
};

TCertStore* StoreOf(TCertTreeDB* db, const TCertTreeEntry* entry)
{
    // The top entry has slot -1 and so no store. A slot number in range may also have none set, so
    // callers test for null.
    return entry->fSlot >= 0 && entry->fSlot < TOVA_CERTTREE_STORES ? db->fStores[entry->fSlot] : nullptr;
}

bool ReadItem(TCertTreeDB* db, const TCertTreeEntry* entry, TCertStoreItem* out)
{
    TCertStore* store = StoreOf(db, entry);
    *out = TCertStoreItem{};
    // After true the item is held in the store and needs a ReleaseItem; after false there is
    // nothing to release.
    return store && store->fProcs->fRead(store, entry->fItemId, out) == 0;
}

void ReleaseItem(TCertTreeDB* db, const TCertTreeEntry* entry)
{
    if (TCertStore* store = StoreOf(db, entry))
        store->fProcs->fRelease(store, entry->fItemId);
}

bool SameBytes(const void* a, int32_t a_len, const void* b, int32_t b_len)
{
    return a && b && a_len == b_len && std::memcmp(a, b, size_t(a_len)) == 0;
}

bool SameName(const uint8_t* a, int32_t a_len, const uint8_t* b, int32_t b_len)
{
    // An empty name matches nothing, so two certificates that both lack a name are not taken for
    // relatives.
    return a && b && a_len > 0 && b_len > 0 && TCertDN_Equal(a, uint32_t(a_len), b, uint32_t(b_len));
}

// A placeholder stands for the issuer name of the item it refers to.
void NameOf(const TCertTreeEntry* entry, const TCertStoreItem& item, const uint8_t** subject, int32_t* subject_len)
{
    if (entry->fCategory == TOVA_CERTTREE_CATEGORY_PLACEHOLDER)
        *subject = item.fIssuer, *subject_len = item.fIssuerLen;
    else
        *subject = item.fSubject, *subject_len = item.fSubjectLen;
}

bool Matches(const TCertTreeEntry* entry, const TCertStoreItem& item, const TCertTreeFind* find)
{
    const uint8_t* subject;
    int32_t subject_len;
    // Through NameOf a search by subject also finds placeholders, which is how AddCert finds the
    // one waiting for a certificate's name.
    NameOf(entry, item, &subject, &subject_len);
    const auto* key = static_cast<const uint8_t*>(find->fKey);
    switch (find->fKind) {
    case TOVA_CERTTREE_FIND_LABEL:
        // The key is compared without a closing zero, so its length must not count one.
        return item.fLabel && SameBytes(item.fLabel, int32_t(std::strlen(item.fLabel)), key, find->fKeyLen);
    case TOVA_CERTTREE_FIND_ISSUER:
    case TOVA_CERTTREE_FIND_CRL_ISSUER:
        return SameName(key, find->fKeyLen, item.fIssuer, item.fIssuerLen);
    case TOVA_CERTTREE_FIND_SUBJECT:
        return SameName(key, find->fKeyLen, subject, subject_len);
    case TOVA_CERTTREE_FIND_CERT: {
        // Here the key is a decoded certificate and its length is not used. Both names must agree;
        // serial number and public key are not compared.
        const auto* cert = static_cast<const TCert*>(find->fKey);
        return cert && SameName(cert->fIssuer.fData, int32_t(cert->fIssuer.fLength), item.fIssuer, item.fIssuerLen) &&
               SameName(cert->fSubject.fData, int32_t(cert->fSubject.fLength), subject, subject_len);
    }
    case TOVA_CERTTREE_FIND_DER:
    case TOVA_CERTTREE_FIND_DER2:
        return find->fKeyLen > 0 && SameBytes(key, find->fKeyLen, item.fDER, item.fDERLen);
    default:
        return false;
    }
}

void ListUnlink(TCertTreeDB* db, TCertTreeEntry* entry)
{
    // The entry must still carry the category it is listed under, so a change of category comes
    // after this call.
    TCertTreeCategory* category = &db->fCategories[entry->fCategory];
    if (entry->fListPrev)
        entry->fListPrev->fListNext = entry->fListNext;
    else
        category->fFirst = entry->fListNext;
    if (entry->fListNext)
        entry->fListNext->fListPrev = entry->fListPrev;
    entry->fListPrev = entry->fListNext = nullptr;
    --category->fCount;
}

void ListPushFront(TCertTreeDB* db, TCertTreeEntry* entry)
{
    TCertTreeCategory* category = &db->fCategories[entry->fCategory];
    entry->fListPrev = nullptr;
    entry->fListNext = category->fFirst;
    if (category->fFirst)
        category->fFirst->fListPrev = entry;
    category->fFirst = entry;
    ++category->fCount;
}

void AddDepth(TCertTreeEntry* entry, int32_t delta)
{
    // Shifts what is below the entry but not the entry itself, whose depth the caller sets.
    for (TCertTreeEntry* child = entry->fFirstChild; child; child = child->fNextSibling) {
        child->fDepth += delta;
        AddDepth(child, delta);
    }
}

void TreeUnlink(TCertTreeEntry* entry)
{
    // The entry keeps its children and its old depth; TreeLink needs that depth to work out how
    // far the children shift.
    if (TCertTreeEntry* issuer = entry->fIssuer) {
        if (entry->fPrevSibling)
            entry->fPrevSibling->fNextSibling = entry->fNextSibling;
        else
            issuer->fFirstChild = entry->fNextSibling;
        if (entry->fNextSibling)
            entry->fNextSibling->fPrevSibling = entry->fPrevSibling;
    }
    entry->fIssuer = entry->fPrevSibling = entry->fNextSibling = nullptr;
}

// Under the issuer as its first child; what hangs below follows its depth.
void TreeLink(TCertTreeEntry* entry, TCertTreeEntry* issuer)
{
    entry->fIssuer = issuer;
    entry->fPrevSibling = nullptr;
    entry->fNextSibling = issuer->fFirstChild;
    if (issuer->fFirstChild)
        issuer->fFirstChild->fPrevSibling = entry;
    issuer->fFirstChild = entry;
    const int32_t depth = issuer->fDepth + 1;
    // Must run before the entry's own depth is overwritten. An entry at depth 1 with a child at 2,
    // linked under an issuer at depth 2, goes to 3, and the difference of 2 takes the child to 4.
    AddDepth(entry, depth - entry->fDepth);
    entry->fDepth = depth;
}

TCertTreeEntry* NewEntry(int32_t category, int32_t slot, int32_t item_id, uint32_t flags)
{
    // Zeroed memory leaves the entry in no list and no tree, at depth 0 and not borrowed.
    auto* entry = static_cast<TCertTreeEntry*>(tova_std_memory_zeroalloc(int32_t(sizeof(TCertTreeEntry))));
    if (entry) {
        entry->fCategory = category;
        entry->fSlot = slot;
        entry->fItemId = item_id;
        entry->fFlags = flags;
    }
    return entry;
}

TCertTreeEntry* FindLocked(TCertTreeDB* db, const TCertTreeFind* find)
{
    for (int32_t c = 0; c < TOVA_CERTTREE_CATEGORIES; ++c) {
        if (!(find->fCategoryMask & (1u << c)))
            continue;
        for (TCertTreeEntry* entry = db->fCategories[c].fFirst; entry; entry = entry->fListNext) {
            TCertStoreItem item;
            // An entry whose item cannot be read is passed over and does not end the search.
            if (!ReadItem(db, entry, &item))
                continue;
            const bool match = Matches(entry, item, find);
            // The item is given back before returning, so the caller gets a bare entry and must
            // read it again to see its contents.
            ReleaseItem(db, entry);
            if (match) {
                // A hit moves to the front of its category, which keeps repeated lookups short. It
                // also means that a search changes the list order, so none may be made while
                // walking such a list.
                ListUnlink(db, entry);
                ListPushFront(db, entry);
                return entry;
            }
        }
    }
    return nullptr;
}

TCertTreeEntry* FindName(TCertTreeDB* db, uint32_t mask, const TCertDN& name)
{
    // For a placeholder the subject is the missing issuer's name, so one search kind serves
    // certificates and placeholders alike; the mask chooses between them.
    const TCertTreeFind find{mask, TOVA_CERTTREE_FIND_SUBJECT, name.fData, int32_t(name.fLength)};
    return FindLocked(db, &find);
}

// A placeholder that lost its first child refers to the next one, and goes
// with its last.
void PlaceholderLostChild(TCertTreeDB* db, TCertTreeEntry* placeholder)
{
    if (!placeholder || placeholder->fCategory != TOVA_CERTTREE_CATEGORY_PLACEHOLDER)
        return;
    // The placeholder reads its name from the issuer field of a child's item. When the child it
    // used is gone, it must point to another child's item or it would have no name.
    if (TCertTreeEntry* first = placeholder->fFirstChild) {
        placeholder->fSlot = first->fSlot;
        placeholder->fItemId = first->fItemId;
        return;
    }
    // The placeholder is freed here, so the caller must not use the pointer afterwards.
    ListUnlink(db, placeholder);
    tova_std_memory_free(placeholder);
}

bool ExclusiveUse(const TCertTreeDB* db) { return db->fUses == 1 && db->fExclusive; }

void FreeBelow(TCertTreeDB* db, TCertTreeEntry* entry)
{
    // Works from the leaves up: a child's own subtree goes before the child. TreeUnlink moves the
    // next sibling to the front, which is what brings the loop to its end.
    while (TCertTreeEntry* child = entry->fFirstChild) {
        FreeBelow(db, child);
        TreeUnlink(child);
        // Goes through the entry's store, so the stores must still exist when the database is
        // finalised.
        if (child->fBorrow > 0)
            ReleaseItem(db, child);
        tova_std_memory_free(child);
    }
}

}  // namespace

tova_bool TCertTreeDB_Initialize(TCertTreeDB* db)
{
    *db = TCertTreeDB{};
    // The top entry has no category and no store. It is on no list, and self-issued certificates
    // hang directly below it at depth 1.
    db->fTop = NewEntry(-1, -1, -1, 0);
    return db->fTop != nullptr;
}

void TCertTreeDB_Finalize(TCertTreeDB* db)
{
    // Entries still borrowed give their items back; placeholders hold the
    // certificates whose issuer never came.
    for (int32_t c = 0; c < TOVA_CERTTREE_CATEGORIES; ++c)
        for (TCertTreeEntry* entry = db->fCategories[c].fFirst; entry; entry = entry->fListNext)
            if (entry->fCategory == TOVA_CERTTREE_CATEGORY_PLACEHOLDER)
                FreeBelow(db, entry);
    // Their children are freed by now. Placeholders are not linked below the top entry, so its
    // subtree would not reach them.
    for (TCertTreeEntry* entry = db->fCategories[TOVA_CERTTREE_CATEGORY_PLACEHOLDER].fFirst; entry;) {
        TCertTreeEntry* next = entry->fListNext;
        tova_std_memory_free(entry);
        entry = next;
    }
    if (db->fTop) {
        FreeBelow(db, db->fTop);
        tova_std_memory_free(db->fTop);
    }
    *db = TCertTreeDB{};
}

void TCertTreeDB_SetStore(TCertTreeDB* db, int32_t slot, TCertStore* store)
{
    if (slot >= 0 && slot < TOVA_CERTTREE_STORES)
        db->fStores[slot] = store;
}

void TCertTreeDB_SetMutex(TCertTreeDB* db, const TCertTreeMutex* mutex)
{
    // The mutex is copied, and null turns locking off. Set it while no call is running, since
    // Locked reads it again when it unlocks.
    db->fMutex = mutex ? *mutex : TCertTreeMutex{};
}

tova_bool TCertTreeDB_BeginUse(TCertTreeDB* db, tova_bool exclusive)
{
    Locked locked(db);
    // Many shared users or a single exclusive one. With 2 shared uses open an exclusive request is
    // refused, and while the exclusive use lasts further requests are refused too.
    if (db->fExclusive || (exclusive && db->fUses > 0))
        return tova_false;
    ++db->fUses;
    db->fExclusive = exclusive ? 1 : 0;
    return tova_true;
}

void TCertTreeDB_EndUse(TCertTreeDB* db)
{
    Locked locked(db);
    // An exclusive use is the sole one, so ending a use may clear the mark without asking which
    // kind it was.
    db->fExclusive = 0;
    if (db->fUses > 0)
        --db->fUses;
}

int32_t TCertTreeDB_ReadEntry(TCertTreeDB* db, TCertTreeEntry* entry, TCertStoreItem* out_item)
{
    Locked locked(db);
    if (!entry || !ReadItem(db, entry, out_item))
        return -1;
    // Flags, category and slot come from the entry, which replaces whatever the store's item had
    // in them.
    out_item->fFlags = entry->fFlags;
    out_item->fCategory = entry->fCategory;
    out_item->fSlot = entry->fSlot;
    // While the count is above 0, Remove and a replacing AddCert refuse the entry, so the item's
    // pointers stay valid until TCertTreeDB_ReleaseEntry.
    ++entry->fBorrow;
    return 0;
}

void TCertTreeDB_ReleaseEntry(TCertTreeDB* db, TCertTreeEntry* entry)
{
    Locked locked(db);
    // A release without a matching read is ignored, since it would otherwise unlock bytes that
    // another reader still uses.
    if (!entry || entry->fBorrow <= 0)
        return;
    ReleaseItem(db, entry);
    --entry->fBorrow;
}

TCertTreeEntry* TCertTreeDB_Find(TCertTreeDB* db, const TCertTreeFind* find)
{
    Locked locked(db);
    // The entry is returned without being borrowed. A use opened with BeginUse protects it,
    // because AddCert and Remove demand the exclusive use.
    return FindLocked(db, find);
}

int32_t TCertTreeDB_Count(TCertTreeDB* db, int32_t category)
{
    return category >= 0 && category < TOVA_CERTTREE_CATEGORIES ? db->fCategories[category].fCount : 0;
}

// Checks and lookups come first, then the store, and the links last, so a failure leaves the tree
// as it was.
int32_t TCertTreeDB_AddCert(TCertTreeDB* db, const char* label, const uint8_t* der, int32_t length,
                            const uint8_t* key, int32_t key_length, int32_t category, uint32_t flags, int32_t slot,
                            tova_bool replace, TCertTreeEntry** out_entry)
{
    Locked locked(db);
    if (out_entry)
        *out_entry = nullptr;
    if (!ExclusiveUse(db))
        return TOVA_CERTTREE_E_NOT_OPEN;
    // Placeholders are made by the database itself, so a caller cannot ask for that category.
    if (!der || length <= 0 || category < 0 || category >= TOVA_CERTTREE_CATEGORY_PLACEHOLDER)
        return TOVA_CERTTREE_E_DECODE;
    TCertStore* store = slot >= 0 && slot < TOVA_CERTTREE_STORES ? db->fStores[slot] : nullptr;
    if (!store)
        return TOVA_CERTTREE_E_NOMEM;
    TCert* cert = Cert_NewX(tova_false);
    if (!cert)
        return TOVA_CERTTREE_E_NOMEM;
    // Deletes the decoded certificate on every way out. The database keeps none of it; later
    // readers decode the stored bytes again.
    struct CertOwner {
        TCert* fCert;
        ~CertOwner() { TCert_Delete(fCert); }
    } owner{cert};
    if (TCert_Decode(cert, der, uint32_t(length)) != 0)
        return TOVA_CERTTREE_E_DECODE;
    if (key && key_length > 0 && (flags & TOVA_CERTTREE_FLAG_PRIVATE_KEY)) {
        // The key must decode and be as long as the certificate's own.
        TRSAPrivateKey decoded;
        TRSAKey_Initialize(&decoded, 0);
        const bool ok = TRSAPrivateKey_Decode(&decoded, key, uint32_t(key_length)) &&
                        decoded.fModulus.fLen == cert->fPublicKey.fModulus.fLen;
        TRSAKey_Tidy(&decoded);
        if (!ok)
            return TOVA_CERTTREE_E_DECODE;
    }
    TCertStoreItem item{};
    item.fLabel = label;
    item.fDER = der;
    item.fDERLen = length;
    // These names belong to the decoded certificate, which is gone after the call. The memory
    // store turns them into offsets into its own copy.
    item.fIssuer = cert->fIssuer.fData;
    item.fIssuerLen = int32_t(cert->fIssuer.fLength);
    item.fSubject = cert->fSubject.fData;
    item.fSubjectLen = int32_t(cert->fSubject.fLength);
    item.fKey = key_length > 0 ? key : nullptr;
    item.fKeyLen = key ? key_length : 0;

    // A certificate with the same issuer and subject names counts as already present, even when
    // its other contents differ.
    const TCertTreeFind same{0xF, TOVA_CERTTREE_FIND_CERT, cert, 0};
    if (TCertTreeEntry* existing = FindLocked(db, &same)) {
        if (replace) {
            // The old item stays when the new one cannot be stored.
            TCertStore* old_store = StoreOf(db, existing);
            int32_t id = -1;
            if (existing->fBorrow > 0)
                return TOVA_CERTTREE_E_BORROWED;
            // The new item is added before the old one is removed, so for a moment both need a
            // slot. A store without a free one reports full and the old certificate remains.
            const int32_t added = store->fProcs->fAdd(store, &item, &id);
            if (added != 0)
                return added == TOVA_CERTSTORE_E_FULL ? TOVA_CERTTREE_E_FULL : TOVA_CERTTREE_E_NOMEM;
            const int32_t old_slot = existing->fSlot, old_id = existing->fItemId;
            if (old_store)
                old_store->fProcs->fRemove(old_store, old_id);
            // The entry keeps its place in the tree and its category. Both names are unchanged, so
            // its issuer and children are still right.
            existing->fSlot = slot;
            existing->fItemId = id;
            existing->fFlags = flags;
            // A placeholder that stood for this certificate's issuer through its item follows it.
            for (TCertTreeEntry* p = db->fCategories[TOVA_CERTTREE_CATEGORY_PLACEHOLDER].fFirst; p; p = p->fListNext)
                if (p->fSlot == old_slot && p->fItemId == old_id)
                    p->fSlot = slot, p->fItemId = id;
        }
        if (out_entry)
            *out_entry = existing;
        // Also the result after a successful replacement. Callers tell the two cases apart by the
        // flag they passed.
        return TOVA_CERTTREE_E_PRESENT;
    }

    const bool self_issued = TCert_SelfIssued(cert);
    // A self-issued certificate goes below the top entry. Others look for a real issuer first,
    // then for a placeholder that an earlier certificate of the same issuer has left.
    TCertTreeEntry* issuer = self_issued ? db->fTop : FindName(db, 0x3, cert->fIssuer);
    if (!issuer)
        issuer = FindName(db, 1u << TOVA_CERTTREE_CATEGORY_PLACEHOLDER, cert->fIssuer);
    // Certificates that arrived before their issuer wait under a placeholder bearing this
    // certificate's subject name.
    TCertTreeEntry* waiting = FindName(db, 1u << TOVA_CERTTREE_CATEGORY_PLACEHOLDER, cert->fSubject);
    // One placeholder cannot be both parent and source of children, as the entry would then end up
    // below itself.
    if (waiting == issuer)
        waiting = nullptr;

    int32_t id = -1;
    const int32_t added = store->fProcs->fAdd(store, &item, &id);
    if (added != 0)
        return added == TOVA_CERTSTORE_E_FULL ? TOVA_CERTTREE_E_FULL : TOVA_CERTTREE_E_NOMEM;
    TCertTreeEntry* entry = NewEntry(category, slot, id, flags);
    if (entry && !issuer) {
        // The placeholder shares the new certificate's own item, because the name it stands for is
        // that item's issuer.
        issuer = NewEntry(TOVA_CERTTREE_CATEGORY_PLACEHOLDER, slot, id, 0);
        if (issuer)
            ListPushFront(db, issuer);
    }
    // A placeholder is tried only once the entry exists, so on failure here none has been listed
    // and the stored item is all that must be undone.
    if (!entry || !issuer) {
        tova_std_memory_free(entry);
        store->fProcs->fRemove(store, id);
        return TOVA_CERTTREE_E_NOMEM;
    }
    ListPushFront(db, entry);
    TreeLink(entry, issuer);
    // The entry is linked first so that its depth is final. Say a leaf waits at depth 1 and its
    // issuer now arrives under a root at depth 1: the issuer gets depth 2 and the leaf moves to 3.
    if (waiting) {
        // Everything the placeholder kept was issued by this certificate.
        while (TCertTreeEntry* child = waiting->fFirstChild) {
            TreeUnlink(child);
            TreeLink(child, entry);
        }
        // With no children left the placeholder is unlisted and freed.
        PlaceholderLostChild(db, waiting);
    }
    if (out_entry)
        *out_entry = entry;
    return TOVA_E_OK;
}

int32_t TCertTreeDB_Remove(TCertTreeDB* db, TCertTreeEntry* entry)
{
    Locked locked(db);
    if (!ExclusiveUse(db))
        return TOVA_CERTTREE_E_NOT_OPEN;
    // The top entry and placeholders own no item of their own and cannot be removed; they give the
    // same code as a borrowed entry.
    if (!entry || entry == db->fTop || entry->fCategory == TOVA_CERTTREE_CATEGORY_PLACEHOLDER || entry->fBorrow > 0)
        return TOVA_CERTTREE_E_BORROWED;
    if (TCertStore* store = StoreOf(db, entry))
        store->fProcs->fRemove(store, entry->fItemId);
    // Comes before the category changes below, because the entry is unlinked from the list its
    // category names.
    ListUnlink(db, entry);
    // Saved because TreeUnlink clears the link, and the issuer may be a placeholder that has just
    // lost its child.
    TCertTreeEntry* issuer = entry->fIssuer;
    TreeUnlink(entry);
    // The entry becomes the head of a tree of its own at depth 0. From depth 2, its children at 3
    // move to 1.
    AddDepth(entry, -entry->fDepth);
    entry->fDepth = 0;
    PlaceholderLostChild(db, issuer);
    // An entry with children is turned into their placeholder in place, so their issuer links stay
    // valid. It borrows the first child's item, whose issuer name is the removed certificate's
    // subject.
    if (TCertTreeEntry* first = entry->fFirstChild) {
        entry->fCategory = TOVA_CERTTREE_CATEGORY_PLACEHOLDER;
        entry->fSlot = first->fSlot;
        entry->fItemId = first->fItemId;
        entry->fFlags = 0;
        ListPushFront(db, entry);
    } else {
        tova_std_memory_free(entry);
    }
    return TOVA_E_OK;
}

// ---- Lists over the database ---------------------------------------------------------------
namespace {

uint32_t TreeList_BeginDecode(TCertList* list, int32_t index, TCert** out_cert);
void TreeList_EndDecode(TCertList* list, TCert* cert);
int32_t TreeList_ImportCert(TCertList* list, const TCertImportInfo* info, tova_bool replace);
int32_t TreeList_Remove(TCertList* list, int32_t index);

// What the master's list operations take for a list over the database.
const TCertListTreeProcs kTreeListProcs = {TreeList_BeginDecode, TreeList_EndDecode, TreeList_ImportCert,
                                           TreeList_Remove};

void OverDatabase(TCertList* list, TCertTreeDB* db)
{
    // Items of such a list carry entry pointers, which mean something only together with this
    // database, so the list must not outlive it.
    list->fTreeDB = db;
    list->fTreeProcs = &kTreeListProcs;
}

}  // namespace

TCertList* TCertTreeDB_MakeBrowserList(TCertTreeDB* db, uint32_t category_mask)
{
    Locked locked(db);
    TCertList* list = CertList_New(TOVA_CERTLIST_TYPE_BROWSER);
    if (!list)
        return nullptr;
    OverDatabase(list, db);
    for (int32_t c = 0; c < TOVA_CERTTREE_CATEGORIES; ++c) {
        if (!(category_mask & (1u << c)))
            continue;
        for (TCertTreeEntry* entry = db->fCategories[c].fFirst; entry; entry = entry->fListNext) {
            // The low bits give the category and fData holds the entry pointer. The entry is not
            // borrowed, and later additions to the database do not show up in the list.
            const TCertListItem item{uint32_t(c) | TOVA_CERTLIST_FLAG_DATABASE, 0, intptr_t(entry), 0};
            if (TCertList_PutItem(list, &item) < 0) {
                TCertList_Delete(list);
                return nullptr;
            }
        }
    }
    return list;
}

TCertList* TCertTreeDB_MakeChainList(TCertTreeDB* db, TCertTreeEntry* entry, uint32_t flags)
{
    Locked locked(db);
    TCertList* list = CertList_New(TOVA_CERTLIST_TYPE_CLIENT);
    if (!list)
        return nullptr;
    OverDatabase(list, db);
    // Climbs from the certificate to its issuers. The top entry with category -1 ends the walk, as
    // does a placeholder, so a chain with a missing issuer simply stops short.
    for (; entry && entry->fCategory >= 0 && entry->fCategory <= TOVA_CERTTREE_CATEGORY_CLIENT;
         entry = entry->fIssuer) {
        uint32_t bits = uint32_t(entry->fCategory) | TOVA_CERTLIST_FLAG_DATABASE;
        // One shared bit is enough. With flags 2 an entry holding 3 passes, while one holding 5 is
        // marked as not trusted.
        if (!(flags & entry->fFlags))
            bits |= TOVA_CERTLIST_FLAG_NOT_TRUSTED;
        const TCertListItem item{bits, 0, intptr_t(entry), 0};
        if (TCertList_PutItem(list, &item) < 0) {
            TCertList_Delete(list);
            return nullptr;
        }
    }
    return list;
}

TClientCertList* TCertTreeDB_MakeClientCertList(TCertTreeDB* db)
{
    TClientCertList* clients = ClientCertList_New();
    if (!clients)
        return nullptr;
    // No lock is taken here because TCertTreeDB_MakeChainList takes it for each chain. The
    // caller's open use is what keeps the list steady in between.
    for (TCertTreeEntry* entry = db->fCategories[TOVA_CERTTREE_CATEGORY_CLIENT].fFirst; entry;
         entry = entry->fListNext) {
        TCertList* chain = TCertTreeDB_MakeChainList(db, entry, 2);
        // On failure the chain is still owned here and is deleted along with the list. Once added
        // it belongs to the list of clients.
        if (!chain || TClientCertList_Add(clients, 0, chain) < 0) {
            TCertList_Delete(chain);
            TClientCertList_Delete(clients);
            return nullptr;
        }
    }
    return clients;
}

// ---- Server chains ---------------------------------------------------------------------------

uint32_t TCertTreeDB_CompleteChain(TCertTreeDB* db, TCertList* chain, const TCertCheck* check)
{
    // The chain is judged first as it was received. Some failures end the matter; other bits are
    // kept and joined with those found for the root.
    uint32_t result = TCertList_Verify(chain, check);
    if (result & (TOVA_CERT_STATUS_NO_TRUSTED_ISSUER | TOVA_CERT_STATUS_NOMEM | TOVA_CERT_STATUS_DECODE |
                  TOVA_CERT_STATUS_DATABASE))
        return result;
    // The last certificate is the one whose issuer is looked up among the stored roots.
    const int32_t last = TCertList_Length(chain) - 1;
    TCert* cert = nullptr;
    if (last < 0 || tova2::TCertList_BeginDecode(chain, last, &cert) != 0)
        return result | TOVA_CERT_STATUS_DECODE;
    const bool self_issued = TCert_SelfIssued(cert) != 0;
    TCertTreeEntry* root = nullptr;
    {
        Locked locked(db);
        // The lock is confined to this block because TCertTreeDB_ReadEntry below takes it again.
        root = FindName(db, 1u << TOVA_CERTTREE_CATEGORY_ROOT, cert->fIssuer);
    }
    if (!root) {
        tova2::TCertList_EndDecode(chain, cert);
        return result | TOVA_CERT_STATUS_DATABASE;
    }
    TCertStoreItem stored;
    TCert* root_cert = Cert_NewX(tova_false);
    // The root stays borrowed from here to the end, since the decoded root and the later copy both
    // use its stored bytes.
    if (!root_cert || TCertTreeDB_ReadEntry(db, root, &stored) != 0) {
        TCert_Delete(root_cert);
        tova2::TCertList_EndDecode(chain, cert);
        return result | TOVA_CERT_STATUS_NOMEM;
    }
    uint32_t bits = TCert_Decode(root_cert, stored.fDER, uint32_t(stored.fDERLen));
    if (bits == 0) {
        // Works on a copy so that the caller's check is unchanged. A self-issued end drops the
        // basic constraints bit. The root is checked at position last + 1, so for a chain of two
        // it is position 2.
        TCertCheck c = *check;
        c.fKind = TCertList_Type(chain);
        if (self_issued)
            c.fMask &= ~TOVA_CERT_CHECK_BASIC_CONSTRAINTS;
        // Found by its name alone: the root must also have signed the chain's end.
        bits = TCert_CheckSignature(cert, root_cert, c.fMask & ~TOVA_CERT_CHECK_LOOP) |
               TCert_CheckSignature(root_cert, root_cert, c.fMask) | TCert_Check(root_cert, last + 1, &c);
    }
    tova2::TCertList_EndDecode(chain, cert);
    // A self-issued end already closes the chain, so no second root is added. A root that did not
    // decode is left out as well.
    if (!self_issued && !(bits & TOVA_CERT_STATUS_DECODE)) {
        // A copy: the chain may outlive the root's entry in a cached session.
        const int32_t index = TCertList_AddDER(chain, stored.fDER, stored.fDERLen, TOVA_CERTTREE_CATEGORY_ROOT);
        if (index < 0)
            bits |= TOVA_CERT_STATUS_NOMEM;
        else
            TCertList_SetResult(chain, index, bits);
    }
    // The decoded root goes before its entry is released, because it may still point into the
    // entry's bytes.
    TCert_Delete(root_cert);
    TCertTreeDB_ReleaseEntry(db, root);
    return result | bits;
}

// ---- Certificate lists of this build ---------------------------------------------------------
namespace {

uint32_t TreeList_BeginDecode(TCertList* list, int32_t index, TCert** out_cert)
{
    *out_cert = nullptr;
    TCertListItem item;
    if (!TCertList_GetItem(list, index, &item))
        return TOVA_CERT_STATUS_DECODE;
    if (item.fFlag & TOVA_CERTLIST_FLAG_REMOVED)
        return TOVA_CERT_STATUS_DECODE;
    TCert* cert = Cert_NewX(tova_false);
    if (!cert)
        return TOVA_CERT_STATUS_NOMEM;
    // TreeList_EndDecode finds the list item again through this index.
    cert->fIndex = index;
    if (item.fFlag & TOVA_CERTLIST_FLAG_DATABASE) {
        auto* db = static_cast<TCertTreeDB*>(list->fTreeDB);
        auto* entry = reinterpret_cast<TCertTreeEntry*>(item.fData);
        TCertStoreItem stored;
        if (!db || TCertTreeDB_ReadEntry(db, entry, &stored) != 0) {
            TCert_Delete(cert);
            return TOVA_CERT_STATUS_DECODE;
        }
        // Marks the certificate as resting on a borrowed entry, which TreeList_EndDecode must
        // release.
        cert->fRecord = entry;
        const uint32_t code = TCert_Decode(cert, stored.fDER, uint32_t(stored.fDERLen));
        if (code != 0) {
            // A failed decode returns no certificate, so the caller will not call
            // TreeList_EndDecode and the entry has to be given back here.
            TCertTreeDB_ReleaseEntry(db, entry);
            cert->fRecord = nullptr;
            TCert_Delete(cert);
            return code;
        }
    } else {
        tova_handle handle{uint32_t(item.fData)};
        // The list's handle stays locked while the certificate points into it.
        const auto* der = static_cast<const uint8_t*>(tova_std_handle_lock(handle));
        const uint32_t code = TCert_Decode(cert, der, uint32_t(item.fLength));
        if (code != 0) {
            // As with the database case, the lock is undone at once because no one else will do
            // it.
            tova_std_handle_unlock(handle);
            TCert_Delete(cert);
            return code;
        }
    }
    *out_cert = cert;
    return 0;
}

void TreeList_EndDecode(TCertList* list, TCert* cert)
{
    if (!cert)
        return;
    TCertListItem item;
    if (TCertList_GetItem(list, cert->fIndex, &item)) {
        // The certificate's own record decides, not the item's flags: it says whether an entry was
        // really borrowed.
        if (cert->fRecord && list->fTreeDB)
            TCertTreeDB_ReleaseEntry(static_cast<TCertTreeDB*>(list->fTreeDB),
                                     static_cast<TCertTreeEntry*>(cert->fRecord));
        else if ((item.fFlag & (TOVA_CERTLIST_FLAG_HANDLE | TOVA_CERTLIST_FLAG_DATABASE)) == TOVA_CERTLIST_FLAG_HANDLE)
            tova_std_handle_unlock(tova_handle{uint32_t(item.fData)});
    }
    cert->fRecord = nullptr;
    TCert_Delete(cert);
}

int32_t TreeList_ImportCert(TCertList* list, const TCertImportInfo* info, tova_bool replace)
{
    // Only a browser list over a database can import. Failures are negative so that they cannot be
    // mistaken for an item index.
    if (!list || list->fType != TOVA_CERTLIST_TYPE_BROWSER || !list->fTreeDB || !info->fDERCert ||
        info->fDERCertLen <= 0)
        return -1;
    auto* db = static_cast<TCertTreeDB*>(list->fTreeDB);
    TCertTreeEntry* entry = nullptr;
    const int32_t code =
        TCertTreeDB_AddCert(db, info->fLabel, info->fDERCert, info->fDERCertLen, info->fPrivateKey,
                            info->fPrivateKeyLen, info->fKind, info->fFlags, info->fStoreType, replace, &entry);
    switch (code) {
    case TOVA_E_OK: {
        // A new entry is not in the list yet, so it is appended and its index is the result.
        const TCertListItem item{uint32_t(info->fKind) | TOVA_CERTLIST_FLAG_DATABASE, 0, intptr_t(entry), 0};
        const int32_t index = TCertList_PutItem(list, &item);
        // Without a list item the caller could not reach the entry, so the addition to the
        // database is taken back.
        if (index < 0) {
            (void)TCertTreeDB_Remove(db, entry);
            return -2;
        }
        return index;
    }
    case TOVA_CERTTREE_E_DECODE:
        return -5;
    case TOVA_CERTTREE_E_PRESENT:
        if (!replace)
            return -4;
        // A replacement keeps the entry, so the list may already hold an item with the same
        // pointer and its index is returned. If the list does not contain the entry, the result is
        // -1 although the database was updated.
        for (int32_t i = 0; i < list->fCount; ++i) {
            TCertListItem item;
            if (TCertList_GetItem(list, i, &item) && !(item.fFlag & TOVA_CERTLIST_FLAG_REMOVED) &&
                item.fData == intptr_t(entry))
                return i;
        }
        return -1;
    case TOVA_CERTTREE_E_FULL:
        return -6;
    default:
        return -1;
    }
}

// A database item goes with its entry (1); an entry in use or a database
// not opened for editing keeps it (0).
int32_t TreeList_Remove(TCertList* list, int32_t index)
{
    TCertListItem item;
    if (!TCertList_GetItem(list, index, &item) || (item.fFlag & TOVA_CERTLIST_FLAG_REMOVED))
        return 0;
    if (item.fFlag & TOVA_CERTLIST_FLAG_DATABASE) {
        // The entry is removed first. If the database refuses, the item stays as it was and still
        // names a valid entry.
        if (!list->fTreeDB ||
            TCertTreeDB_Remove(static_cast<TCertTreeDB*>(list->fTreeDB), reinterpret_cast<TCertTreeEntry*>(item.fData)) !=
                TOVA_E_OK)
            return 0;
    } else if (item.fFlag & TOVA_CERTLIST_FLAG_HANDLE) {
        tova_std_handle_free(tova_handle{uint32_t(item.fData)});
    }
    // The item is marked and not taken out, so the indexes of the others do not shift.
    const TCertListItem removed{TOVA_CERTLIST_FLAG_REMOVED, 0, 0, 0};
    TCertList_SetItem(list, index, &removed);
    return 1;
}

}  // namespace

// ---- Packed form -------------------------------------------------------------------------------
namespace {

void PutLE32(uint8_t* at, uint32_t value)
{
    // Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
    at[0] = uint8_t(value), at[1] = uint8_t(value >> 8), at[2] = uint8_t(value >> 16), at[3] = uint8_t(value >> 24);
}
uint32_t GetLE32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The DER of an item, held until DropDER.
bool ItemDER(TCertList* list, const TCertListItem& item, const uint8_t** der, int32_t* length)
{
    // A database item is borrowed and one with its own bytes is locked. Either way a true result
    // needs one DropDER, and a false one needs none.
    if (item.fFlag & TOVA_CERTLIST_FLAG_DATABASE) {
        TCertStoreItem stored;
        if (!list->fTreeDB || TCertTreeDB_ReadEntry(static_cast<TCertTreeDB*>(list->fTreeDB),
                                                    reinterpret_cast<TCertTreeEntry*>(item.fData), &stored) != 0)
            return false;
        *der = stored.fDER, *length = stored.fDERLen;
        return true;
    }
    *der = static_cast<const uint8_t*>(tova_std_handle_lock(tova_handle{uint32_t(item.fData)}));
    *length = item.fLength;
    return true;
}
void DropDER(TCertList* list, const TCertListItem& item)
{
    if (item.fFlag & TOVA_CERTLIST_FLAG_DATABASE)
        TCertTreeDB_ReleaseEntry(static_cast<TCertTreeDB*>(list->fTreeDB),
                                 reinterpret_cast<TCertTreeEntry*>(item.fData));
    else
        tova_std_handle_unlock(tova_handle{uint32_t(item.fData)});
}

}  // namespace

int32_t TCertList_Pack(TCertList* list, tova_handle* out_packed, int32_t* out_length)
{
    *out_packed = tova_handle{};
    *out_length = 0;
    if (!list)
        return -1;
    const int32_t count = list->fCount;
    // The form is a count, then three arrays of count words for flags, results and lengths, then
    // the certificates back to back. Two of 900 and 700 bytes take 4 + 24 + 1600 = 1628.
    int64_t size = 4 + int64_t(count) * 12;
    for (int32_t i = 0; i < count; ++i) {
        TCertListItem item;
        const uint8_t* der;
        int32_t length;
        // One removed or unreadable item fails the whole call; nothing is skipped.
        if (!TCertList_GetItem(list, i, &item) || (item.fFlag & TOVA_CERTLIST_FLAG_REMOVED) ||
            !ItemDER(list, item, &der, &length))
            return -1;
        // This pass needs the length alone, so the bytes are held no longer than that.
        DropDER(list, item);
        size += length;
    }
    // The total was added up in 64 bits and must fit the 32-bit size the handle is allocated with.
    if (size > 0x7FFFFFFF)
        return -1;
    tova_handle packed = tova_std_handle_alloc(int32_t(size));
    if (!packed)
        return TOVA_E_NOMEM;
    auto* out = static_cast<uint8_t*>(tova_std_handle_lock(packed));
    PutLE32(out, uint32_t(count));
    uint8_t* bytes = out + 4 + count * 12;
    for (int32_t i = 0; i < count; ++i) {
        TCertListItem item;
        const uint8_t* der = nullptr;
        int32_t length = 0;
        (void)TCertList_GetItem(list, i, &item);
        // The list is read a second time, and an entry may fail now even though it could be read
        // before. The half-filled block is then freed and the outputs stay empty.
        if (!ItemDER(list, item, &der, &length)) {
            tova_std_handle_unlock(packed);
            tova_std_handle_free(packed);
            return -1;
        }
        // Unpacked, a database item is a DER of the list's own.
        PutLE32(out + 4 + i * 4, (item.fFlag & ~TOVA_CERTLIST_FLAG_DATABASE) | TOVA_CERTLIST_SERIAL_MARK);
        PutLE32(out + 4 + (count + i) * 4, item.fResult);
        // With two certificates the lengths are at bytes 20 and 24, and the first certificate
        // starts at 28.
        PutLE32(out + 4 + (2 * count + i) * 4, uint32_t(length));
        std::memcpy(bytes, der, size_t(length));
        bytes += length;
        DropDER(list, item);
    }
    tova_std_handle_unlock(packed);
    *out_packed = packed;
    *out_length = int32_t(size);
    return 0;
}

int32_t TCertList_Unpack(TCertList* list, const uint8_t* data, int32_t length)
{
    // The arrays are read below only after the data has been accepted here.
    if (!TCertList_Deserialize(list, data, length))
        return -1;
    // Adds up the bytes used, so that a caller can find what follows the packed list: the 900 and
    // 700 byte example gives 1628 again, whatever length was passed in.
    int64_t read = 4 + int64_t(list->fCount) * 12;
    for (int32_t i = 0; i < list->fCount; ++i)
        read += GetLE32(data + 4 + (2 * list->fCount + i) * 4);
    return int32_t(read);
}

}  // namespace tova2::brek051
