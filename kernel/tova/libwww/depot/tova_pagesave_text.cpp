// Saved-page archive: the first item's URL and text as the operator package reads them.
#include <algorithm>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_guess.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_pagesave_archive.h"

namespace {

constexpr int32_t kGuessBytes = 4096;
// A preferred set outside the table guesses as a Western page would.
constexpr int32_t kDefaultPreferred = TOVA_CHARSET_ISO_8859_1;

const TBrowserPageSaveItem* FirstItem(const TBrowserPageSaveInfo* info)
{
    // The count is tested as well as the array, so callers can read item 0 after one nil test.
    return info && info->fItems > 0 && info->fItem ? &info->fItem[0] : nullptr;
}

// The usable body length is the smaller of the recorded length and the bytes held: 5000 recorded
// with 3000 held gives 3000. A recorded -1, as in a reset item, gives all the held bytes.
int32_t BodyLength(const TBrowserPageSaveItem& item)
{
    if (!item.fContent)
        return 0;
    const int32_t held = tova_std_vhandle_size(item.fContent);
    return item.fContentLength >= 0 && item.fContentLength < held ? item.fContentLength : held;
}

}  // namespace

TString TBrowserPageSaveInfo_FirstURLString(const TBrowserPageSaveInfo* info)
{
    const TBrowserPageSaveItem* item = FirstItem(info);
    // An item without a URL also answers nil, just as an empty archive does.
    if (!item || !item->fURL)
        return tova_vhandle_nil;
    TURLStringText url(item->fURL);
    return String_NewSS(url.Text(), url.Length());
}

int32_t TBrowserPageSaveInfo_GuessCharSet(const TBrowserPageSaveInfo* info, int32_t item, int32_t preferred)
{
    if (!info || item < 0 || item >= info->fItems || !info->fItem)
        return TOVA_CHARSET_GUESS_NONE;
    const TBrowserPageSaveItem& saved = info->fItem[item];
    const int32_t length = std::min(BodyLength(saved), kGuessBytes);
    if (length <= 0)
        return TOVA_CHARSET_GUESS_NONE;
    // Done before the language set lookup, so that only a set inside the table reaches it.
    if (preferred < 0 || preferred >= TOVA_CHARSET_COUNT)
        preferred = kDefaultPreferred;
    TovaLocked<const char, tova_vhandle> body(saved.fContent);
    int32_t first = 0, second = 0;
    const int32_t own = CharSet_Guess(CharSetInfo_GetLangSet(preferred), body.get(), length, tova_true, &first);
    const int32_t any = CharSet_Guess(TOVA_I18N_LANGSET_UNIVERSAL, body.get(), length, tova_true, &second);
    // The universal guess wins only when strictly surer: scores of 60 and 60 keep the preferred
    // language's answer, 60 and 61 do not. If the first guess failed, the scores are not compared.
    if (own < 0 || (any >= 0 && second > first))
        return any < 0 ? TOVA_CHARSET_GUESS_NONE : any;
    return own;
}

TString TBrowserPageSaveInfo_FirstContentText(const TBrowserPageSaveInfo* info, int32_t charset)
{
    const TBrowserPageSaveItem* item = FirstItem(info);
    if (!item)
        return tova_vhandle_nil;
    // Without a MIME table the type goes unchecked and any body is taken.
    if (info->fProcs && info->fProcs->fMIME &&
        !MIMEInfo_IDTestFlags(info->fProcs->fMIME, item->fType, TOVA_MIMEFLAG_TEXT))
        return tova_vhandle_nil;
    const int32_t length = BodyLength(*item);
    // The wanted charset also serves as the preferred set for guessing.
    const int32_t guessed = charset == -1 ? TOVA_CHARSET_GUESS_NONE
                                          : TBrowserPageSaveInfo_GuessCharSet(info, 0, charset);
    TovaLocked<const char, tova_vhandle> body(item->fContent);
    const char* bytes = length > 0 ? body.get() : "";
    // An empty body always ends here, since its guess is none, and yields an empty string.
    if (guessed < 0)
        return String_NewSS(bytes, length);
    TString text = String_NewSS(nullptr, 0);
    if (!text)
        return tova_vhandle_nil;
    TStringCookie cookie{};
    TStringCookie_Open(text, &cookie);
    // Converts the whole body, though the guess saw at most 4096 bytes of it.
    const bool converted =
        TStringCookie_AppendConvertedSS(text, &cookie, bytes, length, charset, guessed, nullptr);
    (void)TStringCookie_Close(text, &cookie);
    if (!converted) {
        // A failed conversion may leave partial text, which is still owned here.
        tova_std_vhandle_free(text);
        return tova_vhandle_nil;
    }
    return text;
}
