// Host layer: the browser client's answers to the core's commands, its error
// texts, the secure-page indicator and the operator user commands.
#include "application/win32/client/operatorclient.h"

#include <cstdio>
#include <cstring>

#include "platform/loop/loop.h"
#include "platform/loop/messages.h"
#include "platform/loop/window.h"
#include "platform/net/net.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/helper/tova_helper_app.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_neighbours.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {
namespace {


// ---- small helpers ---------------------------------------------------------------------

bool HasText(TString string)
{
    // A nil handle counts as no text. The string is locked just long enough to read its first
    // byte, and the result is held in a local so that the unlock comes before the return.
    if (!string)
        return false;
    const bool text = static_cast<const char*>(tova_std_vhandle_lock(string))[0] != 0;
    tova_std_vhandle_unlock(string);
    return text;
}

// The cast relies on fBase lying at the start of CKernelOperatorClient and on the client having
// been built by CKernelOperatorClient_Construct. For this reason no entry of
// kKernelBrowserClient_Class may call it.
CKernelOperatorClient* Operator(CKernelBrowserClient* client) { return reinterpret_cast<CKernelOperatorClient*>(client); }

// Hands the command back to the core with the reply as it stands and passes on the core's result.
// An operation that returns 0 without coming through here leaves the answer to somebody else.
int32_t Reply(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    return client->fCore->fReplyToCommand(client->fBrowser, command, reply);
}

// Sets the first reply word alone; the other words keep what the caller or the core put there.
int32_t ReplyWith(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply, intptr_t value)
{
    reply->fR[0] = value;
    return Reply(client, command, reply);
}

const char* Text(CKernelBrowserClient* client, int32_t index) { return client->fHost->fText(client->fHostCore, index); }

// The result is the button pressed, which callers compare with the kKernelBox_ values; callers
// that just give notice drop it.
int32_t ShowBox(CKernelBrowserClient* client, const char* text, uint32_t flags)
{
    return client->fHost->fShowMessageBox(client->fHostCore, text, "", flags);
}

// The state runs opposite to fSecure: 0 shows a secure page, 1 a page that is not. Passing fSecure
// straight in would turn the indicator round.
void SetIndicator(CKernelBrowserClient* client, int32_t state) { client->fHost->fNotifySSLState(client->fHostCore, state); }

bool HasPrefix(const char* url, const char* prefix)
{
    return url && tova_ss_iprefix_cs(url, static_cast<int32_t>(std::strlen(url)), prefix);
}

// A missing URL is not https, so callers may pass the null that CCommandURL or the core gives for
// "no URL".
bool IsHTTPS(CKernelBrowserClient* client, const char* url) { return url && client->fCore->fURLIsHTTPS(url); }
// This is not the opposite of IsHTTPS: a null URL or one of another scheme is neither, and
// RedirectCheck then leaves fSecure alone.
bool IsPlainOrFile(const char* url) { return HasPrefix(url, "http:") || HasPrefix(url, "file:"); }

bool IsPDFType(int32_t type) { return type == TOVA_CONTENT_PDF || type == TOVA_CONTENT_PDF_2 || type == TOVA_CONTENT_PDF_3; }

// A missing window or root pane counts as showing no PDF, and the content type is asked for after
// the pane is known to have content.
bool WindowShowsPDF(CKernelBrowserClient* client, TBrowserWindow* window)
{
    TBrowserPane* root = window ? client->fCore->fRootPane(client->fBrowser, window) : nullptr;
    return root && client->fCore->fPaneHasContent(client->fBrowser, root) &&
           IsPDFType(client->fCore->fPaneContentType(client->fBrowser, root));
}

void RecordURLWhenAsked(CKernelBrowserClient* client, TBrowserWindow* window, const char* url)
{
    if (url && client->fHost->fWindowLogsURLs(client->fHostCore, window))
        client->fHost->fPageReportRecord(client->fHostCore, url);
}

// ---- the seen-error list ---------------------------------------------------------------

uint32_t ErrorPair(int32_t code, int32_t detail)
{
    // Packs the low 16 bits of both numbers into one word, so that the list is compared word by
    // word. Code -599 with detail 404 becomes 0xFDA90194. The code is made unsigned before the
    // shift because it is usually negative. Details that differ by a multiple of 65536 give the
    // same word.
    return static_cast<uint32_t>(code) << 16 | (static_cast<uint32_t>(detail) & 0xFFFF);
}

// The handle and the count are cleared together, since SeenBefore reads the list up to the count
// and takes a nil handle as the sign to allocate a new one. Runs when a window's progress ends and
// when the client is destructed.
void ForgetErrors(CKernelOperatorClient* self)
{
    if (self->fSeenErrors)
        tova_std_vhandle_free(self->fSeenErrors);
    self->fSeenErrors = tova_vhandle_nil;
    self->fSeenErrorCount = 0;
}

// True when the pair was reported on this page already; else it is added. A
// pair that cannot be kept for want of memory is reported (again).
bool SeenBefore(CKernelOperatorClient* self, int32_t code, int32_t detail)
{
    // The pair -1, -1 is treated as reported from the start, so it gives no box and takes no place
    // in the list.
    if (code == -1 && detail == -1)
        return true;
    const uint32_t pair = ErrorPair(code, detail);
    if (self->fSeenErrors) {
        const auto* words = static_cast<const uint32_t*>(tova_std_vhandle_lock(self->fSeenErrors));
        bool seen = false;
        for (int32_t i = 0; i < self->fSeenErrorCount && !seen; ++i)
            seen = words[i] == pair;
        tova_std_vhandle_unlock(self->fSeenErrors);
        if (seen)
            return true;
    }
    // Room for one more pair than is held. The first pair allocates 4 bytes; the second needs 8,
    // so the block grows to 16 and takes four pairs; the fifth needs 20 and gets 40. Doubling
    // keeps the number of reallocations small.
    const int32_t bytes = (self->fSeenErrorCount + 1) * static_cast<int32_t>(sizeof(uint32_t));
    if (!self->fSeenErrors) {
        self->fSeenErrors = tova_std_vhandle_alloc(bytes);
        if (!self->fSeenErrors)
            return false;
    } else if (tova_std_vhandle_size(self->fSeenErrors) < bytes &&
               !tova_std_vhandle_realloc(self->fSeenErrors, bytes * 2)) {
        return false;
    }
    // The list is locked afresh because growing it may have moved the block, and the count is
    // raised together with the write so that it covers filled words alone.
    auto* words = static_cast<uint32_t*>(tova_std_vhandle_lock(self->fSeenErrors));
    words[self->fSeenErrorCount++] = pair;
    tova_std_vhandle_unlock(self->fSeenErrors);
    return false;
}

// A nil realm means that no authentication was asked for since the last progress end. That differs
// from a stored empty string, which means a request came without a realm.
void ForgetRealm(CKernelOperatorClient* self)
{
    if (self->fLastRealm)
        tova_std_vhandle_free(self->fLastRealm);
    self->fLastRealm = tova_vhandle_nil;
}

// ---- the base client -------------------------------------------------------------------

int32_t BaseUnchanged(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    // Answers with the reply just as the core prepared it.
    return Reply(client, command, reply);
}

int32_t BaseOne(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyWith(client, command, reply, 1);
}

int32_t BaseZero(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    return ReplyWith(client, command, reply, 0);
}

int32_t BaseHostCommand(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    return client->fHost->fBaseCommand(client->fHostCore, command, reply);
}

int32_t BaseAuthentication(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    (void)client->fHost->fAuthenticationPrompt(client->fHostCore, command, reply);
    // The prompt is given the command and the reply itself, so its result is dropped and no Reply
    // follows here.
    return 0;
}

int32_t BaseFileDownload(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    return client->fHost->fFileDownload(client->fHostCore, command, reply);
}

// Returns 0 without calling Reply, which tells the caller that the command was not answered here.
int32_t NoAnswer(CKernelBrowserClient*, TBrowserCommand*, TBrowserReply*) { return 0; }

// ---- security --------------------------------------------------------------------------

// The indicator from a URL alone: an https page shows secure.
void IndicatorFromURL(CKernelBrowserClient* client, const char* url) { SetIndicator(client, IsHTTPS(client, url) ? 0 : 1); }

// ---- operations by command code --------------------------------------------------------

int32_t LocationCheck(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    // The copy holds the URL as zero-ended text until the function returns. It is recorded before
    // the PDF test, so a location that is then answered with 0 is in the page report as well.
    const CCommandURL url(command->fLoad.fContentRequest.fURL);
    if (url.Get())
        client->fHost->fPageReportRecord(client->fHostCore, url.Get());
    // The PDF host may be absent. In its mode 1 the location is answered 0 at once, and neither
    // the scheme check nor the reset of fReady takes place.
    TPDFHostCore* pdf = client->fWords->fPDF;
    if (pdf && pdf->fPDFMode == 1)
        return ReplyWith(client, command, reply, 0);
    // The scheme check runs for its effect in the host; the answer is 1 whatever it finds.
    client->fHost->fCheckScheme(client->fHostCore, command);
    if (pdf)
        pdf->fReady = 0;
    return ReplyWith(client, command, reply, 1);
}

int32_t LinkFollowed(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    return client->fHost->fOnLinkFollowed(client->fHostCore, command, reply);
}

int32_t HistoryStep(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    TBrowserWindow* window = command->fHistoryMove.fWindow;
    const CCommandURL url(command->fHistoryMove.fURL);
    // The security state is brought up to date before the core gets its answer. A history step
    // carries no content request, hence the null, and fLocalHTTPS stays 0.
    OperatorClient_UpdateSecurity(Operator(client), window, url.Get(), nullptr);
    const int32_t result = ReplyWith(client, command, reply, 1);
    // Recording follows the reply, so the result is kept in a local. The URL is this function's
    // own copy and does not depend on the command any more.
    RecordURLWhenAsked(client, window, url.Get());
    return result;
}

// The request's load flag of a redirect that the operator package checks.
constexpr uint32_t kRedirectCheckedByOperator = 0x4000;

// Answers 1 unless the channel carries the checked flag and the redirect matters to security. With
// the flag, http: to https: answers 0 and sets fSecure, https to http: or file: answers 0 and
// clears it. Without the flag the answer stays 1 in both cases; leaving https still clears
// fSecure, while entering https leaves it as it was.
int32_t RedirectCheck(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    CKernelOperatorClient* self = Operator(client);
    const CCommandURL fromText(command->fRedirect.fOldURL);
    const CCommandURL toText(command->fRedirect.fNewURL);
    const char* from = fromText.Get();
    const char* to = toText.Get();
    const bool fromSecure = IsHTTPS(client, from);
    const bool toSecure = IsHTTPS(client, to);
    intptr_t answer = 1;
    if (THTTPChannel_RequestLoadFlags(command->fRedirect.fChannel) & kRedirectCheckedByOperator) {
        if (IsPlainOrFile(from) && toSecure) {
            answer = 0;
            self->fSecure = 1;
        } else if (fromSecure && IsPlainOrFile(to)) {
            answer = 0;
            // An https page that redirects to a URL the core compares as equal is answered 0 too,
            // but fSecure keeps its value because both ends are secure.
            self->fSecure = 0;
        } else if (fromSecure && to && client->fCore->fURLCompareUS(from, to) == 0) {
            answer = 0;
        }
    } else if (fromSecure && IsPlainOrFile(to)) {
        self->fSecure = 0;
    }
    return ReplyWith(client, command, reply, answer);
}

int32_t Code9(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    // Clears fSecure and leaves the reply to the core's own values; the indicator is not touched
    // here.
    Operator(client)->fSecure = 0;
    return Reply(client, command, reply);
}

int32_t Authentication(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    // Goes from the cheapest test to the prompt: a repeated request is answered 0, a realm asked
    // for before gets a notice, a digest challenge is turned down with a box, and what is left
    // goes to the host's prompt.
    CKernelOperatorClient* self = Operator(client);
    // The network's try count: 1 marks a request repeated with the answer it had.
    if (command->fAuth.fValue == 1)
        return ReplyWith(client, command, reply, 0);
    // The handle belongs to the command, so what is kept in fLastRealm for the next request is a
    // new string and not this handle.
    const TString realm = command->fAuth.fRealm;  // none reads as an empty realm
    bool boxShown = false;
    // The same realm asked for twice before progress ends means the earlier answer did not get
    // through, so text 52 is shown before the user is prompted again. A request without a realm
    // matches a stored empty string.
    if (self->fLastRealm && (realm ? TString_EqualsTS(self->fLastRealm, realm) : TString_EqualsCS(self->fLastRealm, ""))) {
        (void)ShowBox(client, Text(client, 52), 1);
        boxShown = true;
    } else {
        // The old realm is released before the new one is stored, otherwise its handle would be
        // lost.
        ForgetRealm(self);
        // A realm that cannot be kept only costs the repeated request's notice.
        self->fLastRealm = realm ? String_NewTS(realm) : String_NewCS("");
    }
    // The second text is the digest challenge; a Basic request has none.
    if (HasText(command->fAuth.fText2)) {
        (void)ShowBox(client, Text(client, 53), 1);
        // The digest case is answered here without the host's prompt. Its realm has been
        // remembered already, so a repeat shows text 52 first and text 53 after it.
        return ReplyWith(client, command, reply, 0);
    }
    const int32_t answer = client->fHost->fAuthenticationPrompt(client->fHostCore, command, reply);
    // boxShown keeps text 52 from appearing twice for one request. Where the box is shown here,
    // the declined mark is set with it, and BrowserErrorText uses that mark to stay silent on the
    // 401 that follows.
    if (answer != kKernelBox_OK && !boxShown) {
        (void)ShowBox(client, Text(client, 52), 1);
        self->fAuthenticationDeclined = 1;
    }
    // No Reply here: the prompt had the command and the reply.
    return 0;
}

// One group of verification bits with the host text that explains it. fQuestion chooses between a
// box the user answers with yes or no and a plain notice that ends the matter.
struct TCertificateRow {
    uint32_t fBits;
    int32_t fText;
    bool fQuestion;
};

// The one is a 32-bit unsigned value, so shifts up to bit 31 are defined.
constexpr uint32_t Bit(int n) { return uint32_t{1} << n; }

// In the order they are tested: the first row with one of its bits set wins.
constexpr TCertificateRow kCertificateRows[] = {
    {Bit(16) | Bit(17) | Bit(19) | Bit(25) | Bit(29), 86, false},
    {Bit(27), 85, false},
    {Bit(30) | Bit(0), 82, true},
    {Bit(28), 84, false},
    {Bit(3), 81, true},
    {Bit(1), 83, true},
    {Bit(2), 80, true},
};

// ~word + 1 is the two's complement negative, which shares just the lowest set bit with the word:
// 0xA0000 (bits 17 and 19) gives 0x20000. Zero gives zero.
uint32_t LowestBit(uint32_t word) { return word & (~word + 1); }

// Reduces the result word to one reason and either asks the user or tells them. With bits 0 and 3
// set, the row of bits 30 and 0 comes first, so fId becomes 1 and text 82 is asked; Yes answers 1,
// and anything else 0. The state left in fSSLQuestionState decides what BrowserErrorText says if a
// connection error follows.
int32_t CertificateQuestion(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    CKernelOperatorClient* self = Operator(client);
    // The SSL module's verification result word.
    const uint32_t word = static_cast<uint32_t>(command->fServerCert.fId);
    // Defaults for a word that matches no row: text 84 as a notice, answer 0, and fId left as it
    // came.
    int32_t text = 84;
    bool question = false;
    for (const TCertificateRow& row : kCertificateRows) {
        if (word & row.fBits) {
            // The command's own word is narrowed to the lowest bit of the winning row, so later
            // readers of the command see a single reason. The lowest bit is taken within the row,
            // not within the whole word.
            command->fServerCert.fId = static_cast<int32_t>(LowestBit(word & row.fBits));
            text = row.fText;
            question = row.fQuestion;
            break;
        }
    }
    intptr_t answer = 0;
    if (question) {
        const int32_t result = ShowBox(client, Text(client, text), 4);
        // A box that ends with neither Yes nor No leaves the answer 0 and the question state as it
        // was, so a later error is not worded as a declined question.
        if (result == kKernelBox_Yes)
            answer = 1;
        else if (result == kKernelBox_No)
            self->fSSLQuestionState = kSSLQuestion_Declined;
    } else {
        (void)ShowBox(client, Text(client, text), 0x401);
        // The user has just been told the reason; this state makes BrowserErrorText return false
        // for codes -192 to -189, so no second box follows.
        self->fSSLQuestionState = kSSLQuestion_BoxShown;
    }
    return ReplyWith(client, command, reply, answer);
}

// Maps a MIME id of the download to the anchor event the host is sent and the text that goes with
// it.
struct TDownloadRow {
    int32_t fType;
    int32_t fEvent;
    int32_t fText;
};

constexpr TDownloadRow kDownloadRows[] = {
    {16, 12, 31}, {10010, 12, 31}, {10007, 10, 30}, {10009, 8, 29}, {10011, 8, 29},
};

// The downloads the host's own players take become anchor events and stay
// unanswered: the main program fetches them itself.
int32_t Download(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    // Type 10007, for example, sends event 10 with text 30 and returns 0. A type without a row
    // falls through to the host's ordinary file download.
    const int32_t type = THelperStream_MimeId(command->fHelper.fStream);
    for (const TDownloadRow& row : kDownloadRows) {
        if (row.fType == type) {
            client->fHost->fNotifyAnchorEvent(client->fHostCore, row.fEvent, Text(client, row.fText));
            return 0;
        }
    }
    return BaseFileDownload(client, command, reply);
}

// The secure stream's states of code 20.
constexpr int32_t kStreamState_SSLStarted = 1024;
constexpr int32_t kStreamState_SSLSecured = 2048;

// Notes that a secure connection has begun and sets the indicator early; the lasting decision is
// made by RecomputeIndicator at pane state 3, which reads the fSSLEvent set here. States other
// than the two named ones just pass to the core.
int32_t SSLEvents(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    CKernelOperatorClient* self = Operator(client);
    // A stream's state names no window: the events are the current window's.
    TBrowserWindow* window = client->fCore->fCurrentWindow(client->fBrowser);
    const int32_t state = command->fStreamState.fState;
    if (state == kStreamState_SSLStarted) {
        self->fSecure = 0;
        self->fSSLEvent = 1;
        // The indicator is set to secure first and taken back below when the previous and current
        // documents compare equal, the window's saved page type is 2, or the host reports an
        // operator page without SSL.
        SetIndicator(client, 0);
        const char* previous = client->fCore->fPreviousDocURL(client->fBrowser, window);
        const char* current = client->fCore->fCurrentDocURL(client->fBrowser, window);
        if ((previous && current && client->fCore->fURLCompareUS(previous, current) == 0) ||
            client->fCore->fWindowSavedPageType(client->fBrowser, window) == 2 ||
            client->fHost->fOperatorNoSSLPage(client->fHostCore))
            SetIndicator(client, 1);
    } else if (state == kStreamState_SSLSecured) {
        SetIndicator(client, 0);
    }
    return Reply(client, command, reply);
}

// Decides fSecure in two steps and then shows it. An SSL event since the last pane state 0 or 1
// makes the page secure; without one, an https target over a root document that is not secure
// clears it; otherwise the earlier value stands. A secure result is then checked against the
// hosts.
void RecomputeIndicator(CKernelBrowserClient* client, TBrowserCommand* command)
{
    CKernelOperatorClient* self = Operator(client);
    TBrowserWindow* window = command->fPaneState.fTarget.fWindow;
    const CCommandURL targetText(command->fPaneState.fURL);
    const char* target = targetText.Get();
    if (self->fSSLEvent)
        self->fSecure = 1;
    else if (!client->fCore->fIsRootDocSecure(client->fBrowser, window) && IsHTTPS(client, target))
        self->fSecure = 0;
    if (self->fSecure) {
        // When the previous and current documents are on different hosts, or the saved page type
        // is 2, the earlier state says nothing about the new target, so the target's own scheme
        // decides. The host comparison may wait for name lookups; it is reached only when fSecure
        // is set and both URLs exist.
        const char* previous = client->fCore->fPreviousDocURL(client->fBrowser, window);
        const char* current = client->fCore->fCurrentDocURL(client->fBrowser, window);
        if ((previous && current && !client->fClass->fIsSameHost(client, previous, current)) ||
            client->fCore->fWindowSavedPageType(client->fBrowser, window) == 2)
            self->fSecure = IsHTTPS(client, target) ? 1 : 0;
    }
    SetIndicator(client, self->fSecure ? 0 : 1);
}

// States 0 and 1 drop an SSL event left from before, so that state 3 counts just those that came
// since. State 3 settles the indicator. State 7 marks the page report ready. Other states pass
// through.
int32_t PaneState(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    const int32_t state = command->fPaneState.fState;
    TBrowserPane* pane = command->fPaneState.fTarget.fPane;
    if (state == 0 || state == 1) {
        Operator(client)->fSSLEvent = 0;
    } else if (state == 3) {
        RecomputeIndicator(client, command);
    } else if (state == 7) {
        // A pending animation download holds back the ready mark, as does a missing or empty pane.
        if (!client->fHost->fAnimationDownloadPending(client->fHostCore) && pane &&
            client->fCore->fPaneHasContent(client->fBrowser, pane))
            client->fHost->fPageReportMarkReady(client->fHostCore);
    }
    return Reply(client, command, reply);
}

int32_t ReportCurrentURL(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply,
                         bool keep_viewer_root)
{
    TBrowserWindow* current = client->fCore->fCurrentWindow(client->fBrowser);
    TBrowserPane* root = current ? client->fCore->fRootPane(client->fBrowser, current) : nullptr;
    // Only the root pane of the current window names the page; a change in a frame or in another
    // window is answered without telling the host.
    if (root && command->fPaneState.fTarget.fPane == root) {
        const char* url = client->fCore->fRootPaneURL(client->fBrowser, current);
        const bool viewer = keep_viewer_root && client->fCore->fPaneHasContent(client->fBrowser, root) &&
                            client->fCore->fPaneContentType(client->fBrowser, root) == TOVA_CONTENT_VIEWER;
        if (url && !(viewer && std::strcmp(url, "http:///") == 0))
            client->fHost->fNotifyCurrentURL(client->fHostCore, url);
    }
    return Reply(client, command, reply);
}

// A viewer's empty location is the viewer's own: the host keeps the URL
// it had.
int32_t CurrentURL(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    return ReportCurrentURL(client, command, reply, true);
}

// Reports a viewer's empty location as well; used by kKernelOperatorClient_EveryURLClass.
int32_t CurrentURLEvery(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    return ReportCurrentURL(client, command, reply, false);
}

// The progress states of code 23.
constexpr int32_t kProgress_Start = 0;
// Values other than start and end also occur in the handling: WindowProgress uses them to reset
// the certificate question state.
constexpr int32_t kProgress_End = 2;

// These follow the layout of Win32 key messages: the low word is the repeat count, here 1, and a
// key-up also sets bit 30 (the key was down) and bit 31 (it is being released).
constexpr plat::LParam kKeyDownBits = 1;
constexpr plat::LParam kKeyUpBits = static_cast<plat::LParam>(0xC0000001u);

// The animation starts as a handset user would start it. The keys go to the
// kernel's own window: the system-wide keyboard events would reach whatever
// window has the focus when they are taken, maybe another program's.
void PressKey(CKernelBrowserClient* client, int32_t key)
{
    (void)plat::MessagePost(client->fHostWindow, plat::msg::KeyDown, static_cast<plat::WParam>(key), kKeyDownBits);
    (void)plat::MessagePost(client->fHostWindow, plat::msg::KeyUp, static_cast<plat::WParam>(key), kKeyUpBits);
}

constexpr int32_t kVK_Return = 13;
constexpr int32_t kVK_Down = 40;

void StartAnimationOfPage(CKernelBrowserClient* client, TBrowserWindow* window)
{
    // The first filled slot decides alone: every path after it returns, so a later plugin is not
    // tried even when this one proves unfit.
    for (int32_t slot = 0; slot < TOVA_BROWSER_PLUGIN_SLOTS; ++slot) {
        void* instance = client->fCore->fPluginSlot(client->fBrowser, slot);
        if (!instance)
            continue;
        if (!client->fCore->fPluginAnimationValid(client->fBrowser, instance))
            return;
        // The host is pointed at the instance before the content checks, because the text input
        // test further down asks the host about its animation. It stays pointed there even if no
        // key is sent.
        client->fHost->fPointAnimationHost(client->fHostCore, instance);
        TBrowserPane* root = client->fCore->fRootPane(client->fBrowser, window);
        if (!root || !client->fCore->fPaneHasContent(client->fBrowser, root) ||
            client->fCore->fPaneContentType(client->fBrowser, root) != TOVA_CONTENT_ANIMATION)
            return;
        const bool focused = client->fCore->fFocusMoveInfo(client->fBrowser, window);
        // In text input mode the keys would count as the user's typing, so none are posted.
        if (client->fHost->fAnimationTextInputMode(client->fHostCore))
            return;
        // With nothing focused, Down is posted first to bring the focus to the animation and
        // Return then starts it; with a focus already there, an extra Down would move it away.
        if (!focused)
            PressKey(client, kVK_Down);
        PressKey(client, kVK_Return);
        return;
    }
}

// Runs before WindowProgress for the same command and does not call Reply, so the command is
// answered once, by WindowProgress.
int32_t WindowProgressLog(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply*)
{
    TBrowserWindow* window = command->fWindow.fWindow;
    if (window)
        RecordURLWhenAsked(client, window, client->fCore->fRootPaneURL(client->fBrowser, window));
    return 0;
}

int32_t WindowProgress(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    CKernelOperatorClient* self = Operator(client);
    const TBrowserCoreProcs* core = client->fCore;
    TBrowserWindow* window = command->fWindow.fWindow;
    // A null window never counts as current, even when the core has no current window and gives
    // null as well.
    const bool current = window && window == core->fCurrentWindow(client->fBrowser);
    const int32_t state = command->fWindow.fState;
    // Only the current window drives the loading word and the host's progress display; fSecure
    // starts at 0 until the load shows otherwise.
    if (current && state == kProgress_Start) {
        client->fWords->fLoading = 1;
        self->fSecure = 0;
        client->fHost->fSetProgressState(client->fHostCore, 1);
    } else if (current && state == kProgress_End) {
        client->fWords->fLoading = 0;
        client->fHost->fSetProgressState(client->fHostCore, 0);
        // At the end the root document itself settles fSecure, whatever redirects and SSL events
        // had set during the load.
        self->fSecure = core->fIsRootDocSecure(client->fBrowser, window) ? 1 : 0;
        TBrowserPane* root = core->fRootPane(client->fBrowser, window);
        // The document is recorded once no window is still in progress, so a page with frames is
        // not recorded while part of it is loading. An empty root pane or a pending animation
        // download also prevents it.
        if (core->fNumOfProgressingWindows(client->fBrowser) == 0 && root && core->fPaneHasContent(client->fBrowser, root) &&
            !client->fHost->fAnimationDownloadPending(client->fHostCore)) {
            client->fHost->fRecordRootDocument(client->fHostCore, core->fPaneContentLength(client->fBrowser, root), root);
            if (IsPDFType(core->fPaneContentType(client->fBrowser, root)))
                core->fWindowSetDisplayWordBit(client->fBrowser, window, 1);
        }
    }
    // Applies to the end of any window, current or not. Dropping the seen errors and the realm
    // lets the next load report the same error again and ask for the same realm without the repeat
    // notice.
    if (state == kProgress_End) {
        ForgetErrors(self);
        ForgetRealm(self);
        if (window) {
            self->fSecure = core->fIsRootDocSecure(client->fBrowser, window) ? 1 : 0;
            (void)plat::WindowFocusSet(client->fHostWindow);
            // A saved page of type 2 with data id 0 has the kept connections closed before the
            // next request can use them.
            if (core->fWindowSavedPageType(client->fBrowser, window) == 2 &&
                core->fWindowSavedPageDataID(client->fBrowser, window) == 0)
                core->fCloseAllKeepAlive(client->fBrowser);
            // Comes last, after the host window has been given the focus, since the keys it posts
            // go to that window.
            StartAnimationOfPage(client, window);
        }
    } else if (state != kProgress_Start) {
        // A state between start and end puts the certificate question back to its beginning, so an
        // answer given earlier does not affect the wording of a later error.
        self->fSSLQuestionState = kSSLQuestion_Start;
    }
    return Reply(client, command, reply);
}

int32_t PageEnd(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    client->fHost->fPageReportState(client->fHostCore, 2);
    client->fWords->fPageEnded = 1;
    return Reply(client, command, reply);
}

// ---- error texts -----------------------------------------------------------------------

// The longest host text with "(%d)" behind it.
constexpr int32_t kErrorTextBytes = 288;

// An empty text means that there is no box to show, which BrowserError tests by the first byte.
struct TErrorText {
    char fText[kErrorTextBytes];
};

// A null text becomes an empty one, and a text that is too long is cut at 287 bytes plus the
// closing zero.
void SetText(TErrorText* out, const char* text)
{
    std::snprintf(out->fText, sizeof out->fText, "%s", text ? text : "");
}

// Status 500 appends "(500)" to the text. The number comes last, so it is what an overlong text
// would lose.
void SetTextWithNumber(TErrorText* out, const char* text, int32_t number)
{
    std::snprintf(out->fText, sizeof out->fText, "%s(%d)", text ? text : "", number);
}

struct TStatusRow {
    int32_t fStatus;
    int32_t fText;
};

// Statuses with a text of their own: 404 gives text 55. One without a row, such as 500, gets text
// 62 with the number behind it. 401 is handled before this table is read.
constexpr TStatusRow kHTTPStatusTexts[] = {
    {204, 46}, {205, 47}, {400, 51}, {403, 54}, {404, 55}, {408, 56}, {452, 58}, {504, 59},
};

struct TErrorRangeRow {
    int32_t fFirst;
    int32_t fLast;
    int32_t fText;
};

// Both ends of a range belong to it, and the ranges do not overlap, so their order has no effect.
// Codes -192 to -189, -186, -181 and -180 are missing because BrowserErrorText takes them earlier;
// -185 has no row and gets the general text.
constexpr TErrorRangeRow kErrorRangeTexts[] = {
    {-600, -600, 63}, {-300, -300, 90}, {-299, -299, 91}, {-200, -197, 71}, {-196, -193, 69},
    {-188, -188, 68}, {-187, -187, 69}, {-184, -182, 53}, {-179, -178, 65},
};

// Step 1 of an error: the page has ended, and the indicator follows the root pane.
void ErrorEndsPage(CKernelBrowserClient* client, TBrowserWindow* window)
{
    // Without a window there is no URL, and the indicator then shows a page that is not secure.
    client->fWords->fPageEnded = 1;
    IndicatorFromURL(client, window ? client->fCore->fRootPaneURL(client->fBrowser, window) : nullptr);
}

// What a content load error (code 26) tells.
struct TBrowserError {
    int32_t fCode;
    int32_t fDetail;  // HTTP status or count
    int32_t fTries;   // of an authentication error, the times the request was tried
    uint32_t fFlags;  // the request's by-flags; 0x100000: no box
    bool fQuiet;      // a request from history: only the errors that always count are shown
    TBrowserWindow* fWindow;
    TBrowserPane* fPane;
};

// Copies the fields out once, so that the steps below work with plain numbers and do not read the
// command's layout.
TBrowserError ErrorOf(const TBrowserCommand* command)
{
    const TBrowserCmdContentError& e = command->fContentError;
    return TBrowserError{e.fError,     static_cast<int32_t>(e.fValue), static_cast<int32_t>(e.fValue2),
                         e.fBy,        e.fFromHistory != 0,             e.fTarget.fWindow,
                         e.fTarget.fPane};
}

constexpr uint32_t kErrorFlag_NoBox = 0x100000;

// Errors of a history request that are still handled: -600, -196 to -187, and -6. The last has no
// text, so it shows no box but still reaches the page report.
bool QuietErrorGoesOn(int32_t code) { return code == -600 || (code >= -196 && code <= -187) || code == -6; }

// Links of these schemes are not pages; with code -5 BrowserError answers them without a box.
bool IsMailLink(const char* url) { return HasPrefix(url, "tel:") || HasPrefix(url, "mailto:") || HasPrefix(url, "tel-av:"); }

// The text of a browser error; false when the command is answered at once.
bool BrowserErrorText(CKernelBrowserClient* client, const TBrowserError& error, TErrorText* out)
{
    CKernelOperatorClient* self = Operator(client);
    const int32_t code = error.fCode;
    const int32_t detail = error.fDetail;
    // Emptied first because several cases return true without a text: 401 after a declined prompt,
    // -180 and -6. True with an empty text skips the box alone, while false also skips the PDF
    // clearing and the page report.
    out->fText[0] = 0;
    if (code == -599) {
        if (detail == 401) {
            // The box needs at least two tries and no declined prompt: one try gives nothing, two
            // give text 53. The declined mark is used up here, so it silences a single 401 and not
            // those after it.
            if (!self->fAuthenticationDeclined && error.fTries >= 2)
                SetText(out, Text(client, 53));
            self->fAuthenticationDeclined = 0;
            return true;
        }
        for (const TStatusRow& row : kHTTPStatusTexts) {
            if (row.fStatus == detail) {
                SetText(out, Text(client, row.fText));
                // HTTP status 205 asks the client to reset its form, so besides the text the
                // pane's form is cleared.
                if (detail == 205 && error.fPane)
                    client->fCore->fPaneResetForm(client->fBrowser, error.fPane);
                return true;
            }
        }
        SetTextWithNumber(out, Text(client, 62), detail);
        return true;
    }
    if (code >= -192 && code <= -189) {
        // The connection failed, so its SSL event must not make RecomputeIndicator count the page
        // as secure.
        self->fSSLEvent = 0;
        if (self->fSSLQuestionState == kSSLQuestion_BoxShown)
            return false;
        // Text 87 when no certificate question was declined, 89 when the user said no to one. If a
        // notice was already shown, the lines above have returned false.
        SetText(out, Text(client, self->fSSLQuestionState == kSSLQuestion_Start ? 87 : 89));
        return true;
    }
    if (code == -181) {
        if (detail == 301 || detail == 302)
            SetText(out, Text(client, detail == 301 ? 49 : 50));
        else
            SetTextWithNumber(out, Text(client, 62), detail);
        return true;
    }
    if (code == -186) {
        // The number is appended here whatever its size, unlike in the general case at the end.
        SetTextWithNumber(out, Text(client, 62), detail);
        return true;
    }
    // These two codes have no text; the command still goes through the remaining steps of
    // BrowserError.
    if (code == -180 || code == -6)
        return true;
    for (const TErrorRangeRow& row : kErrorRangeTexts) {
        if (code >= row.fFirst && code <= row.fLast) {
            SetText(out, Text(client, row.fText));
            return true;
        }
    }
    // The detail is shown when it can be a count or a status: 12 gives text 62 with "(12)", while
    // 5000 or -1 gives text 62 alone.
    if (detail >= 0 && detail <= 999)
        SetTextWithNumber(out, Text(client, 62), detail);
    else
        SetText(out, Text(client, 62));
    return true;
}

// Results that do not put the page report into its error state: statuses 204, 205, 304 and 401 of
// code -599, and detail 302 of code -181.
bool KeepsPageReport(int32_t code, int32_t detail)
{
    return (code == -599 && (detail == 204 || detail == 205 || detail == 304 || detail == 401)) ||
           (code == -181 && detail == 302);
}

int32_t BrowserError(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    const TBrowserError error = ErrorOf(command);
    // Runs before all the tests, so even an error that is then passed over ends the page and
    // updates the indicator.
    ErrorEndsPage(client, error.fWindow);
    const int32_t code = error.fCode;
    // The pair is recorded before the tests below, so an error they pass over counts as reported
    // until the list is emptied at progress end.
    if (SeenBefore(Operator(client), code, error.fDetail))
        return Reply(client, command, reply);
    if (error.fQuiet && !QuietErrorGoesOn(code))
        return Reply(client, command, reply);
    // The temporary copy lives until the whole condition has been evaluated, so the pointer stays
    // valid during the call.
    if (code == -5 && IsMailLink(CCommandURL(command->fContentError.fURL).Get()))
        return Reply(client, command, reply);
    TErrorText text;
    if (!BrowserErrorText(client, error, &text))
        return Reply(client, command, reply);
    // The flag suppresses the box alone; the steps after it are the same with and without one.
    if (!(error.fFlags & kErrorFlag_NoBox) && text.fText[0])
        (void)ShowBox(client, text.fText, 1);
    // Needs both the form control hook and a PDF in the window. The window is cleared before the
    // display is reset, and both happen before the core has its answer.
    if (client->fHost->fFormControlHookInstalled(client->fHostCore) && WindowShowsPDF(client, error.fWindow)) {
        client->fCore->fWindowClear(client->fBrowser, error.fWindow);
        client->fHost->fResetDisplay(client->fHostCore);
    }
    const int32_t result = Reply(client, command, reply);
    // The report state changes after the reply, which is why the result is kept.
    if (!KeepsPageReport(code, error.fDetail))
        client->fHost->fPageReportState(client->fHostCore, 4);
    return result;
}

int32_t LoadErrorNotice(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    // The reason is the detail; the value, of an inclusion or page error, its error code.
    const TBrowserCmdErrorNotice& notice = command->fErrorNotice;
    TBrowserWindow* window = notice.fTarget.fWindow;
    // Report state 1 is set first and so holds for repeated notices and for those passed on to the
    // host.
    client->fHost->fPageReportState(client->fHostCore, 1);
    ErrorEndsPage(client, window);
    const int32_t detail = notice.fReason;
    // The value takes the place of the code in the pair and the reason that of the detail. The
    // list is shared with BrowserError, so a pair one of them has reported is silent in the other.
    if (SeenBefore(Operator(client), static_cast<int32_t>(notice.fValue), detail))
        return Reply(client, command, reply);
    // Reasons 0 to 2 give text 64, 4 gives 63, and 5 and 6 give 51. Reasons 7 and 8 keep 0 and go
    // on without a box. The rest, such as 3 or 9, go to the host's base command, which answers in
    // place of the steps below.
    int32_t text = 0;
    if (detail >= 0 && detail <= 2)
        text = 64;
    else if (detail == 4)
        text = 63;
    else if (detail == 5 || detail == 6)
        text = 51;
    else if (detail != 7 && detail != 8)
        return BaseHostCommand(client, command, reply);
    if (text)
        (void)ShowBox(client, Text(client, text), 1);
    if (WindowShowsPDF(client, window))
        client->fCore->fWindowClear(client->fBrowser, window);
    // Unlike in BrowserError, the display reset depends on the hook alone, whether or not the
    // window shows a PDF.
    if (client->fHost->fFormControlHookInstalled(client->fHostCore))
        client->fHost->fResetDisplay(client->fHostCore);
    return Reply(client, command, reply);
}

// ---- user commands ---------------------------------------------------------------------

int32_t UserCommand(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    // Codes other than the PDF command are left unanswered; the PDF command is handled by the host
    // first and then answered through the core.
    if (command->fCode != kPDF_UserCommand)
        return 0;
    (void)client->fHost->fPDFHandleCommand(client->fHostCore, command, reply);
    return Reply(client, command, reply);
}

int32_t ReplyBuffer(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply, int32_t length)
{
    CKernelOperatorClient* self = Operator(client);
    // The buffer belongs to the client and serves both user commands that return one, so each use
    // wipes what the last left there. The pointer in the reply is valid as long as the client is;
    // length must not exceed the buffer's size.
    std::memset(self->fUserBuffer, 0, sizeof self->fUserBuffer);
    reply->fR[0] = 0;
    reply->fR[1] = reinterpret_cast<intptr_t>(self->fUserBuffer);
    reply->fR[2] = length;
    return Reply(client, command, reply);
}

// Has static storage, so the pointer put into the reply for user command 107 stays valid after the
// call. The length given with it is 12, without the closing zero.
constexpr char kAPDUText[] = "apdu execute";

}  // namespace

