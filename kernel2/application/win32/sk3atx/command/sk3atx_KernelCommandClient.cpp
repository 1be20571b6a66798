// The host's command handler (see sk3atx_KernelCommandClient.h).
#include "application/win32/sk3atx/command/sk3atx_KernelCommandClient.h"

#include "kernel/application/win32/sk3atx/startup/sk3atx_HostAnswer.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// MapHostAnswer turns the control's raw answer into a dialog button id, so a raw answer must not
// be compared with kIDOK directly. In the tests 0 and 4 come out as OK, while 1, 2 and 3 do not.
bool IsOK(int32_t host_answer) { return MapHostAnswer(host_answer) == kIDOK; }

// A copy on the engine heap, outside the movable blocks that the host's
// dialog may shift while it runs the engine; nullptr for none.
char* CopyOut(const char* text, int32_t length)
{
    // One byte beyond length holds the terminator written below. The source is a counted text and
    // need not end in a zero itself.
    char* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy) {
        tova_mem_copy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

// Returns a copy the caller must pass to Free. The result is nullptr both for a nil string and for
// a failed allocation, so callers put "" in its place before handing it to the host core.
char* CopyString(TString string)
{
    if (!string)
        return nullptr;
    // The pointer from the lock may be used only until the unlock, so measuring and copying both
    // happen in between.
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(string));
    char* copy = CopyOut(text, int32_t(tova_strlen(text)));
    tova_std_vhandle_unlock(string);
    return copy;
}

char* CopyFixed(TFixedString fixed)
{
    if (!fixed)
        return nullptr;
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(fixed));
    // A fixed string carries its own length, so the text is copied by fLength and not searched for
    // a terminator.
    char* copy = CopyOut(block->fText, block->fLength);
    tova_std_handle_unlock(fixed);
    return copy;
}

// Accepts nullptr, so callers release the result of a copy without first asking whether there was
// one.
void Free(char* copy)
{
    if (copy)
        tova_std_memory_free(copy);
}

bool StartsWithHTTPS(const char* text)
{
    return text && tova_ss_iprefix_cs(text, int32_t(tova_strlen(text)), "https:");
}

// The file-name part of a path: after the last slash, or all of it.
const char* FileNamePart(const char* path)
{
    // The result is never nullptr and points either to a literal or into path itself, so it lasts
    // no longer than path does.
    if (!path)
        return "";
    const char* name = path;
    // Each slash moves name on, so the last one decides: "/tmp/dl/song.mld" gives "song.mld". A
    // path that ends in a slash gives an empty name.
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

}  // namespace

// Packs separate ranges of load errors into consecutive ids from 0 to 32. Each range starts where
// the one before it ended, so widening one of them shifts the ids of those after it. Errors
// outside the ranges give 49.
int32_t KernelCommand_InternalErrorId(int32_t error)
{
    if (error == -1)
        return 0;
    if (error == -6)
        return 1;
    // These 25 errors take ids 2 to 26: -200 gives 2, -187 gives 2 + 13 = 15 and -176 gives 26.
    if (error >= -200 && error <= -176)
        return 2 + (error + 200);
    if (error == -300 || error == -299)
        return 27 + (error + 300);
    // These four errors take ids 29 to 32: -600 gives 29 and -597 gives 32, while -596 and -601
    // fall through to 49.
    if (error >= -600 && error <= -597)
        return 29 + (error + 600);
    return SK3ATX_INTERNAL_ERR_UNKNOWN;
}

int32_t KernelCommand_NoticeErrorId(int32_t reason)
{
    // Reasons 4 to 8 take ids 42 to 46, above the range used for load errors. ErrorNotice handles
    // the memory crises before it comes here; another reason, such as 2 or 9, gives 49.
    if (reason >= 4 && reason <= 8)
        return 42 + (reason - 4);
    return SK3ATX_INTERNAL_ERR_UNKNOWN;
}

// The other replies in this class go through here. The reply resumes whatever waits on the command
// and releases the command's data, so anything needed from the command must be read or copied
// beforehand.
int32_t CKernelCommandClient::ReplyAsGiven(TBrowserCommand* command, TBrowserReply* reply)
{
    return TBrowser_ReplyToCommand(fBrowser, command, reply);
}

