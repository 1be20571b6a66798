// The certificate-authority viewer: its set-up, its pages and the step
// machine that runs a page's methods and posts their results.
#include <cstring>
#include <limits>

#include "package/brek/tova_browser_brek.h"
#include "package/brek/tova_cdfviewer.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libssl/tova_ssl.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_viewer.h"

namespace {

// The longest wait, given by WaitOf when a step left fWait at -1; a 0 asks for the next call at
// once.
constexpr uint32_t kNothingToDo = std::numeric_limits<uint32_t>::max();
// Both are negative, so TCDFViewer_Progress has to test for them before it takes a negative result
// as a failure. Neither changes the step or drops the page.
constexpr int32_t kStepWait = -3, kStepAgain = -2;
// The state a page being abandoned is reported with; after it (or the
// broken state 7) nothing more is reported for the page.
constexpr int32_t kSecureGone = 6, kSecureBroken = 7;
// The secure-connection protocol preference while a viewer exists, and after.
constexpr int32_t kViewerProtocols = 2, kUsualProtocols = 3;
// The MIME table's mark of the types the viewer's parser reads.
constexpr uint32_t kMIMEFlag_ViewerPage = TOVA_MIMEFLAG_HTML;

int32_t Charset(const TCDFViewer* viewer) { return TCDFViewer_RequestCharset(TBrowser_LanguageSet(viewer->fBrowser)); }

// Null until TCDFViewer_SetWindow has run, so callers must be ready for a viewer without a pane.
TBrowserPane* Pane(TCDFViewer* viewer)
{
    return viewer->fWindow ? TBrowser_WindowRootPane(viewer->fBrowser, viewer->fWindow) : nullptr;
}

// The value is fixed at both ends: 2 from TCDFViewer_Initialize and 3 from TCDFViewer_Finalize.
// The preference found before is not kept.
void ApplyProtocols(TBrowser* browser, int32_t value)
{
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    (void)TBrowserPrefSet_SetInteger(&set, kBrowserPref_SSLFlags, value);
    TBrowser_SetPref(browser, &set);
    TBrowserPrefSet_Finalize(&set);
}

// Posts the page's security state when it differs from the last one posted. A page polled as -1,
// 2, 2 and then abandoned posts 2 once and 6 at the end. A page abandoned before anything was
// posted reports its own state instead of 6, since fReportedSecure is still -1.
void ReportSecurity(TCDFViewer* viewer, bool abandoning)
{
    TContent* page = viewer->fRawContent;
    if (!page || !TContent_URL(page))
        return;
    int32_t state = TBrowserPane_ContentSecurityState(page);
    if (abandoning && viewer->fReportedSecure != -1)
        state = kSecureGone;
    const int32_t last = viewer->fReportedSecure;
    if (state == -1 || state == last || last == kSecureGone || last == kSecureBroken)
        return;
    // The state is remembered after a successful post, so a failed one is tried again at the next
    // call.
    if (TBrowser_PostSecureState(viewer->fBrowser, Pane(viewer), state, TContent_URL(page)))
        viewer->fReportedSecure = state;
}

// The 1 that OpenPage adds must be taken back once, by StepLoading for a completed page or by
// AbandonPage for one still loading. StepChecking waits until the window's count is down to 0, so
// a missed -1 would hold the machine there.
void CountProgress(TCDFViewer* viewer, int32_t delta, TContent* content)
{
    if (viewer->fWindow)
        TBrowserWindow_CountDocumentProgress(viewer->fWindow, delta, Pane(viewer), content, 0);
}

void AbandonPage(TCDFViewer* viewer)
{
    TContent* page = viewer->fRawContent;
    if (!page)
        return;
    // A page still loading holds its count in the window and may have a security state on show;
    // both are settled while the page and its URL still exist. StepLoading has done this for a
    // completed page.
    if (!TContent_IsComplete(page)) {
        ReportSecurity(viewer, true);
        CountProgress(viewer, -1, page);
        TContent_Abort(page);
    }
    TContent_Delete(page);
    // The cleared pointer lets OpenPage take the next page and makes a repeated call do nothing,
    // as when StepLoading abandons a failed page and TCDFViewer_Progress calls again.
    viewer->fRawContent = nullptr;
}

// Opens the page of the request (taken over either way).
int32_t OpenPage(TCDFViewer* viewer, TContentRequest* request)
{
    // One page loads at a time: a second request is refused, not queued, and is tidied all the
    // same.
    if (viewer->fRawContent) {
        TContentRequest_Tidy(request);
        return TOVA_E_GENERIC;
    }
    TContent* page = nullptr;
    const int32_t opened = TContent_OpenRequest(viewer->fContentClass, request, &page);
    TContentRequest_Tidy(request);
    if (opened != TOVA_E_OK)
        return opened;
    viewer->fRawContent = page;
    // Starts the reports afresh; otherwise a 6 or 7 left by the previous page would silence this
    // one.
    viewer->fReportedSecure = -1;
    CountProgress(viewer, 1, page);
    (void)TBrowser_PostContentChanged(viewer->fBrowser, Pane(viewer), 0);
    ReportSecurity(viewer, false);
    return TOVA_E_OK;
}

// Capacity and used length go to 0 with the block, so the three fields never describe a buffer
// that is gone.
void ReleaseResult(TCDFViewer* viewer)
{
    if (viewer->fResult)
        tova_std_memory_free(viewer->fResult);
    viewer->fResult = nullptr;
    viewer->fResultCapacity = 0;
    viewer->fUsedLength = 0;
}

// Replaces the buffer and keeps the bytes already used; fUsedLength stays as it is. The capacity
// must be at least fUsedLength, or the copy would run past the new block. When the allocation
// fails, the old buffer and its contents remain.
bool NewResult(TCDFViewer* viewer, int32_t capacity)
{
    char* block = static_cast<char*>(tova_std_memory_alloc(capacity));
    if (!block)
        return false;
    if (viewer->fResult) {
        std::memcpy(block, viewer->fResult, size_t(viewer->fUsedLength));
        tova_std_memory_free(viewer->fResult);
    }
    viewer->fResult = block;
    viewer->fResultCapacity = capacity;
    return true;
}

// The body of a refused page: its code posted under the name "HTMLERR".
void WriteErrorBody(TCDFViewer* viewer, int32_t code)
{
    static constexpr char kName[] = "HTMLERR=";
    const char* text = TXtvxca_ResultText(code);
    // The terminator of kName is left out: 8 characters of name plus, say, a text of 3 give 11. No
    // terminator is written, as the post goes by fUsedLength.
    const int32_t length = int32_t(sizeof(kName) - 1 + std::strlen(text));
    if (!viewer->fResult || viewer->fResultCapacity < length)
        return;
    // Written from the start of the buffer, so it replaces pairs that methods have already put
    // there.
    std::memcpy(viewer->fResult, kName, sizeof(kName) - 1);
    std::memcpy(viewer->fResult + sizeof(kName) - 1, text, std::strlen(text));
    viewer->fUsedLength = length;
}

// ---- The post question (105) -----------------------------------------------------------------

struct TPostQuestion {
    // Owned by the command once the question is posted; PostTidy releases it, whatever the answer
    // was.
    TContentRequest fRequest;
    TCDFViewer* fViewer;
    // The address of the asking viewer's fHost.fMatcher, which tells its questions from those of
    // another viewer.
    const TBrowserCommandMatcher* fMatcher;
};

TPostQuestion* QuestionOf(const TBrowserCommand* command)
{
    return static_cast<TPostQuestion*>(command->u.fUser.fData);
}

// An answer of 0 opens nothing and leaves the request to PostTidy. Otherwise the page is opened
// here and LOAD_STARTED lets StepIdle, where StepPosting left the machine, go on.
int32_t PostAnswered(TBrowser*, TBrowserCommand* command, TBrowserReply* reply)
{
    TPostQuestion* question = QuestionOf(command);
    if (!question || reply->fAnswer == 0)
        return 1;
    // OpenPage tidies the request it is given and PostTidy the one in the command, so the contents
    // are moved out rather than shared by two owners.
    TContentRequest request{};
    TContentRequest_Move(&request, &question->fRequest);
    if (OpenPage(question->fViewer, &request) == TOVA_E_OK)
        question->fViewer->fFlag |= TOVA_CDF_FLAG_LOAD_STARTED;
    TBrowser_WakeUpApplication(question->fViewer->fBrowser);
    return 1;
}

void PostTidy(TBrowserCommand* command)
{
    if (TPostQuestion* question = QuestionOf(command))
        TContentRequest_Tidy(&question->fRequest);
}

// Compares matcher addresses, not contents. A command without data matches nothing.
tova_bool IsViewersQuestion(const TBrowserCommand* command, const TBrowserCommandMatcher* matcher)
{
    const TPostQuestion* question = QuestionOf(command);
    return question && question->fMatcher == matcher ? tova_true : tova_false;
}

// The result travels twice, as the command's number and as its data bytes. The data owns nothing,
// so no tidy procedure goes with it.
tova_bool PostResult(TCDFViewer* viewer, int32_t result)
{
    return TBrowser_PostDataCommand(viewer->fBrowser, TOVA_BRCOMMAND_CDF_RESULT, result, nullptr, nullptr, nullptr,
                                    nullptr, &result, int32_t(sizeof(result)))
               ? tova_true
               : tova_false;
}

// ---- Steps ---------------------------------------------------------------------------------------

int32_t StepIdle(TCDFViewer* viewer)
{
    if (!(viewer->fFlag & TOVA_CDF_FLAG_LOAD_STARTED))
        return kStepWait;
    // The load mark is used up here, so one load runs the machine once. Clearing ENDED as well
    // lets TCDFViewer_End act again on the new page.
    viewer->fFlag &= ~(TOVA_CDF_FLAG_LOAD_STARTED | TOVA_CDF_FLAG_ENDED | TOVA_CDF_FLAG_FAILED);
    ReportSecurity(viewer, false);
    viewer->fStep = 1;
    viewer->fWait = 0;
    return 0;
}

// Polls the page until it is complete, reporting changes of its security state on the way.
int32_t StepLoading(TCDFViewer* viewer)
{
    TContent* page = viewer->fRawContent;
    if (!page)
        return TOVA_E_GENERIC;
    ReportSecurity(viewer, false);
    if (!TContent_IsComplete(page))
        return kStepWait;
    // Reached once for a page, because the step leaves 1 either way: to 2 here, or to 0 when
    // TCDFViewer_Progress handles the error.
    CountProgress(viewer, -1, page);
    viewer->fWait = 0;
    if (!TContent_IsError(page)) {
        viewer->fStep = 2;
        return 0;
    }
    // AbandonPage reports nothing for a completed page, so the end of a failed one is reported
    // here first.
    ReportSecurity(viewer, true);
    AbandonPage(viewer);
    return TOVA_E_GENERIC;
}

// The loaded page as the viewer's content; false when it cannot be made.
bool MakeContent(TCDFViewer* viewer, TContent* page, TCDFViewerContent** out_content)
{
    TCDFViewerContent* content = TCDFViewerContent_New(&viewer->fViewerContentClass);
    if (!content)
        return false;
    TViewerContent* base = &content->fBase;
    // The page has to become item 0, the index used below and kept in fItemIndex. From here on
    // each failure closes the new content, so the caller gets a finished one or none.
    if (!TViewerContent_SetRootDocURL(base, TContent_URL(page)) || TViewerContent_AddContent(base, page) != 0) {
        TViewerContent_Close(base);
        return false;
    }
    TBrowser* browser = viewer->fBrowser;
    // A page of the flagged types is renamed to the type under which TCDFViewer_Initialize
    // registered the viewer's parser, which sends it there instead of to the usual HTML parser.
    // Other types keep their own.
    if (MIMEInfo_IDTestFlags(&browser->fMIMEInfo, TContent_ContentType(page), kMIMEFlag_ViewerPage))
        (void)TViewerContent_GetSetMIMEType(base, 0, kCDFViewer_PageType, tova_true);
    content->fItemIndex = 0;
    (void)TViewerContent_SetGetClearFlag(base, 0, 32, TOVA_VIEWERFLAG_CLEAR);
    if (!TViewerContent_AppendTextItem(base, 0, -1)) {
        TViewerContent_Close(base);
        return false;
    }
    *out_content = content;
    return true;
}

int32_t StepShowing(TCDFViewer* viewer)
{
    TContent* page = viewer->fRawContent;
    TCDFViewerContent* content = nullptr;
    // The page's load left the window's count when it completed: it is
    // not counted down a second time here.
    if (!page || !MakeContent(viewer, page, &content))
        return TOVA_E_NOMEM;
    // The old content is closed only now that its successor exists; if MakeContent fails, the
    // viewer keeps the old one.
    if (viewer->fContent)
        TViewerContent_Close(&viewer->fContent->fBase);
    viewer->fContent = content;
    // The chain is cloned because the page is abandoned at the end of this step. The viewer holds
    // the clone until StepChecking hands it to the content.
    if (TCertList* chain = TContent_CertList(page)) {
        TCertList_Delete(viewer->fCertList);
        viewer->fCertList = TCertList_Clone(chain);
        if (!viewer->fCertList)
            return TOVA_E_NOMEM;
        content->fFlag |= kCDFContent_Secure;
    }
    int32_t result = TOVA_E_GENERIC;
    if (!TBrowser_PostContentChanged(viewer->fBrowser, Pane(viewer), 1)) {
        result = TOVA_E_NOMEM;
    } else if (TBrowser_ShowViewerWindow(viewer->fBrowser, viewer->fWindow, &content->fBase)) {
        // The fragment is held by the raw page, which is about to go, so it is passed to the
        // content the pane takes up next.
        if (TBrowserPane* pane = Pane(viewer); pane && pane->fNextContent && TContent_Fragment(page))
            (void)TContent_SetFragment(pane->fNextContent, TContent_Fragment(page), TContent_FragmentCharSet(page));
        viewer->fStep = 3;
        viewer->fWait = 0;
        result = 0;
    }
    // Done on success too. The page is complete, so this neither counts down nor reports, and it
    // frees fRawContent for the next load.
    AbandonPage(viewer);
    return result;
}

// Judges the parsed page and chooses the next step. Until VISIT_START_PAGE is set, the page must
// have neither an error nor an element. Later pages may carry an element to run (step 4), an error
// to post back (step 5), or neither, which ends in step 0.
int32_t StepChecking(TCDFViewer* viewer)
{
    // While documents are still loading in the window the parser may not have seen everything, so
    // fError and the element flags are not read yet.
    if (viewer->fWindow && TBrowserWindow_DocumentProgressCount(viewer->fWindow) > 0)
        return kStepWait;
    TCDFViewerContent* content = viewer->fContent;
    // Ownership moves to the content; without clearing the pointer, TCDFViewer_Stop would delete
    // the same list again.
    if (viewer->fCertList) {
        content->fCertList = viewer->fCertList;
        viewer->fCertList = nullptr;
    }
    const int32_t error = content->fError;
    const bool hasElement = (content->fFlag & kCDFContent_SawElement) != 0;
    int32_t result = 0;
    if (viewer->fFlag & TOVA_CDF_FLAG_VISIT_START_PAGE) {
        if (error == 0 && hasElement && !TCDFViewerContent_XtvxcaAction(content)) {
            // An element the page never closed has had no end to refuse it
            // for want of an action: the card is not asked for answers that
            // could go nowhere.
            result = TOVA_E_GENERIC;
        } else if (error == 0 && hasElement) {
            viewer->fStep = 4;
        } else if (error == 0) {
            // A page with a form gives 0 and stays up, the machine idling until a navigation
            // starts the next load. One without a form gives kCDFViewer_ResultPage, which
            // TCDFViewer_Progress posts.
            viewer->fStep = 0;
            if (!(content->fFlag & kCDFContent_SawForm))
                result = kCDFViewer_ResultPage;
        } else if (error >= TOVA_XTVXCA_E_TAG_REPEATED && error <= TOVA_XTVXCA_E_ILLEGAL_FORMAT) {
            // An error in the element can be told to the server only if the page named an action
            // to post to; otherwise it ends as a plain failure.
            if (TCDFViewerContent_XtvxcaAction(content)) {
                WriteErrorBody(viewer, error);
                viewer->fStep = 5;
            } else {
                result = TOVA_E_GENERIC;
            }
        } else {
            result = error;
        }
    } else if (error == 0 && !hasElement) {
        // The start page itself passed. Just STARTED and the new mark may be set now, as StepIdle
        // has cleared the load, ended and failed marks; any other flag fails the page.
        viewer->fStep = 0;
        viewer->fFlag |= TOVA_CDF_FLAG_VISIT_START_PAGE;
        if (viewer->fFlag != (TOVA_CDF_FLAG_STARTED | TOVA_CDF_FLAG_VISIT_START_PAGE))
            result = TOVA_E_GENERIC;
    } else {
        result = error < 0 ? error : TOVA_E_GENERIC;
    }
    if (result >= 0)
        viewer->fWait = 0;
    return result;
}

// Runs the page's methods, which write into the room after fUsedLength. The step stays 4 until a
// result of 0 or more comes back, so it may run many times for one page.
int32_t StepRunning(TCDFViewer* viewer)
{
    if (!viewer->fResult)
        return TOVA_E_NOMEM;
    int32_t needed = 0, wait = 0;
    const int32_t result = viewer->fProcs->fRun(&viewer->fEngine, TCDFViewerContent_XtvxcaPKIMethods(viewer->fContent),
                                                viewer->fResultCapacity - viewer->fUsedLength,
                                                viewer->fResult + viewer->fUsedLength, &needed, &wait);
    // Grows the buffer to exactly what was asked for and runs again. With 100 bytes used and 2000
    // needed, the new capacity is 2100 and the next run gets 2000 of room.
    if (result == kXtvxca_NeedRoom)
        return NewResult(viewer, viewer->fUsedLength + needed) ? kStepAgain : TOVA_E_NOMEM;
    if (result >= TOVA_XTVXCA_E_TAG_REPEATED && result <= TOVA_XTVXCA_E_ILLEGAL_FORMAT)
        WriteErrorBody(viewer, result);
    else if (needed > 0)
        viewer->fUsedLength += needed;  // also for a pair written on the way
    // Also taken by a code of the range above that is not negative: its error body is posted in
    // place of the answers.
    if (result >= 0) {
        viewer->fWait = 0;
        viewer->fStep = 5;
        return 0;
    }
    return result;
}

// Turns the collected result into a POST request and asks, by command, whether it may be sent.
// Nothing is opened here; that is left to PostAnswered.
int32_t StepPosting(TCDFViewer* viewer)
{
    TBrowser* browser = viewer->fBrowser;
    TBrowserPane* pane = Pane(viewer);
    TString action = TCDFViewerContent_XtvxcaAction(viewer->fContent);
    if (!action || !viewer->fResult)
        return TOVA_E_NOMEM;
    TURLString url = tova_handle_nil;
    int32_t charset = 0;
    {
        // The block ends the lock on the action's text as soon as the URL is made. A relative
        // action is resolved against the pane's document URL, and without a pane there is no base.
        TovaLocked<const char, TString> text(action);
        if (WWWUtil_MakeURL(&url, text.get(), TString_Length(action), Charset(viewer), Charset(viewer),
                            pane ? TURLString{TBrowserPane_DocURL(pane)} : tova_handle_nil, &browser->fURLSchemeInfo,
                            &charset) != TOVA_E_OK ||
            !url) {
            viewer->fStep = 0;
            return TOVA_E_NOMEM;
        }
    }
    TCDFViewerContent* content = viewer->fContent;
    // The referrer is the URL of the page that held the element; this copy is deleted once the
    // request has been set up.
    TURLString referrer = TViewerContent_GetURL(&content->fBase, content->fItemIndex);
    TPostQuestion question{};
    const int32_t made = TContentRequest_InitWithURL(&question.fRequest, viewer->fContentClass,
                                                     TOVA_CONTENT_BY_LOCATION, TOVA_CONTENT_METHOD_POST, referrer, url,
                                                     0, nullptr);
    (void)TFixedString_Delete(url);
    if (referrer)
        (void)TFixedString_Delete(referrer);
    const bool filled = made == TOVA_E_OK &&
                        TContentRequest_SetPostData(&question.fRequest, 1, viewer->fResult, viewer->fUsedLength);
    // Emptied after the request has been given the body, so the next page's answers start at
    // offset 0.
    viewer->fUsedLength = 0;
    // A buffer that StepRunning enlarged goes back to the usual size. If the new one cannot be
    // had, fResult stays null and the next run answers TOVA_E_NOMEM.
    if (viewer->fResultCapacity != kCDFViewer_ResultBufferSize) {
        ReleaseResult(viewer);
        (void)NewResult(viewer, kCDFViewer_ResultBufferSize);
    }
    viewer->fStep = 0;
    question.fViewer = viewer;
    question.fMatcher = &viewer->fHost.fMatcher;
    // From a successful post on, the request belongs to the command and must not be tidied here.
    // In every other case no command carries it, and the tidy below releases it.
    if (filled && TBrowser_PostDataCommand(browser, TOVA_BRCOMMAND_QUERY_CDF_POST_RESULTS, 0, nullptr, PostAnswered,
                                           PostTidy, IsViewersQuestion, &question, int32_t(sizeof(question)))) {
        viewer->fWait = 0;
        return 0;
    }
    TContentRequest_Tidy(&question.fRequest);
    return TOVA_E_NOMEM;
}

// A start page goes 0, 1, 2, 3 and back to 0; a page with an element goes on from 3 through 4 and
// 5 to 0. An unknown step fails, and TCDFViewer_Progress then sets it to 0.
int32_t RunStep(TCDFViewer* viewer)
{
    switch (viewer->fStep) {
    case 0:
        return StepIdle(viewer);
    case 1:
        return StepLoading(viewer);
    case 2:
        return StepShowing(viewer);
    case 3:
        return StepChecking(viewer);
    case 4:
        return StepRunning(viewer);
    case 5:
        return StepPosting(viewer);
    default:
        return TOVA_E_GENERIC;
    }
}

uint32_t WaitOf(const TCDFViewer* viewer) { return viewer->fWait == 0 ? 0u : kNothingToDo; }

// The built-in handlers take their posters and result procedures as the
// engine's setters give them.
void BindBuiltIn(TCDFViewer* viewer)
{
    TCDFRequestHost_Bind(&viewer->fHost, &viewer->fEngine);
}

}  // namespace

