// Host layer: the SSL library's socket, session and alert events as log
// lines for the host, and the texts of a server certificate's fields.
#pragma once

#include "application/win32/sk3atx/net/sk3atx_NetArea.h"
#include "application/win32/sk3atx/net/sk3atx_SSLText.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"
#include "tova/libssl/tova_ssl_hooks.h"
#include "tova/libtova/tova_base.h"

inline constexpr int32_t kSSLLog_BufferSize = kNetArea_SSLLogBytes;

// Formats into the one shared buffer (cut at 32,767 bytes); the length.
int32_t GlueSSLLog_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* GlueSSLLog_Buffer();
void GlueSSLLog_Socket(const TSSLSocketEvent* event);
void GlueSSLLog_Session(const TSSLSessionEvent* event);
void GlueSSLLog_Alert(const TSSLAlertEvent* event);
// Hands the line to the host (slot 26, empty URL) while the log mode is on.
void GlueSSLLog_Line(const char* line);


// ---- Certificate fields ----------------------------------------------------------------
// The name and value of field 0 to 7 in the language (0 Japanese, else
// English); both empty for another field. False without memory.
bool GlueCert_FieldInfo(const TCertFields* cert, int32_t field, int32_t language, TKernelText* name,
                        TKernelText* value);
// The values of a distinguished name, each followed by one space.
bool GlueCert_NameText(const char* const* values, TKernelText* out);

// ---- Certificate exports ---------------------------------------------------------------
// Handles are 32-bit ids of this layer's table: kind 0 a server certificate
// list, kind 1 a decoded certificate (open until the browser ends).
enum : int32_t { kCert_OK = 0, kCert_NoDB = 12, kCert_BadHandle = 16 };
struct CBrowserGlue;
struct TCert;
// Kind 0: the list of the active content (handle 0 when it has none);
// kind 1: certificate `index` of that list decoded (0 when it cannot be).
// 12 for another kind, the handle untouched.
int32_t GlueCert_GetHandle(CBrowserGlue* glue, int32_t kind, int32_t index, int32_t* handle);
int32_t GlueCert_PathNumber(int32_t list, int32_t* count);
int32_t GlueCert_AuthenticationName(int32_t list, int32_t index, TKernelText* out);
int32_t GlueCert_FieldNumber(int32_t certificate, int32_t* count);
int32_t GlueCert_FieldText(int32_t certificate, int32_t field, int32_t language, TKernelText* name,
                           TKernelText* value);
void GlueCert_ReleaseHandles();
// A kind 0 handle over a copy of a list the caller keeps (a chain waiting
// for the user's answer); 0 without memory for the copy. Released with
// GlueCert_ReleaseHandle.
int32_t GlueCert_ListHandle(TCertList* list);
void GlueCert_ReleaseHandle(int32_t handle);
// The fields the texts show, from a decoded certificate; the name values
// are copied into `storage`.
void GlueCert_FieldsOf(const TCert* cert, TCertFields* fields, char* storage, int32_t size);
