// The operator package's content types, sniffers and size limits.
//
// Operator servers often declare a wrong type or none, so the sniffers look
// at the first bytes and the decision trusts a declaration only where the
// handsets did.
#include "package/brek2/package/tova_brek2_content.h"

#include <initializer_list>

#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "package/brek2/package/tova_downloader_brek2.h"
#include "package/brek2/package/tova_brek2_neighbours.h"
#include "package/brek2/package/tova_browser_brek2.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_save_content.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/helper/tova_helper_app.h"
#include "tova/libwww/layout/tova_pmaker_html.h"

#include "kernel/generation.h"

namespace tova2 {

namespace {

// Registers the package's content types, decides type and charset of an arriving content, and
// holds window contents to size limits. A type decision weighs the declared type first, then the
// file name, then the sniffed type, and ends in a size check that can abort the load. When a
// content arrives for a pane, the HTTP status settles whether it replaces the page; window
// progress later adds up the contents of all panes and cuts or warns past the limit. Registration
// has to come first, because the name tests compare extensions through the registry's type ids.
// The older handset generations take separate branches with their own tables and checks.
struct TRegistration {
    int32_t fID;
    const char* fName;  // empty: matched by id only
    const char* fExtensions;
    uint32_t fFlags;
};

// 9 an HTML-like document, 1 a text, 2 an image.
constexpr TRegistration kFirstTypes[] = {
    {10001, "", nullptr, 9},
    {10005, "", nullptr, 9},
    {10006, "", nullptr, 1},
    {10010, "", nullptr, 0},
    {16, "audio/mid", nullptr, 0},
    {10002, "application/x-ir", nullptr, 0},
    {10003, "application/x-jam", nullptr, 0},
    {10004, "application/x-sdf", nullptr, 0},
    {10011, "video/3gpp", nullptr, 0},
    {10009, "audio/3gpp", nullptr, 0},
    {10007, "application/x-avatar", nullptr, 0},
    {10008, "application/x-gildnote-template", nullptr, 0},
    {10012, "video/x-ms-asf", nullptr, 0},
    {29, "application/pdf", nullptr, 0},
    {10015, "application/x-dd+ext", nullptr, 0},
    {10016, "", nullptr, 9},
    {10017, "multipart/byteranges", nullptr, 0},
};
// Kept apart from the tables because its handler is set between them. It is the one entry with an
// extension: a name test for "ifm" made through the registry finds id 10013 by it.
constexpr TRegistration kImageType = {10013, "", "ifm", 2};
constexpr TRegistration kLastTypes[] = {
    {10018, "application/x-poc", nullptr, 0},
    {10019, "application/x-clipa", nullptr, 0},
};

// Succeeds only when the registry answers with the very id asked for. The rest of the package
// compares against fixed numbers, so a type filed under another id counts as a failure.
bool Register(MIMEInfo* registry, const TRegistration& r)
{
    return MIMEInfo_RegisterWithFlag(registry, r.fName, r.fExtensions, r.fID, r.fFlags) == r.fID;
}

// Gives one type the handler already set for another. It fails when the model type has no handler,
// so the table must hold the HTML and GIF handlers before the package registers.
bool ShowLike(TContentHandlerTable* handlers, int32_t type, int32_t like)
{
    if (handlers == nullptr) return true;  // a core without a handler table shows nothing itself
    TContentHandler* handler = TContentHandlerTable_Handler(handlers, like);
    return handler != nullptr && TContentHandlerTable_SetHandler(handlers, type, handler, nullptr);
}

// Nil both for a guess without a content and for a content without a load; the callers rely on
// this instead of testing the two steps themselves.
TContentSpec* LoadOf(const TContentGuess* guess)
{
    return guess->fContent != nullptr ? guess->fContent->fSpec : nullptr;
}

void AbortLoad(TContentSpec* load)
{
    if (load == nullptr) return;
    // The error is stored before the abort, so the reason is already in place when the load stops.
    TContentSpec_StoreError(load, TOVA_CONTENT_E_TOO_LARGE);
    TContentSpec_Abort(load);
}

void AbortContent(TContentGuess* guess) { AbortLoad(LoadOf(guess)); }

// The first entry for the type wins. -1 means no limit, while an entry of 0 is a real limit that
// lets only empty contents through.
int32_t HubLimit(const TContentSpec* load, int32_t type)
{
    const TContentHub* hub = load->fHub;
    if (hub == nullptr) return -1;
    for (int32_t i = 0; i < hub->fSizeLimitCount; ++i)
        if (hub->fSizeLimits[i].fMIMEType == type) return hub->fSizeLimits[i].fLength;
    return -1;
}

void CheckSize(TContentGuess* guess, int32_t type)
{
    TContentSpec* load = LoadOf(guess);
    if (load == nullptr) return;
    int32_t limit = -1;
    // PDF and extension files have limits fixed at build time; the animation's limit comes from
    // the hub and may be absent.
    if (type == TOVA_MIME_PDF) limit = TOVA_BREK2_PDF_LIMIT;
    else if (type == TOVA_BREK2_MIME_DDEXT) limit = TOVA_BREK2_DDEXT_LIMIT;
    else if (type == TOVA_BREK2_MIME_FLASH) limit = HubLimit(load, type);
    if (limit < 0) return;
    // Only a length above the limit aborts: a PDF of exactly 2097152 bytes passes, one of 2097153
    // does not. A content whose length is not announced reports a negative length and passes here.
    if (TContent_ContentLength(guess->fContent) > limit) AbortContent(guess);
}

void CheckOlderSize(TContentGuess* guess, int32_t type)
{
    if (guess->fContent != nullptr) TBrowser_BREK2_CheckContentSize(guess->fContent, type);
}

// The extension of the URL's path, nil when it has none.
const char* URLExtension(const URLStringSpans& spans, int32_t* out_length)
{
    const URLStringSpan& path = spans.fSpan[TOVA_URLSPAN_PATH];
    int32_t dot = path.fLength;
    // Walks back from the end to the last dot, but not beyond the last slash, so a dot in a
    // directory name does not count. For "/a/b.gif" it stops at 5 and yields "gif" with length 3;
    // "/a.b/c" stops at the slash and has no extension.
    while (dot > 0 && path.fText[dot - 1] != '.' && path.fText[dot - 1] != '/')
        --dot;
    if (dot == 0 || path.fText[dot - 1] != '.') return nullptr;
    *out_length = path.fLength - dot;
    return path.fText + dot;
}

// Without a registry the two extensions must be the same word.
bool NameHasExtensionIn(TContent* content, const MIMEInfo* registry, const char* extension, int32_t length)
{
    // An empty extension never matches, which also keeps the end comparison below within the name.
    if (content == nullptr || content->fSpec == nullptr || extension == nullptr || length <= 0) return false;
    TContentSpec* load = content->fSpec;
    TString name = tova_vhandle_nil;
    TContentSpec_BuildFileName(load, &name, TOVA_FILENAME_FROM_DISPOSITION);
    // A name from the disposition header settles the question alone; the URL is not consulted
    // after it, even when the name does not match.
    if (name) {
        const int32_t n = TString_Length(name);
        const auto* text = static_cast<const char*>(tova_std_vhandle_lock(name));
        // At least one character must stand before the dot: "a.txt" has 5 characters, more than 3
        // + 1, and matches "txt", while ".txt" has only 4 and does not.
        const bool ends = n > length + 1 && text[n - length - 1] == '.' &&
                          tova_ss_iequal_ss(text + n - length, length, extension, length);
        tova_std_vhandle_unlock(name);
        tova_std_vhandle_free(name);
        return ends;
    }
    TURLStringText url(load->fURL);
    URLStringSpans spans;
    URLString_SplitParts(url.Text(), url.Length(), &spans);
    int32_t own_length = 0;
    const char* own = URLExtension(spans, &own_length);
    if (own == nullptr) return false;
    if (registry == nullptr) return tova_ss_iequal_ss(own, own_length, extension, length);
    const int32_t type = MIMEInfo_IDFindByX(registry, extension, length, TOVA_MIMEFIND_EXTENSION);
    // With a registry the type ids are compared and not the words, so two spellings registered for
    // one type match each other. An extension the registry does not know matches nothing, not even
    // itself.
    return type >= 0 && MIMEInfo_IDFindByX(registry, own, own_length, TOVA_MIMEFIND_EXTENSION) == type;
}

const MIMEInfo* RegistryOf(const TContentGuess* guess)
{
    return guess->fSettings != nullptr ? guess->fSettings->fMIME : nullptr;
}

// Uses the registry of the guess's settings, while the public name test takes the one of the
// content's hub.
bool GuessNameHas(TContentGuess* guess, const char* extension, int32_t length)
{
    return NameHasExtensionIn(guess->fContent, RegistryOf(guess), extension, length);
}

// Operator images are told from GIF by name only, since both arrive here as GIF, whether declared
// or sniffed.
int32_t ImageType(TContentGuess* guess)
{
    return GuessNameHas(guess, "ifm", 3) ? int32_t(TOVA_BREK2_MIME_IMAGE) : int32_t(TOVA_MIME_IMAGE_GIF);
}

bool OneOf(int32_t type, std::initializer_list<int32_t> list)
{
    for (const int32_t t : list)
        if (t == type) return true;
    return false;
}

// The checks run from the strongest evidence to the weakest and the first answer wins, so moving a
// line changes which source is believed. Types named in no list, such as HTML-like 10016, fall
// through to the sniffed type.
int32_t Decide(TContentGuess* guess, tova_bool final)
{
    const int32_t declared = guess->fHeaderType;
    // These two are refused as page content without stopping the load, unlike the types below that
    // abort it.
    if (declared == TOVA_BREK2_MIME_JAM || declared == TOVA_BREK2_MIME_SDF) return TOVA_MIME_NONE;
    if (declared == TOVA_MIME_IMAGE_GIF) return ImageType(guess);
    if (declared == TOVA_MIME_PDF) return TOVA_MIME_PDF;
    // These declarations are believed as they stand. 10010 is missing on purpose of the table: it
    // is accepted only when the sniffer finds it.
    if (OneOf(declared, {0, 2, 11, 16, 33, 10007, 10008, 10009, 10011, 10015, 10017, 10019})) return declared;
    if (OneOf(declared, {9, 10012, 10018})) {
        AbortContent(guess);
        return TOVA_MIME_NONE;
    }
    // A declared plain text is believed early only when the name ends in "txt" as well; otherwise
    // the first bytes get their say.
    if (guess->fState == TOVA_GUESS_TYPE_EARLY && declared == TOVA_MIME_TEXT_PLAIN &&
        GuessNameHas(guess, "txt", 3))
        return TOVA_MIME_TEXT_PLAIN;
    const int32_t sniffed = guess->fSniffedType;
    if (OneOf(sniffed, {29, 0, 2, 11, 16, 33, 10007, 10008, 10009, 10010, 10011, 10019})) return sniffed;
    if (sniffed == TOVA_MIME_IMAGE_GIF) return ImageType(guess);
    if (sniffed == TOVA_BREK2_MIME_JAM || sniffed == TOVA_BREK2_MIME_SDF) return TOVA_MIME_NONE;
    if (sniffed == TOVA_BREK2_MIME_ASF) {
        AbortContent(guess);
        return TOVA_MIME_NONE;
    }
    // With more data to come the caller is asked to try again; at the end everything unrecognised
    // becomes plain text, so a final call never stays undecided.
    return final ? TOVA_MIME_TEXT_PLAIN : TOVA_MIME_UNDECIDED;
}

// The oldest handsets' table: the type the content reports first, then the
// one sniffed; without an answer from either, text at the end, else wait.
int32_t DecideOldest(TContentGuess* guess, tova_bool final)
{
    // Needs a value of its own, because "no type" (-1) is a valid answer that must stop the search
    // and not pass on to the sniffed type.
    constexpr int32_t kNoAnswer = INT32_MIN;
    const auto answer = [guess](int32_t type, bool reported) -> int32_t {
        if (OneOf(type, {0, 2, 11, 16, 33, 10007, 10008, 10009, 10011})) return type;
        // A reported 10010 is not believed by itself: the sniffed type is asked next, and only a
        // sniffed 10010 yields 10010.
        if (type == TOVA_BREK2_MIME_MELODY) return reported ? kNoAnswer : type;
        if (type == TOVA_MIME_IMAGE_GIF) return ImageType(guess);
        if (type == TOVA_BREK2_MIME_JAM || type == TOVA_BREK2_MIME_SDF) return TOVA_MIME_NONE;
        // A style sheet stops the load only when the content reports it; a sniffed one gives no
        // answer and leaves the fallback to decide.
        if (type == TOVA_BREK2_MIME_ASF || (type == TOVA_MIME_TEXT_CSS && reported)) {
            AbortContent(guess);
            return TOVA_MIME_NONE;
        }
        // Plain text is taken from the report only if nothing was sniffed and the name ends in
        // "txt"; otherwise the sniffed type has to answer.
        if (type == TOVA_MIME_TEXT_PLAIN && reported && guess->fSniffedType < 0 && GuessNameHas(guess, "txt", 3))
            return TOVA_MIME_TEXT_PLAIN;
        return kNoAnswer;
    };
    int32_t type = answer(guess->fHeaderType, true);
    // The sniffed type is asked only when the reported one gave no answer, so a refusal or abort
    // by the first is never overruled.
    if (type == kNoAnswer) type = answer(guess->fSniffedType, false);
    if (type != kNoAnswer) return type;
    return final ? TOVA_MIME_TEXT_PLAIN : TOVA_MIME_UNDECIDED;
}

// The charset of the response's "Content-Type:", -1 when none.
int32_t HeaderCharSet(const TContentGuess* guess)
{
    int32_t type = TOVA_MIME_NONE, charset = TOVA_CHARSET_NONE;
    const TString header = guess->fContent != nullptr ? TContent_HTTPHeader(guess->fContent) : tova_vhandle_nil;
    if (!header) return charset;
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(header));
    // The cursor points into the locked header text, so the value has to be parsed before the
    // unlock below.
    TInetHeaderCursor cursor = {text, TString_Length(header), nullptr, 0, nullptr, 0};
    if (tova_inet_find_http_headerX(&cursor, nullptr, TOVA_HPHDR_CONTENT_TYPE))
        tova_inet_parse_content_type(RegistryOf(guess), cursor.fValue, cursor.fValueLength, &type, &charset);
    tova_std_vhandle_unlock(header);
    return charset;
}

// The four charsets the package takes from a response or a guess; anything else is passed over in
// favour of the next source.
bool Accepted(int32_t charset)
{
    return charset == TOVA_CHARSET_SHIFT_JIS || charset == TOVA_CHARSET_EUC_JP ||
           charset == TOVA_CHARSET_ISO_2022_JP || charset == TOVA_CHARSET_UTF_8;
}

}  // namespace

