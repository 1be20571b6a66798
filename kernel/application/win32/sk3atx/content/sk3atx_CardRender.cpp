// Host layer: the snippet-card renderer, which hands the card the viewer holds to the mail viewer.
#include "application/win32/sk3atx/content/sk3atx_CardRender.h"

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "package/brek/brek_clipa.h"
#include "package/brek/brek_clipaimages.h"
#include "package/brek/brek_mail.h"
#include "package/brek/brek_mailbox.h"
#include "platform/sys/codepage.h"
#include "platform/sys/files.h"
#include "application/win32/sk3atx/content/sk3atx_MailRender.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include <strings.h>

namespace {

constexpr uint32_t kMemoryFrom_Card = TOVA_MEMFROM_TIDE_WND;
constexpr int32_t kPathCapacity = 2048;

TContentArea& Area() { return HostAreas().fContent; }

constexpr int32_t kCardTextLimit = 102400;
constexpr char kEmptyCardPage[] = "<html><head><title></title></head><body><hr></body></html>";

bool SetCardField(int32_t index, const char* text)
{
    return ClipaRecord_SetField(Area().fCardRecord, text, static_cast<int32_t>(std::strlen(text)), index) == 0;
}

// A card's MIME data, parsed into the mail object for the time of the
// card's rendering.
struct TCardMail {
    TBREKMail fMail;
    TBREKMailParser fParser;
    TBREKMailTree* fTree;
    bool fParsed;

    TCardMail() : fMail{}, fParser{}, fTree{nullptr}, fParsed{false} {}
    ~TCardMail()
    {
        BREKMail_Finalize(&fMail);
        BREKMailParser_ReleaseTree(&fParser, fTree);
        BREKMailParser_Finalize(&fParser);
    }
    TCardMail(const TCardMail&) = delete;
    TCardMail& operator=(const TCardMail&) = delete;

    bool Parse(const char* data, int32_t length)
    {
        TBREKMailSource source;
        (void)BREKMail_Initialize(&fMail);
        fParsed = BREKMailParser_Initialize(&fParser, nullptr, nullptr) == 0 &&
                  BREKMailParser_NewTree(&fParser, &fTree) == 0 && BREKMailSource_Initialize(&source) == 0;
        if (fParsed) {
            BREKMailSource_Set(&source, data, length);
            fParsed = BREKMailSource_Feed(&source, fTree) == 0 && BREKMailUtil_ParseMail(&fMail, fTree) == 0;
        }
        return fParsed;
    }
    // The first inline part: the card's own icon.
    const TBREKMailPart* InlineImage() const
    {
        for (int32_t i = 0; fParsed && i < BREKMail_PartCount(&fMail); ++i) {
            if (fMail.fParts[i].fInline)
                return &fMail.fParts[i];
        }
        return nullptr;
    }
};

// Every part goes to the viewer under "cid:" and its content id without
// angle brackets, a name given twice only once.
int32_t AddCardAttachments(TMailViewer* viewer, const TCardMail& card)
{
    const TBREKMail& mail = card.fMail;
    bool ok = true;
    for (int32_t i = 0; ok && i < BREKMail_PartCount(&mail); ++i) {
        const TBREKMailPart& part = mail.fParts[i];
        bool seen = false;
        for (int32_t k = 0; k < i; ++k)
            seen = seen || (part.fFileName[0] && std::strcmp(mail.fParts[k].fFileName, part.fFileName) == 0);
        if (seen)
            continue;
        const char* id = part.fContentId;
        while (*id == '<')
            ++id;
        char name[300];
        const int n = std::snprintf(name, sizeof name, "cid:%s", id);
        if (n > 0 && name[n - 1] == '>')
            name[n - 1] = 0;
        const char* dot = std::strrchr(part.fFileName, '.');
        ok = MailViewer_AddImage(viewer, name, static_cast<int32_t>(std::strlen(name)),
                                 MailRender_ImageType(dot ? dot + 1 : ""), part.fData, part.fLength, -1, -1) == 0;
    }
    return ok ? 0 : 20;
}

// The pictures of the card face reach the viewer under "clipa-image:" and
// their names, which the rendered pages refer to.
constexpr char kImageScheme[] = "clipa-image:";
constexpr char kInlineIcon[] = "zadad";


bool AddImageNamed(TMailViewer* viewer, const char* name, int32_t type, const void* data, int32_t length, int32_t width, int32_t height)
{
    char url[64];
    const int n = std::snprintf(url, sizeof url, "%s%s", kImageScheme, name);
    return n > 0 && static_cast<size_t>(n) < sizeof url &&
           MailViewer_AddImage(viewer, url, n, type, data, length, width, height) == 0;
}

// The icon of the card: its own inline picture when it decodes as GIF or
// JPEG, else the table's icon of its category, else the placeholder.
void ChooseIcon(const TCardMail& card)
{
    Area().fCardIcon = TCardIcon{};
    if (const TBREKMailPart* own = card.InlineImage(); own && ClipaImage_IsDecodable(own->fData, own->fLength)) {
        std::snprintf(Area().fCardIcon.fName, sizeof Area().fCardIcon.fName, "%s", kInlineIcon);
        Area().fCardIcon.fData = reinterpret_cast<const uint8_t*>(own->fData);
        Area().fCardIcon.fLength = own->fLength;
        return;
    }
    TClipaText cat;
    const char* name = nullptr;
    const int32_t index =
        ClipaRecord_GetField(Area().fCardRecord, &cat, kClipaField_IconSource) == 0 && ClipaCat_Index(cat.fText, cat.fLength) > 0
            ? ClipaCat_Index(cat.fText, cat.fLength)
        : ClipaRecord_GetField(Area().fCardRecord, &cat, kClipaField_Cat) == 0 ? ClipaCat_Index(cat.fText, cat.fLength)
                                                                              : -1;
    if (ClipaImageTable_GetName(&Area().fIconTable, index, &name) &&
        ClipaImageTable_GetData(&Area().fIconTable, index, &Area().fCardIcon.fData, &Area().fCardIcon.fLength)) {
        std::snprintf(Area().fCardIcon.fName, sizeof Area().fCardIcon.fName, "%s", name);
        return;
    }
    ClipaPlaceholder_Get(Area().fCardIcon.fPlaceholder);
    std::snprintf(Area().fCardIcon.fName, sizeof Area().fCardIcon.fName, "%s", kInlineIcon);
    Area().fCardIcon.fData = Area().fCardIcon.fPlaceholder;
    Area().fCardIcon.fLength = kClipaPlaceholder_Size;
}

char* ImageURL(const char* name)
{
    const int32_t length = static_cast<int32_t>(sizeof kImageScheme - 1 + std::strlen(name));
    char* url = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Card);
        url = static_cast<char*>(tova_std_memory_alloc(length + 1));
    }
    if (url)
        std::snprintf(url, static_cast<size_t>(length) + 1, "%s%s", kImageScheme, name);
    return url;
}

