// The certificate database: a front over three stores (built-in roots,
// certificates added while the kernel runs, the host's own), each a record
// of ten procedures. Items are DER texts with the offsets lookups need.
#pragma once

#include "tova/libssl/cert/tova_cert.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

// The values 0 to 2 number the stores, and TOVA_CERT_STORES sizes the arrays in TCertBase and
// TCertBaseView. A new store type has to take the next number and raise that count, or its slot
// falls outside both arrays. NONE is negative, so it can't be mistaken for a slot.
enum : int32_t {
    TOVA_CERT_STORE_TYPE_NONE = -1,
    TOVA_CERT_STORE_TYPE_ROM = 0,
    TOVA_CERT_STORE_TYPE_RAM = 1,
    TOVA_CERT_STORE_TYPE_EXT = 2,
    TOVA_CERT_STORES = 3,
};
enum : int32_t {
    TOVA_CERT_KIND_ROOT = 0,
    TOVA_CERT_KIND_CA = 1,
    TOVA_CERT_KIND_OTHER = 2,
    TOVA_CERT_KIND_CLIENT = 3,
    TOVA_CERT_KIND_CRL = 4,
};
// These are bits to be OR-ed together, unlike the kinds above, which are plain numbers. The
// built-in roots are imported with SERVER | OTHER | 4, which makes 7; the bit 4 has no name here,
// so don't treat it as free.
enum : uint32_t {
    TOVA_CERT_TRUST_SERVER = 0x1,
    TOVA_CERT_TRUST_OTHER = 0x2,
    TOVA_CERT_FLAG_PRIVATE_KEY = 0x8,
};
// Negative, so that a caller can tell failure from success with a single test against zero.
enum : int32_t {
    TOVA_CERTDB_E_FULL = -11,
    TOVA_CERTDB_E_PRESENT = -12,
    TOVA_CERTDB_E_DECODE = -13,
};
// Bits as well: a view that reads and writes opens with 1 | 2 = 3.
enum : uint32_t {
    TOVA_CERTDB_ACCESS_READ = 1,
    TOVA_CERTDB_ACCESS_WRITE = 2,
};
// Update field mask.
enum : uint32_t {
    TOVA_CERTDB_FIELD_FLAGS = 1,
    TOVA_CERTDB_FIELD_KIND = 2,
    TOVA_CERTDB_FIELD_LABEL = 4,
    TOVA_CERTDB_FIELD_DATA = 8,
    TOVA_CERTDB_FIELD_KEY = 16,
    // The sum of the five bits above: 1 + 2 + 4 + 8 + 16 = 31. A sixth field would take 32 and
    // raise this to 63.
    TOVA_CERTDB_FIELD_ALL = 31,
};

// The lookup fields are kept as an offset and a length, not as pointers, so they stay right when
// the DER text they count into is copied elsewhere.
struct TCertStoreItem {
    uint32_t fFlags;
    int32_t fKind;
    int32_t fStoreType;
    const char* fLabel;
    // The label carries its own length here, whereas TCertImportInfo hands it over NUL-ended.
    int32_t fLabelLen;
    const uint8_t* fData;
    int32_t fDataLen;
    int32_t fSerialNumberOfs, fSerialNumberLen;
    int32_t fIssuerOfs, fIssuerLen;
    int32_t fSubjectOfs, fSubjectLen;
    const uint8_t* fPrivateKey;
    int32_t fPrivateKeyLen;
};

// What a caller supplies to import a certificate: the DER text without any offsets. The importer
// of the built-in roots fills this record by position, so the order of the fields matters to it.
struct TCertImportInfo {
    int32_t fStoreType;
    int32_t fKind;
    uint32_t fFlags;
    const char* fLabel;  // NUL-ended, or none
    const uint8_t* fDERCert;
    int32_t fDERCertLen;
    const uint8_t* fPrivateKey;
    int32_t fPrivateKeyLen;
};

enum : int32_t {
    TOVA_CERTFIND_ANY = 0,
    TOVA_CERTFIND_LABEL = 1,
    TOVA_CERTFIND_ISSUER = 2,
    TOVA_CERTFIND_SUBJECT = 3,
    TOVA_CERTFIND_ISSUER_SERIAL = 4,
    TOVA_CERTFIND_CRL_ISSUER = 5,
    TOVA_CERTFIND_DER = 6,
    TOVA_CERTFIND_DER2 = 7,
};
struct TCertFindDN {
    int32_t fLength;
    const uint8_t* fData;
};
// The union carries no tag of its own. fKeyType has to be set together with the matching member of
// fKey, or the search reads one kind of pointer as another.
struct TCertFindInfo {
    uint32_t fKindMask;
    int32_t fKeyType;
    union {
        const void* uData;
        const char* uLabel;
        const TCertFindDN* uDN;
        const TX509Cert* uCert;
        const TX509CRL* uCRL;
        const uint8_t* uBytes;
    } fKey;
    int32_t fKeyLen;
};

