// Browser core: the HTTP channel's dialogs as commands to the host.
#include "tova/libwww/browser/tova_browser_hooks.h"

#include <type_traits>

#include "tova/libinet/content/tova_postdata.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"

namespace {

// Carries questions from HTTP channels and secure connections to the host as posted commands, and
// brings the host's replies back to the object that asked. A proc or hook fills a command, which
// takes its own copies or references of what it shows, and posts it; the answer functions later
// act on the channel or connection pointer kept in that command. Commands built by ChannelDialog
// and SecureDialog carry a cancel proc that gives the refusing answer, so a dropped question ends
// like a declined one. The close hooks cancel such commands while the pointer is still valid. The
// switches near the end install or remove the procs on the browser's channel class.
THTTPChannel* ChannelOf(const TBrowserCommand* command)
{
    // The connect, post and auth dialogs use the same fRedirect member of the union as redirects,
    // so one accessor serves them all.
    return static_cast<THTTPChannel*>(command->u.fRedirect.fChannel);
}

void ReleaseText(tova_vhandle* text)
{
    // The handle is set to nil after its release, so releasing the same field again does nothing.
    if (*text)
        HTTPStream_ReleaseTS(text);
    *text = tova_vhandle_nil;
}

// A copy of a C text for the command; true when there was none to copy.
bool CopyText(const char* text, tova_vhandle* out)
{
    *out = tova_vhandle_nil;
    // A missing text counts as success and leaves the handle nil; false is kept for a copy that
    // failed.
    if (!text)
        return true;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    *out = String_NewCS(text);
    return *out != tova_vhandle_nil;
}

// A command that could not be posted is tidied here, so callers only pass on the result and must
// not tidy it a second time. After a successful post nothing here touches its handles again.
bool Post(TBrowser* browser, TBrowserCommand* command)
{
    if (TBrowser_PostCommand(browser, command))
        return true;
    TBrowserCommand_Tidy(command);
    return false;
}

// A dialog about a channel's request; cancelled, it refuses for the host.
TBrowserCommand ChannelDialog(int32_t code, void* channel)
{
    // Initialized before any field is set, because a poster that fails halfway tidies the command
    // while it is only partly filled.
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    command.fType = code;
    // With this proc set, cancelling the command answers the channel with a refusal instead of
    // leaving it waiting.
    command.fCancelProc = TBrowserCommand_RefuseChannelDialog;
    command.u.fRedirect.fChannel = channel;
    return command;
}

// Codes 4 and 6: the channel and its request; the data is shared by
// reference (it is not changed once the request holds it).
int32_t PostConfirm(TBrowser* browser, int32_t code, void* channel, TFixedString url, int32_t method,
                    TPostData* post)
{
    // The URL is required as well as the channel; without it no command is built and 0 tells the
    // caller that nothing was posted.
    if (!browser || !channel || !url)
        return 0;
    TBrowserCommand command = ChannelDialog(code, channel);
    command.u.fRedirect.fMethod = method;
    if (!TBrowserCommand_CopyURL(url, &command.fURL)) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    // The command holds its own reference, which TBrowserCommand_TidyChannelDialog gives back with
    // TPostData_Delete. It is taken after the URL copy, so the early return above has no reference
    // to drop.
    command.u.fRedirect.fPostData = post ? TPostData_Ref(post) : nullptr;
    TBrowserCommand_CopyURLText(url, command.fMessage);
    return Post(browser, &command) ? 1 : 0;
}

// Turns the posters' 1 or 0 into the channel's codes: 1 becomes "dialog raised", which makes the
// channel wait, and 0 becomes the memory error, whatever kept the command from being posted.
int32_t Waits(int32_t posted) { return posted ? int32_t(TOVA_HTTPCHANNEL_DIALOG_RAISED) : int32_t(TOVA_E_NOMEM); }

TBrowser* BrowserOf(void* user) { return static_cast<TBrowser*>(user); }

}  // namespace

int32_t TBrowser_PostConnectDialog(TBrowser* browser, void* channel, TFixedString url, int32_t method,
                                   TPostData* post)
{
    // Here `post` may be null, for a request that sends no data; the post dialog below requires
    // it.
    return PostConfirm(browser, TOVA_BROWSER_CMD_CONNECTDIALOG, channel, url, method, post);
}

