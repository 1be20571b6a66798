// The application view's display: the "Size" menu and the display size, font and user agent
// worked out before every start.
#include <algorithm>
#include <cctype>

#include "app/dialogs/setup_pages.h"
#include "app/shell/application.h"
#include "app/shell/bars.h"
#include "app/shell/disp_template.h"
#include "app/shell/main_frame.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "common/version_info.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

constexpr int kSizeMenuPosition = 4;
// Wider than this no display is laid out: the box asks for a smaller one.
constexpr int32_t kWidestDisplay = 10000;
// Nor taller: the screen's sizes then stay far inside 32 bits, and the
// browser can be made as tall.
constexpr int32_t kTallestDisplay = 10000;
constexpr CSize kFallbackDisplay{480, 640};

// The command line's letter of a display font size.
char LetterOfFontSize(int32_t size, int32_t mode)
{
    switch (size) {
    case 16: return 'S';
    case 20: return 'M';
    case 24: return 'L';
    default: return mode >= 1 && mode <= 4 ? 'M' : 'X';
    }
}

CSK3CNTApp* StartValues() { return dynamic_cast<CSK3CNTApp*>(ui::Application::Get()); }

}  // namespace

// ---- the "Size" menu --------------------------------------------------------------------------

void CSK3CNTView::OnInitialUpdate()
{
    CSK3StdMainFrame* frame = GetMainFrame();
    ui::Menu* main = frame ? frame->GetMainMenu() : nullptr;
    if (main && !SizeMenu()) {
        auto items = std::make_unique<ui::Menu>();
        items->Append(ui::mf::String, ID_SIZE_FIRST, "Default");
        const CSK3StdDispTemplateList templates;
        CSK3StdDispTemplate t;
        for (int32_t i = 0; i < templates.GetTemplateCount() && ID_SIZE_FIRST + 1 + i <= ID_SIZE_LAST; ++i)
            if (templates.GetTemplate(i, t))
                items->Append(ui::mf::String, ID_SIZE_FIRST + 1 + static_cast<uint32_t>(i), t.name);
        ui::MenuItem popup;
        popup.flags = ui::mf::Popup;
        popup.text = LoadResString(ids::kSizeMenu);
        popup.popup = std::move(items);
        main->InsertAt(kSizeMenuPosition, std::move(popup));
    }
    CSK3StdView::OnInitialUpdate();
}

ui::Menu* CSK3CNTView::SizeMenu() const
{
    CSK3StdMainFrame* frame = GetMainFrame();
    ui::Menu* main = frame ? frame->GetMainMenu() : nullptr;
    for (size_t i = 0; main && i < main->Count(); ++i)
        if (ui::Menu* sub = main->SubMenu(i); sub && sub->FindById(ID_SIZE_FIRST))
            return sub;
    return nullptr;
}

bool CSK3CNTView::IsSizeItemChecked(int item) const
{
    ui::Menu* menu = SizeMenu();
    const ui::MenuItem* found = menu ? menu->FindById(ID_SIZE_FIRST + static_cast<uint32_t>(item)) : nullptr;
    return found && (found->flags & ui::mf::Checked);
}

void CSK3CNTView::MarkSizeItem(int item, bool marked)
{
    ui::Menu* menu = SizeMenu();
    if (!menu)
        return;
    const uint32_t id = ID_SIZE_FIRST + static_cast<uint32_t>(item);
    if (marked) {
        (void)menu->CheckRadio(ID_SIZE_FIRST, ID_SIZE_LAST, id);
    } else if (ui::MenuItem* found = menu->FindById(id)) {
        found->flags &= ~(ui::mf::Checked | ui::mf::RadioCheck);
    }
}

void CSK3CNTView::OnSizeItem(uint32_t id)
{
    CSK3CNTSettings* s = GetSettings();
    if (!s || !IsBrowserUsable() || IsInputLocked())
        return;
    const int item = static_cast<int>(id - ID_SIZE_FIRST);
    CSK3StdDispTemplate t;
    if (item > 0 && !CSK3StdDispTemplateList().GetTemplate(item - 1, t))
        return;
    MarkSizeItem(item, true);
    m_bCustomSize = false;
    if (item == 0) {
        s->SetDispMode(0);
        SetDefaultDisplay(false);
        s->SetSelectDispTemplateIndex(0);
        s->SetDefaultMKOption(1);
    } else {
        s->SetSelectDispTemplateIndex(item);
        s->SetDefaultMKOption(2);
        if (t.byCharacter) {
            s->SetDispMode(1);
            s->SetDispCharSize({t.width, t.height});
        } else {
            s->SetDispMode(0);
            s->SetDispDotSize({t.width, t.height});
        }
        s->SetDispFontSize(t.fontSize);
    }
    RestartBrowser(GetCurrentURL().empty() ? s->GetHomePageURL() : GetCurrentURL());
    UpdateLogWindowTitle();
}

void CSK3CNTView::OnUpdateSizeItem(ui::CmdUI& cmd) { cmd.Enable(IsBrowserUsable() && !IsInputLocked()); }

