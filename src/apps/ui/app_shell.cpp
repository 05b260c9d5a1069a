/*
 * Holds what the three programs share and owns their windows. The constructor builds the folder
 * record, the link assembly and then the update services on the assembly's log. Each Add method
 * creates and adopts one shared window, so each program's shell decides the order, and the first
 * window adopted is the main window. Finish links the update window to its peers and watches the
 * main window; once a close of that window sticks, mainWindowClosed is emitted. The destructor
 * detaches the port dialog from the link and then destroys the windows, newest first.
 */
#include "apps/ui/app_shell.h"

#include "apps/ui/about_box.h"
#include "apps/ui/readme_viewer.h"
#include "link/ui/log_window.h"
#include "link/ui/port_dialog.h"
#include "update/ui/update_window.h"
#include "update/update_transcript.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kj65 {

namespace {

// Editor is also the fallback for any value outside the enum.
t_update_variant UpdateVariant(ProgramKind kind)
{
    switch (kind) {
    case ProgramKind::Panel:
        return t_update_variant::panel;
    case ProgramKind::Updater:
        return t_update_variant::updater;
    case ProgramKind::Editor:
        break;
    }
    return t_update_variant::editor;
}

}  // namespace

// Initialisers run in declaration order, so assembly_ is built before services_ takes its
// context's log. Declaring services_ above assembly_ would hand it an unbuilt context.
AppShell::AppShell(ProgramKind kind, QSettings& settings, const ProgramOptions& options)
    : kind_(kind),
      options_(options),
      settings_(settings),
      folders_(ProgramFolders(options.virtualModule)),  // complete before the first window reads a file
      assembly_(options.virtualModule),
      services_(assembly_.Context().log)
{
}

AppShell::~AppShell()
{
    // Detaching happens before any window is destroyed, so the link no longer holds the port
    // dialog while it goes.
    GetLink().SetPrompter(nullptr);  // the dialog goes with the windows
    // Popping from the back destroys the windows in reverse creation order, so the main window
    // goes last.
    while (!windows_.empty())
        windows_.pop_back();
}

void AppShell::AdoptWindow(QWidget* window)
{
    // Every window is hidden when adopted, so Show brings up only the main window.
    window->hide();
    windows_.emplace_back(window);
    // The name is recorded at adoption time, so a window renamed later keeps its old name in
    // CreationOrder.
    creationOrder_.append(window->objectName());
}

void AppShell::AddLogWindow()
{
    log_ = Adopt(new LogWindow(GetLink(), settings_));
}

void AppShell::AddUpdateWindow()
{
    t_update_window_setup setup;
    setup.variant = UpdateVariant(kind_);
    setup.folders = {folders_.updates, folders_.scripts, folders_.user, UpdateTranscript::DefaultFolder()};
    setup.editorFiles = folders_.editor_files;
    setup.dreamAppDefault = folders_.dream_app;
    setup.showHelp = [this](const QString& path, const QString& title) { ShowReadme(path, title); };
    // about_ is checked when the callback runs, not when it is set, because all three shells
    // create the update window before the about box.
    setup.showAbout = [this](const QString& version) {
        if (about_)
            about_->ShowVersion(version);
    };
    update_ = Adopt(new UpdateWindow(GetLink(), services_, settings_, std::move(setup)));
}

void AppShell::AddReadmeViewer()
{
    readme_ = Adopt(new ReadmeViewer);
}

void AppShell::AddAboutBox()
{
    about_ = Adopt(new AboutBox);
}

void AppShell::AddPortDialog()
{
    ports_ = Adopt(new PortDialog);
    // From here on the link can ask the user through the port dialog; the destructor takes the
    // prompter back.
    GetLink().SetPrompter(ports_);
}

void AppShell::Finish(t_update_window_peers peers)
{
    // Finish always fills in the log window itself, replacing any log the caller set.
    peers.log = log_;
    if (update_)
        update_->SetPeers(peers);
    // Only the main window is filtered, and with no window adopted nothing is watched.
    if (QWidget* main = MainWindow())
        main->installEventFilter(this);
}

QList<QWidget*> AppShell::Windows() const
{
    QList<QWidget*> list;
    for (const auto& w : windows_)
        list.append(w.get());
    return list;
}

QWidget* AppShell::MainWindow() const
{
    return windows_.empty() ? nullptr : windows_.front().get();
}

void AppShell::Show()
{
    if (QWidget* main = MainWindow())
        main->show();
}

void AppShell::ShowReadme(const QString& path, const QString& caption)
{
    // A missing viewer and a text that fails to load both end in one logged error line that names
    // the path.
    if (readme_ && readme_->ShowReadme(path, caption)) {
        readme_->show();
        readme_->raise();
    } else {
        GetLink().LogLine(QStringLiteral("### ERROR: Help text not found: ") + path);
    }
}

void AppShell::ShowAbout()
{
    if (about_)
        about_->ShowVersion(Identity(kind_).version);
}

bool AppShell::eventFilter(QObject* watched, QEvent* event)
{
    // A close the window refuses keeps it open; look once the close has been handled.
    if (event->type() == QEvent::Close && watched == MainWindow()) {
        // A zero delay runs the check once control is back in the event loop. The lambda reads
        // MainWindow again instead of keeping a pointer, and with the shell as context Qt drops
        // the call if the shell is gone.
        QTimer::singleShot(0, this, [this] {
            if (QWidget* main = MainWindow(); main && !main->isVisible())
                emit mainWindowClosed();
        });
    }
    // The event is passed on, never swallowed, so the window still gets its close.
    return QObject::eventFilter(watched, event);
}

}  // namespace kj65