int32_t TBrowser_PostPostDialog(TBrowser* browser, void* channel, TFixedString url, int32_t method,
                                TPostData* post)
{
    TOVA_ASSERT(post != nullptr);
    // The assertion states the precondition; where assertions are compiled out, a null post still
    // posts nothing and gives 0.
    return post ? PostConfirm(browser, TOVA_BROWSER_CMD_POSTDIALOG, channel, url, method, post) : 0;
}

int32_t TBrowser_ConnectDialogProc(THTTPChannel* channel, TFixedString url, int32_t method, TPostData* post,
                                   void* user)
{
    return Waits(TBrowser_PostConnectDialog(BrowserOf(user), channel, url, method, post));
}

int32_t TBrowser_PostDialogProc(THTTPChannel* channel, TFixedString url, int32_t method, TPostData* post,
                                void* user)
{
    // This proc is set through the same setter as the connect proc, so it also sees requests that
    // need no question. Only a form being sent again goes on to the host; 0 lets the others load
    // at once.
    if (!channel || !post || !THTTPChannel_IsPostResend(channel))
        return 0;
    return Waits(TBrowser_PostPostDialog(BrowserOf(user), channel, url, method, post));
}

int32_t TBrowser_RedirectDialogProc(THTTPChannel* channel, int32_t status, uint32_t by_flags, int32_t method,
                                    TFixedString url, TFixedString location, void* user)
{
    // Success is 0 for this hook and the auth hook, unlike the connect hooks, which answer through
    // Waits.
    return TBrowser_PostRedirectDialog(static_cast<TBrowser*>(user), channel, status, intptr_t(by_flags), method,
               url, location)
               ? 0
               : TOVA_E_NOMEM;
}

int32_t TBrowser_AuthDialogProc(THTTPChannel* channel, int32_t target, int32_t scheme, const char* challenge,
                                const char* realm, TFixedString url, TFixedString proxy_host, int32_t proxy_port,
                                void* user)
{
    return TBrowser_PostAuthDialog(static_cast<TBrowser*>(user), channel, target, scheme, challenge, realm, url,
                                   proxy_host, proxy_port)
               ? 0
               : TOVA_E_NOMEM;
}

int32_t TBrowser_PostAuthDialog(TBrowser* browser, THTTPChannel* channel, int32_t target, int32_t scheme,
                                const char* challenge, const char* realm, TFixedString url, TFixedString proxy_host,
                                int32_t proxy_port)
{
    if (!browser || !channel)
        return 0;
    TBrowserCommand command = ChannelDialog(TOVA_BROWSER_CMD_AUTHDIALOG, channel);
    auto& auth = command.u.fRedirect;
    auth.fTarget = target;
    auth.fScheme = scheme;
    auth.fProxyPort = proxy_port;
    // The copies stop at the first failure; the handles made so far are in the command, so the one
    // tidy below covers them. A null challenge or realm does not stop the dialog, since CopyText
    // accepts it.
    const bool ok = CopyText(challenge, &auth.fChallenge) && CopyText(realm, &auth.fRealm) &&
                    TBrowserCommand_CopyURL(url, &command.fURL) && TBrowserCommand_CopyURL(proxy_host, &auth.fProxyHost);
    if (!ok) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    // The host's prompt starts from what the authentication cache keeps for the realm.
    if (THTTPChannelClass* klass = browser->fHTTPChannel; klass && url && realm) {
        // The lookup's result is ignored: when nothing is kept for the realm the question is still
        // posted, just without a user name and password to start from.
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
        (void)HTTPStream_GetUserPass(&klass->fStreamClass, url, target == TOVA_HTTP_AUTH_TARGET_PROXY, proxy_host,
            proxy_port, realm, &auth.fUser, &auth.fPassword, &auth.fKeepUser, &auth.fKeepPassword);
    }
    TBrowserCommand_CopyURLText(url, command.fMessage);
    if (realm) {
        int32_t n = 0;
        // One place is kept for the closing zero, so a realm of the full capacity or longer is cut
        // in fDefault. The whole text stays in fRealm, and that is what goes back to the channel
        // with the answer.
        for (; realm[n] && n < kBrowserCommand_TextCapacity - 1; ++n)
            command.fDefault[n] = realm[n];
        command.fDefault[n] = 0;
    }
    return Post(browser, &command) ? 1 : 0;
}