// ---- named operations ------------------------------------------------------------------

void OperatorClient_UpdateSecurity(CKernelOperatorClient* client, TBrowserWindow* window, const char* url,
                                   const TContentRequest* request)
{
    // Compares the window's root document with the target. Secure to secure sets fSecure and
    // leaves the indicator; leaving https turns the indicator off; entering it turns the indicator
    // on and sets fSecure; with neither secure nothing more happens. Both words are cleared first,
    // so each path sets just what applies.
    CKernelBrowserClient* base = &client->fBase;
    client->fLocalHTTPS = 0;
    client->fSecure = 0;
    const bool currentSecure = window && base->fCore->fIsRootDocSecure(base->fBrowser, window);
    const bool targetSecure = IsHTTPS(base, url);
    if (currentSecure && targetSecure) {
        client->fSecure = 1;
    } else if (currentSecure) {
        SetIndicator(base, 1);
    } else if (!targetSecure) {
        return;
    } else {
        // An https page that can be had without the network is marked as local; a caller without a
        // request, such as HistoryStep, never sets the mark.
        if (request && !base->fCore->fRequestNeedsNetwork(request))
            client->fLocalHTTPS = 1;
        SetIndicator(base, 0);
        client->fSecure = 1;
    }
    // Connections kept alive are closed when the step crosses between secure and not secure, in
    // either direction.
    if (currentSecure != targetSecure)
        base->fCore->fCloseAllKeepAlive(base->fBrowser);
}

