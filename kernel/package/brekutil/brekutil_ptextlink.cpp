// Plain-text link reading over the multiplexed link tokenizers.
#include "package/brekutil/brekutil_ptextlink.h"

#include "package/brek/tova_tokenizer_ptext_brek.h"
#include "package/brek/tova_tokenizer_ptext_dtv.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Registered side by side; no kind outranks another.
constexpr int32_t kPriority = 50;
constexpr int32_t kGapID = 0;

}  // namespace

int32_t PTextLinkGroup_Init(TPTextLinkGroup* group)
{
    if (!group)
        return 0;
    group->fInitialized = tova_false;
    TPlainTextTokenizerClass_Initialize(&group->fMux, kGapID);
    URLRecognizerClass_Initialize(&group->fURL);
    PhoneRecognizerClass_Initialize(&group->fPhone);
    TPTextMailTokenizer_Install(&group->fMail);
    TPTextDTVTokenizer_Install(&group->fMedia);
    TPTextPosTokenizer_Install(&group->fPos);
    const TTokenizerClass* classes[] = {&group->fURL.fBase, &group->fPhone.fBase, &group->fMail.fBase,
                                        &group->fMedia.fBase, &group->fPos.fBase};
    for (int32_t i = 0; i < 5; ++i) {
        if (!TPlainTextTokenizerClass_SetRecognizer(&group->fMux, 1 << i, classes[i], kPriority)) {
            PTextLinkGroup_Finalize(group);
            return 0;
        }
    }
    TReaderHandlerClass_Init(&group->fCollector, PTextLinkGroup_Collect);
    group->fInitialized = tova_true;
    return 1;
}

void PTextLinkGroup_Finalize(TPTextLinkGroup* group)
{
    if (!group)
        return;
    URLRecognizerClass_Finalize(&group->fURL);
    PhoneRecognizerClass_Finalize(&group->fPhone);
    TPTextMailTokenizer_Tidy(&group->fMail);
    TPTextDTVTokenizer_Tidy(&group->fMedia);
    TPTextPosTokenizer_Tidy(&group->fPos);
    ParallelTokenizerClass_Finalize(&group->fMux.fBase);
    group->fMux.fCount = 0;
    TReaderHandlerClass_Finalize(&group->fCollector);
    group->fInitialized = tova_false;
}

tova_bool PTextLinkGroup_AddPhoneScheme(TPTextLinkGroup* group, const char* scheme)
{
    return group && group->fInitialized && PhoneRecognizer_AddScheme(&group->fPhone, scheme);
}

int32_t PTextLinkGroup_Collect(TReaderHandler* handler, TReaderToken* token, void*)
{
    auto* reader = reinterpret_cast<TPTextLinkReader*>(handler);
    const int32_t kind = token->fType;
    if (kind <= 0 || (kind & ~TOVA_PTEXTLINK_ALL) || (kind & (kind - 1)) || token->fWhole.len <= 0)
        return TOVA_HANDLER_OK;
    const TPTextLinkToken record = {kind, token->fWhole.s, token->fWhole.len,
                                    int32_t(token->fWhole.s - reader->fText)};
    return TFastArray_Append(&reader->fTokens.fArray, &record) < 0 ? TOVA_HANDLER_NOMEM : TOVA_HANDLER_OK;
}

TPTextLinkReader* PTextLinkReader_New(TPTextLinkGroup* group)
{
    if (!group || !group->fInitialized)
        return nullptr;
    auto* reader = static_cast<TPTextLinkReader*>(tova_std_memory_zeroalloc(int32_t(sizeof(TPTextLinkReader))));
    if (!reader)
        return nullptr;
    reader->fGroup = group;
    reader->fParseArgument = -1;
    if (!TRangedFastArray_Initialize(&reader->fTokens, int32_t(sizeof(TPTextLinkToken)))) {
        tova_std_memory_free(reader);
        return nullptr;
    }
    return reader;
}

void PTextLinkReader_Delete(TPTextLinkReader* reader)
{
    if (!reader)
        return;
    PTextLinkReader_Reset(reader);
    TRangedFastArray_Finalize(&reader->fTokens);
    tova_std_memory_free(reader);
}

void PTextLinkReader_Reset(TPTextLinkReader* reader)
{
    if (!reader || !(reader->fFlags & TOVA_PTEXTLINK_ACTIVE))
        return;
    TReader_Tidy(&reader->fReader);
    TReaderInput_Finalize(&reader->fInput);
    if (reader->fTokenizer)
        TTokenizer_Delete(reader->fTokenizer);
    reader->fTokenizer = nullptr;
    TReaderHandler_Tidy(&reader->fHandler);
    TRangedFastArray_Finalize(&reader->fTokens);
    // A fresh list holds no page of the old one; it cannot fail before its
    // first append.
    (void)TRangedFastArray_Initialize(&reader->fTokens, int32_t(sizeof(TPTextLinkToken)));
    reader->fCurrent = {};
    reader->fText = nullptr;
    reader->fFlags = 0;
}

int32_t PTextLinkReader_Start(TPTextLinkReader* reader, const char* text, int32_t length, int32_t charset,
                              int32_t kinds)
{
    if (!reader || (!text && length != 0) || length < 0)
        return TOVA_E_INVAL;
    PTextLinkReader_Reset(reader);
    reader->fTokenizer = TTokenizer_New(&reader->fGroup->fMux.fBase.fBase);
    if (!reader->fTokenizer)
        return TOVA_E_NOMEM;
    auto* mux = reinterpret_cast<TParallelTokenizer*>(reader->fTokenizer);
    for (int32_t kind = TOVA_PTEXTLINK_URL; kind <= TOVA_PTEXTLINK_POS; kind <<= 1)
        if (!(kinds & kind))
            TParallelTokenizer_RemoveRecognizer(mux, kind);
    TReaderHandler_Init(&reader->fHandler, &reader->fGroup->fCollector);
    TReader_Init(&reader->fReader, reader->fTokenizer, &reader->fHandler, reader);
    TReaderInput_Initialize(&reader->fInput, text, length, charset, tova_true);
    reader->fText = text;
    reader->fFlags = TOVA_PTEXTLINK_ACTIVE;
    return TOVA_E_OK;
}

int32_t PTextLinkReader_Next(TPTextLinkReader* reader, TPTextLinkToken* out)
{
    if (!reader || !out || !(reader->fFlags & TOVA_PTEXTLINK_ACTIVE))
        return TOVA_E_INVAL;
    if (!(reader->fFlags & TOVA_PTEXTLINK_END)) {
        switch (TReader_Parse(&reader->fReader, &reader->fInput, reader->fParseArgument)) {
        case TOVA_READER_DONE: reader->fFlags |= TOVA_PTEXTLINK_END; break;
        case TOVA_READER_NOMEM: return TOVA_E_NOMEM;
        case TOVA_READER_CONTINUE:
        case TOVA_READER_NEEDMORE: break;
        default: return TOVA_E_GENERIC;
        }
    }
    TRangedFastArray* tokens = &reader->fTokens;
    if (TRangedFastArray_StartIndex(tokens) >= TRangedFastArray_EndIndex(tokens))
        return (reader->fFlags & TOVA_PTEXTLINK_END) ? TOVA_E_NOTFOUND : TOVA_E_WOULDBLOCK;
    TFastArray_GetItem(&tokens->fArray, TRangedFastArray_StartIndex(tokens), &reader->fCurrent);
    TRangedFastArray_RemoveFirst(tokens);
    *out = reader->fCurrent;
    return TOVA_E_OK;
}
