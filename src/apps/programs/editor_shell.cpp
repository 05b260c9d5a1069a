/*
 * Builds the editor program's windows in a fixed order. The parameter editor comes first, which
 * makes it the main window. The panel, mover, CC set window and find dialog get their peers only
 * after all are adopted, because the later windows do not exist yet when the earlier ones are
 * constructed. Finish comes last, so the update window learns its peers and the main window's
 * close is watched.
 */
#include "apps/programs/editor_shell.h"

#include "apps/programs/panel_windows.h"
#include "ccsets/ui/cc_set_window.h"
#include "editor/ui/editor_window.h"
#include "editor/ui/find_dialog.h"
#include "link/ui/log_window.h"
#include "panel/ui/panel_window.h"
#include "presets/ui/preset_mover_window.h"
#include "update/ui/update_window.h"

#include <QDir>

namespace kj65 {

EditorShell::EditorShell(QSettings& settings, const ProgramOptions& options)
    : AppShell(ProgramKind::Editor, settings, options)
{
    editor_ = Adopt(NewEditorWindow());
    AddLogWindow();
    AddUpdateWindow();
    // The true argument gives the panel tool-window style.
    panel_ = Adopt(NewPanelWindow(*this, true));  // the editor's window owns the connection
    AddReadmeViewer();
    mover_ = Adopt(NewPresetMover(*this, panel_));
    ccSets_ = Adopt(NewCcSetWindow());
    // The dialog's callback holds a copy of the editor pointer and passes the searched text to the
    // editor's parameter-number search. editor_ is already set here because it was adopted first.
    find_ = Adopt(new FindDialog([editor = editor_](const QString& text) { editor->FindParamNumber(text); }));
    AddAboutBox();
    AddPortDialog();

    t_editor_window_peers editorPeers;
    editorPeers.update = Update();
    editorPeers.panelWindow = panel_;
    editorPeers.panel = panel_;
    editorPeers.mover = mover_;
    editorPeers.ccSets = ccSets_;
    editorPeers.log = Log();
    editorPeers.find = find_;
    editor_->SetPeers(editorPeers);
    panel_->SetPeers({mover_, Update(), Log()});
    t_update_window_peers updatePeers;
    updatePeers.editor = editor_;
    updatePeers.panel = panel_;
    updatePeers.mover = mover_;
    updatePeers.ccSets = ccSets_;
    // The log window is not set here; Finish adds it to these peers.
    Finish(updatePeers);
}

EditorWindow* EditorShell::NewEditorWindow()
{
    t_editor_window_deps deps;
    deps.editorFiles = Folders().editor_files;
    deps.userFolder = Folders().user;
    deps.dreamApp = Folders().dream_app;
    deps.showReadme = [this](const QString& path, const QString& caption) { ShowReadme(path, caption); };
    deps.showAbout = [this] { ShowAbout(); };
    // With the virtual module the editor starts on it, its values read, over its serial side:
    // the MIDI side's settle pauses would hold the first look at the table for a second.
    deps.connectAtStart = Options().virtualModule;
    // The serial side is chosen on the link before the editor window is built, so its start-up
    // connection goes over serial rather than MIDI.
    if (deps.connectAtStart)
        GetLink().Choice().useFtdi = true;
    return new EditorWindow(GetLink(), Services(), Settings(), std::move(deps));
}

CcSetWindow* EditorShell::NewCcSetWindow()
{
    // QDir::filePath joins the editor files folder and the help file name with a separator.
    auto help = [this] {
        ShowReadme(QDir(Folders().editor_files).filePath(QStringLiteral("help_customcc.txt")), QStringLiteral("Editor Help"));
    };
    return new CcSetWindow(GetLink(), Services(), Settings(), Folders().editor_files, Folders().user, help);
}

}  // namespace kj65
