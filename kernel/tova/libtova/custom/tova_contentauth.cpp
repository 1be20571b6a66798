// HTTP authentication credentials.
#include "tova/libtova/custom/tova_contentauth.h"

namespace {

// Which field a text setter replaces.
enum class AuthField { kChallenge, kRealm, kUser, kPassword };

TString* FieldOf(TContentAuthData* data, AuthField field)
{
    switch (field) {
    case AuthField::kChallenge: return &data->fChallenge;
    case AuthField::kRealm: return &data->fRealm;
    case AuthField::kUser: return &data->fUser;
    case AuthField::kPassword: return &data->fPassword;
    }
    return nullptr;
}

// The copy is made before the record is touched, so a failure changes nothing.
tova_bool SetText(TContentAuth record, AuthField field, const char* text, int32_t length, int32_t minimum,
                  uint32_t keep_bit, tova_bool keep)
{
    TString value = tova_vhandle_nil;
    if (text != nullptr && length >= minimum) {
        value = String_NewSS(text, length);
        if (!value)
            return tova_false;
    }
    auto* data = static_cast<TContentAuthData*>(tova_std_handle_lock(record));
    TString* slot = FieldOf(data, field);
    if (*slot)
        tova_std_vhandle_free(*slot);
    *slot = value;
    if (keep_bit != 0) {
        if (keep)
            data->fFlags |= keep_bit;
        else
            data->fFlags &= ~keep_bit;
    }
    tova_std_handle_unlock(record);
    return tova_true;
}

}  // namespace

TContentAuth ContentAuth_New(int32_t type, int32_t target)
{
    TContentAuth record = tova_std_handle_zeroalloc(sizeof(TContentAuthData));
    if (!record)
        return tova_handle_nil;
    auto* data = static_cast<TContentAuthData*>(tova_std_handle_lock(record));
    data->fType = type;
    data->fTarget = target;
    tova_std_handle_unlock(record);
    return record;
}

void TContentAuth_Delete(TContentAuth record)
{
    if (!record)
        return;
    auto* data = static_cast<TContentAuthData*>(tova_std_handle_lock(record));
    const TString strings[] = {data->fChallenge, data->fRealm, data->fUser, data->fPassword};
    for (TString string : strings)
        if (string)
            tova_std_vhandle_free(string);
    if (data->fHost)
        TFixedString_AddRefCount(data->fHost, -1);
    tova_std_handle_unlock(record);
    tova_std_handle_free(record);
}

void TContentAuth_SetFlag(TContentAuth record, uint32_t bits, tova_bool on)
{
    auto* data = static_cast<TContentAuthData*>(tova_std_handle_lock(record));
    if (on)
        data->fFlags |= bits;
    else
        data->fFlags &= ~bits;
    tova_std_handle_unlock(record);
}

tova_bool TContentAuth_SetRealm(TContentAuth record, const char* text, int32_t length)
{
    return SetText(record, AuthField::kRealm, text, length, 0, 0, tova_false);
}

tova_bool TContentAuth_SetChallenge(TContentAuth record, const char* text, int32_t length)
{
    return SetText(record, AuthField::kChallenge, text, length, 1, 0, tova_false);
}

tova_bool TContentAuth_SetUser(TContentAuth record, const char* text, int32_t length, tova_bool keep)
{
    return SetText(record, AuthField::kUser, text, length, 0, TOVA_CONTENTAUTH_KEEP_USER, keep);
}

tova_bool TContentAuth_SetPass(TContentAuth record, const char* text, int32_t length, tova_bool keep)
{
    return SetText(record, AuthField::kPassword, text, length, 0, TOVA_CONTENTAUTH_KEEP_PASS, keep);
}

void TContentAuth_SetHost(TContentAuth record, TFixedString host, int32_t port)
{
    TFixedString reference = host ? FixedString_NewFS(host) : tova_handle_nil;
    auto* data = static_cast<TContentAuthData*>(tova_std_handle_lock(record));
    TFixedString previous = data->fHost;
    data->fHost = reference;
    data->fPort = port;
    tova_std_handle_unlock(record);
    if (previous)
        TFixedString_AddRefCount(previous, -1);
}
