// Content layer: releasing the strings its records own, and the check on
// the charsets URLs and fragments are given in.
#pragma once

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/string/tova_string.h"

inline void ContentRefs_Release(TFixedString* s) { FixedString_Release(s); }
inline void ContentRefs_Release(TString* s) { String_Release(s); }

// Sets a string field from bytes (nil when not `store`d); false with the field
// unchanged when memory runs out.
inline bool ContentRefs_SetText(TString* field, const char* text, int32_t length, bool store)
{
    TString made = tova_vhandle_nil;
    if (store) {
        made = String_NewSS(text, length);
        if (!made)
            return false;
    }
    ContentRefs_Release(field);
    *field = made;
    return true;
}

// A record's fragment (owned, or nil) replaces the one it had, with the
// charset it is in.
template <class Record>
void ContentRefs_SetFragment(Record* self, TString fragment, int32_t charset)
{
    ContentRefs_Release(&self->fFragment);
    self->fFragment = fragment;
    self->fFragmentCharSet = charset;
}

// One more reference, none for none.
inline TFixedString ContentRefs_Ref(TFixedString s) { return s ? FixedString_NewFS(s) : s; }

// A URL's charset is never negative, and of the universal set only UTF-8.
inline void ContentRefs_CheckURLCharSet(int32_t charset)
{
    TOVA_ASSERT(charset >= 0);
    TOVA_ASSERT(charset < 0 || CharSetInfo_GetLangSet(charset) != TOVA_I18N_LANGSET_UNIVERSAL ||
                charset == TOVA_CHARSET_UTF_8);
}
