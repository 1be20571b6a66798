// The text-selection and in-page search operations of windows and panes.
#include "tova/libwww/browser/tova_browser_winselect.h"

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_winquery.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

TPageEditor* TextEditor(TBrowserPane* pane) { return TBrowserPane_StartedPageEditor(pane); }

// Passes the result through unchanged and wakes the host only when it is non-zero, so a call that
// did nothing causes no wake-up.
int32_t Woken(TBrowser* browser, int32_t result)
{
    if (result && browser)
        TBrowser_WakeUpApplication(browser);
    return result;
}

// The pane becomes the window's selecting pane; the selection of the pane
// that selected before it goes.
void HandOver(TBrowserWindow* window, TBrowserPane* pane)
{
    if (!window)
        return;
    TBrowserPane* before = window->fSelectingPane;
    // When the same pane selects again its selection is left alone; a previous pane whose page is
    // not started has no editor to clear.
    if (before && before != pane)
        if (TPageEditor* editor = TextEditor(before))
            TPageEditor_ClearSelection(editor, tova_true);
    window->fSelectingPane = pane;
}

int32_t SelectByRect(TBrowser* browser, TBrowserPane* pane, const TRect* rect)
{
    // A null rectangle is treated like a pane without a started page: 0 is returned and the
    // selection state is untouched.
    TPageEditor* editor = rect ? TextEditor(pane) : nullptr;
    if (!editor)
        return 0;
    // This drops the pane's own old selection as well as another pane's, so the rectangle starts
    // from nothing.
    TBrowserWindow_SetSelectingPane(pane->fWindow, pane);
    TPageEditor_SelectRect(editor, rect, tova_true);
    return Woken(browser, 1);
}

int32_t Search(TBrowser* browser, TBrowserPane* pane, const char* pattern, int32_t length, int32_t charset,
               uint32_t flags)
{
    TPageEditor* editor = pattern ? TextEditor(pane) : nullptr;
    if (!editor)
        return 0;
    // A search goes on from the pane's own selection: only another pane's goes.
    HandOver(pane->fWindow, pane);
    // The host is woken only on a match, but the pane has become the selecting one either way.
    return Woken(browser, TPageEditor_Find(editor, pattern, length, charset, flags) ? 1 : 0);
}

}  // namespace

// Both the pane and its layout must be flagged as started before the editor may be used. The
// pointer leads into the layout itself, so it is valid only as long as that layout.
TPageEditor* TBrowserPane_StartedPageEditor(TBrowserPane* pane)
{
    if (!pane || !(pane->fPage.fFlags & TOVA_PANE_STARTED))
        return nullptr;
    TPageLayout* layout = TBrowserPane_PageLayout(pane);
    return layout && (layout->fFlags & TOVA_LAYOUT_STARTED) ? &layout->fEditor : nullptr;
}

// The window-level text operations act on this pane: the one last set as text pane, or the root
// pane when none is set.
TBrowserPane* TBrowserWindow_TextPane(TBrowserWindow* window)
{
    if (!window)
        return nullptr;
    return window->fTextPane ? window->fTextPane : &window->fRootPane;
}

void TBrowserWindow_SetSelectingPane(TBrowserWindow* window, TBrowserPane* pane)
{
    if (!window)
        return;
    HandOver(window, pane);
    // The hand-over spares the pane's own selection, so it is cleared here for callers about to
    // make a new one.
    if (TPageEditor* editor = TextEditor(pane))
        TPageEditor_ClearSelection(editor, tova_true);
}

int32_t TBrowser_WindowClearTextSelection(TBrowser* browser, TBrowserWindow* window)
{
    TPageEditor* editor = TextEditor(TBrowserWindow_TextPane(window));
    if (!editor)
        return 0;
    TPageEditor_ClearSelection(editor, tova_true);
    return Woken(browser, 1);
}

int32_t TBrowser_WindowIsTextSelected(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    TPageEditor* editor = TextEditor(TBrowserWindow_TextPane(window));
    return editor && TPageEditor_IsSelected(editor) ? 1 : 0;
}

