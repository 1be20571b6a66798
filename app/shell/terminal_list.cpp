// The terminal list: building, choosing, the composed picture, scrolling, locations and the pictogram font.
#include "app/shell/terminal_list.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "common/mbtext.h"
#include "platform/com/ansi.h"
#include "platform/sys/debug.h"
#include "platform/sys/files.h"
#include "platform/sys/library.h"
#include "platform/sys/path.h"
#include "platform/text/text.h"
#include "platform/ui/document.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace {

namespace gfx = plat::gfx;

// The width of a dialog frame, which the scroll toggle keeps from the right edge.
constexpr int32_t kDialogFrameWidth = 3;

// Gives a new 32-bit surface holding the top left w by h pixels of the source, or null when no
// surface can be made. The surface is at least 1 by 1, so a skin with a size of 0 still yields a
// picture to draw on. The caller owns the result and may paint over it without touching the
// source.
std::unique_ptr<gfx::Surface> Copy(const gfx::Surface& from, int32_t w, int32_t h)
{
    auto to = gfx::Surface::Create(std::max(1, w), std::max(1, h), 32);
    if (!to)
        return nullptr;
    gfx::DrawContext dc(to.get(), {}, to->bounds());
    // The cast is needed because a drawing context takes a surface that can be written to; this
    // one serves only as the source of the blit.
    const gfx::DrawContext src(const_cast<gfx::Surface*>(&from), {}, from.bounds());
    gfx::BitBlt(dc, 0, 0, w, h, src, 0, 0);
    return to;
}

// The right and bottom edges are outside: with left 10 and right 20, x = 10 is in and x = 20 is
// not. Rectangles that share an edge never both claim a point, and an empty one claims none.
bool Contains(const CRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// An Internet shortcut is a profile file: [section] lines and key=value
// lines, names compared without regard to case; values up to 2047 bytes. A
// value written between a pair of quotes is the text inside them, as the
// desktop's own profile reader gives it.
std::string ProfileString(std::string_view path, std::string_view section, std::string_view key)
{
    // Only a file's own bytes: a name leading to a device such as an endless
    // stream of zeros would be read until memory runs out.
    if (plat::FileLength(path) < 0)
        return {};
    const auto content = plat::ReadWholeFile(path);
    if (!content)
        return {};
    // A prefix test plus equal length makes a whole-name comparison without regard to case: "url"
    // matches "URL", while "URLs" fails on the length.
    const auto same = [](std::string_view a, std::string_view b) {
        return mbtext::StartsWithNoCase(a, b) && a.size() == b.size();
    };
    // Lines are split at the line feed alone, so a file with CR LF endings leaves a carriage
    // return at the end of each line; without its removal "[InternetShortcut]" would not end in
    // "]".
    const auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
            s.remove_suffix(1);
        return s;
    };
    // Keys that stand before the first section line are passed over.
    bool inSection = false;
    std::string_view rest = *content;
    while (!rest.empty()) {
        // The last line may have no line feed; find then gives npos, which is cut to the length of
        // what is left.
        const size_t eol = std::min(rest.find('\n'), rest.size());
        const std::string_view line = trim(rest.substr(0, eol));
        // Steps over the line feed as well, but not past the end. For a last line "URL=a" eol is
        // 5, and min(6, 5) removes just the 5 bytes there are; removing more than the view holds
        // is undefined.
        rest.remove_prefix(std::min(eol + 1, rest.size()));
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            inSection = same(trim(line.substr(1, line.size() - 2)), section);
            continue;
        }
        const size_t equals = line.find('=');
        if (inSection && equals != std::string_view::npos && same(trim(line.substr(0, equals)), key)) {
            std::string_view value = trim(line.substr(equals + 1));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            // The first matching key ends the search, even with an empty value, which the caller
            // cannot tell from a missing key. The length limit counts after the quotes are gone.
            return std::string(value.substr(0, 2047));
        }
    }
    return {};
}

}  // namespace

