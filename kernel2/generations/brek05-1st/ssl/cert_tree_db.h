// The BREK05-1st build's certificate database: every certificate is an
// entry in one of six category lists and, at the same time, under the entry
// of its issuer, so that a chain is walked upwards and what an authority
// issued downwards. The bytes live in two registered stores: one that keeps
// the caller's pointers (certificates built into the kernel) and one that
// keeps copies. Certificate lists of this build refer to its entries.
#pragma once

#include "tova/libssl/cert/tova_cert.h"
#include "tova/libssl/cert/tova_cert_db.h"
#include "tova/libtova/tova_base.h"

namespace tova2::brek051 {

// ---- Results ----------------------------------------------------------------------------
enum : int32_t {
    TOVA_CERTTREE_E_NOMEM = -104,
    TOVA_CERTTREE_E_BORROWED = -105,
    TOVA_CERTTREE_E_FULL = -110,
    TOVA_CERTTREE_E_PRESENT = -113,
    TOVA_CERTTREE_E_NOT_OPEN = -114,
    TOVA_CERTTREE_E_DECODE = -115,
};
// Results of a store's add procedure.
enum : int32_t { TOVA_CERTSTORE_E_FULL = -2, TOVA_CERTSTORE_E_NOMEM = -3 };

enum : int32_t {
    TOVA_CERTTREE_CATEGORY_ROOT = 0,
    TOVA_CERTTREE_CATEGORY_CA = 1,
    TOVA_CERTTREE_CATEGORY_CLIENT = 3,
    TOVA_CERTTREE_CATEGORY_PLACEHOLDER = 5,
    TOVA_CERTTREE_CATEGORIES = 6,
    TOVA_CERTTREE_STORES = 2,
    TOVA_CERTTREE_SLOT_ROM = 0,
    TOVA_CERTTREE_SLOT_MEMORY = 1,
    TOVA_ROMCERTSTORE_SLOTS = 16,
    TOVA_MEMCERTSTORE_SLOTS = 32,
};
enum : uint32_t { TOVA_CERTTREE_FLAG_PRIVATE_KEY = 0x8 };

// What a store read fills and an add takes; the name ranges lie inside the DER.
struct TCertStoreItem {
    const char* fLabel;  // NUL-ended, or none
    const uint8_t* fDER;
    int32_t fDERLen;
    const uint8_t* fIssuer;
    int32_t fIssuerLen;
    const uint8_t* fSubject;
    int32_t fSubjectLen;
    const uint8_t* fKey;
    int32_t fKeyLen;
    // Filled by TCertTreeDB_ReadEntry.
    uint32_t fFlags;
    int32_t fCategory;
    int32_t fSlot;
};

struct TCertStore;
struct TCertStoreProcs {
    int32_t (*fRead)(TCertStore* store, int32_t id, TCertStoreItem* out_item);
    void (*fRelease)(TCertStore* store, int32_t id);
    // 0 with the new id, TOVA_CERTSTORE_E_FULL or TOVA_CERTSTORE_E_NOMEM.
    int32_t (*fAdd)(TCertStore* store, const TCertStoreItem* item, int32_t* out_id);
    void (*fRemove)(TCertStore* store, int32_t id);
    // 0 when the store keeps no labels.
    int32_t (*fSetLabel)(TCertStore* store, int32_t id, const char* label);
};
struct TCertStore {
    const TCertStoreProcs* fProcs;
};

// Both stores are a fixed row of slots; the ROM store's hold the caller's
// pointers, the memory store's own copies.
struct TMemCertSlot {
    tova_bool fUsed;
    tova_handle fLabel, fDER, fKey;  // the memory store's copies
    int32_t fDERLen, fKeyLen;
    int32_t fIssuerOfs, fIssuerLen, fSubjectOfs, fSubjectLen;  // -1: none
    TCertStoreItem fItem;  // the ROM store's pointers
};
struct TRomCertStore {
    TCertStore fStore;
    TMemCertSlot* fSlots;
    int32_t fCapacity;
};
struct TMemCertStore {
    TCertStore fStore;
    TMemCertSlot* fSlots;
    int32_t fCapacity;
};
tova_bool TRomCertStore_Initialize(TRomCertStore* store, int32_t capacity);
void TRomCertStore_Finalize(TRomCertStore* store);
tova_bool TMemCertStore_Initialize(TMemCertStore* store, int32_t capacity);
void TMemCertStore_Finalize(TMemCertStore* store);

// ---- The database --------------------------------------------------------------------------
struct TCertTreeEntry {
    TCertTreeEntry* fListPrev;  // category list
    TCertTreeEntry* fListNext;
    TCertTreeEntry* fIssuer;  // the issuer's entry, the top entry or a placeholder
    TCertTreeEntry* fFirstChild;
    TCertTreeEntry* fPrevSibling;
    TCertTreeEntry* fNextSibling;
    int32_t fCategory;  // 0 to 5; -1 the top entry
    int32_t fBorrow;
    int32_t fSlot;
    int32_t fItemId;  // a placeholder: its first child's item, whose issuer name it stands for
    int32_t fDepth;
    uint32_t fFlags;
};

struct TCertTreeCategory {
    int32_t fCount;
    TCertTreeEntry* fFirst;
};

struct TCertTreeMutex {
    void (*fLock)(void* value);
    void (*fUnlock)(void* value);
    void* fValue;
};

struct TCertTreeDB {
    int32_t fUses;
    int32_t fExclusive;
    TCertStore* fStores[TOVA_CERTTREE_STORES];
    TCertTreeEntry* fTop;
    TCertTreeCategory fCategories[TOVA_CERTTREE_CATEGORIES];
    TCertTreeMutex fMutex;  // fLock nil: none
};

enum : int32_t {
    TOVA_CERTTREE_FIND_LABEL = 0,
    TOVA_CERTTREE_FIND_ISSUER = 1,
    TOVA_CERTTREE_FIND_SUBJECT = 2,
    TOVA_CERTTREE_FIND_CERT = 3,
    TOVA_CERTTREE_FIND_CRL_ISSUER = 4,
    TOVA_CERTTREE_FIND_DER = 5,
    TOVA_CERTTREE_FIND_DER2 = 6,
};
// Kind 3 takes a decoded certificate as its key; the others bytes and a length.
struct TCertTreeFind {
    uint32_t fCategoryMask;
    int32_t fKind;
    const void* fKey;
    int32_t fKeyLen;
};

tova_bool TCertTreeDB_Initialize(TCertTreeDB* db);
void TCertTreeDB_Finalize(TCertTreeDB* db);
void TCertTreeDB_SetStore(TCertTreeDB* db, int32_t slot, TCertStore* store);
void TCertTreeDB_SetMutex(TCertTreeDB* db, const TCertTreeMutex* mutex);
tova_bool TCertTreeDB_BeginUse(TCertTreeDB* db, tova_bool exclusive);
void TCertTreeDB_EndUse(TCertTreeDB* db);
// 0 with the item; the entry stays borrowed until it is released.
int32_t TCertTreeDB_ReadEntry(TCertTreeDB* db, TCertTreeEntry* entry, TCertStoreItem* out_item);
void TCertTreeDB_ReleaseEntry(TCertTreeDB* db, TCertTreeEntry* entry);
TCertTreeEntry* TCertTreeDB_Find(TCertTreeDB* db, const TCertTreeFind* find);
int32_t TCertTreeDB_AddCert(TCertTreeDB* db, const char* label, const uint8_t* der, int32_t length,
                            const uint8_t* key, int32_t key_length, int32_t category, uint32_t flags, int32_t slot,
                            tova_bool replace, TCertTreeEntry** out_entry);
int32_t TCertTreeDB_Remove(TCertTreeDB* db, TCertTreeEntry* entry);
int32_t TCertTreeDB_Count(TCertTreeDB* db, int32_t category);
TCertList* TCertTreeDB_MakeBrowserList(TCertTreeDB* db, uint32_t category_mask);
TCertList* TCertTreeDB_MakeChainList(TCertTreeDB* db, TCertTreeEntry* entry, uint32_t flags);
TClientCertList* TCertTreeDB_MakeClientCertList(TCertTreeDB* db);

// The received server chain verified for the check and completed with its
// root from category 0 (a copy of its DER appended, carrying the root's own
// check bits): the chain's result bits, 0x4000000 when no root is known.
// The last certificate must have been signed by the root found for its
// issuer's name.
uint32_t TCertTreeDB_CompleteChain(TCertTreeDB* db, TCertList* chain, const TCertCheck* check);

// ---- Certificate lists over the database ------------------------------------------------
// Lists made here decode, and a browser list imports, through the master's
// TCertList_BeginDecode, TCertList_EndDecode and TCertList_ImportCert: a
// database item is read (borrowed) from the database while decoded; an
// import goes through TCertTreeDB_AddCert (the info's store type is the
// store slot, its kind the category) and answers the item's index, or -1
// (failure), -2 (no room in the list), -4 (already there), -5 (does not
// decode), -6 (store full); TCertList_Remove takes an item's entry out of
// the database (1, or 0 while it is read or not opened for editing).
inline constexpr uint32_t TOVA_CERTLIST_FLAG_NOT_TRUSTED = 0x10000000;
// The packed form in a new handle: 0, -6 without memory or -1.
int32_t TCertList_Pack(TCertList* list, tova_handle* out_packed, int32_t* out_length);
// Fills an empty list: the bytes read, or -1.
int32_t TCertList_Unpack(TCertList* list, const uint8_t* data, int32_t length);

}  // namespace tova2::brek051
