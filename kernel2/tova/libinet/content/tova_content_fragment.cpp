// Fragments of contents (see tova_content_fragment.h).
#include "tova/libinet/content/tova_content_fragment.h"

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2 {

// Keeps a fragment as escaped text in a string handle and turns it back into plain text or into a
// whole URL. Storing frees the held handle first, so a failed store leaves nil rather than the old
// fragment. The URL builder decodes through the unescape routine and joins the result to the URL.
// The caller owns the strings that the last two return.
tova_bool ContentFragment_Store(TString* io_fragment, const char* bytes, int32_t length, int32_t charset)
{
    TOVA_ASSERT(charset == TOVA_CHARSET_UTF_8 || CharSetInfo_GetLangSet(charset) != TOVA_I18N_LANGSET_UNIVERSAL);
    if (*io_fragment)
        tova_std_vhandle_free(*io_fragment);
    *io_fragment = tova_vhandle_nil;
    if (length <= 0)
        return tova_true;
    // The call with a null buffer only measures, so the second call with the same arguments writes
    // into a block large enough for it.
    int32_t bound = tova_url_format_escape_ss(nullptr, bytes, length, charset);
    auto* escaped = static_cast<char*>(tova_std_memory_alloc(bound + 1));
    if (!escaped)
        return tova_false;
    int32_t escaped_length = tova_url_format_escape_ss(escaped, bytes, length, charset);
    *io_fragment = String_NewSS(escaped, escaped_length);
    tova_std_memory_free(escaped);
    return *io_fragment != tova_vhandle_nil;
}

TString ContentFragment_Unescaped(TString fragment)
{
    if (!fragment)
        return tova_vhandle_nil;
    int32_t length = TString_Length(fragment);
    // Unescaping never lengthens text: "%41" is three bytes in and one out, so the source length
    // bounds the buffer.
    auto* buffer = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!buffer)
        return tova_vhandle_nil;
    int32_t decoded =
        tova_url_format_unescape_ss(buffer, static_cast<const char*>(tova_std_vhandle_lock(fragment)), length);
    tova_std_vhandle_unlock(fragment);
    TString result = String_NewSS(buffer, decoded);
    tova_std_memory_free(buffer);
    return result;
}

TURLString ContentFragment_MakeURL(TURLString url, TString fragment)
{
    if (!fragment)
        return url ? FixedString_NewFS(url) : tova_handle_nil;
    TString decoded = ContentFragment_Unescaped(fragment);
    if (!decoded)
        return tova_handle_nil;
    TString whole = String_NewSS(nullptr, 0);
    tova_bool ok = whole != tova_vhandle_nil;
    if (ok) {
        TStringEditor editor;
        TStringEditor_Open(whole, &editor);
        // The URL goes in first and the fragment follows it; a nil URL is skipped, which leaves
        // the fragment alone.
        ok = (!url || TStringEditor_InsertFS(whole, &editor, url)) && TStringEditor_InsertTS(whole, &editor, decoded);
        TStringEditor_Close(whole, &editor);
    }
    TURLString result = ok ? FixedString_NewTS(whole) : tova_handle_nil;
    if (whole)
        tova_std_vhandle_free(whole);
    tova_std_vhandle_free(decoded);
    return result;
}

}  // namespace tova2
