// kernelhost's stand-in for the user at the handset: logins answered, keys released.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/bstr.h"
#include "platform/loop/window.h"

namespace kernelhost {

// A command-line text (UTF-8) as the kernel's wide texts: through its code
// page, as the control converts them; a text that does not convert goes as
// it is.
std::u16string Wide(std::string_view utf8);

// From now on every login the kernel asks for is answered with OK and the
// user and password of `login`, "USER:PASSWORD" (the user ends at the first
// colon, which it must hold); empty keeps the answer of an empty dialog, OK
// with empty fields.
void AnswerLogins(const std::string& login);
// Writes the login's two texts into the kernel's answer slots (either may be
// nil) and prints "login USER"; without a login it leaves them empty.
void AnswerLogin(plat::BSTR* user, plat::BSTR* password);

// The key-up a user's release of handset key `code` gives the kernel window
// under `browserParent` (the window the browser was started in), after the
// key-down its SendButtonAction sent; nothing for a code that sends no key.
void ReleaseHandsetKey(plat::WindowHandle browserParent, int32_t code);

}  // namespace kernelhost
