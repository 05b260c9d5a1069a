#pragma once
// KJ65_Editor's windows: the parameter table editor as the main window, the log window, the
// update/finalize window, the tab/drawbar panel, the readme viewer, the preset mover, the CC set
// editor, the find dialog, the about box and the port dialog.

#include "apps/ui/app_shell.h"

namespace kj65 {

class CcSetWindow;
class EditorWindow;
class FindDialog;
class PanelWindow;
class PresetMoverWindow;

class EditorShell : public AppShell {
public:
    explicit EditorShell(QSettings& settings, const ProgramOptions& options = {});

    EditorWindow* Editor() const { return editor_; }
    PanelWindow* Panel() const { return panel_; }
    PresetMoverWindow* Mover() const { return mover_; }
    CcSetWindow* CcSets() const { return ccSets_; }
    FindDialog* Find() const { return find_; }

private:
    EditorWindow* NewEditorWindow();
    CcSetWindow* NewCcSetWindow();

    EditorWindow* editor_ = nullptr;
    PanelWindow* panel_ = nullptr;
    PresetMoverWindow* mover_ = nullptr;
    CcSetWindow* ccSets_ = nullptr;
    FindDialog* find_ = nullptr;
};

}  // namespace kj65