// The scroll pictures do not depend on any handset, so they are made before the first build. The
// label is drawn in the interface language of this moment and stays so until LoadScrollPictures
// runs again.
CSK3StdTerminalList::CSK3StdTerminalList() { CSK3StdTerminalList::LoadScrollPictures(); }
CSK3StdTerminalList::~CSK3StdTerminalList() = default;

// The one place where Build and LoadSkinFile get their skins, so the kind of skin can differ
// without a second copy of that code. The skin comes back empty: it has to be filled by SetDefault
// and CreateSkinImage, by LoadFromFolder or by Load.
std::unique_ptr<CSK3StdSkin> CSK3StdTerminalList::MakeSkin(plat::WindowHandle owner)
{
    return std::make_unique<CSK3StdSkin>(owner, false);
}
std::unique_ptr<CSK3StdSkin> CSK3CNTTerminalList::MakeSkin(plat::WindowHandle owner)
{
    return std::make_unique<CSK3CNTSkin>(owner, false);
}

// Null for an index outside the list. The list keeps ownership, and the next Build destroys the
// skin, so the pointer must not be held across one.
CSK3StdSkin* CSK3StdTerminalList::GetTerminal(int32_t index) const
{
    return index >= 0 && index < GetCount() ? m_Terminals[static_cast<size_t>(index)].get() : nullptr;
}

// ---- building -------------------------------------------------------------------------------------

bool CSK3StdTerminalList::Build(plat::WindowHandle view, int themeIndex, bool themeVariant)
{
    m_strError.clear();
    m_bNoTerminals = false;
    m_hView = view;
    // A build starts from an empty list: the view builds it more than once,
    // and every handset must appear once.
    m_Terminals.clear();
    // This plain pointer refers to a skin that m_Terminals owned and has just destroyed; left as
    // it was, ShowSkinPicture would use a dead object if the built-in skin failed this time.
    m_pBuiltin = nullptr;

    std::string error;
    auto builtin = MakeSkin(m_hView);
    builtin->SetThemeIndex(themeIndex);
    builtin->SetDefault();
    if (builtin->CreateSkinImage(error, themeVariant)) {
        // Taken before the move, which hands over ownership but leaves the skin where it is in
        // memory. Later insertions shift only the list's owning pointers, so this one stays valid.
        m_pBuiltin = builtin.get();
        AddTerminal(std::move(builtin));
    } else {
        AddError(error);
    }

    std::vector<std::string> folders;
    // Without settings there is no folder to search, and the list is left with the built-in skin
    // alone.
    if (CSK3CNTSettings* settings = GetSettings())
        ListFolders(folders, settings->ExpandPath("&Install&\\Terminals"));
    for (const std::string& folder : folders) {
        // A message left by the previous folder must not reach the next skin, whose loading can
        // fail on text already present.
        error.clear();
        auto skin = MakeSkin(m_hView);
        if (skin->LoadFromFolder(folder, error)) {
            AddTerminal(std::move(skin));
        } else {
            // Some failures carry no message (no distinction, a key file that
            // cannot be opened); the user must still learn which folder it was.
            if (error.empty())
                skin->ReportBroken(error, mbtext::JoinPath(folder, kKeyFileName));
            AddError(error);
        }
        // Loading many handsets takes time, so waiting window messages are handled after each
        // folder. Their handlers can meet a list that is still growing.
        if (plat::ui::Application* app = plat::ui::Application::Get())
            app->PumpWaitingMessages();
    }
    // Reached when neither the built-in skin nor any folder gave a usable one. The fallback is
    // added even if its picture cannot be made, so after a build the list always has an entry.
    if (m_Terminals.empty()) {
        auto fallback = MakeSkin(m_hView);
        error.clear();
        (void)fallback->CreateSkinImage(error, false);
        AddTerminal(std::move(fallback));
        m_strError = LoadResString(ids::kNoSkins);
        // From here SelectByName answers any name with entry 0, and GetNewestTerminalName gives no
        // name.
        m_bNoTerminals = true;
    }
    // An empty name sorts first, so both ways lead to entry 0. SelectByName leaves the scroll and
    // hover state alone when that entry is already current, though; Rebuild therefore selects it
    // once more.
    if (!SelectByName(""))
        SelectIndex(0);
    // False means that there is something to tell the user, not that the list is unusable.
    return m_strError.empty();
}

