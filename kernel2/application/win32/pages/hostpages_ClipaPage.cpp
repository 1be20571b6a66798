// Second-line host layer: the snippet-card pages.
#include "application/win32/pages/hostpages_ClipaPage.h"

#include "application/win32/net/hostnet_HTTPStream.h"
#include "application/win32/net/hostnet_Peers.h"
#include "application/win32/pages/hostpages_Text.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"

#include "kernel/package/brek/cardart/brek_cardart.h"
#include "platform/sys/files.h"

#include <cstdio>
#include <cstring>

#include <strings.h>

namespace tova2 {

namespace {

// Loads a saved card file into one shared page state and shows it in a viewer made for that page.
// Initialization builds the pictures, the button file and the icon table; opening then parses the
// file into the record, completes its fields, has it rendered to HTML and registers header, footer
// and body as viewer parts 0, 1 and 2. The renderer calls back for picture URLs, which must match
// the names the pictures are registered under. Closing drops what belongs to one card and keeps
// the built-in pictures for the next.
constexpr uint32_t kMemoryFrom_Cards = TOVA_MEMFROM_ANONYMOUS;
constexpr char kImageScheme[] = "clipa-image:";
// Used as the action of the footer's form, so pressing the button comes back as a link that
// ClipaPage_OnLink recognises by this beginning.
constexpr char kDetailsScheme[] = "substantiate:";
constexpr char kDetailsRefused[] = "substantiate_inval:";
// Part kinds of the viewer: HTML, GIF, BMP, plain text.
constexpr int32_t kKind_HTML = 0;
constexpr int32_t kKind_GIF = 1;
constexpr int32_t kKind_BMP = 5;
constexpr int32_t kKind_Text = 7;
constexpr int32_t kBox_OK = 257;
constexpr int32_t kBox_YesNo = 2052;
constexpr int32_t kBox_Notice = 1;
constexpr int32_t kAnswer_Yes = 6;

// The single page state, so one card is shown at a time and opening another closes the first.
TClipaPageState gState;
// Backs the fData of the icons in gState.fIcons, which point into it; it is freed as a whole and
// the icons are not freed singly.
uint8_t* gIconBlock = nullptr;

// The built-in pictures: name, size in pixels, file size, face colour.
struct TImageRow {
    const char* fName;
    int32_t fWidth;
    int32_t fHeight;
    // The exact length the picture writer has to report; with any other result MakeImage fails.
    int32_t fFileSize;
    uint32_t fFace;
};
// The bitmap sizes fit three bytes a pixel with rows padded to four: the button has 212 * 20 =
// 4240 bytes of pixels and 56 more, the footer 720 * 77 = 55440 and 54 more. A changed width or
// height therefore needs a new file size too.
constexpr TImageRow kImages[kClipaImage_Count] = {
    {"card_body.gif", 240, 101, 4240, 0xFFF6E8},
    {"snip_body.bmp", 240, 100, 72056, 0xF4F8FF},
    {"snip_header.bmp", 240, 101, 72776, 0xC8DCF8},
    {"snip_footer.bmp", 240, 77, 55494, 0xC8DCF8},
    {"snip_button.bmp", 70, 20, 4296, 0xE0E0E0},
};

// Asks for at least one byte, so that a null result means failure even for an empty block.
uint8_t* Alloc(int32_t size)
{
    TovaMemoryFromScope from(kMemoryFrom_Cards);
    return static_cast<uint8_t*>(tova_std_memory_alloc(size > 0 ? size : 1));
}

void Free(void* block)
{
    if (block)
        tova_std_memory_free(block);
}

// Builds one table row's picture in memory. A failed one keeps its block with size 0;
// ClipaPage_Finalize frees it after ClipaPage_Initialize gives up.
bool MakeImage(int32_t index)
{
    const TImageRow& row = kImages[index];
    TClipaImage& image = gState.fImages[index];
    std::snprintf(image.fName, sizeof image.fName, "%s", row.fName);
    image.fData = Alloc(row.fFileSize);
    if (!image.fData)
        return false;
    bool made = false;
    if (index == kClipaImage_CardBody) {
        // Three bytes for each pixel and 16 to spare: 240 * 101 * 3 + 16 = 72736.
        uint8_t* scratch = Alloc(row.fWidth * row.fHeight * 3 + 16);
        auto* child = reinterpret_cast<int16_t*>(Alloc(kClipaIconChild_Count * static_cast<int32_t>(sizeof(int16_t))));
        const uint32_t palette[4] = {0xFFFFFF, 0x806040, row.fFace, 0x000000};
        made = scratch && child &&
               ClipaGif_WriteFace(image.fData, row.fWidth, row.fHeight, row.fFileSize, palette, scratch, child) ==
                   row.fFileSize;
        Free(scratch);
        Free(child);
    } else {
        made = ClipaBitmap_Write(image.fData, row.fWidth, row.fHeight, row.fFileSize, row.fFace);
    }
    image.fSize = made ? row.fFileSize : 0;
    return made;
}

uint32_t ReadU32(const uint8_t* at)
{
    // Little-endian whatever the machine, and with no alignment needed. The top byte is cast
    // before its shift because 0x80 or more would not fit a signed int.
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// The icon table from its packed block: per entry the name's length, the
// name, the data's size and the data.
bool LoadIcons()
{
    uint8_t* scratch = Alloc(kClipaIconScratch_Bytes);
    auto* child = reinterpret_cast<int16_t*>(Alloc(kClipaIconChild_Count * static_cast<int32_t>(sizeof(int16_t))));
    // Packing runs twice: without a target it only yields the size, then it fills a block of that
    // size. Both passes use the same scratch buffers, so these are freed after the second.
    int32_t size = scratch && child ? ClipaIcons_Pack(nullptr, scratch, child) : 0;
    gIconBlock = size > 0 ? Alloc(size) : nullptr;
    if (gIconBlock)
        size = ClipaIcons_Pack(gIconBlock, scratch, child);
    Free(scratch);
    Free(child);
    if (!gIconBlock)
        return false;
    const uint8_t* at = gIconBlock;
    const uint8_t* end = gIconBlock + size;
    for (TClipaImage& icon : gState.fIcons) {
        if (end - at < 4)
            return false;
        const uint32_t nameLength = ReadU32(at);
        at += 4;
        // The name must leave room for its terminator, at most 19 bytes in the 20-byte field. That
        // bound is tested first, so adding 4 for the size that follows cannot overflow.
        if (nameLength >= sizeof icon.fName || static_cast<uint32_t>(end - at) < nameLength + 4)
            return false;
        std::memcpy(icon.fName, at, nameLength);
        icon.fName[nameLength] = 0;
        at += nameLength;
        const uint32_t dataSize = ReadU32(at);
        at += 4;
        if (static_cast<uint32_t>(end - at) < dataSize)
            return false;
        // An entry without data is valid and gets a null pointer, which makes ClipaPage_Icon
        // answer none for it.
        icon.fData = dataSize ? const_cast<uint8_t*>(at) : nullptr;
        icon.fSize = static_cast<int32_t>(dataSize);
        at += dataSize;
    }
    return true;
}

// The button picture written into the main program's temporary folder and
// read back as the host's 70 by 20 bitmap.
bool WriteButton()
{
    char folder[260];
    char path[300];
    if (!KernelHostCore_TemporaryPath(folder, sizeof folder))
        return false;
    const int n = std::snprintf(path, sizeof path, "%s/%s", folder, kImages[kClipaImage_SnipButton].fName);
    if (n <= 0 || n >= static_cast<int>(sizeof path))
        return false;
    const TClipaImage& image = gState.fImages[kClipaImage_SnipButton];
    const plat::FileHandle file = plat::FileOpen(path, plat::FileAccess::Write, plat::FileCreation::CreateAlways);
    if (file == plat::kNoFile)
        return false;
    const bool written = plat::FileWrite(file, image.fData, static_cast<size_t>(image.fSize)) == image.fSize;
    // The close comes first in the test so that the file is closed even after a short write; a
    // failed close counts as a failed write.
    if (!plat::FileClose(file) || !written)
        return false;
    int32_t length = 0;
    char* bytes = PageText_ReadFile(path, image.fSize, &length);
    const auto* bmp = reinterpret_cast<const uint8_t*>(bytes);
    // Width and height lie at offsets 18 and 22 of a BMP file, so 22 + 4 = 26 bytes must be there
    // before they are read.
    if (!bmp || length < 26 || bmp[0] != 'B' || bmp[1] != 'M' || ReadU32(bmp + 18) != 70 || ReadU32(bmp + 22) != 20) {
        Free(bytes);
        return false;
    }
    gState.fButtonBitmap = reinterpret_cast<uint8_t*>(bytes);
    gState.fButtonSize = length;
    return true;
}

// Frees what one card brought, its body and attachments, and zeroes the counts so that a second
// call finds nothing left. Built-in pictures and icons are not touched.
void ForgetParts()
{
    Free(gState.fBody);
    gState.fBody = nullptr;
    gState.fBodyLength = 0;
    for (int32_t i = 0; i < gState.fAttachmentCount; ++i)
        Free(gState.fAttachments[i].fData);
    gState.fAttachmentCount = 0;
}

}  // namespace

// The caller owns the returned text. A failed append is remembered in fFailed, so one test after
// both appends is enough.
char* ClipaPage_ImageURL(const char* name)
{
    TPageText url{};
    PageText_AppendCS(&url, kImageScheme);
    PageText_AppendCS(&url, name);
    if (url.fFailed) {
        PageText_Free(&url);
        return nullptr;
    }
    return url.fText;
}

namespace {

// Registers a picture under the same URL that ClipaPage_AnswerStyle and the footer write into the
// HTML. The URL text is freed here whether or not the viewer accepts the picture.
bool AddImage(int32_t part, const TClipaImage& image, int32_t kind, int32_t icon)
{
    char* url = ClipaPage_ImageURL(image.fName);
    const bool added = url && ClipaViewer_AddData(gState.fViewer, part, url, kind, image.fData, image.fSize, icon) == 0;
    Free(url);
    return added;
}

// The icon a Cat field names, registered for a part.
bool RegisterIcon(int32_t part)
{
    const char* cat = nullptr;
    const int32_t length = ClipaRecord_GetField(gState.fRecord, 6, &cat);
    const TClipaImage* icon = length > 0 ? ClipaPage_Icon(cat, length) : nullptr;
    // A card without category, or with one that has no icon, is still a good card: this fails only
    // when an existing icon cannot be added.
    return !icon || AddImage(part, *icon, kKind_GIF, 1);
}

// Whether a card text's "Type:" line names the type (any case).
bool TypeLineSays(const char* text, int32_t length, const char* type)
{
    // The first line that begins with "Type:" decides and later ones are not looked at. Blanks
    // before the value and blanks or a carriage return after it are dropped, so "type:  card \r"
    // names CARD. The comparison is fixed at four characters, so only names of that length can be
    // asked for.
    for (const char* line = text; line && line < text + length;) {
        const char* end = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(text + length - line)));
        const char* stop = end ? end : text + length;
        if (stop - line >= 5 && strncasecmp(line, "Type:", 5) == 0) {
            const char* value = line + 5;
            while (value < stop && *value == ' ')
                ++value;
            while (stop > value && (stop[-1] == '\r' || stop[-1] == ' '))
                --stop;
            return stop - value == 4 && strncasecmp(value, type, 4) == 0;
        }
        line = end ? end + 1 : nullptr;
    }
    return false;
}

}  // namespace

