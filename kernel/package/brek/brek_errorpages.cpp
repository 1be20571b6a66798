// Operator extensions: the built-in error pages.
#include "package/brek/brek_errorpages.h"

#include <cstdio>
#include <cstring>

#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/tova_browser_brek.h"
#include "tova/libinet/channel/tova_localchannel.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libinet/http/tova_stream_pool.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

// Puts a readable page in place of a load that failed without delivering anything. An error code
// is sorted into a reason, which picks the text, and into a page index, under which the page is
// made and then opened for the pane. Start must run first: it sets up the page classes in the
// operator glue and hooks the browser's pane class, and Stop undoes both. Pages are reached in two
// ways: the pane class's hook swaps an empty error answer for one, and Show sets one for a failure
// reported by its code.
enum Reason { kDNS, kNameServer, kConnect, kTimeout, kBroken, kEmpty, kCertificate, kFile, kOther };

// One row of wording per reason. A text is also a printf format that is given the status number,
// so a literal percent sign in it would have to be doubled.
struct ErrorText {
    Reason fReason;
    const char* fJapaneseTitle;  // CP932
    // Some literals are split after a \x escape because a following letter from A to F, in either
    // case, would be read as another hex digit. Second bytes in CP932 start at 0x40, so no half of
    // a character can pass for a percent sign or an angle bracket.
    const char* fJapanese;
    const char* fEnglishTitle;
    const char* fEnglish;
};

// What went wrong and what the user can do. The empty answer's text takes
// the status code.
constexpr ErrorText kTexts[] = {
    {kDNS, "\x83T\x81[\x83o\x81[\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1", "\x83" "A\x83h\x83\x8C\x83X\x82\xCC\x83T\x81[\x83o\x81[\x96\xBC\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B\x83" "A\x83h\x83\x8C\x83X\x82\xF0\x8Am\x82\xA9\x82\xDF\x82\xC4\x81" "A\x82\xE0\x82\xA4\x88\xEA\x93x\x82\xA8\x8E\x8E\x82\xB5\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
     "Server not found", "The server name in the address could not be found. Check the address and try again."},
    {kNameServer, "\x83l\x81[\x83\x80\x83T\x81[\x83o\x81[\x82\xAA\x89\x9E\x93\x9A\x82\xB5\x82\xDC\x82\xB9\x82\xF1", "\x83T\x81[\x83o\x81[\x96\xBC\x82\xF0\x92\xB2\x82\xD7\x82\xE7\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B\x83l\x83" "b\x83g\x83\x8F\x81[\x83N\x82\xCC\x90\xDD\x92\xE8\x82\xF0\x8Am\x82\xA9\x82\xDF\x82\xC4\x81" "A\x82\xE0\x82\xA4\x88\xEA\x93x\x82\xA8\x8E\x8E\x82\xB5\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
     "Name server not answering", "The server name could not be looked up. Check the network settings and try again."},
    {kConnect, "\x83T\x81[\x83o\x81[\x82\xC9\x90\xDA\x91\xB1\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1", "\x83T\x81[\x83o\x81[\x82\xAA\x90\xDA\x91\xB1\x82\xF0\x8B\x91\x94\xDB\x82\xB5\x82\xBD\x82\xA9\x81" "A\x83T\x81[\x83o\x81[\x82\xDC\x82\xC5\x93\xCD\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B\x83" "A\x83h\x83\x8C\x83X\x82\xF0\x8Am\x82\xA9\x82\xDF\x82\xE9\x82\xA9\x81" "A\x82\xB5\x82\xCE\x82\xE7\x82\xAD\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x82\xE0\x82\xA4\x88\xEA\x93x\x82\xA8\x8E\x8E\x82\xB5\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
     "Cannot connect to the server", "The server refused the connection or could not be reached. Check the address, or try again later."},
    {kTimeout, "\x83T\x81[\x83o\x81[\x82\xAA\x89\x9E\x93\x9A\x82\xB5\x82\xDC\x82\xB9\x82\xF1", "\x83T\x81[\x83o\x81[\x82\xA9\x82\xE7\x8E\x9E\x8A\xD4\x93\xE0\x82\xC9\x89\x9E\x93\x9A\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B\x82\xB5\x82\xCE\x82\xE7\x82\xAD\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x82\xE0\x82\xA4\x88\xEA\x93x\x82\xA8\x8E\x8E\x82\xB5\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
     "The server does not answer", "The server did not answer in time. Try again later."},
    {kBroken, "\x90\xDA\x91\xB1\x82\xAA\x90\xD8\x82\xEA\x82\xDC\x82\xB5\x82\xBD", "\x83y\x81[\x83W\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x92\x86\x82\xC9\x90\xDA\x91\xB1\x82\xAA\x90\xD8\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81" "B\x82\xE0\x82\xA4\x88\xEA\x93x\x82\xA8\x8E\x8E\x82\xB5\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
     "Connection lost", "The connection broke while the page was loading. Try again."},
    {kEmpty, "\x83y\x81[\x83W\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1", "\x83T\x81[\x83o\x81[\x82\xCD\x83G\x83\x89\x81[ %d \x82\xF0\x95\xD4\x82\xB5\x81" "A\x83y\x81[\x83W\x82\xF0\x91\x97\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B\x83" "A\x83h\x83\x8C\x83X\x82\xF0\x8Am\x82\xA9\x82\xDF\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
     "No page", "The server answered with error %d and sent no page. Check the address."},
    {kCertificate, "\x88\xC0\x91S\x82\xC8\x90\xDA\x91\xB1\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1", "\x83T\x81[\x83o\x81[\x82\xCC\x8F\xD8\x96\xBE\x8F\x91\x82\xF0\x8E\xF3\x82\xAF\x93\xFC\x82\xEA\x82\xC8\x82\xA9\x82\xC1\x82\xBD\x82\xBD\x82\xDF\x81" "A\x88\xC0\x91S\x82\xC8\x90\xDA\x91\xB1\x82\xF0\x8Ds\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B\x83y\x81[\x83W\x82\xCD\x93\xC7\x82\xDD\x8D\x9E\x82\xDC\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B",
     "No secure connection", "The server's certificate was not accepted, so no secure connection was made and the page was not loaded."},
    {kFile, "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1", "\x83" "A\x83h\x83\x8C\x83X\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xC6\x83t\x83H\x83\x8B\x83_\x81[\x82\xF0\x8Am\x82\xA9\x82\xDF\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
     "File not found", "The file the address names could not be opened. Check the file's name and its folder."},
    {kOther, "\x83y\x81[\x83W\x82\xF0\x95\\\x8E\xA6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1", "\x83y\x81[\x83W\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B\x82\xE0\x82\xA4\x88\xEA\x93x\x82\xA8\x8E\x8E\x82\xB5\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
     "Cannot show the page", "The page could not be loaded. Try again."},
};

