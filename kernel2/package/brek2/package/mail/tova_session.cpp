// The mail package's server record and sessions.
#include "package/brek2/package/mail/tova_session.h"

#include "package/brek2/package/mail/tova_netstream.h"
#include "package/brek2/package/mail/tova_protocol.h"

namespace tova2 {

// The new name is made before the old one is deleted, so a failed allocation leaves the server
// unchanged. The port is not touched.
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

// Resetting the record makes a second call harmless, since there is no name left to delete.
void TMailServer_Finalize(TMailServer* server)
{
    if (server->fHostName)
        TFixedString_Delete(server->fHostName);
    *server = TMailServer{};
}

}  // namespace tova2

// ---- Sessions ---------------------------------------------------------------------------

namespace tova2 {

using SessionLock = TMailLock<TSessionRecord>;

tova_bool TSessionClass_Initialize(TSessionClass* cls)
{
    if (!MIMEData_Initialize(&cls->fArena))
        return tova_false;
    // The root holds no session; it is the parent under which TSession_New lists the session
    // nodes.
    cls->fRoot = TTree_AddZeroNode(&cls->fArena.fTree, 1);
    if (!cls->fRoot) {
        MIMEData_Finalize(&cls->fArena);
        return tova_false;
    }
    TTree_SetRoot(&cls->fArena.fTree, cls->fRoot);
    return tova_true;
}

// The sessions are not deleted here, only the tree that lists them. Each session points to its
// class, and TSession_Delete reads that class, so the sessions have to go first.
void TSessionClass_Finalize(TSessionClass* cls)
{
    if (cls->fRoot)
        TTree_Remove(&cls->fArena.fTree, cls->fRoot);
    // With no root, TSession_New refuses the class from here on.
    cls->fRoot = tova_pix_nil;
    MIMEData_Finalize(&cls->fArena);
}

TSession TSession_New(TSessionClass* cls)
{
    if (!cls || !cls->fRoot)
        return tova_handle_nil;
    const int32_t size = cls->fProcs.fInstanceSize > int32_t(sizeof(TSessionRecord)) ? cls->fProcs.fInstanceSize
                                                                                     : int32_t(sizeof(TSessionRecord));
    const TSession session = tova_std_handle_zeroalloc(size);
    if (!session)
        return tova_handle_nil;
    TTree* tree = &cls->fArena.fTree;
    const tova_pix node = TTree_AddZeroNode(tree, int32_t(sizeof(tova_handle)));
    if (!node) {
        tova_std_handle_free(session);
        return tova_handle_nil;
    }
    // The node's item is the session's handle itself, not its record, because the record may move
    // while unlocked.
    __builtin_memcpy(TTree_LockItem(tree, node), &session, sizeof session);
    TTree_UnlockItem(tree, node);
    TTree_ChainChildBefore(tree, cls->fRoot, tova_pix_nil, node);
    SessionLock(session)->fClass = cls;
    const tova_handle protocol = cls->fProtocolClass ? TProtocol_New(cls->fProtocolClass) : tova_handle_nil;
    const tova_handle net = cls->fNetStreamClass ? TNetStream_New(cls->fNetStreamClass) : tova_handle_nil;
    {
        // Both handles are stored even if one is nil, so that TSession_Delete below can release
        // the one that was made.
        SessionLock r(session);
        r->fProtocol = protocol;
        r->fNetStream = net;
        r->fOperation = 0;
    }
    // No observer can be set yet, so this notifies nobody.
    TSession_SetState(session, 0);
    const bool linked = (!cls->fProtocolClass || protocol) && (!cls->fNetStreamClass || net);
    // A session class must have an initialiser. On this path TSession_Delete calls fFinalize
    // although fInitialize may not have run or may have refused, so the finaliser has to cope with
    // a zeroed instance.
    if (!linked || !cls->fProcs.fInitialize || !cls->fProcs.fInitialize(session)) {
        TSession_Delete(session);
        return tova_handle_nil;
    }
    return session;
}

void TSession_Delete(TSession session)
{
    if (!session)
        return;
    const TSessionClass* cls = SessionLock(session)->fClass;
    if (cls && cls->fProcs.fFinalize)
        cls->fProcs.fFinalize(session);
    // The owned handles are copied out after fFinalize has run, so they can be deleted once the
    // session is unlocked. Protocol and net stream go before the streams, since they may still
    // hold those handles.
    TSessionRecord record{};
    {
        SessionLock r(session);
        TMailServer_Finalize(&r->fServer);
        record = *r.get();
    }
    TProtocol_Delete(record.fProtocol);
    TNetStream_Delete(record.fNetStream);
    THStream_Delete(record.fStream);
    THStream_Delete(record.fWriteStream);
    THStream_Delete(record.fReadStream);
    tova_std_handle_free(session);
}

void TSession_SetStateObserver(TSession session, TSessionObserver observer, void* data)
{
    SessionLock r(session);
    r->fStateObserver = observer;
    r->fObserverData = data;
}

// There is no data argument: both observers get the pointer given to TSession_SetStateObserver.
void TSession_SetSubStateObserver(TSession session, TSessionObserver observer)
{
    SessionLock(session)->fSubStateObserver = observer;
}

// The observer is called on every set, even when the value is unchanged. It runs after the lock is
// released, so it may call back into the session, and the answer comes from the argument instead
// of the record.
int32_t TSession_SetState(TSession session, int32_t state)
{
    TSessionObserver observer = nullptr;
    void* data = nullptr;
    {
        SessionLock r(session);
        r->fState = state;
        observer = r->fStateObserver;
        data = r->fObserverData;
    }
    if (observer)
        observer(data, state);
    return state;
}

// Works like TSession_SetState, with the sub-state's own observer and the shared data pointer.
int32_t TSession_SetSubState(TSession session, int32_t sub_state)
{
    TSessionObserver observer = nullptr;
    void* data = nullptr;
    {
        SessionLock r(session);
        r->fSubState = sub_state;
        observer = r->fSubStateObserver;
        data = r->fObserverData;
    }
    if (observer)
        observer(data, sub_state);
    return sub_state;
}

}  // namespace tova2
