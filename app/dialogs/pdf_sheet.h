// The modeless PDF property sheet: the shown document's properties and its
// page state, read from the browser control each time a page refreshes.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/dialog.h"

namespace sk3 {

class CSK3ATXCtrl_NXHTML;

inline constexpr uint32_t IDC_PDF_STATE = 1400;
inline constexpr uint32_t IDC_PDF_FILE = 1401;
inline constexpr uint32_t IDC_PDF_TITLE = 1402;
inline constexpr uint32_t IDC_PDF_TYPE = 1403;
inline constexpr uint32_t IDC_PDF_CURRENT = 1410;
inline constexpr uint32_t IDC_PDF_COUNT = 1411;
inline constexpr uint32_t IDC_PDF_FIRST = 1412;
inline constexpr uint32_t IDC_PDF_PREV = 1413;
inline constexpr uint32_t IDC_PDF_NEXT = 1414;
inline constexpr uint32_t IDC_PDF_LAST = 1415;
inline constexpr uint32_t IDC_PDF_SCALE = 1416;
inline constexpr uint32_t IDC_PDF_SCALE_SET = 1417;

// "Properties": the document's file, title and content type.
class CMyPropertyPDFPage1 : public plat::ui::PropertyPage {
public:
    explicit CMyPropertyPDFPage1(CSK3ATXCtrl_NXHTML& control);
    bool OnInitDialog() override;
    void Refresh();

private:
    CSK3ATXCtrl_NXHTML& m_control;
};

// "PDF Tasks": the current page of the count and the scale; the page
// buttons move through the document (none backwards on the first page,
// none forwards on the last), and a scale typed from 10 to 999 zooms.
// Without a document everything is disabled and the page says so.
class CMyPropertyPDFPage2 : public plat::ui::PropertyPage {
public:
    explicit CMyPropertyPDFPage2(CSK3ATXCtrl_NXHTML& control);
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }
    bool OnInitDialog() override;
    void Refresh();
    // Whether the last refresh found a document.
    [[nodiscard]] bool HasDocument() const { return m_bDocument; }

private:
    void OnFirst();
    void OnPrev();
    void OnNext();
    void OnLast();
    void OnScaleSet();
    CSK3ATXCtrl_NXHTML& m_control;
    bool m_bDocument = false;
};

class CMyPropertyPDFSheet : public plat::ui::PropertySheet {
public:
    static constexpr size_t kPropertiesPage = 0;
    static constexpr size_t kTasksPage = 1;
    explicit CMyPropertyPDFSheet(CSK3ATXCtrl_NXHTML& control);
    // The page shown when the sheet is created.
    void SetStartPage(size_t page) { m_nStartPage = page; }
    bool OnInitDialog() override;
    [[nodiscard]] CMyPropertyPDFPage2& GetTasksPage() { return m_tasks; }

private:
    CMyPropertyPDFPage1 m_properties;
    CMyPropertyPDFPage2 m_tasks;
    size_t m_nStartPage = kPropertiesPage;
};

}  // namespace sk3