// Stops at the first failure, leaving the earlier entries registered. Each type is registered
// before a handler is attached to it, and the page and image types borrow the handlers of HTML and
// GIF.
tova_bool TBrowser_BREK2_RegisterContentTypes(MIMEInfo* registry, TContentHandlerTable* handlers)
{
    if (registry == nullptr) return tova_false;
    for (const TRegistration& r : kFirstTypes)
        if (!Register(registry, r)) return tova_false;
    if (!ShowLike(handlers, TOVA_BREK2_MIME_PDF_PAGE, TOVA_MIME_TEXT_HTML)) return tova_false;
    if (!Register(registry, kImageType)) return tova_false;
    if (!ShowLike(handlers, TOVA_BREK2_MIME_IMAGE, TOVA_MIME_IMAGE_GIF)) return tova_false;
    for (const TRegistration& r : kLastTypes)
        if (!Register(registry, r)) return tova_false;
    return tova_true;
}

int32_t TBrowser_BREK2_DecideType(TContentGuess* guess, tova_bool final)
{
    if (guess == nullptr) return TOVA_MIME_NONE;
    if (Kernel_Generation().fPackageOldest) return DecideOldest(guess, final);
    const int32_t type = Decide(guess, final);
    CheckSize(guess, type);
    // The type is returned even when the size check has just aborted the load; the caller learns
    // of that from the content's error.
    return type;
}