tova_bool TBrowserCommand_ConnectDialog_IsReposting(const TBrowserCommand* command)
{
    // The type is tested before the channel is read, because for another command the union may
    // hold something else in that place.
    THTTPChannel* channel = command && command->fType == TOVA_BROWSER_CMD_CONNECTDIALOG ? ChannelOf(command) : nullptr;
    return channel ? THTTPChannel_IsReposting(channel) : tova_false;
}

int32_t TBrowser_AnswerChannelDialog(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply)
{
    (void)browser;
    THTTPChannel* channel = ChannelOf(command);
    // With no channel there is nothing to resume, and the reply counts as handled.
    if (!channel)
        return 1;
    // Any non-zero answer is a yes. The function returns 0 in one case only, when the channel does
    // not take the user name and password.
    const bool yes = reply->fAnswer != 0;
    switch (command->fType) {
    case TOVA_BROWSER_CMD_CONNECTDIALOG:
    case TOVA_BROWSER_CMD_POSTDIALOG:
        if (yes)
            THTTPChannel_AcceptConnect(channel);
        else
            THTTPChannel_RejectConnect(channel);
        return 1;
    case TOVA_BROWSER_CMD_REDIRECTDIALOG:
        // The meaning of fWord2 depends on the command: here it is an integer carried in a
        // pointer, while for the auth dialog it points to the user name.
        if (yes)
            THTTPChannel_AcceptRedirect(channel, int32_t(reinterpret_cast<intptr_t>(reply->fWord2)), command->fURL2);
        else
            THTTPChannel_RejectRedirect(channel);
        return 1;
    case TOVA_BROWSER_CMD_AUTHDIALOG: {
        const auto& auth = command->u.fRedirect;
        if (!yes) {
            THTTPChannel_CancelAuth(channel);
            return 1;
        }
        TString challenge = auth.fChallenge, realm = auth.fRealm;
        // Both locks last until the end of this block, so the text pointers hold for the whole
        // call. A nil handle is passed on as null instead of as a locked pointer.
        TovaLocked<const char, TString> c(challenge), r(realm);
        return THTTPChannel_SetUserPass(channel, auth.fScheme, auth.fTarget, challenge ? c.get() : nullptr,
                   realm ? r.get() : nullptr, static_cast<const char*>(reply->fWord2),
                   static_cast<const char*>(reply->fWord3), auth.fProxyHost, auth.fProxyPort,
                   reply->fWords[0] != 0 ? tova_true : tova_false, reply->fWords[1] != 0 ? tova_true : tova_false)
                   ? 1
                   : 0;
    }
    default:
        return 1;
    }
}

void TBrowser_ChannelCloseHook(THTTPChannel* channel, void* user)
{
    auto* browser = static_cast<TBrowser*>(user);
    if (!browser || !channel)
        return;
    // The cancellation refuses the dialog, so the channel stops waiting before it goes.
    TBrowser_CancelChannelCommands(browser, channel);
}

// Gives each dialog the same refusal as a zero answer in TBrowser_AnswerChannelDialog, but needs
// no reply, since it runs as the cancel proc. A dialog type added to one switch needs its case in
// the other, or cancelling it would leave the channel waiting.
void TBrowserCommand_RefuseChannelDialog(TBrowserCommand* command)
{
    THTTPChannel* channel = ChannelOf(command);
    if (!channel)
        return;
    switch (command->fType) {
    case TOVA_BROWSER_CMD_CONNECTDIALOG:
    case TOVA_BROWSER_CMD_POSTDIALOG:
        THTTPChannel_RejectConnect(channel);
        break;
    case TOVA_BROWSER_CMD_REDIRECTDIALOG:
        THTTPChannel_RejectRedirect(channel);
        break;
    case TOVA_BROWSER_CMD_AUTHDIALOG:
        THTTPChannel_CancelAuth(channel);
        break;
    default:
        break;
    }
}

