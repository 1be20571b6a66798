// The standard MIME parser, maker and tokenizer classes.
#pragma once

#include "package/tova/package/mime/tova_mime_parser.h"
#include "tova/libtova/string/tova_clib_split.h"

namespace tova2 {

extern const TMIMEParserClass iTNmlMIMEParser;
extern const TMIMEMakerClass iTNmlMIMEMaker;
extern const TMIMETokenizerClass iTNmlMIMETokenizer;

// The standard parser's initialiser over other maker and tokenizer classes.
tova_bool iTNmlMIMEParser_InitializeWith(TMIMEParserRecord* self, MIMEData* tree, const TMIMEMakerClass* maker,
                                         const TMIMETokenizerClass* tokenizer);
// The standard parser's not-MIME procedure (nil: lines before the headers are accepted).
void iTNmlMIMEParser_SetNotMIME(TMIMEParser parser, TMIMENotMIMEProc proc, void* user);

// Cuts the slice at the first `byte` outside double quotes (inside them a
// backslash escapes the next byte): 1 with the token and the rest after the
// byte; 0 and the whole slice as the token without one.
tova_bool TMIMEToken_CutUnquoted(tova_slice* cut, uint8_t byte);

int32_t iTNmlMIMETokenizer_Read(TMIMETokenizerRecord* self, int32_t state, const char* bytes, int32_t length,
                                tova_bool end_of_data);

// The standard tokenizer's reading with another class's name in its
// messages and the operator mail's two line rules.
struct TMIMETokenizerVariant {
    const char* fName;
    tova_bool fWholeXValues;  // an "X-" header's value and each continuation line kept whole
    tova_bool fUnbrokenEnd;   // a body's last line may end with the data
    // The older reader: a line ended by CR LF is read at once, header values
    // are cut at their first ';' quoted or not, a quoted parameter value
    // left open continues on the next line, and nothing is written to the
    // debug output.
    tova_bool fOlderRules;
};
int32_t TMIMETokenizer_ReadVariant(TMIMETokenizerRecord* self, int32_t state, const char* bytes, int32_t length,
                                   tova_bool end_of_data, const TMIMETokenizerVariant* variant);

}  // namespace tova2