// Handed to the parser, with the viewer as its user value, to find where a parsed page belongs.
// Comparing with the current content's own base makes a parse still running for a replaced page
// get null.
TCDFViewerContent* TCDFViewer_ContentOf(void* user, TContent* content)
{
    auto* viewer = static_cast<TCDFViewer*>(user);
    if (!viewer || !viewer->fContent || !content)
        return nullptr;
    return TContent_MultiContent(content) == &viewer->fContent->fBase.fBase.fBase ? viewer->fContent : nullptr;
}

// Gives 1 when the viewer is ready and 0 after undoing what was done. The parser, the host and the
// engine are given addresses inside the viewer, so the structure must not be moved or copied
// afterwards.
int32_t TCDFViewer_Initialize(TCDFViewer* viewer, TBrowser* browser)
{
    *viewer = TCDFViewer{};
    viewer->fBrowser = browser;
    viewer->fReportedSecure = -1;
    viewer->fContentClass = TBrowser_ContentClass(browser);
    TCDFViewerContentClass_Initialize(&viewer->fViewerContentClass, browser);
    viewer->fContent = TCDFViewerContent_New(&viewer->fViewerContentClass);
    TBrowserPageClasses* classes = browser->fPageClasses;
    if (!viewer->fContent || !classes) {
        if (viewer->fContent)
            TViewerContent_Close(&viewer->fContent->fBase);
        viewer->fContent = nullptr;
        TCDFViewerContentClass_Finalize(&viewer->fViewerContentClass);
        return 0;
    }
    TCDFParser_Initialize(&viewer->fParser, &classes->fTokenizer, nullptr, &classes->fFormatter, &classes->fSniffer,
                          &classes->fSchema, &classes->fTimeSlice, TCDFViewer_ContentOf, viewer);
    viewer->fParser.fBase.fBase.fLangSetPref = classes->fHTMLParser.fBase.fLangSetPref;
    viewer->fParser.fBase.fBase.fMIMEInfo = classes->fHTMLParser.fBase.fMIMEInfo;
    // Takes over the page type from the parser registered before, which is kept in fPreviousParser
    // for TCDFViewer_Finalize to put back.
    if (!TViewerContentParser_AddSubParser(&classes->fViewerParser, kCDFViewer_PageType, &viewer->fParser.fBase.fBase,
                                           int32_t(sizeof(TTextHTMLParser)), &viewer->fPreviousParser)) {
        TCDFParser_Finalize(&viewer->fParser);
        TViewerContent_Close(&viewer->fContent->fBase);
        viewer->fContent = nullptr;
        TCDFViewerContentClass_Finalize(&viewer->fViewerContentClass);
        return 0;
    }
    TXtvxcaEngine_Initialize(&viewer->fEngine);
    // Also the mark of a complete set-up: it is set after the last step that can fail, and
    // TCDFViewer_Finalize does nothing without it.
    viewer->fProcs = &kXtvxcaPKIProcs;
    TCDFRequestHost_Initialize(&viewer->fHost, browser);
    BindBuiltIn(viewer);
    viewer->fPreviousCheck = SSL_SetServerCertCheckProc(&browser->fSSL, TCDFViewer_CheckServerCert);
    ApplyProtocols(browser, kViewerProtocols);
    return 1;
}

