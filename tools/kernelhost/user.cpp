// kernelhost's stand-in for the user at the handset: logins answered, keys released.
#include "user.h"

#include <cstdio>

#include "common/handset_keys.h"
#include "platform/com/ansi.h"
#include "platform/loop/loop.h"
#include "platform/loop/messages.h"
#include "platform/sys/codepage.h"

namespace kernelhost {

namespace {

struct Login {
    bool given = false;
    std::string user, password;
};
Login gLogin;

}  // namespace

std::u16string Wide(std::string_view utf8)
{
    if (auto ansi = plat::Utf8ToAnsi(utf8))
        return plat::AnsiToWide(*ansi);
    return plat::AnsiToWide(utf8);
}

void AnswerLogins(const std::string& login)
{
    gLogin = {};
    if (login.empty())
        return;
    // The command line holds a colon; the user ends at its first.
    const size_t colon = login.find(':');
    gLogin.given = true;
    gLogin.user = login.substr(0, colon);
    gLogin.password = login.substr(colon + 1);
}

void AnswerLogin(plat::BSTR* user, plat::BSTR* password)
{
    if (!gLogin.given)
        return;
    if (user)
        *user = plat::BstrAlloc(Wide(gLogin.user));
    if (password)
        *password = plat::BstrAlloc(Wide(gLogin.password));
    std::printf("login %s\n", gLogin.user.c_str());
    std::fflush(stdout);
}

void ReleaseHandsetKey(plat::WindowHandle browserParent, int32_t code)
{
    const THandsetKey* key = HandsetKeyOf(code);
    const auto children = plat::WindowChildren(browserParent);
    if (!key || children.empty())
        return;
    (void)plat::MessageSend(children.front(), plat::msg::KeyUp, key->fVirtualKey, 0);
}

}  // namespace kernelhost