int32_t TBrowser_BREK2_DecideTypeOlder(TContentGuess* guess, tova_bool final)
{
    if (guess == nullptr) return TOVA_MIME_NONE;
    const int32_t type = Decide(guess, final);
    CheckOlderSize(guess, type);
    return type;
}

void TBrowser_BREK2_CheckContentSize(TContent* content, int32_t type)
{
    TContentSpec* load = content != nullptr ? content->fSpec : nullptr;
    if (load == nullptr || type != TOVA_BREK2_MIME_FLASH) return;
    const int32_t limit = HubLimit(load, type);
    // The same strict comparison as in the newer check: a length equal to the limit passes, and so
    // does one not announced.
    if (limit >= 0 && TContent_ContentLength(content) > limit) AbortLoad(load);
}

int32_t TBrowser_BREK2_DecideCharSet(TContentGuess* guess, tova_bool final)
{
    if (guess == nullptr) return TOVA_CHARSET_NONE;
    const int32_t header = HeaderCharSet(guess);
    if (Accepted(header)) return header;
    if (Accepted(guess->fExplicitCharset)) return guess->fExplicitCharset;
    // The header and the explicit charset can answer at any time. The statistical guesses wait for
    // the last data, so they are not used on a partial text.
    if (!final) return TOVA_MIME_UNDECIDED;
    int32_t charset = TOVA_CHARSET_NONE;
    // Only a full confidence of 100 counts. The Unicode guess is looked at only when the first is
    // missing or unsure; a certain first guess outside the accepted four goes straight to the
    // language default.
    if (guess->fGuessedCharset != TOVA_CHARSET_NONE && guess->fGuessedConfidence == 100)
        charset = guess->fGuessedCharset;
    else if (guess->fUnicodeCharset != TOVA_CHARSET_NONE && guess->fUnicodeConfidence == 100)
        charset = guess->fUnicodeCharset;
    if (Accepted(charset)) return charset;
    const int32_t* defaults = guess->fSettings != nullptr ? guess->fSettings->fLanguageDefaults : nullptr;
    return CharSet_LangSetDefault(defaults != nullptr ? defaults[0] : TOVA_I18N_LANGSET_JAPANESE);
}

