// Serializer and deserializer bases of the mail transport, and the form
// encoding of the gateway's request texts.
#pragma once

#include "package/brek/package/mail/tova_mail.h"
#include "tova/libsk/sk_hstream.h"

enum : int32_t {
    TOVA_MAILPROC_IDLE = 0,
    TOVA_MAILPROC_RUNNING = 1,
    TOVA_MAILPROC_DONE = 2,
    TOVA_MAILPROC_FAILED = 3,
};

using TMailSerialize = tova_handle;
using TMailDeserialize = tova_handle;
struct TMailSerializeRecord;
struct TMailDeserializeRecord;

struct TMailSerializeClass {
    int32_t fInstanceSize;
    int32_t (*fInitialize)(TMailSerializeRecord* serializer);
    void (*fFinalize)(TMailSerializeRecord* serializer);
    int32_t (*fProgress)(TMailSerialize serializer);
};

struct TMailSerializeRecord {
    const TMailSerializeClass* fClass;
    TMail fMail;
    THStream fStream;
    int32_t fState;
    int32_t fLocalState;
    int32_t fPosition;
};

struct TMailDeserializeClass {
    int32_t fInstanceSize;
    int32_t (*fInitialize)(TMailDeserializeRecord* deserializer);
    void (*fFinalize)(TMailDeserializeRecord* deserializer);
    int32_t (*fProgress)(TMailDeserialize deserializer);
};

struct TMailDeserializeRecord {
    const TMailDeserializeClass* fClass;
    TMailClass* fMailClass;
    TMail fMail;
    THStream fStream;
    int32_t fState;
    int32_t fLocalState;
    int32_t fLastLineID;
};

[[nodiscard]] TMailSerialize TMailSerialize_New(const TMailSerializeClass* klass);
void TMailSerialize_Delete(TMailSerialize self);
int32_t TMailSerialize_SetMail(TMailSerialize self, TMail mail);
int32_t TMailSerialize_SetStream(TMailSerialize self, THStream stream);
int32_t TMailSerialize_Progress(TMailSerialize self);

[[nodiscard]] TMailDeserialize TMailDeserialize_New(const TMailDeserializeClass* klass);
void TMailDeserialize_Delete(TMailDeserialize self);
int32_t TMailDeserialize_SetMailClass(TMailDeserialize self, TMailClass* klass);
int32_t TMailDeserialize_SetStream(TMailDeserialize self, THStream stream);
int32_t TMailDeserialize_Progress(TMailDeserialize self);
int32_t TMailDeserialize_TakeMail(TMailDeserialize self, TMail* out_mail);

// Bytes produced (or, with a nil buffer, that would be); `out_consumed`
// the input bytes used. Line mode writes a space as "+" and every line end
// as "%0D%0A".
int32_t MailUtil_FormEncode(char* buffer, int32_t capacity, const char* text, int32_t length, int32_t reserved,
                            tova_bool line_mode, int32_t* out_consumed);
