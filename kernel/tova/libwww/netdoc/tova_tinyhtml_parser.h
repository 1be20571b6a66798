// Compact HTML parser: the HTML parser as handsets of the compact-markup era
// parse a page in a compact browsing mode. It shares the HTML parser's
// tokenizer and tree building and replaces only how start tags make elements:
// table rows and cells become blocks and spans, images short texts, image
// buttons submit buttons, and elements outside compact markup are left out.
#pragma once

#include "tova/libwww/netdoc/tova_html_parser.h"

// The longest alt text and image file name an image's text keeps, in bytes.
inline constexpr int32_t TOVA_TINYHTML_TEXT_LIMIT = 26;

// The class: a copy of the HTML parser class with its tag members replaced.
void TinyHTMLParser_Initialize(THTMLParserClass* cls, const THTMLParserClass* html_class);
// Puts the compact tag members into a class made as an HTML parser class.
void TinyHTMLParser_Install(THTMLParserClass* cls);

// The text an image stands as: " alt " (an alt over the limit cut at a
// character boundary within it, "..." after it), else "[name]" of the src's
// file name for an image inside a link, else one space. The text's length in
// `out` (at least 2 * limit + 8 bytes); `charset` is the document's.
int32_t TinyHTMLParser_ImageText(const char* alt, int32_t alt_length, const char* src, int32_t src_length,
                                 bool in_link, int32_t charset, char* out);
