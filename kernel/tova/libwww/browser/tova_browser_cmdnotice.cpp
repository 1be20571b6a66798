// Browser core: the makers of the notices and questions the other engine parts post.
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libxml/sax/tova_sax.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

// Every maker here starts from this. Initialising first matters because a maker may give up half
// way and hand the command to Fail, whose tidy must find only empty slots besides the copies
// already made. The pane is stored as a plain pointer, and its window is read at this moment;
// without a pane both stay null, as for cookie, helper and XML commands.
TBrowserCommand Begin(int32_t code, TBrowserPane* pane)
{
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    command.fType = code;
    command.fPane = pane;
    command.fWindow = pane ? pane->fWindow : nullptr;
    return command;
}

// A copy of the text (its terminator ends it when the length is negative);
// false when one was given and could not be made.
bool CopyText(const char* text, int32_t length, TString* out)
{
    *out = tova_vhandle_nil;
    // No text counts as success and leaves `out` nil, so a maker that requires a text has to test
    // the pointer itself.
    if (!text)
        return true;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    *out = String_NewSS(text, length < 0 ? int32_t(std::strlen(text)) : length);
    return *out != tova_vhandle_nil;
}

// For failures before posting only. TBrowserCommand_Post tidies a command it cannot post, so
// calling this afterwards would tidy twice.
int32_t Fail(TBrowserCommand* command)
{
    TBrowserCommand_Tidy(command);
    return 0;
}

}  // namespace

int32_t TBrowser_PostCookieDialog(TBrowser* browser, void* cookie, TFixedString url, const char* text, int32_t length)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_COOKIEDIALOG, nullptr);
    command.u.fNotice.fRecord = cookie;
    // The explicit null tests are needed because both copy helpers accept a missing source as
    // success. The chain stops at the first failure, and the tidy then releases whatever was
    // already copied.
    if (!url || !text || !TBrowserCommand_CopyURL(url, &command.fURL) || !CopyText(text, length, &command.u.fNotice.fTexts[0]))
        return Fail(&command);
    TBrowserCommand_CopyURLText(url, command.fMessage);
    return TBrowserCommand_Post(browser, &command);
}

int32_t TBrowser_PostPluginRequest(TBrowser* browser, void* bag, uintptr_t instance, uintptr_t stream,
                                   TBrowserPane* pane, int32_t mimeType, const char* requestURL, TFixedString pageURL,
                                   const char* first, const char* second)
{
    // Everything is copied first, in the order the command lists it; a copy
    // that fails gives back the ones made.
    TFixedString page = tova_handle_nil;
    // All three start nil so that the clean-up can run over the whole array wherever the chain
    // stopped: if copying `first` fails, texts[0] is released while texts[1] and texts[2] are
    // still nil.
    TString texts[3] = {};
    const bool copied = TBrowserCommand_CopyURL(pageURL, &page) && CopyText(requestURL, -1, &texts[0]) &&
                        CopyText(first, -1, &texts[1]) && CopyText(second, -1, &texts[2]);
    if (!copied) {
        if (page)
            (void)TFixedString_Delete(page);
        for (TString& text : texts)
            String_Release(&text);
        return 0;
    }
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_PLUGINREQUEST, pane);
    command.u.fNotice.fRecord = bag;
    command.u.fNotice.fItems[0] = instance;
    command.u.fNotice.fItems[1] = stream;
    command.fContentType = mimeType;
    // From here the command owns the page reference and the three texts. The locals still hold the
    // same handles but must not release them, since a failed post tidies them through the command.
    command.fURL = page;
    for (int32_t i = 0; i < 3; ++i)
        command.u.fNotice.fTexts[i] = texts[i];
    if (requestURL) {
        TBrowserCommand_CopyShownText(requestURL, int32_t(std::strlen(requestURL)), TOVA_CHARSET_UTF_8,
                                      command.fMessage);
    }
    return TBrowserCommand_Post(browser, &command);
}

int32_t TBrowser_AnswerPluginRequest(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply)
{
    // An instance asked whether it may start: the answer starts or ends it.
    // A question from elsewhere (a registry that is not this browser's) has no answer here.
    if (!browser || command->u.fNotice.fRecord != &browser->fPlugins)
        return 0;
    const auto instance = tova_pix(command->u.fNotice.fItems[0]);
    const auto classPix = tova_pix(command->u.fNotice.fItems[1]);
    // A missing reply counts as a refusal, the same as an answer word of 0. The flag is set before
    // the attach below, which therefore runs with the decision already recorded, for a refusal as
    // well as a grant.
    TNSPlugin_SetInstanceFlags(&browser->fPlugins, instance,
                               reply && reply->fAnswer != 0 ? TOVA_NSPI_GRANTED : TOVA_NSPI_REFUSED);
    // When the attach does not succeed the instance is not invalidated and the caller gets 0,
    // though the flag set above stays.
    if (TNSPlugin_AttachInstance(&browser->fPlugins, classPix, tova_pix_nil, nullptr, instance) != TOVA_E_OK)
        return 0;
    TNSPlugin_InvalidateInstance(&browser->fPlugins, instance);
    return 1;
}