// Drops the result of TBrowser_ReplyToCommand and returns 0, so that result does not become the
// operation's own result.
int32_t CKernelCommandClient::ReplyOnly(TBrowserCommand* command, TBrowserReply* reply)
{
    ReplyAsGiven(command, reply);
    return 0;
}

int32_t CKernelCommandClient::ReplyWithR0(TBrowserCommand* command, TBrowserReply* reply, intptr_t r0)
{
    // Only the first result is set; the other entries of the reply go out as the caller left them.
    reply->fR[0] = r0;
    return ReplyOnly(command, reply);
}

// Returning without a reply leaves the command unanswered and its data unreleased. A derived
// client that replaces one of these three operations can still answer it.
int32_t CKernelCommandClient::LoadRequest(TBrowserCommand*, TBrowserReply*) { return 0; }
int32_t CKernelCommandClient::DeferredLocation(TBrowserCommand*, TBrowserReply*) { return 0; }
int32_t CKernelCommandClient::ViewerReference(TBrowserCommand*, TBrowserReply*) { return 0; }

int32_t CKernelCommandClient::HistoryMove(TBrowserCommand* command, TBrowserReply* reply)
{
    // The address being left comes from fURL and the one being entered from fTitle. Both are
    // copied because the notifications below call into the host.
    char* from = CopyFixed(command->fHistoryMove.fURL);
    char* to = CopyString(command->fHistoryMove.fTitle);
    const bool fromSecure = StartsWithHTTPS(from), toSecure = StartsWithHTTPS(to);
    Free(from);
    Free(to);
    if (!fromSecure && toSecure)
        fHostCore->CallNotifySSLState(SK3ATX_SSL_START);
    else if (fromSecure && !toSecure)
        fHostCore->CallNotifySSLState(SK3ATX_SSL_END);
    // The move is allowed whatever was notified; the control is told but has no say in the answer.
    reply->fR[0] = 1;
    ReplyAsGiven(command, reply);
    return 0;
}

int32_t CKernelCommandClient::Cookie(TBrowserCommand* command, TBrowserReply* reply)
{
    char* url = CopyFixed(command->fCookie.fURL);
    // The control gets an empty string when there is no URL or the copy failed. Any nonzero answer
    // accepts the cookie; the result is not passed through IsOK.
    const int32_t taken = fHostCore->CallCookieConfirm(url ? url : "");
    Free(url);
    return ReplyWithR0(command, reply, taken != 0 ? 1 : 0);
}

int32_t CKernelCommandClient::Redirect(TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyWithR0(command, reply, 1);
}

int32_t CKernelCommandClient::PostAgain(TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyWithR0(command, reply, 1);
}

// The outcome of the prompt is dropped here because a handler result of 0 is expected. A derived
// client that needs the outcome calls AskAuthentication itself.
int32_t CKernelCommandClient::Authentication(TBrowserCommand* command, TBrowserReply* reply)
{
    (void)AskAuthentication(command, reply);
    return 0;
}

// Asks the control for name and password, answers the command and then reports whether the user
// agreed. The command has been answered by the time this returns, on refusal too, so a caller must
// not reply a second time.
tova_bool CKernelCommandClient::AskAuthentication(TBrowserCommand* command, TBrowserReply* reply)
{
    TString user = tova_vhandle_nil, password = tova_vhandle_nil;
    const bool ok = IsOK(fHostCore->CallAuthentication(&user, &password));
    reply->fR[0] = ok ? 1 : 0;
    // The reply carries handle ids and not text, so both strings must stay alive until
    // ReplyAsGiven returns. They are set on refusal as well, and fR[0] tells the two cases apart.
    reply->fR[1] = intptr_t(user.fId);
    reply->fR[2] = intptr_t(password.fId);
    ReplyAsGiven(command, reply);
    // The continuation copies the texts it keeps.
    if (user)
        tova_std_vhandle_free(user);
    // Each string is tested by itself, since the control may have filled in one, both or neither.
    if (password)
        tova_std_vhandle_free(password);
    return ok ? tova_true : tova_false;
}

int32_t CKernelCommandClient::ServerCertificate(TBrowserCommand* command, TBrowserReply* reply)
{
    // The raw answer is compared with 2 and does not go through IsOK: here 0 refuses, although 0
    // means OK for the script dialogs.
    reply->fR[0] = fHostCore->CallServerCertificate() == 2 ? 1 : 0;
    ReplyAsGiven(command, reply);
    return 0;
}

