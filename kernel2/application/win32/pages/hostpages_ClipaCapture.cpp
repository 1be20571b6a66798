// Second-line host layer: the snippet card's capture page.
#include "application/win32/pages/hostpages_ClipaCapture.h"

#include "application/win32/pages/hostpages_ClipaPage.h"
#include "application/win32/pages/hostpages_Text.h"
#include "tova/libtova/memory/tova_memory.h"

#include <cstdio>
#include <cstring>

#include <strings.h>

namespace tova2 {

namespace {

// Passed as the kind in the SetPart calls below. The number before it selects the part: 0 for the
// header, 1 for the footer, 2 for the body.
constexpr int32_t kKind_HTML = 0;
constexpr int32_t kType_Animation = 33;
constexpr int32_t kKind_AnimationItem = 12;
constexpr int32_t kCategoryLength = 4;

// Kept at file level because ClipaImageURLProc is handed over as a callback and its parameters
// have no place for it.
int32_t gDisplayEnlarged = 0;

// Accepts null, so the owners below can release fields that were never filled.
void Free(void* block)
{
    if (block)
        tova_std_memory_free(block);
}

// The item URL "clipa-image:" and the name, added to a part.
tova_bool AddNamed(TClipaViewer* viewer, int32_t kind, const char* name, int32_t type, const void* data,
                   int32_t size, int32_t icon)
{
    char* url = ClipaPage_ImageURL(name);
    // AddData reports success as 0, while SetPart reports it as nonzero. Mixing up the two tests
    // would turn failures into successes.
    const bool added = url && ClipaViewer_AddData(viewer, kind, url, type, data, size, icon) == 0;
    Free(url);
    return added ? tova_true : tova_false;
}

// Cuts the text to kClipaImageList_NameBytes bytes and turns null into an empty string. Taking the
// array by reference lets sizeof give its real size.
void Copy(char (&to)[kClipaImageList_NameBytes + 1], const char* text)
{
    std::snprintf(to, sizeof to, "%s", text ? text : "");
}

}  // namespace

// Releases what the list owns but not the list itself. The reset at the end clears the pointers
// and the count, so a second call finds nothing to free.
void ClipaImageList_Free(TClipaImageList* list)
{
    if (!list)
        return;
    Free(list->fText);
    Free(list->fSecondText);
    for (int32_t i = 0; i < list->fCount; ++i)
        Free(list->fItems[i].fData);
    *list = TClipaImageList{};
}

// Goes by the text after the last dot, ignoring case and comparing just the row's three letters:
// "a.b.PNG" gives 3 and "x.gifx" gives 1. A null name, a name without a dot and an unlisted ending
// all give 2.
int32_t ClipaImageType(const char* name)
{
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    if (!dot)
        return 2;
    struct Row {
        const char* fPrefix;
        int32_t fType;
    };
    static constexpr Row kRows[] = {{"gif", 1}, {"png", 3}, {"ifm", 10013}, {"bmp", 5}};
    for (const Row& row : kRows)
        if (strncasecmp(dot + 1, row.fPrefix, std::strlen(row.fPrefix)) == 0)
            return row.fType;
    return 2;
}

// Strips the angle brackets from both ends, so "<a@b>" becomes "cid:a@b". Null or "<>" gives just
// "cid:". The caller frees the result, which is null if the text could not be built.
char* MakeClipaContentId(const char* contentId)
{
    const char* begin = contentId ? contentId : "";
    const char* end = begin + std::strlen(begin);
    while (begin < end && *begin == '<')
        ++begin;
    // The test against begin stops the walk when nothing but brackets is left.
    while (end > begin && end[-1] == '>')
        --end;
    TPageText id{};
    PageText_AppendCS(&id, "cid:");
    PageText_Append(&id, begin, int32_t(end - begin));
    if (id.fFailed) {
        PageText_Free(&id);
        return nullptr;
    }
    // The buffer passes to the caller here, so PageText_Free is called on the failure path alone.
    return id.fText;
}

tova_bool AddClipaImageItem(TClipaViewer* viewer, const TClipaImageItem* item, int32_t kind)
{
    if (!viewer || !item)
        return tova_false;
    char* url = MakeClipaContentId(item->fContentId);
    // An item of the animation kind gets its type from that kind. For other items the name's
    // ending decides.
    const int32_t type = item->fKind == kKind_AnimationItem ? kType_Animation : ClipaImageType(item->fName);
    const bool added = url && ClipaViewer_AddData(viewer, kind, url, type, item->fData, item->fSize, 0) == 0;
    Free(url);
    return added ? tova_true : tova_false;
}

// Returns 1 when the icon was added, 0 when the category names none and -1 when adding failed.
// FillPage treats just the last as an error.
int32_t AddClipaIcon(TClipaViewer* viewer, const char* category, int32_t length, int32_t kind)
{
    if (!viewer || !category || length != kCategoryLength)
        return 0;
    // Holds four characters and no NUL, so it has to travel with its length. "E63E" is looked up
    // as "e63e", and "g123" is turned away as not hexadecimal.
    char lower[kCategoryLength];
    for (int32_t i = 0; i < kCategoryLength; ++i) {
        const char c = category[i] >= 'A' && category[i] <= 'Z' ? char(category[i] - 'A' + 'a') : category[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return 0;
        lower[i] = c;
    }
    const TClipaImage* icon = ClipaPage_Icon(lower, kCategoryLength);
    if (!icon || !icon->fName[0])
        return 0;
    return AddNamed(viewer, kind, icon->fName, ClipaImageType(icon->fName), icon->fData, icon->fSize, 1) ? 1 : -1;
}

// Stops at the first frame that is missing or refused. Frames added before that stay in the viewer
// until CaptureClipaPage resets it.
tova_bool AddClipaFrameImages(TClipaViewer* viewer, tova_bool isSnip)
{
    static constexpr int32_t kSnipFrames[] = {kClipaImage_SnipHeader, kClipaImage_SnipBody, kClipaImage_SnipFooter};
    static constexpr int32_t kCardFrames[] = {kClipaImage_CardBody};
    const int32_t* frames = isSnip ? kSnipFrames : kCardFrames;
    const int32_t count = isSnip ? 3 : 1;
    for (int32_t i = 0; i < count; ++i) {
        const TClipaImage* image = ClipaPage_Image(frames[i]);
        if (!image || !AddNamed(viewer, 0, image->fName, ClipaImageType(image->fName), image->fData, image->fSize, 0))
            return tova_false;
    }
    return tova_true;
}

// Runs after FillPage and supplies what the record did not: an empty header for part 0, an empty
// body for part 2. The footer in part 1 is built for a snip alone, so url does not matter for a
// card.
tova_bool SetClipaPageParts(TClipaViewer* viewer, tova_bool hasPart0, tova_bool hasPart2, tova_bool isSnip,
                            const char* url, int32_t urlLength)
{
    if (!viewer)
        return tova_false;
    // The - 1 keeps the literal's closing NUL out of the part.
    bool ok = hasPart0 || ClipaViewer_SetPart(viewer, 0, kKind_HTML, kClipaPage_EmptyHeader,
                                              int32_t(sizeof kClipaPage_EmptyHeader - 1));
    ok = ok && (hasPart2 || ClipaViewer_SetPart(viewer, 2, kKind_HTML, "", 0));
    if (ok && isSnip) {
        TPageText footer{};
        ClipaPage_BuildFooter(&footer, url, urlLength);
        ok = !footer.fFailed && ClipaViewer_SetPart(viewer, 1, kKind_HTML, footer.fText, footer.fLength);
        // Reached whether or not the footer was built or accepted, so its buffer is released
        // either way.
        PageText_Free(&footer);
    }
    return ok ? tova_true : tova_false;
}

// Returns 0 when the message cannot be read, memory runs out or the list is full. Items stored
// before the failure stay in the list, for its owner to free.
int32_t SplitCardMessage(TClipaImageList* list, const char* text, int32_t length)
{
    TClipaMIMEReader reader;
    if (!list || !text || !ClipaMIMEReader_Read(&reader, text, length))
        return 0;
    bool haveRoot = false;
    for (int32_t i = 0; i < reader.fCount; ++i) {
        const TClipaMIMEPart& part = reader.fParts[i];
        // The first text part becomes the body. Later text parts go through the same steps as the
        // images.
        if (part.fText && !haveRoot) {
            haveRoot = true;
            char* root = PageText_Copy(part.fData, part.fLength);
            if (!root)
                return 0;
            Free(list->fSecondText);
            list->fSecondText = root;
            list->fSecondLength = part.fLength;
            continue;
        }
        // The first part of a given name wins. Duplicates are passed over before the limit is
        // tested, so they cannot fill the list.
        bool taken = false;
        for (int32_t j = 0; !taken && j < list->fCount; ++j)
            taken = std::strcmp(list->fItems[j].fName, part.fName) == 0;
        if (taken)
            continue;
        if (list->fCount >= kClipaImageList_Max)
            return 0;
        TClipaImageItem& item = list->fItems[list->fCount];
        item = TClipaImageItem{};
        item.fData = PageText_Copy(part.fData, part.fLength);
        if (!item.fData)
            return 0;
        item.fSize = part.fLength;
        Copy(item.fName, part.fName);
        Copy(item.fContentId, part.fContentId);
        item.fKind = ClipaImageType(part.fName);
        // Counted last, once the item is complete. If the copy fails, the half-made slot lies
        // beyond fCount.
        ++list->fCount;
    }
    return 1;
}

// Having nothing to feed counts as success, since SetClipaPageParts fills the gap later. Part 0
// needs a positive length, but part 2 is fed even when its text is empty.
int32_t FeedSnippetViewer(TClipaViewer* viewer, const TClipaImageList* list, int32_t part)
{
    if (part == 0 && list->fText && list->fTextLength > 0)
        return ClipaViewer_SetPart(viewer, 0, kKind_HTML, list->fText, list->fTextLength) ? 1 : 0;
    if (part == 2 && list->fSecondText) {
        const int32_t length = list->fSecondLength < kClipaPage_BodyLimit ? list->fSecondLength : kClipaPage_BodyLimit;
        return ClipaViewer_SetPart(viewer, 2, kKind_HTML, list->fSecondText, length) ? 1 : 0;
    }
    return 1;
}

void ClipaImageURLProc_SetDisplayEnlarged(int32_t value) { gDisplayEnlarged = value; }

int32_t ClipaImageURLProc(const char* name, int32_t length, TClipaStyle* answer)
{
    if (!name || !answer || length < 0)
        return -8;
    *answer = TClipaStyle{};
    // An integer carried in a pointer-sized field, not an address to follow.
    answer->fHostWord = reinterpret_cast<void*>(intptr_t{gDisplayEnlarged});
    // The loaded card's pictures by name are its icons.
    return ClipaPage_AnswerStyle(answer, ClipaPage_Icon(name, length), ClipaPage_State()->fSnippet);
}

namespace {

// Null means either nothing to copy or a failed copy. Callers tell the two apart by testing for a
// positive length as well.
char* CopyOf(const char* text, int32_t length) { return text && length > 0 ? PageText_Copy(text, length) : nullptr; }

// Steps 3 to 10: the record read, its HTML and images fed to the viewer.
bool FillPage(TClipaViewer* viewer, TClipaRecord* record, TClipaImageList* images, const char** url,
              int32_t* urlLength)
{
    const TClipaPageState* card = ClipaPage_State();
    int32_t size = 0;
    char* file = PageText_ReadFile(card->fPath, 0x7FFFFFFE, &size);
    if (!file)
        return false;
    ClipaRecord_Reset(record);
    const bool parsed = ClipaRecord_Parse(record, file, size) == 0;
    // Freed before the result is tested, so a failed parse does not leak it.
    Free(file);
    if (!parsed || !ClipaRecord_StampDate(record) || !ClipaRecord_FillTitle(record))
        return false;
    const bool snip = record->fKind == 0;
    const char* header = nullptr;
    int32_t headerLength = 0;
    if (!snip) {
        const char* message = nullptr;
        const int32_t messageLength = ClipaRecord_GetField(record, 7, &message);
        // A card without a message is accepted. Otherwise its root text becomes the body, which is
        // why the MakeHTML call below asks for no body.
        if (messageLength > 0 && !SplitCardMessage(images, message, messageLength))
            return false;
        if (ClipaRecord_MakeHTML(record, ClipaImageURLProc, &header, &headerLength, nullptr, nullptr) != 0)
            return false;
    } else {
        const char* body = nullptr;
        int32_t bodyLength = 0;
        // The body is padded before the HTML is made from it.
        if (!ClipaRecord_PadSnipBody(record) ||
            ClipaRecord_MakeHTML(record, ClipaImageURLProc, &header, &headerLength, &body, &bodyLength) != 0)
            return false;
        Free(images->fSecondText);
        images->fSecondText = CopyOf(body, bodyLength);
        images->fSecondLength = images->fSecondText ? bodyLength : 0;
        if (bodyLength > 0 && !images->fSecondText)
            return false;
        *urlLength = ClipaRecord_GetField(record, 2, url);
    }
    Free(images->fText);
    images->fText = CopyOf(header, headerLength);
    images->fTextLength = images->fText ? headerLength : 0;
    if ((headerLength > 0 && !images->fText) || !FeedSnippetViewer(viewer, images, 0))
        return false;
    const char* category = nullptr;
    const int32_t categoryLength = ClipaRecord_GetField(record, 6, &category);
    // A category that names no icon leaves the page without one.
    if (categoryLength > 0 && (AddClipaIcon(viewer, category, categoryLength, 0) < 0 ||
                               (snip && AddClipaIcon(viewer, category, categoryLength, 2) < 0)))
        return false;
    if (!AddClipaFrameImages(viewer, snip ? tova_true : tova_false) || !FeedSnippetViewer(viewer, images, 2))
        return false;
    for (int32_t i = 0; i < images->fCount; ++i)
        if (!AddClipaImageItem(viewer, &images->fItems[i], 2))
            return false;
    return true;
}

}  // namespace

// Returns 0 once the page is shown and -1 otherwise. The images stay with the caller after success
// and failure alike, to be released with ClipaImageList_Free.
int32_t CaptureClipaPage(TClipaViewer* viewer, TClipaRecord* record, TClipaImageList* images)
{
    if (!viewer || !record || !images || !ClipaPage_State()->fShown)
        return -1;
    const char* url = nullptr;
    int32_t urlLength = 0;
    // The order matters: the flags for SetClipaPageParts are read from images and record, which
    // FillPage has filled by then.
    if (!FillPage(viewer, record, images, &url, &urlLength) ||
        !SetClipaPageParts(viewer, images->fTextLength > 0 ? tova_true : tova_false,
                           images->fSecondText ? tova_true : tova_false, record->fKind == 0 ? tova_true : tova_false,
                           url, urlLength)) {
        // Clears parts that were already fed, so a failed capture leaves no half-built page
        // behind.
        ClipaViewer_Reset(viewer);
        return -1;
    }
    ClipaViewer_LayOutAndShow(viewer);
    return 0;
}

}  // namespace tova2