// Indexes under which the error pages are made. Index 0 is the blank page made at start-up, and as
// an answer of BrekErrorPages_IndexFor it means that no page is to be shown.
enum : int32_t { kPage_Network = 1, kPage_Answer = 2, kPage_Secure = 3 };

// Groups the codes by what the user can do about them, not by the layer that reported them. A new
// code needs a case only if the general text does not fit it.
Reason ReasonFor(int32_t code)
{
    switch (code) {
    case TOVA_E_HTTP_DNS_INVAL:
    case TOVA_E_HTTP_DNS_NOTFOUND:
        return kDNS;
    case TOVA_E_HTTP_DNS_NOSERVER:
    // A lookup that timed out belongs to the name server; the timeout text below speaks of the
    // page's own server.
    case TOVA_E_HTTP_DNS_TIMEDOUT:
        return kNameServer;
    case TOVA_E_HTTP_TCP_OPEN:
    case TOVA_E_HTTP_TCP_CONNECT:
        return kConnect;
    case TOVA_E_HTTP_REQTIMEDOUT:
    case TOVA_E_HTTP_RSPTIMEDOUT:
        return kTimeout;
    case TOVA_E_HTTP_TCP_READ:
    case TOVA_E_HTTP_TCP_WRITE:
    // A failed read on a secure connection counts as a broken connection, not as a certificate
    // matter, and so gets page index 1 instead of 3.
    case TOVA_E_HTTP_SSL_READ:
        return kBroken;
    case TOVA_CONTENT_E_EMPTYSTATUS:
        return kEmpty;
    case TOVA_E_HTTP_SSL_CONNECT:
    case TOVA_E_HTTP_SSL_HANDSHAKE:
        return kCertificate;
    case TOVA_FILEP_E_OPEN:
        return kFile;
    default:
        // Unlisted codes end here, so every code has a text.
        return kOther;
    }
}

// Returns a reference into the constant table, which is valid for the whole run.
const ErrorText& TextFor(Reason reason)
{
    for (const ErrorText& text : kTexts)
        if (text.fReason == reason)
            return text;
    // Reached only if a reason has no row. The last row must therefore stay the general one,
    // kOther.
    return kTexts[sizeof kTexts / sizeof kTexts[0] - 1];
}

