// A picture's map follows the document: a new usemap names another map (or
// none), and a map renamed is the one pictures of its new name use. The
// map's areas are then the focus targets that stand before the picture's.
#include <functional>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_map.h"

namespace {

class PageMapChangeTest : public PageEventsTest {
protected:
    // The name of the map the picture uses now; empty for none.
    std::string MapOf(const char* image)
    {
        const tova_pix map = TPageDepot_ImageMap(Depot(), TargetOf(image));
        if (!map) return "";
        const TURLStringText name(TPageDepot_ReadMap(Depot(), map).fName);
        return std::string(name.Text(), size_t(name.Length()));
    }
    // The ids of the areas whose targets stand before the picture's, in order.
    std::vector<std::string> AreasBefore(const char* image, const std::vector<const char*>& areas)
    {
        TTree* tree = &Depot()->fTree;
        std::vector<std::string> out;
        for (tova_pix at = TTree_Prev(tree, TargetOf(image)); at; at = TTree_Prev(tree, at)) {
            const TPageEventTarget t = TPageDepot_ReadEventTarget(Depot(), at);
            if (!(t.fFlag & TOVA_EVENTTARGET_MAPAREA)) break;
            for (const char* id : areas)
                if (t.fLayoutElement == uintptr_t(LayoutOf(id))) out.insert(out.begin(), id);
        }
        return out;
    }

public:
    // A new area, a2, over the right half of the picture.
    tova_pix NewArea()
    {
        tova_pix area = tova_pix_nil;
        if (TNetDoc_CreateElement(Doc(), "area", 4, 0, &area) != 0) return tova_pix_nil;
        for (const auto& [name, value] : {std::pair{"id", "a2"}, {"shape", "rect"}, {"coords", "20,0,40,20"},
                                          {"href", "two.html"}})
            if (SetAttr(area, name, value) != 0) return tova_pix_nil;
        return area;
    }
    int32_t Remove(const char* id, const char* name)
    {
        return TNetDoc_RemoveAttribute(Doc(), ById(id), nullptr, 0, name, int32_t(strlen(name)), 0);
    }
};

struct MapCase {
    const char* fName;
    const char* fImage;  // the picture's attributes (an img's, or an input's with its type)
    const char* fMaps;
    std::function<int32_t(PageMapChangeTest*)> fChange;
    const char* fMap;  // the map the picture uses after the change
    std::vector<std::string> fAreas;
};

TEST_F(PageMapChangeTest, APictureUsesTheMapItsNameNowGives)
{
    const char* maps = "<map name=a id=ma><area id=a1 shape=rect coords=\"0,0,20,20\" href=\"one.html\"></map>"
                       "<map name=b id=mb><area id=b1 shape=rect coords=\"0,0,10,20\" href=\"two.html\">"
                       "<area id=b2 shape=rect coords=\"10,0,40,20\" href=\"three.html\"></map>";
    const MapCase cases[] = {
        {"another map", "usemap=\"#a\"", maps, [](PageMapChangeTest* t) { return t->SetAttr(t->ById("i"), "usemap", "#b"); },
         "b", {"b1", "b2"}},
        {"a map at last", "", maps, [](PageMapChangeTest* t) { return t->SetAttr(t->ById("i"), "usemap", "#a"); }, "a",
         {"a1"}},
        {"no map any more", "usemap=\"#a\"", maps, [](PageMapChangeTest* t) { return t->Remove("i", "usemap"); }, "", {}},
        {"its map renamed", "usemap=\"#a\"", maps, [](PageMapChangeTest* t) { return t->SetAttr(t->ById("ma"), "name", "z"); },
         "", {}},
        {"another map renamed to its name", "usemap=\"#c\"", maps,
         [](PageMapChangeTest* t) { return t->SetAttr(t->ById("mb"), "name", "c"); }, "c", {"b1", "b2"}},
        // A button stands for itself, not for its map's areas.
        {"an image button's map", "type=image usemap=\"#a\"", maps,
         [](PageMapChangeTest* t) { return t->SetAttr(t->ById("i"), "usemap", "#b"); }, "b", {}},
        {"a map found by its id once its name goes", "usemap=\"#mb\"", maps,
         [](PageMapChangeTest* t) { return t->Remove("mb", "name"); }, "mb", {"b1", "b2"}},
        {"an object's picture's map", "type=image/gif usemap=\"#a\"", maps,
         [](PageMapChangeTest* t) { return t->SetAttr(t->ById("i"), "usemap", "#b"); }, "b", {"b1", "b2"}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.fName);
        const bool object = strstr(c.fImage, "type=image/") != nullptr;
        const std::string tag = object ? "object" : strstr(c.fImage, "type=image") ? "input" : "img";
        ASSERT_TRUE(Load("<html><body><p><" + tag + " id=i " + (object ? "data" : "src") +
                         "=\"x.gif\" width=40 height=20 " + c.fImage + ">" + (object ? "</object>" : "") + "</p>" +
                         c.fMaps + "</body></html>"));
        Settle();
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        EXPECT_EQ(MapOf("i"), c.fMap);
        EXPECT_EQ(AreasBefore("i", {"a1", "b1", "b2"}), c.fAreas);
    }
}

// A picture taken from the page takes its areas' targets with it, so that
// focus moves over none of them; put back, it has them again.
TEST_F(PageMapChangeTest, APictureTakenAwayTakesItsAreasWithIt)
{
    ASSERT_TRUE(Load("<html><body><p id=k>kept</p><p id=o><img id=i src=\"x.gif\" width=40 height=20 usemap=\"#a\"></p>"
                     "<map name=a><area id=a1 shape=rect coords=\"0,0,20,20\" href=\"one.html\"></map></body></html>"));
    Settle();
    ASSERT_EQ(AreasBefore("i", {"a1"}), std::vector<std::string>{"a1"});
    auto areas = [&] {
        int32_t n = 0;
        for (tova_pix at = TTree_FirstChild(&Depot()->fTree, Depot()->fFocusTargetRoot); at;
             at = TTree_Next(&Depot()->fTree, at))
            n += (TPageDepot_ReadEventTarget(Depot(), at).fFlag & TOVA_EVENTTARGET_MAPAREA) ? 1 : 0;
        return n;
    };
    const tova_pix image = ById("i"), target = TargetOf("i");
    const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
    // Worked off at once, before the step that prunes what no script holds.
    ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), ById("o"), image, image, 0), 0);
    ASSERT_EQ(THTMLPageMaker_WorkOffChanges(Maker(fRoot)), 0);
    EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + 1);
    EXPECT_EQ(areas(), 0);
    EXPECT_TRUE(TPageDepot_ReadEventTarget(Depot(), target).fFlag & TOVA_EVENTTARGET_MAP_UNUSED);
    ASSERT_EQ(TNetDoc_InsertNodes(Doc(), ById("k"), tova_pix_nil, image, image, 0), 0);
    Settle();
    EXPECT_EQ(areas(), 1);
    EXPECT_EQ(AreasBefore("i", {"a1"}), std::vector<std::string>{"a1"});
}