// Undoes TCDFViewer_Initialize; a second call finds fProcs null and returns. The raw page, the
// certificate list and the result buffer are not released here but by TCDFViewer_Stop.
void TCDFViewer_Finalize(TCDFViewer* viewer)
{
    TBrowser* browser = viewer->fBrowser;
    if (!browser || !viewer->fProcs)
        return;
    // Clears the cached sessions before the protocols and the certificate check change back, so
    // later connections cannot resume one negotiated under the viewer's settings.
    SSL_ClearSessionCache(&browser->fSSL);
    ApplyProtocols(browser, kUsualProtocols);
    (void)SSL_SetServerCertCheckProc(&browser->fSSL, viewer->fPreviousCheck);
    TCDFRequestHost_Cancel(&viewer->fHost);
    TXtvxcaEngine_Finalize(&viewer->fEngine);
    // The previous parser goes back before the viewer's own is finalized, so the browser's table
    // never points to a dead parser.
    if (TBrowserPageClasses* classes = browser->fPageClasses)
        (void)TViewerContentParser_AddSubParser(&classes->fViewerParser, kCDFViewer_PageType, viewer->fPreviousParser,
                                                int32_t(sizeof(TTextHTMLParser)), nullptr);
    TCDFParser_Finalize(&viewer->fParser);
    if (viewer->fContent)
        TViewerContent_Close(&viewer->fContent->fBase);
    viewer->fContent = nullptr;
    TCDFViewerContentClass_Finalize(&viewer->fViewerContentClass);
    if (viewer->fStartURL)
        (void)TFixedString_Delete(viewer->fStartURL);
    viewer->fStartURL = tova_handle_nil;
    viewer->fProcs = nullptr;
}

