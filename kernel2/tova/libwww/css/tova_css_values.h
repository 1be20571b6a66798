// The declaration template and the helpers the property value procedures share.
#pragma once

#include "tova/libwww/css/tova_cssparser.h"

namespace tova2 {

// A declaration before it is stored: the property, no value (a shorthand default).
void TCSSDecl_Init(TCSSDecl* decl, int32_t property_id);
void TCSSDecl_SetImportant(TCSSDecl* decl, int32_t origin);
inline void TCSSDecl_SetHasValue(TCSSDecl* decl) { decl->fFlag &= uint16_t(~TOVA_CSS_DECL_DEFAULT); }
// Clears the tuple to the property's type, unit 0, no enumeration.
void TCSSValue_Init(const TCSSDecl* decl, TStyleTuple* tuple);

tova_bool TCSSParser_ParseKeywordValue(TCSSParser* parser, TStyleTuple* inout_tuple, int32_t keyword_id);
tova_bool TCSSParser_AllocDecls(TCSSParser* parser, int32_t count, TCSSDecl* decls, TStyleTuple* tuples,
                                tova_pix* inout_list);
tova_bool TCSSParser_ParseAllocDecl(TCSSParser* parser, TCSSDecl* decl, TStyleTuple* tuple, tova_pix* inout_list);
int32_t TCSSParser_ParseBoxValues(TCSSParser* parser, TStyleTuple* tuples, const int32_t* property_ids);
tova_bool TCSSParser_ParseBorderGroup(TCSSParser* parser, int32_t n, TCSSDecl* decls, TStyleTuple* tuples);
tova_bool TCSSParser_ParseBackgroundPositionValue(TCSSParser* parser, TStyleTuple* tuple);
tova_bool TCSSParser_ParseFontWeightValue(TCSSParser* parser, TStyleTuple* tuple);
tova_bool TCSSParser_ParseFontFamilyText(TCSSParser* parser, TStyleTuple* tuple);

}  // namespace tova2
