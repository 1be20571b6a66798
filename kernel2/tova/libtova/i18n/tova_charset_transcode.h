// Transcoding whole texts between the 37 sets, and the custom converter set
// it crosses language sets through (UCS-2 as pivot, Shift_JIS by code page 932).
#pragma once

#include "tova/libtova/i18n/tova_i18n.h"

namespace tova2 {

enum : int32_t {
    TOVA_I18N_E_NOROUTE = -1,
    TOVA_I18N_E_NOMEM = -6,
};

// Bytes written (or needed, nil buffer); the consumed length goes back into *io_length.
int32_t CharSet_TranscodeSS(char* buffer, const char* data, int32_t* io_length, int32_t target, int32_t source);
// The engine: bytes written or needed, or TOVA_I18N_E_NOMEM, TOVA_I18N_E_NOROUTE.
int32_t tovaI18NConvertCustom(char* buffer, const char* data, int32_t length, int32_t target, int32_t source,
                              int32_t* out_consumed);

int32_t tovaUCSGetPreferredEncodingCustom();
int32_t tovaUCSSupportedEncodingCustom(int32_t* io_source, int32_t* io_target);
int32_t tovaUCSConvToUCSCustom(const char* data, int32_t length, int32_t source, char* buffer, int32_t target,
                               int32_t* out_consumed);
int32_t tovaUCSConvFromUCSCustom(const char* data, int32_t length, int32_t source, char* buffer, int32_t target,
                                 int32_t* out_consumed);

// The Shift_JIS and EUC-JP entries of the custom converter set.
void SJIS_CharToUCS2(const TI18NChar* in, TI18NChar* out);
void UCS2_CharToSJIS(const TI18NChar* in, TI18NChar* out);
void EUC_CharToUCS2(const TI18NChar* in, TI18NChar* out);
void UCS2_CharToEUC(const TI18NChar* in, TI18NChar* out);

}  // namespace tova2
