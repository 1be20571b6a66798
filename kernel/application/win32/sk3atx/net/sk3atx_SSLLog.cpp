// Host layer: SSL log lines and certificate field texts.
#include "application/win32/sk3atx/net/sk3atx_SSLLog.h"

#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/net/sk3atx_NetArea.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "tova/libssl/tova_cert_decode.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libtova/clib/tova_clib_time.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

char (&Buffer())[kSSLLog_BufferSize] { return NetArea().fSSLLog; }

bool SetText(TKernelText* out, const char* text)
{
    KernelText_Free(out);
    return KernelText_Set(out, text, static_cast<int32_t>(std::strlen(text)));
}

bool FormatDate(const TCertTime64& time, int32_t language, TKernelText* out)
{
    TTime t{};
    CertText_TimeWords(time, &t.day, &t.msec);
    TDate date{};
    tova_time_utcdate(&t, &date);
    char text[96];
    // The table's own format text, numbers only.
    std::snprintf(text, sizeof text, UIText_Get(176, language), date.year, date.month + 1, date.mday, date.hour,
                  date.minute, date.second);
    return SetText(out, text);
}

}  // namespace

int32_t GlueSSLLog_Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(Buffer(), sizeof Buffer(), format, args);
    va_end(args);
    if (written < 0) {
        Buffer()[0] = 0;
        return 0;
    }
    return written < kSSLLog_BufferSize ? written : kSSLLog_BufferSize - 1;
}

const char* GlueSSLLog_Buffer() { return Buffer(); }

void GlueSSLLog_Line(const char* line)
{
    if (line && line[0] && GetBrowserGlue()->fSSLLogTarget != 0)
        CBrowserWnd_NotifyAddLog("", line);
}

void GlueSSLLog_Socket(const TSSLSocketEvent* event)
{
    if (SSLText_SocketLine(Buffer(), sizeof Buffer(), event->fType, event->fHost, event->fPort, event->fState) > 0)
        GlueSSLLog_Line(Buffer());
}

void GlueSSLLog_Session(const TSSLSessionEvent* event)
{
    if (SSLText_SessionLine(Buffer(), sizeof Buffer(), event->fType, event->fHost, event->fPort, event->fMajor,
                            event->fMinor, event->fResumable, event->fVerifyResult) > 0)
        GlueSSLLog_Line(Buffer());
}

void GlueSSLLog_Alert(const TSSLAlertEvent* event)
{
    (void)SSLText_AlertLine(Buffer(), sizeof Buffer(), event->fLevel, event->fDescription, event->fMajor,
                            event->fMinor, event->fHost, event->fPort, event->fSent);
    GlueSSLLog_Line(Buffer());
}

bool GlueCert_NameText(const char* const* values, TKernelText* out)
{
    char text[1024];
    CertText_Names(values, text, sizeof text);
    return SetText(out, text);
}

bool GlueCert_FieldInfo(const TCertFields* cert, int32_t field, int32_t language, TKernelText* name,
                        TKernelText* value)
{
    static constexpr int32_t kFieldNames[kCertField_Count] = {177, 175, 174, 173, 172, 171, 170, 169};
    if (field < 0 || field >= kCertField_Count)
        return SetText(name, "") && SetText(value, "");
    if (!SetText(name, UIText_Get(kFieldNames[field], language)))
        return false;
    if (field == kCertField_ValidityEnd)
        return FormatDate(cert->fNotAfter, language, value);
    if (field == kCertField_ValidityStart)
        return FormatDate(cert->fNotBefore, language, value);
    char text[1024];
    (void)CertText_Value(cert, field, text, sizeof text);
    return SetText(value, text);
}

// ---- Certificate exports ---------------------------------------------------------------

namespace {

TNetArea& Area() { return NetArea(); }

// A handle holds its own copy of the page's list: the page's content, and
// the list with it, goes when the page is left or its cache entry dropped,
// while the host may still ask about a handle it was given.
void Release(TCertHandle& h)
{
    if (h.fCert)
        TCertList_EndDecode(h.fList, h.fCert);
    TCertList_Delete(h.fList);
    h = TCertHandle{};
}

// The host never gives a handle back: when the table is full the oldest
// one goes, or the certificate view would stop working after a few uses.
int32_t NewHandle(TCertList* list, TCert* cert)
{
    TCertHandle* slot = nullptr;
    for (TCertHandle& h : Area().fCertHandles) {
        if (h.fId == 0) {
            slot = &h;
            break;
        }
        if (!slot || h.fId < slot->fId)
            slot = &h;
    }
    Release(*slot);
    *slot = TCertHandle{Area().fNextCertHandle++, list, cert};
    if (Area().fNextCertHandle <= 0)
        Area().fNextCertHandle = 1;
    return slot->fId;
}

TCertHandle* FindHandle(int32_t id)
{
    for (TCertHandle& h : Area().fCertHandles) {
        if (id != 0 && h.fId == id)
            return &h;
    }
    return nullptr;
}

TCertList* ActiveList(CBrowserGlue* glue)
{
    CGlueWindow* window = glue->fActiveWindow;
    TBrowserPane* root = window ? CGlueWindow_RootPane(glue, window) : nullptr;
    TContent* content = root ? TBrowser_PaneContent(CBrowserGlue_Browser(glue), root) : nullptr;
    // The list the network kept from the page's handshake, none for a page that came in the clear.
    return content ? TContent_CertList(content) : nullptr;
}

void NameValues(TCertDN* name, const char** values, char*& at, char* end)
{
    int32_t count = 0;
    TCertDN_BeginPeekRDN(name, kCertDN_EveryValue);
    const uint8_t* value = nullptr;
    for (int32_t length; count < kCert_MaxRDNs - 1 && (length = TCertDN_PeekRDN(name, &value)) >= 0;) {
        if (length >= end - at)
            break;  // a longer name is cut at a whole value
        std::memcpy(at, value, static_cast<size_t>(length));
        at[length] = 0;
        values[count++] = at;
        at += length + 1;
    }
    TCertDN_EndPeekRDN(name);
    values[count] = nullptr;
}

}  // namespace

