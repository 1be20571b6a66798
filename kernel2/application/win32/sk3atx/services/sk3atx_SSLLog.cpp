// The SSL log and the certificate texts: the lines and field values are the
// first line's texts (one implementation); the switch, the sink and the
// labels are this host's.
#include "application/win32/sk3atx/services/sk3atx_SSLLog.h"

#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "tova/libtova/util/tova_time.h"

#include <cstdarg>
#include <cstdio>

namespace tova2 {

namespace {

// Turns the SSL module's events into log lines and certificate fields into label and value texts.
// An event's line is built in the shared gLine and goes through SendLine to the sink, so each line
// must be delivered before the next is built. The certificate texts use neither switch nor sink;
// they go into the caller's buffers.
uintptr_t gSSLLogSwitch = 0;
TSSLLogSink gSSLLogSink = nullptr;
// One line of the log; a longer one is cut.
char gLine[1024];

// Drops the line if it is empty, the switch is 0 or no sink is set, so callers need not check.
void SendLine(const char* line)
{
    if (line[0] != 0 && gSSLLogSwitch != 0 && gSSLLogSink)
        gSSLLogSink("", line);
}

// Labels of fields 0 to 7.
constexpr int32_t kFieldLabels[kCertField_Count] = {144, 142, 141, 140, 139, 138, 137, 136};

// The time is split into day and millisecond words, then into UTC fields. The month counts from 0,
// hence the + 1: January is stored as 0 and shown as 01.
void DateText(const TCertTime64& time, char* out, size_t size)
{
    TTimeStamp stamp{};
    CertText_TimeWords(time, &stamp.day, &stamp.msec);
    TTimeFields date{};
    tova_time_utcdate(&stamp, &date);
    // The label's format: numbers only.
    std::snprintf(out, size, GetLabelText(kLabel_CertDateFormat), date.year, date.month + 1, date.mday, date.hour,
                  date.minute, date.second);
}

}  // namespace

uintptr_t StartSSLLogMode(uintptr_t value)
{
    gSSLLogSwitch = value;
    return value;
}

bool SSLLogModeIsOn() { return gSSLLogSwitch != 0; }

void SetSSLLogSink(TSSLLogSink sink) { gSSLLogSink = sink; }

int32_t HostSSLLog_Format(const char* format, ...)
{
    char scratch[1024];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(scratch, sizeof scratch, format, args);
    va_end(args);
    // vsnprintf answers the full length even when the scratch text is cut: 1500 characters give
    // 1500, not 1023. A formatting error gives 0.
    return written < 0 ? 0 : written;
}

void HostSSLLog_Socket(const TSSLSocketEvent* event)
{
    // Sent only when a line was made, since gLine is shared with the other events.
    if (SSLText_SocketLine(gLine, sizeof gLine, event->fKind, event->fHost, event->fPort, event->fState) > 0)
        SendLine(gLine);
}

void HostSSLLog_Session(const TSSLSessionEvent* event)
{
    if (SSLText_SessionLine(gLine, sizeof gLine, event->fKind, event->fHost, event->fPort, event->fMajor,
                            event->fMinor, event->fResumable, event->fVerifyResult) > 0)
        SendLine(gLine);
}

void HostSSLLog_Alert(const TSSLAlertEvent* event)
{
    (void)SSLText_AlertLine(gLine, sizeof gLine, event->fLevel, event->fDescription, event->fMajor, event->fMinor,
                            event->fHost, event->fPort, event->fSent);
    SendLine(gLine);
}

void CertFieldInfo(const TCertFields* cert, int32_t field, char* label, size_t labelSize, char* value,
                   size_t valueSize)
{
    // Written before the field is checked, so both buffers need room for at least one byte.
    label[0] = 0;
    value[0] = 0;
    if (field < 0 || field >= kCertField_Count)
        return;
    // Field 7, for example, takes row 136, the version label. The "%s" keeps a percent sign in a
    // label from being read as a format.
    std::snprintf(label, labelSize, "%s", GetLabelText(kFieldLabels[field]));
    if (field == kCertField_ValidityEnd)
        DateText(cert->fNotAfter, value, valueSize);
    else if (field == kCertField_ValidityStart)
        DateText(cert->fNotBefore, value, valueSize);
    else
        (void)CertText_Value(cert, field, value, valueSize);
}

void CertNameText(const char* const* values, char* out, size_t size) { CertText_Names(values, out, size); }

}  // namespace tova2
