// Browser tests: a shown page whose links take the focus and whose texts' colours are read back.
#pragma once

#include <string>

#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_visit.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

class BrowserPseudoStateTest : public BrowserWithShownPageTest {
protected:
    // The window class's visits hold the address.
    void Visit(const char* address)
    {
        const TFixedString url = FixedString_NewCS(address);
        ASSERT_NE(url, tova_handle_nil);
        const TBrowserVisitInfo info{1, url, nullptr, 0, -1, {}, 0};
        EXPECT_EQ(TBrowserVisit_Record(&fBrowser.fBrowserWindowClass.fVisits, &info), TOVA_E_OK);
        TFixedString_Delete(url);
    }
    // The inline that holds the text `word`; nil when there is none.
    tova_pix InlineOf(const std::string& word)
    {
        TPageEditor* editor = Editor();
        tova_pix found = tova_pix_nil;
        const char* store = editor->fTextSource->fLockText(editor->fTextSource->fUser);
        (void)TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(editor, pix) != TOVA_EDITOR_TYPEID_TEXT) return 0;
            const TEditorText t = TPageEditor_CopyOf<TEditorText>(editor, pix);
            if (std::string(store + t.fStart, size_t(t.fLength)) != word) return 0;
            found = t.fInline;
            return 1;
        });
        editor->fTextSource->fUnlockText(editor->fTextSource->fUser);
        return found;
    }
    // The text colour of the inline that holds the text `word`, 0 when there is none.
    uint32_t ColourOf(const std::string& word)
    {
        const tova_pix inline_item = InlineOf(word);
        return inline_item ? TPageEditor_Read(Editor(), inline_item, &TEditorInline::fTextColor) & 0xFFFFFF : 0;
    }
    // The focus targets of the page in document order.
    TPageFocusTarget* Target(int32_t index)
    {
        TPageFocusTarget* t = TPageDepot_FocusState(fRoot)->fHead[TOVA_EVT_NEXT];
        for (int32_t i = 0; t && i < index; ++i) t = t->fNeighbor[TOVA_EVT_NEXT];
        return t;
    }
    void Focus(int32_t index)
    {
        TPageFocusTarget* t = Target(index);
        ASSERT_NE(t, nullptr);
        (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, t, 0, 0, 0);
        for (int32_t i = 0; i < 20 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
    }
};
