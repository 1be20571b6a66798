// The operator mail package: the record a host embeds, the classes of the
// mail framework it registers, the one session all mail traffic goes
// through, and the settings of the HTTP stream class mail traffic uses.
#pragma once

#include "package/brek2/package/mail/tova_brek_session.h"
#include "package/brek2/package/mail/tova_netstream.h"
#include "package/brek2/package/mail/tova_protocol.h"

namespace tova2 {

namespace http {
struct HTTPStream;
}

struct TBREKMailPackage {
    TMailClass fMailClass;
    TSessionClass fSessionClass;
    TProtocolClass fProtocolClass;
    TNetStreamClass fNetStreamClass;
    TSession fSession;  // owned
    TBREKMailSessionPackage fLink;  // what the session reads of the package
};

// 1 set up; 0 with the record zero-filled again.
tova_bool TBREKMailPackage_Initialize(TBREKMailPackage* package);
void TBREKMailPackage_Finalize(TBREKMailPackage* package);
// The class the net streams make their HTTP streams from (not owned).
void TBREKMailPackage_SetHTTPStreamClass(TBREKMailPackage* package, http::HTTPStream* http_class);
[[nodiscard]] tova_handle TBREKMailPackage_NewMail(TBREKMailPackage* package);
// 0; -1 when the package has no session.
int32_t TBREKMailPackage_SetStateProc(TBREKMailPackage* package, TBREKMailStatusProc proc, void* data);
int32_t TBREKMailPackage_SetPartProc(TBREKMailPackage* package, TBREKMailPartProc proc, void* data);
// Initialises the host's class record with the mail traffic's settings:
// 0; -1 without a record or when it cannot be initialised.
int32_t TBREKMailPackage_SetupHTTPStreamClass(http::HTTPStream* http_class);

}  // namespace tova2
