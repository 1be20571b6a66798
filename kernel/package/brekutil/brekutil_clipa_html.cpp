// Snippet cards: the card face and the page of its text, as the handset
// draws them, with the addresses in the text as links.
#include "package/brekutil/brekutil_clipa.h"

#include "package/brek/tova_browser_brek.h"
#include "tova/libtova/tova_charset_ids.h"
#include "package/brekutil/brekutil_ptextlink.h"
#include "package/brek/clipatext/brek_clipa_text.h"

#include <cstring>

#include <strings.h>

namespace {

// The longest text the escaping and the link marking take; the renderer
// cleans its texts to at most 100 bytes.
constexpr int32_t kEscapeInputLimit = 106;
// Every byte escapes to at most 6; a link adds its start, its target and
// its end.
constexpr int32_t kMarkArea = kEscapeInputLimit * 16 + 64;

struct TFree {
    TClipaFreeProc fFree;
    char* fText;
    ~TFree()
    {
        if (fText)
            fFree(fText);
    }
};

char* Join(TClipaAllocateProc allocate, const char* const* parts, int32_t count, int32_t* length)
{
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        total += int32_t(std::strlen(parts[i]));
    char* text = static_cast<char*>(allocate(total + 1));
    if (!text)
        return nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const size_t k = std::strlen(parts[i]);
        std::memcpy(text + n, parts[i], k);
        n += int32_t(k);
    }
    text[n] = 0;
    *length = n;
    return text;
}

// ---- Link marking ------------------------------------------------------------------------

bool StartsWithNoCase(const char* text, int32_t length, const char* prefix)
{
    const int32_t n = int32_t(std::strlen(prefix));
    return length >= n && strncasecmp(text, prefix, size_t(n)) == 0;
}

struct TMarked {
    char fText[kMarkArea + 1];
    int32_t fLength = 0;
    bool fChanged = false;

    void Put(const char* bytes, int32_t n)
    {
        std::memcpy(fText + fLength, bytes, size_t(n));
        fLength += n;
    }
    void Put(const char* text) { Put(text, int32_t(std::strlen(text))); }
    void Escaped(const char* text, int32_t n)
    {
        bool changed = false;
        fLength += BREKUtil_ClipaEscape(text, n, false, fText + fLength, &changed);
        fChanged = fChanged || changed;
        for (int32_t i = 0; !fChanged && i + 1 < n; ++i)
            fChanged = text[i] == ' ' && text[i + 1] == ' ';
    }
};

void PutLink(TMarked* marked, const TPTextLinkToken& span)
{
    const char* s = span.fSpan;
    const int32_t n = span.fLength;
    if (span.fKind == TOVA_PTEXTLINK_PHONE)
        marked->Put(StartsWithNoCase(s, n, "tel:") || StartsWithNoCase(s, n, "tel-av:") ? "<A HREF=\"" : "<A HREF=\"tel:");
    else if (span.fKind == TOVA_PTEXTLINK_MAIL)
        marked->Put(StartsWithNoCase(s, n, "mailto:") ? "<A HREF=\"" : "<A HREF=\"mailto:");
    else
        marked->Put("<A HREF=\"");
    // The target is escaped too: card text comes from outside, and a quote
    // in it must not end the attribute.
    char target[kEscapeInputLimit];
    int32_t t = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(s);
    for (int32_t i = 0; i < n;) {
        const char wide = span.fKind == TOVA_PTEXTLINK_PHONE ? BREKUtil_ClipaWideDialChar(p + i, p + n) : 0;
        target[t++] = wide ? wide : s[i];
        i += wide ? 2 : 1;
    }
    bool unused = false;
    marked->fLength += BREKUtil_ClipaEscape(target, t, false, marked->fText + marked->fLength, &unused);
    marked->Put("\">");
    marked->Escaped(s, n);
    marked->Put("</A>");
    marked->fChanged = true;
}

}  // namespace

