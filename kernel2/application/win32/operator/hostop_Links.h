// Second-line host layer: the links of the operator's pages that the handset
// hands to another application (mail, phone, video call, application launch,
// infrared exchange, video and character video-call objects). The simulator
// runs none of them: each is described in a labelled text that goes to the
// main program as an anchor event, and the terminal identification that
// "ruv" links send is asked for first.
//
// Text builders write into `out` (ended by NUL within `capacity`) and answer
// the text's length, or -1 when it does not fit or the link is not theirs.
#pragma once

#include "hostop_Neighbours.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

// Anchor event types (slot 25).
enum : int32_t {
    kAnchorEvent_Mail = 0,
    kAnchorEvent_Tel = 1,
    kAnchorEvent_TelAV = 2,
    kAnchorEvent_LaunchJam = 4,
    kAnchorEvent_LaunchSta = 5,
    kAnchorEvent_LaunchLet = 6,
    kAnchorEvent_Reset = 7,
    kAnchorEvent_Stream = 9,
    kAnchorEvent_Movie = 11,
};

// Room for the longest anchor text: a mail body of 30000 bytes and its labels.
inline constexpr int32_t kAnchorText_Capacity = 32768;

// True when the URL begins, ignoring case, with "https://", "http://" or "file://".
tova_bool OperatorClient_IsWebURL(const char* url, int32_t length);

// The event type of a "mailto:", "tel-av:" or "tel:" URL (ignoring case); -1 for others.
int32_t OperatorClient_TelMailType(const char* url, int32_t length);
// The mail composer's text: at most five well-formed "to" addresses and five
// cc or bcc ones, each cut to 50 bytes, the earliest subject (90 bytes) and
// body (30000 bytes). Without a "to" address only subject and body go.
int32_t OperatorClient_MailText(const char* url, int32_t length, char* out, int32_t capacity);
// The oldest handsets' mail links (off: the master's): the kernel escapes
// the link's full address and the composer reads it field by field.
void OperatorClient_UseOldestMailLinks(tova_bool on);
// The oldest handsets' composer text of an escaped "mailto:" address: the
// recipients of all three kinds together up to five, each without a byte an
// address may not hold and cut to 50 bytes ("to" ones after the label, then
// cc and bcc ones, all only when a "to" one was taken), the first subject
// (90 bytes) and the first body (30000 bytes). -1 when it does not fit.
int32_t OperatorClient_MailLinkText(TString escaped, char* out, int32_t capacity);
// The dialler's text: the number after the scheme, up to a '?' when `value` is 1.
int32_t OperatorClient_TelText(const char* url, int32_t length, int32_t value, char* out, int32_t capacity);
// Builds the mail or phone text of the URL and sends it; false when the URL
// is neither or its text cannot be made.
tova_bool OperatorClient_NotifyTelMail(const char* url, int32_t length, int32_t value);

// The application launch text of the anchor (its nxjam, else nxlet, else
// nxsta object with data); its type, 0 when the anchor names no such object.
int32_t OperatorClient_LaunchText(const TOperatorAnchor* anchor, char* out, int32_t capacity);
// Sends the launch text; 0 when the anchor names no launch object.
int32_t OperatorClient_NotifyLaunch(const TOperatorAnchor* anchor);
// Sends the launch notice for each of nxsta, nxjam and nxlet whose object has
// data, stopping after one whose object has parameters. The command's answer
// is always 0: the link is not followed.
int32_t OperatorClient_LaunchApplication(const TOperatorAnchor* anchor);

// The infrared exchange text of the nxrst object; `*out_body` says whether it
// has a "body" parameter. The event is sent only with a body.
int32_t OperatorClient_ResetLinkText(const TOperatorAnchor* anchor, char* out, int32_t capacity, tova_bool* out_body);
void OperatorClient_NotifyResetLink(const TOperatorAnchor* anchor, tova_bool* out_body);
// The video object text of the object behind "href", and the character
// video-call object's; both send their event and answer 0 for the command.
int32_t OperatorClient_StreamText(const TOperatorAnchor* anchor, char* out, int32_t capacity);
int32_t OperatorClient_MovieText(const TOperatorAnchor* anchor, char* out, int32_t capacity);
int32_t OperatorClient_NotifyStream(const TOperatorAnchor* anchor);
int32_t OperatorClient_NotifyMovie(const TOperatorAnchor* anchor);

// The terminal identification of the configured user agent: the main text,
// or with an item the main text without its last character, ";", the item
// and ")", cut to 127 characters when longer than 125.
int32_t OperatorClient_TerminalInfoText(const char* main, const char* item, char* out, int32_t capacity);
// Asks whether the identification goes with the request: 0 when cancelled;
// 1 otherwise, with the text in `out` on yes and "" on no.
int32_t OperatorClient_ConfirmSendTerminalInfo(char* out, int32_t capacity);

// ---- The client's commands -------------------------------------------------------------------

// The location check's scheme step: the security update, then a mail or
// phone URL is reported. 1.
int32_t OperatorClient_CheckScheme(const TOperatorLinkCommand* command);
// The operator anchor's target for a kind: true, with the target in
// `*out_url`, only for a web URL (after the security update for it).
tova_bool OperatorClient_CheckOperatorLink(int32_t kind, const TOperatorLinkCommand* command, const char** out_url);
// User command 102: an operator anchor activated.
void OperatorClient_OnOperatorAnchor(TOperatorLinkCommand* command);
// Command 31: a link followed.
void OperatorClient_OnLinkActivated(TOperatorLinkCommand* command);
// Command 31 of the first BREK05 handsets: only a link of the open mail box
// is the host's (the box closes, the URL opens, the command is answered);
// any other is left to the browser, unanswered. No scheme is looked at.
void CKernelHostCore_OnOpenURL(TOperatorLinkCommand* command);

}  // namespace tova2
