// Host layer: the simple platform peers and the two host services beside them.
//
// The peers themselves (tova*Peer) are declared for the core in
// tova/libtova/tova_base.h and tova/libtova/tank/tova_memory.h; this header
// adds what only the host layer uses.
#pragma once

#include "common/kernel_abi.h"
#include "platform/sys/time.h"
#include "tova/libtova/tova_base.h"

// Debug procedures: each takes one NUL-terminated text. Any may be nil.
using TTovaDebugTextProc = void (*)(const char* text);
SK3ATX_EXPORT void tovaDebugLogDebugProc(TTovaDebugTextProc print, TTovaDebugTextProc print2,
                                         TTovaDebugTextProc assertion);

// Kernel path to the platform form: one leading "/" dropped, "/" becomes "\",
// "|" becomes ":", Shift_JIS pairs copied whole. False when the result would
// not fit `capacity` bytes with its NUL.
bool FilePeer_NativePath(const char* path, char* out, int32_t capacity);
// True when `lead` opens a Shift_JIS pair that `trail` completes.
bool FilePeer_IsDoubleBytePair(uint8_t lead, uint8_t trail);

// The file-failure watch of the browser glue: while it is on, an open that
// fails sets the failure flag, which the glue reads and clears.
void FilePeer_SetFailureWatch(bool on);
bool FilePeer_FailureSeen();
void FilePeer_ClearFailure();

// A host's simulated clock for the date peer: while a source is set and
// answers true, the peer gives its time instead of the desktop's.
using PeerDateSource = bool (*)(plat::LocalTime* out);
void PeerTime_SetDateSource(PeerDateSource source);

// Takes at most one pending message of the calling thread and dispatches it;
// true when there was one.
bool PumpOneMessage();

// The kernel background thread: sleeps in rounds of 1000 ms until stopped.
// Stop returns once the thread has ended (at once when none was started).
void BackgroundThread_Start();
void BackgroundThread_Stop();
bool BackgroundThread_Running();
