// Certificate-authority pages: the x-tvxca element's rules and its method list.
#include "package/brek/tova_xtvxca.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "package/brek/xtvxca/brek_xtvxca_action.h"
#include "package/brek/xtvxca/brek_xtvxca_results.h"

namespace {

// A method's name, its argument counts and the length limits of its
// arguments (0 0: no limit of its own; the last row serves every further one).
struct TMethodRule {
    const char* fName;
    int32_t fType;
    // Arguments are counted after splitting at commas, so an empty piece counts too; ParseMethod
    // refuses a count outside fMinArgs to fMaxArgs.
    int32_t fMinArgs;
    int32_t fMaxArgs;
    struct {
        int32_t fMin;
        int32_t fMax;
    } fLengths[5];
};
// fMaxArgs must not exceed kXtvxca_MaxArgs, because ParseMethod relies on it to stay inside its
// local array. For APDU the second argument must have exactly 2 characters, the third exactly 16,
// and every further one 1 to 522, since the fifth limit also serves arguments six to nine.
constexpr TMethodRule kMethods[] = {
    {"APDU", TOVA_XTVXCA_PKI_APDU, 4, kXtvxca_MaxArgs, {{1, 10}, {2, 2}, {16, 16}, {1, 522}, {1, 522}}},
    {"Createp10", TOVA_XTVXCA_PKI_CREATEP10, 4, 4, {{1, 10}, {8, 8}, {4, 4}, {3, 4}, {0, 0}}},
    {"Certcacherfrsh", TOVA_XTVXCA_PKI_CERTCACHERFRSH, 1, 1, {{1, 0x7FFFFFFF}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
};

// A view into the caller's text, not zero-ended and not owned; it holds only as long as that text
// does.
struct TSlice {
    const char* fText;
    int32_t fLength;
};

TSlice Trimmed(const char* text, int32_t length)
{
    TSlice s{text, length};
    tova_ss_trim(&s.fText, &s.fLength);
    return s;
}

// Returns the offset from `text`, or -1. A length of 0 or less finds nothing, so callers may pass
// an empty remainder.
int32_t Find(const char* text, int32_t length, char c)
{
    const void* at = length > 0 ? std::memchr(text, c, size_t(length)) : nullptr;
    return at ? int32_t(static_cast<const char*>(at) - text) : -1;
}

// An empty slice passes as hex; ParseMethod checks the lengths first, so none reaches this test.
bool IsHex(TSlice s)
{
    for (int32_t i = 0; i < s.fLength; ++i)
        if (tova_hex_value(uint8_t(s.fText[i])) < 0)
            return false;
    return true;
}

// Frees just the first fArgCount arguments, then zeroes the record, so a second release does
// nothing.
void ReleaseMethod(TXtvxcaMethod* method)
{
    for (int32_t i = 0; i < method->fArgCount; ++i)
        tova_std_memory_free(method->fArgs[i]);
    *method = TXtvxcaMethod{};
}

// One method written as name(arguments); its record filled on 0.
int32_t ParseMethod(const char* text, int32_t length, TXtvxcaMethod* out)
{
    *out = TXtvxcaMethod{};
    const int32_t open = Find(text, length, '(');
    if (open < 0)
        return TOVA_XTVXCA_E_ILLEGAL_FORMAT;
    // The first ")" closes the list, so an argument can't contain one. `close` counts from the
    // character after "(": in "Certcacherfrsh(r)" open is 14, close is 1 and after is 17, the
    // text's length. Anything but blanks from there on is a format error.
    const int32_t close = Find(text + open + 1, length - open - 1, ')');
    if (close < 0)
        return TOVA_XTVXCA_E_ILLEGAL_FORMAT;
    const int32_t after = open + 1 + close + 1;
    if (Trimmed(text + after, length - after).fLength != 0)
        return TOVA_XTVXCA_E_ILLEGAL_FORMAT;
    const TSlice name = Trimmed(text, open);
    const TMethodRule* rule = nullptr;
    for (const TMethodRule& r : kMethods)
        if (tova_ss_streq_cs(name.fText, name.fLength, r.fName))
            rule = &r;
    if (!rule)
        return TOVA_XTVXCA_E_UNKNOWN_METHOD;

    // The slices point into `text`; nothing is allocated until every check has passed, so the
    // early returns have nothing to free.
    TSlice args[kXtvxca_MaxArgs];
    int32_t count = 0;
    const TSlice all = Trimmed(text + open + 1, close);
    for (int32_t at = 0;;) {
        const int32_t comma = Find(all.fText + at, all.fLength - at, ',');
        const int32_t end = comma < 0 ? all.fLength : at + comma;
        // Tested before the store, so a surplus argument is refused instead of written past the
        // end of args.
        if (count == rule->fMaxArgs)
            return TOVA_XTVXCA_E_ILLEGAL_FORMAT;
        args[count++] = Trimmed(all.fText + at, end - at);
        if (comma < 0)
            break;
        at = end + 1;
    }
    // At least one slice is always stored, so args[count - 1] exists. "()" gives one empty
    // argument and "(a,)" an empty last one; both fail here. An empty argument in the middle fails
    // the minimum length below.
    if (args[count - 1].fLength == 0 || count < rule->fMinArgs)
        return TOVA_XTVXCA_E_ILLEGAL_FORMAT;
    for (int32_t i = 0; i < count; ++i) {
        const auto& limit = rule->fLengths[i < 4 ? i : 4];
        if (args[i].fLength < limit.fMin || args[i].fLength > limit.fMax)
            return TOVA_XTVXCA_E_ILLEGAL_FORMAT;
    }
    // These checks come after the length limits, so a wrong length is reported as a format error
    // before the characters are looked at.
    switch (rule->fType) {
    case TOVA_XTVXCA_PKI_APDU:
        if (!IsHex(args[1]) && !tova_ss_streq_cs(args[1].fText, args[1].fLength, "GG"))
            return TOVA_XTVXCA_E_ILLEGAL_PARAM;
        break;
    case TOVA_XTVXCA_PKI_CREATEP10:
        // The digest name is tested before the hex values: when both are wrong, the answer is the
        // format code, not the parameter code.
        if (!tova_ss_streq_cs(args[3].fText, args[3].fLength, "md5") &&
            !tova_ss_streq_cs(args[3].fText, args[3].fLength, "sha1"))
            return TOVA_XTVXCA_E_ILLEGAL_FORMAT;
        if (!IsHex(args[1]) || !IsHex(args[2]))
            return TOVA_XTVXCA_E_ILLEGAL_PARAM;
        break;
    default:
        break;
    }

    out->fType = rule->fType;
    for (int32_t i = 0; i < count; ++i) {
        char* copy = static_cast<char*>(tova_std_memory_alloc(args[i].fLength + 1));
        if (!copy) {
            // fArgCount grows only once a copy is stored, so this frees exactly the copies made so
            // far and leaves the record empty.
            ReleaseMethod(out);
            return TOVA_E_NOMEM;
        }
        std::memcpy(copy, args[i].fText, size_t(args[i].fLength));
        copy[args[i].fLength] = 0;
        out->fArgs[out->fArgCount++] = copy;
    }
    return TOVA_E_OK;
}

bool IsElement(const char* name, int32_t length, const char* wanted)
{
    return name && tova_ss_istreq_cs(name, length, wanted);
}

// The kept procedure's answer, with its failures recorded on the page.
int32_t PassOn(TCDFViewerContent* content, TCDFPassOnProc passOn, void* user)
{
    // Without a procedure the hook just goes on. The procedure's answer is returned unchanged;
    // only 3 and the values other than 0 and 2 also leave an error in the content.
    const int32_t result = passOn ? passOn(user) : kCDFParse_Continue;
    if (result == kCDFParse_NoMemory)
        content->fError = TOVA_E_NOMEM;
    else if (result != 0 && result != 2)
        content->fError = TOVA_E_GENERIC;
    return result;
}

// Records the reason and returns the answer that ends the parse, so a hook can refuse in one
// statement.
int32_t Stop(TCDFViewerContent* content, int32_t code)
{
    content->fError = code;
    return kCDFParse_Stop;
}

// The text kept in place of what the string held; false without memory.
bool Keep(TString* slot, const char* text, int32_t length)
{
    // The new string is made before the old one is freed, so a failed allocation leaves the slot
    // as it was.
    const TString copy = String_NewSS(text, length);
    if (!copy)
        return false;
    if (*slot)
        tova_std_vhandle_free(*slot);
    *slot = copy;
    return true;
}

}  // namespace

const char* TXtvxca_ResultText(int32_t code) { return BREKUtil_XtvxcaResultName(code); }

void TXtvxcaMethods_Release(TXtvxcaMethod* methods, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        ReleaseMethod(&methods[i]);
}

// Pieces are parsed in order and the first failure ends the list. Since *out_count is set only at
// the end, a caller sees 0 after an error. Empty text, or text without ";", succeeds with no
// methods.
int32_t TXtvxcaEngine_ParseMethods(const char* text, int32_t length, TXtvxcaMethod out[kXtvxca_MaxMethods],
                                   int32_t* out_count)
{
    *out_count = 0;
    if (!text || length < 0)
        return TOVA_XTVXCA_E_ILLEGAL_FORMAT;
    int32_t count = 0;
    // Only a piece that a ";" ends is a method; what follows the last one is not.
    for (int32_t at = 0;;) {
        const int32_t semicolon = Find(text + at, length - at, ';');
        if (semicolon < 0)
            break;
        int32_t result = TOVA_XTVXCA_E_ILLEGAL_METHODNUM;
        // With five records filled, a sixth ";" leaves the method-number code in place, whatever
        // the sixth piece holds.
        if (count < kXtvxca_MaxMethods)
            result = ParseMethod(text + at, semicolon, &out[count]);
        if (result != TOVA_E_OK) {
            // The failed record owns nothing, because ParseMethod leaves it empty, so only the
            // `count` earlier ones need freeing.
            TXtvxcaMethods_Release(out, count);
            return result;
        }
        ++count;
        at += semicolon + 1;
    }
    *out_count = count;
    return TOVA_E_OK;
}

tova_bool TXtvxca_IsAcceptedAction(const char* value, int32_t length)
{
    return BREKUtil_IsAcceptedXtvxcaAction(value, length) ? tova_true : tova_false;
}

// The whole flag word goes to 0, including kCDFContent_Secure. The viewer has to set that bit
// again before an x-tvxca element is accepted.
void TCDFViewerContent_ClearXtvxca(TCDFViewerContent* content)
{
    if (content->fXtvxcaInfo.fAction)
        tova_std_vhandle_free(content->fXtvxcaInfo.fAction);
    if (content->fXtvxcaInfo.fPKIMethods)
        tova_std_vhandle_free(content->fXtvxcaInfo.fPKIMethods);
    content->fXtvxcaInfo = TXtvxcaInfo{};
    content->fFlag = 0;
    content->fError = 0;
}

// An x-tvxca start is handled here and never reaches passOn. A form and an x-tvxca element exclude
// each other in either order: each start looks for the other's flag.
int32_t TCDFParser_ElementStart(TCDFViewerContent* content, const char* name, int32_t length,
                                const TCDFAttribute* attributes, int32_t count, TCDFPassOnProc passOn, void* user)
{
    if (IsElement(name, length, "x-tvxca")) {
        if (!(content->fFlag & kCDFContent_Secure))
            return Stop(content, TOVA_E_GENERIC);
        // kCDFContent_SawElement stays set after the element ends, so this catches a nested
        // element as well as a later one.
        if (content->fFlag & kCDFContent_SawElement)
            return Stop(content, TOVA_XTVXCA_E_TAG_REPEATED);
        bool sawAction = false;
        for (int32_t i = 0; i < count; ++i) {
            const TCDFAttribute& a = attributes[i];
            // One attribute is allowed at most and it must be the action: a second one of any name
            // is refused. A missing action is noticed only at the element's end.
            if (sawAction || !IsElement(a.fName, a.fNameLength, "action"))
                return Stop(content, TOVA_XTVXCA_E_ILLEGAL_FORMAT);
            sawAction = true;
            const char* value = a.fValue ? a.fValue : "";
            // The kept text ends at a NUL byte: the rule is checked on what is kept.
            const int32_t given = a.fValue ? a.fValueLength : 0;
            const void* nul = given > 0 ? std::memchr(value, 0, size_t(given)) : nullptr;
            const int32_t valueLength = nul ? int32_t(static_cast<const char*>(nul) - value) : given;
            if (!TXtvxca_IsAcceptedAction(value, valueLength))
                return Stop(content, TOVA_E_GENERIC);
            if (!Keep(&content->fXtvxcaInfo.fAction, value, valueLength)) {
                content->fError = TOVA_E_NOMEM;
                return kCDFParse_NoMemory;
            }
        }
        // Checked after the attributes, so a bad action is reported ahead of an earlier form, and
        // an accepted action stays in the content until it is cleared.
        if (content->fFlag & kCDFContent_SawForm)
            return Stop(content, TOVA_XTVXCA_E_FORM_USED);
        content->fFlag |= kCDFContent_InElement | kCDFContent_SawElement;
        return kCDFParse_Continue;
    }
    // Any other element that starts inside x-tvxca is a format error; the element may hold text
    // only.
    if (content->fFlag & kCDFContent_InElement)
        return Stop(content, TOVA_XTVXCA_E_ILLEGAL_FORMAT);
    if (IsElement(name, length, "form")) {
        if (content->fFlag & kCDFContent_SawElement)
            return Stop(content, TOVA_XTVXCA_E_FORM_USED);
        content->fFlag |= kCDFContent_SawForm;
    }
    return PassOn(content, passOn, user);
}

int32_t TCDFParser_Text(TCDFViewerContent* content, const char* text, int32_t length, TCDFPassOnProc passOn,
                        void* user)
{
    if (!(content->fFlag & kCDFContent_InElement))
        return PassOn(content, passOn, user);
    // The element's text may come in pieces (cut at a line break where the
    // page's bytes ran out, or by a comment): a later piece goes on the list.
    if (TString& methods = content->fXtvxcaInfo.fPKIMethods; methods && length > 0) {
        if (TString_AppendSS(methods, text, length))
            return kCDFParse_Continue;
        content->fError = TOVA_E_NOMEM;
        return kCDFParse_NoMemory;
    }
    // Leading blanks are dropped from the first piece only. A piece of nothing but blanks keeps no
    // string, so the next piece is again treated as the first; later pieces are appended as they
    // come.
    tova_ss_skip_space(&text, &length);
    if (length > 0 && !Keep(&content->fXtvxcaInfo.fPKIMethods, text, length)) {
        content->fError = TOVA_E_NOMEM;
        return kCDFParse_NoMemory;
    }
    return kCDFParse_Continue;
}

int32_t TCDFParser_ElementEnd(TCDFViewerContent* content, const char* name, int32_t length, TCDFPassOnProc passOn,
                              void* user)
{
    const bool inside = content->fFlag & kCDFContent_InElement;
    const bool hasAction = content->fXtvxcaInfo.fAction != tova_vhandle_nil;
    if (IsElement(name, length, "x-tvxca")) {
        if (!inside)
            return Stop(content, TOVA_XTVXCA_E_ILLEGAL_FORMAT);
        // Only the inside bit is cleared; kCDFContent_SawElement remains to refuse a second
        // element or a later form.
        content->fFlag &= ~kCDFContent_InElement;
        return hasAction ? kCDFParse_Continue : Stop(content, TOVA_E_GENERIC);
    }
    // Another element's end inside x-tvxca always stops the parse; the code depends on whether an
    // action was kept.
    if (inside)
        return Stop(content, hasAction ? int32_t(TOVA_XTVXCA_E_ILLEGAL_FORMAT) : int32_t(TOVA_E_GENERIC));
    return PassOn(content, passOn, user);
}