// A map changed after the make is made where it stands: the picture that
// uses it has the map's areas as they are now before its own target.
TEST_F(PageMapChangeTest, AMapChangedInPlaceGivesThePictureItsAreasAsTheyAreNow)
{
    const struct {
        const char* fName;
        const char* fMaps;
        std::function<int32_t(PageMapChangeTest*)> fChange;
        const char* fMap;
        std::vector<std::string> fAreas;
    } cases[] = {
        {"an area added", "<map id=m name=a><area id=a1 shape=rect coords=\"0,0,20,20\" href=\"one.html\"></map>",
         [](PageMapChangeTest* t) {
             const tova_pix area = t->NewArea();
             return TNetDoc_InsertNodes(t->Doc(), t->ById("m"), tova_pix_nil, area, area, 0);
         },
         "a", {"a1", "a2"}},
        {"an area removed", "<map id=m name=a><area id=a1 shape=rect coords=\"0,0,20,20\" href=\"one.html\"></map>",
         [](PageMapChangeTest* t) {
             return TNetDoc_RemoveNodes(t->Doc(), t->ById("m"), t->ById("a1"), t->ById("a1"), 0);
         },
         "a", {}},
        {"the map removed", "<map id=m name=a><area id=a1 shape=rect coords=\"0,0,20,20\" href=\"one.html\"></map>",
         [](PageMapChangeTest* t) {
             const tova_pix m = t->ById("m");
             return TNetDoc_RemoveNodes(t->Doc(), TTree_Parent(&t->Doc()->fOutline.fTree, m), m, m, 0);
         },
         "", {}},
        {"the map removed with the paragraph before it",
         "<p id=p>before</p><map id=m name=a><area id=a1 shape=rect coords=\"0,0,20,20\" href=\"one.html\"></map>",
         [](PageMapChangeTest* t) {
             const tova_pix m = t->ById("m");
             return TNetDoc_RemoveNodes(t->Doc(), TTree_Parent(&t->Doc()->fOutline.fTree, m), t->ById("p"), m, 0);
         },
         "", {}},
        {"a map put in", "<p id=m>no map yet</p><map name=b><area id=a1 shape=rect coords=\"0,0,20,20\" href=\"b.html\"></map>",
         [](PageMapChangeTest* t) {
             tova_pix map = tova_pix_nil;
             const tova_pix area = t->NewArea();
             if (TNetDoc_CreateElement(t->Doc(), "map", 3, 0, &map) != 0 || t->SetAttr(map, "name", "a") != 0 ||
                 TNetDoc_InsertNodes(t->Doc(), map, tova_pix_nil, area, area, 0) != 0)
                 return int32_t(TOVA_E_GENERIC);
             const tova_pix m = t->ById("m");
             return TNetDoc_InsertNodes(t->Doc(), TTree_Parent(&t->Doc()->fOutline.fTree, m), tova_pix_nil, map, map, 0);
         },
         "a", {"a2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(std::string("<html><body><p><img id=i src=\"x.gif\" width=40 height=20 usemap=\"#a\"></p>") +
                         c.fMaps + "</body></html>"));
        Settle();
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + 1);
        EXPECT_EQ(MapOf("i"), c.fMap);
        EXPECT_EQ(AreasBefore("i", {"a1", "a2"}), c.fAreas);
    }
}

}  // namespace