struct TCertStore;
// A table of functions that take the store explicitly. fOpen yields the descriptor that the other
// calls need and fClose ends it; fBeginFind and fEndFind enclose the fFindNext calls, and fGet
// pairs with fRelease.
struct TCertStoreProcs {
    int32_t (*fOpen)(TCertStore* store, uint32_t mode, void** out_desc);
    void (*fClose)(TCertStore* store, void* desc);
    int32_t (*fAdd)(TCertStore* store, void* desc, const TCertStoreItem* item, int32_t* out_id);
    int32_t (*fDelete)(TCertStore* store, void* desc, int32_t id);
    int32_t (*fBeginFind)(TCertStore* store, void* desc, intptr_t* out_iterator);
    // The iterator goes in by pointer so that a step can advance it; fEndFind takes it by value.
    int32_t (*fFindNext)(TCertStore* store, void* desc, intptr_t* iterator, const TCertFindInfo* info,
                         int32_t* out_id);
    void (*fEndFind)(TCertStore* store, void* desc, intptr_t iterator);
    int32_t (*fGet)(TCertStore* store, void* desc, int32_t id, TCertStoreItem* out_item);
    void (*fRelease)(TCertStore* store, void* desc, int32_t id, TCertStoreItem* item);
    int32_t (*fUpdate)(TCertStore* store, void* desc, int32_t id, const TCertStoreItem* item, uint32_t mask);
};
// Every store begins with its procedures.
struct TCertStore {
    TCertStoreProcs fProcs;
};

// One node for each opening of a store, chained from the store's fHeadDesc and holding the mode of
// that opening.
struct TCertStoreDesc {
    TCertStoreDesc* fNext;
    uint32_t fMode;
};
// The built-in store and the memory store share this record.
struct TRomCertStore {
    // Has to stay the first member: a TCertStore pointer is then also the address of the whole
    // record, and the procedures can cast it back.
    TCertStore fStore;
    tova_handle fTable;
    int32_t fMaxItems;
    int32_t fCurrentItems;
    TCertStoreDesc* fHeadDesc;
};
// The same fields in the same order as TRomCertStore; a change to one belongs in the other too.
struct TRamCertStore {
    TCertStore fStore;
    tova_handle fTable;
    int32_t fMaxItems;
    int32_t fCurrentItems;
    TCertStoreDesc* fHeadDesc;
};
enum : uint32_t { TOVA_MEMCERTSTORE_FLAG_USED = 1 };

tova_bool TRomCertStore_Initialize(TRomCertStore* store, int32_t slots);
void TRomCertStore_Tidy(TRomCertStore* store);
tova_bool TRamCertStore_Initialize(TRamCertStore* store, int32_t slots);
void TRamCertStore_Tidy(TRamCertStore* store);

struct TCertBase {
    TCertStore* fStores[TOVA_CERT_STORES];
};
enum : uint32_t { TOVA_CERTDBM_FLAG_OPENED = 1 };
// One user's opening of the database: a descriptor per store, in the same slots as fStores of the
// base.
struct TCertBaseView {
    uint32_t fFlag;
    TCertBase* fBase;
    void* fDesc[TOVA_CERT_STORES];
};

void TCertBase_Initialize(TCertBase* base);
int32_t TCertBase_RegisterStore(TCertBase* base, int32_t index, TCertStore* store);
void TCertBaseView_Initialize(TCertBaseView* view, TCertBase* base);
void TCertBaseView_Tidy(TCertBaseView* view);
int32_t TCertBaseView_Open(TCertBaseView* view, uint32_t mode);
void TCertBaseView_Close(TCertBaseView* view);
int32_t TCertBaseView_Import(TCertBaseView* view, const TCertImportInfo* info, tova_bool replace, int32_t* out_id,
                             int32_t* out_store_type, int32_t* out_existing_id);
int32_t TCertBaseView_Find(TCertBaseView* view, const TCertFindInfo* info, int32_t* out_store_type,
                           int32_t* out_id);
// An id has meaning within one store, so an item is named by store type and id together. What this
// hands out goes back through TCertBaseView_ReleaseItem with the same pair.
int32_t TCertBaseView_GetItem(TCertBaseView* view, int32_t store_type, int32_t id, TCertStoreItem* out_item);
void TCertBaseView_ReleaseItem(TCertBaseView* view, int32_t store_type, int32_t id, TCertStoreItem* item);
int32_t TCertBaseView_DeleteItem(TCertBaseView* view, int32_t store_type, int32_t id);
int32_t TCertBaseView_SetItemFlags(TCertBaseView* view, int32_t store_type, int32_t id, uint32_t bits,
                                   tova_bool set);
int32_t TCertBaseView_MakeList(TCertBaseView* view, uint32_t kind_mask, tova_bool by_reference,
                               TCertList** out_list);
int32_t TCertBaseView_MakeChain(TCertBaseView* view, int32_t list_type, uint32_t trust, int32_t store_type,
                                int32_t id, tova_bool by_reference, TCertList** out_list);
int32_t TCertBaseView_MakeClientCertList(TCertBaseView* view, TClientCertList** out_list);
// Status bits; the issuer's store type and id when one was found.
uint32_t TCertBaseView_FindIssuer(TCertBaseView* view, const TCert* cert, uint32_t trust, const TTimeStamp* time,
                                  int32_t* out_store_type, int32_t* out_id);
uint32_t TCertBaseView_CompleteChain(TCertBaseView* view, TCertList* list, const TCertCheck* check);
uint32_t TCertBaseView_CheckRevocation(TCertBaseView* view, const TCert* cert, uint32_t flags,
                                       TTimeStamp* out_revoked);
tova_bool TCertFindInfo_MatchByItem(const TCertFindInfo* info, const TCertStoreItem* item);

}  // namespace tova2