tova_bool ClipaRecord_StampDate(TClipaRecord* record)
{
    // The peer counts months from 0.
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0;
    (void)tovaGetCurrentDatePeer(&year, &month, &day, &hour, &minute, &second, &weekday);
    char date[32];
    // For example 5 January 1998, 9:07, arrives with month 0 and becomes "98/01/05 09:07".
    const int n = std::snprintf(date, sizeof date, "%02d/%02d/%02d %02d:%02d", year % 100, month + 1, day, hour, minute);
    return ClipaRecord_SetField(record, 8, date, n) == 0 ? tova_true : tova_false;
}

namespace {

bool SetBase64Field(TClipaRecord* record, int32_t field, const char* text, int32_t length)
{
    // The first call has no output buffer and only measures; the second writes into a buffer one
    // byte larger than that.
    const int32_t size = tova_format_base64(nullptr, text, length, nullptr, 0, nullptr);
    auto* encoded = reinterpret_cast<char*>(Alloc(size + 1));
    if (!encoded)
        return false;
    const int32_t n = tova_format_base64(encoded, text, length, nullptr, 0, nullptr);
    const bool set = ClipaRecord_SetField(record, field, encoded, n) == 0;
    Free(encoded);
    return set;
}

}  // namespace

tova_bool ClipaRecord_FillTitle(TClipaRecord* record)
{
    const char* text = nullptr;
    // A title that is already there is left alone, so calling this again changes nothing.
    if (ClipaRecord_GetField(record, 3, &text) > 0)
        return tova_true;
    int32_t length = ClipaRecord_GetField(record, 2, &text);
    if (length <= 0) {
        text = "\x96\xB3\x91\xE8";  // "untitled"
        length = static_cast<int32_t>(std::strlen(text));
    }
    return SetBase64Field(record, 3, text, length) ? tova_true : tova_false;
}

