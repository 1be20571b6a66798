// Operator MIME parser: the classes of the operator grammar over the stream
// parser's procedures, and the handle operations the mail-box parser uses.
#include "package/brek/libbrek/tova_mime_fparser.h"

namespace {

const TMIMEGrammar kBREKGrammar = {"iTBREKMIMEParser", "iTBREKMIMETokenizer", "iTBREKMIMEMaker", tova_true};

tova_pix iTBREKMIMEMaker_NewBody(TMIMEMakerRecord* self, tova_pix part, int32_t charset, int32_t codec)
{
    return iTMIMEGrammar_NewBody(self, part, charset, codec, &kBREKGrammar);
}
tova_bool iTBREKMIMEMaker_SetHeaderSrcSpecID(TMIMEMakerRecord* self, tova_pix header, int32_t which, int16_t registry,
                                 int16_t index)
{
    return iTMIMEGrammar_SetHeaderSrcSpecID(self, header, which, registry, index, &kBREKGrammar);
}
int32_t iTBREKMIMETokenizer_Read(TMIMETokenizerRecord* self, int32_t state, const char* data, int32_t length,
                                 tova_bool end_of_data)
{
    return iTMIMEGrammar_Read(self, &kBREKGrammar, state, data, length, end_of_data);
}
tova_bool iTBREKMIMEParser_Initialize(TMIMEParserRecord* self, MIMEData* tree)
{
    return iTMIMEGrammar_InitializeParser(self, tree, &cTova_BREKMIMEMakerClass, &cTova_BREKMIMETokenizerClass);
}
int32_t iTBREKMIMEParser_NewHeaderSS(TMIMEParserRecord* self, const char* name, int32_t name_length, const char* value,
                        int32_t value_length)
{
    return iTMIMEGrammar_NewHeader(self, &kBREKGrammar, name, name_length, 0, 0, value, value_length, 0, 0);
}
int32_t iTBREKMIMEParser_NewHeaderIS(TMIMEParserRecord* self, int16_t registry, int16_t index, const char* value,
                        int32_t value_length)
{
    return iTMIMEGrammar_NewHeader(self, &kBREKGrammar, nullptr, 0, registry, index, value, value_length, 0, 0);
}
int32_t iTBREKMIMEParser_NewHeaderII(TMIMEParserRecord* self, int16_t registry, int16_t index, int16_t value_registry,
                        int16_t value_index)
{
    return iTMIMEGrammar_NewHeader(self, &kBREKGrammar, nullptr, 0, registry, index, nullptr, 0, value_registry,
                                   value_index);
}
int32_t iTBREKMIMEParser_EndHeader(TMIMEParserRecord* self, TMIMEHeaderEndInfo* info)
{
    return iTMIMEGrammar_EndHeader(self, info, &kBREKGrammar);
}
int32_t iTBREKMIMEParser_fProgress(TMIMEParserRecord* self) { return iTMIMEGrammar_Progress(self, &kBREKGrammar); }

}  // namespace

const TMIMEMakerClass cTova_BREKMIMEMakerClass = {
    .fSize = int32_t(sizeof(TMIMEMakerRecord)),
    .fInitialize = nullptr,
    .fFinalize = nullptr,
    .fNewChildPart = iTMIMEGrammar_NewChildPart,
    .fNewHeader = iTMIMEGrammar_NewHeaderItem,
    .fNewSubHeader = iTMIMEGrammar_NewSubHeader,
    .fNewBody = iTBREKMIMEMaker_NewBody,
    .fSetHeaderSrcSS = iTMIMEGrammar_SetHeaderSrcSS,
    .fSetHeaderSrcSpecID = iTBREKMIMEMaker_SetHeaderSrcSpecID,
    .fAppendHeaderValue = iTMIMEGrammar_MakerAppendHeaderValue,
    .fAppendContent = iTMIMEGrammar_AppendContent,
};

const TMIMETokenizerClass cTova_BREKMIMETokenizerClass = {
    .fSize = int32_t(sizeof(TBREKMIMETokenizerRecord)),
    .fInitialize = iTMIMEGrammar_InitializeTokenizer,
    .fFinalize = iTMIMEGrammar_FinalizeTokenizer,
    .fRead = iTBREKMIMETokenizer_Read,
};

const TMIMEParserClass cTova_BREKMIMEParserClass = {
    .fSize = int32_t(sizeof(TBREKMIMEParserRecord)),
    .fInitialize = iTBREKMIMEParser_Initialize,
    .fFinalize = iTMIMEGrammar_FinalizeParser,
    .fNotMIMEData = iTMIMEGrammar_NotMIMEData,
    .fNotifyVersion = iTMIMEGrammar_NotifyVersion,
    .fFoundHeader = iTMIMEGrammar_FoundHeader,
    .fNewHeaderSS = iTBREKMIMEParser_NewHeaderSS,
    .fNewHeaderIS = iTBREKMIMEParser_NewHeaderIS,
    .fNewHeaderII = iTBREKMIMEParser_NewHeaderII,
    .fAppendHeaderValue = iTMIMEGrammar_AppendHeaderValue,
    .fEndCurrentHeader = iTMIMEGrammar_EndCurrentHeader,
    .fEndHeader = iTBREKMIMEParser_EndHeader,
    .fAppendBody = iTMIMEGrammar_AppendBody,
    .fEndCurrentPart = iTMIMEGrammar_EndCurrentPart,
    .fHookEndHeader = iTMIMEGrammar_Hook,
    .fHookEndPart = iTMIMEGrammar_Hook,
    .fProgress = iTBREKMIMEParser_fProgress,
};

TMIMEParser TBREKMIMEParser_New(MIMEData* tree, uint32_t flags)
{
    return TMIMEParser_New(&cTova_BREKMIMEParserClass, tree, flags);
}

// The buffer, the source and the step are the stream parser's.
void TBREKMIMEParser_SetNotify(TMIMEParser self, TNmlMIMENotifyProc proc, void* user)
{
    TNmlMIMEParser_SetNotify(self, proc, user);
}
tova_bool TBREKMIMEParser_PushData(TMIMEParser self, const void* data, int32_t length, tova_bool end_of_data)
{
    return TNmlMIMEParser_PushData(self, data, length, end_of_data);
}
tova_bool TBREKMIMEParser_SetSource(TMIMEParser self, const void* bytes, int32_t length, tova_bool end_of_data)
{
    return TNmlMIMEParser_SetSource(self, bytes, length, end_of_data);
}
int32_t TBREKMIMEParser_Step(TMIMEParser self, int32_t* out_room) { return TNmlMIMEParser_Step(self, out_room); }

int32_t TBREKMIMEParser_ProgressData(TMIMEParser self, const char* data, int32_t length, tova_bool end_of_data,
                                     int32_t* out_consumed)
{
    return iTMIMEGrammar_ProgressData(self, &kBREKGrammar, data, length, end_of_data, out_consumed);
}

TMIMEData TBREKMIMEParser_DetachMIMEData(TMIMEParser self) { return TMIMEParser_DetachMIMEData(self); }
void TBREKMIMEParser_Delete(TMIMEParser self) { TMIMEParser_Delete(self); }
