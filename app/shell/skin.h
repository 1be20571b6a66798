// The handset skin: the kernel it names, the handset picture, the screen's place, the keys and the preference set.
//
// A skin comes from a terminal folder's key file "specification.dat" (a
// settings file with the root "SK3" and the sections "Skin", "Property" and
// "Button%02d") or from a skin archive; without either it is the built-in
// handset "nx-HTML". CreateSkinImage composes the skin bitmap: the handset
// at rest in the left half, every key pressed in the right half, more
// pressed pictures in the 92 rows below; each button's pressed picture is
// cut from it.
#pragma once

#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/shell/skin_button.h"
#include "app/shell/skin_keys.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/region.h"

namespace sk3 {

class CSK3StdSkin;

// Reads skin archives ("SK3Skin2") into a skin.
class CSK3StdSkinArchive {
public:
    virtual ~CSK3StdSkinArchive() = default;
    // True when the file starts with the archive's magic.
    [[nodiscard]] static bool IsSkinArchive(std::string_view path);
    bool ReadSkin(CSK3StdSkin& skin, std::string_view path, std::string& distinction, std::string& error);
    [[nodiscard]] const std::string& GetFolder() const { return m_strFolder; }

private:
    std::string m_strFolder;
};

inline constexpr char kSkinVersion[] = "SK3 Skin Version 2";
inline constexpr char kBuiltinSkinName[] = "nx-HTML";
inline constexpr char kKeyFileName[] = "specification.dat";
// The rows below the handset that hold further pressed pictures.
inline constexpr int32_t kPressedRows = 92;

class CSK3StdSkin {
public:
    // The owner window is kept for the drawing it may want; with noPictures
    // a load stops after the key file.
    CSK3StdSkin(plat::WindowHandle owner, bool noPictures);
    virtual ~CSK3StdSkin();
    CSK3StdSkin(const CSK3StdSkin&) = delete;
    CSK3StdSkin& operator=(const CSK3StdSkin&) = delete;

    // ---- virtual operations ----
    virtual void SetDefault();
    virtual bool CreateSkinImage(std::string& error, bool themeVariant);
    virtual bool IsValidVersion(std::string_view text);
    virtual bool IsSameDistinction(std::string_view expected, std::string_view found);
    virtual void ReportNoFile(std::string& error, std::string_view path);
    virtual void ReportBadVersion(std::string& error, std::string_view path);
    virtual void ReportBroken(std::string& error, std::string_view path);
    virtual void ReportBadLayout(std::string& error);
    virtual void PrefixError(std::string& error);
    virtual bool IsValidLayout();
    virtual bool ReadKeyFile(std::string_view path, const CSK3StdSkin* templateSkin, std::string& distinction,
                             std::string& error);
    virtual bool WriteKeyFile(std::string_view path, std::string_view distinction, bool inheritButtons,
                              const CSK3StdSkin* templateSkin);

    bool LoadFromFolder(std::string_view folder, std::string& error);
    bool Load(std::string_view path, const CSK3StdSkin* templateSkin, std::string& distinction, std::string& error);
    void SetThemeIndex(int index);
    [[nodiscard]] int GetThemeIndex() const { return m_nThemeIndex; }
    [[nodiscard]] uint32_t GetTelImageResource() const;

    // ---- buttons ----
    [[nodiscard]] CSK3StdSkinButton GetButton(int32_t index) const { return m_Buttons.GetAt(index); }
    [[nodiscard]] int32_t GetButtonCount() const { return m_Buttons.GetSize(); }
    [[nodiscard]] bool HitTestAny(int32_t x, int32_t y) const;
    bool HitTestButton(int32_t x, int32_t y, int32_t& action, int32_t& longAction, CRect& rect);
    bool PressByAction(int32_t code, bool press, CRect& rect);
    bool ReleasePressed(CRect& rect);
    // The pressed button's cut-out picture and where it goes; nullptr when none is pressed.
    [[nodiscard]] const plat::gfx::Surface* GetPressedImage(int32_t& x, int32_t& y, int32_t& width,
                                                            int32_t& height) const;
    // The shaped region the pressed picture is clipped to (buttons 12 to 16); nullptr otherwise.
    [[nodiscard]] const plat::gfx::Region* GetPressedClip() const;
    void DrawButtonRanges(plat::gfx::DrawContext& dc) const;
    void CopyButtonsTo(CSK3SkinButtonArray& target) const;
    // Loads a picture file (a path) or a bitmap resource (a number) into target.
    static bool LoadSkinBitmap(std::unique_ptr<plat::gfx::Surface>& target, uint32_t resourceId,
                               std::string_view path, std::string& error);
    // While one lives, each picture LoadSkinBitmap loads is decoded once and
    // copied after: the view builds its terminal list sixteen times in a row.
    // The innermost one serves; user-interface thread only.
    class PictureCache {
    public:
        PictureCache();
        ~PictureCache();
        PictureCache(const PictureCache&) = delete;
        PictureCache& operator=(const PictureCache&) = delete;

    private:
        friend class CSK3StdSkin;
        PictureCache* m_pOuter;
        std::map<std::string, std::unique_ptr<plat::gfx::Surface>, std::less<>> m_Pictures;
    };
    [[nodiscard]] int32_t GetPressedIndex() const { return m_nPressed; }
    void SetPressedIndex(int32_t index) { m_nPressed = index; }
    [[nodiscard]] const plat::gfx::Region& GetHitRegion(int index) const { return m_Regions.at(static_cast<size_t>(index)); }