// The page's HTML: its title as heading, then the text. Only the status
// number is put in, so nothing of the failed load reaches the markup.
int32_t MakeHTML(char* out, int32_t capacity, Reason reason, int32_t status, int32_t language)
{
    // Language 0 selects the Japanese texts and any other value the English ones. The English
    // texts are plain ASCII, so the Shift_JIS charset named in the markup holds for both.
    const ErrorText& text = TextFor(reason);
    const char* title = language == 0 ? text.fJapaneseTitle : text.fEnglishTitle;
    char body[512];
    // Only the kEmpty text has a %d: status 404 gives "The server answered with error 404 and sent
    // no page." The other formats ignore the extra argument.
    std::snprintf(body, sizeof body, language == 0 ? text.fJapanese : text.fEnglish, status);
    const int written = std::snprintf(out, size_t(capacity),
                                      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                      "charset=Shift_JIS\"><title>%s</title></head><body><h3>%s</h3><p>%s</p>"
                                      "</body></html>",
                                      title, title, body);
    // snprintf returns the length the whole page would need. With a capacity of 1024, 1023 still
    // fits beside the closing null, while 1024 means the page was cut; a cut page is refused and
    // not shown in part.
    return written > 0 && written < capacity ? written : -1;
}

// The host stops a window's loads on hearing that its page failed: the
// error page that took the page's place is made all the same.
tova_bool KeepsErrorPage(TBrowserPane*, TContent* content)
{
    return TBK2MultiContent_KindOfContent(content) == kBK2MultiContent_ErrorPage ? tova_true : tova_false;
}

}  // namespace

// Needs a glue whose browser exists. A second call without a Stop between does nothing, so the
// classes are not initialized twice.
void BrekErrorPages_Start(COperatorGlue* glue)
{
    TBrowser* browser = glue->fBase.fBrowser;
    if (glue->fErrorPagesMade)
        return;
    // The error pages are built on this class, so it has to be ready before them.
    TBK2MultiContentClass_Initialize(&glue->fMultiContentClass, &browser->fContentClass, TBrowser_ItemTree(browser),
                                     &browser->fMultiContentChannel);
    TBK2ErrorPages_Initialize(&glue->fErrorPages, &glue->fMultiContentClass);
    glue->fErrorPagesMade = true;
    // The hooks sit in the browser's pane class. What they held before is not saved: Stop leaves
    // them nil and does not restore it.
    browser->fPaneClass.fReplaceEmpty = BrekErrorPages_ReplaceEmptyAnswer;
    browser->fPaneClass.fKeepOnStop = KeepsErrorPage;
    browser->fPaneClass.fArrival = TBrowser_BREK_PaneArrival;
    // A failure here is only reported. The hooks stay in place, and the pages with index 1 to 3
    // are made on their own when a load fails.
    if (TBK2ErrorPages_Make(&glue->fErrorPages, &glue->fMultiContentClass, 0, "", 0, nullptr, 0, nullptr, 0, 0) !=
        TOVA_E_OK)
        tovaDebugPrintfPeer("operator start-up: error page 0 could not be made\n");
}

// Does nothing unless Start ran, so it may be called twice. If the browser is gone already, only
// the unhooking is skipped and the classes are still finalized.
void BrekErrorPages_Stop(COperatorGlue* glue)
{
    if (!glue->fErrorPagesMade)
        return;
    // Each hook is cleared only while it still holds the function set by Start; one that was
    // replaced since is left to whoever set it. This comes before the finalizing, so that the pane
    // class no longer leads to classes that are gone.
    if (glue->fBase.fBrowser && glue->fBase.fBrowser->fPaneClass.fReplaceEmpty == BrekErrorPages_ReplaceEmptyAnswer)
        glue->fBase.fBrowser->fPaneClass.fReplaceEmpty = nullptr;
    if (glue->fBase.fBrowser && glue->fBase.fBrowser->fPaneClass.fKeepOnStop == KeepsErrorPage)
        glue->fBase.fBrowser->fPaneClass.fKeepOnStop = nullptr;
    if (glue->fBase.fBrowser && glue->fBase.fBrowser->fPaneClass.fArrival == TBrowser_BREK_PaneArrival)
        glue->fBase.fBrowser->fPaneClass.fArrival = nullptr;
    // The reverse of the order in Start, as the error pages rest on the multi-content class.
    TBK2ErrorPages_Finalize(&glue->fErrorPages);
    TBK2MultiContentClass_Finalize(&glue->fMultiContentClass);
    // Makes BrekErrorPages_OpenFor refuse from now on and lets Start run again.
    glue->fErrorPagesMade = false;
}

