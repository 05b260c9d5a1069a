#pragma once
// What the preset mover core asks of the windows around it: its own lamp and progress bar, the
// panel's preset name box and window, and the user's decisions. Each has a do-nothing default:
// a question is answered "no" and no file is chosen unless a window or kj65 says otherwise.

#include <QString>

#include <optional>

namespace kj65 {

class MoverView {
public:
    virtual ~MoverView() = default;
    // The "BUSY" lamp.
    virtual void SetBusyLamp(bool /*on*/) {}
    virtual void SetProgressMaximum(int /*maximum*/) {}
    virtual void SetProgress(int /*position*/) {}
    // The lists' rows, names or current rows changed.
    virtual void ListsChanged() {}
};

// The panel window as the mover uses it.
class MoverPanel {
public:
    virtual ~MoverPanel() = default;
    // The panel's preset name box.
    virtual QString PresetName() const { return {}; }
    virtual void SetPresetName(const QString& /*name*/) {}
    // Shows the panel and brings it to the front; toolStyle: it takes the tool-window style first.
    virtual void ShowPanel(bool /*toolStyle*/) {}
};

struct t_mover_file_choice {
    bool save = false;
    QString title;
    QString proposedPath;  // name and starting folder
};

class MoverPrompter {
public:
    virtual ~MoverPrompter() = default;
    // A file dialog; the chosen path, or nothing when cancelled.
    virtual std::optional<QString> ChooseFile(const t_mover_file_choice& /*choice*/) { return std::nullopt; }
    // A confirmation box with OK and Cancel; true for OK.
    virtual bool Confirm(const QString& /*question*/) { return false; }
    // An error box with an OK button.
    virtual void ShowError(const QString& /*text*/) {}
};

}  // namespace kj65