// Takes its arguments in the opposite order to Build. The window is the one given to the last
// Build, so that must have run before.
bool CSK3StdTerminalList::Rebuild(bool themeVariant, int themeIndex)
{
    const bool built = Build(m_hView, themeIndex, themeVariant);
    SelectIndex(0);
    RefreshPictures();
    return built;
}

void CSK3StdTerminalList::ShowSkinPicture(int themeIndex)
{
    if (!m_pBuiltin)
        return;
    // The index is read back after setting it, so a value the skin does not take on, or the one
    // already shown, ends here without the picture being made anew.
    const int before = m_pBuiltin->GetThemeIndex();
    m_pBuiltin->SetThemeIndex(themeIndex);
    if (m_pBuiltin->GetThemeIndex() == before)
        return;
    std::string error;
    if (!m_pBuiltin->CreateSkinImage(error, true))
        AddError(error);
    // The composed picture belongs to the current skin; when another handset is shown, only the
    // built-in skin's own bitmap has changed.
    if (GetCurrentSkin() == m_pBuiltin)
        RefreshPictures();
}

void CSK3StdTerminalList::SelectAndRefresh(int32_t index)
{
    SelectIndex(index);
    RefreshPictures();
}

// Adds the subfolders of base to what folders already holds, sorting the new ones among themselves
// only. A base that cannot be converted or opened adds nothing.
void CSK3StdTerminalList::ListFolders(std::vector<std::string>& folders, std::string_view base)
{
    const auto native = plat::NativePath(base);
    if (!native)
        return;
    std::error_code ec;
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(*native, ec))
        if (entry.is_directory(ec)) {
            if (auto path = plat::SystemPathFromNative(entry.path().string())) {
                found.push_back(*path);
                continue;
            }
            // The handset would be missing from the list with nothing to say why.
            plat::DebugPrintf("nexasim: the handset folder %s is left out: its name holds characters the system's "
                              "code page cannot write; rename it with Latin letters, digits or Japanese characters\n",
                              plat::Utf8ToAnsiLossy(entry.path().string()).c_str());
        }
    // The finder's order here is the names' order, as a sorted file system gives it.
    std::sort(found.begin(), found.end());
    folders.insert(folders.end(), found.begin(), found.end());
}

// Inserts before the first greater name, which keeps the list sorted: "B" goes between "A" and
// "C". A second "A" lands behind the first, so for equal names the order of loading decides, and
// SelectByName finds the earlier one.
void CSK3StdTerminalList::AddTerminal(std::unique_ptr<CSK3StdSkin> skin)
{
    const std::string name = skin->GetSkinName();
    const auto at = std::find_if(m_Terminals.begin(), m_Terminals.end(),
                                 [&](const auto& t) { return t->GetSkinName() > name; });
    m_Terminals.insert(at, std::move(skin));
}

// The heading is written once, before the first message. Two failures give heading, empty line,
// first message, empty line, second message.
void CSK3StdTerminalList::AddError(std::string_view message)
{
    if (m_strError.empty())
        m_strError = LoadResString(ids::kInstallSkinsAgain);
    m_strError += "\n\n";
    m_strError += message;
}

// ---- choosing -------------------------------------------------------------------------------------

