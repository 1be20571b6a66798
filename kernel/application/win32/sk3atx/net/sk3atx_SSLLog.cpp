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

constexpr const char* kStateNames[] = {
    "Not Initialized", "Initialized", "Pack ClientHello", "Send ClientHello", "Pack v2ClientHello",
    "Send v2ClientHello", "Receive ServerHello", "Unpack ServerHello", "Receive ServerCertificate",
    "Unpack ServerCertificate", "Receive ServerKeyExchange", "Unpack ServerKeyExchange", "Recieve CertificateRequest",
    "Unpack CertificateRequest", "Receive ServerHelloDone", "Select ClientCertificate", "Pack ClientCertificate",
    "Send ClientCertificate", "Create PreMasterSecret", "Pack ClientKeyExchange", "Send ClientKeyExchange",
    "Generate keys", "Pack CertificateVerify", "Send CertificateVerify", "Send ChangeCipherSpec",
    "Pack ClientFinished", "Send ClientFinished", "Reveive ChangeCipherSpec", "Receive ServerFinished",
    "Unpack ServerFinished", "Pack Alert", "Send Alert",
    // The SSL 2.0 handshake.
    "Pack ClientHello", "Send ClientHello", "Receive ServerHello", "Unpack ServerHello", "Pack ClientMasterKey",
    "Send ClientMasterKey", "Generate keys", "Pack ClientFinish", "Send ClientFinish", "Receive ServerVerify",
    "Unpack ServerVerify", "Receive CertificateRequest", "Unpack CertificateRequest", "Receive ServerFinish",
    "Unpack ServerFinish", "Select ClientCertificate", "Pack ClientCertificate", "Send ClientCertificate",
    "Pack Alert", "Send Alert", "Handshake Done", "Dormant"};
static_assert(sizeof(kStateNames) / sizeof(kStateNames[0]) == 54);

struct TCodeName {
    int32_t fCode;
    const char* fName;
};
constexpr TCodeName kSSL2Errors[] = {
    {1, "No Cipher"}, {2, "No Certificate"}, {4, "Bad Certificate"}, {6, "Unsupported Certificate Type"}};
constexpr TCodeName kAlerts[] = {
    {0, "Close Notify"},         {10, "Unexpected Message"},     {20, "Bad Record MAC"},
    {21, "Decryption Failed"},   {22, "Record Overflow"},        {30, "Decompression Failure"},
    {40, "Handshake Failure"},   {41, "No Certificate"},         {42, "Bad Certificate"},
    {43, "Unsupported Certificate"}, {44, "Certificate Revoked"}, {45, "Certificate Expired"},
    {46, "Certificate Unknown"}, {47, "Illegal Parameter"},      {48, "Unknown CA"},
    {49, "Access Denied"},       {50, "Decode Error"},           {51, "Decryption Failed"},
    {60, "Export Restriction"},  {70, "Protocol Version"},       {71, "Insufficient Security"},
    {80, "Internal Error"},      {90, "User Cancelled"},         {100, "No Renegotiation"}};
constexpr TCodeName kAlgorithms[] = {{0x10000, "RSA Encryption"},
                                     {0x10001, "MD2 with RSA Encryption"},
                                     {0x10002, "MD5 with RSA Encryption"},
                                     {0x10003, "SHA-1 with RSA Encryption"},
                                     {0x20003, "SHA-1 with RSA Signature"}};

template <size_t N>
const char* Lookup(const TCodeName (&table)[N], int32_t code, const char* missing)
{
    for (const TCodeName& entry : table) {
        if (entry.fCode == code)
            return entry.fName;
    }
    return missing;
}

const char* Safe(const char* text) { return text ? text : ""; }

// Levels other than warning and fatal have no text.
const char* LevelName(int32_t level) { return level == 1 ? "Warning" : level == 2 ? "Fatal" : ""; }

bool SetText(TKernelText* out, const char* text)
{
    KernelText_Free(out);
    return KernelText_Set(out, text, static_cast<int32_t>(std::strlen(text)));
}

