// Dialogs of the application framework: templates declared in code, modal and modeless dialogs, property sheets.
//
// A dialog template lists the controls with their classes, ids, texts,
// rectangles (pixels, client coordinates) and styles. A modal dialog
// (DoModal) disables its owner's top-level window and runs a loop of its own
// until EndDialog; the result comes back from DoModal, and a dialog may open
// another inside its handlers (the loops nest). A modeless dialog (Create)
// stays until it is destroyed; EndDialog only hides it.
//
// Keys the controls do not use come to the dialog: Enter presses the
// default button (IDOK unless a button has bs::DefPushButton), Escape sends
// IDCANCEL, Tab and Shift+Tab move the focus among the tab stops. IDOK and
// IDCANCEL run OnOK and OnCancel unless the map of a derived class takes them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/framework.h"

namespace plat::ui {

struct DialogControl {
    std::string_view className;
    std::string text;
    uint32_t id = 0;
    Rect rect;
    uint32_t style = 0;  // ws::Visible is added unless `hidden`
    uint32_t exStyle = 0;
    bool hidden = false;
};

struct DialogTemplate {
    uint32_t resourceId = 0;
    std::string caption;
    int32_t width = 200;
    int32_t height = 100;
    std::vector<DialogControl> controls;
    bool child = false;  // a child window of the parent (property pages, bars)
};

class Dialog;
// Called with each modal dialog once it is shown, before its loop runs (a
// program without a user, such as a capture run, answers it there). The
// previous hook comes back; an empty one removes it.
using DialogShownHook = std::function<void(Dialog& dialog)>;
DialogShownHook DialogSetShownHook(DialogShownHook hook);

class Dialog : public Window {
public:
    explicit Dialog(DialogTemplate dialogTemplate, Window* parent = nullptr);
    ~Dialog() override;
    static const MessageMap* ThisMap();
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return ThisMap(); }

    // Runs the dialog modally; the code EndDialog gave, or -1 when it could
    // not be shown or the program is quitting.
    int DoModal();
    // Creates the dialog modeless (visible unless the template's child
    // dialog is to stay hidden).
    bool Create(Window* parent, bool visible = true);
    void EndDialog(int result);
    [[nodiscard]] bool IsModal() const { return modal_; }
    // An owner that is not a framework window (used when there is no parent object).
    void SetOwnerHandle(WindowHandle owner) { ownerHandle_ = owner; }
    // The window the dialog belongs to (a top-level dialog has no parent window).
    [[nodiscard]] WindowHandle OwnerHandle() const { return parent_ ? parent_->GetSafeHandle() : ownerHandle_; }

    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(static_cast<int>(IDOK)); }
    virtual void OnCancel() { EndDialog(static_cast<int>(IDCANCEL)); }

    [[nodiscard]] WindowHandle GetItem(uint32_t id) const;
    [[nodiscard]] std::string GetItemText(uint32_t id) const;
    void SetItemText(uint32_t id, std::string_view text) const;
    void CheckButton(uint32_t id, bool checked) const;
    [[nodiscard]] bool IsButtonChecked(uint32_t id) const;
    [[nodiscard]] const DialogTemplate& Template() const { return template_; }
    DialogTemplate& MutableTemplate() { return template_; }

    LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;

protected:
    void OnIdOk() { OnOK(); }
    void OnIdCancel() { OnCancel(); }
    // The owner given at construction or creation.
    [[nodiscard]] Window* Owner() const { return parent_; }

private:
    bool CreateDialogWindow(bool visible);
    void PressDefaultButton();

    DialogTemplate template_;

    Window* parent_;
    WindowHandle ownerHandle_ = kNoWindow;
    bool modal_ = false;
    int result_ = 0;
    bool ended_ = false;  // EndDialog came, perhaps before the modal loop ran
    ModalLoop* loop_ = nullptr;
};

class PropertySheet;

class PropertyPage : public Dialog {
public:
    explicit PropertyPage(DialogTemplate dialogTemplate);
    // The page becomes or stops being the shown one; OnKillActive false keeps it.
    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return true; }
    // The sheet's OK and Apply; Cancel.
    virtual bool OnApply() { return true; }
    void OnOK() override {}
    void OnCancel() override {}
    // Apply is usable while any page of the sheet is modified; a value the
    // user changes in a field, a box or a list of the page modifies it.
    void SetModified(bool modified = true);
    [[nodiscard]] bool IsModified() const { return modified_; }
    [[nodiscard]] PropertySheet* GetSheet() const { return sheet_; }
    LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;

private:
    friend class PropertySheet;
    PropertySheet* sheet_ = nullptr;
    bool modified_ = false;
    bool filling_ = false;  // the page fills its fields itself (made, shown): no change of the user's
};

class PropertySheet : public Dialog {
public:
    explicit PropertySheet(std::string caption, Window* parent = nullptr, size_t startPage = 0);
    static const MessageMap* ThisMap();
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return ThisMap(); }

    // Pages stay the caller's; they must live as long as the sheet's window.
    void AddPage(PropertyPage* page);
    [[nodiscard]] size_t GetPageCount() const { return pages_.size(); }
    [[nodiscard]] PropertyPage* GetPage(size_t index) const { return index < pages_.size() ? pages_[index] : nullptr; }
    [[nodiscard]] size_t GetActiveIndex() const { return active_; }
    bool SetActivePage(size_t index);
    // The rectangle of tab `index` in the sheet's client area.
    [[nodiscard]] Rect GetTabRect(size_t index) const;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPaint(gfx::DrawContext& dc) override;
    LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;

    static constexpr uint32_t kApplyId = 0x3021;

private:
    friend class PropertyPage;
    void OnApplyNow();
    void ShowApplyState();
    void Layout();
    bool ApplyAll();

    std::vector<PropertyPage*> pages_;
    size_t active_;
};

}  // namespace plat::ui
