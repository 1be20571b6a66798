// The application framework's single-document architecture: application, command line, document, view, frame.
//
// One Application object runs the program: Main() converts the command
// line, calls InitInstance (which typically parses the line and opens the
// document template's first document), runs the message loop and calls
// ExitInstance. A SingleDocTemplate makes the document, the frame and the
// view from factories; the template owns the document and the frame, the
// frame owns its view.
//
// Commands are routed: a frame offers a command first to its active view,
// which offers it to itself and then to its document; then the frame takes
// it itself; last the application. Update handlers are asked the same way.
// The loop runs idle work between messages: the frame refreshes its bars'
// buttons from the update handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/bars.h"
#include "platform/ui/framework.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui.h"

namespace plat::ui {

class Document;
class FrameWindow;
class View;

// The command line: the program's own options are parsed by a derived
// class; the base keeps the plain arguments of the shell command.
class CommandLineInfo {
public:
    virtual ~CommandLineInfo() = default;
    // One argument; isFlag when it began with "/" or "-" (that character is
    // removed from `param`), isLast for the final argument.
    virtual void ParseParam(std::string_view param, bool isFlag, bool isLast);

    // Whether an argument is an option: it begins with "/" or "-", but a path from
    // the root ("/home/a.html", a "/" in the option's name) is a plain argument.
    [[nodiscard]] static bool IsFlag(std::string_view param);

    enum class ShellCommand { FileNew, FileOpen, Nothing };
    ShellCommand shellCommand = ShellCommand::FileNew;
    std::string fileName;
};

// Frame styles (stored as the frame's style word).
namespace fws {
inline constexpr uint32_t Caption = ws::Caption;
inline constexpr uint32_t SysMenu = ws::SysMenu;
inline constexpr uint32_t ThickFrame = 0x00040000;
inline constexpr uint32_t MinimizeBox = 0x00020000;
inline constexpr uint32_t MaximizeBox = 0x00010000;
inline constexpr uint32_t AddToTitle = 0x00008000;
inline constexpr uint32_t Overlapped = Caption | SysMenu | ThickFrame | MinimizeBox | MaximizeBox | AddToTitle;
}  // namespace fws

// Commands of a frame's system menu (SysCommand's wParam, low four bits cleared).
namespace sc {
inline constexpr uint32_t Size = 0xF000;
inline constexpr uint32_t Move = 0xF010;
inline constexpr uint32_t Minimize = 0xF020;
inline constexpr uint32_t Maximize = 0xF030;
inline constexpr uint32_t Close = 0xF060;
inline constexpr uint32_t KeyMenu = 0xF100;  // lParam ' ': the system menu, 0: the main menu
inline constexpr uint32_t Restore = 0xF120;
}  // namespace sc

// Opens a help file at its first topic; false when it cannot be shown (no
// such file, or no viewer). A hook (tests) answers in place of the viewer.
bool HelpDisplayTopic(std::string_view path);
using HelpHook = std::function<bool(const std::string& path)>;
HelpHook HelpSetHook(HelpHook hook);

class DocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    using FrameFactory = std::function<std::unique_ptr<FrameWindow>()>;
    using ViewFactory = std::function<std::unique_ptr<View>()>;

    DocTemplate(uint32_t resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~DocTemplate();
    DocTemplate(const DocTemplate&) = delete;
    DocTemplate& operator=(const DocTemplate&) = delete;

    // Makes a new document with its frame and view (a single-document
    // template replaces nothing: a second call reuses the first document).
    // Null when the frame cannot be created or the document refuses.
    Document* OpenDocumentFile(const char* path, bool makeVisible);
    [[nodiscard]] Document* GetDocument() const { return document_.get(); }
    [[nodiscard]] FrameWindow* GetFrame() const { return frame_.get(); }
    [[nodiscard]] uint32_t ResourceId() const { return resourceId_; }

private:
    uint32_t resourceId_;
    DocumentFactory makeDocument_;
    FrameFactory makeFrame_;
    ViewFactory makeView_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<FrameWindow> frame_;
};

class Application : public CommandTarget {
public:
    Application();
    ~Application() override;

    // The one application of the process (nullptr before it is made).
    [[nodiscard]] static Application* Get();

    // Runs the program: InitInstance, the loop, ExitInstance. The arguments
    // are converted to ANSI; the exit code is ExitInstance's (or 0 when
    // InitInstance refuses).
    int Main(int argc, char** argv);
    virtual bool InitInstance() { return false; }
    virtual int ExitInstance() { return exitCode_; }
    // The message loop until Quit: each message passes PreTranslateMessage
    // first, idle work runs whenever the queue is empty.
    virtual int Run();
    // Idle work; true asks for another call before waiting.
    virtual bool OnIdle(uint32_t count);
    // The application's look at a message before it is dispatched: the
    // target window and its ancestors are asked in turn.
    virtual bool PreTranslateMessage(const Message& message);
    // Dispatches every message that is waiting, each through PreTranslateMessage.
    void PumpWaitingMessages();

    void ParseCommandLine(CommandLineInfo& info) const;
    // Opens the first document of the first template (for FileNew).
    bool ProcessShellCommand(CommandLineInfo& info);
    void AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    [[nodiscard]] DocTemplate* GetDocTemplate(size_t index = 0) const;

