// Host layer: native form-control windows: geometry, modes, values and the file input's checks.
#include "application/win32/sk3atx/controls/sk3atx_FormControl.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "generation.h"
#include "platform/sys/codepage.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace {

// Only the 26 ASCII letters change, whatever the locale, so bytes of double-byte characters
// outside that range pass through as they are.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// `a` is counted and needs no closing zero, so a slice in the middle of an accept list can be
// compared in place; `b` must be zero-ended. The length test comes first and keeps the loop inside
// both texts.
bool EqualNoCase(const char* a, int32_t aLength, const char* b)
{
    const int32_t bLength = static_cast<int32_t>(std::strlen(b));
    if (aLength != bLength)
        return false;
    for (int32_t i = 0; i < aLength; ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

// FileInput_Filter uses the table's row numbers directly: rows 0 to 2 are its entries, and row 3
// only adds a second MIME type to row 2. Reordering or inserting rows means changing that function
// too. `labelPatterns` follows the UI text and completes the entry, as in "(*.gif)|*.gif|".
struct FileKind {
    const char* mime;
    const char* patterns;  // in the first part of the filter
    int32_t labelText;     // UI text of its own filter entry
    const char* labelPatterns;
};

// The 3GP video and audio kinds share one pattern and one entry.
constexpr FileKind kKinds[] = {
    {"image/gif", "*.gif", 150, "(*.gif)|*.gif|"},
    {"image/jpeg", "*.jpg;*.jpeg", 151, "(*.jpg;*.jpeg)|*.jpg;*.jpeg|"},
    {"video/3gpp", "*.3gp", 152, "(*.3gp)|*.3gp|"},
    {"audio/3gpp", "*.3gp", 152, "(*.3gp)|*.3gp|"},
};

// Sizes come from the page: a hostile one stops at the 32-bit range
// instead of wrapping round to a small or negative extent.
int32_t Clamp32(int64_t v)
{
    // This helps only when the sum was already made in 64 bits, so callers widen one operand
    // before they multiply.
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

void NativeControl_InputMode(const NativeControlRecord* record, int32_t* outMode, const char** outFormat)
{
    *outMode = record->inputMode;
    *outFormat = record->format;
    // The record's own values are stored first and then overridden here. A password without a
    // format keeps nil; only a format that is present is replaced.
    if (record->type == static_cast<int32_t>(NativeControlType::Password)) {
        *outMode = kNative_PasswordInputMode;
        if (record->format)
            *outFormat = kNative_PasswordFormat;
    }
}

tova_bool NativeControl_CreateRect(const NativeControlRecord* record, int32_t h, int32_t paneClientHeight,
                                   NativeRect* out)
{
    // Half the font height, rounded up, stands for one character's width: 8 for a height of 15 or
    // 16. Being 64-bit, it also widens the products below before Clamp32 sees them.
    const int64_t half = (h + 1) / 2;
    // Only the bottom edge is lowered; the width may still exceed the pane.
    const auto cut = [&](NativeRect r) {
        if (r.bottom > paneClientHeight)
            r.bottom = paneClientHeight;
        return r;
    };
    switch (static_cast<NativeControlType>(record->type)) {
    case NativeControlType::Text:
    // With h 16 and size 20 the field is 8 * 20 + 11 = 171 wide and 24 high.
    case NativeControlType::Password:
        *out = cut({0, 0, Clamp32(half * record->size + 11), h + 8});
        return 1;
    case NativeControlType::TextArea:
        *out = cut({0, 0, Clamp32(kNative_VScrollWidth + half * record->columns + 11),
                    Clamp32(static_cast<int64_t>(record->rows) * h + 8)});
        return 1;
    case NativeControlType::CheckBox:
    case NativeControlType::Radio:
        *out = {2, 2, h + 2, h + 2};
        return 1;
    case NativeControlType::Submit:
    case NativeControlType::Reset:
    // Three cases in order: a push button with a size is exactly that many pixels wide, a caption
    // gives two spare characters (4 bytes at h 16: 6 * 8 + 8 = 56), and without either a small
    // fixed shape is used. Submit and reset ignore the size.
    case NativeControlType::Push:
        if (record->type == static_cast<int32_t>(NativeControlType::Push) && record->size > 0)
            *out = {4, 4, Clamp32(static_cast<int64_t>(record->size) + 4), h + 8};
        else if (record->value)
            *out = {0, 0, Clamp32((record->valueLength + 2LL) * half + 8), h + 9};
        else
            *out = {4, 4, 2 * h / 3 + 4, h + 12};
        return 1;
    // The first form must match NativeFileControl_PartsSelect, whose button ends at the same right
    // edge; at h 16 and size 20 both give 8 * 32 = 256.
    case NativeControlType::File:
        if (Kernel_Generation().fFileControlSelectButton)
            *out = {0, 0, Clamp32(half * (record->size + 12LL)), h + 8};
        else
            *out = {0, 0, Clamp32(half * record->size + 11), h + 8};
        return 1;
    case NativeControlType::Select:
        // The drop-down takes the pane's client area; only the list has its own size.
        if (record->size <= 1 && !record->multiple)
            return 0;
        *out = cut({0, 0, Clamp32(half * record->columns + 30), Clamp32(static_cast<int64_t>(record->size) * h + 7)});
        return 1;
    }
    // Types outside the enumeration end here with `out` untouched, as does a drop-down above, so
    // the rectangle may be read only after a true result.
    return 0;
}

void NativeFileControl_PartsSelect(const NativeControlRecord* record, int32_t h, NativeFileParts* out)
{
    const int64_t half = (h + 1) / 2;
    // A zero or negative size leaves an empty edit field, and the button then starts at 0.
    const int32_t split = Clamp32(half * (record->size > 0 ? record->size : 0));
    out->edit = {0, 0, split, h + 8};
    out->button = {split, 0, Clamp32(half * (record->size + 12LL)), h + 8};
    out->caption = "select";
}

void NativeFileControl_Parts(const NativeControlRecord* record, int32_t h, int32_t width, const char* uiCaption,
                             NativeFileParts* out)
{
    if (Kernel_Generation().fFileControlSelectButton) {
        NativeFileControl_PartsSelect(record, h, out);
        return;
    }
    const int64_t half = (h + 1) / 2;
    // The button is laid out from the right edge: width 171, h 16 and a 6-byte caption give 171 -
    // 8 * 8 - 8 = 99, so the edit takes 0 to 99 and the button 99 to 171.
    const int32_t left = Clamp32(width - (static_cast<int64_t>(std::strlen(uiCaption)) + 2) * half - 8);
    out->button = {left, 0, width, h + 8};
    // In a window narrower than the button, `left` is negative; the edit shrinks to nothing
    // instead of getting a reversed rectangle.
    out->edit = {0, 0, left > 0 ? left : 0, h + 8};
    // The pointer is kept, not the text, so the caption must outlive the use of `out`.
    out->caption = uiCaption;
}

const char* NativeControl_MimeTypeOfPath(const char* path)
{
    if (!path)
        return nullptr;
    // Chosen files are native paths; the page's are the system's: either
    // separator ends a folder. Whole characters are read: a double-byte
    // character's second byte can be the backslash's.
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        // The test of p[1] keeps a lead byte at the very end of the path from carrying the scan
        // past the closing zero.
        if (plat::IsAnsiLeadByte(static_cast<unsigned char>(*p)) && p[1])
            ++p;
        else if (*p == '\\' || *p == '/')
            name = p + 1;
    }
    // The search starts at the file name, so a dot in a folder's name is never taken for an
    // extension.
    const char* dot = std::strrchr(name, '.');
    // A name that is nothing but an extension, such as ".gif", has no type.
    if (!dot || dot == name)
        return nullptr;
    const int32_t length = static_cast<int32_t>(std::strlen(dot));
    if (EqualNoCase(dot, length, ".gif"))
        return "image/gif";
    if (EqualNoCase(dot, length, ".jpg") || EqualNoCase(dot, length, ".jpeg"))
        return "image/jpeg";
    if (EqualNoCase(dot, length, ".3gp"))
        return "audio/3gpp";
    return nullptr;
}

int32_t NativeControl_PreferredSize(const NativeControlRecord* record, const NativeFontMetrics* metrics,
                                    int32_t captionWidth, int32_t widestItem, int32_t currentHeight,
                                    int32_t* outWidth, int32_t* outHeight)
{
    // The line height takes the place of the font height used at creation. With ascent 12, descent
    // 4, average width 8 and maximum 16, a text field of size 20 prefers 16 + 160 = 176 by 24.
    const int32_t b = metrics->ascent + metrics->descent;
    const int64_t maxWidth = metrics->maxWidth, average = metrics->averageWidth;
    switch (static_cast<NativeControlType>(record->type)) {
    case NativeControlType::Text:
    case NativeControlType::Password:
        *outWidth = Clamp32(maxWidth + record->size * average);
        *outHeight = b + 8;
        return 1;
    case NativeControlType::CheckBox:
    case NativeControlType::Radio:
        *outWidth = *outHeight = b;
        return 1;
    case NativeControlType::Submit:
    case NativeControlType::Reset:
    case NativeControlType::Push:
        if (record->value) {
            *outWidth = Clamp32(static_cast<int64_t>(captionWidth) + b + 9);
            *outHeight = b + 9;
        } else {
            *outWidth = 2 * b / 3;
            *outHeight = b + 8;
        }
        return 1;
    case NativeControlType::File:
        *outWidth = Clamp32(((b + 1) / 2) * (record->size + 12LL));
        *outHeight = b + 8;
        return 1;
    case NativeControlType::TextArea:
        *outWidth = Clamp32(maxWidth + record->columns * average + kNative_VScrollWidth);
        *outHeight = Clamp32(static_cast<int64_t>(record->rows) * b + 8 + kNative_HScrollArrow);
        return 1;
    // Only this case reads the widest item, and only a drop-down keeps the current height; a list
    // is sized by its rows.
    case NativeControlType::Select:
        *outWidth = Clamp32(static_cast<int64_t>(widestItem) + kNative_VScrollWidth + 8);
        *outHeight = (record->size <= 1 && !record->multiple) ? currentHeight
                                                              : Clamp32(static_cast<int64_t>(record->size) * b + 7);
        return 1;
    }
    // The outputs are not written for an unknown type.
    return 0;
}

const char* FileInput_ReadAccept(TBrowser* browser, TBrowserPane* pane, char* out, int32_t outSize)
{
    TPageFocusTarget* target = pane ? TBrowserPane_FocusedTarget(pane) : nullptr;
    if (!target || !out || outSize <= 0)
        return nullptr;
    TString value = tova_vhandle_nil;
    if (!TBrowser_PaneElementAttrValToStringX(browser, pane, reinterpret_cast<uintptr_t>(target), "accept", 6,
                                              TOVA_CHARSET_SHIFT_JIS, &value, 0))
        return nullptr;
    // An attribute that was read but is empty gives "" and not nil. The difference matters to
    // FileInput_Filter, which offers every kind for nil and none for an empty list.
    int32_t kept = value ? TString_Length(value) : 0;
    if (kept > outSize - 1)
        kept = outSize - 1;
    if (kept > 0) {
        std::memcpy(out, tova_std_vhandle_lock(value), static_cast<size_t>(kept));
        tova_std_vhandle_unlock(value);
    }
    out[kept] = 0;
    // From here on the string is ours to free; the copy in `out` does not depend on it.
    if (value)
        tova_std_vhandle_free(value);
    return out;
}

tova_bool FileInput_Accepts(const char* acceptList, const char* type)
{
    if (!acceptList || !type)
        return 0;
    const char* p = acceptList;
    for (;;) {
        const char* end = std::strchr(p, ',');
        const char* stop = end ? end : p + std::strlen(p);
        const char* a = p;
        const char* z = stop;
        // Both trims stop where they meet, so a blank item between two commas becomes length 0 and
        // matches no real type.
        while (a < z && Blank(*a))
            ++a;
        while (z > a && Blank(z[-1]))
            --z;
        if (EqualNoCase(a, static_cast<int32_t>(z - a), type))
            return 1;
        if (!end)
            return 0;
        p = end + 1;
    }
}

int32_t FileInput_Filter(const char* accept, int32_t language, char* out, int32_t outSize)
{
    bool offered[4] = {};
    bool any = false;
    for (int32_t k = 0; k < 4; ++k) {
        offered[k] = !accept || FileInput_Accepts(accept, kKinds[k].mime);
        any = any || offered[k];
    }
    // The buffer is emptied as well, so a caller that ignores the result does not read old bytes.
    if (!any) {
        if (out && outSize > 0)
            out[0] = 0;
        return 0;
    }
    // The two 3GP kinds are one entry.
    const bool threeGp = offered[2] || offered[3];
    // The index into `entry` is also the row of kKinds. For "image/gif,audio/3gpp" the result is
    // text 149, "(*.gif;*.3gp)|*.gif;*.3gp|", text 150, "(*.gif)|*.gif|", text 152,
    // "(*.3gp)|*.3gp|".
    const bool entry[3] = {offered[0], offered[1], threeGp};
    NativeTextSink sink{out, outSize, 0};
    NativeSink_PutCS(&sink, UIText_Get(149, language));
    NativeSink_PutCS(&sink, "(");
    bool first = true;
    for (int32_t k = 0; k < 3; ++k) {
        if (!entry[k])
            continue;
        if (!first)
            NativeSink_PutCS(&sink, ";");
        NativeSink_PutCS(&sink, kKinds[k].patterns);
        first = false;
    }
    NativeSink_PutCS(&sink, ")|");
    for (int32_t k = 0; k < 3; ++k) {
        if (!entry[k])
            continue;
        NativeSink_PutCS(&sink, kKinds[k].patterns);
        if (k != 2)
            NativeSink_PutCS(&sink, ";");
    }
    NativeSink_PutCS(&sink, "|");
    for (int32_t k = 0; k < 3; ++k) {
        if (!entry[k])
            continue;
        NativeSink_PutCS(&sink, UIText_Get(kKinds[k].labelText, language));
        NativeSink_PutCS(&sink, kKinds[k].labelPatterns);
    }
    // The length may reach or pass `outSize`; the caller must compare the two before using the
    // text, as FileInput_Choose does.
    return NativeSink_Finish(&sink);
}

// The limit itself is allowed: beside 2,000,000 bytes a file of 97,152 fits and one of 97,153 does
// not.
tova_bool FileInput_SizeAllowed(int32_t budget, int64_t length)
{
    // 64-bit sum: a length near the 32-bit limit must not wrap into "small".
    return budget >= 0 && length >= 0 && static_cast<int64_t>(budget) + length <= kFileInput_MaxUpload;
}

int32_t FileInput_SizeMessage(int32_t language, int64_t length, char* out, int32_t outSize)
{
    char number[32];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(length));
    NativeTextSink sink{out, outSize, 0};
    NativeSink_PutCS(&sink, UIText_Get(155, language));
    NativeSink_PutCS(&sink, "\n(");
    NativeSink_PutCS(&sink, number);
    // The literal is split because a hex escape takes every hex digit after it: "\x83C" would be
    // read as one escape.
    NativeSink_PutCS(&sink, "\x83o\x83" "C\x83g)");  // "バイト)" in CP932
    return NativeSink_Finish(&sink);
}

// The input's path is set only after every check has passed, so each other outcome leaves the
// former choice in place.
FileInputOutcome FileInput_Choose(const TFileInputHost* host, tova_bool plate)
{
    constexpr char kTitle[] = "Exception";
    int64_t budget = host->budget(host->user);
    if (budget < 0)
        return FileInputOutcome::NoBudget;
    // The input's own file is counted in the form's total: it is the one replaced.
    const char* current = host->currentPath(host->user);
    if (current && current[0]) {
        const int64_t length = host->fileLength(host->user, current);
        // A native control goes on when its current file cannot be measured, with that file's
        // share still counted in the budget.
        if (length >= 0)
            budget -= length;
        else if (plate)
            return FileInputOutcome::CurrentUnreadable;
    }
    char filter[1024];
    const int32_t need = FileInput_Filter(host->accept(host->user), host->language, filter, sizeof filter);
    // A filter cut short is never shown: one that does not fit the buffer is handled like an empty
    // one.
    if (need == 0 || need >= static_cast<int32_t>(sizeof filter)) {
        host->message(host->user, UIText_Get(154, host->language), kTitle, 1);
        return FileInputOutcome::NoAcceptedType;
    }
    char path[1024];
    if (!host->runDialog(host->user, filter, path, sizeof path))
        return FileInputOutcome::Cancelled;
    const int64_t length = host->fileLength(host->user, path);
    if (length < 0) {
        if (!plate)
            host->message(host->user, "File Exception!!", kTitle, 1025);
        return FileInputOutcome::FileError;
    }
    // Subtracting the current file can turn the budget negative if that file has grown since it
    // was counted. Testing this first also means the cast only sees values from 0 up to the 32-bit
    // budget it started from.
    if (budget < 0 || !FileInput_SizeAllowed(static_cast<int32_t>(budget), length)) {
        char text[512];
        FileInput_SizeMessage(host->language, length, text, sizeof text);
        host->message(host->user, text, kTitle, 1);
        return FileInputOutcome::TooLarge;
    }
    switch (host->readAndCheck(host->user, path, length)) {
    case 1:
        host->setPath(host->user, path);
        return FileInputOutcome::Chosen;
    case 0:
        host->message(host->user, UIText_Get(156, host->language), kTitle, 1);
        return FileInputOutcome::Restricted;
    case -2:
        if (!plate)
            host->message(host->user, "Memory Exception!!", kTitle, 1025);
        return FileInputOutcome::MemoryError;
    // Takes -1 and any result not listed above, so an unknown answer never selects the file.
    default:
        if (!plate)
            host->message(host->user, "File Exception!!", kTitle, 1025);
        return FileInputOutcome::FileError;
    }
}
