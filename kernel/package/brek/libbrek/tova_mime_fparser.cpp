// Operator MIME parser: the classes of the operator grammar over the stream
// parser's procedures, and the handle operations the mail-box parser uses.
#include "package/brek/libbrek/tova_mime_fparser.h"

namespace {

const TMIMEGrammar kBREKGrammar = {"iTBREKMIMEParser", "iTBREKMIMETokenizer", "iTBREKMIMEMaker", tova_true};

}  // namespace

const TMIMEMakerClass cTova_BREKMIMEMakerClass = TMIMEGrammar_MakerClass<kBREKGrammar>();
const TMIMETokenizerClass cTova_BREKMIMETokenizerClass = TMIMEGrammar_TokenizerClass<kBREKGrammar>();
const TMIMEParserClass cTova_BREKMIMEParserClass =
    TMIMEGrammar_ParserClass<kBREKGrammar, cTova_BREKMIMEMakerClass, cTova_BREKMIMETokenizerClass>();

TMIMEParser TBREKMIMEParser_New(MIMEData* tree, uint32_t flags)
{
    return TMIMEParser_New(&cTova_BREKMIMEParserClass, tree, flags);
}

int32_t TBREKMIMEParser_ProgressData(TMIMEParser self, const char* data, int32_t length, tova_bool end_of_data,
                                     int32_t* out_consumed)
{
    return iTMIMEGrammar_ProgressData(self, &kBREKGrammar, data, length, end_of_data, out_consumed);
}