namespace {

struct THostAndPort {
    char fHost[256];
    int32_t fPort;
};

// The host and port of an absolute URL; the scheme's own port when it names none.
bool ParseHostAndPort(const char* url, THostAndPort* out)
{
    // A URL without "://" has no host to find, and a null URL is treated the same way.
    const char* marks = url ? std::strstr(url, "://") : nullptr;
    if (!marks)
        return false;
    // Other schemes get port 0 unless the URL names one, so two such URLs can still match each
    // other.
    out->fPort = HasPrefix(url, "https:") ? 443 : HasPrefix(url, "http:") ? 80 : 0;
    const char* host = marks + 3;
    // The host part ends at the first slash, question mark or hash sign, or at the end of the
    // text, so an @ or a colon in the path is not looked at.
    const char* end = host + std::strcspn(host, "/?#");
    // Skips user information: the host begins after the last @ in this part. From u@h:81/x come
    // host h and port 81.
    for (const char* at = host; at < end; ++at)
        if (*at == '@')
            host = at + 1;
    const char* colon = host;
    while (colon < end && *colon != ':')
        ++colon;
    // An empty host fails, as does one of 256 bytes or more, which would leave no room for the
    // closing zero.
    const size_t length = static_cast<size_t>(colon - host);
    if (length == 0 || length >= sizeof out->fHost)
        return false;
    std::memcpy(out->fHost, host, length);
    out->fHost[length] = 0;
    if (colon < end) {
        int32_t port = 0;
        for (const char* digit = colon + 1; digit < end; ++digit) {
            // The size test comes before the multiplication, so the value cannot pass 655359 and
            // the int32_t does not overflow however many digits follow.
            if (*digit < '0' || *digit > '9' || port > 65535)
                return false;
            port = port * 10 + (*digit - '0');
        }
        // A colon with nothing behind it keeps the scheme's own port.
        if (colon + 1 < end)
            out->fPort = port;
    }
    return true;
}

constexpr int kAddressesPerHost = 16;

// The array must have room for kAddressesPerHost endpoints. A negative count is a failed lookup
// and is printed; zero means no address was found and is returned quietly.
int ResolveOrReport(const char* host, plat::net::Endpoint* addresses)
{
    int error = 0;
    const int count = plat::net::ResolveHostAddresses(host, addresses, kAddressesPerHost, &error);
    if (count < 0)
        std::printf("Error: %u\n", static_cast<unsigned>(error));
    return count;
}

}  // namespace