tova_bool TBrowser_BREK2_NameHasExtension(TContent* content, const char* extension, int32_t length)
{
    const TContentHub* hub = content != nullptr && content->fSpec != nullptr ? content->fSpec->fHub : nullptr;
    return NameHasExtensionIn(content, hub != nullptr ? hub->fMIMEInfo : nullptr, extension, length) ? tova_true
                                                                                                      : tova_false;
}

int32_t TBrowser_BREK2_PaneContentArrived(TBrowser* browser, TBrowserPane* pane)
{
    TContent* next = pane != nullptr ? pane->fNextContent : nullptr;
    if (next == nullptr) return -1;
    if (Kernel_Generation().fPaneArrivalRule == kPaneArrival_Oldest) {
        // The oldest handsets keep the page for an empty answer other than
        // 200 alone; every other answer is the browser's to show.
        const int32_t answered = TContent_StatusCode(next);
        if (TContent_CheckDone(next) && answered >= 0 && answered != 200 && TContent_ContentLength(next) == 0)
            return -1;
        return TBrowser_StandardPaneContentArrived(browser, pane);
    }
    // Done before the status checks and the standard handling, so that both the type read below
    // and the core see plain text.
    if (TContent_ContentType(next) == TOVA_BREK2_MIME_BYTERANGES)
        TContent_StoreContentType(next, TOVA_MIME_TEXT_PLAIN, tova_true);
    // An empty error answer leaves the page in place; a history or reload
    // request must still show what it asked for.
    constexpr uint32_t kShowsAnyAnswer = 0x30000;
    const int32_t status = TContent_StatusCode(next);
    if (TContent_CheckDone(next) && status >= 0 && status != 200 && TContent_CurrentLength(next) == 0) {
        // Without a history or reload flag an empty error answer ends here and the current page
        // stays.
        if (!(TContent_ByFlags(next) & kShowsAnyAnswer)) return -1;
        // The empty-reply error and its flag are both cleared, so the empty content goes on as an
        // ordinary answer; other errors are kept.
        if (TContent_ErrorCode(next) == TOVA_CONTENT_E_EMPTY_REPLY) {
            TContentSpec_StoreError(next->fSpec, 0);
            TContentSpec_ChangeFlag(next->fSpec, TOVA_SPEC_ERROR, tova_false);
        }
    }
    // These statuses carry nothing to show, so the page stays. 205 also resets the pane's form
    // first.
    switch (status) {
    case 205: (void)TBrowser_PaneResetForm(browser, pane); return -1;
    case 100:
    case 301:
    case 302:
    case 401: return -1;
    default: break;
    }
    // Read while the content is still the pane's next one, because the standard handling below may
    // change what the pane holds.
    const int32_t type = TContent_ContentType(next);
    const int32_t result = TBrowser_StandardPaneContentArrived(browser, pane);
    TBrowserWindow* window = pane->fWindow;
    // The history node is marked only when the pane took the content and the window has a current
    // entry to mark.
    if (result >= 0 && (type == TOVA_MIME_PDF || type == TOVA_BREK2_MIME_DDEXT) && window != nullptr &&
        window->fHistory.fCurrentEntry)
        TBrowserHistory_MarkPaneNode(&window->fHistory, pane, 32, tova_true);
    return result;
}