void CSK3StdTerminalList::SelectIndex(int32_t index)
{
    // Stored unchecked; GetCurrentSkin brings it into range when it is next used. The pictures are
    // not redrawn here, which is why SelectAndRefresh exists.
    m_nCurrent = index;
    m_bScrolled = false;
    m_bHover = false;
    if (CSK3StdSkin* skin = GetCurrentSkin())
        skin->SetPressedIndex(-1);
}

// May correct m_nCurrent as it goes: with 3 entries an index of 7 becomes 2. The empty list is
// ruled out first, because clamp needs an upper bound that is not below the lower one. Callers
// must be ready for null, which also comes back for the file skin's index while no file skin is
// loaded.
CSK3StdSkin* CSK3StdTerminalList::GetCurrentSkin()
{
    if (m_Terminals.empty())
        return nullptr;
    if (m_nCurrent == kFileSkinIndex)
        return m_pFileSkin.get();
    m_nCurrent = std::clamp(m_nCurrent, 0, GetCount() - 1);
    return m_Terminals[static_cast<size_t>(m_nCurrent)].get();
}

// The ">=" lets the later of two equal versions win: for 3, 5, 5 in list order the third skin's
// name is returned.
std::string CSK3StdTerminalList::GetNewestTerminalName() const
{
    const CSK3StdSkin* newest = nullptr;
    if (!m_bNoTerminals)
        for (const auto& t : m_Terminals)
            if (!newest || t->GetKernelVersion() >= newest->GetKernelVersion())
                newest = t.get();
    return newest ? newest->GetSkinName() : std::string();
}

// Compares exactly, case included. The path of the loaded skin file is tried before the handset
// names, and an unknown name leaves the selection as it was. Choosing the handset that is already
// current succeeds without resetting its scroll state.
bool CSK3StdTerminalList::SelectByName(std::string_view name)
{
    if (m_bNoTerminals) {
        SelectIndex(0);
        return true;
    }
    if (!name.empty() && name == m_strFileSkinPath) {
        SelectIndex(kFileSkinIndex);
        return true;
    }
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (m_Terminals[static_cast<size_t>(i)]->GetSkinName() == name) {
            if (i != m_nCurrent)
                SelectIndex(i);
            return true;
        }
    }
    return false;
}

bool CSK3StdTerminalList::LoadSkinFile(std::string_view path)
{
    auto skin = MakeSkin(m_hView);
    std::string distinction;
    // The skin bitmap fails on any text already there, and the view shows
    // this load's message alone: what the build gathered goes first.
    m_strError.clear();
    if (!skin->Load(path, nullptr, distinction, m_strError))
        return false;
    // Replaced only after a successful load, so a bad file leaves the earlier file skin in use.
    // Loading does not select it: that takes SelectByName with this path or SelectIndex with
    // kFileSkinIndex.
    m_pFileSkin = std::move(skin);
    m_strFileSkinPath = std::string(path);
    return true;
}

// ---- pictures -------------------------------------------------------------------------------------

void CSK3StdTerminalList::LoadScrollPictures()
{
    m_pToggle = plat::ui::LoadBitmapResource(kScrollToggleBitmap);
    const std::string label = LoadResString(ids::kScrollLabel);
    const plat::text::Font* font = plat::ui::DefaultFont();
    // The extra 2 pixels leave room for the dark edge around the text.
    const int32_t w = plat::ui::TextWidth(font, label) + 2, h = plat::ui::TextHeight(font) + 2;
    m_pLabel = gfx::Surface::Create(w, h, 32);
    if (!m_pLabel)
        return;
    gfx::DrawContext dc(m_pLabel.get(), {}, m_pLabel->bounds());
    // The whole label is filled black first and the inner part painted over it, which leaves the
    // edge. The text's background colour is then set to the same fill, so no box shows behind the
    // letters.
    gfx::FillRect(dc, m_pLabel->bounds(), 0x000000);
    gfx::FillRect(dc, {1, 1, w - 2, h - 2}, 0xE1FFFF);
    dc.backgroundColor = 0xE1FFFF;
    plat::ui::TextDraw(dc, font, 1, 1, label, 0x000000);
}

