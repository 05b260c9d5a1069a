#include "apps/ui/app_shell.h"

#include "apps/ui/about_box.h"
#include "apps/ui/readme_viewer.h"
#include "link/ui/log_window.h"
#include "link/ui/port_dialog.h"
#include "presets/ui/preset_mover_window.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>

namespace kj65 {

namespace {

using WindowFactory = std::function<QWidget*(AppShell&)>;

// How each window is built. A window of the program order without an entry here is not built
// yet and is skipped.
const std::map<QString, WindowFactory>& Factories()
{
    static const std::map<QString, WindowFactory> factories = {
        {QStringLiteral("TForm2"), [](AppShell& s) { return new TForm2(s.GetLink(), s.Settings()); }},
        {QStringLiteral("TForm5"), [](AppShell&) { return new TForm5; }},
        {QStringLiteral("TAboutBox"), [](AppShell&) { return new TAboutBox; }},
        {QStringLiteral("TForm6"),
         [](AppShell& s) {
             auto help = [&s](const QString& path, const QString& caption) {
                 if (TForm5* viewer = s.ReadmeViewer(); viewer && viewer->ShowReadme(path, caption)) {
                     viewer->show();
                     viewer->raise();
                 }
             };
             return new TForm6(s.GetLink(), s.Services(), s.Settings(), s.Folders().user, s.Folders().editor_files, help);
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