tova_bool ClipaRecord_PadSnipBody(TClipaRecord* record)
{
    const char* text = nullptr;
    int32_t length = ClipaRecord_GetField(record, 4, &text);
    // A missing body counts as an empty one and becomes 100 blanks.
    if (length < 0) {
        text = "";
        length = 0;
    }
    // Padding goes by display cells, not bytes, because a character may take more than one cell. A
    // body of 37 cells gets 63 blanks; one of 100 cells or more gets none and is not cut.
    const int32_t cells = ClipaPage_CountCells(text, length);
    TPageText padded{};
    PageText_Append(&padded, text, length);
    for (int32_t i = cells; i < 100; ++i)
        PageText_Append(&padded, " ", 1);
    const bool set = !padded.fFailed && SetBase64Field(record, 4, padded.fText ? padded.fText : "", padded.fLength);
    PageText_Free(&padded);
    return set ? tova_true : tova_false;
}

namespace {

// Replaces the kept body with a copy of at most 102400 bytes, so a text of 150000 bytes loses its
// last 47600. Without memory the length is 0 as well, so pointer and length stay in step.
bool KeepBody(const char* text, int32_t length)
{
    Free(gState.fBody);
    gState.fBody = PageText_Copy(text, length > kClipaPage_BodyLimit ? kClipaPage_BodyLimit : length);
    gState.fBodyLength = gState.fBody ? (length > kClipaPage_BodyLimit ? kClipaPage_BodyLimit : length) : 0;
    return gState.fBody != nullptr;
}

// A CARD's MIME data: its text part is the body, every further part an
// attachment under "cid:" and its id; a name taken already is skipped.
bool UnpackMIME(const char* data, int32_t length)
{
    // The reader is a local, so the body and attachments that outlive this call are copied out of
    // it.
    TClipaMIMEReader reader;
    if (!ClipaMIMEReader_Read(&reader, data, length))
        return false;
    bool haveText = false;
    for (int32_t i = 0; i < reader.fCount; ++i) {
        const TClipaMIMEPart& part = reader.fParts[i];
        // Only the first text part becomes the body; a later one is treated like a picture and
        // stored as an attachment.
        if (part.fText && !haveText) {
            haveText = true;
            if (!KeepBody(part.fData, part.fLength))
                return false;
            continue;
        }
        // A full table is handled like a name already taken: from the 17th distinct part on, parts
        // are passed over and the card still loads.
        bool taken = gState.fAttachmentCount >= kClipaPage_MaxAttachments;
        for (int32_t j = 0; !taken && j < gState.fAttachmentCount; ++j)
            taken = std::strcmp(gState.fAttachments[j].fName, part.fName) == 0;
        if (taken)
            continue;
        TClipaAttachment& attachment = gState.fAttachments[gState.fAttachmentCount];
        attachment = TClipaAttachment{};
        attachment.fData = PageText_Copy(part.fData, part.fLength);
        if (!attachment.fData)
            return false;
        attachment.fSize = part.fLength;
        std::snprintf(attachment.fName, sizeof attachment.fName, "%s", part.fName);
        const char* id = part.fContentId;
        size_t idLength = std::strlen(id);
        // The header's angle brackets are replaced by the URL scheme, so "<pic1>" is stored as
        // "cid:pic1", the form in which HTML refers to a MIME part.
        if (idLength >= 2 && id[0] == '<' && id[idLength - 1] == '>')
            std::snprintf(attachment.fContentId, sizeof attachment.fContentId, "cid:%.*s",
                          static_cast<int>(idLength - 2), id + 1);
        else
            std::snprintf(attachment.fContentId, sizeof attachment.fContentId, "%s", id);
        const char* dot = std::strrchr(attachment.fName, '.');
        attachment.fKind = dot && strcasecmp(dot + 1, "bmp") == 0 ? kKind_BMP : kKind_GIF;
        // Counted only once the entry is complete, so a failed copy above leaves no half-filled
        // attachment for ForgetParts to free.
        ++gState.fAttachmentCount;
    }
    return true;
}

}  // namespace

