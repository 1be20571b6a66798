// Second-line host layer: debug output and assertion reports of the core.
#include <cstdarg>
#include <cstdio>

#include "application/win32/hostlayer_Peer.h"

namespace {

constexpr int kDebugBufferBytes = 32768;

// Static storage starts the procedures as nil, so output before tovaDebugLogDebugProc is formatted
// and then dropped. Each buffer is reused, so a procedure that keeps its text must copy it before
// the next call overwrites it.
struct TDebugPeerState {
    TTova2DebugTextProc fPrint;
    TTova2DebugTextProc fPrint2;
    TTova2DebugTextProc fAssertion;
    char fBuffer[kDebugBufferBytes];
    char fBuffer2[kDebugBufferBytes];
    char fAssertBuffer[kDebugBufferBytes];
};
TDebugPeerState gTova2_DebugPeer;

// vsnprintf never writes past the buffer: a longer text is cut to 32,767 bytes.
int Print(char (&buffer)[kDebugBufferBytes], TTova2DebugTextProc print, const char* format, va_list args)
{
    // The array reference parameter keeps sizeof at 32768; a plain char pointer would give the
    // pointer's size.
    vsnprintf(buffer, sizeof buffer, format, args);
    return print ? print(buffer) : 0;
}

}  // namespace

SK3ATX_EXPORT void tovaDebugLogDebugProc(TTova2DebugTextProc print, TTova2DebugTextProc print2,
                                         TTova2DebugTextProc assertion)
{
    // All three are replaced together, so passing nil for one switches that output off.
    gTova2_DebugPeer.fPrint = print;
    gTova2_DebugPeer.fPrint2 = print2;
    gTova2_DebugPeer.fAssertion = assertion;
}

SK3ATX_EXPORT int tovaDebugPrintfPeer(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Print(gTova2_DebugPeer.fBuffer, gTova2_DebugPeer.fPrint, format, args);
    va_end(args);
    return result;
}

// Takes char text like tovaDebugPrintfPeer, but its own buffer leaves that peer's last text
// intact.
SK3ATX_EXPORT int tovaDebugPrintfWPeer(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Print(gTova2_DebugPeer.fBuffer2, gTova2_DebugPeer.fPrint2, format, args);
    va_end(args);
    return result;
}

// The report goes on: the caller continues after the failed check.
SK3ATX_EXPORT void tovaDebugAssertFailPeer(const char* expression, const char* file, int line, void*,
                                           const char* message)
{
    // Null texts become "" because %s needs a valid string: "a.cpp", 12, "n > 0" and a null
    // message give "a.cpp(12): n > 0 -- assertion failed." and a line holding only a tab.
    snprintf(gTova2_DebugPeer.fAssertBuffer, sizeof gTova2_DebugPeer.fAssertBuffer,
             "%s(%d): %s -- assertion failed.\n\t%s\n", file ? file : "", line, expression ? expression : "",
             message ? message : "");
    if (gTova2_DebugPeer.fAssertion)
        gTova2_DebugPeer.fAssertion(gTova2_DebugPeer.fAssertBuffer);
}