bool CSK3StdTerminalList::CanScroll()
{
    CSK3StdSkin* s = GetCurrentSkin();
    // A negative scroll position means the skin does not scroll. Otherwise it does only when it is
    // taller than the view: 800 rows in a view of 600 scroll, 600 rows do not.
    return s && s->GetSkinScrollTop() >= 0 && m_pToggle && visibleHeight < s->GetSkinSize().cy;
}

// Composes the picture from the bottom up: a copy of the skin, the pressed key, the key ranges,
// the scrolled lower part, the toggle with its label, and last the browser frame. The order
// matters, because the scrolled part is copied from what has been drawn so far, while the toggle
// must stay in place on top. Any change of selection, pressed key, scroll or hover shows up only
// after this has run.
void CSK3StdTerminalList::RefreshPictures()
{
    CSK3StdSkin* s = GetCurrentSkin();
    if (!s || !s->GetSkinBitmap())
        return;
    const CSize size = s->GetSkinSize();
    m_pSkinPicture = Copy(*s->GetSkinBitmap(), size.cx, size.cy);
    if (!m_pSkinPicture)
        return;
    gfx::DrawContext dc(m_pSkinPicture.get(), {}, m_pSkinPicture->bounds());

    int32_t x = 0, y = 0, w = 0, h = 0;
    if (const gfx::Surface* pressed = s->GetPressedImage(x, y, w, h)) {
        const gfx::DrawContext from(const_cast<gfx::Surface*>(pressed), {}, pressed->bounds());
        if (const gfx::Region* clip = s->GetPressedClip())
            gfx::BitBltThroughRegion(dc, x, y, w, h, from, 0, 0, *clip);
        else
            gfx::BitBlt(dc, x, y, w, h, from, 0, 0);
    }
    if (showRanges || m_nCurrent == kFileSkinIndex)
        s->DrawButtonRanges(dc);

    if (CanScroll()) {
        const int32_t top = s->GetSkinScrollTop();
        // The scroll position is the key file's, up to the end of an int:
        // what lies below it is placed wide and kept inside an int.
        const auto below = [top](int64_t by) { return static_cast<int32_t>(std::min<int64_t>(top + by, INT32_MAX)); };
        if (m_bScrolled) {
            // The rows move within one picture, so they are read from a second copy; otherwise
            // rows already overwritten could be read again.
            const auto moved = Copy(*m_pSkinPicture, size.cx, size.cy);
            const gfx::DrawContext from(moved.get(), {}, moved->bounds());
            // Above top the skin stands still; below it the last rows are shown. With top 200, a
            // view of 600 and a skin of 800, rows 400 to 799 appear at 200 to 599. SkinY uses the
            // same shift, and the two must agree.
            if (top < visibleHeight)
                gfx::BitBlt(dc, 0, top, size.cx, visibleHeight - top, from, 0, size.cy + top - visibleHeight);
            gfx::FillRect(dc, {0, top - 2, size.cx, top}, static_cast<gfx::ColorRef>(s->GetSkinSplitLineColor()));
        }
        // The bitmap holds two pictures one above the other: the upper half for the resting state,
        // the lower for the scrolled one.
        const int32_t tw = m_pToggle->width(), th = m_pToggle->height() / 2;
        // Kept for ToggleScroll and TrackScrollHover. The area runs to the skin's right edge, so
        // it includes the frame margin beside the picture: with a width of 240 and a toggle of 16
        // it spans 221 to 239.
        m_rcToggle = {size.cx - tw - kDialogFrameWidth, top, size.cx, below(th)};
        const gfx::DrawContext toggle(m_pToggle.get(), {}, m_pToggle->bounds());
        gfx::BitBlt(dc, m_rcToggle.left, m_rcToggle.top, tw, th, toggle, 0, m_bScrolled ? th : 0);
        if (m_bHover && m_pLabel) {
            const int32_t lw = m_pLabel->width(), lh = m_pLabel->height();
            const int64_t labelBelow = int64_t{th} + 12;
            const int32_t left = size.cx - lw - kDialogFrameWidth - 8, labelTop = below(labelBelow);
            m_rcLabel = {left, labelTop, left + lw, below(labelBelow + lh)};
            const gfx::DrawContext label(m_pLabel.get(), {}, m_pLabel->bounds());
            gfx::BitBlt(dc, left, labelTop, lw, lh, label, 0, 0);
        }
    }

    // The browser frame is drawn on the skin picture, unless the skin has arrangement 5 and a
    // browser bitmap of its own; then it goes on a copy of that bitmap.
    gfx::DrawContext* frameTarget = &dc;
    std::optional<gfx::DrawContext> browserDc;
    if (s->GetSkinBrowserArrang() == 5 && s->GetBrowserBitmap()) {
        const CSize bs = s->GetSkinBrowserWindowSize();
        m_pBrowserPicture = Copy(*s->GetBrowserBitmap(), bs.cx, bs.cy);
        if (m_pBrowserPicture) {
            browserDc.emplace(m_pBrowserPicture.get(), gfx::Point{}, m_pBrowserPicture->bounds());
            frameTarget = &*browserDc;
        }
    }
    // A frame width of 0 also skips the white fill of the browser area below.
    if (const int32_t fw = s->GetSkinBrowserFrameWidth(); fw != 0) {
        const CRect a = s->GetSkinBrowserArea();
        const CRect r{a.left - fw, a.top - fw, a.right + fw, a.bottom + fw};
        const auto tl = static_cast<gfx::ColorRef>(s->GetSkinBrowserFrameColorTL());
        const auto br = static_cast<gfx::ColorRef>(s->GetSkinBrowserFrameColorBR());
        gfx::FillRect(*frameTarget, {r.left, r.top, r.right, r.top + fw}, tl);
        gfx::FillRect(*frameTarget, {r.left, r.top, r.left + fw, r.bottom}, tl);
        // Drawn after the top and left bars, so the bottom left and top right corners take this
        // colour.
        gfx::FillRect(*frameTarget, {r.left, r.bottom - fw, r.right, r.bottom}, br);
        gfx::FillRect(*frameTarget, {r.right - fw, r.top, r.right, r.bottom}, br);
        gfx::FillRect(*frameTarget, a, 0xFFFFFF);
    }
}

