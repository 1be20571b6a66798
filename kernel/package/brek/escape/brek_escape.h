// The reference escaping with which both kernel lines' operator packages
// write text into the markup they generate.
#pragma once

#include <cstdint>

// Copies the text with '"' '&' '\'' '<' '=' '>' written as references; with
// a nil output only counts. The output length.
int32_t BREKUtil_EscapeHTMLText(char* out, const char* text, int32_t length);
// The same for XML: '&' '<' '>' '"' '\''.
int32_t BREKUtil_EscapeXMLText(char* out, const char* text, int32_t length);