    // ---- values ----
    [[nodiscard]] const SkinProperties& Properties() const { return m_Props; }
#define SK3_SKIN_TEXT_ACCESS(name, def, picture)                 \
    [[nodiscard]] std::string Get##name() const { return m_Props.name; } \
    void Set##name(std::string_view value);
#define SK3_SKIN_INT_ACCESS(name, def, rule)                   \
    [[nodiscard]] int32_t Get##name() const { return m_Props.name; } \
    void Set##name(int32_t value) { m_Props.name = value; }
#define SK3_SKIN_FLAG_ACCESS(name, def) SK3_SKIN_INT_ACCESS(name, def, kFlag)
#define SK3_SKIN_POINT_ACCESS(name, x, y)                    \
    [[nodiscard]] CPoint Get##name() const { return m_Props.name; } \
    void Set##name(CPoint value) { m_Props.name = value; }
#define SK3_SKIN_SIZE_ACCESS(name, cx, cy)                  \
    [[nodiscard]] CSize Get##name() const { return m_Props.name; } \
    void Set##name(CSize value) { m_Props.name = value; }
#define SK3_SKIN_RECT_ACCESS(name, l, t, r, b)              \
    [[nodiscard]] CRect Get##name() const { return m_Props.name; } \
    void Set##name(CRect value) { m_Props.name = value; }
    SK3_SKIN_PROPERTIES(SK3_SKIN_TEXT_ACCESS, SK3_SKIN_INT_ACCESS, SK3_SKIN_FLAG_ACCESS, SK3_SKIN_POINT_ACCESS,
                        SK3_SKIN_SIZE_ACCESS, SK3_SKIN_RECT_ACCESS)
#undef SK3_SKIN_TEXT_ACCESS
#undef SK3_SKIN_INT_ACCESS
#undef SK3_SKIN_FLAG_ACCESS
#undef SK3_SKIN_POINT_ACCESS
#undef SK3_SKIN_SIZE_ACCESS
#undef SK3_SKIN_RECT_ACCESS

    [[nodiscard]] std::string GetSkinName() const { return m_strSkinName; }
    void SetSkinName(std::string_view name) { m_strSkinName = std::string(name); }
    [[nodiscard]] std::string GetFolderPath() const { return m_strFolder; }
    void SetFolderPath(std::string_view folder) { m_strFolder = std::string(folder); }
    [[nodiscard]] std::string GetKernelName() const { return m_strKernelName; }
    void SetKernelName(std::string_view name) { m_strKernelName = std::string(name); }
    [[nodiscard]] int32_t GetKernelVersion() const { return m_nKernelVersion; }
    void SetKernelVersion(int32_t version) { m_nKernelVersion = version; }
    // The three texts of the "Skin" section.
    [[nodiscard]] std::string GetSkinText() const { return m_strSkinText; }
    void SetSkinText(std::string_view text) { m_strSkinText = std::string(text); }
    [[nodiscard]] std::string GetVersionText() const { return m_strVersion; }
    void SetVersionText(std::string_view text) { m_strVersion = std::string(text); }
    [[nodiscard]] std::string GetDistinction() const { return m_strDistinction; }
    void SetDistinction(std::string_view text) { m_strDistinction = std::string(text); }
    [[nodiscard]] bool HasOwnButtons() const { return m_bOwnButtons != 0; }

    // The composed skin bitmap and the browser-window bitmap (after CreateSkinImage).
    [[nodiscard]] const plat::gfx::Surface* GetSkinBitmap() const { return m_pSkinBitmap.get(); }
    [[nodiscard]] const plat::gfx::Surface* GetBrowserBitmap() const { return m_pBrowserBitmap.get(); }

    // The archive reader fills the button array directly.
    CSK3SkinButtonArray& Buttons() { return m_Buttons; }

    // The alternate band of the built-in handset picture.
    static constexpr CPoint kBandTo{0, 120};
    static constexpr CPoint kBandFrom{0, 392};
    static constexpr CSize kBandSize{512, 31};

private:
    static bool LoadSkinBitmapUncached(std::unique_ptr<plat::gfx::Surface>& target, uint32_t resourceId,
                                       std::string_view path, std::string& error);
    // The picture LoadSkinBitmap loads, to be read only: the cache's while
    // one lives, else loaded into `held`. nullptr when it cannot be had.
    static const plat::gfx::Surface* UseSkinBitmap(std::unique_ptr<plat::gfx::Surface>& held, uint32_t resourceId,
                                                   std::string_view path, std::string& error);
    void BuildHitRegions();
    void SetDefaultButtons();
    void CopyFromTemplate(const CSK3StdSkin& templateSkin);
    [[nodiscard]] bool HitsButton(int32_t index, int32_t x, int32_t y) const;

    plat::WindowHandle m_hOwner;
    bool m_bNoPictures;
    int m_nThemeIndex = 0;
    std::array<plat::gfx::Region, 5> m_Regions;
    std::string m_strFolder;
    std::string m_strSkinName;
    std::string m_strKernelName;
    int32_t m_nKernelVersion = 0;
    std::unique_ptr<plat::gfx::Surface> m_pSkinBitmap;
    std::unique_ptr<plat::gfx::Surface> m_pBrowserBitmap;
    CSK3SkinButtonArray m_Buttons;
    int32_t m_nPressed = -1;
    std::string m_strSkinText;
    std::string m_strVersion;
    std::string m_strDistinction;
    int32_t m_bOwnButtons = 0;
    CSK3StdSkinArchive m_Archive;
    SkinProperties m_Props;
};

// The application layer's skin: nothing of its own.
class CSK3CNTSkin : public CSK3StdSkin {
public:
    using CSK3StdSkin::CSK3StdSkin;
};

// The read rules, for the key file and the archive.
[[nodiscard]] int32_t ApplySkinRule(const SkinRule& rule, int32_t value);

}  // namespace sk3