// Turns a code into a page index: TOVA_E_HTTP_SSL_HANDSHAKE gives 3, TOVA_CONTENT_E_EMPTYSTATUS
// gives 2, and a name not found, a missing file or an unlisted code gives 1.
int32_t BrekErrorPages_IndexFor(int32_t code)
{
    // Success has nothing to report, and a lack of memory gets no page, since making one would
    // need memory too.
    if (code == 0 || code == TOVA_E_NOMEM)
        return 0;
    const Reason reason = ReasonFor(code);
    if (reason == kCertificate)
        return kPage_Secure;
    return reason == kEmpty ? kPage_Answer : kPage_Network;
}

// True for an answer that carried an error status and no page. Nil counts as no such answer.
bool BrekErrorPages_IsEmptyAnswer(const TContent* content)
{
    return content && TContent_IsError(content) && TContent_ErrorCode(content) == TOVA_CONTENT_E_EMPTYSTATUS;
}

// Makes the page for this failure and opens it in the failed content's stead. A nil result means
// that the pane should keep what it has. The pane itself is not changed here; that is left to the
// caller. The refusal of contents that are error pages themselves keeps a failing error page from
// calling up another.
TContent* BrekErrorPages_OpenFor(COperatorGlue* glue, TBrowserPane* pane, TContent* failed, int32_t code,
                                 int32_t status)
{
    const int32_t index = BrekErrorPages_IndexFor(code);
    // What arrived of a page that broke off is worth more than the page
    // saying it broke off.
    if (!glue->fErrorPagesMade || !pane || !failed || index == 0 || !TContent_IsError(failed) ||
        TContent_CurrentLength(failed) > 0 || TBK2MultiContent_KindOfContent(failed) == kBK2MultiContent_ErrorPage)
        return nullptr;
    char html[1024];
    const int32_t length = MakeHTML(html, int32_t(sizeof html), ReasonFor(code), status, GetGlueLanguage());
    // The page is made anew for each failure because its text depends on the reason, the status
    // and the language, while index 1 alone serves seven reasons. A page that did not fit the
    // buffer is never handed over.
    if (length < 0 || TBK2ErrorPages_Make(&glue->fErrorPages, &glue->fMultiContentClass, index, html, length,
                                          nullptr, 0, nullptr, 0, 0) != TOVA_E_OK)
        return nullptr;
    // The index must be the one the page was just made under, or another page would be opened.
    const TBK2ErrorPageInfo info{pane, index, {code, status}};
    TContent* opened = nullptr;
    if (TBK2ErrorPages_Open(&glue->fErrorPages, &info, failed, &opened) != TOVA_E_OK)
        return nullptr;
    return opened;
}

// For a failure known by its code after the pane got its content: the pane's present page content
// is taken as the failed one. False means that nothing was changed, be it for want of a pane, a
// content or a page.
bool BrekErrorPages_Show(COperatorGlue* glue, TBrowserPane* pane, int32_t code, int32_t status)
{
    TContent* opened = pane ? BrekErrorPages_OpenFor(glue, pane, pane->fPageContent, code, status) : nullptr;
    if (!opened)
        return false;
    // Set here because no hook is waiting for the content, unlike in
    // BrekErrorPages_ReplaceEmptyAnswer, which returns it.
    TBrowserPane_SetContent(pane, opened);
    return true;
}

// The pane class's fReplaceEmpty hook. It carries no user pointer, so the glue is fetched from
// OperatorGlue_Get. Nil lets the answer stand as it came.
TContent* BrekErrorPages_ReplaceEmptyAnswer(TBrowserPane* pane, TContent* answer)
{
    // Only a window's page: a frame or an inclusion that is empty stays so.
    if (!pane || !pane->fWindow || pane != &pane->fWindow->fRootPane || !BrekErrorPages_IsEmptyAnswer(answer))
        return nullptr;
    // The check above has established the error code, so it is passed as a constant; the status is
    // read from the answer and ends up in the page's text.
    return BrekErrorPages_OpenFor(OperatorGlue_Get(), pane, answer, TOVA_CONTENT_E_EMPTYSTATUS,
                                  TContent_StatusCode(answer));
}