// The control is not asked. The connection receives -1 as its answer.
int32_t CKernelCommandClient::ClientCertificate(TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyWithR0(command, reply, -1);
}

// Shared body of the alert, confirm and prompt operations, told apart by fCode. Whether or not a
// dialog is shown, the command is answered, so the waiting script resumes.
int32_t CKernelCommandClient::ScriptDialog(TBrowserCommand* command, TBrowserReply* reply)
{
    const int32_t code = command->fCode;
    char* message = CopyString(command->fScript.fMessage);
    // The default text is read for a prompt only; for the other two codes the pointer stays
    // nullptr.
    char* default_text = code == TOVA_BROWSER_CMD_SCRIPT_PROMPT ? CopyString(command->fScript.fDefaultText) : nullptr;
    TString text = tova_vhandle_nil;
    // With dialogs off the control is not called at all. Confirm and prompt are answered as
    // cancelled, and an alert has no result to set.
    if (!fDialogsEnabled) {
        if (code != TOVA_BROWSER_CMD_SCRIPT_ALERT)
            reply->fR[0] = 0;
    } else {
        // Begin and End bracket the call into the control and must stay paired; a return added
        // between them would leave the host core inside a script dialog.
        fHostCore->BeginScriptDialog();
        if (code == TOVA_BROWSER_CMD_SCRIPT_ALERT) {
            fHostCore->CallAlert(message ? message : "");
        } else if (code == TOVA_BROWSER_CMD_SCRIPT_CONFIRM) {
            reply->fR[0] = IsOK(fHostCore->CallConfirm(message ? message : "")) ? 1 : 0;
        } else {
            const int32_t answer =
                fHostCore->CallPrompt(message ? message : "", default_text ? default_text : "", &text);
            reply->fR[0] = IsOK(answer) ? 1 : 0;
            // The id of the typed text goes into the reply even when the user cancelled, which is
            // why the string is freed only after the reply.
            reply->fR[1] = intptr_t(text.fId);
        }
        fHostCore->EndScriptDialog();
    }
    Free(message);
    Free(default_text);
    ReplyAsGiven(command, reply);
    if (text)
        tova_std_vhandle_free(text);
    return 0;
}

int32_t CKernelCommandClient::ScriptAlert(TBrowserCommand* command, TBrowserReply* reply)
{
    return ScriptDialog(command, reply);
}
int32_t CKernelCommandClient::ScriptConfirm(TBrowserCommand* command, TBrowserReply* reply)
{
    return ScriptDialog(command, reply);
}
int32_t CKernelCommandClient::ScriptPrompt(TBrowserCommand* command, TBrowserReply* reply)
{
    return ScriptDialog(command, reply);
}

// Answers 0, which refuses the request to open a target; the control is not asked.
int32_t CKernelCommandClient::OpenTarget(TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyWithR0(command, reply, 0);
}

int32_t CKernelCommandClient::CloseWindow(TBrowserCommand* command, TBrowserReply* reply)
{
    // While the host has a main window the request is refused with 0, and neither the view nor the
    // loading state is touched.
    if (fHostCore->HasMainWindow()) {
        reply->fR[0] = 0;
        ReplyAsGiven(command, reply);
        return 0;
    }
    reply->fR[0] = 1;
    // The window is taken from the command before the reply, because the reply releases the
    // command.
    fHostCore->DeleteView(command->fCloseWindow.fWindow);
    ReplyAsGiven(command, reply);
    fHostCore->NotifyLoadingEnd();
    return 0;
}

int32_t CKernelCommandClient::PluginRequest(TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyWithR0(command, reply, 1);
}

// Makes the new stream the current download. There is room for one only, so a download still
// running is ended and reported as aborted first.
int32_t CKernelCommandClient::HelperAvailable(TBrowserCommand* command, TBrowserReply* reply)
{
    if (THelperStream* running = fHostCore->DownloadStream()) {
        // Copied: the record's path goes with the reset.
        const char* path = fHostCore->DownloadTargetPath();
        const char* name = FileNamePart(path);
        char* copy = CopyOut(name, int32_t(tova_strlen(name)));
        // The stream is deleted and the record reset before the control is told, so the control
        // hears of the end when no download is on record.
        fHostCore->DeleteHelperStream(running);
        fHostCore->ResetDownload();
        fHostCore->CallNotifyFileDownloadEnd(copy ? copy : "", SK3ATX_FILE_DOWNLOAD_ABORTED);
        Free(copy);
    }
    fHostCore->SetDownloadStream(command->fHelper.fStream);
    // The timer is set again for each new stream, under the same id and with a period of 100 ms.
    fHostCore->SetWindowTimer(SK3ATX_DOWNLOAD_TIMER, SK3ATX_DOWNLOAD_TIMER_MS);
    ReplyAsGiven(command, reply);
    return 0;
}