char* ClipaText_Clean(TClipaAllocateProc allocate, const char* text, int32_t length, int32_t limit, int32_t mode)
{
    if (!allocate || !text || length < 0 || limit < 0)
        return nullptr;
    const auto* in = reinterpret_cast<const uint8_t*>(text);
    const int32_t n = BREKUtil_ClipaClean(in, length, limit, mode, nullptr);
    char* out = static_cast<char*>(allocate(n + 1));
    if (!out)
        return nullptr;
    (void)BREKUtil_ClipaClean(in, length, limit, mode, out);
    out[n] = 0;
    return out;
}

int32_t ClipaText_Escape(TClipaAllocateProc allocate, const char* text, int32_t length, char** result,
                         tova_bool allocateFlag, tova_bool pre)
{
    if (!text || length < 0 || !result || length > kEscapeInputLimit || (allocateFlag ? !allocate : !*result))
        return kClipa_BadArgument;
    char area[kEscapeInputLimit * 6 + 12];
    bool changed = false;
    const int32_t n = BREKUtil_ClipaEscape(text, length, pre, area, &changed);
    if (n == length + (pre ? 11 : 0) && !changed)
        return kClipa_Unchanged;
    if (allocateFlag) {
        *result = static_cast<char*>(allocate(n + 1));
        if (!*result)
            return kClipa_NoMemory;
    }
    std::memcpy(*result, area, size_t(n) + 1);
    return 0;
}

int32_t ClipaHTML_BodyTag(TClipaAllocateProc allocate, const char* colour, const char* image, char** result)
{
    if (!allocate || !result)
        return kClipa_BadArgument;
    if (!colour && !image)
        return kClipa_Unchanged;
    const char* parts[] = {"<body", colour ? " bgcolor=\"" : "", colour ? colour : "", colour ? "\"" : "",
                           image ? " background=\"" : "", image ? image : "", image ? "\"" : "", ">"};
    int32_t length = 0;
    *result = Join(allocate, parts, 8, &length);
    return *result ? 0 : kClipa_NoMemory;
}

int32_t ClipaText_MarkLinks(TClipaAllocateProc allocate, const char* text, int32_t length, char** result)
{
    if (!allocate || !text || length < 0 || length > kEscapeInputLimit || !result)
        return kClipa_BadArgument;
    TPTextLinkGroup group;
    if (!PTextLinkGroup_Init(&group))
        return kClipa_Generic;
    if (!PTextLinkGroup_AddPhoneScheme(&group, "tel-av:")) {
        PTextLinkGroup_Finalize(&group);
        return kClipa_Generic;
    }
    TPTextLinkReader* reader = PTextLinkReader_New(&group);
    if (!reader) {
        PTextLinkGroup_Finalize(&group);
        return kClipa_NoMemory;
    }
    // Media addresses and positions stay text on a card.
    int32_t status = PTextLinkReader_Start(reader, text, length, TOVA_CHARSET_SHIFT_JIS,
                                           TOVA_PTEXTLINK_URL | TOVA_PTEXTLINK_PHONE | TOVA_PTEXTLINK_MAIL);
    if (status == TOVA_E_NOMEM) {
        status = kClipa_NoMemory;
    } else if (status != 0) {
        status = kClipa_Generic;
    } else {
        TMarked area;
        TMarked* marked = &area;
        int32_t at = 0;
        TPTextLinkToken span;
        // A reader that fails ends the links, not the text: the rest is
        // shown unmarked.
        while (PTextLinkReader_Next(reader, &span) == 0) {
            if (span.fOffset < at || span.fOffset + span.fLength > length)
                break;
            marked->Escaped(text + at, span.fOffset - at);
            PutLink(marked, span);
            at = span.fOffset + span.fLength;
        }
        marked->Escaped(text + at, length - at);
        if (marked->fLength == length && !marked->fChanged) {
            status = kClipa_Unchanged;
        } else {
            *result = static_cast<char*>(allocate(marked->fLength + 1));
            status = *result ? 0 : kClipa_NoMemory;
            if (*result) {
                std::memcpy(*result, marked->fText, size_t(marked->fLength));
                (*result)[marked->fLength] = 0;
            }
        }
    }
    PTextLinkReader_Delete(reader);
    PTextLinkGroup_Finalize(&group);
    return status;
}