// ---- the display of a start ---------------------------------------------------------------------

void CSK3CNTView::RestartBrowser(const std::string& url)
{
    CSK3CNTSettings* s = GetSettings();
    if (!s) {
        CSK3StdView::RestartBrowser(url);
        return;
    }
    CSK3CNTApp* start = StartValues();
    const CSK3StdDispTemplateList templates;
    const int32_t count = templates.GetTemplateCount();
    const bool defaultMarked = IsSizeItemChecked(0);
    const bool lastMarked = count > 0 && IsSizeItemChecked(count);
    const int32_t startMode = start ? start->simulationMode : 0;
    if (startMode > 0)
        s->SetSimulationMode(startMode);
    const int32_t mode = s->GetSimulationMode();
    int32_t dmk = s->GetDefaultMKOption();
    int32_t ero = s->GetExeRunOption();
    const int32_t cso = s->GetChangeSizeOption();

    // Which of the size menu's items the user's choice stands for.
    if (defaultMarked)
        dmk = ero && dmk == 0 ? 0 : 1;
    else if (!(ero && dmk == 0) && (dmk == 1 || dmk == 2))
        ero = 0;
    if (count > 0 && lastMarked)
        dmk = ero ? 0 : 2;
    if (m_bCustomSize)
        dmk = 0;

    // The command line's size and font act once.
    int32_t width = start ? start->startWidth : 0;
    int32_t height = start ? start->startHeight : 0;
    // Only the letter's first character counts, in either case.
    char letter = start && !start->fontLetter.empty() ? start->fontLetter[0] : 0;
    const bool sizeGiven = width != 0 || height != 0;
    const bool given = sizeGiven || letter != 0;
    if (cso)
        s->SetDispMode(0);
    else if (given) {
        s->SetDispMode(0);
        dmk = 0;
    }
    bool fromSettings = false;
    if (startMode > 0 && cso && !given) {
        const CSize dots = s->GetDispDotSize();
        width = dots.cx;
        height = dots.cy;
        letter = LetterOfFontSize(s->GetDispFontSize(), mode);
        fromSettings = true;
        dmk = 0;
    }
    if (start) {
        start->startWidth = 0;
        start->startHeight = 0;
        start->fontLetter.clear();
    }
    if (!ero && !given) {
        CSK3StdDispTemplate t;
        const int32_t index = s->GetSelectDispTemplateIndex();
        if (dmk == 1) {
            letter = 'M';
            s->SetDispFontSize(kDefaultDisplayFontSize);
            s->SetDispDotSize(DefaultDisplaySize(mode));
            fromSettings = true;
        } else if (dmk == 2 && index >= 1 && templates.GetTemplate(index - 1, t)) {
            if (letter == 0 && t.fontSize > 0) {
                s->SetDispFontSize(t.fontSize);
                letter = LetterOfFontSize(t.fontSize, mode);
            }
            if (t.width > 0 && t.height > 0)
                s->SetDispDotSize({t.width, t.height});
            fromSettings = true;
        }
    }

    // The font size the display is measured in: kept settings may give any
    // 32-bit size, which doubled or multiplied must not wrap.
    int64_t font = s->GetDispFontSize();
    if (letter != 0 && !fromSettings) {
        switch (std::toupper(static_cast<unsigned char>(letter))) {
        case 'S': font = 16; break;
        case 'M': font = 20; break;
        case 'L': font = 24; break;
        case 'X': font = mode >= 1 && mode <= 4 ? font : 30; break;
        default: break;
        }
        s->SetDispFontSize(static_cast<int32_t>(font));
    }
    // Handsets of mode 8 on have a larger screen: their pictures are the odd
    // ones of each colour, and they draw at twice the font size.
    // A kept colour outside the themes is the first, as the theme page shows it.
    const int32_t colour = s->GetSkinID();
    const int32_t theme = colour >= 0 && colour < CPageTheme::kThemeCount ? colour : 0;
    m_TerminalList.ShowSkinPicture(2 * theme + (mode >= 8 ? 1 : 0));
    Invalidate();
    if (mode >= 8)
        font *= 2;

    const auto refuse = [&](uint32_t text) {
        (void)SK3CaptionBox(GetParent(), text, ids::kInputValueError, ui::mb::IconInformation);
        s->SetDispMode(0);
        s->SetDispDotSize(kFallbackDisplay);
    };
    const auto refuseOutsize = [&](int64_t across, int64_t down) {
        if (across > kWidestDisplay)
            refuse(ids::kDisplayTooWide);
        else if (down > kTallestDisplay)
            refuse(ids::kDisplayTooTall);
    };
    if (s->GetDispMode() != 0) {
        const CSize chars = s->GetDispCharSize();
        refuseOutsize(chars.cx * font, chars.cy * font);
        dmk = 0;
        ero = 1;
        m_bCustomSize = true;
    } else {
        CSize dots = s->GetDispDotSize();
        if (!fromSettings && sizeGiven && width >= 220 && width <= 1000 && height >= 240 && height <= 920)
            dots = {width, height};
        s->SetDispDotSize(dots);
        refuseOutsize(dots.cx, dots.cy);
    }

    // The marks of the size menu.
    const int32_t index = s->GetSelectDispTemplateIndex();
    if (dmk == 1) {
        SetDefaultDisplay(false);
        MarkSizeItem(0, true);
        m_bCustomSize = false;
        s->SetSelectDispTemplateIndex(0);
    } else if (ero && dmk != 2) {
        for (int32_t item = 0; item <= count; ++item)
            MarkSizeItem(item, false);
        m_bCustomSize = true;
        s->SetSelectDispTemplateIndex(-1);
    } else {
        CSK3StdDispTemplate t;
        if (index == 0) {
            const CSize dots = s->GetDispDotSize();
            const CSize standard = DefaultDisplaySize(mode);
            MarkSizeItem(0, dots.cx == standard.cx && dots.cy == standard.cy &&
                                s->GetDispFontSize() == kDefaultDisplayFontSize && dmk == 1);
        } else if (index > 0 && templates.GetTemplate(index - 1, t)) {
            // A template in characters stands for the size in characters.
            const CSize size = t.byCharacter ? s->GetDispCharSize() : s->GetDispDotSize();
            MarkSizeItem(index, size.cx == t.width && size.cy == t.height && s->GetDispFontSize() == t.fontSize);
        } else {
            MarkSizeItem(0, false);
        }
    }
    if (!m_bCustomSize)
        ero = 0;
    s->SetDefaultMKOption(dmk);
    s->SetExeRunOption(ero);
    s->SetChangeSizeOption(0);

    // The mode the program was started in shows in the mode box.
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrame());
    if (start && startMode >= 1 && startMode <= s->GetSimulationModeCount()) {
        if (start->flashMode != -1)
            s->SetFlashDispMode(start->flashMode >= 0 && start->flashMode <= 3 ? start->flashMode + 1 : 0);
        if (CIsmStatusBar* bar = frame ? frame->GetIsmStatusBar() : nullptr)
            bar->SelectSimulateMode(startMode);
    }
    // The start's mode has been taken: a mode the user picks later stays.
    if (start) {
        start->simulationMode = 0;
        start->flashMode = -1;
    }
    // The screen follows a display the user chose (the command line's size,
    // a template, characters, a size the Options set); without a choice, or
    // with "Default", it is the handset's own, whose picture fits it.
    const bool sized = dmk != 1 && (sizeGiven || dmk == 2 || m_bCustomSize || s->GetDispMode() != 0);
    // A display nobody chose is the handset's default one: kept as the
    // settings' large stored default, the user agent named a screen twice
    // as big, and the next Options change took that size for a choice.
    if (!sized && dmk == 0)
        s->SetDispDotSize(DefaultDisplaySize(mode));
    int32_t w = s->GetDispDotSize().cx, h = s->GetDispDotSize().cy;
    if (s->GetDispMode() != 0) {
        w = static_cast<int32_t>(s->GetDispCharSize().cx * font);
        h = static_cast<int32_t>(s->GetDispCharSize().cy * font);
    }
    ApplyScreenGeometry(sized, w, h);
    s->SetUserAgent(HandsetUserAgent(*s, CSK3FileVersionInfo::FromOwnModule().GetFileVersionPart(1)));
    // The page's font follows the display font of every start: the size
    // menu's, the command line's letter, the Options sheet's.
    ApplyFontSizeTable();
    CSK3StdView::RestartBrowser(url);
}

