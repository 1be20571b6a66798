// The history, address and state queries of a window and its panes.
#include "tova/libwww/browser/tova_browser_winquery.h"

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// Counts the bytes before the terminating zero, not characters. The text must not be null, so
// callers test for that first.
int32_t TextLength(const char* text)
{
    int32_t length = 0;
    while (text[length])
        ++length;
    return length;
}

// A negative current index means there is no entry to count from, so the steps are not even tried
// and nil comes back.
tova_pix EntryAt(TBrowserWindow* window, int32_t steps)
{
    if (!window || window->fHistory.fCurrentIndex < 0)
        return tova_pix_nil;
    return TBrowserHistory_EntryFromCurrent(&window->fHistory, steps);
}

}  // namespace

// Converts in two passes: the first measures, the second writes into a temporary buffer from which
// the string is made. Negative set numbers stand for an unknown set and lead to the plain copy.
TString TBrowser_NewConvertedString(const char* text, int32_t length, int32_t source, int32_t target)
{
    if (source < 0 || target < 0 || source == target || !CharSet_HasRoute(target, source))
        return String_NewSS(text, length);
    TTextSlice span{text, length};
    // A null buffer makes this pass only report the bytes needed; a negative answer is a failed
    // conversion. A result of 12 leads to an allocation of 13 bytes.
    const int32_t room = CharSet_ConvertSS(nullptr, &span, target, source);
    if (room < 0)
        return tova_vhandle_nil;
    char* buffer = static_cast<char*>(tova_std_memory_alloc(room + 1));
    if (!buffer)
        return tova_vhandle_nil;
    // The conversion takes the span by pointer, so it is set back to the whole text before the
    // second pass.
    span = TTextSlice{text, length};
    const int32_t written = CharSet_ConvertSS(buffer, &span, target, source);
    TString string = written < 0 ? tova_vhandle_nil : String_NewSS(buffer, written);
    // Freed whether or not the second pass succeeded; the returned string does not depend on the
    // buffer.
    tova_std_memory_free(buffer);
    return string;
}

// ---- History entries --------------------------------------------------------------------

int32_t TBrowser_WindowHistoryEntryURL(TBrowser* browser, TBrowserWindow* window, int32_t steps, int32_t a,
                                       int32_t b, TURLString* out)
{
    (void)browser;
    // The URL goes out joined with its fragment, as the step's text: the
    // building options have nothing left to choose.
    (void)a;
    (void)b;
    if (!out)
        return 0;
    *out = tova_handle_nil;
    if (!window)
        return 0;
    // The pin lasts until the function returns, so the URL text is copied while the entry is still
    // held. The window test has to come first, since the pin takes the address of its history.
    const THistoryEntryPin entry{&window->fHistory, EntryAt(window, steps)};
    const char* url = iTBrowserHistory_EntryURL(entry.Get());
    if (!url)
        return 0;
    *out = FixedString_NewCS(url);
    return *out ? 1 : 0;
}

int32_t TBrowser_WindowHistoryEntryTitle(TBrowser* browser, TBrowserWindow* window, int32_t steps, int32_t charset,
                                         TString* out)
{
    (void)browser;
    if (!out)
        return 0;
    *out = tova_vhandle_nil;
    if (!window)
        return 0;
    // The title is converted from the set stored with the entry to the one the caller names. An
    // entry without a title still succeeds, with an empty string.
    const THistoryEntryPin entry{&window->fHistory, EntryAt(window, steps)};
    if (!entry)
        return 0;
    *out = entry->fTitle ? TBrowser_NewConvertedString(entry->fTitle, TextLength(entry->fTitle), entry->fTitleCharSet, charset) : String_NewCS("");
    return *out ? 1 : 0;
}

// Unlike the title query above, this one hands the title out in its stored set and reports that
// set instead of converting. The outs are cleared before anything can fail, so early returns leave
// nothing to release.
int32_t TBrowser_WindowHistoryEntryInfo(TBrowser* browser, TBrowserWindow* window, int32_t steps,
                                        TURLString* outURL, TString* outTitle, int32_t* outCharset)
{
    (void)browser;
    if (outURL)
        *outURL = tova_handle_nil;
    if (outTitle)
        *outTitle = tova_vhandle_nil;
    if (outCharset)
        *outCharset = -1;
    if (!window)
        return 0;
    const THistoryEntryPin entry{&window->fHistory, EntryAt(window, steps)};
    if (!entry)
        return 0;
    // Reaching this point proves that the entry exists, which is all that a call without URL and
    // title outs asks.
    if (!outURL && !outTitle)
        return 1;
    const char* url = iTBrowserHistory_EntryURL(entry.Get());
    // An entry without URL text yields an empty URL here, where the URL query above reports 0.
    if (outURL && !(*outURL = FixedString_NewCS(url ? url : "")))
        return 0;
    if (outTitle) {
        *outTitle = String_NewCS(entry->fTitle ? entry->fTitle : "");
        if (!*outTitle) {
            // The URL was already made for the caller, so it is released and its out cleared; a
            // result of 0 then leaves nothing to free.
            if (outURL && *outURL)
                (void)TFixedString_Delete(*outURL);
            if (outURL)
                *outURL = tova_handle_nil;
            return 0;
        }
        // The set describes the title, so it stays -1 when no title was asked for or the entry has
        // none.
        if (outCharset)
            *outCharset = entry->fTitle ? entry->fTitleCharSet : -1;
    }
    return 1;
}