// The system's resolver waits for its answer on the user-interface thread;
// only pane state 3 with two documents asks.
tova_bool OperatorClient_IsSameHost(CKernelBrowserClient*, const char* url1, const char* url2)
{
    THostAndPort first;
    THostAndPort second;
    // The ports are compared before any lookup, so URLs on different ports are told apart without
    // waiting. A URL that cannot be parsed matches nothing.
    if (!ParseHostAndPort(url1, &first) || !ParseHostAndPort(url2, &second) || first.fPort != second.fPort)
        return 0;
    plat::net::Endpoint addresses1[kAddressesPerHost];
    plat::net::Endpoint addresses2[kAddressesPerHost];
    const int count1 = ResolveOrReport(first.fHost, addresses1);
    if (count1 <= 0)
        return 0;
    // A failed second lookup needs no test of its own: with a count of zero or less the inner loop
    // does not run and the result is 0.
    const int count2 = ResolveOrReport(second.fHost, addresses2);
    for (int i = 0; i < count1; ++i)
        for (int j = 0; j < count2; ++j)
            if (std::memcmp(addresses1[i].address, addresses2[j].address, 4) == 0)
                return 1;
    return 0;
}

// Turns the command's counted string into zero-ended text. With a nil URL or when memory runs out
// there is no copy, and callers have to test Get() for null.
CCommandURL::CCommandURL(TFixedString url)
{
    if (!url)
        return;
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
    // One byte more than the length for the closing zero, which is written by hand because the
    // copy takes over just the counted bytes.
    fCopy = static_cast<char*>(tova_std_memory_alloc(block->fLength + 1));
    if (fCopy) {
        std::memcpy(fCopy, block->fText, static_cast<size_t>(block->fLength));
        fCopy[block->fLength] = 0;
        fLength = block->fLength;
    }
    tova_std_handle_unlock(url);
}