// The renderer's image procedure: the icon chosen for the card and the
// face pictures of its type.
int32_t CardImageProc(const TClipaRecord* record, TClipaImageResult* result)
{
    if (!record || !result)
        return TOVA_E_INVAL;
    *result = TClipaImageResult{};
    result->fOwnerWord = 1;
    const bool card = ClipaRecord_GetType(record) == kClipaType_Card;
    bool ok = true;
    if (Area().fCardIcon.fName[0])
        ok = (result->fIconSource = ImageURL(Area().fCardIcon.fName)) != nullptr;
    ok = ok && (result->fFirstImage = ImageURL(card ? "card_body.bmp" : "snip_header.bmp")) != nullptr;
    if (ok && !card)
        ok = (result->fSecondImage = ImageURL("snip_body.bmp")) != nullptr;
    if (!ok) {
        for (char* url : {result->fIconSource, result->fFirstImage, result->fSecondImage}) {
            if (url)
                tova_std_memory_free(url);
        }
        *result = TClipaImageResult{};
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

bool AddDecoration(TMailViewer* viewer, int32_t kind, int32_t colour, const char* name)
{
    uint8_t* bmp = nullptr;
    int32_t length = 0;
    if (!ClipaBitmaps_Get(kind, &bmp, &length, colour))
        return false;
    int32_t w = 0, h = 0;
    ClipaDecoration_Size(kind, &w, &h);
    const bool added = AddImageNamed(viewer, name, 18, bmp, length, w, h);
    tova_std_memory_free(bmp);
    return added;
}

// The details button is written to its file in the host's working folder
// and shown from there; without the file the card has no button.
bool AddButton(TMailViewer* viewer, const CClipaViewer* card)
{
    char path[kPathCapacity];
    const std::optional<std::string> data =
        ClipaViewer_WriteButtonFile(card, path, kPathCapacity) ? plat::ReadWholeFile(path) : std::nullopt;
    if (!data || data->empty() || data->size() >= 0x7FFFFFFF)
        return true;
    int32_t width = 0, height = 0;
    ClipaViewer_ButtonSize(&width, &height);
    return AddImageNamed(viewer, "snip_button.bmp", 18, data->data(), static_cast<int32_t>(data->size()), width, height);
}

}  // namespace

int32_t CardRender_Load(CBrowserGlue* glue, TMailViewer* viewer)
{
    if (!ClipaViewer_HoldsCard(&glue->fClipaViewer))
        return 20;
    int32_t length = 0;
    char* text = nullptr;
    {
        const plat::FileHandle file = plat::FileOpen(ClipaViewer_CardPath(&glue->fClipaViewer), plat::FileAccess::Read,
                                                     plat::FileCreation::OpenExisting, plat::FileShare::Read);
        const int64_t size = file == plat::kNoFile ? -1 : plat::FileSize(file);
        if (size >= 0 && size < 0x7FFFFFFF) {
            TovaMemoryFromScope from(kMemoryFrom_Card);
            text = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(size) + 1));
        }
        if (text && size > 0 && plat::FileRead(file, text, static_cast<size_t>(size)) != size) {
            tova_std_memory_free(text);
            text = nullptr;
        }
        if (file != plat::kNoFile)
            (void)plat::FileClose(file);
        length = static_cast<int32_t>(size);
    }
    if (!text)
        return 20;
    (void)ClipaProcs_SetImageProc(ClipaHost_Procs(), CardImageProc);
    if (!Area().fCardRecord)
        Area().fCardRecord = ClipaHost_NewRecord();
    if (!Area().fCardRecord || (!Area().fIconTable.fBlock && !ClipaImageTable_Build(&Area().fIconTable))) {
        tova_std_memory_free(text);
        return 19;
    }
    const int32_t parsed = ClipaRecord_Parse(Area().fCardRecord, text, length);
    tova_std_memory_free(text);
    if (parsed != 0)
        return parsed == kClipa_NoMemory ? 19 : 20;
    // The date the card is shown at, and an empty first text line.
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    (void)localtime_r(&now, &local);
    std::snprintf(date, sizeof date, "%02d/%02d/%02d %02d:%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    TClipaText field;
    if (ClipaRecord_SetDateText(Area().fCardRecord, date, static_cast<int32_t>(std::strlen(date))) != 0 ||
        (ClipaRecord_GetField(Area().fCardRecord, &field, kClipaField_Data1) != 0 && !SetCardField(kClipaField_Data1, "")))
        return 19;
    const bool card = ClipaRecord_GetType(Area().fCardRecord) == kClipaType_Card;
    if (!card) {
        // A snip's text fills its five lines of 20 columns.
        // The record takes its text fields as base64.
        char padded[512];
        char encoded[700];
        const bool has = ClipaRecord_GetField(Area().fCardRecord, &field, kClipaField_Data2) == 0;
        if (!CardRender_PadSnipText(has ? field.fText : "", padded, sizeof padded))
            return 19;
        const int32_t plain = static_cast<int32_t>(std::strlen(padded));
        if (tova_format_base64(nullptr, padded, plain, nullptr, 0, nullptr) >= static_cast<int32_t>(sizeof encoded))
            return 19;
        const int32_t n = tova_format_base64(encoded, padded, plain, nullptr, 0, nullptr);
        if (ClipaRecord_SetField(Area().fCardRecord, encoded, n, kClipaField_Data2) != 0)
            return 19;
    }
    // A card's own pictures come with its MIME data.
    TCardMail mail;
    if (card && ClipaRecord_GetField(Area().fCardRecord, &field, kClipaField_Body) == 0 && field.fLength > 0 &&
        !mail.Parse(field.fText, field.fLength))
        return 20;
    ChooseIcon(mail);
    // The card's own picture lives in `mail`: the icon must not point into it
    // once this returns.
    struct ForgetOwnIcon {
        ~ForgetOwnIcon()
        {
            if (Area().fCardIcon.fData && Area().fCardIcon.fData != Area().fCardIcon.fPlaceholder &&
                std::strcmp(Area().fCardIcon.fName, kInlineIcon) == 0) {
                Area().fCardIcon.fData = nullptr;
                Area().fCardIcon.fLength = 0;
            }
        }
    } forgetOwnIcon;
    // A snip's second page is its text rendered; a card's is its own text.
    const char* page = nullptr;
    int32_t html = 0;
    const char* second = nullptr;
    int32_t secondLength = 0;
    const bool rendered = ClipaRecord_MakeHTML(Area().fCardRecord, &page, &html, card ? nullptr : &second,
                                               card ? nullptr : &secondLength) == 0;
    if (!rendered && !card)
        return 20;
    if (MailViewer_AddBody(viewer, 0, 10, rendered ? page : kEmptyCardPage,
                           rendered ? html : static_cast<int32_t>(sizeof kEmptyCardPage - 1)) != 0)
        return 19;
    // The icon is a picture of the first page and, for a snip, of the second.
    const int32_t iconType = Area().fCardIcon.fLength > 0 && Area().fCardIcon.fData[0] == 0xFF ? MailRender_ImageType("jpg")
                                                                                 : MailRender_ImageType("gif");
    for (int32_t copy = 0; copy < (card ? 1 : 2); ++copy) {
        if (!AddImageNamed(viewer, Area().fCardIcon.fName, iconType, Area().fCardIcon.fData, Area().fCardIcon.fLength, -1, -1))
            return 19;
        viewer->fParts[viewer->fPartCount - 1].fIndex = copy == 0 ? 0 : 2;
    }
    const bool hasText = card ? ClipaRecord_GetField(Area().fCardRecord, &field, kClipaField_Data2) == 0
                              : (field = TClipaText{const_cast<char*>(second), secondLength}).fText != nullptr;
    const int32_t shown = hasText && field.fLength > kCardTextLimit ? kCardTextLimit : field.fLength;
    if (MailViewer_AddBody(viewer, 2, hasText ? 10 : 12, hasText ? field.fText : "", hasText ? shown : 0) != 0)
        return 19;
    const int32_t colour = ClipaViewer_Colour(Area().fCardRecord);
    const bool decorated = card ? AddDecoration(viewer, kClipaDecoration_CardBody, colour, "card_body.bmp")
                                : AddDecoration(viewer, kClipaDecoration_SnipHeader, colour, "snip_header.bmp") &&
                                      AddDecoration(viewer, kClipaDecoration_SnipBody, colour, "snip_body.bmp") &&
                                      AddDecoration(viewer, kClipaDecoration_SnipFooter, colour, "snip_footer.bmp") &&
                                      AddButton(viewer, &glue->fClipaViewer);
    if (!decorated)
        return 19;
    if (card)
        return mail.fParsed ? AddCardAttachments(viewer, mail) : 0;
    // A snip's footer page, with the details button for a page on the web.
    const bool details = ClipaRecord_GetField(Area().fCardRecord, &field, kClipaField_URL) == 0 &&
                         CardRender_HasDetailsButton(field.fText);
    TKernelText label{};
    GetGlueText(133, &label);
    char footer[1024];
    const int n = std::snprintf(
        footer, sizeof footer,
        "<html><head><title></title></head><body background=\"clipa-image:snip_footer.bmp\">"
        "<table border=\"0\" width=\"240\"><tr><td width=\"80\"></td><td height=\"34\">%s%s%s</td></tr></table>"
        "</body></html>",
        details ? "<form method=\"GET\" action=\"substantiate:\"><input type=\"submit\" value=\"" : "",
        details ? KernelText_Get(&label) : "", details ? "\"></form>" : "");
    KernelText_Free(&label);
    if (n < 0 || static_cast<size_t>(n) >= sizeof footer || MailViewer_AddBody(viewer, 1, 10, footer, n) != 0)
        return 19;
    return 0;
}

