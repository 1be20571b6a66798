// The mail package's server record.
#include "package/brek2/package/mail/tova_session.h"

namespace tova2 {

tova_bool TMailServer_SetHostName(TMailServer* server, const char* bytes, int32_t length)
{
    TFixedString name = tova_handle_nil;
    if (bytes) {
        name = FixedString_NewSS(bytes, length);
        if (!name)
            return tova_false;
    }
    if (server->fHostName)
        TFixedString_Delete(server->fHostName);
    server->fHostName = name;
    return tova_true;
}

void TMailServer_Finalize(TMailServer* server)
{
    if (server->fHostName)
        TFixedString_Delete(server->fHostName);
    *server = TMailServer{};
}

}  // namespace tova2
