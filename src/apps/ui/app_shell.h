#pragma once
// The start-up shell of the three programs: the objects a program shares (link, update services,
// folder record, settings) and the windows every program has (log window, update/finalize window,
// readme viewer, about box, port dialog). Each program's own shell (apps/programs/) creates its
// windows in the program's fixed order and hands each window the others it opens. A test builds
// a fresh shell with its own settings.

#include "apps/folder_record.h"
#include "apps/link_assembly.h"
#include "apps/program_identity.h"
#include "apps/program_options.h"
#include "link/link.h"
#include "link/link_context.h"
#include "update/update_services.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class QSettings;
class QWidget;

namespace kj65 {

class AboutBox;
class LogWindow;
class PortDialog;
class ReadmeViewer;
class UpdateWindow;
struct t_update_window_peers;

class AppShell : public QObject {
    Q_OBJECT
public:
    // Destroys the windows, last created first; each writes its settings.
    ~AppShell() override;
    Q_DISABLE_COPY(AppShell)

    ProgramKind Kind() const { return kind_; }
    const ProgramOptions& Options() const { return options_; }
    QSettings& Settings() { return settings_; }
    const t_FolderRecord& Folders() const { return folders_; }
    LinkContext& Context() { return assembly_.Context(); }
    Link& GetLink() { return assembly_.GetLink(); }
    LinkAssembly& Assembly() { return assembly_; }
    UpdateServices& Services() { return services_; }

    // The windows in the order they were created, and their object names in that order.
    QList<QWidget*> Windows() const;
    const QStringList& CreationOrder() const { return creationOrder_; }
    // The first window created; it is the only one shown at start.
    QWidget* MainWindow() const;
    LogWindow* Log() const { return log_; }
    UpdateWindow* Update() const { return update_; }
    ReadmeViewer* Readme() const { return readme_; }
    AboutBox* About() const { return about_; }
    PortDialog* Ports() const { return ports_; }

    // Shows the main window.
    void Show();
    // Shows the about box with this program's version.
    void ShowAbout();
    // Shows a help text in the readme viewer; a missing text is logged.
    void ShowReadme(const QString& path, const QString& caption);

signals:
    // The user closed the main window: the program ends.
    void mainWindowClosed();

protected:
    AppShell(ProgramKind kind, QSettings& settings, const ProgramOptions& options);

    // Takes a window the program created, hidden; the first one taken is the main window.
    template <class W>
    W* Adopt(W* window)
    {
        AdoptWindow(window);
        return window;
    }
    // The windows every program has, each created where the program's order puts it.
    void AddLogWindow();
    void AddUpdateWindow();
    void AddReadmeViewer();
    void AddAboutBox();
    void AddPortDialog();
    // After the last window: the update window learns the program's other windows (the log
    // window is added here), and closing the main window ends the program.
    void Finish(t_update_window_peers peers);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AdoptWindow(QWidget* window);

    const ProgramKind kind_;
    const ProgramOptions options_;
    QSettings& settings_;
    const t_FolderRecord folders_;
    LinkAssembly assembly_;
    UpdateServices services_;
    std::vector<std::unique_ptr<QWidget>> windows_;
    QStringList creationOrder_;
    LogWindow* log_ = nullptr;
    UpdateWindow* update_ = nullptr;
    ReadmeViewer* readme_ = nullptr;
    AboutBox* about_ = nullptr;
    PortDialog* ports_ = nullptr;
};

}  // namespace kj65