// A limit of -1 means the text is not cut.
TString TBrowser_WindowMakeSelectedTextString(TBrowser* browser, TBrowserWindow* window, int32_t charset)
{
    return TBrowser_WindowMakeSelectedTextStringWithLimit(browser, window, charset, -1);
}

TString TBrowser_WindowMakeSelectedTextStringWithLimit(TBrowser* browser, TBrowserWindow* window, int32_t charset,
                                                       int32_t limit)
{
    (void)browser;
    TPageEditor* editor = TextEditor(TBrowserWindow_TextPane(window));
    // The text source supplies the set of the page's text; without one there is nothing to convert
    // from and no string is made.
    const TPageEditorTextSource* source = editor ? editor->fTextSource : nullptr;
    if (!source)
        return tova_vhandle_nil;
    const int32_t own = source->fCharset;
    // Conversion needs both sets known and different; a negative requested set returns the text in
    // the page's own set.
    const bool converted = charset >= 0 && own >= 0 && charset != own;
    // Without a conversion the layout keeps to the limit itself; a converted
    // text is cut afterwards, since the limit counts the bytes handed out.
    TString text = TPageEditor_SelectionText(editor, "\n", converted ? -1 : limit);
    if (!text || !converted)
        return text;
    const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    TString out = TBrowser_NewConvertedString(bytes, TString_Length(text), own, charset);
    // The bytes are read only while the string is locked, so the lock ends after the copy is made
    // and before the string is freed.
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    const int32_t length = out ? TString_Length(out) : 0;
    if (out && limit >= 0 && length > limit) {
        int32_t chars = 0;
        // The cut is placed on a character boundary of the target set, so no character is split.
        // With 6 bytes, a limit of 4 and a boundary at 3, the last 3 bytes are deleted.
        const int32_t keep =
            CharSet_BoundaryLength(static_cast<const char*>(tova_std_vhandle_lock(out)), limit, &chars, charset);
        tova_std_vhandle_unlock(out);
        (void)TString_Delete(out, keep, length - keep);
    }
    return out;
}

int32_t TBrowser_WindowSelectAllText(TBrowser* browser, TBrowserWindow* window)
{
    TBrowserPane* pane = TBrowserWindow_TextPane(window);
    TPageEditor* editor = TextEditor(pane);
    if (!editor)
        return 0;
    // Making the pane the selecting one clears its selection, so this must come before the
    // selection of everything.
    TBrowserWindow_SetSelectingPane(window, pane);
    TPageEditor_SelectAll(editor, tova_true);
    return Woken(browser, 1);
}

int32_t TBrowser_WindowSelectTextByRect(TBrowser* browser, TBrowserWindow* window, const TRect* rect)
{
    return SelectByRect(browser, TBrowserWindow_TextPane(window), rect);
}

int32_t TBrowser_PaneSelectTextByRect(TBrowser* browser, TBrowserPane* pane, const TRect* rect)
{
    return SelectByRect(browser, pane, rect);
}

int32_t TBrowser_WindowSearchText(TBrowser* browser, TBrowserWindow* window, const char* pattern, int32_t length,
                                  int32_t charset, uint32_t flags)
{
    return Search(browser, TBrowserWindow_TextPane(window), pattern, length, charset, flags);
}

int32_t TBrowser_PaneSearchText(TBrowser* browser, TBrowserPane* pane, const char* pattern, int32_t length,
                                int32_t charset, uint32_t flags)
{
    // Tested before the window is touched, so a search that cannot run does not change its text
    // pane.
    if (!pattern || !TextEditor(pane))
        return 0;
    // From here on the window's text operations, such as fetching the selected text or searching
    // again, apply to this pane, even when the search finds nothing.
    if (pane->fWindow)
        pane->fWindow->fTextPane = pane;
    return Search(browser, pane, pattern, length, charset, flags);
}