tova_bool TBrowser_BREK2_RootIsPDFPage(const THTMLPageMaker* maker)
{
    const TBrowserPane* pane = maker != nullptr ? maker->fPagePane : nullptr;
    // The maker may work for a pane inside a frame, so the window's root pane replaces it when
    // there is one.
    if (pane != nullptr && pane->fWindow != nullptr && pane->fWindow->fRootPane != nullptr) pane = pane->fWindow->fRootPane;
    const TContent* root = pane != nullptr ? pane->fContent : nullptr;
    return root != nullptr && TContent_ContentType(root) == TOVA_BREK2_MIME_PDF_PAGE ? tova_true : tova_false;
}

namespace {

// The running total of a window's contents against its page-size limit.
struct TPageTally {
    int64_t fLimit;
    // 64 bits, because the sum of several 32-bit lengths can exceed one of them.
    int64_t fTotal = 0;
    bool fUnsaved = false;

    // Adds one content and cuts it if it is the one that takes the total over the limit. With
    // limit 100, total 70 and a content of 50, 30 bytes remain, the total becomes 120 and this
    // content is cut. Later contents still add to the total but no longer cross it, so they are
    // not cut here.
    void Count(TBrowserPane* pane, TContent* content, bool own_document)
    {
        if (content == nullptr) return;
        const int32_t announced = TContent_ContentLength(content);
        // The announced length is preferred, so an oversized content is caught before its bytes
        // arrive; what has been received stands in when none is announced.
        int64_t n = announced >= 0 ? announced : TContent_CurrentLength(content);
        if (TBrowser_BREK2_IsReloadingAnimation(pane, content)) n = 0;
        if (!TContent_IsSavedPage(content)) fUnsaved = true;
        const int64_t remaining = fLimit - fTotal;
        const bool crossed = fTotal <= fLimit && fTotal + n > fLimit;
        fTotal += n;
        if (!crossed) return;
        // A finished content can be shorter than announced: 50 announced but 20 received fits in
        // the remaining 30 and is left whole.
        const bool whole = TContent_CheckDone(content) && TContent_CurrentLength(content) <= remaining;
        if (!TContent_CheckDone(content) && content->fSpec != nullptr) TContentSpec_Abort(content->fSpec);
        if (whole) return;
        // A pane's own document is stopped through the pane, since its page is being built from
        // it; other contents are shortened to the bytes that remain.
        if (own_document) TBrowser_BREK2_StopDocument(pane);
        else TContent_Truncate(content, int32_t(remaining < 0 ? 0 : remaining));
    }
};

struct TInclusionWalk {
    TPageTally* fTally;
    TBrowserPane* fPane;
    TFixedString fPageURL;
};

tova_bool CountInclusion(tova_pix, const TPageInclusion* incl, void* user)
{
    auto* walk = static_cast<TInclusionWalk*>(user);
    // An inclusion with the page's own URL is skipped, because the pane's document has already
    // been counted.
    if (incl->fContent != nullptr && TContent_URL(incl->fContent) != walk->fPageURL)
        walk->fTally->Count(walk->fPane, incl->fContent, false);
    // Never reports a find, so the search runs on through the remaining inclusions.
    return tova_false;
}

// A pane whose current content has one of these types adds neither that content nor its
// inclusions; a content still waiting in the pane is counted all the same.
bool IsUncounted(int32_t type)
{
    return type == TOVA_MIME_PDF || type == TOVA_BREK2_MIME_DDEXT || type == TOVA_BREK2_MIME_PDF_PAGE;
}

// The older handsets' sum of a window's contents: nothing is cut off.
struct TPageSum {
    int64_t fTotal = 0;
    int32_t fCounted = 0;
};

struct TOlderInclusionWalk {
    TPageSum* fSum;
    bool fAnimationPage;
};

// PDF contents are left out of both the sum and the count, so a window holding nothing else never
// warns.
void AddSize(TPageSum* sum, TContent* content, bool animation_page)
{
    if (content == nullptr || TContent_ContentType(content) == TOVA_MIME_PDF) return;
    const int32_t announced = TContent_ContentLength(content);
    // An animation's page counts what its contents hold so far.
    sum->fTotal += animation_page || announced < 0 ? TContent_CurrentLength(content) : announced;
    ++sum->fCounted;
}

tova_bool AddInclusionSize(tova_pix, const TPageInclusion* incl, void* user)
{
    auto* walk = static_cast<TOlderInclusionWalk*>(user);
    AddSize(walk->fSum, incl->fContent, walk->fAnimationPage);
    return tova_false;
}

// The older handsets warn once a page when its window's contents pass the
// limit, and stop nothing.
tova_bool OlderPageSizeCheck(TBrowser* browser, TBrowserWindow* window, TBrowserPane* root)
{
    TPageSum sum;
    // The page is the root pane's: nothing of a PDF document's page counts.
    const int32_t type = root->fContent != nullptr ? TContent_ContentType(root->fContent) : TOVA_MIME_NONE;
    // 1 here means only that no post failed, not that the page is within its limit.
    if (type == TOVA_MIME_PDF) return tova_true;
    const bool animation_page = type == TOVA_BREK2_MIME_FLASH;
    (void)TPaneWalk_FindDown(root, [&](TBrowserPane* pane) {
        TContent* content = pane->fContent;
        AddSize(&sum, pane->fNextContent, animation_page);
        AddSize(&sum, content, animation_page);
        TOlderInclusionWalk walk{&sum, animation_page};
        // Inclusions are searched only once the pane's depot has started and there is a document
        // for them to belong to.
        if (content != nullptr && TPageDepot_IsStarted(&pane->fPageDepot))
            (void)TPageDepot_SearchInclusion(&pane->fPageDepot, tova_pix_nil, AddInclusionSize, &walk);
        return false;
    });
    TBrowserBrek2* package = browser != nullptr ? browser->fBrek2 : nullptr;
    // The pane and its content together identify the warned page, so a new document in the same
    // root pane can warn again. They are stored before the post, and later progress calls for that
    // page stay silent.
    if (package == nullptr || sum.fCounted == 0 || sum.fTotal <= window->fDocumentSizeLimit ||
        (package->fSizeWarnedPane == root && package->fSizeWarnedContent == root->fContent))
        return tova_true;
    package->fSizeWarnedPane = root;
    package->fSizeWarnedContent = root->fContent;
    return TBrowser_PostLoadError(browser, 1, 4, window, nullptr, tova_handle_nil, 0);
}

}  // namespace