void ClipaPage_BuildFooter(TPageText* page, const char* url, int32_t length)
{
    char line[256];
    std::snprintf(line, sizeof line, "<html><head><title></title></head><body background=\"%s%s\">", kImageScheme,
                  kImages[kClipaImage_SnipFooter].fName);
    PageText_AppendCS(page, line);
    PageText_AppendCS(page, "<table border=\"0\" width=\"240\"><tr><td width=\"80\"></td><td height=\"34\">");
    // The length is tested before the seven characters are compared, since a field may be shorter.
    // The card's own URL is not written into the form: ClipaPage_OnLink takes it from the record
    // again when the button is pressed.
    if (url && length >= 7 && strncasecmp(url, "http://", 7) == 0) {
        std::snprintf(line, sizeof line, "<form method=\"GET\" action=\"%s\"><input type=\"submit\" value=\"%s\"></form>",
                      kDetailsScheme, KernelHostCore_Text(123));
        PageText_AppendCS(page, line);
    }
    PageText_AppendCS(page, "</td></tr></table>");
    PageText_AppendCS(page, "</body></html>");
}

namespace {

bool AddFooter()
{
    // Field 2 holds the details URL. A card without it still gets its footer, only with no button
    // in it.
    TPageText page{};
    const char* url = nullptr;
    const int32_t length = ClipaRecord_GetField(gState.fRecord, 2, &url);
    ClipaPage_BuildFooter(&page, url, length);
    const bool set = !page.fFailed && ClipaViewer_SetPart(gState.fViewer, 1, kKind_HTML, page.fText, page.fLength);
    PageText_Free(&page);
    return set;
}

// Hands the loaded card to the viewer and stops at the first refusal. A null header, as a CARD
// without MIME data has, is replaced by the empty page.
bool RegisterParts(const char* header, int32_t headerLength)
{
    bool ok = header ? ClipaViewer_SetPart(gState.fViewer, 0, kKind_HTML, header, headerLength)
                     : ClipaViewer_SetPart(gState.fViewer, 0, kKind_HTML, kClipaPage_EmptyHeader,
                                           static_cast<int32_t>(sizeof kClipaPage_EmptyHeader - 1));
    // A snip's icon is registered for the header alone, a CARD's for the body part as well.
    ok = ok && RegisterIcon(0) && (gState.fSnippet || RegisterIcon(2));
    if (gState.fSnippet) {
        ok = ok && AddImage(0, gState.fImages[kClipaImage_SnipHeader], kKind_BMP, 0) &&
             AddImage(2, gState.fImages[kClipaImage_SnipBody], kKind_BMP, 0) &&
             AddImage(1, gState.fImages[kClipaImage_SnipFooter], kKind_BMP, 0);
    } else {
        ok = ok && AddImage(0, gState.fImages[kClipaImage_CardBody], kKind_GIF, 0);
    }
    // Without a kept body, part 2 is still set, as empty plain text.
    ok = ok && (gState.fBody ? ClipaViewer_SetPart(gState.fViewer, 2, kKind_HTML, gState.fBody, gState.fBodyLength)
                             : ClipaViewer_SetPart(gState.fViewer, 2, kKind_Text, "", 0));
    for (int32_t i = 0; ok && i < gState.fAttachmentCount; ++i) {
        const TClipaAttachment& a = gState.fAttachments[i];
        // ClipaViewer_AddData reports success as 0, while ClipaViewer_SetPart answers true, so the
        // two are tested in opposite ways.
        ok = ClipaViewer_AddData(gState.fViewer, 2, a.fContentId, a.fKind, a.fData, a.fSize, 0) == 0;
    }
    // A CARD is built without footer: its one picture is its background.
    return ok && (!gState.fSnippet || AddFooter());
}

// Reads the card file into the record and the viewer's parts; false when
// it is refused (its reason shown, except for a file that cannot be read).
bool LoadFile(const char* path)
{
    int32_t length = 0;
    char* text = PageText_ReadFile(path, 0x7FFFFFFE, &length);
    if (!text)
        return false;
    // The type is read from the raw text because the message for a refused file depends on it even
    // when the record cannot be parsed.
    const bool card = TypeLineSays(text, length, "CARD");
    const int32_t parsed = ClipaRecord_Parse(gState.fRecord, text, length);
    // ClipaPage_OnLink sets fDetailsRequested and closing a page does not clear it, so a CARD
    // refused after a details request gets message 125 instead of 129. Parser result -105
    // overrides either with 130.
    int32_t message = card ? (gState.fDetailsRequested ? 125 : 129) : 124;
    bool ok = parsed == 0;
    if (parsed == -105)
        message = 130;
    // Must be set before the HTML is made, because ClipaPage_ResolveImage reads it during the
    // rendering to choose between snip and CARD artwork.
    gState.fSnippet = ok && gState.fRecord->fKind == 0;
    // Date and title are completed before the rendering below, so that the HTML is made from the
    // finished fields.
    ok = ok && ClipaRecord_StampDate(gState.fRecord) && ClipaRecord_FillTitle(gState.fRecord);
    const char* header = nullptr;
    int32_t headerLength = 0;
    if (ok && gState.fSnippet) {
        const char* body = nullptr;
        int32_t bodyLength = 0;
        ok = ClipaRecord_PadSnipBody(gState.fRecord) &&
             ClipaRecord_MakeHTML(gState.fRecord, ClipaPage_ResolveImage, &header, &headerLength, &body, &bodyLength) ==
                 0 &&
             KeepBody(body, bodyLength);
    } else if (ok) {
        const char* mime = nullptr;
        const int32_t mimeLength = ClipaRecord_GetField(gState.fRecord, 7, &mime);
        // Only a CARD with MIME data is rendered; otherwise header stays null and no body is kept.
        if (mimeLength > 0)
            ok = ClipaRecord_MakeHTML(gState.fRecord, ClipaPage_ResolveImage, &header, &headerLength, nullptr,
                                      nullptr) == 0 &&
                 UnpackMIME(mime, mimeLength);
    }
    ok = ok && RegisterParts(header, headerLength);
    Free(text);
    if (!ok)
        (void)KernelHostWnd_MessageBox(KernelHostCore_Text(message), "", kBox_OK);
    return ok;
}

}  // namespace