CCommandURL::~CCommandURL()
{
    // Pointers obtained from Get() end with the object, so they must not be stored beyond the
    // operation.
    if (fCopy)
        tova_std_memory_free(fCopy);
}

int32_t OperatorClient_OnUserCommand(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    // Reached for commands with TOVA_BROWSER_CMDF_OWNS_DATA whose code OnCommand does not handle
    // itself. Each code listed is answered here except 102, which the host answers.
    switch (command->fCode) {
    case 101:
        return ReplyBuffer(client, command, reply, 128);
    case 102:
        return client->fHost->fOnOperatorAnchor(client->fHostCore, command, reply);
    case 103:
        return ReplyWith(client, command, reply, 0);
    case 105:
        return ReplyWith(client, command, reply, 1);
    case 107:
        // The first reply word is left as it came; the text and its length go into the second and
        // third.
        reply->fR[1] = reinterpret_cast<intptr_t>(kAPDUText);
        reply->fR[2] = static_cast<intptr_t>(sizeof kAPDUText - 1);
        return Reply(client, command, reply);
    case 108:
        return ReplyBuffer(client, command, reply, kOperatorClient_UserBufferBytes);
    case 109:
        return ReplyWith(client, command, reply, 18);
    default:
        return 0;  // 106 and the codes the operator package does not know stay unanswered
    }
}

