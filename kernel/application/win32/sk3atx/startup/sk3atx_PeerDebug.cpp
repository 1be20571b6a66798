// Host layer: debug output and assertion reports of the core.
#include <cstdarg>
#include <cstdio>

#include "application/win32/sk3atx/startup/sk3atx_Peer.h"

namespace {

constexpr int kDebugBufferBytes = 32768;

struct TDebugPeerState {
    TTovaDebugTextProc fPrint;
    TTovaDebugTextProc fPrint2;
    TTovaDebugTextProc fAssertion;
    char fBuffer[kDebugBufferBytes];
    char fBuffer2[kDebugBufferBytes];
    char fAssertBuffer[kDebugBufferBytes];
};
TDebugPeerState gTova_DebugPeer;

// vsnprintf never writes past the buffer: a longer text is cut to 32,767 bytes.
void Print(char (&buffer)[kDebugBufferBytes], TTovaDebugTextProc print, const char* format, va_list args)
{
    vsnprintf(buffer, sizeof buffer, format, args);
    if (print)
        print(buffer);
}

}  // namespace

SK3ATX_EXPORT void tovaDebugLogDebugProc(TTovaDebugTextProc print, TTovaDebugTextProc print2,
                                         TTovaDebugTextProc assertion)
{
    gTova_DebugPeer.fPrint = print;
    gTova_DebugPeer.fPrint2 = print2;
    gTova_DebugPeer.fAssertion = assertion;
}

// Both lines' print procedures take one text and answer nothing, so there is
// no result to pass on: the answer is always 0.
SK3ATX_EXPORT int tovaDebugPrintfPeer(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Print(gTova_DebugPeer.fBuffer, gTova_DebugPeer.fPrint, format, args);
    va_end(args);
    return 0;
}

SK3ATX_EXPORT int tovaDebugPrintfWPeer(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Print(gTova_DebugPeer.fBuffer2, gTova_DebugPeer.fPrint2, format, args);
    va_end(args);
    return 0;
}

SK3ATX_EXPORT void tovaDebugAssertFailPeer(const char* expression, const char* file, int line, void*,
                                           const char* message)
{
    snprintf(gTova_DebugPeer.fAssertBuffer, sizeof gTova_DebugPeer.fAssertBuffer,
             "%s(%d): %s -- assertion failed.\n\t%s\n", file ? file : "", line, expression ? expression : "",
             message ? message : "");
    if (gTova_DebugPeer.fAssertion)
        gTova_DebugPeer.fAssertion(gTova_DebugPeer.fAssertBuffer);
}
