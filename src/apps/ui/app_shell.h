#pragma once
// The start-up shell of the three programs: the objects a program shares (link, update services,
// folder record, settings) and its windows, created in the program's fixed order. A test builds
// a fresh shell with its own settings.

#include "apps/folder_record.h"
#include "apps/link_assembly.h"
#include "apps/program_identity.h"
#include "apps/program_options.h"
#include "link/link.h"
#include "link/link_context.h"
#include "update/update_services.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class QSettings;
class QWidget;

namespace kj65 {

class TAboutBox;
class TForm5;

class AppShell : public QObject {
    Q_OBJECT
public:
    AppShell(ProgramKind kind, QSettings& settings, const ProgramOptions& options = {});
    // Destroys the windows, last created first; each writes its settings.
    ~AppShell() override;

    ProgramKind Kind() const { return kind_; }
    const ProgramOptions& Options() const { return options_; }
    QSettings& Settings() { return settings_; }
    const t_FolderRecord& Folders() const { return folders_; }
    LinkContext& Context() { return assembly_.Context(); }
    Link& GetLink() { return assembly_.GetLink(); }
    LinkAssembly& Assembly() { return assembly_; }
    UpdateServices& Services() { return services_; }

    // Object names of the windows in the order they were created.
    const QStringList& CreationOrder() const { return creationOrder_; }
    // The window with that object name, or null when this program has none (yet).
    QWidget* Window(const QString& objectName) const;
    // The first window created; it is the only one shown at start.
    QWidget* MainWindow() const;
    TForm5* ReadmeViewer() const;
    TAboutBox* AboutBox() const;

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateWindows();

    const ProgramKind kind_;
    const ProgramOptions options_;
    QSettings& settings_;
    const t_FolderRecord folders_;
    LinkAssembly assembly_;
    UpdateServices services_;
    std::vector<std::unique_ptr<QWidget>> windows_;
    QStringList creationOrder_;
};

}  // namespace kj65
