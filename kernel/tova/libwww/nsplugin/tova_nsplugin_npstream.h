// Plug-in streams of registry instances: the page depot's plug-in
// inclusions driven through a plug-in's stream procedures, from the
// content's header to the URL notification.
#pragma once

#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

struct TPageDepot;
struct TContentRequest;

enum : uint32_t {
    TOVA_NPSTREAMINC_SOURCE = 0x1,  // the embed's own data
    TOVA_NPSTREAMINC_NOTIFY = 0x2,  // `urlnotify` is owed
    TOVA_NPSTREAMINC_ENDED_DONE = 0x4,
    TOVA_NPSTREAMINC_ENDED_NETWORK = 0x8,
    TOVA_NPSTREAMINC_ENDED_BREAK = 0x10,
};
enum : int32_t {
    TOVA_NPSTREAMINC_WAITING = 0,
    TOVA_NPSTREAMINC_OPENED = 1,
    TOVA_NPSTREAMINC_DELIVERING = 2,
    TOVA_NPSTREAMINC_COMPLETE = 3,
    TOVA_NPSTREAMINC_CLOSING = 4,
    TOVA_NPSTREAMINC_DESTROYED = 5,
    TOVA_NPSTREAMINC_ENDING = 6,
    TOVA_NPSTREAMINC_END = 7,
};
enum : uint16_t { NP_NORMAL = 1, NP_SEEK = 2, NP_ASFILE = 3, NP_ASFILEONLY = 4 };
enum : int32_t { TOVA_NPREASON_DONE = 0, TOVA_NPREASON_NETWORK = 1, TOVA_NPREASON_BREAK = 2 };

// Makes the inclusion a plug-in stream of the page embed, waiting for its
// instance; bit 0 of `flags` marks the embed's own data. False when the
// depot refuses the inclusion the kind.
tova_bool TNSPlugin_InitStream(TPageDepot* depot, tova_pix inclusion, tova_pix pageEmbed, uint32_t flags);
// Whether the inclusion is a stream of a registry instance (bound to one, or
// the own data of an embed that has one).
tova_bool TNSPlugin_IsRegistryStream(TPageDepot* depot, tova_pix stream);
// The stream feeds the instance from now on.
void TNSPlugin_BindStream(TPageDepot* depot, tova_pix stream, tova_pix instance);
// The stream's instance is freed without plug-in calls: the stream ends
// with nothing left of its delivery (NPStream, file).
void TNSPlugin_OrphanStream(TPageDepot* depot, tova_pix stream);
// One step of a registry stream: 0 to be called again soon, INT32_MAX while
// it waits or once it is done.
int32_t TNSPlugin_RegistryStreamStep(TPageDepot* depot, tova_pix stream);
tova_bool TNSPlugin_RegistryStreamFinished(TPageDepot* depot, tova_pix stream);
// The end reason (0 done, 1 network error, 2 user break) is marked and the
// owed notification delivered.
void TNSPlugin_StreamEnded(TPageDepot* depot, tova_pix stream, int32_t reason);
void TNSPlugin_StreamUserBreak(TPageDepot* depot, tova_pix stream);
void TNSPlugin_StreamNetworkError(TPageDepot* depot, tova_pix stream);
// Ends the stream from whatever state it is in: `destroystream` when it
// was opened, the notification when one is owed.
int32_t TNSPlugin_EndStream(TPageDepot* depot, tova_pix stream);
// The same for any inclusion that is a plug-in stream; nothing for others.
void TNSPlugin_EndStreamIfPlugin(TPageDepot* depot, tova_pix inclusion);
// Ends the stream; one still bound to an instance stays for the instance to
// let go of (TOVA_E_WOULDBLOCK), another is tidied (TOVA_E_OK).
// TOVA_E_INVAL when the inclusion is no plug-in stream.
int32_t TNSPlugin_CloseStream(TPageDepot* depot, tova_pix stream, int32_t mode);
// What the stream holds goes: its file, its content (kept in mode 1, where
// the depot keeps its contents for the next page) and, unless it is kept so,
// the inclusion itself. The stream must have been ended first.
void TNSPlugin_TidyStream(TPageDepot* depot, tova_pix stream, int32_t mode);
void TNSPlugin_TidyAllStreams(TPageDepot* depot, int32_t mode);
// The instance's flags that answer whether it was confirmed (granted,
// refused, dead).
uint32_t TNSPlugin_StreamInstanceAnswered(TPageDepot* depot, tova_pix instance);

// A plug-in's URL request without a target: a new stream of the instance,
// fetched through the page depot. TOVA_E_OK, TOVA_E_NOMEM, else a failure.
int32_t TNSPlugin_RequestStream(TPageDepot* depot, tova_pix instance, TContentRequest* request, tova_bool notify,
                                void* notifyData);
// The plug-in ends its stream: no more data and no notification.
NPError TNSPlugin_DestroyNPStream(NPStream* stream);
