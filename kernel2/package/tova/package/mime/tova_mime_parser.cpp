// MIME parser framework: the three objects, progress and the wrappers of
// the class procedures.
#include "package/tova/package/mime/tova_mime_parser.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

// ---- Input buffer -------------------------------------------------------------------

tova_bool TMIMEBuffer_Initialize(TMIMEBuffer* self)
{
    *self = TMIMEBuffer{};
    self->fStore = tova_std_vhandle_alloc(0);
    return self->fStore ? tova_true : tova_false;
}

const char* TMIMEBuffer_Buffer(TMIMEBuffer* self, int32_t* out_length)
{
    if (!self->fStore) return nullptr;
    const char* p = static_cast<const char*>(tova_std_vhandle_lock(self->fStore));
    if (out_length) *out_length = self->fLength;
    return p ? p + self->fOffset : nullptr;
}

void TMIMEBuffer_Consume(TMIMEBuffer* self, int32_t count)
{
    if (count > self->fLength) count = self->fLength;
    if (count > 0) {
        self->fOffset += count;
        self->fLength -= count;
    }
    if (self->fLength == 0) self->fOffset = 0;
    if (self->fStore) tova_std_vhandle_unlock(self->fStore);
}

void TMIMEBuffer_Finalize(TMIMEBuffer* self)
{
    if (self->fStore) tova_std_vhandle_free(self->fStore);
    *self = TMIMEBuffer{};
}

// ---- Objects ------------------------------------------------------------------------