TClipaPageState* ClipaPage_State() { return &gState; }

int32_t ClipaPage_Initialize()
{
    // Starting from an empty state keeps a repeated call from losing the blocks of the earlier
    // one.
    ClipaPage_Finalize();
    gState.fRecord = TBrowser_SP_Initialize() ? ClipaRecord_New() : nullptr;
    bool ok = gState.fRecord != nullptr;
    for (int32_t i = 0; ok && i < kClipaImage_Count; ++i)
        ok = MakeImage(i);
    // The button file is written from the picture made in the loop above, so the pictures have to
    // come first.
    ok = ok && WriteButton() && LoadIcons();
    gState.fPageBuffer = ok ? reinterpret_cast<char*>(Alloc(132)) : nullptr;
    if (!ok || !gState.fPageBuffer) {
        // The same cleanup serves a partly built state, since Free accepts the pointers that were
        // not reached.
        ClipaPage_Finalize();
        return 0;
    }
    return 1;
}

// A shown page is closed first, while its record and pictures still exist. Clearing the whole
// state at the end removes the pointers just freed, the icons' pointers into the block among them,
// and the remembered path, so ClipaPage_Reopen then answers none.
void ClipaPage_Finalize()
{
    if (gState.fShown)
        ClipaPage_Close();
    ForgetParts();
    ClipaViewer_Delete(gState.fDetailsPane);
    ClipaRecord_Delete(gState.fRecord);
    for (TClipaImage& image : gState.fImages)
        Free(image.fData);
    Free(gIconBlock);
    gIconBlock = nullptr;
    Free(gState.fButtonBitmap);
    Free(gState.fPageBuffer);
    gState = TClipaPageState{};
}

