// The BREK05-1st build's SSL library: the master's connections over this
// build's certificate tree database (a ROM store of 16 slots and a memory
// store of 32), its session cache and its time-outs.
#pragma once

#include "generations/brek05-1st/ssl/cert_tree_db.h"
#include "generations/brek05-1st/ssl/ssl_session_cache.h"

namespace tova2::brek051 {

// What the library holds of this build, freed by SSL_Finalize.
struct TSSLBrek051 {
    TRomCertStore fRom;
    TMemCertStore fMem;
    TCertTreeDB fDB;
    TCertList* fBrowserList;  // handed out by SSL_OpenCertDB, made once
    TSSLSessionCache fCache;
};

// Sets an initialised library up with this build's database, cache and
// time-outs: false (the library left as it was) without memory.
tova_bool SSL_SetUpBrek051(TSSLLibrary* library);
// The database a library set up so works over, or none.
TCertTreeDB* SSL_Brek051CertDB(TSSLLibrary* library);

}  // namespace tova2::brek051