    [[nodiscard]] const std::vector<std::string>& Arguments() const { return arguments_; }
    // The arguments InitInstance parses, for a program that starts it without Main (tests).
    void SetArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    // The program file's system path (ANSI, Windows form).
    [[nodiscard]] const std::string& ProgramPath() const { return programPath_; }

    FrameWindow* mainWindow = nullptr;
    // How the first frame is shown: visible, or made hidden.
    bool showFirstFrame = true;

private:
    std::vector<std::string> arguments_;
    std::string programPath_;
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    int exitCode_ = 0;
};

class Document : public CommandTarget {
public:
    // A new, empty document; false refuses it.
    virtual bool OnNewDocument();
    // Tells every view but `sender` (nullptr: all) of a change.
    void UpdateAllViews(View* sender, intptr_t hint = 0, void* object = nullptr);
    [[nodiscard]] const std::vector<View*>& GetViews() const { return views_; }
    [[nodiscard]] bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

private:
    friend class View;
    std::vector<View*> views_;
    bool modified_ = false;
};

class View : public Window {
public:
    ~View() override;
    static const MessageMap* ThisMap();
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return ThisMap(); }

    [[nodiscard]] Document* GetDocument() const { return document_; }
    void AttachDocument(Document* document);
    // After the frame is made: OnUpdate(nullptr, 0, nullptr) by default.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(View* sender, intptr_t hint, void* object);
    // The view, then its document.
    bool OnCmdMsg(uint32_t id, int32_t code, CmdUI* ui) override;
    [[nodiscard]] FrameWindow* GetParentFrame() const;

private:
    Document* document_ = nullptr;
};

class FrameWindow : public Window {
public:
    FrameWindow();
    ~FrameWindow() override;
    static const MessageMap* ThisMap();
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return ThisMap(); }

    // The style and rectangle the frame is made with; override to change
    // them (the rectangle is in screen coordinates).
    struct CreateParams {
        std::string title;
        uint32_t style = fws::Overlapped;
        Rect rect{100, 100, 740, 580};
    };
    virtual bool PreCreateWindow(CreateParams& params);
    // Creates the frame window (hidden) and then its view from the factory.
    bool LoadFrame(std::string_view title, std::unique_ptr<View> view, Document* document);

    [[nodiscard]] View* GetActiveView() const { return view_.get(); }
    [[nodiscard]] Document* GetActiveDocument() const;
    // The menu bar: shown while a menu is set; nullptr removes it.
    void SetMenu(std::unique_ptr<Menu> menu);
    [[nodiscard]] Menu* GetMenu() const { return menu_.get(); }
    [[nodiscard]] MenuBar* GetMenuBar() const { return menuBar_.get(); }
    // The system menu: Restore, Move, Size, Minimize, Maximize, a separator
    // and Close until the frame changes it; its items send SysCommand.
    [[nodiscard]] Menu& GetSystemMenu();
    // The main menu without a bar: it opens as a popup at the frame's
    // top-left corner (F10) or where the context menu is asked for. A menu
    // bar's menu, while one is set, is the one shown.
    void SetPopupMenu(std::unique_ptr<Menu> menu) { popupMenu_ = std::move(menu); }
    [[nodiscard]] Menu* GetMainMenu() const { return menu_ ? menu_.get() : popupMenu_.get(); }
    // Tracks the main menu at a screen point; false without one.
    bool TrackMainMenu(int32_t screenX, int32_t screenY);

    // Bars made as children of this frame take part in its layout in the
    // order they are added.
    void AddControlBar(ControlBar* bar);
    void RemoveControlBar(ControlBar* bar);
    // The first bar with the id, nullptr for none.
    [[nodiscard]] ControlBar* GetControlBar(uint32_t id) const;
    void ShowControlBar(ControlBar* bar, bool show);
    // Places the bars and the view in the client area.
    virtual void RecalcLayout();
    void InitialUpdateFrame(bool makeVisible);

    // The view, the frame itself, then the application.
    bool OnCmdMsg(uint32_t id, int32_t code, CmdUI* ui) override;
    bool PreTranslateMessage(const Message& message) override;
    // Refreshes the bars from the update handlers (run at idle).
    void OnIdleUpdateCmdUI();
    // The frame's close request (Close); the default ends the frame.
    virtual void OnClose();

protected:
    LResult OnSizeMessage(WParam wParam, LParam lParam);
    LResult OnCloseMessage(WParam wParam, LParam lParam);
    // Close closes the frame, KeyMenu opens the system or the main menu;
    // the other commands change nothing here.
    LResult OnSysCommandMessage(WParam wParam, LParam lParam);
    LResult OnContextMenuMessage(WParam wParam, LParam lParam);
    LResult OnDestroyMessage(WParam wParam, LParam lParam);
    void OnToggleToolBar();
    void OnToggleStatusBar();
    void OnUpdateToolBar(CmdUI& ui);
    void OnUpdateStatusBar(CmdUI& ui);

private:
    std::unique_ptr<View> view_;
    std::unique_ptr<Menu> menu_;
    std::unique_ptr<MenuBar> menuBar_;
    std::unique_ptr<Menu> systemMenu_;
    std::unique_ptr<Menu> popupMenu_;
    std::vector<ControlBar*> bars_;
};

}  // namespace plat::ui
