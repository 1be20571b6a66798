// Pane source: the texts a started pane's page was made of, for the host's source view.
#include "tova/libwww/browser/tova_browser_panequery.h"

#include <climits>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"

namespace {

// Appends bytes to the source being written, past its capacity only counting them.
struct SourceWriter {
    char* fBuffer;
    // Zero also when there is no buffer.
    int32_t fCapacity;
    // Counts all bytes offered, not those stored, and is 64 bits wide so that adding up many
    // contents does not overflow.
    int64_t fLength;

    void Put(const char* bytes, int32_t count)
    {
        if (fBuffer && count > 0 && fLength < fCapacity) {
            // With capacity 10, length 8 and 5 bytes to put, room is 2: two bytes are copied and
            // the length becomes 13. Later calls then copy nothing and only count. No terminator
            // is added.
            const int64_t room = fCapacity - fLength;
            std::memcpy(fBuffer + fLength, bytes, size_t(count < room ? count : room));
        }
        fLength += count > 0 ? count : 0;
    }
    // The URL, the separator, the text so far and the separator, for a content that holds data.
    void PutContent(const TContent* content, const char* separator, int32_t separatorLength)
    {
        const TContentSpec* spec = content ? TContent_ContentSpec(content) : nullptr;
        // A content without data leaves no trace at all, not even its separators.
        if (!spec || !(spec->fFlag & TOVA_CONTENTSPEC_FLAG_DATA))
            return;
        if (const TURLString url = TContent_URL(content)) {
            const int32_t length = TFixedString_Length(url);
            TovaLocked<const char, TFixedString> text(url);
            Put(text.get() + TOVA_FIXEDSTRING_TEXT, length);
        }
        // Both separators are written even if the URL or the text is missing, so every content
        // counted adds exactly two.
        Put(separator, separatorLength);
        if (const tova_vhandle body = TContent_Content(content)) {
            const int32_t length = TContent_CurrentLength(content);
            TovaLocked<const char, tova_vhandle> text(body);
            Put(text.get(), length);
        }
        Put(separator, separatorLength);
    }
};

}  // namespace

int32_t TBrowserPane_SourceText(TBrowserPane* pane, tova_bool withDocument, const char* separator, char* buffer,
                                int32_t capacity)
{
    TPageDepot* depot = pane && (pane->fPage.fFlags & TOVA_PANE_STARTED) ? TBrowserPane_PageDepot(pane) : nullptr;
    if (!depot || !(depot->fFlag & TOVA_DEPOT_STARTED))
        return -1;
    // A null separator has length 0, and Put copies nothing for a count of 0, so the null pointer
    // is never read.
    const int32_t separatorLength = separator ? int32_t(std::strlen(separator)) : 0;
    // A missing buffer or a capacity that is not positive gives capacity 0: the run then only
    // measures, and a second call can fill a buffer of that size.
    SourceWriter writer{buffer, buffer && capacity > 0 ? capacity : 0, 0};
    if (withDocument)
        writer.PutContent(pane->fPageContent, separator, separatorLength);
    // Only the direct children of the inclusion root are visited, in tree order; inclusions of
    // other types are passed over.
    if (const tova_pix root = depot->fInclusionRoot)
        for (tova_pix at = TTree_FirstChild(&depot->fTree, root); at; at = TTree_Next(&depot->fTree, at)) {
            const int32_t type = TPageDepot_InclusionType(depot, at);
            if (type == TOVA_PAGEINCL_TYPE_STYLE || type == TOVA_PAGEINCL_TYPE_SCRIPT)
                writer.PutContent(TPageDepot_InclusionContent(depot, at), separator, separatorLength);
        }
    // The sum is capped at INT32_MAX, so a huge source cannot turn into a negative length that
    // looks like the -1 above.
    return writer.fLength > INT32_MAX ? INT32_MAX : int32_t(writer.fLength);
}