tova_bool TBrowser_BREK2_WindowProgress(TBrowserWindow* window)
{
    if (window == nullptr) return tova_false;
    TBrowser* browser = window->fBrowser;
    TBrowserProgressInfo info;
    TBrowserProgressInfo_SetComplete(&info);
    // The sum is made before any limit is applied, so a content cut below shows in the counters at
    // the next call.
    TBrowserWindow_SumPaneProgress(window, &info);
    TBrowserPane* root = window->fRootPane;
    const bool older = browser != nullptr && browser->fBrek2 != nullptr && browser->fBrek2->fOlderRules;
    // A negative limit means none, and then neither branch runs.
    if (older && window->fDocumentSizeLimit >= 0 && root != nullptr) {
        if (!OlderPageSizeCheck(browser, window, root)) return tova_false;
    } else if (window->fDocumentSizeLimit >= 0 && root != nullptr && !TBrowser_BREK2_IsDownloadModeOne(root->fContent)) {
        TPageTally tally{window->fDocumentSizeLimit};
        (void)TPaneWalk_FindDown(root, [&](TBrowserPane* pane) {
            // The waiting content is counted before the current one, so it has first claim on the
            // remaining bytes and the current document may be the one cut.
            tally.Count(pane, pane->fNextContent, false);
            TContent* content = pane->fContent;
            if (content != nullptr && !IsUncounted(TContent_ContentType(content))) {
                tally.Count(pane, content, true);
                TInclusionWalk walk{&tally, pane, TContent_URL(content)};
                if (TPageDepot_IsStarted(&pane->fPageDepot))
                    (void)TPageDepot_SearchInclusion(&pane->fPageDepot, tova_pix_nil, CountInclusion, &walk);
            }
            return false;
        });
        // Contents from saved pages alone raise no error. The abort flag on the root pane keeps
        // the error from being posted again at each later progress call.
        if (tally.fUnsaved && tally.fTotal > tally.fLimit && !(root->fPaneFlag & TOVA_PANE_ABORT)) {
            const tova_bool posted = TBrowser_PostLoadError(browser, 1, 4, window, nullptr, tova_handle_nil, 0);
            // The panes are stopped whether or not the post succeeded; only afterwards is a
            // failure returned, with the stored progress left as it was.
            TBrowserPane_StopAll(root, TOVA_PANE_ABORT);
            if (!posted) return tova_false;
        }
    }
    const bool changed = info.fCounters[0] != window->fProgressInfo.fCounters[0] ||
                         info.fCounters[1] != window->fProgressInfo.fCounters[1];
    // Stored before the notice, which is given a pointer into the window's copy and not into the
    // local one. Without a change in the two counters the copy is still refreshed, but nothing is
    // posted.
    window->fProgressInfo = info;
    return changed ? TBrowser_PostProgressNotice(browser, window, &window->fProgressInfo.fState) : tova_true;
}

}  // namespace tova2
