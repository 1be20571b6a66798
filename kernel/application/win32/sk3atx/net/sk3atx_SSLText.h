// The texts of secure connections that both kernel lines' hosts show: the
// SSL library's events as log lines and a server certificate's fields.
#pragma once

#include <cstddef>
#include <cstdint>

const char* GlueSSL_VersionName(uint16_t major, uint16_t minor);
const char* GlueSSL_AlertName(uint16_t major, int32_t code);
// The name of a handshake state, "" for a number out of range.
const char* GlueSSL_StateName(int32_t state);
// "Warning" or "Fatal"; "" for another level.
const char* GlueSSL_LevelName(int32_t level);

// The log line of an event into `out` (cut at `size`); its length, 0 for
// an event kind that gives no line.
int32_t SSLText_SocketLine(char* out, size_t size, int32_t kind, const char* host, int32_t port, int32_t state);
int32_t SSLText_SessionLine(char* out, size_t size, int32_t kind, const char* host, int32_t port, uint16_t major,
                            uint16_t minor, int32_t resumable, uint32_t verifyResult);
int32_t SSLText_AlertLine(char* out, size_t size, int32_t level, int32_t description, uint16_t major,
                          uint16_t minor, const char* host, int32_t port, int32_t sent);

// ---- Certificate fields ----------------------------------------------------------------
inline constexpr int32_t kCertField_Count = 8;
inline constexpr int32_t kCert_MaxRDNs = 16;
inline constexpr int32_t kCert_MaxSerial = 32;
// Fields 1 and 2 are dates, which each line turns into calendar fields with
// its own core's UTC date.
inline constexpr int32_t kCertField_ValidityEnd = 1;
inline constexpr int32_t kCertField_ValidityStart = 2;

// The parts of a decoded certificate that the field texts show.
struct TCertTime64 {
    int64_t fMsec;  // milliseconds since 1970-01-01 UTC
};
struct TCertFields {
    int32_t fHasKeyAlgorithm;
    int32_t fModulusLength;  // bytes
    TCertTime64 fNotBefore;
    TCertTime64 fNotAfter;
    const char* fSubject[kCert_MaxRDNs];  // the relative distinguished name values, nil ends
    const char* fIssuer[kCert_MaxRDNs];
    uint32_t fAlgorithm;
    uint8_t fSerial[kCert_MaxSerial];
    int32_t fSerialLength;
    int32_t fVersion;
};

// The value text of field 0 or 3 to 7 into `out`; false for the date fields
// and for ids outside 0 to 7 (`out` then empty).
bool CertText_Value(const TCertFields* cert, int32_t field, char* out, size_t size);
// The values of a distinguished name, each followed by one space; a name
// longer than `size` is cut at a whole value.
void CertText_Names(const char* const* values, char* out, size_t size);
// A date field's milliseconds as day count and milliseconds of the day (the
// two words of a time value), the day before 1970 rounding down.
void CertText_TimeWords(const TCertTime64& time, int32_t* days, int32_t* msec);
