// Drawn controls: the open-file dialog with "label|patterns|" filters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/window.h"

namespace plat::ui {

// One entry of a filter text: a label and its ';'-separated patterns.
struct FileFilter {
    std::string label;
    std::vector<std::string> patterns;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};
// "label|*.a;*.b|label2|*.c||": pairs of label and patterns; an empty label
// ends the list, a label without patterns is skipped, and an empty text gives
// no entry (every file is offered).
[[nodiscard]] std::vector<FileFilter> ParseFileFilter(std::string_view filter);
// A '*' and '?' pattern against a file name, ASCII case ignored ("*.*" and "*"
// match every name).
[[nodiscard]] bool PatternMatches(std::string_view pattern, std::string_view name);

// The window class of the dialog, for a host that answers it in a test run.
inline constexpr std::string_view kOpenFileDialogClass = "NxOpenFileDialog";

struct OpenFileRequest {
    WindowHandle owner = kNoWindow;  // disabled while the dialog runs modally
    std::string title = "Open";
    std::string filter;     // as ParseFileFilter reads it
    int filterIndex = 1;    // 1-based
    std::string directory;  // empty: the current directory
    // A save dialog: a new name is taken too, with defaultExtension (".bmp")
    // added when it has none.
    bool save = false;
    std::string defaultExtension;
};

// The dialog: a top-level window with a list of folders and matching files,
// a name edit, a filter drop-down, and OK and Cancel. Enter or OK accepts an
// existing file (a folder name opens the folder); Escape or Cancel gives up.
class OpenFileDialog {
public:
    explicit OpenFileDialog(OpenFileRequest request);
    ~OpenFileDialog();
    OpenFileDialog(const OpenFileDialog&) = delete;
    OpenFileDialog& operator=(const OpenFileDialog&) = delete;

    // Shows the dialog without waiting; false when its windows cannot be made.
    bool open();
    // Runs it modally; the chosen path, or nothing when it was cancelled.
    [[nodiscard]] std::optional<std::string> run();

    [[nodiscard]] bool finished() const { return finished_; }
    [[nodiscard]] const std::optional<std::string>& result() const { return result_; }
    [[nodiscard]] const std::string& directory() const { return directory_; }
    // What the list shows: folders as "[name]" first, then the files, by name.
    [[nodiscard]] std::vector<std::string> listed() const;

    // The parts, for back ends and tests that drive the dialog.
    [[nodiscard]] WindowHandle window() const { return window_; }
    [[nodiscard]] WindowHandle nameEdit() const { return name_; }
    [[nodiscard]] WindowHandle fileList() const { return list_; }
    [[nodiscard]] WindowHandle filterBox() const { return filterBox_; }
    [[nodiscard]] WindowHandle okButton() const { return ok_; }
    [[nodiscard]] WindowHandle cancelButton() const { return cancel_; }

    // The dialog window's procedure (internal).
    static LResult Procedure(WindowHandle window, MessageId message, WParam wParam, LParam lParam);

private:
    void refill();
    void accept();
    void finish(std::optional<std::string> path);
    void onCommand(WindowHandle control, uint16_t code);

    OpenFileRequest request_;
    std::vector<FileFilter> filters_;
    std::string directory_;
    std::vector<std::string> shown_;
    WindowHandle window_ = kNoWindow;
    WindowHandle list_ = kNoWindow;
    WindowHandle name_ = kNoWindow;
    WindowHandle filterBox_ = kNoWindow;
    WindowHandle ok_ = kNoWindow;
    WindowHandle cancel_ = kNoWindow;
    bool finished_ = false;
    std::optional<std::string> result_;
};

}  // namespace plat::ui
