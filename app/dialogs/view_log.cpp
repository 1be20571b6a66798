// The View Log window.
#include "app/dialogs/view_log.h"

#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "common/mbtext.h"
#include "platform/loop/loop.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace sk3 {

namespace ui = plat::ui;

CDlgViewLog::CDlgViewLog(CHTTPLogStore& store, ui::Window* parent)
    : Dialog({0,
              "View Log",
              400,
              400,
              {{ui::kListBoxClass, "", IDC_LOG_LIST, {8, 8, 392, 330},
                ui::ws::Border | ui::ws::VScroll | ui::ws::HScroll | ui::lbs::NoIntegralHeight | ui::ws::TabStop},
               {ui::kButtonClass, "Always display the latest li&ne", IDC_LOG_LATEST, {8, 336, 392, 356},
                ui::bs::AutoCheckBox | ui::ws::TabStop},
               {ui::kButtonClass, "&Save", IDC_LOG_SAVE, {8, 364, 98, 388}, ui::ws::TabStop},
               {ui::kButtonClass, "C&lear", IDC_LOG_CLEAR, {106, 364, 196, 388}, ui::ws::TabStop},
               {ui::kButtonClass, "Close", ui::IDCANCEL, {302, 364, 392, 388}, ui::ws::TabStop}}},
             parent),
      m_Store(store)
{
}

const ui::MessageMap* CDlgViewLog::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapCommand<CDlgViewLog, &CDlgViewLog::OnClear>(IDC_LOG_CLEAR),
        ui::MapCommand<CDlgViewLog, &CDlgViewLog::OnSave>(IDC_LOG_SAVE),
    };
    static const ui::MessageMap map{ui::Dialog::ThisMap(), kEntries};
    return &map;
}

bool CDlgViewLog::OnInitDialog()
{
    CheckButton(IDC_LOG_LATEST, true);
    RefreshLogList();
    return true;
}

void CDlgViewLog::RefreshLogList()
{
    const plat::WindowHandle list = GetItem(IDC_LOG_LIST);
    if (list == plat::kNoWindow)
        return;
    const auto& lines = m_Store.Lines();
    // The lines the store let go since the last refresh leave the list's
    // top; a store cleared or wholly renewed starts the list over.
    const size_t gone = m_Store.GetGoneCount() - m_nGone;
    m_nGone = m_Store.GetGoneCount();
    if (gone >= m_nShown) {
        if (m_nShown > 0)
            plat::MessageSend(list, ui::msg::LbResetContent, 0, 0);
        m_nShown = 0;
        m_nExtent = 0;
    } else {
        for (size_t i = 0; i < gone; ++i)
            plat::MessageSend(list, ui::msg::LbDeleteString, 0, 0);
        m_nShown -= gone;
    }
    // The list scrolls sideways as far as its widest line reaches (the
    // item's own margin on both sides), so that a long header can be read.
    const auto* font = ui::ControlFont(list);
    const int32_t before = m_nExtent;
    for (; m_nShown < lines.size(); ++m_nShown) {
        const std::string& text = lines[m_nShown].text;
        plat::MessageSend(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(text.c_str()));
        m_nExtent = std::max(m_nExtent, ui::TextWidth(font, text) + 4);
    }
    if (m_nShown == 0)
        m_nExtent = 0;
    if (m_nExtent != before || m_nShown == 0)
        plat::MessageSend(list, ui::msg::LbSetHorizontalExtent, static_cast<plat::WParam>(m_nExtent), 0);
    if (IsButtonChecked(IDC_LOG_LATEST) && m_nShown > 0)
        plat::MessageSend(list, ui::msg::LbSetCurSel, m_nShown - 1, 0);
    ui::WindowEnable(GetItem(IDC_LOG_SAVE), m_nShown > 0);
    ui::WindowEnable(GetItem(IDC_LOG_CLEAR), m_nShown > 0);
}

void CDlgViewLog::OnClear()
{
    m_Store.Clear();
    RefreshLogList();
}

void CDlgViewLog::OnSave()
{
    if (m_Store.GetCount() == 0)
        return;
    CSK3CNTSettings* settings = GetSettings();
    // Character by character: in a double-byte folder name a trail byte may
    // be the backslash's.
    std::string folder = settings ? settings->GetLogFilePath() : std::string();
    while (!folder.empty() && (mbtext::StrLastChar(folder) == '\\' || mbtext::StrLastChar(folder) == '/'))
        (void)mbtext::StrPopLastChar(folder);
    ui::OpenFileRequest request;
    request.owner = GetSafeHandle();
    request.title = LoadResString(ids::kLogSaveTitle);
    request.filter = LoadResString(ids::kLogSaveFilter);
    request.directory = plat::NativePath(folder).value_or(std::string());
    request.save = true;
    request.defaultExtension = ".txt";
    ui::OpenFileDialog dialog(request);
    std::optional<std::string> chosen;
    {
        // The program does not close under the dialog: this window and the
        // store it lists are the view's.
        std::optional<CModalHold> hold;
        if (CSK3StdView* view = GetBrowserView())
            hold.emplace(*view);
        chosen = dialog.run();
    }
    const std::optional<std::string> file = chosen ? plat::SystemPathFromNative(*chosen) : std::nullopt;
    if (!file)
        return;
    if (settings) {
        const size_t nameStart = static_cast<size_t>(mbtext::MbsGetFileName(file->c_str()) - file->c_str());
        (void)settings->SetLogFilePath(file->substr(0, nameStart));
    }
    // The lines as they stand when the user has chosen: more may have come
    // while the dialog was open. Each ends as the messages logged end theirs.
    std::string text;
    for (const CHTTPLogLine& line : m_Store.Lines())
        text += line.text + "\r\n";
    if (!plat::WriteWholeFile(*file, text))
        (void)SK3WarningBox(this, ids::kLogSaveFailed);
}

}  // namespace sk3
