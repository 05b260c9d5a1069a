#include "apps/ui/app_shell.h"

#include "apps/ui/about_box.h"
#include "apps/ui/readme_viewer.h"
#include "ccsets/ui/cc_set_window.h"
#include "editor/ui/editor_window.h"
#include "editor/ui/find_dialog.h"
#include "link/ui/log_window.h"
#include "link/ui/port_dialog.h"
#include "panel/panel_backup_tools.h"
#include "panel/ui/panel_window.h"
#include "presets/ui/preset_mover_window.h"
#include "update/ui/update_window.h"
#include "update/update_transcript.h"

#include <QDir>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>

namespace kj65 {

namespace {

using WindowFactory = std::function<QWidget*(AppShell&)>;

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

QWidget* MakeUpdateWindow(AppShell& s)
{
    const t_FolderRecord& f = s.Folders();
    t_update_window_setup setup;
    setup.variant = UpdateVariant(s.Kind());
    setup.folders = {f.updates, f.scripts, f.user, UpdateTranscript::DefaultFolder()};
    setup.editorFiles = f.editor_files;
    setup.dreamAppDefault = f.dream_app;
    setup.window = [&s](const QString& name) { return s.Window(name); };
    setup.showHelp = [&s](const QString& path, const QString& title) { s.ShowReadme(path, title); };
    setup.showAbout = [&s](const QString& version) {
        if (TAboutBox* about = s.AboutBox())
            about->ShowVersion(version);
    };
    return new TForm3(s.GetLink(), s.Services(), s.Settings(), std::move(setup));
}

QWidget* NewEditorWindow(AppShell& s)
{
    t_editor_window_deps deps;
    deps.editorFiles = s.Folders().editor_files;
    deps.userFolder = s.Folders().user;
    deps.dreamApp = s.Folders().dream_app;
    deps.window = [&s](const QString& name) { return s.Window(name); };
    deps.showReadme = [&s](const QString& path, const QString& caption) { s.ShowReadme(path, caption); };
    deps.showAbout = [&s] { s.ShowAbout(); };
    // With the virtual module the editor starts on it, its values read, over its serial side:
    // the MIDI side's settle pauses would hold the first look at the table for a second.
    deps.connectAtStart = s.Options().virtualModule;
    if (deps.connectAtStart)
        s.GetLink().Choice().useFtdi = true;
    return new TForm1(s.GetLink(), s.Services(), s.Settings(), std::move(deps));
}

// How each window is built. A window of the program order without an entry here is not built
// yet and is skipped.
const std::map<QString, WindowFactory>& Factories()
{
    static const std::map<QString, WindowFactory> factories = {
        {QStringLiteral("TForm1"), [](AppShell& s) { return NewEditorWindow(s); }},
        {QStringLiteral("TForm8"),
         [](AppShell& s) {
             auto* editor = qobject_cast<TForm1*>(s.Window(QStringLiteral("TForm1")));
             return new TForm8([editor](const QString& text) {
                 if (editor)
                     editor->FindParamNumber(text);
             });
         }},
        {QStringLiteral("TForm2"), [](AppShell& s) { return new TForm2(s.GetLink(), s.Settings()); }},
        {QStringLiteral("TForm3"), MakeUpdateWindow},
        {QStringLiteral("TForm4"),
         [](AppShell& s) {
             t_panel_host host;
             host.window = [&s](const QString& name) { return s.Window(name); };
             host.showHelp = [&s] {
                 s.ShowReadme(s.Folders().editor_files + QStringLiteral("help_ui.txt"), QStringLiteral("User Interface Help"));
             };
             host.showAbout = [&s] { s.ShowAbout(); };
             auto* panel = new TForm4(s.GetLink(), s.Settings(), host);
             if (s.Kind() == ProgramKind::Editor)
                 panel->SetToolWindowStyle(true);  // the editor's window owns the connection
             panel->SetBackups(std::make_unique<PanelBackupTools>(s.GetLink(), s.Services(), s.Folders().updates,
                                                                  s.Folders().user));
             return panel;
         }},
        {QStringLiteral("TForm5"), [](AppShell&) { return new TForm5; }},
        {QStringLiteral("TAboutBox"), [](AppShell&) { return new TAboutBox; }},
        {QStringLiteral("TForm7"),
         [](AppShell& s) {
             auto help = [&s] {
                 s.ShowReadme(QDir(s.Folders().editor_files).filePath(QStringLiteral("help_customcc.txt")),
                              QStringLiteral("Editor Help"));
             };
             return new TForm7(s.GetLink(), s.Services(), s.Settings(), s.Folders().editor_files, s.Folders().user, help);
         }},
        {QStringLiteral("TForm6"),
         [](AppShell& s) {
             auto help = [&s](const QString& path, const QString& caption) { s.ShowReadme(path, caption); };
             auto* mover = new TForm6(s.GetLink(), s.Services(), s.Settings(), s.Folders().user, s.Folders().editor_files, help);
             mover->Mover().SetPanel(dynamic_cast<MoverPanel*>(s.Window(QStringLiteral("TForm4"))));
             return mover;
         }},
        {QStringLiteral("Tdeviceselectbox"),
         [](AppShell& s) {
             auto* dialog = new Tdeviceselectbox;
             s.GetLink().SetPrompter(dialog);
             return dialog;
         }},
    };
    return factories;
}

}  // namespace

AppShell::AppShell(ProgramKind kind, QSettings& settings, const ProgramOptions& options)
    : kind_(kind),
      options_(options),
      settings_(settings),
      folders_(ProgramFolders(options.virtualModule)),  // complete before the first window reads a file
      assembly_(options.virtualModule),
      services_(assembly_.Context().log)
{
    CreateWindows();
}

AppShell::~AppShell()
{
    GetLink().SetPrompter(nullptr);  // the dialog goes with the windows
    while (!windows_.empty())
        windows_.pop_back();
}

void AppShell::CreateWindows()
{
    const auto& factories = Factories();
    for (const QString& name : Identity(kind_).windows) {
        const auto it = factories.find(name);
        if (it == factories.end())
            continue;
        QWidget* window = it->second(*this);
        window->hide();
        windows_.emplace_back(window);
        creationOrder_.append(name);
    }
    if (QWidget* main = MainWindow())
        main->installEventFilter(this);
}

QWidget* AppShell::Window(const QString& objectName) const
{
    for (const auto& w : windows_) {
        if (w->objectName() == objectName)
            return w.get();
    }
    return nullptr;
}

QWidget* AppShell::MainWindow() const
{
    return windows_.empty() ? nullptr : windows_.front().get();
}

TForm5* AppShell::ReadmeViewer() const
{
    return static_cast<TForm5*>(Window(QStringLiteral("TForm5")));
}

TAboutBox* AppShell::AboutBox() const
{
    return static_cast<TAboutBox*>(Window(QStringLiteral("TAboutBox")));
}

void AppShell::Show()
{
    if (QWidget* main = MainWindow())
        main->show();
}

void AppShell::ShowReadme(const QString& path, const QString& caption)
{
    TForm5* viewer = ReadmeViewer();
    if (viewer && viewer->ShowReadme(path, caption)) {
        viewer->show();
        viewer->raise();
    } else {
        GetLink().LogLine(QStringLiteral("### ERROR: Help text not found: ") + path);
    }
}

void AppShell::ShowAbout()
{
    if (TAboutBox* about = AboutBox())
        about->ShowVersion(Identity(kind_).version);
}

bool AppShell::eventFilter(QObject* watched, QEvent* event)
{
    // A close the window refuses keeps it open; look once the close has been handled.
    if (event->type() == QEvent::Close && watched == MainWindow()) {
        QTimer::singleShot(0, this, [this] {
            if (QWidget* main = MainWindow(); main && !main->isVisible())
                emit mainWindowClosed();
        });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kj65
