#include "tova/libssl/cert/tova_cert_db.h"

#include "tova/libtova/memory/tova_memory.h"

#include <cstring>
#include <initializer_list>

namespace tova2 {

namespace {

// Both stores keep one slot per item; the memory store's copies sit in
// blocks of their own, the built-in store points at the importer's bytes.
struct Slot {
    uint32_t fUsed;  // TOVA_MEMCERTSTORE_FLAG_USED
    TCertStoreItem fItem;
    tova_handle fLabel, fData, fKey;  // memory store only
};

TRomCertStore* Self(TCertStore* store) { return reinterpret_cast<TRomCertStore*>(store); }

bool KnownQuietly(TRomCertStore* self, void* desc, uint32_t mode)
{
    for (TCertStoreDesc* d = self->fHeadDesc; d; d = d->fNext)
        if (d == desc)
            return (d->fMode & mode) == mode;
    return false;
}

// A descriptor of this store with the access asked for; misuse is reported.
bool Known(TRomCertStore* self, void* desc, uint32_t mode)
{
    const bool known = KnownQuietly(self, desc, mode);
    TOVA_ASSERT_MSG(known, "tova_false");
    return known;
}

bool ValidId(TRomCertStore* self, int32_t id)
{
    TOVA_ASSERT_MSG(id >= 0, "in_index >= 0");
    TOVA_ASSERT_MSG(id < self->fMaxItems, "in_index < self->fMaxItems");
    return id >= 0 && id < self->fMaxItems;
}

Slot* Lock(TRomCertStore* self) { return static_cast<Slot*>(tova_std_handle_lock(self->fTable)); }
void Unlock(TRomCertStore* self) { tova_std_handle_unlock(self->fTable); }

bool IsRam(TRomCertStore* self);

int32_t Open(TCertStore* store, uint32_t mode, void** out_desc)
{
    TRomCertStore* self = Self(store);
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    auto* d = static_cast<TCertStoreDesc*>(tova_std_memory_zeroalloc(int32_t(sizeof(TCertStoreDesc))));
    if (!d)
        return TOVA_E_NOMEM;
    d->fMode = mode;
    d->fNext = self->fHeadDesc;
    self->fHeadDesc = d;
    *out_desc = d;
    return TOVA_E_OK;
}

void Close(TCertStore* store, void* desc)
{
    TRomCertStore* self = Self(store);
    for (TCertStoreDesc** p = &self->fHeadDesc; *p; p = &(*p)->fNext)
        if (*p == desc) {
            *p = (*p)->fNext;
            tova_std_memory_free(desc);
            return;
        }
    TOVA_ASSERT(tova_false);
}

tova_handle Copy(const void* bytes, int32_t length, bool* ok)
{
    if (!bytes || length <= 0)
        return tova_handle_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    tova_handle h = tova_std_handle_alloc(length);
    if (!h) {
        *ok = false;
        return h;
    }
    std::memcpy(tova_std_handle_lock(h), bytes, size_t(length));
    tova_std_handle_unlock(h);
    return h;
}

void Free(tova_handle h)
{
    if (h)
        tova_std_handle_free(h);
}

// The fields of `from` that the mask names, into a slot; the memory store
// makes every copy before it gives up an old one.
int32_t Fill(TRomCertStore* self, Slot* slot, const TCertStoreItem* from, uint32_t mask)
{
    TCertStoreItem& to = slot->fItem;
    if (IsRam(self)) {
        bool ok = true;
        const tova_handle label = (mask & TOVA_CERTDB_FIELD_LABEL) ? Copy(from->fLabel, from->fLabelLen, &ok) : slot->fLabel;
        const tova_handle data = (mask & TOVA_CERTDB_FIELD_DATA) ? Copy(from->fData, from->fDataLen, &ok) : slot->fData;
        const tova_handle key =
            (mask & TOVA_CERTDB_FIELD_KEY) ? Copy(from->fPrivateKey, from->fPrivateKeyLen, &ok) : slot->fKey;
        if (!ok) {
            if (mask & TOVA_CERTDB_FIELD_LABEL)
                Free(label);
            if (mask & TOVA_CERTDB_FIELD_DATA)
                Free(data);
            if (mask & TOVA_CERTDB_FIELD_KEY)
                Free(key);
            return TOVA_E_NOMEM;
        }
        if (mask & TOVA_CERTDB_FIELD_LABEL)
            Free(slot->fLabel), slot->fLabel = label;
        if (mask & TOVA_CERTDB_FIELD_DATA)
            Free(slot->fData), slot->fData = data;
        if (mask & TOVA_CERTDB_FIELD_KEY)
            Free(slot->fKey), slot->fKey = key;
    }
    if (mask & TOVA_CERTDB_FIELD_FLAGS)
        to.fFlags = from->fFlags;
    if (mask & TOVA_CERTDB_FIELD_KIND)
        to.fKind = from->fKind;
    if (mask & TOVA_CERTDB_FIELD_LABEL)
        to.fLabel = from->fLabel, to.fLabelLen = from->fLabel ? from->fLabelLen : 0;
    if (mask & TOVA_CERTDB_FIELD_DATA) {
        to.fData = from->fData, to.fDataLen = from->fDataLen;
        to.fSerialNumberOfs = from->fSerialNumberOfs, to.fSerialNumberLen = from->fSerialNumberLen;
        to.fIssuerOfs = from->fIssuerOfs, to.fIssuerLen = from->fIssuerLen;
        to.fSubjectOfs = from->fSubjectOfs, to.fSubjectLen = from->fSubjectLen;
    }
    if (mask & TOVA_CERTDB_FIELD_KEY)
        to.fPrivateKey = from->fPrivateKey, to.fPrivateKeyLen = from->fPrivateKey ? from->fPrivateKeyLen : 0;
    return TOVA_E_OK;
}

void FreeSlot(Slot* slot)
{
    Free(slot->fLabel);
    Free(slot->fData);
    Free(slot->fKey);
    *slot = Slot{};
}

int32_t Add(TCertStore* store, void* desc, const TCertStoreItem* item, int32_t* out_id)
{
    TRomCertStore* self = Self(store);
    if (!Known(self, desc, TOVA_CERTDB_ACCESS_WRITE) || !item)
        return TOVA_E_GENERIC;
    Slot* slots = Lock(self);
    int32_t i = 0;
    while (i < self->fMaxItems && slots[i].fUsed)
        ++i;
    if (i == self->fMaxItems) {
        Unlock(self);
        return TOVA_CERTDB_E_FULL;
    }
    Slot slot{};
    Unlock(self);
    const int32_t code = Fill(self, &slot, item, TOVA_CERTDB_FIELD_ALL);
    if (code != TOVA_E_OK)
        return code;
    slot.fUsed = TOVA_MEMCERTSTORE_FLAG_USED;
    slot.fItem.fStoreType = IsRam(self) ? TOVA_CERT_STORE_TYPE_RAM : item->fStoreType;
    Lock(self)[i] = slot;
    Unlock(self);
    ++self->fCurrentItems;
    TOVA_ASSERT(self->fCurrentItems <= self->fMaxItems);
    *out_id = i;
    return TOVA_E_OK;
}

int32_t Delete(TCertStore* store, void* desc, int32_t id)
{
    TRomCertStore* self = Self(store);
    if (!Known(self, desc, TOVA_CERTDB_ACCESS_WRITE) || !ValidId(self, id))
        return TOVA_E_GENERIC;
    Slot* slots = Lock(self);
    if (!slots[id].fUsed) {
        Unlock(self);
        return TOVA_E_NOTFOUND;
    }
    Slot slot = slots[id];
    slots[id] = Slot{};
    Unlock(self);
    FreeSlot(&slot);
    --self->fCurrentItems;
    TOVA_ASSERT(self->fCurrentItems >= 0);
    return TOVA_E_OK;
}

int32_t BeginFind(TCertStore* store, void* desc, intptr_t* out_iterator)
{
    if (!Known(Self(store), desc, TOVA_CERTDB_ACCESS_READ))
        return TOVA_E_GENERIC;
    *out_iterator = 0;
    return TOVA_E_OK;
}

// The item's fields with pointers into the locked blocks (memory store).
TCertStoreItem Peek(const Slot& slot)
{
    TCertStoreItem item = slot.fItem;
    if (slot.fLabel)
        item.fLabel = static_cast<const char*>(tova_std_handle_lock(slot.fLabel));
    if (slot.fData)
        item.fData = static_cast<const uint8_t*>(tova_std_handle_lock(slot.fData));
    if (slot.fKey)
        item.fPrivateKey = static_cast<const uint8_t*>(tova_std_handle_lock(slot.fKey));
    return item;
}

void Unpeek(const Slot& slot)
{
    for (tova_handle h : {slot.fLabel, slot.fData, slot.fKey})
        if (h)
            tova_std_handle_unlock(h);
}

int32_t FindNext(TCertStore* store, void* desc, intptr_t* iterator, const TCertFindInfo* info, int32_t* out_id)
{
    TRomCertStore* self = Self(store);
    if (!Known(self, desc, TOVA_CERTDB_ACCESS_READ))
        return TOVA_E_GENERIC;
    for (intptr_t i = *iterator; i < self->fMaxItems; ++i) {
        Slot slot = Lock(self)[i];
        Unlock(self);
        if (!slot.fUsed)
            continue;
        const TCertStoreItem item = Peek(slot);
        const bool match = TCertFindInfo_MatchByItem(info, &item);
        Unpeek(slot);
        if (match) {
            *iterator = i + 1;
            *out_id = int32_t(i);
            return TOVA_E_OK;
        }
    }
    *iterator = self->fMaxItems;
    return TOVA_E_NOTFOUND;
}

void EndFind(TCertStore* store, void* desc, intptr_t)
{
    TOVA_ASSERT_MSG(KnownQuietly(Self(store), desc, TOVA_CERTDB_ACCESS_READ), "TRomCertStore_CheckReadable(self, in_desc)");
}

int32_t Get(TCertStore* store, void* desc, int32_t id, TCertStoreItem* out_item)
{
    TRomCertStore* self = Self(store);
    if (!Known(self, desc, TOVA_CERTDB_ACCESS_READ) || !ValidId(self, id) || !out_item)
        return TOVA_E_GENERIC;
    const Slot slot = Lock(self)[id];
    Unlock(self);
    if (!slot.fUsed)
        return TOVA_E_NOTFOUND;
    *out_item = Peek(slot);
    return TOVA_E_OK;
}

void Release(TCertStore* store, void* desc, int32_t id, TCertStoreItem*)
{
    TRomCertStore* self = Self(store);
    if (!Known(self, desc, TOVA_CERTDB_ACCESS_READ) || !ValidId(self, id))
        return;
    const Slot slot = Lock(self)[id];
    Unlock(self);
    if (slot.fUsed)
        Unpeek(slot);
}

int32_t Update(TCertStore* store, void* desc, int32_t id, const TCertStoreItem* item, uint32_t mask)
{
    TRomCertStore* self = Self(store);
    if (!Known(self, desc, TOVA_CERTDB_ACCESS_WRITE) || !ValidId(self, id) || !item)
        return TOVA_E_GENERIC;
    Slot slot = Lock(self)[id];
    Unlock(self);
    if (!slot.fUsed)
        return TOVA_E_NOTFOUND;
    const int32_t code = Fill(self, &slot, item, mask);
    if (code == TOVA_E_OK) {
        Lock(self)[id] = slot;
        Unlock(self);
    }
    return code;
}

constexpr TCertStoreProcs kRomProcs{Open, Close, Add, Delete, BeginFind, FindNext, EndFind, Get, Release, Update};
// The memory store differs only by its copies; a distinct table tells it apart.
int32_t RamAdd(TCertStore* s, void* d, const TCertStoreItem* i, int32_t* o) { return Add(s, d, i, o); }
constexpr TCertStoreProcs kRamProcs{Open, Close, RamAdd, Delete, BeginFind, FindNext, EndFind, Get, Release, Update};

bool IsRam(TRomCertStore* self) { return self->fStore.fProcs.fAdd == kRamProcs.fAdd; }

tova_bool Initialize(TRomCertStore* self, int32_t slots, const TCertStoreProcs& procs)
{
    *self = TRomCertStore{};
    if (slots <= 0)
        return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    self->fTable = tova_std_handle_zeroalloc(slots * int32_t(sizeof(Slot)));
    if (!self->fTable)
        return tova_false;
    self->fStore.fProcs = procs;
    self->fMaxItems = slots;
    return tova_true;
}

void Tidy(TRomCertStore* self)
{
    TOVA_ASSERT_MSG(self->fHeadDesc == nullptr, "self->fHeadDesc == tova_nil");
    if (!self->fTable)
        return;
    Slot* slots = Lock(self);
    for (int32_t i = 0; i < self->fMaxItems; ++i)
        if (slots[i].fUsed)
            FreeSlot(&slots[i]);
    Unlock(self);
    tova_std_handle_free(self->fTable);
    self->fTable = tova_handle_nil;
}

TCertStore* StoreOf(TCertBaseView* view, int32_t type)
{
    return type >= 0 && type < TOVA_CERT_STORES ? view->fBase->fStores[type] : nullptr;
}

bool IsOpen(const TCertBaseView* view) { return (view->fFlag & TOVA_CERTDBM_FLAG_OPENED) != 0; }

// A Name inside an item's DER.
bool NameEqual(const TCertStoreItem* item, int32_t ofs, int32_t len, const uint8_t* name, int32_t name_len)
{
    return ofs >= 0 && len > 0 && name && name_len > 0 && ofs + len <= item->fDataLen &&
           TCertDN_Equal(item->fData + ofs, uint32_t(len), name, uint32_t(name_len));
}

// The offsets an item keeps of its DER.
int32_t Offsets(TCertStoreItem* item, int32_t kind)
{
    if (kind >= TOVA_CERT_KIND_ROOT && kind <= TOVA_CERT_KIND_CLIENT) {
        TX509Cert x{};
        if (TBER_DecodeCertificate(item->fData, uint32_t(item->fDataLen), &x) != 0)
            return TOVA_CERTDB_E_DECODE;
        item->fSerialNumberOfs = int32_t(x.fSerial.fData - item->fData), item->fSerialNumberLen = int32_t(x.fSerial.fLength);
        item->fIssuerOfs = int32_t(x.fIssuer.fData - item->fData), item->fIssuerLen = int32_t(x.fIssuer.fLength);
        item->fSubjectOfs = int32_t(x.fSubject.fData - item->fData), item->fSubjectLen = int32_t(x.fSubject.fLength);
        return TOVA_E_OK;
    }
    if (kind == TOVA_CERT_KIND_CRL) {
        TX509CRL crl{};
        if (TBER_DecodeCRL(item->fData, uint32_t(item->fDataLen), &crl) != 0)
            return TOVA_CERTDB_E_DECODE;
        item->fSerialNumberOfs = -1, item->fSerialNumberLen = 0;
        item->fIssuerOfs = int32_t(crl.fIssuer.fData - item->fData), item->fIssuerLen = int32_t(crl.fIssuer.fLength);
        item->fSubjectOfs = -1, item->fSubjectLen = 0;
        return TOVA_E_OK;
    }
    TOVA_ASSERT_MSG(tova_false, "tova_false");
    return TOVA_E_GENERIC;
}

}  // namespace

tova_bool TRomCertStore_Initialize(TRomCertStore* store, int32_t slots) { return Initialize(store, slots, kRomProcs); }
void TRomCertStore_Tidy(TRomCertStore* store) { Tidy(store); }
tova_bool TRamCertStore_Initialize(TRamCertStore* store, int32_t slots)
{
    return Initialize(reinterpret_cast<TRomCertStore*>(store), slots, kRamProcs);
}
void TRamCertStore_Tidy(TRamCertStore* store) { Tidy(reinterpret_cast<TRomCertStore*>(store)); }

void TCertBase_Initialize(TCertBase* base) { *base = TCertBase{}; }

int32_t TCertBase_RegisterStore(TCertBase* base, int32_t index, TCertStore* store)
{
    if (index < 0 || index >= TOVA_CERT_STORES || !store)
        return TOVA_E_GENERIC;
    const TCertStoreProcs& p = store->fProcs;
    if (!p.fOpen || !p.fClose || !p.fAdd || !p.fDelete || !p.fBeginFind || !p.fFindNext || !p.fEndFind || !p.fGet ||
        !p.fRelease || !p.fUpdate)
        return TOVA_E_GENERIC;
    base->fStores[index] = store;
    return TOVA_E_OK;
}

void TCertBaseView_Initialize(TCertBaseView* view, TCertBase* base)
{
    TOVA_ASSERT_MSG(base != nullptr, "in_db != tova_nil");
    *view = TCertBaseView{0, base, {}};
}

void TCertBaseView_Tidy(TCertBaseView* view)
{
    TOVA_ASSERT_MSG((view->fFlag & TOVA_CERTDBM_FLAG_OPENED) == 0, "(self->fFlag & TOVA_CERTDBM_FLAG_OPENED) == 0");
}

int32_t TCertBaseView_Open(TCertBaseView* view, uint32_t mode)
{
    if (IsOpen(view))
        return TOVA_E_GENERIC;
    for (int32_t s = 0; s < TOVA_CERT_STORES; ++s) {
        TCertStore* store = StoreOf(view, s);
        view->fDesc[s] = nullptr;
        if (!store)
            continue;
        const int32_t code = store->fProcs.fOpen(store, mode, &view->fDesc[s]);
        if (code != TOVA_E_OK) {
            for (int32_t k = s - 1; k >= 0; --k)
                if (view->fDesc[k])
                    StoreOf(view, k)->fProcs.fClose(StoreOf(view, k), view->fDesc[k]), view->fDesc[k] = nullptr;
            view->fDesc[s] = nullptr;
            return code;
        }
    }
    view->fFlag |= TOVA_CERTDBM_FLAG_OPENED;
    return TOVA_E_OK;
}

void TCertBaseView_Close(TCertBaseView* view)
{
    if (!IsOpen(view))
        return;
    for (int32_t s = TOVA_CERT_STORES - 1; s >= 0; --s)
        if (view->fDesc[s])
            StoreOf(view, s)->fProcs.fClose(StoreOf(view, s), view->fDesc[s]), view->fDesc[s] = nullptr;
    view->fFlag &= ~TOVA_CERTDBM_FLAG_OPENED;
}

namespace {

// Called with each matching item's id: non-zero stops the search. A stop
// with an error leaves it in `fCode`.
struct FindEach {
    int32_t (*fProc)(FindEach* self, TCertStore* store, void* desc, int32_t store_type, int32_t id);
    int32_t fCode;
};

// One store's search: 0 when the callback stopped it, -5 at the end of the
// items, or the store's error; end find is always called.
int32_t FindEachInStore(TCertBaseView* view, int32_t s, const TCertFindInfo* info, FindEach* each)
{
    TCertStore* store = StoreOf(view, s);
    if (!store || !view->fDesc[s])
        return TOVA_E_NOTFOUND;
    intptr_t it = 0;
    int32_t code = store->fProcs.fBeginFind(store, view->fDesc[s], &it);
    int32_t id = -1;
    while (code == TOVA_E_OK && (code = store->fProcs.fFindNext(store, view->fDesc[s], &it, info, &id)) == TOVA_E_OK)
        if (each->fProc(each, store, view->fDesc[s], s, id) != 0) {
            code = each->fCode;
            break;
        }
    store->fProcs.fEndFind(store, view->fDesc[s], it);
    return code;
}

struct FindFirst : FindEach {
    int32_t fStore, fId;
};

int32_t TakeFirst(FindEach* self, TCertStore*, void*, int32_t store_type, int32_t id)
{
    auto* first = static_cast<FindFirst*>(self);
    first->fStore = store_type, first->fId = id, first->fCode = TOVA_E_OK;
    return 1;
}

struct ListEach : FindEach {
    TCertList* fList;
    bool fByReference;
};

int32_t AddToList(FindEach* self, TCertStore* store, void* desc, int32_t store_type, int32_t id)
{
    auto* each = static_cast<ListEach*>(self);
    TCertStoreItem item{};
    each->fCode = store->fProcs.fGet(store, desc, id, &item);
    if (each->fCode != TOVA_E_OK)
        return 1;
    const int32_t index = each->fByReference
                              ? TCertList_AddRecord(each->fList, uint32_t(item.fKind), store_type, id)
                              : TCertList_AddDER(each->fList, item.fData, item.fDataLen, uint32_t(item.fKind));
    store->fProcs.fRelease(store, desc, id, &item);
    each->fCode = TOVA_E_NOMEM;
    return index < 0;
}

}  // namespace

int32_t TCertBaseView_Find(TCertBaseView* view, const TCertFindInfo* info, int32_t* out_store_type, int32_t* out_id)
{
    if (!IsOpen(view))
        return TOVA_E_GENERIC;
    FindFirst first{{TakeFirst, TOVA_E_OK}, -1, -1};
    for (int32_t s = 0; s < TOVA_CERT_STORES; ++s) {
        const int32_t code = FindEachInStore(view, s, info, &first);
        if (code == TOVA_E_NOTFOUND)
            continue;
        if (code == TOVA_E_OK)
            *out_store_type = first.fStore, *out_id = first.fId;
        return code;
    }
    return TOVA_E_NOTFOUND;
}

int32_t TCertBaseView_GetItem(TCertBaseView* view, int32_t store_type, int32_t id, TCertStoreItem* out_item)
{
    TCertStore* store = IsOpen(view) ? StoreOf(view, store_type) : nullptr;
    if (!store || !view->fDesc[store_type])
        return TOVA_E_GENERIC;
    return store->fProcs.fGet(store, view->fDesc[store_type], id, out_item);
}

void TCertBaseView_ReleaseItem(TCertBaseView* view, int32_t store_type, int32_t id, TCertStoreItem* item)
{
    TCertStore* store = IsOpen(view) ? StoreOf(view, store_type) : nullptr;
    if (store && view->fDesc[store_type])
        store->fProcs.fRelease(store, view->fDesc[store_type], id, item);
}

int32_t TCertBaseView_DeleteItem(TCertBaseView* view, int32_t store_type, int32_t id)
{
    TCertStore* store = IsOpen(view) ? StoreOf(view, store_type) : nullptr;
    if (!store || !view->fDesc[store_type])
        return TOVA_E_GENERIC;
    return store->fProcs.fDelete(store, view->fDesc[store_type], id);
}

int32_t TCertBaseView_SetItemFlags(TCertBaseView* view, int32_t store_type, int32_t id, uint32_t bits, tova_bool set)
{
    TCertStoreItem item{};
    const int32_t code = TCertBaseView_GetItem(view, store_type, id, &item);
    if (code != TOVA_E_OK)
        return code;
    const uint32_t flags = set ? item.fFlags | bits : item.fFlags & ~bits;
    const bool changed = flags != item.fFlags;
    TCertBaseView_ReleaseItem(view, store_type, id, &item);
    if (!changed)
        return TOVA_E_OK;
    TCertStoreItem update{};
    update.fFlags = flags;
    TCertStore* store = StoreOf(view, store_type);
    return store->fProcs.fUpdate(store, view->fDesc[store_type], id, &update, TOVA_CERTDB_FIELD_FLAGS);
}

int32_t TCertBaseView_Import(TCertBaseView* view, const TCertImportInfo* info, tova_bool replace, int32_t* out_id,
                             int32_t* out_store_type, int32_t* out_existing_id)
{
    *out_id = -1, *out_store_type = TOVA_CERT_STORE_TYPE_NONE, *out_existing_id = -1;
    if (!IsOpen(view) || !info)
        return TOVA_E_GENERIC;
    TOVA_ASSERT_MSG(info->fDERCert != nullptr, "in_info->fDERCert != tova_nil");
    TOVA_ASSERT_MSG(info->fDERCertLen > 0, "in_info->fDERCertLen > 0");
    if (!info->fDERCert || info->fDERCertLen <= 0)
        return TOVA_E_GENERIC;
    TCertStoreItem item{};
    item.fFlags = info->fFlags, item.fKind = info->fKind, item.fStoreType = info->fStoreType;
    item.fLabel = info->fLabel;
    item.fLabelLen = info->fLabel ? int32_t(std::strlen(info->fLabel)) : 0;
    item.fData = info->fDERCert, item.fDataLen = info->fDERCertLen;
    if (info->fKind < TOVA_CERT_KIND_ROOT || info->fKind > TOVA_CERT_KIND_CRL) {
        TOVA_ASSERT_MSG(tova_false, "tova_false");
        return TOVA_E_GENERIC;
    }
    const int32_t decoded = Offsets(&item, info->fKind);
    if (decoded != TOVA_E_OK)
        return decoded;
    if (info->fKind != TOVA_CERT_KIND_CRL && info->fPrivateKey && info->fPrivateKeyLen > 0) {
        if (info->fFlags & TOVA_CERT_FLAG_PRIVATE_KEY) {
            TRSAPrivateKey key{};
            if (TBER_DecodeRSAPrivateKey(info->fPrivateKey, uint32_t(info->fPrivateKeyLen), &key) != 0)
                return TOVA_E_GENERIC;
        }
        item.fPrivateKey = info->fPrivateKey, item.fPrivateKeyLen = info->fPrivateKeyLen;
    }
    // The same certificate: issuer and serial number; the same CRL: issuer.
    TX509Cert keyCert{};
    TX509CRL keyCRL{};
    TCertFindInfo find{};
    if (info->fKind == TOVA_CERT_KIND_CRL) {
        keyCRL.fIssuer = TBERSpan{uint32_t(item.fIssuerLen), item.fData + item.fIssuerOfs};
        find = TCertFindInfo{1u << TOVA_CERT_KIND_CRL, TOVA_CERTFIND_CRL_ISSUER, {&keyCRL}, 0};
    } else {
        keyCert.fIssuer = TBERSpan{uint32_t(item.fIssuerLen), item.fData + item.fIssuerOfs};
        keyCert.fSerial = TBERSpan{uint32_t(item.fSerialNumberLen), item.fData + item.fSerialNumberOfs};
        find = TCertFindInfo{0xF, TOVA_CERTFIND_ISSUER_SERIAL, {&keyCert}, 0};
    }
    int32_t matchStore = TOVA_CERT_STORE_TYPE_NONE, matchId = -1;
    const int32_t found = TCertBaseView_Find(view, &find, &matchStore, &matchId);
    if (found != TOVA_E_OK && found != TOVA_E_NOTFOUND)
        return found;
    if (found == TOVA_E_OK) {
        *out_store_type = matchStore, *out_existing_id = matchId;
        if (!replace)
            return TOVA_CERTDB_E_PRESENT;
        if (matchStore == info->fStoreType) {
            TCertStore* store = StoreOf(view, matchStore);
            *out_id = matchId;
            return store->fProcs.fUpdate(store, view->fDesc[matchStore], matchId, &item, TOVA_CERTDB_FIELD_ALL);
        }
    }
    TCertStore* target = StoreOf(view, info->fStoreType);
    if (!target || !view->fDesc[info->fStoreType])
        return TOVA_E_GENERIC;
    int32_t id = -1;
    const int32_t added = target->fProcs.fAdd(target, view->fDesc[info->fStoreType], &item, &id);
    if (added != TOVA_E_OK)
        return added;
    if (found == TOVA_E_OK)
        (void)TCertBaseView_DeleteItem(view, matchStore, matchId);
    *out_id = id, *out_store_type = info->fStoreType;
    return TOVA_E_OK;
}

tova_bool TCertFindInfo_MatchByItem(const TCertFindInfo* info, const TCertStoreItem* item)
{
    if (item->fKind < 0 || item->fKind > 31 || !(info->fKindMask & (1u << item->fKind)))
        return tova_false;
    switch (info->fKeyType) {
    case TOVA_CERTFIND_ANY: return tova_true;
    case TOVA_CERTFIND_LABEL: {
        const char* key = info->fKey.uLabel;
        const int32_t n = key ? int32_t(std::strlen(key)) : -1;
        return n == item->fLabelLen && item->fLabel && std::memcmp(key, item->fLabel, size_t(n)) == 0;
    }
    case TOVA_CERTFIND_ISSUER:
    case TOVA_CERTFIND_SUBJECT: {
        const TCertFindDN* dn = info->fKey.uDN;
        if (!dn)
            return tova_false;
        return info->fKeyType == TOVA_CERTFIND_ISSUER ? NameEqual(item, item->fIssuerOfs, item->fIssuerLen, dn->fData, dn->fLength)
                                                      : NameEqual(item, item->fSubjectOfs, item->fSubjectLen, dn->fData, dn->fLength);
    }
    case TOVA_CERTFIND_ISSUER_SERIAL: {
        const TX509Cert* c = info->fKey.uCert;
        return c && item->fSerialNumberOfs >= 0 && uint32_t(item->fSerialNumberLen) == c->fSerial.fLength &&
               std::memcmp(item->fData + item->fSerialNumberOfs, c->fSerial.fData, c->fSerial.fLength) == 0 &&
               NameEqual(item, item->fIssuerOfs, item->fIssuerLen, c->fIssuer.fData, int32_t(c->fIssuer.fLength));
    }
    case TOVA_CERTFIND_CRL_ISSUER: {
        const TX509CRL* l = info->fKey.uCRL;
        return l && NameEqual(item, item->fIssuerOfs, item->fIssuerLen, l->fIssuer.fData, int32_t(l->fIssuer.fLength));
    }
    case TOVA_CERTFIND_DER:
    case TOVA_CERTFIND_DER2:
        return info->fKey.uBytes && info->fKeyLen == item->fDataLen &&
               std::memcmp(info->fKey.uBytes, item->fData, size_t(item->fDataLen)) == 0;
    default: TOVA_ASSERT_MSG(tova_false, "tova_false"); return tova_false;
    }
}

int32_t TCertBaseView_MakeList(TCertBaseView* view, uint32_t kind_mask, tova_bool by_reference, TCertList** out_list)
{
    TOVA_ASSERT_MSG(out_list != nullptr, "out_list != tova_nil");
    *out_list = nullptr;
    if (!IsOpen(view))
        return TOVA_E_GENERIC;
    TCertList* list = CertList_New(TOVA_CERTLIST_TYPE_BROWSER);
    if (!list)
        return TOVA_E_NOMEM;
    const TCertFindInfo all{kind_mask, TOVA_CERTFIND_ANY, {nullptr}, 0};
    ListEach each{{AddToList, TOVA_E_OK}, list, by_reference != 0};
    for (int32_t s = 0; s < TOVA_CERT_STORES; ++s) {
        const int32_t code = FindEachInStore(view, s, &all, &each);
        if (code != TOVA_E_NOTFOUND) {
            TCertList_Delete(list);
            return code;
        }
    }
    if (by_reference)
        TCertList_SetManager(list, view);
    *out_list = list;
    return TOVA_E_OK;
}

int32_t TCertBaseView_MakeChain(TCertBaseView* view, int32_t list_type, uint32_t trust, int32_t store_type, int32_t id,
                                tova_bool by_reference, TCertList** out_list)
{
    TOVA_ASSERT_MSG(store_type >= TOVA_CERT_STORE_TYPE_ROM, "in_store_type >= TOVA_CERT_STORE_TYPE_ROM");
    TOVA_ASSERT_MSG(store_type <= TOVA_CERT_STORE_TYPE_EXT, "in_store_type <= TOVA_CERT_STORE_TYPE_EXT");
    *out_list = nullptr;
    if (!IsOpen(view))
        return TOVA_E_GENERIC;
    TCertList* list = CertList_New(list_type);
    if (!list)
        return TOVA_E_NOMEM;
    int32_t s = store_type;
    for (int32_t depth = 0; depth < 16; ++depth) {
        TCertStoreItem item{};
        int32_t code = TCertBaseView_GetItem(view, s, id, &item);
        if (code != TOVA_E_OK) {
            TCertList_Delete(list);
            return code;
        }
        const int32_t index = by_reference ? TCertList_AddRecord(list, uint32_t(item.fKind), s, id)
                                           : TCertList_AddDER(list, item.fData, item.fDataLen, uint32_t(item.fKind));
        if (index >= 0 && trust != 0 && (item.fFlags & trust) == 0)
            TCertList_SetResult(list, index, TOVA_CERT_STATUS_NOT_ENABLED);
        const bool root = item.fKind == TOVA_CERT_KIND_ROOT;
        const TCertFindDN issuer{item.fIssuerLen, item.fData + item.fIssuerOfs};
        const bool selfIssued = NameEqual(&item, item.fSubjectOfs, item.fSubjectLen, issuer.fData, issuer.fLength);
        const TCertFindInfo find{(1u << TOVA_CERT_KIND_ROOT) | (1u << TOVA_CERT_KIND_CA), TOVA_CERTFIND_SUBJECT, {&issuer}, 0};
        // The issuer is looked for while the item's bytes are still held.
        int32_t nextStore = -1, nextId = -1;
        code = (root || selfIssued || index < 0) ? TOVA_E_NOTFOUND : TCertBaseView_Find(view, &find, &nextStore, &nextId);
        TCertBaseView_ReleaseItem(view, s, id, &item);
        if (index < 0) {
            TCertList_Delete(list);
            return TOVA_E_NOMEM;
        }
        if (code != TOVA_E_OK)
            break;
        s = nextStore, id = nextId;
    }
    if (by_reference)
        TCertList_SetManager(list, view);
    *out_list = list;
    return TOVA_E_OK;
}

int32_t TCertBaseView_MakeClientCertList(TCertBaseView* view, TClientCertList** out_list)
{
    *out_list = nullptr;
    TCertList* clients = nullptr;
    int32_t code = TCertBaseView_MakeList(view, 1u << TOVA_CERT_KIND_CLIENT, tova_true, &clients);
    if (code != TOVA_E_OK)
        return code;
    TClientCertList* out = ClientCertList_New();
    if (!out) {
        TCertList_Delete(clients);
        return TOVA_E_NOMEM;
    }
    for (int32_t i = 0; i < clients->fCount && code == TOVA_E_OK; ++i) {
        TCertListItem item{};
        item = static_cast<TCertListItem*>(tova_std_vhandle_lock(clients->fItems))[i];
        tova_std_vhandle_unlock(clients->fItems);
        TCertList* chain = nullptr;
        code = TCertBaseView_MakeChain(view, TOVA_CERTLIST_TYPE_CLIENT, TOVA_CERT_TRUST_OTHER, item.fLength,
                                       int32_t(item.fData), tova_false, &chain);
        if (code == TOVA_E_OK && TCertList_Length(chain) == 0)
            TCertList_Delete(chain);
        else if (code == TOVA_E_OK && TClientCertList_Add(out, 0, chain) < 0)
            TCertList_Delete(chain), code = TOVA_E_NOMEM;
    }
    TCertList_Delete(clients);
    if (code != TOVA_E_OK) {
        TClientCertList_Delete(out);
        return code;
    }
    *out_list = out;
    return TOVA_E_OK;
}

namespace {

uint32_t StoreError(int32_t code) { return code == TOVA_E_NOMEM ? TOVA_CERT_STATUS_NOMEM : TOVA_CERT_STATUS_DATABASE; }

// The first item that matches, got from its store: 0 (release it after),
// `none` when nothing matches, or the status of a store error.
uint32_t GetFirst(TCertBaseView* view, const TCertFindInfo* find, uint32_t none, int32_t* out_store, int32_t* out_id,
                  TCertStoreItem* out_item)
{
    if (!IsOpen(view))
        return TOVA_CERT_STATUS_DATABASE;
    const int32_t code = TCertBaseView_Find(view, find, out_store, out_id);
    if (code == TOVA_E_NOTFOUND)
        return none;
    if (code != TOVA_E_OK)
        return StoreError(code);
    const int32_t got = TCertBaseView_GetItem(view, *out_store, *out_id, out_item);
    return got == TOVA_E_OK ? 0 : StoreError(got);
}

}  // namespace

uint32_t TCertBaseView_FindIssuer(TCertBaseView* view, const TCert* cert, uint32_t trust, const TTimeStamp* time,
                                  int32_t* out_store_type, int32_t* out_id)
{
    const TCertFindDN issuer{int32_t(cert->fIssuer.fLength), cert->fIssuer.fData};
    const TCertFindInfo find{1u << TOVA_CERT_KIND_ROOT, TOVA_CERTFIND_SUBJECT, {&issuer}, 0};
    int32_t s = -1, id = -1;
    TCertStoreItem item{};
    uint32_t status = GetFirst(view, &find, TOVA_CERT_STATUS_NO_TRUSTED_ISSUER, &s, &id, &item);
    if (status != 0)
        return status;
    *out_store_type = s, *out_id = id;
    if ((item.fFlags & trust) == 0) {
        status = TOVA_CERT_STATUS_NOT_ENABLED;
    } else {
        TCert* root = Cert_NewX(tova_false);
        if (!root) {
            status = TOVA_CERT_STATUS_NOMEM;
        } else {
            status = TCert_Decode(root, item.fData, uint32_t(item.fDataLen));
            if (status == 0) {
                status = TCert_CheckSignature(cert, root, 0);
                if (!TCert_ValidAt(root, time))
                    status |= TOVA_CERT_STATUS_ISSUER_VALIDITY;
            }
            TCert_Delete(root);
        }
    }
    TCertBaseView_ReleaseItem(view, s, id, &item);
    return status;
}

uint32_t TCertBaseView_CompleteChain(TCertBaseView* view, TCertList* list, const TCertCheck* check)
{
    uint32_t all = TCertList_Verify(list, check);
    const int32_t last = TCertList_Length(list) - 1;
    TCert* cert = nullptr;
    if (last < 0)
        return all | TOVA_CERT_STATUS_DECODE;
    // Out of memory stays out of memory: it ends a handshake, where a
    // certificate that does not decode is a question for the user.
    const uint32_t decoded = TCertList_BeginDecode(list, last, &cert);
    if (decoded != 0)
        return all | decoded;
    const uint32_t trust = TCertList_Type(list) == TOVA_CERTLIST_TYPE_SERVER ? TOVA_CERT_TRUST_SERVER : TOVA_CERT_TRUST_OTHER;
    int32_t s = -1, id = -1;
    const bool selfIssued = TCert_SelfIssued(cert) != 0;
    all |= TCertBaseView_FindIssuer(view, cert, trust, check->fTime, &s, &id);
    TCertList_EndDecode(list, cert);
    if (selfIssued || s < 0)
        return all;
    TCertStoreItem item{};
    if (TCertBaseView_GetItem(view, s, id, &item) != TOVA_E_OK)
        return all | TOVA_CERT_STATUS_DATABASE;
    const int32_t index = TCertList_AddDER(list, item.fData, item.fDataLen, uint32_t(item.fKind));
    TCertBaseView_ReleaseItem(view, s, id, &item);
    if (index < 0)
        return all | TOVA_CERT_STATUS_NOMEM;
    TCert* root = nullptr;
    uint32_t status = TCertList_BeginDecode(list, index, &root);
    if (status == 0) {
        TCertCheck c = *check;
        c.fKind = TCertList_Type(list);
        status = TCert_CheckSignature(root, root, c.fMask) | TCert_Check(root, index, &c);
        TCertList_EndDecode(list, root);
    }
    TCertList_SetResult(list, index, status);
    return all | status;
}

uint32_t TCertBaseView_CheckRevocation(TCertBaseView* view, const TCert* cert, uint32_t flags, TTimeStamp* out_revoked)
{
    const TX509CRL key{{}, {}, {}, 0, 0, TBERSpan{cert->fIssuer.fLength, cert->fIssuer.fData}, {}, {}, {}};
    const TCertFindInfo find{1u << TOVA_CERT_KIND_CRL, TOVA_CERTFIND_CRL_ISSUER, {&key}, 0};
    int32_t s = -1, id = -1;
    TCertStoreItem item{};
    uint32_t status = GetFirst(view, &find, TOVA_CERT_STATUS_NO_CRL, &s, &id, &item);
    if (status != 0)
        return status;
    status = TOVA_CERT_STATUS_NO_CRL;
    if (item.fFlags & flags)
        status = TCertCRL_FindSerial(item.fData, uint32_t(item.fDataLen), cert->fSerial, cert->fSerialLen, out_revoked);
    TCertBaseView_ReleaseItem(view, s, id, &item);
    return status;
}

}  // namespace tova2