bool FormatDate(const TCertTime64& time, int32_t language, TKernelText* out)
{
    int64_t days = time.fMsec / 86400000;
    int64_t msec = time.fMsec % 86400000;
    if (msec < 0) {
        msec += 86400000;
        --days;
    }
    const TTime t = {static_cast<int32_t>(days), static_cast<int32_t>(msec)};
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
    if (event->fType == 0)
        (void)GlueSSLLog_Format("[SSL Socket]: New socket %s:%d", Safe(event->fHost), event->fPort);
    else if (event->fType == 2)
        (void)GlueSSLLog_Format("[SSL Socket]: State=%s", GlueSSL_StateName(event->fState));
    else
        return;
    GlueSSLLog_Line(Buffer());
}

void GlueSSLLog_Session(const TSSLSessionEvent* event)
{
    switch (event->fType) {
    case 0: (void)GlueSSLLog_Format("[SSL Session]: New session %s:%d", Safe(event->fHost), event->fPort); break;
    case 2:
        (void)GlueSSLLog_Format("[SSL Session]: Version=%s", GlueSSL_VersionName(event->fMajor, event->fMinor));
        break;
    case 5: (void)GlueSSLLog_Format("[SSL Session]: Resumable=%s", event->fResumable ? "Yes" : "No"); break;
    case 7: (void)GlueSSLLog_Format("[SSL Session]: Cert verify result=0x%.8x", event->fVerifyResult); break;
    default: return;
    }
    GlueSSLLog_Line(Buffer());
}

void GlueSSLLog_Alert(const TSSLAlertEvent* event)
{
    (void)GlueSSLLog_Format("[SSL Alert (%s)]: %s (Version=%s, Server=%s:%d, Dirction=%s)", LevelName(event->fLevel),
                            GlueSSL_AlertName(event->fMajor, event->fDescription),
                            GlueSSL_VersionName(event->fMajor, event->fMinor), Safe(event->fHost), event->fPort,
                            event->fSent ? "Send" : "Recv");
    GlueSSLLog_Line(Buffer());
}

const char* GlueSSL_VersionName(uint16_t major, uint16_t minor)
{
    if (major == 2 && minor == 0)
        return "SSLv2";
    if (major == 3 && minor == 0)
        return "SSLv3";
    if (major == 3 && minor == 1)
        return "TLSv1";
    return "Unknown";
}

const char* GlueSSL_AlertName(uint16_t major, int32_t code)
{
    return major == 2 ? Lookup(kSSL2Errors, code, "Unknown") : Lookup(kAlerts, code, "Unknown");
}

const char* GlueSSL_StateName(int32_t state)
{
    return state >= 0 && state < 54 ? kStateNames[state] : "";
}

bool GlueCert_NameText(const char* const* values, TKernelText* out)
{
    char text[1024];
    size_t n = 0;
    text[0] = 0;
    for (int32_t i = 0; i < kCert_MaxRDNs && values[i]; ++i) {
        const int written = std::snprintf(text + n, sizeof text - n, "%s ", values[i]);
        if (written < 0 || static_cast<size_t>(written) >= sizeof text - n)
            break;  // a longer name is cut at a whole value
        n += static_cast<size_t>(written);
    }
    text[n] = 0;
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
    char text[3 * kCert_MaxSerial + 16];
    switch (field) {
    case 0:
        std::snprintf(text, sizeof text, "%d Bits", cert->fHasKeyAlgorithm ? cert->fModulusLength * 8 : 0);
        return SetText(value, text);
    case 1: return FormatDate(cert->fNotAfter, language, value);
    case 2: return FormatDate(cert->fNotBefore, language, value);
    case 3: return GlueCert_NameText(cert->fSubject, value);
    case 4: return GlueCert_NameText(cert->fIssuer, value);
    case 5: return SetText(value, Lookup(kAlgorithms, static_cast<int32_t>(cert->fAlgorithm), ""));
    case 6: {
        size_t n = 0;
        const int32_t count = cert->fSerialLength < kCert_MaxSerial ? cert->fSerialLength : kCert_MaxSerial;
        for (int32_t i = 0; i < count; ++i)
            n += static_cast<size_t>(std::snprintf(text + n, sizeof text - n, "%02X ", cert->fSerial[i]));
        text[n] = 0;
        return SetText(value, text);
    }
    default:
        std::snprintf(text, sizeof text, "V%d", cert->fVersion);
        return SetText(value, text);
    }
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
