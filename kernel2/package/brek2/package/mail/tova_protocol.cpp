// The generic protocol: its response record, streams and state word.
#include "package/brek2/package/mail/tova_protocol.h"

namespace tova2 {

using ProtocolLock = TMailLock<TProtocolRecord>;

// Unlike a net stream class, a protocol class may come without an initialiser.
TProtocol TProtocol_New(const TProtocolClass* cls)
{
    if (!cls)
        return tova_handle_nil;
    const int32_t size = cls->fProcs.fInstanceSize > int32_t(sizeof(TProtocolRecord)) ? cls->fProcs.fInstanceSize
                                                                                       : int32_t(sizeof(TProtocolRecord));
    // Zeroed memory gives state 0, nil streams and an empty server, so only the class and the
    // response need setting below.
    const TProtocol protocol = tova_std_handle_zeroalloc(size);
    if (!protocol)
        return tova_handle_nil;
    const TString text = String_NewSS(nullptr, 0);
    if (!text) {
        tova_std_handle_free(protocol);
        return tova_handle_nil;
    }
    {
        // The lock ends with this block because the initialiser receives the handle, not the
        // record, and takes its own lock.
        ProtocolLock r(protocol);
        r->fClass = cls;
        r->fResponse = TMailResponse{0, text};
    }
    // The text is freed through the local handle, so a refusing initialiser must leave
    // fResponse.fText in place. fFinalize is not run on this path.
    if (cls->fProcs.fInitialize && !cls->fProcs.fInitialize(protocol)) {
        tova_std_vhandle_free(text);
        tova_std_handle_free(protocol);
        return tova_handle_nil;
    }
    return protocol;
}

void TProtocol_Delete(TProtocol protocol)
{
    if (!protocol)
        return;
    // The class pointer is copied out and the temporary lock ends with the statement, so fFinalize
    // runs on an unlocked handle with the record still whole. The net stream and the streams are
    // not freed, as the protocol does not own them.
    const TProtocolClass* cls = ProtocolLock(protocol)->fClass;
    if (cls->fProcs.fFinalize)
        cls->fProcs.fFinalize(protocol);
    {
        ProtocolLock r(protocol);
        TMailServer_Finalize(&r->fServer);
        if (r->fResponse.fText)
            tova_std_vhandle_free(r->fResponse.fText);
        r->fResponse = TMailResponse{};
    }
    tova_std_handle_free(protocol);
}

void TProtocol_SetNetStream(TProtocol protocol, tova_handle net_stream) { ProtocolLock(protocol)->fNetStream = net_stream; }

// The stream set before is not deleted, here or in the two setters below.
int32_t TProtocol_SetStream(TProtocol protocol, THStream stream)
{
    ProtocolLock(protocol)->fStream = stream;
    return TOVA_E_OK;
}

int32_t TProtocol_SetWriteStream(TProtocol protocol, THStream stream)
{
    ProtocolLock(protocol)->fWriteStream = stream;
    return TOVA_E_OK;
}

int32_t TProtocol_SetReadStream(TProtocol protocol, THStream stream)
{
    ProtocolLock(protocol)->fReadStream = stream;
    return TOVA_E_OK;
}

int32_t TProtocol_Start(TProtocol protocol, int32_t operation)
{
    if (operation < TOVA_PROTOCOL_OP_NONE || operation > TOVA_PROTOCOL_OP_RECEIVE)
        return TOVA_E_INVAL;
    ProtocolLock r(protocol);
    // A cancelled exchange still counts as running until its DONE bit is set.
    if (r->fState != 0 && !(r->fState & TOVA_PROTOCOL_DONE))
        return TOVA_E_WOULDBLOCK;
    r->fOperation = operation;
    // The whole word is replaced, which also clears a failure bit left by the last exchange.
    // RECEIVE gives 2 * 256 + 1 = 0x201.
    r->fState = operation * 256 + TOVA_PROTOCOL_STARTED;
    return TOVA_E_OK;
}

// Only leaves a request in the state word, for the class's progress to act on. An idle protocol,
// or one already cancelling or ended, is left as it is, so a second call changes nothing.
void TProtocol_Cancel(TProtocol protocol)
{
    ProtocolLock r(protocol);
    const int32_t phase = r->fState & TOVA_PROTOCOL_PHASE;
    // Only the phase byte changes; operation and failure bit stay. A running receive, 0x202,
    // becomes 0x210.
    if (r->fState != 0 && !(phase & (TOVA_PROTOCOL_CANCEL | TOVA_PROTOCOL_CANCELLING | TOVA_PROTOCOL_ENDED)))
        r->fState = (r->fState & ~TOVA_PROTOCOL_PHASE) | TOVA_PROTOCOL_CANCEL;
}

int32_t TProtocol_State(TProtocol protocol) { return ProtocolLock(protocol)->fState; }
int32_t TProtocol_StatusCode(TProtocol protocol) { return ProtocolLock(protocol)->fResponse.fStatusCode; }

int32_t TProtocol_Progress(TProtocol protocol, int32_t* out_wait)
{
    // The class is read under a short lock, and fProgress is then called with the handle unlocked.
    // A nil protocol is answered with TOVA_E_GENERIC.
    const TProtocolClass* cls = protocol ? ProtocolLock(protocol)->fClass : nullptr;
    if (!cls || !cls->fProcs.fProgress)
        return TOVA_E_GENERIC;
    int32_t wait = TOVA_MAIL_WAIT_EVENT;
    const int32_t result = cls->fProcs.fProgress(protocol, &wait);
    if (out_wait)
        *out_wait = wait;
    return result;
}

}  // namespace tova2