// An empty or null text is refused and leaves the old URL in place. After that test the old one is
// dropped first, so a text that makes no URL leaves none and TCDFViewer_Start answers
// kCDFViewer_NoStartURL.
int32_t TCDFViewer_SetStartURL(TCDFViewer* viewer, const char* url, int32_t length)
{
    if (!url || length <= 0)
        return TOVA_E_INVAL;
    if (viewer->fStartURL)
        (void)TFixedString_Delete(viewer->fStartURL);
    viewer->fStartURL = tova_handle_nil;
    int32_t charset = 0;
    const int32_t made = WWWUtil_MakeURL(&viewer->fStartURL, url, length, Charset(viewer), Charset(viewer),
                                         tova_handle_nil, &viewer->fBrowser->fURLSchemeInfo, &charset);
    if (made != TOVA_E_OK && viewer->fStartURL) {
        (void)TFixedString_Delete(viewer->fStartURL);
        viewer->fStartURL = tova_handle_nil;
    }
    return made;
}

void TCDFViewer_SetWindow(TCDFViewer* viewer, TBrowserWindow* window)
{
    TOVA_ASSERT(window);
    viewer->fWindow = window;
    TBrowser_WindowSetProgressiveDisplayMode(viewer->fBrowser, window, 0);
    // Adds the two low bits and keeps the others: a mode of 0x4 becomes 0x7.
    TBrowser_WindowSetModeBits(viewer->fBrowser, window, TBrowser_WindowModeBits(window) | 0x3);
}

