// Kernel exports of the builds that carry their own character-set hooks (the
// BREK05-1st and oldest builds): the custom guess, the conversion hooks and
// the pictogram hooks, under the hooks' names. No host supplies or calls
// them; the control imports none.
#pragma once

#include "common/kernel_abi.h"
#include "common/kernel_generation.h"
#include "package/brek2/package/tova_custom_i18nguess_brek.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"

// The asm labels keep the exports apart from the engine's functions of the
// same names.
SK3ATX_EXPORT int32_t KernelExport_tovaI18NGuessCustom(int32_t kind, const char* text, int32_t length, tova_bool weak,
                                                       int32_t* out_confidence) __asm__("tovaI18NGuessCustom");
int32_t KernelExport_tovaI18NGuessCustom(int32_t kind, const char* text, int32_t length, tova_bool weak,
                                         int32_t* out_confidence)
{
    // The build's weights hold for a host that asks before the kernel starts.
    tova2::TJapaneseGuess_WeighCommaStop(gKernel_Generation.fGuessCommaStop ? tova_true : tova_false);
    return tova2::tovaI18NGuessCustom(kind, text, length, weak, out_confidence);
}

SK3ATX_EXPORT int32_t KernelExport_tovaI18NConvertCustom(char* buffer, const char* data, int32_t length,
                                                         int32_t target, int32_t source, int32_t* out_consumed)
    __asm__("tovaI18NConvertCustom");
int32_t KernelExport_tovaI18NConvertCustom(char* buffer, const char* data, int32_t length, int32_t target,
                                           int32_t source, int32_t* out_consumed)
{
    return tova2::tovaI18NConvertCustom(buffer, data, length, target, source, out_consumed);
}

SK3ATX_EXPORT int32_t KernelExport_tovaUCSGetPreferredEncodingCustom() __asm__("tovaUCSGetPreferredEncodingCustom");
int32_t KernelExport_tovaUCSGetPreferredEncodingCustom() { return tova2::tovaUCSGetPreferredEncodingCustom(); }

SK3ATX_EXPORT int32_t KernelExport_tovaUCSSupportedEncodingCustom(int32_t* io_source, int32_t* io_target)
    __asm__("tovaUCSSupportedEncodingCustom");
int32_t KernelExport_tovaUCSSupportedEncodingCustom(int32_t* io_source, int32_t* io_target)
{
    return tova2::tovaUCSSupportedEncodingCustom(io_source, io_target);
}

SK3ATX_EXPORT int32_t KernelExport_tovaUCSConvToUCSCustom(const char* data, int32_t length, int32_t source,
                                                          char* buffer, int32_t target, int32_t* out_consumed)
    __asm__("tovaUCSConvToUCSCustom");
int32_t KernelExport_tovaUCSConvToUCSCustom(const char* data, int32_t length, int32_t source, char* buffer,
                                            int32_t target, int32_t* out_consumed)
{
    return tova2::tovaUCSConvToUCSCustom(data, length, source, buffer, target, out_consumed);
}

SK3ATX_EXPORT int32_t KernelExport_tovaUCSConvFromUCSCustom(const char* data, int32_t length, int32_t source,
                                                            char* buffer, int32_t target, int32_t* out_consumed)
    __asm__("tovaUCSConvFromUCSCustom");
int32_t KernelExport_tovaUCSConvFromUCSCustom(const char* data, int32_t length, int32_t source, char* buffer,
                                              int32_t target, int32_t* out_consumed)
{
    return tova2::tovaUCSConvFromUCSCustom(data, length, source, buffer, target, out_consumed);
}

// Pictogram codes between the private-use area and the handsets' Shift_JIS
// user-defined area; encoding id 1 (Shift_JIS) only.
SK3ATX_EXPORT int32_t KernelExport_tovaUCSPUAConvCharFromPUACustom(int32_t code, uint8_t* out, int32_t encoding)
    __asm__("tovaUCSPUAConvCharFromPUACustom");
int32_t KernelExport_tovaUCSPUAConvCharFromPUACustom(int32_t code, uint8_t* out, int32_t encoding)
{
    return tova2::TBrek2Pictogram_UnicodeToSJIS(code, out, encoding);
}

SK3ATX_EXPORT int32_t KernelExport_tovaUCSPUAConvCharToPUACustom(const uint8_t* bytes, int32_t length,
                                                                 int32_t encoding)
    __asm__("tovaUCSPUAConvCharToPUACustom");
int32_t KernelExport_tovaUCSPUAConvCharToPUACustom(const uint8_t* bytes, int32_t length, int32_t encoding)
{
    return tova2::TBrek2Pictogram_SJISToUnicode(bytes, length, encoding);
}
