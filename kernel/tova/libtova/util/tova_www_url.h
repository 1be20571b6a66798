// Markup attribute values that are URLs: made absolute against a base, with
// the query part in the character set the document's forms would use.
#pragma once

#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/tova_base.h"

struct TBrowserPane;

// The result of URLString_MakeI18NAbsoluteURL on the text, with the query
// part in UTF-8 when the document's set is a Unicode one, else in the
// document's set (0 when it has none). The scheme registry and the out
// character set are handed on unchanged.
int32_t WWWUtil_MakeURL(TURLString* out_url, const char* text, int32_t length, int32_t text_charset,
                        int32_t document_charset, TURLString base, const URLSchemeInfo* registry,
                        int32_t* out_charset);
// Decodes the text's character references into UTF-8 and makes the URL of
// it; the document's set is the one the pane's document arrived in when a
// pane is given. TOVA_E_INVAL when a reference cannot be decoded,
// TOVA_E_NOMEM when the decoded text has no room.
int32_t WWWUtil_MakeURLFromText(TURLString* out_url, const char* text, int32_t length, int32_t charset,
                                TURLString base, const TBrowserPane* pane, const URLSchemeInfo* registry,
                                int32_t* out_charset);