// The rectangle to repaint is set only on success. It starts 2 pixels above the scroll position,
// where the dividing line is drawn.
bool CSK3StdTerminalList::ToggleScroll(int32_t x, int32_t y, CRect& rect)
{
    if (!CanScroll() || !Contains(m_rcToggle, x, y))
        return false;
    m_bScrolled = !m_bScrolled;
    RefreshPictures();
    CSK3StdSkin* s = GetCurrentSkin();
    rect = {0, s->GetSkinScrollTop() - 2, s->GetSkinSize().cx, s->GetSkinSize().cy};
    return true;
}

bool CSK3StdTerminalList::TrackScrollHover(int32_t x, int32_t y, CRect& rect)
{
    if (!CanScroll() || !m_pLabel)
        return false;
    const bool inside = Contains(m_rcToggle, x, y);
    // Pointer moves that stay inside or stay outside cost no redraw.
    if (inside == m_bHover)
        return false;
    m_bHover = inside;
    RefreshPictures();
    // When the pointer leaves, no label is drawn, so this is still the label's last place, which
    // is the part that needs repainting.
    rect = m_rcLabel;
    return true;
}

// ---- pointer and keys -----------------------------------------------------------------------------

int32_t CSK3StdTerminalList::SkinY(int32_t y)
{
    CSK3StdSkin* s = GetCurrentSkin();
    // Turns a row of the shown picture into a row of the skin. With scroll position 200, a view of
    // 600 and a skin of 800, row 250 becomes 450 while scrolled; row 150 stays 150.
    if (s && CanScroll() && m_bScrolled && y >= s->GetSkinScrollTop())
        return y + s->GetSkinSize().cy - visibleHeight;
    return y;
}

