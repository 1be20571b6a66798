// The capture's picture settings: the Image Copy Settings dialog that edits
// them, the Print Image dialog, and the routines that prepare a picture with
// them for the clipboard, a bitmap file and the printer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/gfx/gfx.h"
#include "platform/gfx/print.h"
#include "platform/ui/dialog.h"

namespace sk3 {

class CSK3DibSection;

// Eight integers, kept by the view: the width and height in percent of the
// picture (10 to 400), "keep the proportions" (the height follows the
// width), "print the image border" (a kept capture is framed by the skin's
// screen), grey scale, the bits kept of each colour (1 to 8), and two that
// no routine reads here, kept as they are.
using PictureSettings = std::array<int32_t, 8>;
inline constexpr PictureSettings kDefaultPictureSettings = {100, 100, 0, 1, 0, 8, 0, 0};
enum PictureSetting : size_t { kPicWidth = 0, kPicHeight, kPicKeepRatio, kPicBorder, kPicGrey, kPicBits };
inline constexpr int32_t kPicScaleLow = 10;
inline constexpr int32_t kPicScaleHigh = 400;
// A prepared picture wider or taller than this is too big to hand on.
inline constexpr int32_t kPicLargestSide = 10000;

inline constexpr uint32_t IDC_IMAGE_WIDTH = 1340;
inline constexpr uint32_t IDC_IMAGE_HEIGHT = 1341;
inline constexpr uint32_t IDC_IMAGE_KEEP_RATIO = 1342;
inline constexpr uint32_t IDC_IMAGE_BORDER = 1343;
inline constexpr uint32_t IDC_IMAGE_GREY = 1344;
inline constexpr uint32_t IDC_IMAGE_BITS = 1345;
inline constexpr uint32_t IDC_PRINT_FILE = 1346;

// The dots per inch of the screen the captures were taken from: a printer
// of another resolution prints them at the size they had on the screen.
inline constexpr int32_t kScreenDotsPerInch = 96;

// The picture as the settings want it, in `out`; false when the settings
// are out of range or the result would be too big.
[[nodiscard]] bool PreparePicture(const plat::gfx::Surface& picture, const PictureSettings& settings,
                                  CSK3DibSection& out);
// Prepared, then on the clipboard as a device-independent bitmap.
[[nodiscard]] bool PictureToClipboard(const plat::gfx::Surface& picture, const PictureSettings& settings);
// Prepared, then written as a bitmap file.
[[nodiscard]] bool SavePictureFile(std::string_view path, const plat::gfx::Surface& picture,
                                   const PictureSettings& settings);
// Prepared with the print settings, then printed as one document of one page at
// the top left of the page's printable area, at its size on the screen or, when
// it is larger than the area, made smaller to fit.
[[nodiscard]] bool PrintPicture(plat::gfx::PrintTarget& printer, int32_t screenDotsPerInch,
                                const plat::gfx::Surface& picture, const PictureSettings& settings);

// Image Copy Settings: edits a copy of the settings; after OK the edited
// ones are in GetSettings, and Cancel leaves them as they were given. A
// value out of its range is told and nothing is taken.
class CDlgImageCopy : public plat::ui::Dialog {
public:
    // The border option is offered only with a print option.
    CDlgImageCopy(const PictureSettings& settings, int printOption, plat::ui::Window* parent);
    bool OnInitDialog() override;
    void OnOK() override;
    [[nodiscard]] const PictureSettings& GetSettings() const { return m_settings; }

protected:
    CDlgImageCopy(plat::ui::DialogTemplate dialogTemplate, const PictureSettings& settings, int printOption,
                  plat::ui::Window* parent);
    // The settings as the boxes hold them; false, told to the user, when one is out of range.
    [[nodiscard]] bool ReadSettings(PictureSettings& edited);

    PictureSettings m_settings;

private:
    int m_nPrintOption;
};

// The print block the Print Image dialog starts from: the picture settings
// without the last, which the dialog sets to 0.
using PrintBlock = std::array<int32_t, 7>;
inline constexpr PrintBlock kDefaultPrintBlock = {100, 100, 0, 1, 0, 8, 0};

// Print Image: the picture settings for printing and the printer. The one
// printer here prints into a PDF file, which the dialog asks for; after OK
// the settings are in GetSettings and TakePrinter gives the printer.
class CDlgPrintImage : public CDlgImageCopy {
public:
    CDlgPrintImage(const plat::gfx::Surface& picture, const PrintBlock& block, int printOption,
                   plat::ui::Window* parent);
    bool OnInitDialog() override;
    void OnOK() override;
    [[nodiscard]] std::unique_ptr<plat::gfx::PrintTarget> TakePrinter() { return std::move(m_pPrinter); }

private:
    std::unique_ptr<plat::gfx::PrintTarget> m_pPrinter;
};

}  // namespace sk3