TClipaViewer* ClipaPage_Open(const char* path, const char* location)
{
    if (!path || !location)
        return nullptr;
    // The caller may pass the remembered texts, which closing forgets.
    char openPath[sizeof gState.fPath];
    char openLocation[sizeof gState.fLocation];
    std::snprintf(openPath, sizeof openPath, "%s", path);
    std::snprintf(openLocation, sizeof openLocation, "%s", location);
    if (gState.fShown || gState.fViewer)
        ClipaPage_Close();
    const int32_t setting = KernelHostCore_FontSizeSetting();
    // Each setting below 3 doubles the factor of the next: with a base of 10, setting 2 gives 20,
    // setting 1 gives 40 and setting 0 gives 80. From 3 on the value is 0.
    TBrowser_SetCardPreferences(setting < 3 ? (1 << (3 - setting)) * KernelHostCore_FontBase() : 0);
    ForgetParts();
    gState.fViewer = ClipaViewer_New();
    if (!gState.fViewer) {
        KernelHostCore_Refresh();
        return nullptr;
    }
    gState.fViewer->fProgressive = tova_true;
    // Makes the record here when ClipaPage_Initialize has not left one.
    if (!gState.fRecord)
        gState.fRecord = ClipaRecord_New();
    // Every failure from here on goes through ClipaPage_Close, which removes the new viewer and
    // whatever parts were already loaded.
    if (!gState.fRecord || !LoadFile(openPath)) {
        ClipaPage_Close();
        return nullptr;
    }
    // Announced only after the file has loaded, so a card refused by LoadFile announces no
    // location.
    KernelHostWnd_NotifyCurrentURL(openLocation);
    if (!ClipaViewer_SetRootURL(gState.fViewer, "http:///")) {
        ClipaPage_Close();
        return nullptr;
    }
    // Remembered only now, so that ClipaPage_Reopen repeats a page that got this far. The local
    // buffers have the sizes of the fields, so whole buffers can be copied.
    std::memcpy(gState.fPath, openPath, sizeof openPath);
    std::memcpy(gState.fLocation, openLocation, sizeof openLocation);
    ClipaViewer_LayOutAndShow(gState.fViewer);
    // Until this is set, ClipaPage_OnLink and ClipaPage_FragmentJump answer 0 without touching the
    // viewer.
    gState.fShown = tova_true;
    return gState.fViewer;
}