// Needs a window and a start URL and refuses a second start until TCDFViewer_Stop clears the
// flags. It opens the page; the steps themselves run in TCDFViewer_Progress.
int32_t TCDFViewer_Start(TCDFViewer* viewer)
{
    if (!viewer->fWindow)
        return kCDFViewer_NoWindow;
    if (!viewer->fStartURL)
        return kCDFViewer_NoStartURL;
    if (viewer->fFlag & TOVA_CDF_FLAG_STARTED)
        return kCDFViewer_AlreadyStarted;
    viewer->fUsedLength = 0;
    ReleaseResult(viewer);
    int32_t result = TOVA_E_NOMEM;
    if (NewResult(viewer, kCDFViewer_ResultBufferSize)) {
        TXtvxcaEngine_Reset(&viewer->fEngine);
        TContentRequest request{};
        result = TContentRequest_InitWithURL(&request, viewer->fContentClass, TOVA_CONTENT_BY_LOCATION,
                                             TOVA_CONTENT_METHOD_GET, tova_handle_nil, viewer->fStartURL,
                                             Charset(viewer), nullptr);
        if (result == TOVA_E_OK)
            result = OpenPage(viewer, &request);
        else
            TContentRequest_Tidy(&request);
        if (result == TOVA_E_OK) {
            viewer->fFlag |= TOVA_CDF_FLAG_STARTED;
            viewer->fStep = 0;
            TBrowser_WakeUpApplication(viewer->fBrowser);
            if (!TBrowser_BREK_CacheHook(viewer->fBrowser, 0))
                result = TOVA_E_NOMEM;
        }
    }
    if (result != TOVA_E_OK)
        ReleaseResult(viewer);
    // Set after a failure as well. If no page was opened, StepIdle moves on, StepLoading finds
    // nothing and TCDFViewer_Progress posts the failure.
    viewer->fFlag |= TOVA_CDF_FLAG_LOAD_STARTED;
    return result;
}

