// kernelhost --choose-file: the kernel's file choosers answered as a user would.
#pragma once

#include <string>

#include "platform/loop/window.h"

namespace kernelhost {

// From now on every file chooser a kernel opens in this run is answered
// with `file`, or cancelled when it is empty. The host window's timer does
// it, which the chooser's own modal loop runs.
void AnswerFileChoosers(plat::WindowHandle hostWindow, const std::string& file);
// A host window's procedure hands its messages here first: true when the
// message was the chooser timer's.
bool TakeChooserMessage(plat::MessageId message, plat::WParam wParam);

}  // namespace kernelhost
