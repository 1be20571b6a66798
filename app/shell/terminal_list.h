// The terminal list: the handsets to choose from, the current one, its composed picture, locations it accepts.
//
// It holds the built-in handset, one skin per terminal folder under
// "&Install&\Terminals", and at most one skin opened from a file (index
// 99999), sorted by skin name (byte order); composes the picture the view
// shows for the current handset (pressed key, range outlines, the scroll
// strip of a handset taller than the view, the frame around the screen);
// and forwards the view's pointer and key operations to the current skin.
// It also registers the pictogram font (for this program only).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/skin.h"
#include "platform/gfx/gfx.h"

namespace sk3 {

inline constexpr int32_t kFileSkinIndex = 99999;

class CSK3StdTerminalList {
public:
    CSK3StdTerminalList();
    virtual ~CSK3StdTerminalList();
    CSK3StdTerminalList(const CSK3StdTerminalList&) = delete;
    CSK3StdTerminalList& operator=(const CSK3StdTerminalList&) = delete;

    // ---- virtual operations ----
    [[nodiscard]] virtual CSK3StdSkin* GetCurrentSkin();
    virtual void RefreshPictures();
    [[nodiscard]] virtual bool CanScroll();
    [[nodiscard]] virtual bool MatchScheme(std::string_view location, std::string_view schemes);
    [[nodiscard]] virtual bool IsAcceptedURL(std::string_view location);
    virtual bool CheckLocation(std::string& location);
    virtual void ListFolders(std::vector<std::string>& folders, std::string_view base);
    virtual void AddTerminal(std::unique_ptr<CSK3StdSkin> skin);
    virtual void SelectIndex(int32_t index);
    virtual void LoadScrollPictures();
    virtual void AddError(std::string_view message);

    // Empties the list and fills it again: the built-in handset, then one skin
    // per terminal folder. True when nothing failed.
    bool Build(plat::WindowHandle view, int themeIndex, bool themeVariant = false);
    bool Rebuild(bool themeVariant, int themeIndex);
    void SelectAndRefresh(int32_t index);
    bool LoadSkinFile(std::string_view path);
    bool SelectByName(std::string_view name);
    // Draws the built-in handset in the picture of theme `themeIndex` (the
    // installed handsets have pictures of their own).
    void ShowSkinPicture(int themeIndex);

    // ---- pointer and keys on the current skin ----
    [[nodiscard]] bool HitTestAny(int32_t x, int32_t y);
    bool HitTestButton(int32_t x, int32_t y, int32_t& action, int32_t& longAction, CRect& rect);
    void ClearPressed();
    bool PressByAction(int32_t action, bool pressed, CRect& rect);
    bool ReleasePressed(CRect& rect);
    bool ToggleScroll(int32_t x, int32_t y, CRect& rect);
    bool TrackScrollHover(int32_t x, int32_t y, CRect& rect);

    [[nodiscard]] int32_t GetCount() const { return static_cast<int32_t>(m_Terminals.size()); }
    [[nodiscard]] CSK3StdSkin* GetTerminal(int32_t index) const;
    // The handset a user without a choice of their own starts with: the one
    // of the newest generation (the highest kernel version id; the later in
    // the list of two alike). Empty while there are no installed handsets.
    [[nodiscard]] std::string GetNewestTerminalName() const;
    [[nodiscard]] int32_t GetCurrentIndex() const { return m_nCurrent; }
    [[nodiscard]] const std::string& GetErrorText() const { return m_strError; }
    [[nodiscard]] bool HasNoTerminals() const { return m_bNoTerminals; }
    [[nodiscard]] const plat::gfx::Surface* GetSkinPicture() const { return m_pSkinPicture.get(); }
    [[nodiscard]] const plat::gfx::Surface* GetBrowserPicture() const { return m_pBrowserPicture.get(); }
    [[nodiscard]] bool IsScrolled() const { return m_bScrolled; }
    [[nodiscard]] CRect GetToggleRect() const { return m_rcToggle; }
    [[nodiscard]] CRect GetLabelRect() const { return m_rcLabel; }

    int32_t visibleHeight = 99999;
    bool showRanges = false;

protected:
    // Makes the skins the list holds (the application layer's kind).
    [[nodiscard]] virtual std::unique_ptr<CSK3StdSkin> MakeSkin(plat::WindowHandle owner);

private:
    // View coordinates to skin coordinates on a scrolled handset.
    [[nodiscard]] int32_t SkinY(int32_t y);

    std::vector<std::unique_ptr<CSK3StdSkin>> m_Terminals;
    // The built-in handset among the terminals, while the last build made one.
    CSK3StdSkin* m_pBuiltin = nullptr;
    int32_t m_nCurrent = -1;
    plat::WindowHandle m_hView = plat::kNoWindow;
    std::unique_ptr<plat::gfx::Surface> m_pSkinPicture;
    std::unique_ptr<plat::gfx::Surface> m_pBrowserPicture;
    std::string m_strError;
    std::unique_ptr<CSK3StdSkin> m_pFileSkin;
    std::string m_strFileSkinPath;
    bool m_bNoTerminals = false;
    std::unique_ptr<plat::gfx::Surface> m_pToggle;
    bool m_bScrolled = false;
    CRect m_rcToggle;
    std::unique_ptr<plat::gfx::Surface> m_pLabel;
    CRect m_rcLabel;
    bool m_bHover = false;
};

// The application layer's list: skins of the application layer's kind.
class CSK3CNTTerminalList : public CSK3StdTerminalList {
protected:
    std::unique_ptr<CSK3StdSkin> MakeSkin(plat::WindowHandle owner) override;
};

// ---- Internet shortcuts -------------------------------------------------------------------
// Whether a location names an Internet shortcut file (extension "url", any letter case).
[[nodiscard]] bool IsShortcutName(std::string_view location);
// The address a shortcut file holds: BASEURL of [DEFAULT], else URL of
// [InternetShortcut]; "" when it holds none or cannot be read.
[[nodiscard]] std::string ReadShortcutURL(std::string_view path);

// ---- pictogram fonts ----------------------------------------------------------------------
// The system's switch for end-user-defined characters; false here, where it does not exist.
bool SetEUDCEnabled(bool enabled);
// Makes `fontPath` the pictogram font of this program (an empty path: the
// installation's own again). The desktop's end-user-defined-character
// registration, which other programs share, is left as the user has it.
void RegisterPictogramFont(std::string_view codePage, std::string_view fontPath);

// The resource of the scroll toggle: two states, one above the other.
inline constexpr uint32_t kScrollToggleBitmap = 180;

}  // namespace sk3
