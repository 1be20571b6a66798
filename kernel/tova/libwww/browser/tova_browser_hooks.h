// Browser core: the procedures the browser installs in its HTTP channel
// class for the host's dialogs. Each posts a command and tells the channel to
// wait; the host's answer (TBrowser_ReplyToCommand) resumes or refuses the
// load. `user` is the browser.
#pragma once

#include "tova/libinet/http/tova_httpchannel.h"

struct TBrowser;

// -2 when the confirmation was posted, -6 when it could not be.
int32_t TBrowser_ConnectDialogProc(THTTPChannel* channel, TFixedString url, int32_t method, TPostData* post,
                                   void* user);
// 0 (no question) unless the channel sends a form's data again; then as
// the connect procedure.
int32_t TBrowser_PostDialogProc(THTTPChannel* channel, TFixedString url, int32_t method, TPostData* post,
                                void* user);
// 0 when posted, -6 when not.
int32_t TBrowser_RedirectDialogProc(THTTPChannel* channel, int32_t status, uint32_t by_flags, int32_t method,
                                    TFixedString url, TFixedString location, void* user);
// The channel's credentials question (code 7): its target and scheme, the
// challenge and realm texts copied, the URL and the proxy host (second URL)
// added to, the proxy port; the realm's kept user name and password fill the
// command when the stream pool knows them. 1 posted, 0 not.
int32_t TBrowser_PostAuthDialog(TBrowser* browser, THTTPChannel* channel, int32_t target, int32_t scheme,
                                const char* challenge, const char* realm, TFixedString url, TFixedString proxy_host,
                                int32_t proxy_port);
// The channel's hook over it: 0 when posted, -6 when not.
int32_t TBrowser_AuthDialogProc(THTTPChannel* channel, int32_t target, int32_t scheme, const char* challenge,
                                const char* realm, TFixedString url, TFixedString proxy_host, int32_t proxy_port,
                                void* user);
// The HTTP stream library's hooks. A certificate question posted makes the
// handshake wait (TOVA_E_WOULDBLOCK); one that cannot be posted refuses (0
// for the chain, -1 no client certificate).
int32_t TBrowser_ServerCertDialogProc(TSSL* connection, uint32_t verification, int32_t value, void* user);
int32_t TBrowser_ClientCertDialogProc(TSSL* connection, int32_t value, void* user);
// Posts code 23 when the state kind's bit (kind mod 32) is in the mask of
// preference 132 and answers the post's result; 1 (go on) otherwise.
int32_t TBrowser_NotifyStreamState(TBrowser* browser, int32_t state, TFixedString url);
void TBrowser_StreamStateHook(THTTPStream* stream, TFixedString url, int32_t state, void* user);
// A secure connection goes: its certificate questions are cancelled.
void TBrowser_StreamEndHook(const TSSL* connection, void* user);
// The channel goes away: its waiting dialog commands are cancelled (each
// refusing its dialog, so the channel no longer waits).
void TBrowser_ChannelCloseHook(THTTPChannel* channel, void* user);

// Adds a name to the HTTP side's public domain-name table (names under which
// anybody may register, so cookies may not be set for them): 0 (also for an
// empty name or one already there), -8 for a bad kind, -6 without memory.
int32_t TBrowser_AddDomainName(TBrowser* browser, const char* name, int32_t length, int32_t kind);