// Runs one step and tells how long to wait. A 0 from the step asks for another call at once; a
// failure, or a positive result such as that of a result page, is posted and the page dropped.
uint32_t TCDFViewer_Progress(TCDFViewer* viewer)
{
    viewer->fWait = -1;
    int32_t result = RunStep(viewer);
    // A page found complete is shown in the same call, without a round through the caller.
    if (result == 0 && viewer->fStep == 2)
        result = RunStep(viewer);
    if (result == kStepWait)
        return WaitOf(viewer);
    if (result == kStepAgain || result == 0)
        return 0;
    if (result < 0) {
        viewer->fFlag |= TOVA_CDF_FLAG_FAILED;
        viewer->fStep = 0;
    }
    AbandonPage(viewer);
    (void)PostResult(viewer, result);
    return WaitOf(viewer);
}

// Takes over navigations in the viewer's own window. It gives 1 when it has jumped or opened a
// page, and 0 when the command is not its own or nothing was opened.
int32_t TCDFViewer_HandleCommand(TCDFViewer* viewer, const TBrowserCommand* command, const TBrowserReply* reply)
{
    if (!command || command->fType != TOVA_BROWSER_CMD_SETLOCATION || !viewer->fWindow ||
        command->fWindow != viewer->fWindow || !command->fURL)
        return 0;
    // A missing or refusing reply to a navigation ends the viewer's run.
    if (!reply || reply->fAnswer == 0) {
        TCDFViewer_End(viewer);
        return 0;
    }
    TBrowser* browser = viewer->fBrowser;
    TBrowserPane* pane = Pane(viewer);
    TCDFViewerContent* content = viewer->fContent;
    TURLString shown = content ? TViewerContent_GetURL(&content->fBase, content->fItemIndex) : tova_handle_nil;
    const int32_t charset = pane && pane->fPageContent ? TContent_URLCharSet(pane->fPageContent) : Charset(viewer);
    constexpr uint32_t kAllButFragment = TOVA_URLCMP_SCHEME | TOVA_URLCMP_USER | TOVA_URLCMP_HOST | TOVA_URLCMP_PORT |
                                         TOVA_URLCMP_PATH | TOVA_URLCMP_QUERY;
    // True when the two URLs differ in the fragment alone. From page#a to page#b the window just
    // jumps; from page#a to page#a the page is loaded again.
    if (shown && TURLString_CompareUU(&browser->fURLSchemeInfo, shown, command->fURL, kAllButFragment) &&
        !TURLString_CompareUU(&browser->fURLSchemeInfo, shown, command->fURL, kAllButFragment | TOVA_URLCMP_FRAGMENT)) {
        (void)TFixedString_Delete(shown);
        CountProgress(viewer, 1, nullptr);
        (void)TViewerWindow_DoI18NFragmentJump(viewer->fWindow, command->fURL, charset);
        CountProgress(viewer, -1, nullptr);
        return 1;
    }
    // A navigation is a GET or a POST; a pane's own deferred load names no
    // method at all (0, which the network would send as OPTIONS).
    const int32_t method = command->u.fNotice.fWords[0] == TOVA_CONTENT_METHOD_POST ? TOVA_CONTENT_METHOD_POST
                                                                                  : TOVA_CONTENT_METHOD_GET;
    TContentRequest request{};
    const int32_t made = TContentRequest_InitWithURL(&request, viewer->fContentClass, TOVA_CONTENT_BY_LOCATION,
                                                     method, shown, command->fURL, charset, nullptr);
    if (shown)
        (void)TFixedString_Delete(shown);
    if (made != TOVA_E_OK) {
        TContentRequest_Tidy(&request);
        return 0;
    }
    bool filled = true;
    if (TPostData* post = command->u.fNotice.fPost) {
        // A GET has no body, so the form's data becomes the URL's query. The data and the text
        // made from it are both freed here.
        if (method == TOVA_CONTENT_METHOD_GET) {
            tova_vhandle data = tova_vhandle_nil;
            int32_t length = 0;
            filled = TPostData_MakeData(post, &data, &length) == TOVA_E_OK;
            if (filled) {
                TString text = tova_vhandle_nil;
                {
                    TovaLocked<const char, tova_vhandle> bytes(data);
                    text = String_NewSS(bytes.get(), length);
                }
                filled = text && TContentRequest_SetQuery(&request, text, tova_false);
                if (text)
                    tova_std_vhandle_free(text);
            }
            if (data)
                tova_std_vhandle_free(data);
        } else if (method == TOVA_CONTENT_METHOD_POST) {
            filled = TContentRequest_AttachPostData(&request, post);
        }
    }
    // The host's user agent goes as a header line of its own, never as raw
    // text that could start further lines.
    if (filled && reply->fWord2) {
        const char* agent = static_cast<const char*>(reply->fWord2);
        filled = TContentRequest_AddHTTPHeaderX(&request, "User-Agent", 0, 10, agent, int32_t(std::strlen(agent)));
    }
    // A request missing its query, body or header is dropped whole rather than sent in part.
    if (!filled) {
        TContentRequest_Tidy(&request);
        return 0;
    }
    if (OpenPage(viewer, &request) != TOVA_E_OK)
        return 0;
    viewer->fFlag |= TOVA_CDF_FLAG_LOAD_STARTED;
    return 1;
}

