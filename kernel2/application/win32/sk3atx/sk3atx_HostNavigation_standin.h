// Stand-ins for what the host's navigation, key handling and contents
// capture reach of parts not built yet: the operator layer's local path and
// key input, the snippet card's and the decorated-mail template's page URLs
// and the snippet card's capture view, and the animation player's rewind and
// play. Each keeps what it is given, so that the host's choices show.
#pragma once

#include "kernel/application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;
struct CBrowserViewHolder;

// The local path the operator layer's core keeps for the page being opened.
void OperatorCore_SetLocalPath(const char* path);
const char* OperatorCore_LocalPath();  // none
// A key the host does not map goes to the operator layer's input object.
void OperatorInput_Key(int32_t key, int32_t repeat, int32_t flags);
int32_t OperatorInput_LastKey();  // -1 none
// The page URL of the loaded snippet card, of the shown decorated-mail
// template; none when there is none.
const char* HostCore_SnippetCardPageURL();
const char* HostCore_MailTemplatePageURL();
// The snippet card's capture view: made for the rectangle (a hidden view
// loaded with the card's page; an earlier one ends), the one made (none),
// and its end.
void CClipaSnipData_MakeCaptureView(const THostRect* rect);
CBrowserViewHolder* CClipaSnipData_CaptureView();
void CClipaSnipData_EndCaptureView();
// The animation player of the pane's page from its first frame, and playing.
void TBrowser_BREK2_RewindFlash(TBrowser* browser, TBrowserPane* pane);
void TBrowser_BREK2_PlayFlash(TBrowser* browser, TBrowserPane* pane);
// What the stand-ins were told, for the tests: the player's calls in order
// ('R' rewind, 'P' play), the first 7.
const char* HostNavigationStandIn_PlayerCalls();
// Sets the host core's PDF-shown word and what the snippet-card and template
// stand-ins answer, and empties what the others kept (a snippet capture view ends).
void HostNavigationStandIn_Reset(tova_bool pdf_loaded, const char* card_url, const char* template_url);

}  // namespace tova2