int32_t CKernelCommandClient::HelperCommand(TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyOnly(command, reply);
}

int32_t CKernelCommandClient::StreamState(TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyOnly(command, reply);
}
int32_t CKernelCommandClient::PaneState(TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyOnly(command, reply);
}
int32_t CKernelCommandClient::PaneDocState(TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyOnly(command, reply);
}
int32_t CKernelCommandClient::WindowDocState(TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyOnly(command, reply);
}
// Runs ahead of WindowDocState for the same command and therefore must not reply: the second
// operation still needs the command and answers it.
int32_t CKernelCommandClient::WindowDocStateOpening(TBrowserCommand*, TBrowserReply*) { return 0; }

int32_t CKernelCommandClient::ProgressNotice(TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyOnly(command, reply);
}

// A target without a pane (an application or window notice) counts as the
// main window's: its memory crises and errors are the user's to see.
bool CKernelCommandClient::IsOtherThanMainPane(const TBrowserCommandTarget& target)
{
    return target.fPane && target.fPane != fHostCore->MainPane();
}

int32_t CKernelCommandClient::ContentError(TBrowserCommand* command, TBrowserReply* reply)
{
    const TBrowserCmdContentError& e = command->fContentError;
    // An error in another pane does not reach the user; it ends that pane's capture with status 4.
    if (IsOtherThanMainPane(e.fTarget)) {
        fHostCore->AbortCapture(e.fTarget.fPane, 4);
        ReplyAsGiven(command, reply);
        return 0;
    }
    // The speed event is sent for each error of the main pane, even when the notification below is
    // held back.
    fHostCore->CommSpeedEvent(2);
    const int32_t id = KernelCommand_InternalErrorId(e.fError);
    const bool historyPane = (e.fBy & TOVA_CONTENT_BY_HISTORY_PANE) != 0;
    // Errors caused by a history pane are shown only while dialogs are enabled, and go out as type
    // 1; other errors are shown regardless, as type 0.
    if (!historyPane || fDialogsEnabled) {
        char* url = CopyFixed(e.fURL);
        fHostCore->CallNotifyBrowserError(historyPane ? 1 : 0, id, url ? url : "");
        Free(url);
    }
    ReplyAsGiven(command, reply);
    return 0;
}

// Answered without telling the control, unlike ContentError.
int32_t CKernelCommandClient::XMLError(TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyOnly(command, reply);
}

int32_t CKernelCommandClient::Unused26(TBrowserCommand*, TBrowserReply*) { return 0; }

int32_t CKernelCommandClient::ErrorNotice(TBrowserCommand* command, TBrowserReply* reply)
{
    const TBrowserCmdErrorNotice& n = command->fErrorNotice;
    // Both crisis reasons are treated alike: status 3 for another pane's capture, or the load
    // error flag for the main pane, with no browser error shown.
    const bool crisis =
        n.fReason == TOVA_BROWSER_ERR_MEMORY_CRISIS || n.fReason == TOVA_BROWSER_ERR_MEMORY_CRISIS_GUARD;
    if (IsOtherThanMainPane(n.fTarget)) {
        fHostCore->AbortCapture(n.fTarget.fPane, crisis ? 3 : 4);
    } else if (crisis) {
        fHostCore->SetLoadErrorFlag();
    } else {
        // Type 2 marks a notice as opposed to a load error. There is no address to give, so the
        // URL is empty.
        fHostCore->CallNotifyBrowserError(2, KernelCommand_NoticeErrorId(n.fReason), "");
    }
    ReplyAsGiven(command, reply);
    return 0;
}

int32_t CKernelCommandClient::UserCommandCopy(TBrowserCommand*, TBrowserReply*) { return 0; }
int32_t CKernelCommandClient::UserCommand(TBrowserCommand*, TBrowserReply*) { return 0; }