// Drops the page, the certificates and the result buffer. Clearing all flags, STARTED among them,
// is what lets TCDFViewer_Start run again.
void TCDFViewer_Stop(TCDFViewer* viewer)
{
    TXtvxcaEngine_Finalize(&viewer->fEngine);
    AbandonPage(viewer);
    TCertList_Delete(viewer->fCertList);
    viewer->fCertList = nullptr;
    ReleaseResult(viewer);
    (void)TBrowser_BREK_CacheHook(viewer->fBrowser, 1);
    viewer->fFlag = 0;
}

// Breaks off the current page and its methods. STARTED and the result buffer stay, so a later
// navigation can carry on. ENDED makes repeated calls do nothing until StepIdle clears it for the
// next load.
void TCDFViewer_End(TCDFViewer* viewer)
{
    if (viewer->fFlag & TOVA_CDF_FLAG_ENDED)
        return;
    AbandonPage(viewer);
    viewer->fProcs->fCancel(&viewer->fEngine);
    viewer->fStep = 0;
    viewer->fFlag |= TOVA_CDF_FLAG_ENDED;
}

void TCDFViewer_RegisterHandler(TCDFViewer* viewer, void* handler, const TCDFHandlerRegistration* registration)
{
    // Types run from 0 to TOVA_XTVXCA_PKI_TYPES - 1; anything else is ignored without a report.
    if (!handler || !registration || registration->fType < 0 || registration->fType >= TOVA_XTVXCA_PKI_TYPES)
        return;
    TXtvxcaEngine_RegisterType(&viewer->fEngine, registration->fType, handler, registration->fStep,
                               registration->fReset);
    // Static, so the address handed to fBind stays good after this call.
    static constexpr TCDFHostProcs kPosters{TCDFViewer_PostAPDURequest, TCDFViewer_PostReadPubKeyRequest,
                                            TCDFViewer_PostSignRequest, TCDFViewer_PostCertCacheRefreshRequest};
    if (registration->fBind)
        registration->fBind(handler, &kPosters, &viewer->fHost, viewer->fProcs);
}