namespace {

// A cleaned text, escaped when that changes it: a new text of the record's
// allocate procedure, or nil without memory.
char* CleanEscaped(const TClipaProcs* procs, const char* text, int32_t length, int32_t limit, int32_t* status)
{
    char* cleaned = ClipaText_Clean(procs->fAllocate, text, length, limit, 0);
    if (!cleaned) {
        *status = kClipa_NoMemory;
        return nullptr;
    }
    char* escaped = nullptr;
    const int32_t result =
        ClipaText_Escape(procs->fAllocate, cleaned, int32_t(std::strlen(cleaned)), &escaped, true, false);
    if (result == kClipa_Unchanged)
        return cleaned;
    procs->fFree(cleaned);
    *status = result == 0 ? 0 : kClipa_Generic;
    return escaped;
}

int32_t StorePage(const TClipaProcs* procs, const char* const* parts, int32_t count, TClipaText* page)
{
    int32_t length = 0;
    char* text = Join(procs->fAllocate, parts, count, &length);
    if (!text)
        return kClipa_NoMemory;
    *page = TClipaText{text, length};
    return 0;
}

bool Present(const TClipaText& text) { return text.fText && text.fLength > 0 && text.fText[0] != 0; }

int32_t MakeFirstPage(TClipaRecord* record, const TClipaImageResult& images)
{
    const TClipaProcs* procs = record->fProcs;
    int32_t status = 0;
    char* body = nullptr;
    const int32_t tag = ClipaHTML_BodyTag(procs->fAllocate, images.fFirstColour, images.fFirstImage, &body);
    if (tag != 0 && tag != kClipa_Unchanged)
        return kClipa_Generic;
    TFree bodyFree{procs->fFree, body};
    const TClipaText* f = record->fFields;
    char* data3 = nullptr;
    if (Present(f[kClipaField_Data3])) {
        const bool raw = record->fRawMarks & 4u;
        data3 = CleanEscaped(procs, raw ? "" : f[kClipaField_Data3].fText, raw ? 0 : f[kClipaField_Data3].fLength, 20,
                             &status);
        if (!data3)
            return status == kClipa_NoMemory ? kClipa_Generic : status;
    }
    TFree data3Free{procs->fFree, data3};
    const char* date = Present(f[kClipaField_Date]) ? f[kClipaField_Date].fText : " ";
    const char* icon = f[kClipaField_IconSource].fText ? f[kClipaField_IconSource].fText
                       : images.fIconSource                ? images.fIconSource
                                                           : "";
    const bool raw1 = record->fRawMarks & 1u;
    const TClipaText& source = !raw1 && Present(f[kClipaField_Data1])       ? f[kClipaField_Data1]
                               : !raw1 && f[kClipaField_Data1Alt].fText ? f[kClipaField_Data1Alt]
                                                                            : TClipaText{const_cast<char*>(""), 0};
    char* cleaned = ClipaText_Clean(procs->fAllocate, source.fText, source.fLength, 40, 0);
    if (!cleaned)
        return kClipa_Generic;
    char lines[41];
    const int32_t cleanedLength = int32_t(std::strlen(cleaned));
    std::memset(lines, ' ', sizeof lines);
    std::memcpy(lines, cleaned, size_t(cleanedLength));
    procs->fFree(cleaned);
    const int32_t fitted = BREKUtil_ClipaFitTwoLines(lines, 40);
    lines[fitted] = 0;
    char* data1 = nullptr;
    const int32_t escaped = ClipaText_Escape(procs->fAllocate, lines, fitted, &data1, true, false);
    if (escaped != 0 && escaped != kClipa_Unchanged)
        return kClipa_Generic;
    TFree data1Free{procs->fFree, data1};
    const char* parts[] = {"<html>", "<head>", "<title>", "</title>", "</head>", body ? body : "<body>",
                           "<div id=\"clipa_header\">", "<div id=\"clipa_data3\"><pre>",
                           data3 ? data3 : "<PRE> </PRE>", "</pre></div>", "<div id=\"clipa_date\">", date, "</div>",
                           "<div id=\"clipa_icon\">", "<img src=\"", icon, "\">", "</div>",
                           "<div id=\"clipa_data1\"><pre>", data1 ? data1 : lines, "</pre></div>", "</div>",
                           "</body>", "</html>"};
    return StorePage(procs, parts, int32_t(sizeof parts / sizeof parts[0]), &record->fFirstPage);
}

int32_t MakeSecondPage(TClipaRecord* record, const TClipaImageResult& images)
{
    const TClipaProcs* procs = record->fProcs;
    const TClipaText& data2 = record->fFields[kClipaField_Data2];
    const bool own = Present(data2) && !(record->fRawMarks & 2u);
    char* cleaned = ClipaText_Clean(procs->fAllocate, own ? data2.fText : "\r\n\r\n\r\n\r\n", own ? data2.fLength : 8,
                                    100, 2);
    if (!cleaned)
        return kClipa_Generic;
    TFree cleanedFree{procs->fFree, cleaned};
    char* marked = nullptr;
    const int32_t marking = ClipaText_MarkLinks(procs->fAllocate, cleaned, int32_t(std::strlen(cleaned)), &marked);
    if (marking != 0 && marking != kClipa_Unchanged)
        return kClipa_Generic;
    TFree markedFree{procs->fFree, marked};
    const char* text = marked ? marked : cleaned;
    const int32_t textLength = int32_t(std::strlen(text));
    char* broken = ClipaText_Clean(procs->fAllocate, text, textLength, 2 * textLength, 1);
    if (!broken)
        return kClipa_Generic;
    TFree brokenFree{procs->fFree, broken};
    char* body = nullptr;
    const int32_t tag = ClipaHTML_BodyTag(procs->fAllocate, images.fSecondColour, images.fSecondImage, &body);
    if (tag != 0 && tag != kClipa_Unchanged)
        return kClipa_Generic;
    TFree bodyFree{procs->fFree, body};
    const char* parts[] = {"<html>\r\n", "<head>", "</head>\r\n", body ? body : "<body>",
                           "<div><div id=\"clipa_data2\"><pre>", broken,
                           "</pre></div></div>", "</body>\r\n", "</html>\r\n"};
    return StorePage(procs, parts, int32_t(sizeof parts / sizeof parts[0]), &record->fSecondPage);
}

}  // namespace

