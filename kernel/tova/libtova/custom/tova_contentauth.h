// HTTP authentication credentials on their way from where they become known
// (a script's request, the user's answer, a 401/407 challenge) to the
// authentication cache of the HTTP streams.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"

enum : int32_t {
    TOVA_HTTP_AUTH_TYPE_BASIC = 0,
    TOVA_HTTP_AUTH_TYPE_DIGEST = 1,
    TOVA_HTTP_AUTH_TARGET_SERVER = 0,
    TOVA_HTTP_AUTH_TARGET_PROXY = 1,
};

enum : uint32_t {
    TOVA_CONTENTAUTH_COMPLETE = 1,   // filled from a challenge; may enter the cache
    TOVA_CONTENTAUTH_KEEP_USER = 2,  // the cache may keep the user name
    TOVA_CONTENTAUTH_KEEP_PASS = 4,  // the cache may keep the password
};

// The record's block. It owns its strings and one reference to the host.
struct TContentAuthData {
    uint32_t fFlags;
    int32_t fType;
    int32_t fTarget;
    TString fChallenge;  // what follows the scheme name in the challenge header
    TString fRealm;
    TString fUser;
    TString fPassword;
    TFixedString fHost;  // the proxy a proxy credential belongs to
    int32_t fPort;
};
static_assert(sizeof(TContentAuthData) == 36);

// A handle of a TContentAuthData block; every operation locks it for its access.
using TContentAuth = tova_handle;

TContentAuth ContentAuth_New(int32_t type, int32_t target);
void TContentAuth_Delete(TContentAuth record);
void TContentAuth_SetFlag(TContentAuth record, uint32_t bits, tova_bool on);
// Each answers 0 when the text cannot be copied and then changes nothing; a
// text that is not taken (nil, or shorter than the setter's minimum) clears
// the field. The realm, user and password take texts of length 0 as empty
// strings; the challenge needs at least one byte.
tova_bool TContentAuth_SetRealm(TContentAuth record, const char* text, int32_t length);
tova_bool TContentAuth_SetChallenge(TContentAuth record, const char* text, int32_t length);
tova_bool TContentAuth_SetUser(TContentAuth record, const char* text, int32_t length, tova_bool keep);
tova_bool TContentAuth_SetPass(TContentAuth record, const char* text, int32_t length, tova_bool keep);
// Takes a new reference to `host` and releases the previous one.
void TContentAuth_SetHost(TContentAuth record, TFixedString host, int32_t port);
