#pragma once
// What the editor's core needs from the windows: the editor window's labels, selection and
// enabling, the tab/drawbar panel, and the user's answers and file choices. Every call has a
// do-nothing default (a question is answered "no", no file is chosen), so kj65 and the tests
// drive the same flows without windows.

#include "link/link_types.h"

#include <QString>

#include <optional>

namespace kj65 {

// The editor window's display fields the core writes.
enum class EditorLabel {
    LabelGroupRange,
    EditRangeStart,
    EditRangeEnd,
    LabelVibratoActive,
    LabelPHRactive,
};

class EditorView {
public:
    virtual ~EditorView() = default;
    virtual void ShowLabel(EditorLabel /*label*/, const QString& /*text*/) {}
    // BtnSaveValues (its caption red while enabled), StoreGroupValues1 and Getgroupvalues1.
    virtual void EnableGroupCommands(bool /*enabled*/) {}
    virtual void SelectRow(int /*row*/) {}
    virtual void RepaintTable() {}
    virtual void RefreshParamLabel() {}
    // A new table is in place: jump buttons, "Go to Entry..." and the value editor follow it.
    virtual void TableLoaded() {}
    // Called by EditorBusyScope alone, so that every true is followed by one false.
    virtual void SetBusy(bool /*busy*/) {}
};

// The view is busy for one operation, whichever way it ends; scopes nest.
class EditorBusyScope {
public:
    explicit EditorBusyScope(EditorView& view) : view_(view) { view_.SetBusy(true); }
    ~EditorBusyScope() { view_.SetBusy(false); }
    EditorBusyScope(const EditorBusyScope&) = delete;
    EditorBusyScope& operator=(const EditorBusyScope&) = delete;

private:
    EditorView& view_;
};

// The tab/drawbar panel as the editor sees it; a hidden panel shows nothing.
class EditorPanel {
public:
    virtual ~EditorPanel() = default;
    // Keeps the value in PanelValues (1000..1511), shown or not.
    virtual void SetPanelValue(ParamNumber /*n*/, int /*value*/) {}
    virtual void ShowPanelValue(ParamNumber /*n*/, int /*value*/) {}
    virtual void ReadPanelSnapshot() {}
};

// A file dialog as the flows ask for it.
struct t_file_choice {
    bool save = true;  // a save dialog, else an open dialog
    QString title;
    QString folder;
    QString filter;      // "KJ6|*.kj6|TEXT|*.txt|..."
    int filterIndex = 1; // 1 = the first filter
    QString defaultExt;
    QString proposedName;
};

class EditorPrompter {
public:
    virtual ~EditorPrompter() = default;
    // The full path chosen, or nothing when the user cancelled.
    virtual std::optional<QString> ChooseFile(const t_file_choice& /*choice*/) { return std::nullopt; }
    // OK/Cancel (or Yes/No): true for OK.
    virtual bool Confirm(const QString& /*question*/) { return false; }
    // A message box with OK alone.
    virtual void Inform(const QString& /*text*/) {}
};

}  // namespace kj65
