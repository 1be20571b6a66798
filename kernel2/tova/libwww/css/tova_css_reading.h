// The reading position of the grammar: saving and restoring it, and the
// character primitive's everyday calls. Internal to the style-sheet parser.
#pragma once

#include "tova/libwww/css/tova_cssparser.h"

namespace tova2::css_reading {

struct Mark {
    const char* fText;
    int32_t fRemain;
};
inline Mark Save(const TCSSParser* p) { return Mark{p->fText, p->fRemain}; }
inline void Restore(TCSSParser* p, const Mark& m)
{
    p->fText = m.fText;
    p->fRemain = m.fRemain;
}
inline bool Moved(const TCSSParser* p, const Mark& m) { return p->fText != m.fText; }
inline bool AnyLeft(TCSSParser* p) { return TCSSParser_ParseChar(p, TOVA_CSS_CHAR_ANY_LEFT, nullptr, 0, 0) != 0; }
inline bool Look(TCSSParser* p, uint8_t c) { return TCSSParser_ParseChar(p, TOVA_CSS_CHAR_LOOK, nullptr, c, 0) != 0; }
inline bool Accept(TCSSParser* p, uint8_t c) { return TCSSParser_ParseChar(p, TOVA_CSS_CHAR_ACCEPT, nullptr, c, 0) != 0; }
inline bool Strict(const TCSSParser* p) { return p->fSettings && (p->fSettings->fFlags & TOVA_CSS_SETTINGS_STRICT); }
inline void SetUnit(TStyleTuple* t, uint8_t unit) { t->fFlag = uint8_t((t->fFlag & ~TOVA_STYLE_UNITMASK) | unit); }

}  // namespace tova2::css_reading
