// Operator glue: the timed message it shows over the active browser window.
#pragma once

#include "tova/libtova/tova_base.h"

struct CBrowserGlue;
struct CTimedMessageDlg;

// Creates the dialog once (owned by the thread's main window) and shows the
// text over the active browser window's frame for `timeMs` (0: until hidden).
void OperatorGlue_ShowTimedMessage(CBrowserGlue* glue, const char* text, int32_t timeMs);
// Hides and destroys the dialog (nothing when none was made).
void OperatorGlue_HideTimedMessage(CBrowserGlue* glue);
// The dialog while it exists, none otherwise.
CTimedMessageDlg* OperatorGlue_TimedMessage();
