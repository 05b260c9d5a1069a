#pragma once
// The tab/drawbar panel and the preset mover as KJ65_Panel and KJ65_Editor both build them.

namespace kj65 {

class AppShell;
class PanelWindow;
class PresetMoverWindow;

// The panel with its backups of voices and presets. toolWindow: the editor's panel, a tool
// window beside the editor, which owns the connection.
PanelWindow* NewPanelWindow(AppShell& shell, bool toolWindow);
// The preset mover, its name box and "Edit" reaching the panel.
PresetMoverWindow* NewPresetMover(AppShell& shell, PanelWindow* panel);

}  // namespace kj65