namespace {

void DestructOperator(CKernelBrowserClient* client) { CKernelOperatorClient_Destruct(Operator(client)); }

}  // namespace

// The plain client's behaviour. fDestruct, fIsSameHost and fSetWord are null, so a caller may use
// them only through a table that fills them in. None of the functions named here touches the
// operator client's own fields.
const TKernelBrowserClientClass kKernelBrowserClient_Class = {
    .fDestruct = nullptr,
    .fLocationCheck = BaseOne,
    .fLinkFollowed = BaseUnchanged,
    .fEmpty = BaseUnchanged,
    .fHistoryStep = BaseOne,
    .fCode3 = BaseOne,
    .fRedirectCheck = BaseOne,
    .fCode6 = BaseOne,
    .fAuthentication = BaseAuthentication,
    .fCertificateQuestion = BaseZero,
    .fCode9 = BaseUnchanged,
    .fCodes10To15 = {BaseHostCommand, BaseHostCommand, BaseHostCommand, BaseHostCommand, BaseHostCommand,
                     BaseHostCommand},
    .fDownload = BaseFileDownload,
    .fCode17 = BaseHostCommand,
    .fSSLEvents = BaseUnchanged,
    .fPaneState = BaseUnchanged,
    .fCurrentURL = BaseUnchanged,
    .fWindowProgress = BaseUnchanged,
    .fCode25 = BaseHostCommand,
    .fBrowserError = BaseUnchanged,
    .fPageEnd = BaseUnchanged,
    .fIsSameHost = nullptr,
    .fLoadErrorNotice = BaseHostCommand,
    .fCopiedDataUserCommand = NoAnswer,
    .fUserCommand = NoAnswer,
    .fWindowProgressLog = NoAnswer,
    .fNeverDispatched = NoAnswer,
    .fSetWord = nullptr,
};