bool CSK3StdTerminalList::HitTestAny(int32_t x, int32_t y)
{
    CSK3StdSkin* s = GetCurrentSkin();
    return s && s->HitTestAny(x, SkinY(y));
}

bool CSK3StdTerminalList::HitTestButton(int32_t x, int32_t y, int32_t& action, int32_t& longAction, CRect& rect)
{
    CSK3StdSkin* s = GetCurrentSkin();
    if (!s)
        return false;
    // The shift is 0 unless the point lies in the scrolled part. The key is looked up in skin
    // rows, and its rectangle is moved back by the same amount: rows 450 to 480 with a shift of
    // 200 come back as 250 to 280.
    const int32_t shift = SkinY(y) - y;
    const bool hit = s->HitTestButton(x, y + shift, action, longAction, rect);
    // The key's rectangle is the key file's, to the ends of an int.
    const auto up = [shift](int32_t v) { return static_cast<int32_t>(std::max<int64_t>(int64_t{v} - shift, INT32_MIN)); };
    if (hit)
        rect = {rect.left, up(rect.top), rect.right, up(rect.bottom)};
    // Done after a miss too, so the picture follows the skin's pressed state either way.
    RefreshPictures();
    return hit;
}

// An index of -1 stands for no pressed key, as in SelectIndex, but here the scroll state is kept.
void CSK3StdTerminalList::ClearPressed()
{
    if (CSK3StdSkin* s = GetCurrentSkin())
        s->SetPressedIndex(-1);
    RefreshPictures();
}

bool CSK3StdTerminalList::PressByAction(int32_t action, bool pressed, CRect& rect)
{
    CSK3StdSkin* s = GetCurrentSkin();
    if (!s || !s->PressByAction(action, pressed, rect))
        return false;
    RefreshPictures();
    return true;
}

bool CSK3StdTerminalList::ReleasePressed(CRect& rect)
{
    CSK3StdSkin* s = GetCurrentSkin();
    if (!s || !s->ReleasePressed(rect))
        return false;
    RefreshPictures();
    return true;
}

// ---- locations ------------------------------------------------------------------------------------

bool CSK3StdTerminalList::MatchScheme(std::string_view location, std::string_view schemes)
{
    static const mbtext::MbChar kWhite[] = {0x20, 0x09, 0x0A, 0x0D, 0x1A, 0xA0, 0x8140, 0};
    // Each token is taken off the front of this string, so a copy is needed; an empty token marks
    // its end.
    std::string rest(schemes);
    for (;;) {
        const std::string prefix = mbtext::StrNextToken(rest, kWhite);
        if (prefix.empty())
            return false;
        if (location.substr(0, prefix.size()) == prefix)
            return true;
    }
}

bool CSK3StdTerminalList::IsAcceptedURL(std::string_view location)
{
    CSK3StdSkin* s = GetCurrentSkin();
    // The answer depends on the current handset, so a location has to be checked again after
    // another one is chosen.
    return s && MatchScheme(location, s->GetPrefSchemes());
}