void TBrowser_WindowHistoryClear(TBrowser* browser, TBrowserWindow* window, int32_t a, int32_t b)
{
    (void)browser;
    if (window)
        TBrowserHistory_Clear(&window->fHistory, a != 0, b != 0);
}

// ---- Pane and root-pane addresses ---------------------------------------------------------

TURLString TBrowser_PaneMakeI18NURL(TBrowser* browser, TBrowserPane* pane, int32_t* outCharset)
{
    if (outCharset)
        *outCharset = -1;
    const TContent* content = pane ? TBrowser_PaneContent(browser, pane) : nullptr;
    const TURLString url = content ? TContent_URL(content) : tova_handle_nil;
    if (!url)
        return tova_handle_nil;
    // Filled only once a URL is known, so a nil result always comes with -1.
    if (outCharset)
        *outCharset = TContent_URLCharSet(content);
    return FixedString_NewFS(url);
}

TURLString TBrowser_WindowMakeRootPaneI18NURL(TBrowser* browser, TBrowserWindow* window, int32_t* outCharset)
{
    if (!window) {
        // The pane query that would clear the out is not reached without a window, so it is done
        // here.
        if (outCharset)
            *outCharset = -1;
        return tova_handle_nil;
    }
    return TBrowser_PaneMakeI18NURL(browser, &window->fRootPane, outCharset);
}

// Starts from the URL as the content holds it and swaps it for a converted one only when each step
// has worked. On every failure after that the first URL is returned, still owned by the caller.
TURLString TBrowser_PaneMakeURL(TBrowser* browser, TBrowserPane* pane)
{
    int32_t charset = -1;
    TURLString url = TBrowser_PaneMakeI18NURL(browser, pane, &charset);
    // An unknown set (-1) gives target -1, which skips the conversion.
    const int32_t target = charset < 0 ? -1 : CharSet_LangSetArchetype(CharSetInfo_GetLangSet(charset));
    if (!url || target < 0 || charset == target)
        return url;
    TString converted = tova_vhandle_nil;
    {
        // The inner block ends the text view before the URL it reads from can be deleted further
        // down.
        TURLStringText text(url);
        converted = TBrowser_NewConvertedString(text.Text(), text.Length(), charset, target);
    }
    if (!converted)
        return url;
    const TURLString made = FixedString_NewTS(converted);
    // The intermediate string is released before the result is tested, so both outcomes free it.
    tova_std_vhandle_free(converted);
    if (!made)
        return url;
    (void)TFixedString_Delete(url);
    return made;
}

TURLString TBrowser_WindowMakeRootPaneURL(TBrowser* browser, TBrowserWindow* window)
{
    return window ? TBrowser_PaneMakeURL(browser, &window->fRootPane) : tova_handle_nil;
}

TString TBrowser_WindowMakeRootPaneTitle(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    if (!window || !window->fRootPane.fTitle)
        return tova_vhandle_nil;
    // The title is copied without conversion, in whatever set the pane keeps it.
    return String_NewCS(window->fRootPane.fTitle);
}

int32_t TBrowser_PaneSetStateURL(TBrowser* browser, TBrowserPane* pane, int32_t value, const char* text,
                                 int32_t length)
{
    (void)browser;
    if (!pane || length < 0)
        return -1;
    TFixedString url = tova_handle_nil;
    // The new copy is made before the old URL is released, so running out of memory leaves both
    // the URL and the state word as they were. A null text skips the copy, and the pane ends up
    // with no state URL.
    if (text && !(url = FixedString_NewSS(text, length)))
        return -6;
    if (pane->fStateURL)
        (void)TFixedString_Delete(pane->fStateURL);
    pane->fStateURL = url;
    pane->fStateWord = value;
    return 0;
}

// The pane's own content is tried first, so a URL that is both shown and held by a helper stream
// is reported as kind 0.
int32_t TBrowser_IsURLAlreadyRequestedX(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane,
                                        TURLString url, TBrowserURLRequester* out)
{
    (void)window;
    if (out)
        *out = TBrowserURLRequester{};
    if (!url)
        return 0;
    // Equal URL texts share one handle, so the handles tell.
    const TContent* shown = pane ? TBrowser_PaneContent(browser, pane) : nullptr;
    if (shown && TContent_URL(shown) == url) {
        if (out)
            *out = TBrowserURLRequester{0, pane, tova_pix_nil};
        return 1;
    }
    // The helper streams belong to the browser, so without one only the pane can have answered.
    if (!browser)
        return 0;
    if (const tova_pix stream = THelperApp_FindStream(&browser->fHelperApp, &url, THELPERAPP_KEY_URL)) {
        if (out)
            *out = TBrowserURLRequester{1, nullptr, stream};
        return 1;
    }
    return 0;
}