namespace {

void SetWord(CKernelBrowserClient* client, int32_t word) { client->fWord = word; }

}  // namespace

// Overrides what the operator client does differently; the Base entries behave as in the table
// above. RecomputeIndicator calls fIsSameHost through this table, so that entry must not be null.
const TKernelBrowserClientClass kKernelOperatorClient_Class = {
    .fDestruct = DestructOperator,
    .fLocationCheck = LocationCheck,
    .fLinkFollowed = LinkFollowed,
    .fEmpty = BaseUnchanged,
    .fHistoryStep = HistoryStep,
    .fCode3 = BaseOne,
    .fRedirectCheck = RedirectCheck,
    .fCode6 = BaseOne,
    .fAuthentication = Authentication,
    .fCertificateQuestion = CertificateQuestion,
    .fCode9 = Code9,
    .fCodes10To15 = {BaseHostCommand, BaseHostCommand, BaseHostCommand, BaseHostCommand, BaseHostCommand,
                     BaseHostCommand},
    .fDownload = Download,
    .fCode17 = BaseHostCommand,
    .fSSLEvents = SSLEvents,
    .fPaneState = PaneState,
    .fCurrentURL = CurrentURL,
    .fWindowProgress = WindowProgress,
    .fCode25 = BaseHostCommand,
    .fBrowserError = BrowserError,
    .fPageEnd = PageEnd,
    .fIsSameHost = OperatorClient_IsSameHost,
    .fLoadErrorNotice = LoadErrorNotice,
    .fCopiedDataUserCommand = OperatorClient_OnUserCommand,
    .fUserCommand = UserCommand,
    .fWindowProgressLog = WindowProgressLog,
    .fNeverDispatched = NoAnswer,
    .fSetWord = SetWord,
};