// Changes the location only when it returns true and a shortcut or a file path had to be turned
// into an address. An address the handset already opens passes untouched, without any escaping.
bool CSK3StdTerminalList::CheckLocation(std::string& location)
{
    if (IsAcceptedURL(location))
        return true;
    if (IsShortcutName(location)) {
        const std::string value = ReadShortcutURL(location);
        // The shortcut's address must itself be accepted. It is not followed further, so a
        // shortcut that names a second shortcut file by path is refused.
        if (value.empty() || !IsAcceptedURL(value))
            return false;
        location = value;
        return true;
    }
    // Asks whether the handset opens file addresses at all before a path is made into one. The
    // length test also covers the reading of the second character below.
    if (!IsAcceptedURL("file:///") || location.size() < 2)
        return false;
    const bool drive = ((location[0] >= 'A' && location[0] <= 'Z') || (location[0] >= 'a' && location[0] <= 'z')) &&
                       location[1] == ':';
    // A path from the root of this system's one tree ("/home/a.html") is taken as the
    // kernels read a drive-less file: URL.
    const bool rooted = location[0] == '/';
    // Besides a drive or a root, a path starting with two backslashes passes; a relative name such
    // as "a.html" is refused.
    if (!drive && !rooted && location.compare(0, 2, "\\\\") != 0)
        return false;
    // Byte by byte: single-byte "%", "#" and "'" are escaped; double-byte characters pass whole.
    // A file name here may also hold "?", which would begin a query.
    const std::string path = (rooted ? "file://" : "file:///") + location;
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        // Both bytes of a double-byte character are copied and the second is skipped, so it is
        // never taken for a character of its own.
        if (mbtext::StrIsLeadByteAt(path, static_cast<ptrdiff_t>(i))) {
            out += path.substr(i, 2);
            ++i;
            continue;
        }
        switch (path[i]) {
        // Without this a file named "a%41.html" would be decoded as "aA.html" when the address is
        // read back.
        case '%': out += "%25"; break;
        case '#': out += "%23"; break;
        case '\'': out += "%27"; break;
        case '?': out += "%3F"; break;
        default: out += path[i]; break;
        }
    }
    location = out;
    return true;
}

// ---- Internet shortcuts ---------------------------------------------------------------------------

bool IsShortcutName(std::string_view location)
{
    // The length test is needed beside the prefix test, which alone would also let "urlx" through.
    const std::string ext = mbtext::GetExtension(location);
    return ext.size() == 3 && mbtext::StartsWithNoCase(ext, "url");
}

// A BASEURL in the [DEFAULT] section goes before the URL of the [InternetShortcut] section. Empty
// means that neither gave a value, which CheckLocation treats as a refusal.
std::string ReadShortcutURL(std::string_view path)
{
    std::string value = ProfileString(path, "DEFAULT", "BASEURL");
    return value.empty() ? ProfileString(path, "InternetShortcut", "URL") : value;
}

// ---- pictogram fonts ------------------------------------------------------------------------------

bool SetEUDCEnabled(bool enabled)
{
    plat::Library gdi;
    if (!gdi.load("GDI32.DLL"))
        return false;
    using EnableFn = int (*)(int);
    // Looked up by name at run time, so a system without the library or the function gets false
    // instead of a program that cannot start.
    const auto enable = gdi.function<EnableFn>("EnableEUDC");
    return enable && enable(enabled ? 1 : 0) != 0;
}

// The first argument is ignored. The own font is switched in while the system's user-defined
// characters are turned off, and they are turned on again afterwards; a failure of either switch
// does not stop the font from being set.
void RegisterPictogramFont(std::string_view, std::string_view fontPath)
{
    // Registering for the desktop would replace (and at the end empty) the
    // user's own registration, which other programs share; the font is the
    // pictogram face of this program only.
    SetEUDCEnabled(false);
    // The face used unless the given path can be converted and names something that exists; an
    // empty or wrong path falls back to it without a message.
    std::string face = plat::ProgramFolder() + "/skins/common/pictogram.bdf";
    std::error_code unreadable;  // a name the file system refuses is no font file
    if (!fontPath.empty())
        if (const auto native = plat::NativePath(fontPath); native && std::filesystem::exists(*native, unreadable))
            face = *native;
    plat::text::SetPictogramFontFile(face);
    SetEUDCEnabled(true);
}

}  // namespace sk3