TClipaViewer* ClipaPage_Reopen()
{
    if (!gState.fPath[0])
        return nullptr;
    return ClipaPage_Open(gState.fPath, gState.fLocation);
}

// Also undoes an opening that failed halfway, when fShown is not yet set. The record is emptied
// but kept for the next card, and the built-in pictures stay until ClipaPage_Finalize.
void ClipaPage_Close()
{
    ClipaViewer_Delete(gState.fViewer);
    gState.fViewer = nullptr;
    ClipaViewer_Delete(gState.fDetailsPane);
    gState.fDetailsPane = nullptr;
    ClipaRecord_Reset(gState.fRecord);
    ForgetParts();
    // The card viewer took the core's TCP wake-ups while it loaded.
    (void)tovaTCPSetWakeUpCallbackPeer(HTTPStream_WakeUpByTCP, nullptr);
    KernelHostCore_Refresh();
    gState.fPath[0] = 0;
    gState.fLocation[0] = 0;
    gState.fShown = tova_false;
}

int32_t ClipaPage_OnLink(const char* url)
{
    if (!gState.fShown || !url)
        return 0;
    // Any link followed on the card ends an earlier details pane, even when the link turns out not
    // to be a details link.
    ClipaViewer_Delete(gState.fDetailsPane);
    gState.fDetailsPane = nullptr;
    if (std::strncmp(url, kDetailsScheme, sizeof kDetailsScheme - 1) == 0) {
        // Declining still answers 1, because the link has been dealt with and must not be followed
        // as an ordinary one.
        if (KernelHostWnd_MessageBox(KernelHostCore_Text(122), "", kBox_YesNo) != kAnswer_Yes)
            return 1;
        gState.fDetailsPane = ClipaViewer_New();
        const char* details = nullptr;
        // Nothing is fetched, and no request noted, when the pane cannot be made or field 2 is
        // empty.
        if (gState.fDetailsPane && ClipaRecord_GetField(gState.fRecord, 2, &details) > 0) {
            ClipaRecord_FetchDetails(gState.fRecord, details);
            gState.fDetailsRequested = tova_true;
        }
        return 1;
    }
    // A refused details request comes as a link to this scheme, also
    // behind the server's own address.
    const size_t length = std::strlen(url);
    constexpr size_t kRefused = sizeof kDetailsRefused - 1;
    // Matches the scheme at the beginning or at the very end of the URL. The length test keeps the
    // second comparison from starting before the text. The details test above cannot catch this
    // scheme, as the two differ at the character after "substantiate".
    if (std::strncmp(url, kDetailsRefused, kRefused) == 0 ||
        (length >= kRefused && std::strcmp(url + length - kRefused, kDetailsRefused) == 0)) {
        (void)KernelHostWnd_MessageBox(KernelHostCore_Text(126), "", kBox_Notice);
        return 1;
    }
    return 0;
}