namespace {

int32_t PostHelperNotice(TBrowser* browser, int32_t code, int32_t value)
{
    TBrowserCommand command = Begin(code, nullptr);
    command.fValue = value;
    // The same number goes into both the value word and the stream word, so a reader of either
    // field finds it.
    command.fHelperStream = value;
    return TBrowserCommand_Post(browser, &command);
}

}  // namespace

int32_t TBrowser_PostHelperStart(TBrowser* browser, int32_t value)
{
    return PostHelperNotice(browser, TOVA_BROWSER_CMD_HELPERSTART, value);
}

int32_t TBrowser_PostHelperDone(TBrowser* browser, int32_t value)
{
    return PostHelperNotice(browser, TOVA_BROWSER_CMD_HELPERDONE, value);
}

int32_t TBrowser_PostHelperProgress(TBrowser* browser, int32_t stream, int32_t received, int32_t total)
{
    // This test comes before the stream test, so stream 0 gives 1 while reporting is off and 0
    // while it is on.
    if (!browser || !(browser->fHelperApp.fFlags & THELPERAPP_FLAG_REPORT_PROGRESS))
        return 1;
    if (!stream)
        return 0;
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_HELPERPROGRESS, nullptr);
    command.fHelperStream = stream;
    command.u.fNotice.fWords[0] = received;
    command.u.fNotice.fWords[1] = total;
    return TBrowserCommand_Post(browser, &command);
}

int32_t TBrowser_PostXMLError(TBrowser* browser, int32_t value, const TBrowserXMLErrorRecord* error)
{
    // A negative length is refused here because CopyText would take it as a request to measure up
    // to the terminator. Length 0 passes this test.
    if (!error || !error->fText || error->fLength < 0)
        return 0;
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_XMLERROR, nullptr);
    command.fValue = value;
    command.u.fNotice.fWords[0] = error->fLine;
    command.u.fNotice.fWords[1] = error->fColumn;
    // The pointer is used only between lock and unlock, so the owned copy and the shown text are
    // both taken before the unlock. The handle itself remains the caller's.
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(error->fText));
    const bool copied = text && CopyText(text, error->fLength, &command.u.fNotice.fTexts[0]);
    if (copied)
        TBrowserCommand_CopyShownText(text, error->fLength, TOVA_CHARSET_UTF_8, command.fMessage);
    tova_std_vhandle_unlock(error->fText);
    return copied ? TBrowserCommand_Post(browser, &command) : Fail(&command);
}

tova_bool TBrowser_PostParseError(TBrowser* browser, int32_t kind, const TSAXParseException* exception)
{
    if (!browser || !exception || !exception->fMessage)
        return tova_false;
    // The record only borrows the exception's message handle. It can live on the stack because
    // TBrowser_PostXMLError copies the text before it returns.
    const TBrowserXMLErrorRecord record{exception->fMessage, TString_Length(exception->fMessage),
                                        exception->fLocator.fLine, exception->fLocator.fColumn};
    return TBrowser_PostXMLError(browser, kind, &record) ? tova_true : tova_false;
}

int32_t TBrowser_PostFormCheck(TBrowser* browser, TBrowserPane* pane, const char* stored, const char* entered)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_FORMCHECK, pane);
    // Either text may be null: with `stored` null and `entered` given, slot 0 stays nil, slot 1
    // holds the copy and the command is still posted.
    if (!CopyText(stored, -1, &command.u.fNotice.fTexts[0]) || !CopyText(entered, -1, &command.u.fNotice.fTexts[1]))
        return Fail(&command);
    return TBrowserCommand_Post(browser, &command);
}

int32_t TBrowser_PostSetLocation(TBrowser* browser, int32_t value, const TBrowserSetLocation* record)
{
    // The one path on which no references are taken over, as there is no record to take them from.
    if (!record)
        return 0;
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_SETLOCATION, record->fPane);
    command.fValue = value;
    // The handles are moved without a new reference, so the caller must not release the URLs or
    // the POST data afterwards, whatever the result.
    command.fURL = record->fURL;
    command.fURL2 = record->fURL2;
    command.u.fNotice.fWords[0] = record->fValue;
    command.u.fNotice.fPost = record->fPost;
    command.u.fNotice.fWords[1] = record->fOwnLoad;
    command.u.fNotice.fWords[2] = record->fValue2;
    TBrowserCommand_CopyURLText(record->fURL, command.fMessage);
    return TBrowserCommand_Post(browser, &command);
}

int32_t TBrowser_PostViewerLink(TBrowser* browser, void* viewer, TBrowserPane* pane, TFixedString url)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_VIEWERLINK, pane);
    command.fNoticeObject = viewer;
    (void)TBrowserCommand_CopyURL(url, &command.fURL);
    // Reads the command's own reference, not `url`, so the shown text agrees with what the command
    // carries when the copy failed.
    TBrowserCommand_CopyURLText(command.fURL, command.fMessage);
    return TBrowserCommand_Post(browser, &command);
}

// Releases only what the notice payload owns; the command's fURL and fURL2 are not touched here.
// Clearing fPost keeps a second call from deleting the POST data again.
void TBrowserCommand_TidyNotice(TBrowserCommand* command)
{
    for (TString& text : command->u.fNotice.fTexts)
        String_Release(&text);
    if (command->u.fNotice.fPost)
        TPostData_Delete(command->u.fNotice.fPost);
    command->u.fNotice.fPost = nullptr;
}