// Releases what a channel dialog holds beyond its URL. Each field is cleared after its release, so
// a second run finds nothing to free, and fields that were never filled are passed over.
void TBrowserCommand_TidyChannelDialog(TBrowserCommand* command)
{
    auto& auth = command->u.fRedirect;
    ReleaseText(&auth.fChallenge);
    ReleaseText(&auth.fRealm);
    ReleaseText(&auth.fUser);
    ReleaseText(&auth.fPassword);
    if (auth.fProxyHost)
        (void)TFixedString_Delete(auth.fProxyHost);
    auth.fProxyHost = tova_handle_nil;
    if (auth.fPostData)
        TPostData_Delete(auth.fPostData);
    auth.fPostData = nullptr;
}

// ---- The stream library's hooks -------------------------------------------------------------

namespace {

TSSL* ConnectionOf(const TBrowserCommand* command) { return static_cast<TSSL*>(command->u.fSecure.fConnection); }

TBrowserCommand SecureDialog(int32_t code, TSSL* connection, int32_t value)
{
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    command.fType = code;
    command.fCancelProc = TBrowserCommand_RefuseSecureDialog;
    command.u.fSecure.fConnection = connection;
    // For a server certificate this value returns unchanged to TSSL_ServerCertConfirm with the
    // answer; the client dialog passes 0 and does not read it back.
    command.u.fSecure.fValue = value;
    return command;
}

// The list copy is required: without it the host could not show what it chooses from.
int32_t PostSecure(TBrowser* browser, TBrowserCommand* command, bool copied)
{
    // `copied` is the caller's test of its clone; when that failed the command is tidied here and
    // the question counts as not asked.
    if (!copied) {
        TBrowserCommand_Tidy(command);
        return 0;
    }
    return Post(browser, command) ? 1 : 0;
}

}  // namespace

int32_t TBrowser_PostServerCertDialog(TBrowser* browser, TSSL* connection, int32_t value, const TCertList* list)
{
    if (!browser || !connection || !list)
        return 0;
    TBrowserCommand command = SecureDialog(TOVA_BROWSER_CMD_SERVERCERTDIALOG, connection, value);
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    // The command needs a list of its own, because TBrowser_ServerCertDialogProc deletes the chain
    // as soon as this returns, long before the host answers.
    command.u.fSecure.fList = TCertList_Clone(list);
    return PostSecure(browser, &command, command.u.fSecure.fList != nullptr);
}

int32_t TBrowser_PostClientCertDialog(TBrowser* browser, TSSL* connection, const TClientCertList* list)
{
    if (!browser || !connection || !list)
        return 0;
    TBrowserCommand command = SecureDialog(TOVA_BROWSER_CMD_CLIENTCERTDIALOG, connection, 0);
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    // Cloned for the same reason: the offered list is deleted by its maker right after the post.
    command.u.fSecure.fClientList = TClientCertList_Clone(list);
    return PostSecure(browser, &command, command.u.fSecure.fClientList != nullptr);
}

int32_t TBrowser_PostStreamState(TBrowser* browser, uint32_t bit, TFixedString url)
{
    if (!browser || !url)
        return 0;
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    // This is a notice, not a question: no stream waits for a reply, so no cancel proc is set.
    command.fType = TOVA_BROWSER_CMD_STREAMSTATE;
    command.u.fStreamState.fBit = bit;
    if (!TBrowserCommand_CopyURL(url, &command.fURL)) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    TBrowserCommand_CopyURLText(url, command.fMessage);
    return Post(browser, &command) ? 1 : 0;
}

// The library takes 1 as "accepted": a posted question must make the
// handshake wait instead, and one that could not be asked refuses.
int32_t TBrowser_ServerCertDialogProc(TSSL* connection, uint32_t verification, int32_t value, void* user)
{
    (void)verification;
    TCertList* chain = connection ? TSSL_MakeServerCertList(connection) : nullptr;
    const int32_t posted = chain ? TBrowser_PostServerCertDialog(BrowserOf(user), connection, value, chain) : 0;
    // The chain is deleted whether or not the post succeeded; the command works from its clone.
    TCertList_Delete(chain);
    return posted ? int32_t(TOVA_E_WOULDBLOCK) : 0;
}