int32_t ClipaRecord_MakeHTML(TClipaRecord* record, const char** first, int32_t* firstLength, const char** second,
                             int32_t* secondLength)
{
    if (!record || !first || !firstLength)
        return kClipa_BadArgument;
    const TClipaProcs* procs = record->fProcs;
    if (!procs || !procs->fAllocate || !procs->fFree || record->fMajor == 0 || !procs->fImageProc)
        return kClipa_Generic;
    TClipaImageResult images{};
    const int32_t pictured = procs->fImageProc(record, &images);
    // What the procedure gave is the renderer's to free, even when it failed.
    TFree words[5] = {{procs->fFree, images.fIconSource}, {procs->fFree, images.fFirstColour},
                      {procs->fFree, images.fFirstImage}, {procs->fFree, images.fSecondColour},
                      {procs->fFree, images.fSecondImage}};
    if (pictured != 0)
        return kClipa_Generic;
    int32_t status = record->fFirstPage.fText ? 0 : MakeFirstPage(record, images);
    const bool wantSecond = second && secondLength;
    if (status == 0 && wantSecond && !record->fSecondPage.fText)
        status = MakeSecondPage(record, images);
    if (status != 0)
        return status;
    *first = record->fFirstPage.fText;
    *firstLength = record->fFirstPage.fLength;
    if (wantSecond) {
        *second = record->fSecondPage.fText;
        *secondLength = record->fSecondPage.fLength;
    }
    return 0;
}
