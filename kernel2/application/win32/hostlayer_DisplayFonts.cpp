// Host layer: the font list that the display table carries, built once by enumeration.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "hostlayer_Display.h"

namespace tova2 {

namespace {

// The enumerated fonts; descriptors name them by index.
struct FontTables {
    std::vector<TDisplayFontRecord> fFonts;
    std::vector<TDisplayFontDescriptor> fFirst, fSecond;
    TDisplayFontList fList;
};
FontTables* gFonts = nullptr;

constexpr const char* kGothicJapanese = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

// Moves the named face to the front of a set's list and appends a copy named "monospace".
void PutFirst(std::vector<TDisplayFontRecord>& list, const std::string& face)
{
    // The match is exact and takes the first record with that face. With no match the list stays
    // as it was, without a "monospace" entry. For example A, G, B with G named becomes G, A, B,
    // monospace.
    const auto it = std::find_if(list.begin(), list.end(), [&](const TDisplayFontRecord& r) { return r.fFace == face; });
    if (it == list.end())
        return;
    // Copied before the erase, which invalidates the iterator.
    TDisplayFontRecord record = *it;
    list.erase(it);
    list.insert(list.begin(), record);
    record.fFace = "monospace";
    list.push_back(record);
}

}  // namespace

const TDisplayFontList* Display_BuildFontList(tova_bool english, const int32_t size_words[8])
{
    Display_FreeFontList();
    // The braces zero the list as well; fZero is not set anywhere below.
    gFonts = new FontTables{};
    std::map<int32_t, std::vector<TDisplayFontRecord>> bySet;
    for (const plat::text::FaceInfo& f : plat::text::EnumerateFaces()) {
        // Only outline faces, and no vertical faces.
        if (!f.outline || f.face.empty() || f.face[0] == '@')
            continue;
        // Grouped by character set, but only sets 128 and 0 are added to the list below.
        bySet[f.charset].push_back({f.face, int32_t(f.charset), f.fixedPitch});
    }
    if (english) {
        PutFirst(bySet[0], "MS Gothic");
        PutFirst(bySet[128], "MS Gothic");
    } else {
        PutFirst(bySet[128], kGothicJapanese);
    }
    auto add = [](int32_t languageSet, const std::vector<TDisplayFontRecord>& list) {
        for (const TDisplayFontRecord& r : list) {
            // Taken before the push, so the id equals the record's index; western ids continue
            // after the Japanese ones.
            const auto id = uint32_t(gFonts->fFonts.size());
            gFonts->fFonts.push_back(r);
            TDisplayFontDescriptor d{};
            d.fLanguageSet = languageSet;
            d.fNone1 = -1;
            d.fFaceId = id;
            d.fNone2 = -1;
            d.fFontId = id;
            gFonts->fFirst.push_back(d);
        }
    };
    add(1, bySet[128]);
    add(4, bySet[0]);
    gFonts->fSecond = gFonts->fFirst;
    TDisplayFontList& l = gFonts->fList;
    // The default words 8, 10, 12, 14, 16, 20, 24, 24 become 24, 24, 20, 16, 14, 12, 10, 8, so the
    // default size is 14. Nil words give zeros.
    for (int32_t i = 0; i < 8; ++i)
        l.fSizes[i] = size_words ? size_words[7 - i] : 0;
    l.fDefaultSize = l.fSizes[4];
    // Pointers are taken only once both vectors are complete, since growth could move their
    // storage.
    l.fFirst = gFonts->fFirst.data();
    l.fFirstCount = int32_t(gFonts->fFirst.size());
    l.fSecond = gFonts->fSecond.data();
    l.fSecondCount = int32_t(gFonts->fSecond.size());
    return &l;
}

void Display_FreeFontList()
{
    delete gFonts;
    // Cleared so that a repeated call does nothing and lookups return nil.
    gFonts = nullptr;
}

const TDisplayFontRecord* Display_FontRecord(uint32_t id)
{
    return gFonts && id < gFonts->fFonts.size() ? &gFonts->fFonts[id] : nullptr;
}

}  // namespace tova2