int32_t ClipaPage_FragmentJump(const char* fragment)
{
    if (!gState.fShown || !fragment)
        return 0;
    return TViewerWindow_DoI18NFragmentJump(gState.fViewer, fragment);
}

int32_t ClipaPage_CheckDownload(int32_t httpStatus, const char* data, int32_t length)
{
    int32_t message = 0;
    // A status of 0 or less is not taken as an error; the data then goes on to the size checks.
    if (httpStatus > 0 && httpStatus != 200 && httpStatus != 301 && httpStatus != 302 && httpStatus != 304)
        message = 126;
    else if (length <= 1024)
        return 1;
    else if (!(data && TypeLineSays(data, length, "SNIP")) && length < 102401)
        return 1;
    else
        message = 63;
    // Stopped before the message box opens, so that the timer does not run on while the box waits
    // for an answer.
    KernelHostWnd_KillDownloadTimer();
    (void)KernelHostWnd_MessageBox(KernelHostCore_Text(message), "", kBox_OK);
    return 0;
}

int32_t ClipaPage_GetField(int32_t field, char* out, int32_t size)
{
    const char* text = nullptr;
    const int32_t length = ClipaRecord_GetField(gState.fRecord, field, &text);
    if (length <= 0 || !out || size <= 0)
        return 28;
    // Cuts the field to size - 1 bytes and always terminates it; a cut value still answers 0.
    std::snprintf(out, static_cast<size_t>(size), "%.*s", static_cast<int>(length), text);
    return 0;
}

// Passed to ClipaRecord_MakeHTML by LoadFile. An unknown category is no error: the answer then has
// no icon URL but still names the frame pictures.
int32_t ClipaPage_ResolveImage(const char* cat, int32_t length, TClipaStyle* style)
{
    if (!cat || !style || length < 0)
        return -8;
    style->fHostWord = &gState;
    return ClipaPage_AnswerStyle(style, ClipaPage_Icon(cat, length), gState.fSnippet);
}

// On success the caller owns the URL texts. On failure all three fields are freed, also those not
// reached, so they must be null or hold kernel memory on entry. For a CARD, fBodyImage is not set.
int32_t ClipaPage_AnswerStyle(TClipaStyle* style, const TClipaImage* icon, tova_bool snip)
{
    bool ok = true;
    if (icon)
        ok = (style->fIconURL = ClipaPage_ImageURL(icon->fName)) != nullptr;
    if (snip) {
        ok = ok && (style->fHeaderImage = ClipaPage_ImageURL(kImages[kClipaImage_SnipHeader].fName)) != nullptr;
        ok = ok && (style->fBodyImage = ClipaPage_ImageURL(kImages[kClipaImage_SnipBody].fName)) != nullptr;
    } else {
        ok = ok && (style->fHeaderImage = ClipaPage_ImageURL(kImages[kClipaImage_CardBody].fName)) != nullptr;
    }
    if (ok)
        return 0;
    Free(style->fIconURL);
    Free(style->fHeaderImage);
    Free(style->fBodyImage);
    style->fIconURL = style->fHeaderImage = style->fBodyImage = nullptr;
    return -6;
}

int32_t ClipaPage_CountCells(const char* text, int32_t length) { return ClipaViewer_DisplayCells(text, length); }

// The index is checked against the table and the entry must have data, so callers can use the
// picture without further tests.
const TClipaImage* ClipaPage_Icon(const char* cat, int32_t length)
{
    const int32_t index = ClipaCat_Index(cat, length);
    if (index < 0 || index >= kClipaIcon_Count || !gState.fIcons[index].fData)
        return nullptr;
    return &gState.fIcons[index];
}

// Answers none for an index outside the table and for a picture that has no data block.
const TClipaImage* ClipaPage_Image(int32_t index)
{
    return index >= 0 && index < kClipaImage_Count && gState.fImages[index].fData ? &gState.fImages[index] : nullptr;
}

}  // namespace tova2
