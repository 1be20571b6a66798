// The handset skin: the built-in handset, reading and writing the key file, composing the skin bitmap, buttons.
#include "app/shell/skin.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "app/shell/containers.h"
#include "app/shell/dib.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "common/mbtext.h"
#include "platform/sys/files.h"
#include "platform/ui/resources.h"

namespace sk3 {

namespace {

namespace gfx = plat::gfx;

constexpr char kSkin[] = "Skin";

// A length worked out from key-file values, which may be as large as an int
// holds, brought back into an int.
int32_t Side(int64_t length) { return static_cast<int32_t>(std::clamp<int64_t>(length, 0, INT32_MAX)); }

constexpr char kProperty[] = "Property";

// One row of the built-in key table. The image rectangle lies on the handset at rest, and position
// is where the pressed picture starts in the skin bitmap. For most keys that is 256 to the right,
// as 100 becomes 356; the pad's centre key has its picture at 359, 428, in the rows below the
// handset.
struct BuiltinButton {
    int32_t action;
    int32_t longAction;
    CRect image;
    CPoint position;
    // Only the first rangeCount entries count; the others are zero rectangles.
    CRect ranges[3];
    int rangeCount;  // 0: the single range is the image rectangle
};

// The built-in handset's keys: digits, star and hash, the cursor pad and its
// centre, the soft and side keys.
constexpr BuiltinButton kBuiltinButtons[] = {
    {0, -1, {100, 314, 156, 345}, {356, 314}, {}, 0},
    {1, -1, {42, 200, 100, 231}, {298, 200}, {}, 0},
    {2, -1, {100, 200, 156, 231}, {356, 200}, {}, 0},
    {3, -1, {156, 200, 213, 231}, {412, 200}, {}, 0},
    {4, -1, {42, 238, 100, 269}, {298, 238}, {}, 0},
    {5, -1, {100, 238, 156, 269}, {356, 238}, {}, 0},
    {6, -1, {156, 238, 213, 269}, {412, 238}, {}, 0},
    {7, -1, {42, 276, 100, 307}, {298, 276}, {}, 0},
    {8, -1, {100, 276, 156, 307}, {356, 276}, {}, 0},
    {9, -1, {156, 276, 213, 307}, {412, 276}, {}, 0},
    {10, -1, {42, 314, 100, 345}, {298, 314}, {}, 0},
    {11, -1, {156, 314, 213, 345}, {412, 314}, {}, 0},
    {14, -2, {93, 35, 163, 69}, {349, 35}, {{108, 24, 148, 32}, {110, 32, 146, 37}, {115, 37, 111, 39}}, 3},
    {15, -2, {93, 96, 163, 133}, {349, 96}, {{111, 75, 145, 80}, {108, 80, 148, 90}}, 2},
    {16, -2, {79, 49, 113, 119}, {335, 49}, {{90, 39, 101, 74}, {101, 42, 107, 72}}, 2},
    {17, -2, {143, 49, 177, 119}, {399, 49}, {{149, 46, 151, 68}, {151, 41, 156, 73}, {156, 39, 167, 74}}, 3},
    {12, -2, {103, 59, 154, 110}, {359, 428}, {{115, 42, 140, 45}, {112, 45, 144, 67}, {115, 67, 140, 70}}, 3},
    {20, -2, {42, 120, 81, 151}, {298, 120}, {}, 0},
    {21, -2, {174, 120, 213, 151}, {430, 120}, {}, 0},
    {22, -2, {42, 16, 81, 47}, {298, 16}, {}, 0},
    {23, -2, {174, 16, 213, 47}, {430, 16}, {}, 0},
    {24, -1, {42, 162, 100, 193}, {298, 162}, {}, 0},
    {25, -1, {100, 162, 156, 193}, {356, 162}, {}, 0},
    {26, -1, {156, 162, 213, 193}, {412, 162}, {}, 0},
};

// The cursor pad: four arrow shapes around the centre key.
constexpr gfx::Point kUp[] = {{107, 35}, {93, 49}, {112, 68}, {143, 68}, {162, 49}, {148, 35}};
constexpr gfx::Point kDown[] = {{112, 95}, {93, 118}, {107, 135}, {148, 135}, {162, 118}, {143, 95}};
constexpr gfx::Point kLeft[] = {{93, 49}, {79, 63}, {79, 104}, {93, 118}, {112, 99}, {112, 68}};
constexpr gfx::Point kRight[] = {{162, 49}, {142, 69}, {142, 98}, {162, 118}, {176, 104}, {176, 63}};
// BuildHitRegions uses this 50 by 50 square whole as the centre key's region and derives from it
// the ellipses it cuts out of the arrows.
constexpr CRect kCentre{103, 59, 153, 109};

// Each coordinate is raised to 0 on its own, so a rectangle from -10 to 20 becomes 0 to 20 and
// loses width rather than moving. Nothing here puts right after left; an inverted rectangle stays
// inverted.
CPoint NonNeg(CPoint p) { return {std::max(0, p.x), std::max(0, p.y)}; }
CSize NonNeg(CSize s) { return {std::max(0, s.cx), std::max(0, s.cy)}; }
CRect NonNeg(CRect r) { return {std::max(0, r.left), std::max(0, r.top), std::max(0, r.right), std::max(0, r.bottom)}; }

std::string Trimmed(std::string_view text)
{
    std::string t(text);
    return mbtext::StrTrim(t);
}

// Index 3 gives "Button03" and index 100 gives "Button100". Reading and writing both take their
// section names from here, so the two stay in step.
std::string ButtonSection(int32_t i)
{
    char name[24];
    std::snprintf(name, sizeof name, "Button%02d", i);
    return name;
}

// The key file's "Property" section read into the values, the rules applied.
struct KeyFileReader {
    // Held by reference, so the settings file must outlive the reader.
    const CSK3SettingsFile& f;
    std::string folder;
    void text(const char* name, std::string& v, bool picture)
    {
        // The value already in place is passed as the fallback, so the base that SetDefault or
        // CopyFromTemplate laid down shows through where the file has no entry.
        v = f.GetString(kProperty, name, v);
        // An empty name must stay empty: joined to the folder it would become a path, and a path
        // is preferred to the resource number when the picture is loaded.
        if (picture && !v.empty())
            v = mbtext::JoinPath(folder, v);
    }
    void integer(const char* name, int32_t& v, const SkinRule& rule)
    {
        // Flags and numbers are fetched by different calls, but both pass through the rule, so an
        // out-of-range entry is corrected and not refused.
        v = ApplySkinRule(rule, rule.kind == SkinRule::Kind::Flag ? f.GetFlag(kProperty, name, v) : f.GetInt(kProperty, name, v));
    }
    void point(const char* name, CPoint& v) { v = NonNeg(f.GetPoint(kProperty, name, v)); }
    void size(const char* name, CSize& v) { v = NonNeg(f.GetSize(kProperty, name, v)); }
    void rect(const char* name, CRect& v) { v = NonNeg(f.GetRect(kProperty, name, v)); }
};

// The values written, each only when there is no template or it differs from the template's.
struct KeyFileWriter {
    CSK3SettingsFile& f;
    // False when there is no template; the second value handed to each method is then ignored.
    bool compare;
    void text(const char* name, const std::string& v, const std::string& t, bool picture)
    {
        // The comparison uses the full value, but a picture is stored by file name alone, since
        // the reader joins the key file's folder to it again.
        if (!compare || v != t)
            f.SetString(kProperty, name, picture ? mbtext::GetFileName(v) : v);
    }
    void integer(const char* name, int32_t v, int32_t t, const SkinRule& rule)
    {
        if (compare && v == t)
            return;
        // The kind of call must match the one KeyFileReader uses for the same rule.
        if (rule.kind == SkinRule::Kind::Flag)
            f.SetFlag(kProperty, name, v);
        else
            f.SetInt(kProperty, name, v);
    }
    void point(const char* name, CPoint v, CPoint t)
    {
        if (!compare || !(v == t))
            f.SetPoint(kProperty, name, v.x, v.y);
    }
    void size(const char* name, CSize v, CSize t)
    {
        if (!compare || !(v == t))
            f.SetSize(kProperty, name, v.cx, v.cy);
    }
    void rect(const char* name, const CRect& v, const CRect& t)
    {
        if (!compare || !(v == t))
            f.SetRect(kProperty, name, v.left, v.top, v.right, v.bottom);
    }
};

// The template's values taken over with the read rules; texts trimmed as the setters trim.
struct TemplateCopier {
    // No folder is joined here, so a picture name arrives with whatever folder the template's
    // value already has.
    void text(const char*, std::string& v, const std::string& t, bool) { v = Trimmed(t); }
    void integer(const char*, int32_t& v, int32_t t, const SkinRule& rule) { v = ApplySkinRule(rule, t); }
    void point(const char*, CPoint& v, CPoint t) { v = NonNeg(t); }
    void size(const char*, CSize& v, CSize t) { v = NonNeg(t); }
    void rect(const char*, CRect& v, const CRect& t) { v = NonNeg(t); }
};

// The folder that holds a key file (the separator kept after a drive colon).
std::string FolderOf(std::string_view path) { return mbtext::GetFolderPart(path); }

// The trailing separator is removed first, so that the last folder's name is what remains to be
// found and not the empty text after it.
std::string LastComponent(std::string_view folder) { return mbtext::GetFileTitle(mbtext::StrRemoveBackslash(folder)); }

}  // namespace

// File values and template values both go through here, so they obey the same limits. With a range
// of 0 to 5, 9 becomes 5 and -1 becomes 0.
int32_t ApplySkinRule(const SkinRule& rule, int32_t value)
{
    switch (rule.kind) {
    // std::clamp needs low to be no greater than high, so a rule's bounds must be given in that
    // order.
    case SkinRule::Kind::Range: return std::clamp(value, rule.low, rule.high);
    case SkinRule::Kind::NonNeg: return std::max(0, value);
    case SkinRule::Kind::Flag: return value != 0 ? 1 : 0;
    default: return value;
    }
}

// ---- life ---------------------------------------------------------------------------------------

CSK3StdSkin::CSK3StdSkin(plat::WindowHandle owner, bool noPictures) : m_hOwner(owner), m_bNoPictures(noPictures)
{
    // The qualified name shows that this class's own version runs; an override in a derived class
    // cannot be reached from a base constructor anyway. No bitmap exists until CreateSkinImage has
    // run.
    CSK3StdSkin::SetDefault();
    BuildHitRegions();
}

CSK3StdSkin::~CSK3StdSkin() = default;

// Defines the text setters that the class only declares; the other kinds of setter are inline
// there. Values are trimmed in the same way as those copied from a template.
#define SK3_SKIN_TEXT_SETTER(name, def, picture) \
    void CSK3StdSkin::Set##name(std::string_view value) { m_Props.name = Trimmed(value); }
// Variadic, because the kinds of property carry different numbers of arguments; it swallows the
// kinds that need no definition here.
#define SK3_SKIN_NO_SETTER(...)
SK3_SKIN_PROPERTIES(SK3_SKIN_TEXT_SETTER, SK3_SKIN_NO_SETTER, SK3_SKIN_NO_SETTER, SK3_SKIN_NO_SETTER,
                    SK3_SKIN_NO_SETTER, SK3_SKIN_NO_SETTER)
#undef SK3_SKIN_TEXT_SETTER
#undef SK3_SKIN_NO_SETTER

void CSK3StdSkin::SetDefault()
{
    // The folder, the "Skin" section's texts and the bitmaps are not reset here; a load replaces
    // them later.
    m_strSkinName = kBuiltinSkinName;
    m_strKernelName = kBuiltinKernelName;
    m_nKernelVersion = kBuiltinKernelVersion;
    m_Props = SkinProperties{};
    SetDefaultButtons();
}

// The order of the table matters. Entries 12 to 16 are up, down, left, right and centre, and the
// hit tests pair them by index with m_Regions, so a row inserted before them would give the shapes
// to the wrong keys.
void CSK3StdSkin::SetDefaultButtons()
{
    m_Buttons.RemoveAll();
    for (const BuiltinButton& b : kBuiltinButtons) {
        CSK3StdSkinButton button;
        button.action = b.action;
        button.longAction = b.longAction;
        button.imageRect = b.image;
        button.position = b.position;
        // A row without ranges of its own is hit anywhere in its image rectangle.
        if (b.rangeCount == 0)
            button.ranges.Add(b.image);
        for (int i = 0; i < b.rangeCount; ++i)
            button.ranges.Add(b.ranges[i]);
        m_Buttons.Add(button);
    }
}

void CSK3StdSkin::BuildHitRegions()
{
    // The same for every skin, and a skin is made for each handset at every
    // build of the terminal list: rasterised once.
    static const std::array<gfx::Region, 5> kRegions = [] {
        using Combine = gfx::Region::Combine;
        // The order is up, down, left, right, centre, to match buttons 12 to 16.
        std::array<gfx::Region, 5> r;
        // With kCentre at 103, 59, 153, 109 this ellipse is bounded by 108, 64, 154, 110 and the
        // next one by 104, 60, 148, 104. The first is cut from up and left, the second from down
        // and right, which leaves a round gap for the centre key.
        const gfx::Region e1 =
            gfx::Region::FromEllipse({kCentre.left + 5, kCentre.top + 5, kCentre.right + 1, kCentre.bottom + 1});
        const gfx::Region e2 =
            gfx::Region::FromEllipse({kCentre.left + 1, kCentre.top + 1, kCentre.right - 5, kCentre.bottom - 5});
        r[0] = gfx::Region::FromPolygon(kUp, 6).Combined(e1, Combine::Diff);
        r[1] = gfx::Region::FromPolygon(kDown, 6).Combined(e2, Combine::Diff);
        r[2] = gfx::Region::FromPolygon(kLeft, 6).Combined(e1, Combine::Diff);
        r[3] = gfx::Region::FromPolygon(kRight, 6).Combined(e2, Combine::Diff);
        // Pixels that down shares with left or right are left to those two. It has to come after
        // both are built, and without it down would win the shared pixels, being tested first.
        r[1] = r[1].Combined(r[2], Combine::Diff).Combined(r[3], Combine::Diff);
        // The centre keeps its whole square, whose corners overlap the arrows. Buttons are tested
        // in index order, so an arrow wins there and the centre takes the rest.
        r[4] = gfx::Region::FromRect(kCentre);
        return r;
    }();
    m_Regions = kRegions;
}

// Only the index changes here; the new handset picture appears when CreateSkinImage is next run.
void CSK3StdSkin::SetThemeIndex(int index) { m_nThemeIndex = ValidThemeIndex(index); }
uint32_t CSK3StdSkin::GetTelImageResource() const { return GetThemeBitmapId(m_nThemeIndex); }

// ---- errors -------------------------------------------------------------------------------------

bool CSK3StdSkin::IsValidVersion(std::string_view text) { return text == kSkinVersion; }
bool CSK3StdSkin::IsSameDistinction(std::string_view expected, std::string_view found) { return expected == found; }

void CSK3StdSkin::ReportNoFile(std::string& error, std::string_view path)
{
    // The first line of the message is the skin's folder name taken from the path, because
    // m_strSkinName may still belong to the skin held before.
    error = LastComponent(FolderOf(path)) + "\n" + LoadResString(ids::kNoSkinFile);
}
void CSK3StdSkin::ReportBadVersion(std::string& error, std::string_view path)
{
    error = LastComponent(FolderOf(path)) + "\n" + LoadResString(ids::kSkinBadVersion);
}
void CSK3StdSkin::ReportBroken(std::string& error, std::string_view path)
{
    error = LastComponent(FolderOf(path)) + "\n" + LoadResString(ids::kSkinBroken);
}
// By the time the layout is checked the skin has its name, so no path is needed.
void CSK3StdSkin::ReportBadLayout(std::string& error) { error = m_strSkinName + "\n" + LoadResString(ids::kSkinBroken); }
void CSK3StdSkin::PrefixError(std::string& error) { error = m_strSkinName + "\n" + error; }

// ---- loading --------------------------------------------------------------------------------------

bool CSK3StdSkin::LoadFromFolder(std::string_view folder, std::string& error)
{
    // An empty folder fails without any error text.
    if (folder.empty())
        return false;
    // If the key file turns out to be missing or is refused early, the skin is left as the
    // built-in handset.
    SetDefault();
    // Starts empty, so for a key file any non-empty distinction is accepted.
    std::string distinction;
    return Load(mbtext::JoinPath(folder, kKeyFileName), nullptr, distinction, error);
}

// distinction works both ways for a key file: a non-empty one must match the file's, an empty one
// receives it.
bool CSK3StdSkin::Load(std::string_view path, const CSK3StdSkin* templateSkin, std::string& distinction,
                       std::string& error)
{
    if (!plat::FileExists(path)) {
        ReportNoFile(error, path);
        return false;
    }
    // The format is told by the file's opening bytes and not by its name. An archive is read
    // without the template.
    const bool read = CSK3StdSkinArchive::IsSkinArchive(path) ? m_Archive.ReadSkin(*this, path, distinction, error)
                                                              : ReadKeyFile(path, templateSkin, distinction, error);
    if (!read)
        return false;
    // Without pictures a successful read is the whole load, and no bitmap is composed.
    return m_bNoPictures || CreateSkinImage(error, false);
}

void CSK3StdSkin::CopyFromTemplate(const CSK3StdSkin& t)
{
    m_strSkinName = t.m_strSkinName;
    m_strKernelName = t.m_strKernelName;
    m_nKernelVersion = t.m_nKernelVersion;
    TemplateCopier copier;
    // Pairs each property with the template's and lets the copier apply the rules, so the base is
    // already within limits before the key file is laid over it.
    VisitSkinPropertyPairs(m_Props, t.m_Props, copier);
    t.CopyButtonsTo(m_Buttons);
}

bool CSK3StdSkin::ReadKeyFile(std::string_view path, const CSK3StdSkin* templateSkin, std::string& distinction,
                              std::string& error)
{
    auto file = std::make_unique<CSK3SettingsFile>();
    if (!file->OpenFile(path, true))
        return false;
    CSK3SettingsFile& f = *file;
    f.SelectRoot("SK3");
    f.Commit();
    // The version and the distinction are checked before any member changes, so a file refused
    // here leaves the skin as it was.
    if (!IsValidVersion(f.GetString(kSkin, "Version", ""))) {
        ReportBadVersion(error, path);
        return false;
    }
    if (!distinction.empty()) {
        if (!IsSameDistinction(distinction, f.GetString(kSkin, "Distinction", ""))) {
            ReportBroken(error, path);
            return false;
        }
    } else {
        distinction = f.GetString(kSkin, "Distinction", "");
        // A file without a distinction fails with no message when the caller brought none either.
        if (distinction.empty())
            return false;
    }
    m_Props.TemplateName.clear();
    // Read ahead of the other properties because it decides what they fall back to. A template
    // that is named but not supplied gives the built-in base instead.
    m_Props.TemplateName = f.GetString(kProperty, "TemplateName", "");
    if (!m_Props.TemplateName.empty() && templateSkin)
        CopyFromTemplate(*templateSkin);
    else
        SetDefault();
    // The folder must be known before the reader is made, which joins it to the picture names.
    m_strFolder = FolderOf(path);
    m_strSkinName = LastComponent(m_strFolder);
    m_strSkinText = f.GetString(kSkin, "SkinName", "");
    m_strVersion = f.GetString(kSkin, "Version", "");
    m_strDistinction = f.GetString(kSkin, "Distinction", "");
    KeyFileReader reader{f, m_strFolder};
    VisitSkinProperties(m_Props, reader);

    // A missing count reads as 0 and gives a skin with no buttons, while a negative one, such as
    // the -1 WriteKeyFile stores for inherited buttons, keeps those of the base. The upper limit
    // bounds the loop below.
    const int32_t count = std::min(f.GetInt(kProperty, "ButtonCount", 0), kMaxSkinCount);
    if (count < 0) {
        // Keep the buttons in place, and the handset picture that goes with them.
        if (m_Props.TemplateName.empty() || !templateSkin) {
            // Set after the properties are read, so these values override any handset picture
            // entries in the file; the kept buttons have rectangles that fit this picture only.
            m_Props.SkinTelImageID = 293;
            m_Props.SkinTelImageRect = {0, 0, 256, 392};
            m_Props.SkinTelImageOffset = {0, 0};
        } else {
            m_Props.SkinTelImageID = templateSkin->m_Props.SkinTelImageID;
            m_Props.SkinTelImageRect = templateSkin->m_Props.SkinTelImageRect;
            m_Props.SkinTelImageOffset = NonNeg(templateSkin->m_Props.SkinTelImageOffset);
        }
        m_bOwnButtons = 0;
    } else {
        // The base's buttons are dropped, so the file's replace them and are not added to them.
        m_Buttons.RemoveAll();
        CSK3StdSkinButton working;
        for (int32_t i = 0; i < count; ++i) {
            working.ReadButton(f, ButtonSection(i), m_strFolder);
            m_Buttons.Add(working);
        }
        m_bOwnButtons = 1;
    }
    return true;
}

// With a template only the properties that differ are written, so reading the file back needs the
// same template to restore the rest. False may come after part of the file has been filled.
bool CSK3StdSkin::WriteKeyFile(std::string_view path, std::string_view distinction, bool inheritButtons,
                               const CSK3StdSkin* templateSkin)
{
    auto file = std::make_unique<CSK3SettingsFile>(true);
    try {
        if (!file->OpenFile(path, true))
            return false;
        CSK3SettingsFile& f = *file;
        f.SelectRoot("SK3");
        f.Commit();
        f.SetString(kSkin, "SkinName", mbtext::GetFileName(m_strSkinName));
        f.SetString(kSkin, "Version", kSkinVersion);
        f.SetString(kSkin, "Distinction", distinction);
        KeyFileWriter writer{f, templateSkin != nullptr};
        // Without a template the skin is paired with itself merely to give the visitor a second
        // value; the writer does not compare in that case.
        const SkinProperties& other = templateSkin ? templateSkin->m_Props : m_Props;
        VisitSkinPropertyPairs(m_Props, other, writer);
        if (inheritButtons) {
            // ReadKeyFile takes a negative count as the sign to keep the template's or the
            // built-in buttons.
            f.SetInt(kProperty, "ButtonCount", -1);
        } else {
            f.SetInt(kProperty, "ButtonCount", m_Buttons.GetSize());
            for (int32_t i = 0; i < m_Buttons.GetSize(); ++i)
                if (!m_Buttons[i].WriteButton(f, ButtonSection(i)))
                    return false;
        }
        file.reset();  // commits and closes
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

// ---- the skin bitmap ------------------------------------------------------------------------

bool CSK3StdSkin::IsValidLayout()
{
    // The browser area must be non-empty and lie within the browser window for arrangement 5,
    // otherwise within the skin. Right and bottom are exclusive, so in a skin 256 wide a right
    // edge of 256 passes and 257 fails.
    const CRect& a = m_Props.SkinBrowserArea;
    const CSize limit = m_Props.SkinBrowserArrang == 5 ? m_Props.SkinBrowserWindowSize : m_Props.SkinSize;
    return a.right > a.left && a.bottom > a.top && a.left >= 0 && a.top >= 0 && a.right <= limit.cx &&
           a.bottom <= limit.cy;
}

namespace {
// The innermost living cache, or null. It is a plain pointer without a lock, hence the single
// thread.
CSK3StdSkin::PictureCache* g_pPictureCache = nullptr;
}  // namespace

// Each cache remembers the one it covers and puts it back when it ends, so caches must end in the
// reverse order of their creation, as local objects do.
CSK3StdSkin::PictureCache::PictureCache() : m_pOuter(g_pPictureCache) { g_pPictureCache = this; }
CSK3StdSkin::PictureCache::~PictureCache() { g_pPictureCache = m_pOuter; }

bool CSK3StdSkin::LoadSkinBitmap(std::unique_ptr<gfx::Surface>& target, uint32_t resourceId, std::string_view path,
                                 std::string& error)
{
    std::unique_ptr<gfx::Surface> held;
    const gfx::Surface* picture = UseSkinBitmap(held, resourceId, path, error);
    if (!picture)
        return false;
    // A picture in held belongs to this call and can be moved out. Otherwise the cache owns it,
    // and the caller gets a copy that outlives the cache. On failure target is not touched.
    target = held ? std::move(held) : std::make_unique<gfx::Surface>(*picture);
    return true;
}

// The pointer returned is borrowed: it lasts as long as the cache, or without one until held is
// filled again or destroyed.
const gfx::Surface* CSK3StdSkin::UseSkinBitmap(std::unique_ptr<gfx::Surface>& held, uint32_t resourceId,
                                               std::string_view path, std::string& error)
{
    // A picture that failed is not kept: each load reports it again.
    const std::string key = !path.empty() ? std::string(path) : resourceId != 0 ? "#" + std::to_string(resourceId) : "";
    // With neither a path nor a number the key is empty, and the uncached load then returns false
    // without a message.
    if (!g_pPictureCache || key.empty())
        return LoadSkinBitmapUncached(held, resourceId, path, error) ? held.get() : nullptr;
    auto& pictures = g_pPictureCache->m_Pictures;
    // A hit is served from memory, so a file changed on disk is not seen until the cache has
    // ended.
    if (const auto at = pictures.find(key); at != pictures.end())
        return at->second.get();
    std::unique_ptr<gfx::Surface> loaded;
    if (!LoadSkinBitmapUncached(loaded, resourceId, path, error))
        return nullptr;
    // The map holds owning pointers, so a surface stays at its address while further pictures are
    // added.
    return pictures.emplace(key, std::move(loaded)).first->second.get();
}

bool CSK3StdSkin::LoadSkinBitmapUncached(std::unique_ptr<gfx::Surface>& target, uint32_t resourceId,
                                         std::string_view path, std::string& error)
{
    // A path takes precedence, and when its file cannot be decoded the resource is not tried in
    // its place.
    if (!path.empty()) {
        CSK3StdDib dib;
        std::unique_ptr<gfx::Surface> picture = dib.LoadFile(path) ? dib.Decode() : nullptr;
        if (!picture) {
            error = LoadResString(ids::kNoDibFile) + "\n" + std::string(path);
            return false;
        }
        target = std::move(picture);
        return true;
    }
    if (resourceId != 0) {
        auto picture = plat::ui::LoadBitmapResource(resourceId);
        if (!picture) {
            error = LoadResString(ids::kNoBitmapResource) + "\n" + std::to_string(resourceId);
            return false;
        }
        target = std::move(picture);
        return true;
    }
    // Nothing was asked for, so no error text is set; CreateSkinImage relies on this to let a skin
    // go without a picture.
    return false;
}

// error must be empty on entry, because any text in it once the pictures are drawn counts as a
// failure. A bad layout returns before the old bitmaps are dropped; later failures have already
// dropped them.
bool CSK3StdSkin::CreateSkinImage(std::string& error, bool themeVariant)
{
    if (!IsValidLayout()) {
        ReportBadLayout(error);
        return false;
    }
    m_pSkinBitmap.reset();
    m_pBrowserBitmap.reset();
    // The bitmap is twice the skin's width and 92 rows taller: 256 by 392 gives 512 by 484. The
    // sums are done in 64 bits because doubling a large key-file value would overflow an int.
    const CSize size = m_Props.SkinSize;
    // A size too large for any picture is a broken skin, not a picture of
    // some other size.
    auto skin = gfx::Surface::Create(std::max(1, Side(2 * int64_t{size.cx})),
                                     std::max(1, Side(int64_t{size.cy} + kPressedRows)), 32);
    // The same holds for the window of a browser that runs on its own.
    const CSize bs = m_Props.SkinBrowserWindowSize;
    std::unique_ptr<gfx::Surface> browser;
    // Only arrangement 5 has a window bitmap; for the others m_pBrowserBitmap stays null.
    if (m_Props.SkinBrowserArrang == 5)
        browser = gfx::Surface::Create(std::max(1, bs.cx), std::max(1, bs.cy), 32);
    if (!skin || (m_Props.SkinBrowserArrang == 5 && !browser)) {
        ReportBadLayout(error);
        return false;
    }
    gfx::DrawContext dc(skin.get(), {}, skin->bounds());
    // Black goes everywhere first, then the base colour over the handset at rest alone, so the
    // pressed half and the lower rows stay black where no picture covers them.
    gfx::FillRect(dc, skin->bounds(), 0x000000);
    gfx::FillRect(dc, {0, 0, size.cx, size.cy}, static_cast<gfx::ColorRef>(m_Props.SkinBaseColor));

    // Each picture is copied as it is, at its rectangle's top-left.
    const auto copy = [](gfx::DrawContext& to, const gfx::Surface& picture, const CRect& at, int32_t w, int32_t h,
                         CPoint from) {
        // The context takes a non-const surface, but this one is only the source of the copy, so a
        // cached picture is not altered.
        const gfx::DrawContext source(const_cast<gfx::Surface*>(&picture), {}, picture.bounds());
        gfx::BitBlt(to, at.left, at.top, w, h, source, from.x, from.y);
    };
    // The pictures are only read here: the cache's own, when one lives.
    std::unique_ptr<gfx::Surface> held;
    // Each load below may replace what held owns, so a picture has to be drawn before the next one
    // is asked for.
    const gfx::Surface* picture = nullptr;
    if ((picture = UseSkinBitmap(held, static_cast<uint32_t>(m_Props.SkinBaseImageID), m_Props.SkinBaseImageName,
                                 error)))
        copy(dc, *picture, m_Props.SkinBaseImageRect, SkinWidth(m_Props.SkinBaseImageRect),
             SkinHeight(m_Props.SkinBaseImageRect), m_Props.SkinBaseImageOffset);
    // Unless the skin names its own picture file, the handset comes from the current theme's
    // resource.
    if ((picture = UseSkinBitmap(held, GetTelImageResource(), m_Props.SkinTelImageName, error))) {
        const CRect& r = m_Props.SkinTelImageRect;
        // The rectangle describes the handset at rest, while the copy takes in the pressed half
        // and the lower rows too: 256 by 392 becomes 512 by 484.
        copy(dc, *picture, r, Side(2 * int64_t{SkinWidth(r)}), Side(int64_t{SkinHeight(r)} + kPressedRows),
             m_Props.SkinTelImageOffset);
        // The variant replaces rows 120 to 150 across both halves with the 31 rows that start at
        // row 392 of the picture. It must follow the handset copy, which would otherwise cover it.
        // Only the left and top of the target rectangle are used.
        if (themeVariant)
            copy(dc, *picture, {kBandTo.x, kBandTo.y, 0, 0}, kBandSize.cx, kBandSize.cy, kBandFrom);
    }
    if (browser) {
        gfx::DrawContext bdc(browser.get(), {}, browser->bounds());
        gfx::FillRect(bdc, browser->bounds(), static_cast<gfx::ColorRef>(m_Props.SkinBrowserBaseColor));
        if ((picture = UseSkinBitmap(held, static_cast<uint32_t>(m_Props.SkinBrowserImageID),
                                     m_Props.SkinBrowserImageName, error)))
            copy(bdc, *picture, m_Props.SkinBrowserImageRect, SkinWidth(m_Props.SkinBrowserImageRect),
                 SkinHeight(m_Props.SkinBrowserImageRect), m_Props.SkinBrowserImageOffset);
        m_pBrowserBitmap = std::move(browser);
    }
    // The bitmap is kept even if a picture failed, so GetSkinBitmap then returns one composed of
    // those that did load.
    m_pSkinBitmap = std::move(skin);
    // A failed picture does not stop the composing; it shows only as text in error. With several
    // failures the last message is the one left.
    if (!error.empty()) {
        PrefixError(error);
        return false;
    }
    // Reached only on success: the kernel from the properties replaces the one set by SetDefault
    // or taken from the template.
    m_strKernelName = m_Props.SkinKernelName;
    m_nKernelVersion = m_Props.SkinKernelVersion;
    // Comes last because each button cuts its pressed picture out of the finished bitmap.
    for (CSK3StdSkinButton& button : m_Buttons)
        button.MakeImage(*m_pSkinBitmap);
    return true;
}

// ---- buttons ------------------------------------------------------------------------------------

bool CSK3StdSkin::HitsButton(int32_t index, int32_t x, int32_t y) const
{
    if (index >= 12 && index <= 16)
        return m_Regions[static_cast<size_t>(index - 12)].Contains(x, y);
    return m_Buttons.GetAt(index).HitTest(x, y);
}

// Leaves the pressed button as it is, unlike HitTestButton.
bool CSK3StdSkin::HitTestAny(int32_t x, int32_t y) const
{
    for (int32_t i = 0; i < m_Buttons.GetSize(); ++i)
        if (HitsButton(i, x, y))
            return true;
    return false;
}

// Besides answering, this records the button hit as pressed, or -1 for a miss. The first match in
// index order wins, and on a miss action, longAction and rect are not touched.
bool CSK3StdSkin::HitTestButton(int32_t x, int32_t y, int32_t& action, int32_t& longAction, CRect& rect)
{
    for (int32_t i = 0; i < m_Buttons.GetSize(); ++i) {
        if (!HitsButton(i, x, y))
            continue;
        m_nPressed = i;
        const CSK3StdSkinButton& b = m_Buttons[i];
        action = b.action;
        longAction = b.longAction;
        rect = b.imageRect;
        return true;
    }
    m_nPressed = -1;
    return false;
}

// Finds the first button whose short action is code; longAction is not looked at. When it returns
// false, rect and the pressed button are unchanged.
bool CSK3StdSkin::PressByAction(int32_t code, bool press, CRect& rect)
{
    int32_t found = -1;
    for (int32_t i = 0; i < m_Buttons.GetSize() && found < 0; ++i)
        if (m_Buttons[i].action == code)
            found = i;
    if (found < 0)
        return false;
    if (!press) {
        // Letting go of a key that is no longer the pressed one does nothing. If A is pressed,
        // then B, the release of A leaves B pressed.
        if (m_nPressed != found)
            return false;
        rect = m_Buttons[found].imageRect;
        m_nPressed = -1;
        return true;
    }
    rect = m_Buttons[found].imageRect;
    // When another button was pressed, the rectangle covers both, so one repaint shows the old key
    // at rest and the new one down. The upper bound guards against an index left from a longer
    // button array.
    if (m_nPressed != -1 && m_nPressed != found && m_nPressed < m_Buttons.GetSize())
        rect = gfx::Union(rect, m_Buttons[m_nPressed].imageRect);
    m_nPressed = found;
    return true;
}

bool CSK3StdSkin::ReleasePressed(CRect& rect)
{
    // The index may come from SetPressedIndex or from before a reload with fewer buttons, so both
    // ends are checked.
    if (m_nPressed < 0 || m_nPressed >= m_Buttons.GetSize())
        return false;
    rect = m_Buttons[m_nPressed].imageRect;
    m_nPressed = -1;
    return true;
}

// x and y are the button's place on the handset, not where its picture lay in the skin bitmap. The
// surface belongs to the button, and the result is also null while that button has no picture cut;
// the outputs are set in that case.
const gfx::Surface* CSK3StdSkin::GetPressedImage(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    if (m_nPressed < 0 || m_nPressed >= m_Buttons.GetSize())
        return nullptr;
    const CSK3StdSkinButton& b = m_Buttons.GetAt(m_nPressed);
    x = b.imageRect.left;
    y = b.imageRect.top;
    width = SkinWidth(b.imageRect);
    height = SkinHeight(b.imageRect);
    return b.image.get();
}

const gfx::Region* CSK3StdSkin::GetPressedClip() const
{
    // Pressed index 12 gives region 0, the up arrow. The region belongs to the skin and lasts as
    // long as it does.
    if (m_nPressed < 12 || m_nPressed > 16)
        return nullptr;
    return &m_Regions[static_cast<size_t>(m_nPressed - 12)];
}

void CSK3StdSkin::DrawButtonRanges(gfx::DrawContext& dc) const
{
    // Buttons 12 to 16 pass their shape, the same one HitsButton tests; the others pass null.
    for (int32_t i = 0; i < m_Buttons.GetSize(); ++i)
        m_Buttons.GetAt(i).DrawRanges(dc, i >= 12 && i <= 16 ? &m_Regions[static_cast<size_t>(i - 12)] : nullptr);
}

// The target is emptied before the buttons are read, so it must not be this skin's own array.
void CSK3StdSkin::CopyButtonsTo(CSK3SkinButtonArray& target) const
{
    target.RemoveAll();
    for (const CSK3StdSkinButton& b : m_Buttons)
        target.Add(b);
}

}  // namespace sk3
