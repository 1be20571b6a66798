// The operator MIME reader: the parser, maker and tokenizer classes of the
// operator mail format. Its "X-" headers keep their values whole (a ';' is
// an ordinary character there), and a body may end with the data.
#pragma once

#include "package/tova/package/mime/tova_mime_parser.h"

namespace tova2 {

extern const TMIMEParserClass iTBREKMIMEParser;
extern const TMIMEMakerClass iTBREKMIMEMaker;
extern const TMIMETokenizerClass iTBREKMIMETokenizer;

// Nil without memory. Option TOVA_MIMEParser_OPTION_REFERENCE reads the
// source set with TBREKMIMEParser_SetSrc in place.
[[nodiscard]] TMIMEParser TBREKMIMEParser_New(MIMEData* tree, uint32_t options);
// In reference mode the source of the parser's data: nonzero; 0 in buffer mode.
tova_bool TBREKMIMEParser_SetSrc(TMIMEParser parser, const char* bytes, int32_t length, tova_bool complete);
// TMIMEParser_Progress's answer; *out_unread the input not consumed yet,
// 0 once the end of data is set.
int32_t TBREKMIMEParser_Progress(TMIMEParser parser, int32_t* out_unread);
void TBREKMIMEParser_Delete(TMIMEParser parser);
TMIMEData TBREKMIMEParser_TakeMIMEData(TMIMEParser parser);

}  // namespace tova2
