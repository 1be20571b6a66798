// The processor frames; the form encoding is the one both lines' gateways read.
#include "package/brek2/package/mail/tova_mail_proc.h"

#include "kernel/package/brek/package/mail/tova_mail_form.h"

namespace tova2 {

namespace {

template <typename Record>
tova_handle NewProcessor(const TMailProcClass* cls)
{
    if (!cls)
        return tova_handle_nil;
    const int32_t size =
        cls->fInstanceSize > int32_t(sizeof(Record)) ? cls->fInstanceSize : int32_t(sizeof(Record));
    const tova_handle processor = tova_std_handle_zeroalloc(size);
    if (!processor)
        return tova_handle_nil;
    if (cls->fInitialize && !cls->fInitialize(processor)) {
        tova_std_handle_free(processor);
        return tova_handle_nil;
    }
    TMailLock<Record> r(processor);
    Record cleared{};
    cleared.fClass = cls;
    *r.get() = cleared;
    return processor;
}

template <typename Record>
const TMailProcClass* ClassOf(tova_handle processor)
{
    return processor ? TMailLock<Record>(processor)->fClass : nullptr;
}

template <typename Record>
int32_t Progress(tova_handle processor)
{
    const TMailProcClass* cls = ClassOf<Record>(processor);
    return cls && cls->fProgress ? cls->fProgress(processor) : TOVA_E_GENERIC;
}

template <typename Record>
void Finalize(tova_handle processor)
{
    const TMailProcClass* cls = ClassOf<Record>(processor);
    if (cls && cls->fFinalize)
        cls->fFinalize(processor);
}

bool SerializerRunning(const TMailSerializeRecord* r) { return r->fState == TOVA_MAILPROC_RUNNING; }
bool DeserializerRunning(const TMailDeserializeRecord* r)
{
    return r->fState == TOVA_MAILPROC_RUNNING && r->fLocalState != 0;
}

}  // namespace

TMailSerialize TMailSerialize_New(const TMailProcClass* cls) { return NewProcessor<TMailSerializeRecord>(cls); }

void TMailSerialize_Delete(TMailSerialize serializer)
{
    if (!serializer)
        return;
    Finalize<TMailSerializeRecord>(serializer);
    tova_std_handle_free(serializer);
}

int32_t TMailSerialize_SetMail(TMailSerialize serializer, tova_handle mail)
{
    TMailLock<TMailSerializeRecord> r(serializer);
    if (SerializerRunning(r.get()))
        return TOVA_E_GENERIC;
    r->fMail = mail;
    return TOVA_E_OK;
}

int32_t TMailSerialize_SetStream(TMailSerialize serializer, THStream stream)
{
    TMailLock<TMailSerializeRecord> r(serializer);
    if (SerializerRunning(r.get()))
        return TOVA_E_GENERIC;
    r->fStream = stream;
    return TOVA_E_OK;
}

int32_t TMailSerialize_Progress(TMailSerialize serializer) { return Progress<TMailSerializeRecord>(serializer); }

TMailDeserialize TMailDeserialize_New(const TMailProcClass* cls) { return NewProcessor<TMailDeserializeRecord>(cls); }

void TMailDeserialize_Delete(TMailDeserialize deserializer)
{
    if (!deserializer)
        return;
    Finalize<TMailDeserializeRecord>(deserializer);
    const tova_handle mail = TMailLock<TMailDeserializeRecord>(deserializer)->fMail;
    if (mail)
        TMail_Delete(mail);
    tova_std_handle_free(deserializer);
}

int32_t TMailDeserialize_SetMailClass(TMailDeserialize deserializer, TMailClass* mail_class)
{
    TMailLock<TMailDeserializeRecord> r(deserializer);
    if (DeserializerRunning(r.get()))
        return TOVA_E_GENERIC;
    r->fMailClass = mail_class;
    return TOVA_E_OK;
}

int32_t TMailDeserialize_SetStream(TMailDeserialize deserializer, THStream stream)
{
    TMailLock<TMailDeserializeRecord> r(deserializer);
    if (DeserializerRunning(r.get()))
        return TOVA_E_GENERIC;
    r->fStream = stream;
    return TOVA_E_OK;
}

int32_t TMailDeserialize_Progress(TMailDeserialize deserializer) { return Progress<TMailDeserializeRecord>(deserializer); }

int32_t TMailProc_FormEncode(char* buffer, int32_t room, const char* bytes, int32_t count, tova_bool line_end_mode,
                             int32_t* out_taken)
{
    return tova_mail_form_encode(buffer, room, bytes, count, line_end_mode, out_taken);
}

}  // namespace tova2
