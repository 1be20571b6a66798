// The focus-style fixture: what a link's text shows after a state change,
// its decoration bits and its element's text-state bits.
#pragma once

#include <string>

#include "tova/libwww/browser/tests/pseudostate_support.h"
#include "tova/libwww/css/tova_style.h"

class BrowserFocusStyleTest : public BrowserPseudoStateTest {
protected:
    // What the inline holding the text `word` has: its decoration bits, and
    // the text-state bits of its element's declared style (-1 when there is
    // no such text).
    struct Seen {
        uint32_t fDecor = 0;
        int64_t fTextState = -1;
    };
    Seen Of(const std::string& word)
    {
        Seen seen;
        const tova_pix inline_item = InlineOf(word);
        if (!inline_item) return seen;
        TPageEditor* editor = Editor();
        const TEditorInline i = TPageEditor_CopyOf<TEditorInline>(editor, inline_item);
        seen.fDecor = i.fTextDecor;
        const TElementStyleRef style = TPageEditor_Read(editor, i.fElement, &TEditorElement::fDeclaredStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &style, TPageEditor_StyleStore(editor));
        uint32_t bits = 0;
        seen.fTextState = TStyleReader_GetBitFlags(&reader, TOVA_STYLE_NAME_X_TEXT_STATE, &bits) ? int64_t(bits) : 0;
        TStyleReader_Close(&reader);
        return seen;
    }
    void Move(int32_t x, int32_t y) { TBrowser_PaneNotifyMouseMove(&fBrowser, fRoot, x, y, 0, nullptr); }
};

