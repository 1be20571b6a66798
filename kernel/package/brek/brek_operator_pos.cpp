// Operator glue: pos: links, answered with the position the simulator's
// location setting gives in place of a measured one.
#include <cstring>

#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/tova_posrequest.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

// A latitude or longitude of the setting: the handset's own form
// "+35.39.29.157" or decimal degrees "35.658", either with a sign.
bool ReadAngle(const char* text, int32_t length, TPosAngle* out)
{
    *out = TPosAngle{};
    int32_t at = 0;
    if (at < length && (text[at] == '+' || text[at] == '-'))
        out->fSouthOrWest = text[at++] == '-';
    int32_t fields[4] = {};
    int32_t digits[4] = {};
    int32_t count = 0;
    for (; at < length; ++at) {
        const char c = text[at];
        if (c == '.') {
            if (++count == 4)
                return false;
            continue;
        }
        if (c < '0' || c > '9' || digits[count] == 9)
            return false;
        fields[count] = fields[count] * 10 + (c - '0');
        ++digits[count];
    }
    for (int32_t i = 0; i <= count; ++i)
        if (digits[i] == 0)
            return false;
    if (count == 3) {
        *out = {out->fSouthOrWest, fields[0], fields[1], fields[2], fields[3]};
        return digits[3] == 3;
    }
    if (count > 1)
        return false;
    // Decimal degrees, to the thousandth of a second. The scale grows past
    // the 32-bit range with the nine digits a fraction may have.
    double fraction = 0;
    double scale = 10;
    for (int32_t i = 0; count == 1 && i < digits[1]; ++i, scale *= 10)
        fraction += (text[length - digits[1] + i] - '0') / scale;
    const int64_t thousandths = int64_t(fraction * 3600.0 * 1000.0 + 0.5);
    out->fDegrees = fields[0];
    out->fMinutes = int32_t(thousandths / 60000);
    out->fSeconds = int32_t(thousandths / 1000 % 60);
    out->fThousandths = int32_t(thousandths % 1000);
    if (out->fMinutes == 60) {
        ++out->fDegrees;
        out->fMinutes = 0;
    }
    return true;
}

// Metres with up to three decimals, either sign.
bool ReadAltitude(const char* text, int32_t length, TPosAltitude* out)
{
    *out = TPosAltitude{};
    int32_t at = 0;
    if (at < length && (text[at] == '+' || text[at] == '-'))
        out->fBelowZero = text[at++] == '-';
    const int32_t start = at;
    while (at < length && at - start < 9 && text[at] >= '0' && text[at] <= '9')
        out->fMetres = out->fMetres * 10 + (text[at++] - '0');
    if (at == start)
        return false;
    if (at < length && text[at] == '.') {
        ++at;
        for (int32_t scale = 100; at < length && scale > 0 && text[at] >= '0' && text[at] <= '9'; scale /= 10)
            out->fThousandths += (text[at++] - '0') * scale;
    }
    return at == length;
}

}  // namespace