void CardRender_Clear()
{
    ClipaRecord_Delete(Area().fCardRecord);
    Area().fCardRecord = nullptr;
    ClipaImageTable_Clear(&Area().fIconTable);
    Area().fCardIcon = TCardIcon{};
}

const TClipaRecord* CardRender_Record() { return Area().fCardRecord; }

bool CardRender_PadSnipText(const char* text, char* out, int32_t size)
{
    constexpr int32_t kColumns = 20;
    constexpr int32_t kTotal = 100;
    int32_t column = 0;
    int32_t used = 0;
    int32_t n = 0;
    auto put = [&](char c) {
        if (n + 1 >= size)
            return false;
        out[n++] = c;
        return true;
    };
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p && used < kTotal;) {
        if (*p == '\r' || *p == '\n') {
            // A line break fills the rest of its line.
            const int32_t rest = kColumns - column;
            used += rest;
            column = 0;
            if (!put('\n'))
                return false;
            p += (p[0] == '\r' && p[1] == '\n') ? 2 : 1;
            continue;
        }
        const bool lead = plat::IsAnsiLeadByte(*p);
        const bool pictogram = lead && (*p == 0xF8 || *p == 0xF9);
        const int32_t width = lead ? 2 : 1;
        const int32_t bytes = lead && p[1] ? 2 : 1;
        int32_t take = width;
        if (pictogram && column + width >= kColumns)
            take = width + 1;  // a pictogram at the end of a line takes one column more
        for (int32_t i = 0; i < bytes; ++i) {
            if (!put(static_cast<char>(p[i])))
                return false;
        }
        p += bytes;
        column += take;
        used += take;
        if (column >= kColumns)
            column = 0;
    }
    for (; used < kTotal; ++used) {
        if (!put(' '))
            return false;
    }
    out[n] = 0;
    return true;
}

bool CardRender_HasDetailsButton(const char* url) { return url && strncasecmp(url, "http://", 7) == 0; }

int32_t CardRender_Colour(const char* version, const char* colourId)
{
    return ClipaCard_Colour(version, colourId);
}