// Calls exactly one operation per command, except for the window document state, which gets two.
// The operations are virtual, so a derived client's replacements are reached through the same
// switch.
int32_t HandleBrowserCommand(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserReply* reply)
{
    // The cast is unchecked, so the handler's parameter must be a CKernelCommandClient pointer. An
    // owner of a derived client should convert to that base before passing it on.
    auto* client = static_cast<CKernelCommandClient*>(handler->fParameter);
    if (!client)
        return 0;
    switch (command->fCode) {
    case TOVA_BROWSER_CMD_LOAD:
        client->LoadRequest(command, reply);
        break;
    case TOVA_BROWSER_CMD_HISTORY_MOVE:
        client->HistoryMove(command, reply);
        break;
    case TOVA_BROWSER_CMD_COOKIE:
        client->Cookie(command, reply);
        break;
    case TOVA_BROWSER_CMD_REDIRECT:
        client->Redirect(command, reply);
        break;
    case TOVA_BROWSER_CMD_REPOST:
        client->PostAgain(command, reply);
        break;
    case TOVA_BROWSER_CMD_AUTH:
        client->Authentication(command, reply);
        break;
    case TOVA_BROWSER_CMD_SERVER_CERT:
        client->ServerCertificate(command, reply);
        break;
    case TOVA_BROWSER_CMD_CLIENT_CERT:
        client->ClientCertificate(command, reply);
        break;
    case TOVA_BROWSER_CMD_SCRIPT_ALERT:
        client->ScriptAlert(command, reply);
        break;
    case TOVA_BROWSER_CMD_SCRIPT_CONFIRM:
        client->ScriptConfirm(command, reply);
        break;
    case TOVA_BROWSER_CMD_SCRIPT_PROMPT:
        client->ScriptPrompt(command, reply);
        break;
    case TOVA_BROWSER_CMD_OPEN_TARGET:
        client->OpenTarget(command, reply);
        break;
    case TOVA_BROWSER_CMD_CLOSE_WINDOW:
        client->CloseWindow(command, reply);
        break;
    case TOVA_BROWSER_CMD_PLUGIN_REQUEST:
        client->PluginRequest(command, reply);
        break;
    case TOVA_BROWSER_CMD_HELPER_AVAIL:
        client->HelperAvailable(command, reply);
        break;
    case TOVA_BROWSER_CMD_HELPER_COMMAND:
        // This code and the progress notice pass the operation's result on to the caller, so a
        // derived client can return something other than 0 for them. For the other codes the
        // result is dropped.
        return client->HelperCommand(command, reply);
    case TOVA_BROWSER_CMD_STREAM_STATE:
        client->StreamState(command, reply);
        break;
    case TOVA_BROWSER_CMD_PANE_STATE:
        client->PaneState(command, reply);
        break;
    case TOVA_BROWSER_CMD_PANE_DOC_STATE:
        client->PaneDocState(command, reply);
        break;
    case TOVA_BROWSER_CMD_WINDOW_DOC_STATE:
        // The opening operation must come first, since WindowDocState answers the command and so
        // releases it.
        client->WindowDocStateOpening(command, reply);
        client->WindowDocState(command, reply);
        break;
    case TOVA_BROWSER_CMD_PROGRESS:
        return client->ProgressNotice(command, reply);
    case TOVA_BROWSER_CMD_CONTENT_ERROR:
        client->ContentError(command, reply);
        break;
    case TOVA_BROWSER_CMD_XML_ERROR:
        client->XMLError(command, reply);
        break;
    case TOVA_BROWSER_CMD_ERROR_NOTICE:
        client->ErrorNotice(command, reply);
        break;
    case TOVA_BROWSER_CMD_DEFERRED_LOCATION:
        client->DeferredLocation(command, reply);
        break;
    case TOVA_BROWSER_CMD_VIEWER_REFERENCE:
        client->ViewerReference(command, reply);
        break;
    default:
        // The user flag is tested first, so a command with both flags goes to UserCommand only. A
        // code with neither flag reaches no operation and stays unanswered.
        if (command->fFlags & TOVA_BROWSER_CMDF_USER)
            client->UserCommand(command, reply);
        else if (command->fFlags & TOVA_BROWSER_CMDF_OWNS_DATA)
            client->UserCommandCopy(command, reply);
        break;
    }
    return 0;
}

}  // namespace tova2