// Built as a copy so that a change to the operator table reaches this one too; they differ in
// fCurrentURL alone.
const TKernelBrowserClientClass kKernelOperatorClient_EveryURLClass = [] {
    TKernelBrowserClientClass cls = kKernelOperatorClient_Class;
    cls.fCurrentURL = CurrentURLEvery;
    return cls;
}();

void CKernelOperatorClient_Construct(CKernelOperatorClient* client, TBrowser* browser, plat::WindowHandle host_window,
                                     void* host_core, const TBrowserCoreProcs* core, const TKernelHostProcs* host,
                                     TKernelHostWords* words)
{
    // Zeroing leaves the error list and the realm without handles, which ForgetErrors and
    // ForgetRealm need in order to free nothing that was never allocated.
    std::memset(client, 0, sizeof *client);
    // The ordinary table is set here whatever the caller wants; a client that is to report every
    // URL needs its fClass replaced afterwards.
    client->fBase.fClass = &kKernelOperatorClient_Class;
    // The pointers are kept as given and are not released by the destruct function, so what they
    // point to must outlive the client.
    client->fBase.fBrowser = browser;
    client->fBase.fHostWindow = host_window;
    client->fBase.fHostCore = host_core;
    client->fBase.fCore = core;
    client->fBase.fHost = host;
    client->fBase.fWords = words;
    client->fSSLQuestionState = kSSLQuestion_Start;
}

// Releases the two handles the client allocates and leaves them nil, so a second call does
// nothing. The client's own memory is left to its owner.
void CKernelOperatorClient_Destruct(CKernelOperatorClient* client)
{
    ForgetErrors(client);
    ForgetRealm(client);
}

// Sends a command to the table entry for its code. The numbered codes come first, whatever flags
// the command has; the flags decide for the remaining codes, and a command without either flag
// goes back to the core unchanged.
int32_t OperatorClient_OnCommand(CKernelBrowserClient* client, TBrowserCommand* command, TBrowserReply* reply)
{
    const TKernelBrowserClientClass* cls = client->fClass;
    switch (command->fCode) {
    case 0: return cls->fLocationCheck(client, command, reply);
    case 31: return cls->fLinkFollowed(client, command, reply);
    case 32: return cls->fEmpty(client, command, reply);
    case 2: return cls->fHistoryStep(client, command, reply);
    case 3: return cls->fCode3(client, command, reply);
    case 5: return cls->fRedirectCheck(client, command, reply);
    case 6: return cls->fCode6(client, command, reply);
    case 7: return cls->fAuthentication(client, command, reply);
    case 8: return cls->fCertificateQuestion(client, command, reply);
    case 9: return cls->fCode9(client, command, reply);
    case 10: case 11: case 12: case 13: case 14: case 15:
        // The case labels keep the index between 0 and 5, matching the six entries the tables fill
        // in.
        return cls->fCodes10To15[command->fCode - 10](client, command, reply);
    case 16: return cls->fDownload(client, command, reply);
    case 17: return cls->fCode17(client, command, reply);
    case 20: return cls->fSSLEvents(client, command, reply);
    case 21: return cls->fPaneState(client, command, reply);
    case 22: return cls->fCurrentURL(client, command, reply);
    case 23:
        (void)cls->fWindowProgressLog(client, command, reply);
        // The URL is logged before this call, and the log's result is dropped so that the value
        // returned is the progress operation's.
        return cls->fWindowProgress(client, command, reply);
    case 25: return cls->fCode25(client, command, reply);
    case 26: return cls->fBrowserError(client, command, reply);
    case 27: return cls->fPageEnd(client, command, reply);
    case 29: return cls->fLoadErrorNotice(client, command, reply);
    default: break;
    }
    // Tested before the user flag, so a command that has both flags goes to the copied-data
    // operation.
    if (command->fFlags & TOVA_BROWSER_CMDF_OWNS_DATA)
        return cls->fCopiedDataUserCommand(client, command, reply);
    if (command->fFlags & TOVA_BROWSER_CMDF_USER)
        return cls->fUserCommand(client, command, reply);
    return Reply(client, command, reply);
}

}  // namespace tova2
