// Texts of secure connections: state, version, alert and algorithm names,
// the event lines, and certificate field values.
#include "application/win32/sk3atx/net/sk3atx_SSLText.h"

#include <cstdio>

namespace {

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

// The formatted length as far as it fits; 0 when formatting failed.
int32_t Fitted(int written, char* out, size_t size)
{
    if (written < 0 || size == 0) {
        if (size > 0)
            out[0] = 0;
        return 0;
    }
    return static_cast<size_t>(written) < size ? written : static_cast<int32_t>(size - 1);
}

}  // namespace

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

const char* GlueSSL_StateName(int32_t state) { return state >= 0 && state < 54 ? kStateNames[state] : ""; }

const char* GlueSSL_LevelName(int32_t level) { return level == 1 ? "Warning" : level == 2 ? "Fatal" : ""; }

int32_t SSLText_SocketLine(char* out, size_t size, int32_t kind, const char* host, int32_t port, int32_t state)
{
    if (kind == 0)
        return Fitted(std::snprintf(out, size, "[SSL Socket]: New socket %s:%d", Safe(host), port), out, size);
    if (kind == 2)
        return Fitted(std::snprintf(out, size, "[SSL Socket]: State=%s", GlueSSL_StateName(state)), out, size);
    return 0;
}

int32_t SSLText_SessionLine(char* out, size_t size, int32_t kind, const char* host, int32_t port, uint16_t major,
                            uint16_t minor, int32_t resumable, uint32_t verifyResult)
{
    switch (kind) {
    case 0: return Fitted(std::snprintf(out, size, "[SSL Session]: New session %s:%d", Safe(host), port), out, size);
    case 2:
        return Fitted(std::snprintf(out, size, "[SSL Session]: Version=%s", GlueSSL_VersionName(major, minor)), out,
                      size);
    case 5:
        return Fitted(std::snprintf(out, size, "[SSL Session]: Resumable=%s", resumable ? "Yes" : "No"), out, size);
    case 7:
        return Fitted(std::snprintf(out, size, "[SSL Session]: Cert verify result=0x%.8x", verifyResult), out, size);
    default: return 0;
    }
}

int32_t SSLText_AlertLine(char* out, size_t size, int32_t level, int32_t description, uint16_t major,
                          uint16_t minor, const char* host, int32_t port, int32_t sent)
{
    return Fitted(std::snprintf(out, size, "[SSL Alert (%s)]: %s (Version=%s, Server=%s:%d, Dirction=%s)",
                                GlueSSL_LevelName(level), GlueSSL_AlertName(major, description),
                                GlueSSL_VersionName(major, minor), Safe(host), port, sent ? "Send" : "Recv"),
                  out, size);
}

void CertText_Names(const char* const* values, char* out, size_t size)
{
    size_t n = 0;
    out[0] = 0;
    for (int32_t i = 0; i < kCert_MaxRDNs && values[i]; ++i) {
        const int written = std::snprintf(out + n, size - n, "%s ", values[i]);
        if (written < 0 || static_cast<size_t>(written) >= size - n)
            break;  // a longer name is cut at a whole value
        n += static_cast<size_t>(written);
    }
    out[n] = 0;
}

bool CertText_Value(const TCertFields* cert, int32_t field, char* out, size_t size)
{
    out[0] = 0;
    switch (field) {
    case 0: std::snprintf(out, size, "%d Bits", cert->fHasKeyAlgorithm ? cert->fModulusLength * 8 : 0); return true;
    case 3: CertText_Names(cert->fSubject, out, size); return true;
    case 4: CertText_Names(cert->fIssuer, out, size); return true;
    case 5: std::snprintf(out, size, "%s", Lookup(kAlgorithms, static_cast<int32_t>(cert->fAlgorithm), "")); return true;
    case 6: {
        size_t n = 0;
        const int32_t count = cert->fSerialLength < kCert_MaxSerial ? cert->fSerialLength : kCert_MaxSerial;
        for (int32_t i = 0; i < count && n + 3 < size; ++i)
            n += static_cast<size_t>(std::snprintf(out + n, size - n, "%02X ", cert->fSerial[i]));
        out[n] = 0;
        return true;
    }
    case 7: std::snprintf(out, size, "V%d", cert->fVersion); return true;
    default: return false;
    }
}

void CertText_TimeWords(const TCertTime64& time, int32_t* days, int32_t* msec)
{
    int64_t d = time.fMsec / 86400000;
    int64_t ms = time.fMsec % 86400000;
    if (ms < 0) {
        ms += 86400000;
        --d;
    }
    *days = static_cast<int32_t>(d);
    *msec = static_cast<int32_t>(ms);
}
