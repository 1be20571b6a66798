// Serializer and deserializer bases, and the form encoding.
#include "package/brek/package/mail/tova_mail_proc.h"

#include "kernel/package/brek/package/mail/tova_mail_form.h"

#include "tova/libtova/clib/tova_clib_memory.h"

namespace {

template <typename R, typename C>
tova_handle NewRecord(const C* klass)
{
    if (klass == nullptr) return tova_handle_nil;
    const int32_t size = klass->fInstanceSize > int32_t(sizeof(R)) ? klass->fInstanceSize : int32_t(sizeof(R));
    tova_handle h = tova_std_handle_zeroalloc(size);
    if (!h) return h;
    int32_t ok = 1;
    {
        TovaLocked<R, tova_handle> r(h);
        if (klass->fInitialize) ok = klass->fInitialize(r.get());
        r->fClass = klass;
    }
    if (!ok) {
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    return h;
}

}  // namespace

TMailSerialize TMailSerialize_New(const TMailSerializeClass* klass) { return NewRecord<TMailSerializeRecord>(klass); }

void TMailSerialize_Delete(TMailSerialize self)
{
    if (!self) return;
    {
        TovaLocked<TMailSerializeRecord, tova_handle> r(self);
        if (r->fClass && r->fClass->fFinalize) r->fClass->fFinalize(r.get());
    }
    tova_std_handle_free(self);
}

int32_t TMailSerialize_SetMail(TMailSerialize self, TMail mail)
{
    TovaLocked<TMailSerializeRecord, tova_handle> r(self);
    if (!r.get() || r->fState != TOVA_MAILPROC_IDLE) return -1;
    r->fMail = mail;
    return 0;
}

int32_t TMailSerialize_SetStream(TMailSerialize self, THStream stream)
{
    TovaLocked<TMailSerializeRecord, tova_handle> r(self);
    if (!r.get() || r->fState != TOVA_MAILPROC_IDLE) return -1;
    r->fStream = stream;
    return 0;
}

int32_t TMailSerialize_Progress(TMailSerialize self)
{
    const TMailSerializeClass* klass = nullptr;
    {
        TovaLocked<TMailSerializeRecord, tova_handle> r(self);
        if (r.get()) klass = r->fClass;
    }
    return klass && klass->fProgress ? klass->fProgress(self) : TOVA_E_GENERIC;
}

TMailDeserialize TMailDeserialize_New(const TMailDeserializeClass* klass)
{
    return NewRecord<TMailDeserializeRecord>(klass);
}

void TMailDeserialize_Delete(TMailDeserialize self)
{
    if (!self) return;
    TMail mail = tova_handle_nil;
    {
        TovaLocked<TMailDeserializeRecord, tova_handle> r(self);
        if (r->fClass && r->fClass->fFinalize) r->fClass->fFinalize(r.get());
        mail = r->fMail;
        tova_memset(r.get(), 0, int32_t(sizeof(TMailDeserializeRecord)));
    }
    if (mail) TMail_Delete(mail);
    tova_std_handle_free(self);
}

namespace {

int32_t SetWhileIdle(TMailDeserialize self, TMailClass* klass, THStream stream, tova_bool set_class)
{
    TovaLocked<TMailDeserializeRecord, tova_handle> r(self);
    if (!r.get() || (r->fState == TOVA_MAILPROC_RUNNING && r->fLocalState != 0)) return -1;
    if (set_class)
        r->fMailClass = klass;
    else
        r->fStream = stream;
    return 0;
}

}  // namespace

int32_t TMailDeserialize_SetMailClass(TMailDeserialize self, TMailClass* klass)
{
    return SetWhileIdle(self, klass, tova_handle_nil, tova_true);
}

int32_t TMailDeserialize_SetStream(TMailDeserialize self, THStream stream)
{
    return SetWhileIdle(self, nullptr, stream, tova_false);
}

int32_t TMailDeserialize_Progress(TMailDeserialize self)
{
    const TMailDeserializeClass* klass = nullptr;
    {
        TovaLocked<TMailDeserializeRecord, tova_handle> r(self);
        if (r.get()) klass = r->fClass;
    }
    return klass && klass->fProgress ? klass->fProgress(self) : TOVA_E_GENERIC;
}

int32_t TMailDeserialize_TakeMail(TMailDeserialize self, TMail* out_mail)
{
    TovaLocked<TMailDeserializeRecord, tova_handle> r(self);
    if (!r.get() || r->fState != TOVA_MAILPROC_DONE || !r->fMail) return -1;
    *out_mail = r->fMail;
    r->fMail = tova_handle_nil;
    return 0;
}

int32_t MailUtil_FormEncode(char* buffer, int32_t capacity, const char* text, int32_t length, int32_t,
                            tova_bool line_mode, int32_t* out_consumed)
{
    return tova_mail_form_encode(buffer, capacity, text, length, line_mode, out_consumed);
}