void CSK3CNTView::ApplyScreenGeometry(bool sized, int32_t width, int32_t height)
{
    CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin();
    if (m_pSizedSkin && m_pSizedSkin != skin)
        m_pSizedSkin = nullptr;  // another handset: its values are its own
    // Docked, the screen is a place in the skin's picture, which keeps it.
    if (!skin || skin->GetSkinBrowserArrang() != 5)
        return;
    if (!m_pSizedSkin) {
        m_pSizedSkin = skin;
        m_rcOwnScreenArea = skin->GetSkinBrowserArea();
        m_OwnScreenSize = skin->GetSkinBrowserWindowSize();
    }
    const int32_t b = CStatusIndicator::kBorder, hi = CStatusIndicator::kHeight;
    if (sized) {
        // A negative stored size in characters measures no dots: the screen
        // keeps its border and header, and the display's rectangle is not
        // turned inside out.
        width = std::max(0, width);
        height = std::max(0, height);
        skin->SetSkinBrowserWindowSize({width + 2 * b, height + hi + 2 * b});
        skin->SetSkinBrowserArea({b, b + hi, width + b, height + b + hi});
    } else {
        skin->SetSkinBrowserWindowSize(m_OwnScreenSize);
        skin->SetSkinBrowserArea(m_rcOwnScreenArea);
    }
    m_BrowserWnd.SetSizedScreen(sized);
    m_Indicator.SetIndicatorWidth(skin->GetSkinBrowserArea().width() + 2 * b);
    m_TerminalList.RefreshPictures();
}

}  // namespace sk3
