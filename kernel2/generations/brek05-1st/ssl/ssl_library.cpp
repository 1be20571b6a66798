// The BREK05-1st build's SSL library set-up and its certificate database procedures.
#include "generations/brek05-1st/ssl/ssl_library.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2::brek051 {
namespace {

// Sets an SSL library up over one heap block that holds two certificate stores, the tree database
// over them, its browser list and the session cache. The library keeps the block as an untyped
// pointer, which the procedures in the table cast back before they work on it. A key found for a
// client chain keeps its entry borrowed until ReleaseKey gets the hold back. Set-up writes to the
// library last, after the steps that can fail.
TSSLBrek051* Own(void* db) { return static_cast<TSSLBrek051*>(db); }

tova_bool BeginUse(void* db, tova_bool exclusive) { return TCertTreeDB_BeginUse(&Own(db)->fDB, exclusive); }
void EndUse(void* db) { TCertTreeDB_EndUse(&Own(db)->fDB); }
TCertList* EditList(void* db) { return Own(db)->fBrowserList; }
uint32_t CompleteChain(void* db, TCertList* chain, const TCertCheck* check)
{
    return TCertTreeDB_CompleteChain(&Own(db)->fDB, chain, check);
}
TClientCertList* MakeClientCertList(void* db) { return TCertTreeDB_MakeClientCertList(&Own(db)->fDB); }

// The database entry behind entry 0 of a client chain (the chains offered
// to choose from are the database's).
TCertTreeEntry* ClientEntry(TCertTreeDB* db, TCertList* chain)
{
    TCertListItem item;
    // fData is an entry's address only for a database item in a list made over this same database,
    // so all these tests must pass before the cast.
    if (!TCertList_GetItem(chain, 0, &item) || (item.fFlag & TOVA_CERTLIST_FLAG_REMOVED) ||
        !(item.fFlag & TOVA_CERTLIST_FLAG_DATABASE) || chain->fTreeDB != db)
        return nullptr;
    return reinterpret_cast<TCertTreeEntry*>(item.fData);
}

tova_bool FindKey(void* db, TCertList* chain, const uint8_t** out_key, int32_t* out_length, tova_bool* out_local,
                  void** out_hold)
{
    TCertTreeDB* tree = &Own(db)->fDB;
    TCertTreeEntry* entry = ClientEntry(tree, chain);
    TCertStoreItem item;
    if (!entry || TCertTreeDB_ReadEntry(tree, entry, &item) != 0)
        return tova_false;
    *out_key = item.fKey;
    *out_length = item.fKeyLen;
    *out_local = (item.fFlags & TOVA_CERTTREE_FLAG_PRIVATE_KEY) ? tova_true : tova_false;
    *out_hold = entry;
    // The entry is still borrowed here, so the caller must hand *out_hold to ReleaseKey when done
    // with the key. On false no output was written.
    return tova_true;
}

void ReleaseKey(void* db, void* hold) { TCertTreeDB_ReleaseEntry(&Own(db)->fDB, static_cast<TCertTreeEntry*>(hold)); }

void Finalize(void* db)
{
    TSSLBrek051* own = Own(db);
    // What refers goes before what it refers to: list, database, stores, then the block. The
    // session cache lies in the block too, so it must be finalized before this runs.
    TCertList_Delete(own->fBrowserList);
    TCertTreeDB_Finalize(&own->fDB);
    TMemCertStore_Finalize(&own->fMem);
    TRomCertStore_Finalize(&own->fRom);
    tova_std_memory_free(own);
}

const TSSLCertDBProcs kCertDBProcs = {BeginUse,           EndUse,  EditList,   CompleteChain,
                                      MakeClientCertList, FindKey, ReleaseKey, Finalize};

// Certificates of every category but the placeholders.
constexpr uint32_t kListed = 0x1F;

}  // namespace

tova_bool SSL_SetUpBrek051(TSSLLibrary* library)
{
    auto* own = static_cast<TSSLBrek051*>(tova_std_memory_zeroalloc(int32_t(sizeof(TSSLBrek051))));
    if (!own)
        return tova_false;
    const bool rom = own && TRomCertStore_Initialize(&own->fRom, TOVA_ROMCERTSTORE_SLOTS);
    const bool mem = rom && TMemCertStore_Initialize(&own->fMem, TOVA_MEMCERTSTORE_SLOTS);
    const bool db = mem && TCertTreeDB_Initialize(&own->fDB);
    if (db) {
        TCertTreeDB_SetStore(&own->fDB, TOVA_CERTTREE_SLOT_ROM, &own->fRom.fStore);
        TCertTreeDB_SetStore(&own->fDB, TOVA_CERTTREE_SLOT_MEMORY, &own->fMem.fStore);
        own->fBrowserList = TCertTreeDB_MakeBrowserList(&own->fDB, kListed);
    }
    // The block starts zeroed, so a null list stands for a failure at any step above; the three
    // flags tell which parts were built and need undoing.
    if (!own->fBrowserList) {
        if (db)
            TCertTreeDB_Finalize(&own->fDB);
        if (mem)
            TMemCertStore_Finalize(&own->fMem);
        if (rom)
            TRomCertStore_Finalize(&own->fRom);
        tova_std_memory_free(own);
        return tova_false;
    }
    SSL_UseSessionCache(library, &own->fCache);
    library->fOwnCertDBProcs = &kCertDBProcs;
    library->fOwnCertDB = own;
    return tova_true;
}

TCertTreeDB* SSL_Brek051CertDB(TSSLLibrary* library)
{
    // The table's address tells what fOwnCertDB points to; with another table the cast would be
    // wrong.
    return library->fOwnCertDBProcs == &kCertDBProcs ? &Own(library->fOwnCertDB)->fDB : nullptr;
}

}  // namespace tova2::brek051