// The certificates offered are those of the key store, which the connection
// can present with their keys; the host's index chooses among them.
int32_t TBrowser_ClientCertDialogProc(TSSL* connection, int32_t value, void* user)
{
    (void)value;
    TBrowser* browser = BrowserOf(user);
    TClientCertList* offered = connection ? TSSL_MakeClientCertList(connection) : nullptr;
    const int32_t posted = browser && offered ? TBrowser_PostClientCertDialog(browser, connection, offered) : 0;
    TClientCertList_Delete(offered);
    // -1 stands for no client certificate. It differs from the server hook's 0 because the answer
    // here is an index.
    return posted ? int32_t(TOVA_E_WOULDBLOCK) : -1;
}

int32_t TBrowser_NotifyStreamState(TBrowser* browser, int32_t state, TFixedString url)
{
    // The state is reduced to 0..31 to keep the shift in range, so states 32 apart share a bit: 1
    // and 33 both give 0x2.
    const uint32_t bit = 1u << (uint32_t(state) & 31u);
    const uint32_t mask = browser ? uint32_t(browser->fPrefs[kBrowserPref_StreamNotifyMask]) : 0u;
    // A state the host did not ask for, or a missing browser (mask 0), gives 1 so that the stream
    // goes on; otherwise a failed post shows as 0.
    return (mask & bit) ? TBrowser_PostStreamState(browser, bit, url) : 1;
}

void TBrowser_StreamStateHook(THTTPStream* stream, TFixedString url, int32_t state, void* user)
{
    (void)stream;
    (void)TBrowser_NotifyStreamState(BrowserOf(user), state, url);
}

void TBrowser_StreamEndHook(const TSSL* connection, void* user)
{
    // Cancelling refuses a waiting confirmation, so the connection is not deleted mid-question.
    if (TBrowser* browser = BrowserOf(user))
        TBrowser_CancelSecureCommands(browser, connection);
}

void TBrowser_AnswerSecureDialog(TBrowserCommand* command, const TBrowserReply* reply)
{
    TSSL* connection = ConnectionOf(command);
    if (!connection)
        return;
    // The reply's number is read by type: a verdict on the server's chain, but an index into the
    // offered list for a client certificate. Other types are ignored.
    if (command->fType == TOVA_BROWSER_CMD_SERVERCERTDIALOG)
        TSSL_ServerCertConfirm(connection, int32_t(command->u.fSecure.fValue), reply->fAnswer);
    else if (command->fType == TOVA_BROWSER_CMD_CLIENTCERTDIALOG)
        TSSL_ClientCertSelect(connection, reply->fAnswer);
}

void TBrowserCommand_RefuseSecureDialog(TBrowserCommand* command)
{
    TBrowserReply refusal{};
    // Zero refuses a server's chain, but as a client answer it would be an index, so that dialog
    // is refused with -1.
    refusal.fAnswer = command->fType == TOVA_BROWSER_CMD_CLIENTCERTDIALOG ? -1 : 0;
    TBrowser_AnswerSecureDialog(command, &refusal);
}

// ---- The switches -----------------------------------------------------------------------------

namespace {

void SetClassFlag(TBrowser* browser, uint32_t flag, bool on)
{
    // The flag sits on the channel class, not on a single channel. Without a class nothing is
    // remembered, so a switch made before the class exists has no effect.
    if (THTTPChannelClass* klass = browser ? browser->fHTTPChannel : nullptr)
        klass->fFlags = on ? (klass->fFlags | flag) : (klass->fFlags & ~flag);
}

}  // namespace

void TBrowser_EnableRedirectDialog(TBrowser* browser)
{
    SetClassFlag(browser, TOVA_HTTPCHANNEL_FLAG_REDIRECT_DIALOG, true);
}
void TBrowser_DisableRedirectDialog(TBrowser* browser)
{
    SetClassFlag(browser, TOVA_HTTPCHANNEL_FLAG_REDIRECT_DIALOG, false);
}
void TBrowser_EnableAuthDialog(TBrowser* browser) { SetClassFlag(browser, TOVA_HTTPCHANNEL_FLAG_AUTH_DIALOG, true); }
void TBrowser_DisableAuthDialog(TBrowser* browser) { SetClassFlag(browser, TOVA_HTTPCHANNEL_FLAG_AUTH_DIALOG, false); }

