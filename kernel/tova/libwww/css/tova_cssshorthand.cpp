// CSS shorthand and special properties: the value readers of the page depot's
// class for the properties the generic reader does not read.
#include <initializer_list>

#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_cssparser.h"

namespace {

tova_bool RefuseProperty(TCSSParser*, int32_t, tova_pix*) { return tova_false; }

constexpr auto kDepotValueParsers = [] {
    struct Table {
        TCSSValueParserProc fSlots[TOVA_CSS_PROPERTY_COUNT];
    } t{};
    for (int32_t id : {TOVA_TKID_CSSP_counter_increment, TOVA_TKID_CSSP_counter_reset, TOVA_TKID_CSSP_marks,
                       TOVA_TKID_CSSP_quotes, TOVA_TKID_CSSP_size, TOVA_TKID_CSSP_text_shadow})
        t.fSlots[id] = RefuseProperty;
    return t;
}();

}  // namespace

const TCSSValueParserProc* CSSParser_DepotValueParsers() { return kDepotValueParsers.fSlots; }
