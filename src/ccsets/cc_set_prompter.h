#pragma once
// What the CC set editor asks of the user. Every call has a do-nothing default (a question is
// answered "no", no file is chosen), so kj65 and the tests drive the flows without a window.

#include "ccsets/cc_files.h"

#include <QString>

#include <optional>

namespace kj65 {

// A file dialog of the editor: it starts in folder and offers the DAT and CSV types.
struct t_cc_file_dialog {
    bool save = false;
    QString title;
    QString folder;
    t_cc_file_kind kind = t_cc_file_kind::csv;  // the type selected, also the default extension
};

class CcSetPrompter {
public:
    virtual ~CcSetPrompter() = default;
    // A warning box with Yes and No: true for Yes.
    virtual bool AskYesNo(const QString& /*text*/) { return false; }
    // A warning box with OK.
    virtual void ShowWarning(const QString& /*text*/) {}
    // An error box with OK (a file that could not be read or written).
    virtual void ShowError(const QString& /*text*/) {}
    // The full path chosen, or nothing when the user cancelled. The dialog does not ask about an
    // existing file: the flow asks ConfirmReplace.
    virtual std::optional<QString> ChooseFile(const t_cc_file_dialog& /*dialog*/) { return std::nullopt; }
    // "File exists. Replace?" with OK and Cancel: true for OK.
    virtual bool ConfirmReplace(const QString& /*path*/) { return false; }
};

}  // namespace kj65