TMIMEMaker TMIMEMaker_New(const TMIMEMakerClass* cls, MIMEData* tree)
{
    const TMIMEMaker h = tova_std_handle_zeroalloc(cls->fInstanceSize);
    if (!h) return tova_handle_nil;
    auto* r = static_cast<TMIMEMakerRecord*>(tova_std_handle_lock(h));
    r->fClass = cls;
    r->fTree = tree;
    const bool ok = cls->fInitialize == nullptr || cls->fInitialize(r, tree);
    tova_std_handle_unlock(h);
    if (!ok) {
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    return h;
}

void TMIMEMaker_Delete(TMIMEMaker self)
{
    if (!self) return;
    auto* r = static_cast<TMIMEMakerRecord*>(tova_std_handle_lock(self));
    if (r->fClass->fFinalize) r->fClass->fFinalize(r);
    tova_std_handle_unlock(self);
    tova_std_handle_free(self);
}

void TMIMEMaker_SetParser(TMIMEMaker self, TMIMEParser parser)
{
    auto* r = static_cast<TMIMEMakerRecord*>(tova_std_handle_lock(self));
    r->fParser = parser;
    tova_std_handle_unlock(self);
}

TMIMETokenizer TMIMETokenizer_New(const TMIMETokenizerClass* cls)
{
    const TMIMETokenizer h = tova_std_handle_zeroalloc(cls->fInstanceSize);
    if (!h) return tova_handle_nil;
    auto* r = static_cast<TMIMETokenizerRecord*>(tova_std_handle_lock(h));
    r->fClass = cls;
    const bool ok = cls->fInitialize == nullptr || cls->fInitialize(r);
    tova_std_handle_unlock(h);
    if (!ok) {
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    return h;
}

void TMIMETokenizer_Delete(TMIMETokenizer self)
{
    if (!self) return;
    auto* r = static_cast<TMIMETokenizerRecord*>(tova_std_handle_lock(self));
    if (r->fClass->fFinalize) r->fClass->fFinalize(r);
    tova_std_handle_unlock(self);
    tova_std_handle_free(self);
}

void TMIMETokenizer_SetParser(TMIMETokenizer self, TMIMEParser parser)
{
    auto* r = static_cast<TMIMETokenizerRecord*>(tova_std_handle_lock(self));
    r->fParser = parser;
    tova_std_handle_unlock(self);
}

int32_t TMIMETokenizer_Read(TMIMETokenizerRecord* self, int32_t state, const char* bytes, int32_t length,
                            tova_bool end_of_data)
{
    if (self->fClass->fRead == nullptr) return -1;
    return self->fClass->fRead(self, state, bytes, length, end_of_data);
}

TMIMEParser TMIMEParser_New(const TMIMEParserClass* cls, MIMEData* tree, uint32_t options)
{
    TOVA_ASSERT(cls && tree);
    if (cls == nullptr || tree == nullptr) return tova_handle_nil;
    const TMIMEParser h = tova_std_handle_zeroalloc(cls->fInstanceSize);
    if (!h) return tova_handle_nil;
    auto* r = static_cast<TMIMEParserRecord*>(tova_std_handle_lock(h));
    r->fClass = cls;
    r->fTree = tree;
    r->fOptions = options;
    r->fReadPosition = 0;
    r->fState = TOVA_MIMEParser_STATE_READY;
    const bool ok = cls->fInitialize == nullptr || cls->fInitialize(r, tree);
    const TMIMEMaker maker = r->fMaker;
    const TMIMETokenizer tokenizer = r->fTokenizer;
    tova_std_handle_unlock(h);
    if (!ok) {
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    if (maker) TMIMEMaker_SetParser(maker, h);
    if (tokenizer) TMIMETokenizer_SetParser(tokenizer, h);
    return h;
}

void TMIMEParser_Delete(TMIMEParser self)
{
    if (!self) return;
    auto* r = static_cast<TMIMEParserRecord*>(tova_std_handle_lock(self));
    if (r->fClass->fFinalize) r->fClass->fFinalize(r);
    tova_std_handle_unlock(self);
    tova_std_handle_free(self);
}

tova_bool TMIMEParser_SetSrc(TMIMEParser self, const char* bytes, int32_t length, tova_bool complete)
{
    auto* r = static_cast<TMIMEParserRecord*>(tova_std_handle_lock(self));
    const bool reference = (r->fOptions & TOVA_MIMEParser_OPTION_REFERENCE) != 0 && r->fData;
    if (reference) TMIMEData_SetSrc(r->fData, bytes, length, complete);
    tova_std_handle_unlock(self);
    return reference ? tova_true : tova_false;
}

int32_t TMIMEParser_Progress(TMIMEParser self)
{
    auto* r = static_cast<TMIMEParserRecord*>(tova_std_handle_lock(self));
    if (r->fState == TOVA_MIMEParser_STATE_ERROR || r->fClass->fRun == nullptr) {
        if (r->fState == TOVA_MIMEParser_STATE_ERROR && !MIMEData_IsOlderReader(r->fTree))
            tovaDebugPrintfPeer("TMIMEParser 0x%08x has encounted an error %d\n", unsigned(self.fId), int(r->fError));
        tova_std_handle_unlock(self);
        return -1;
    }
    r->fMakerPtr = r->fMaker ? static_cast<TMIMEMakerRecord*>(tova_std_handle_lock(r->fMaker)) : nullptr;
    r->fTokenizerPtr =
        r->fTokenizer ? static_cast<TMIMETokenizerRecord*>(tova_std_handle_lock(r->fTokenizer)) : nullptr;
    if (r->fMakerPtr) r->fMakerPtr->fParserPtr = r;
    if (r->fTokenizerPtr) r->fTokenizerPtr->fParserPtr = r;
    const int32_t result = r->fClass->fRun(r);
    if (r->fTokenizerPtr) {
        r->fTokenizerPtr->fParserPtr = nullptr;
        tova_std_handle_unlock(r->fTokenizer);
    }
    if (r->fMakerPtr) {
        r->fMakerPtr->fParserPtr = nullptr;
        tova_std_handle_unlock(r->fMaker);
    }
    r->fMakerPtr = nullptr;
    r->fTokenizerPtr = nullptr;
    tova_std_handle_unlock(self);
    return result;
}

int32_t TMIMEParser_State(TMIMEParser self)
{
    auto* r = static_cast<TMIMEParserRecord*>(tova_std_handle_lock(self));
    const int32_t state = r->fState;
    tova_std_handle_unlock(self);
    return state;
}

TMIMEData TMIMEParser_Result(TMIMEParser self)
{
    auto* r = static_cast<TMIMEParserRecord*>(tova_std_handle_lock(self));
    const TMIMEData data = r->fState == TOVA_MIMEParser_STATE_ERROR ? tova_handle_nil : r->fData;
    tova_std_handle_unlock(self);
    return data;
}

TMIMEData TMIMEParser_TakeMIMEData(TMIMEParser self)
{
    auto* r = static_cast<TMIMEParserRecord*>(tova_std_handle_lock(self));
    TMIMEData data = tova_handle_nil;
    if (r->fState != TOVA_MIMEParser_STATE_ERROR) {
        data = r->fData;
        r->fData = tova_handle_nil;
    }
    tova_std_handle_unlock(self);
    return data;
}

tova_bool TMIMEParser_IsMultipart(TMIMEParserRecord* self)
{
    const tova_pix h = TMIMETree_FindPartHeader(self->fTree, self->fPart, TOVA_MIMEREG_NAME,
                                                TOVA_MIMENAME_CONTENT_TYPE);
    if (!h) return tova_false;
    const TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self->fTree, h);
    if (TMIMEFragment_Type(&rec.fValue) == TOVA_MIMEFRAG_EMPTY) return tova_false;
    int32_t n = 0;
    const char* value = TMIMEFragment_Ref(&rec.fValue, 0, &n);
    if (value == nullptr) return tova_false;
    const tova_bool yes = n >= 10 && tova_ss_iequal_ss(value, 10, "multipart/", 10) ? tova_true : tova_false;
    TMIMEFragment_Unref(&rec.fValue, 0);
    return yes;
}

// ---- Wrappers -------------------------------------------------------------------------

namespace {

bool Refused(TMIMEParserRecord* self)
{
    if (self->fState != TOVA_MIMEParser_STATE_ERROR) return false;
    if (MIMEData_IsOlderReader(self->fTree)) return true;
    tovaDebugPrintfPeer("TMIMEParser 0x%08x has encounted an error %d\n", unsigned(uintptr_t(self)),
                        int(self->fError));
    return true;
}

}  // namespace

int32_t TMIMEParser_NotMIMEData(TMIMEParserRecord* self, const char* line, int32_t length)
{
    return Refused(self) ? 0 : self->fClass->fNotMIMEData(self, line, length);
}
int32_t TMIMEParser_NotifyVersion(TMIMEParserRecord* self, const char* value, int32_t length)
{
    return Refused(self) ? 0 : self->fClass->fNotifyVersion(self, value, length);
}
int32_t TMIMEParser_FoundHeader(TMIMEParserRecord* self)
{
    return Refused(self) ? 0 : self->fClass->fFoundHeader(self);
}
int32_t TMIMEParser_NewHeaderSS(TMIMEParserRecord* self, const char* name, int32_t name_length, const char* value,
                                int32_t value_length)
{
    return Refused(self) ? 0 : self->fClass->fNewHeaderSS(self, name, name_length, value, value_length);
}
int32_t TMIMEParser_NewHeaderIS(TMIMEParserRecord* self, int32_t registry, int32_t index, const char* value,
                                int32_t value_length)
{
    return Refused(self) ? 0 : self->fClass->fNewHeaderIS(self, registry, index, value, value_length);
}
int32_t TMIMEParser_NewHeaderII(TMIMEParserRecord* self, int32_t registry, int32_t index, int32_t value_registry,
                                int32_t value_index)
{
    return Refused(self) ? 0 : self->fClass->fNewHeaderII(self, registry, index, value_registry, value_index);
}
int32_t TMIMEParser_AppendHeaderValue(TMIMEParserRecord* self, const char* text, int32_t length)
{
    return Refused(self) ? 0 : self->fClass->fAppendHeaderValue(self, text, length);
}
int32_t TMIMEParser_EndCurrentHeader(TMIMEParserRecord* self)
{
    return Refused(self) ? 0 : self->fClass->fEndCurrentHeader(self);
}
int32_t TMIMEParser_EndHeader(TMIMEParserRecord* self, TString* boundary)
{
    return Refused(self) ? 0 : self->fClass->fEndHeader(self, boundary);
}
int32_t TMIMEParser_AppendBody(TMIMEParserRecord* self, const char* bytes, int32_t length)
{
    return Refused(self) ? -1 : self->fClass->fAppendBody(self, bytes, length);
}
int32_t TMIMEParser_EndCurrentPart(TMIMEParserRecord* self, TMIMEDelimiterInfo* info)
{
    return Refused(self) ? 0 : self->fClass->fEndCurrentPart(self, info);
}

tova_pix TMIMEMaker_NewChildPart(TMIMEMakerRecord* self, tova_pix parent)
{
    return self->fClass->fNewChildPart(self, parent);
}
tova_pix TMIMEMaker_NewHeader(TMIMEMakerRecord* self, tova_pix part) { return self->fClass->fNewHeader(self, part); }
tova_pix TMIMEMaker_NewParam(TMIMEMakerRecord* self, tova_pix header) { return self->fClass->fNewParam(self, header); }
tova_pix TMIMEMaker_NewBody(TMIMEMakerRecord* self, tova_pix part, int32_t charset, int32_t encoding)
{
    return self->fClass->fNewBody(self, part, charset, encoding);
}
int32_t TMIMEMaker_AppendHeaderValue(TMIMEMakerRecord* self, tova_pix header, const char* text, int32_t length)
{
    return self->fClass->fAppendHeaderValue(self, header, text, length);
}
int32_t TMIMEMaker_AppendContent(TMIMEMakerRecord* self, tova_pix body, const char* bytes, int32_t length,
                                 int32_t encoding)
{
    return self->fClass->fAppendContent(self, body, bytes, length, encoding);
}

}  // namespace tova2