void GlueCert_FieldsOf(const TCert* cert, TCertFields* fields, char* storage, int32_t size)
{
    *fields = TCertFields{};
    fields->fHasKeyAlgorithm = cert->fKeyAlgorithm != 0 ? 1 : 0;
    fields->fModulusLength = cert->fModulusLength;
    fields->fNotBefore.fMsec = cert->fNotBefore;
    fields->fNotAfter.fMsec = cert->fNotAfter;
    fields->fAlgorithm = cert->fAlgorithm;
    fields->fVersion = cert->fVersion;
    const uint8_t* serial = nullptr;
    const int32_t length = TCert_PeekSerialNumber(cert, &serial);
    fields->fSerialLength = length < kCert_MaxSerial ? length : kCert_MaxSerial;
    if (fields->fSerialLength > 0)
        std::memcpy(fields->fSerial, serial, static_cast<size_t>(fields->fSerialLength));
    char* at = storage;
    char* end = storage + size;
    TCertDN subject = cert->fSubject;
    TCertDN issuer = cert->fIssuer;
    NameValues(&subject, fields->fSubject, at, end);
    NameValues(&issuer, fields->fIssuer, at, end);
}

int32_t GlueCert_GetHandle(CBrowserGlue* glue, int32_t kind, int32_t index, int32_t* handle)
{
    if (kind != 0 && kind != 1)
        return kCert_NoDB;
    const TCertList* page_list = ActiveList(glue);
    // Without memory for the copy the host gets no handle, as for a page without a list.
    TCertList* list = page_list ? TCertList_Clone(page_list) : nullptr;
    int32_t id = 0;
    TCert* cert = nullptr;
    if (list && (kind == 0 || TCertList_BeginDecode(list, index, &cert) == TOVA_E_OK))
        id = NewHandle(list, cert);
    else
        TCertList_Delete(list);
    if (handle)
        *handle = id;
    return kCert_OK;
}

int32_t GlueCert_PathNumber(int32_t list, int32_t* count)
{
    const TCertHandle* h = FindHandle(list);
    if (!h)
        return kCert_BadHandle;
    *count = TCertList_Length(h->fList);
    return kCert_OK;
}

int32_t GlueCert_AuthenticationName(int32_t list, int32_t index, TKernelText* out)
{
    const TCertHandle* h = FindHandle(list);
    if (!h)
        return kCert_BadHandle;
    TCert* cert = nullptr;
    if (TCertList_BeginDecode(h->fList, index, &cert) != TOVA_E_OK)
        return kCert_BadHandle;
    TCertFields fields;
    char storage[1024];
    GlueCert_FieldsOf(cert, &fields, storage, sizeof storage);
    const bool set = GlueCert_NameText(fields.fSubject, out);
    TCertList_EndDecode(h->fList, cert);
    return set ? kCert_OK : kCert_BadHandle;
}

int32_t GlueCert_FieldNumber(int32_t certificate, int32_t* count)
{
    if (!FindHandle(certificate))
        return kCert_BadHandle;
    *count = kCertField_Count;
    return kCert_OK;
}

// The certificates screen reads the fields from the page's list handle:
// a list stands for its first certificate, the server's own.
int32_t GlueCert_FieldText(int32_t certificate, int32_t field, int32_t language, TKernelText* name,
                           TKernelText* value)
{
    const TCertHandle* h = FindHandle(certificate);
    if (!h)
        return kCert_BadHandle;
    TCert* cert = h->fCert;
    if (!cert && TCertList_BeginDecode(h->fList, 0, &cert) != TOVA_E_OK)
        return kCert_BadHandle;
    TCertFields fields;
    char storage[1024];
    GlueCert_FieldsOf(cert, &fields, storage, sizeof storage);
    if (!h->fCert)
        TCertList_EndDecode(h->fList, cert);
    return GlueCert_FieldInfo(&fields, field, language, name, value) ? kCert_OK : kCert_BadHandle;
}

int32_t GlueCert_ListHandle(TCertList* list)
{
    TCertList* copy = list ? TCertList_Clone(list) : nullptr;
    return copy ? NewHandle(copy, nullptr) : 0;
}

void GlueCert_ReleaseHandle(int32_t handle)
{
    if (TCertHandle* h = FindHandle(handle))
        Release(*h);
}

void GlueCert_ReleaseHandles()
{
    for (TCertHandle& h : Area().fCertHandles)
        Release(h);
}