int32_t OperatorPos_ReadLocationSetting(const char* setting, TPosRequest* out)
{
    if (!setting)
        return TOVA_E_INVAL;
    const int32_t length = int32_t(std::strlen(setting));
    TPosAngle lat{}, lon{};
    TPosAltitude alt{};
    bool haveLat = false, haveLon = false, haveAlt = false;
    const char* datum = nullptr;
    int32_t datumLength = 0;
    int32_t accuracy = 0;
    for (int32_t at = 0; at <= length;) {
        const char* piece = setting + at;
        const char* amp = static_cast<const char*>(std::memchr(piece, '&', size_t(length - at)));
        int32_t pieceLength = amp ? int32_t(amp - piece) : length - at;
        at += pieceLength + 1;
        tova_ss_trim(&piece, &pieceLength);
        const char* equals = static_cast<const char*>(std::memchr(piece, '=', size_t(pieceLength)));
        if (!equals)
            continue;
        const char* value = equals + 1;
        int32_t valueLength = pieceLength - int32_t(equals - piece) - 1;
        tova_ss_trim(&value, &valueLength);
        int32_t nameLength = int32_t(equals - piece);
        tova_ss_trim(&piece, &nameLength);
        if (tova_ss_istreq_cs(piece, nameLength, "lat"))
            haveLat = ReadAngle(value, valueLength, &lat);
        else if (tova_ss_istreq_cs(piece, nameLength, "lon"))
            haveLon = ReadAngle(value, valueLength, &lon);
        else if (tova_ss_istreq_cs(piece, nameLength, "alt"))
            haveAlt = ReadAltitude(value, valueLength, &alt);
        else if (tova_ss_istreq_cs(piece, nameLength, "geo") && valueLength > 0)
            datum = value, datumLength = valueLength;
        else if (tova_ss_istreq_cs(piece, nameLength, "x-acc") && valueLength == 1 && value[0] >= '0' &&
                 value[0] <= '3')
            accuracy = value[0] - '0';
    }
    if (!haveLat || !haveLon)
        return TOVA_E_INVAL;
    return PosRequest_SetFix(out, &lat, &lon, haveAlt ? &alt : nullptr, datum, datumLength, accuracy);
}

int32_t OperatorPos_MakeURL(const char* link, int32_t length, const char* setting, const URLSchemeInfo* registry,
                            TURLString* out_url)
{
    *out_url = tova_handle_nil;
    TPosRequest asked;
    PosRequest_Init(&asked);
    int32_t given = kPosLink_Neither;
    int32_t result = PosRequest_ParsePosURL(&asked, link, length, &given);
    // The position goes where the link says; without a place there is nowhere.
    if (result == TOVA_E_OK && !asked.fOperatorURL)
        result = TOVA_E_INVAL;
    TPosRequest measured;
    PosRequest_Init(&measured);
    TPosRequest* sent = &asked;
    if (result == TOVA_E_OK && given == kPosLink_Neither) {
        // The handset would measure its position here; the simulator takes
        // the one its location setting holds.
        result = OperatorPos_ReadLocationSetting(setting, &measured);
        sent = &measured;
    }
    if (result == TOVA_E_OK) {
        const TURLStringText target(asked.fOperatorURL);
        result = PosRequest_SetTargetURL(sent, target.Text(), target.Length());
    }
    if (result == TOVA_E_OK)
        result = PosRequest_MakeURL(sent, registry, out_url);
    PosRequest_Clear(&measured);
    PosRequest_Clear(&asked);
    return result;
}

int32_t OperatorClient_OnPosLink(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer)
{
    constexpr int32_t kText_NoPosParameter = 141;
    TContentRequest* request = &command->u.fLoad.fRequest;
    TURLString made = tova_handle_nil;
    int32_t result;
    {
        const TURLStringText link(TContentRequest_URL(request));
        result = OperatorPos_MakeURL(link.Text(), link.Length(), HostText_Get(&client->fGlue->fSettings.fGpsLocationData),
                                     &client->fBrowser->fURLSchemeInfo, &made);
    }
    if (result == TOVA_E_OK) {
        // The link's request becomes one for the operator's page, from the
        // same page and for the same window.
        TContentRequest target;
        result = TContentRequest_InitWithURL(&target, request->fClass, request->fFlag, request->fMethod,
                                             request->fReferer, made, request->fURLCharSet, request->fSrcContent);
        TFixedString_Delete(made);
        if (result == TOVA_E_OK) {
            target.fRequester = request->fRequester;
            TContentRequest_Tidy(request);
            TContentRequest_Move(request, &target);
        }
    }
    if (result != TOVA_E_OK) {
        tovaDebugPrintfPeer("operator link: pos: link not answered (%d)\n", int(result));
        if (result == TOVA_E_INVAL)
            (void)CBrowserWnd_NotifyShowMessageBox(UIText_Get(kText_NoPosParameter, GetGlueLanguage()), "", 1);
    }
    answer->fAnswer = result == TOVA_E_OK ? 1 : 0;
    return CBrowserClient_BaseReply(client, command, answer);
}
