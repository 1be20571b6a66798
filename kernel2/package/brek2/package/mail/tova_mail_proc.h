// The mail processors: a serializer writes a mail into a stream, a
// deserializer makes a mail of a stream; their classes give the steps. And
// the form encoding of the processors' request bodies.
#pragma once

#include "package/brek2/package/mail/tova_mail.h"
#include "package/brek2/package/mail/tova_session.h"
#include "tova/libsk/sk_hstream.h"

namespace tova2 {

using TMailSerialize = tova_handle;
using TMailDeserialize = tova_handle;

enum : int32_t {
    TOVA_MAILPROC_NEW = 0,
    TOVA_MAILPROC_RUNNING = 1,
    TOVA_MAILPROC_DONE = 2,
    TOVA_MAILPROC_FAILED = 3,
};

struct TMailProcClass {
    int32_t fInstanceSize;
    tova_bool (*fInitialize)(tova_handle processor);
    void (*fFinalize)(tova_handle processor);
    int32_t (*fProgress)(tova_handle processor);
};

struct TMailSerializeRecord {
    const TMailProcClass* fClass;
    tova_handle fMail;
    THStream fStream;
    int32_t fState;
    int32_t fLocalState;
    int32_t fPosition;
};

struct TMailDeserializeRecord {
    const TMailProcClass* fClass;
    TMailClass* fMailClass;
    tova_handle fMail;  // the mail being made, owned until taken
    THStream fStream;
    int32_t fState;
    int32_t fLocalState;
    int32_t fLineKind;  // the kind of the line being read
};

// Nil without memory or when the initialiser refuses.
[[nodiscard]] TMailSerialize TMailSerialize_New(const TMailProcClass* cls);
void TMailSerialize_Delete(TMailSerialize serializer);
// 0; TOVA_E_GENERIC while running.
int32_t TMailSerialize_SetMail(TMailSerialize serializer, tova_handle mail);
int32_t TMailSerialize_SetStream(TMailSerialize serializer, THStream stream);
// The class's progress; TOVA_E_GENERIC without a class.
int32_t TMailSerialize_Progress(TMailSerialize serializer);

[[nodiscard]] TMailDeserialize TMailDeserialize_New(const TMailProcClass* cls);
// Also deletes a mail it still holds.
void TMailDeserialize_Delete(TMailDeserialize deserializer);
int32_t TMailDeserialize_SetMailClass(TMailDeserialize deserializer, TMailClass* mail_class);
int32_t TMailDeserialize_SetStream(TMailDeserialize deserializer, THStream stream);
int32_t TMailDeserialize_Progress(TMailDeserialize deserializer);

// Bytes written into `buffer` (nil: only counted) within `room`, stopping
// before a unit that does not fit; `out_taken` gets the input bytes used.
// Line-end mode writes a space as "+" and CR, LF or CR LF as "%0D%0A".
int32_t TMailProc_FormEncode(char* buffer, int32_t room, const char* bytes, int32_t count, tova_bool line_end_mode,
                             int32_t* out_taken);

}  // namespace tova2
