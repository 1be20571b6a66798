// Second-line host layer: the operator client's link commands: an operator
// anchor activated (user command 102) and a link followed (command 31).
#include "hostop_Links.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/browser/tova_browser_api.h"

namespace tova2 {

namespace {

// Handles a link the user follows, in two ways that share the link classifier, the mail and phone
// notice and OperatorLinkCommand_Reply. For an operator anchor the handler fills the command's
// answer fields, and the reply tells the core whether to follow; for command 31 the host opens the
// URL itself and no follow decision is set here. The answer fields must be filled before the
// reply, because it hands out pointers into the command. The value 0 matters beyond this enum: the
// launch, stream and movie calls return 0, and that is sent as the answer.
enum : int32_t { kAnswer_DoNotFollow = 0, kAnswer_Follow = 1 };
constexpr int32_t kIndicator_NotSecure = 1;

int32_t Length(const char* text) { return text ? tova_strlen(text) : 0; }

// No size is passed, so `out` must have room for kAnswerText_Capacity bytes. A null text leaves an
// empty string; a long one is cut to kAnswerText_Capacity - 1 bytes and the NUL.
void CopyText(char* out, const char* text)
{
    int32_t n = Length(text);
    if (n >= kAnswerText_Capacity)
        n = kAnswerText_Capacity - 1;
    tova_mem_copy(out, text, n);
    out[n] = 0;
}

void Answer(TOperatorLinkCommand* command, int32_t answer)
{
    command->fAnswer = answer;
    OperatorLinkCommand_Reply(command);
}

// Step 6 of an operator anchor: follow, with the terminal identification
// when the anchor asks for it and the user agrees; a cancelled question
// stops the link.
void AnswerFollow(TOperatorLinkCommand* command, const char* target)
{
    // The target is null when the kind has none or it was not a web URL; the answer URL is then
    // empty.
    CopyText(command->fAnswerURL, target);
    command->fAnswerTexts[0][0] = 0;
    // The attribute is tested first, so an anchor without "ruv" brings up no question. A plain no
    // still returns nonzero, and the link is followed with an empty identification.
    if (OperatorAnchor_Attribute(command->fAnchor, "ruv") &&
        !OperatorClient_ConfirmSendTerminalInfo(command->fAnswerTexts[0], kAnswerText_Capacity)) {
        Answer(command, kAnswer_DoNotFollow);
        return;
    }
    Answer(command, kAnswer_Follow);
}

}  // namespace

int32_t OperatorClient_CheckScheme(const TOperatorLinkCommand* command)
{
    OperatorClient_UpdateSecurity(command, command->fURL, command->fURLLength);
    if (OperatorClient_TelMailType(command->fURL, command->fURLLength) >= 0)
        (void)OperatorClient_NotifyTelMail(command->fURL, command->fURLLength, command->fValue);
    return 1;
}

tova_bool OperatorClient_CheckOperatorLink(int32_t kind, const TOperatorLinkCommand* command, const char** out_url)
{
    *out_url = nullptr;
    // A refused target leaves `*out_url` null, which OperatorClient_OnOperatorAnchor can hand
    // straight to AnswerFollow. The security update is made only for a target that passed the web
    // test.
    const char* target = OperatorPackage_AnchorTarget(command, kind);
    if (!target || !OperatorClient_IsWebURL(target, tova_strlen(target)))
        return tova_false;
    OperatorClient_UpdateSecurity(command, target, tova_strlen(target));
    *out_url = target;
    return tova_true;
}

void OperatorClient_OnOperatorAnchor(TOperatorLinkCommand* command)
{
    KernelHostCore_RecordPageURL(command->fURL, command->fURLLength);
    TBrowser_WindowAbort(command->fBrowser, command->fWindow);
    // Here the anchor's two texts go back as the answer texts, and the link's kind is not looked
    // at.
    if (command->fHandling == 0) {
        CopyText(command->fAnswerTexts[0], command->fAnchorTexts[0]);
        CopyText(command->fAnswerTexts[1], command->fAnchorTexts[1]);
        Answer(command, kAnswer_Follow);
        return;
    }
    // The request is on its way: the core answers it itself.
    intptr_t requested[2] = {};
    if (TBrowser_IsURLAlreadyRequestedX(command->fBrowser, 1, command->fPane, command->fURL, requested))
        return;
    const char* target = nullptr;
    int32_t kind = OperatorPackage_ClassifyLink(command, 0);
    // A reset link is settled before the switch. With a body it stops here; without one the link
    // is classified again with the reset bit masked out, so an anchor that also has the mail bit,
    // for example, goes on to the mail case.
    if (kind == kLinkKind_Reset) {
        tova_bool body = tova_false;
        OperatorClient_NotifyResetLink(command->fAnchor, &body);
        if (body) {
            Answer(command, kAnswer_DoNotFollow);
            return;
        }
        kind = OperatorPackage_ClassifyLink(command, kLinkKind_Reset);
    }
    switch (kind) {
    case kLinkKind_Sta:
    case kLinkKind_Jam:
    case kLinkKind_Let:
        // When the target is not a web URL nothing is launched: the case breaks out and the link
        // is followed with an empty answer URL.
        if (OperatorClient_CheckOperatorLink(kind, command, &target)) {
            Answer(command, OperatorClient_LaunchApplication(command->fAnchor));
            return;
        }
        break;
    case kLinkKind_Video:
        if (OperatorClient_CheckOperatorLink(kind, command, &target)) {
            Answer(command, OperatorClient_NotifyStream(command->fAnchor));
            return;
        }
        break;
    case kLinkKind_Movie:
        if (OperatorClient_CheckOperatorLink(kind, command, &target)) {
            Answer(command, OperatorClient_NotifyMovie(command->fAnchor));
            return;
        }
        break;
    case kLinkKind_Mail:
    case kLinkKind_Tel:
        // The mail composer or dialler has it: the core gets no answer.
        (void)OperatorClient_NotifyTelMail(command->fURL, command->fURLLength, command->fValue);
        return;
    // The result of the check is not needed: a refused target stays null, and the link is followed
    // either way.
    case kLinkKind_Animation:
    case kLinkKind_PDFExtension:
        (void)OperatorClient_CheckOperatorLink(kind, command, &target);
        break;
    default:
        OperatorClient_UpdateSecurity(command, command->fURL, command->fURLLength);
        if (command->fOpensPane)
            KernelHostCore_NotifyNewPane();
        break;
    }
    AnswerFollow(command, target);
}

void OperatorClient_OnLinkActivated(TOperatorLinkCommand* command)
{
    const char* url = command->fURL;
    const int32_t length = url ? command->fURLLength : 0;
    // This comes first, so a link from the mail box opens without any look at its scheme, kind or
    // "ruv" attribute. A snippet card shown at the same time turns this path off.
    if (KernelHostCore_MailBoxShown() && !KernelHostCore_SnippetCardShown()) {
        KernelHostCore_CloseMailBox();
        KernelHostWnd_OpenURL(url, length, nullptr);
        OperatorLinkCommand_Reply(command);
        return;
    }
    if (!url || !tova_ss_iprefix_cs(url, length, "https:"))
        KernelHostWnd_SetSecurityIndicator(kIndicator_NotSecure);
    if (OperatorClient_TelMailType(url, length) >= 0) {
        (void)OperatorClient_NotifyTelMail(url, length, command->fValue);
        OperatorLinkCommand_Reply(command);
        return;
    }
    const int32_t kind = OperatorPackage_ClassifyLink(command, 0);
    // Read once, before the card may be closed: asked again after KernelHostCore_CloseSnippetCard,
    // the query would answer false and the identification question, which a card suppresses, would
    // come up.
    const bool card = KernelHostCore_SnippetCardShown();
    // The three object kinds, and links that a shown card handles itself, open nothing and leave
    // the card as it is, yet still reach the reply at the end.
    if (kind != kLinkKind_Animation && kind != kLinkKind_Video && kind != kLinkKind_Movie &&
        !(card && (command->fFragmentJump || SnippetCard_HandlesLink(url, length)))) {
        if (card)
            KernelHostCore_CloseSnippetCard();
        char info[kAnswerText_Capacity] = {};
        // Only a cancelled question keeps the URL from opening. When nothing was asked, or the
        // answer was no, `info` is an empty string and the URL opens with that.
        if (!(OperatorAnchor_Attribute(command->fAnchor, "ruv") && !card &&
              !OperatorClient_ConfirmSendTerminalInfo(info, kAnswerText_Capacity)))
            KernelHostWnd_OpenURL(url, length, info);
    }
    OperatorLinkCommand_Reply(command);
}

void CKernelHostCore_OnOpenURL(TOperatorLinkCommand* command)
{
    if (!KernelHostCore_MailBoxShown())
        return;
    KernelHostCore_CloseMailBox();
    KernelHostWnd_OpenURL(command->fURL, command->fURL ? command->fURLLength : 0, nullptr);
    OperatorLinkCommand_Reply(command);
}

}  // namespace tova2