void TBrowser_EnableConnectDialog(TBrowser* browser)
{
    if (browser && browser->fHTTPChannel)
        HTTPChannel_SetConnectDialogProc(browser->fHTTPChannel, TBrowser_ConnectDialogProc, browser);
}

void TBrowser_EnablePostDialog(TBrowser* browser)
{
    // Uses the same setter as TBrowser_EnableConnectDialog, so the two exclude each other: the
    // later call decides which proc is asked.
    if (browser && browser->fHTTPChannel)
        HTTPChannel_SetConnectDialogProc(browser->fHTTPChannel, TBrowser_PostDialogProc, browser);
}

void TBrowser_DisableConnectDialog(TBrowser* browser)
{
    // Removes whichever of the two procs is set, the connect or the post one.
    if (browser && browser->fHTTPChannel)
        HTTPChannel_SetConnectDialogProc(browser->fHTTPChannel, nullptr, nullptr);
}

namespace {

// Hands the streams a certificate dialog's proc, or takes it back with a null one.
template <typename Proc>
tova_bool SetCertDialogProc(TBrowser* browser, tova_bool (*set)(HTTPStreamClass*, Proc, void*),
                            std::type_identity_t<Proc> proc)
{
    // Proc is deduced from the setter alone, which lets callers pass a plain nullptr to switch
    // off. The user pointer goes with the proc, so none stays behind when the proc is removed.
    return browser && browser->fHTTPChannel
               ? set(&browser->fHTTPChannel->fStreamClass, proc, proc ? browser : nullptr)
               : tova_false;
}

}  // namespace

tova_bool TBrowser_EnableServerCertConfirmDialog(TBrowser* browser)
{
    // False also when the browser has no channel class yet, in which case nothing was installed.
    return SetCertDialogProc(browser, HTTPStream_SetSSLServerCertConfirmProc, TBrowser_ServerCertDialogProc);
}

void TBrowser_DisableServerCertConfirmDialog(TBrowser* browser)
{
    (void)SetCertDialogProc(browser, HTTPStream_SetSSLServerCertConfirmProc, nullptr);
}

tova_bool TBrowser_EnableClientCertSelectDialog(TBrowser* browser)
{
    return SetCertDialogProc(browser, HTTPStream_SetSSLClientCertSelectProc, TBrowser_ClientCertDialogProc);
}

void TBrowser_DisableClientCertSelectDialog(TBrowser* browser)
{
    (void)SetCertDialogProc(browser, HTTPStream_SetSSLClientCertSelectProc, nullptr);
}

// ---- The network's part of a step and its tables -------------------------------------------

int32_t TBrowser_ContentProgress(TBrowser* browser, int32_t* outPending)
{
    int32_t pending = 0;
    // The wait is the smallest of up to three figures. With 500 from the contents, 200 from kept
    // connections and 1000 from the secure layer, the result is 200; without a browser it stays
    // INT32_MAX.
    int32_t wait = browser ? TContentClass_Progress(&browser->fContentClass, &pending) : INT32_MAX;
    if (browser && browser->fHTTPChannel) {
        const int32_t keepAlive = HTTPStream_KeepAliveTimeout(&browser->fHTTPChannel->fStreamClass);
        if (keepAlive < wait)
            wait = keepAlive;
    }
    if (browser) {
        // The stream pool may use a TLS class of its own; its timeout then counts, and the
        // browser's own class is asked only when the pool has none.
        TSSLClass* ssl = browser->fHTTPChannel && browser->fHTTPChannel->fStreamClass.fPool.fSSLClass
                             ? browser->fHTTPChannel->fStreamClass.fPool.fSSLClass
                             : &browser->fSSL;
        const int32_t secure = SSL_Timeout(ssl);
        if (secure < wait)
            wait = secure;
    }
    // The pending count comes from the contents alone, and a caller that wants only the wait may
    // pass null.
    if (outPending)
        *outPending = pending;
    return wait;
}

int32_t TBrowser_AddDomainName(TBrowser* browser, const char* name, int32_t length, int32_t kind)
{
    // The table is part of the channel's stream class, so names can be added only once that class
    // exists.
    if (!browser || !browser->fHTTPChannel)
        return TOVA_E_INVAL;
    return PublicDomainTable_Add(&browser->fHTTPChannel->fStreamClass.fDomainTable, name, length, kind);
}
