#pragma once
// The update window's questions and file dialogs as Qt message boxes and file dialogs.

#include "update/update_window_flows.h"

class QWidget;

namespace kj65 {

class UpdateDialogs : public UpdateWindowPrompter {
public:
    explicit UpdateDialogs(QWidget* parent) : parent_(parent) {}

    t_answer AskYesNo(const QString& text) override;
    void ShowSyncFailureBox(const QString& text) override;
    QString LocateDreamDfu(const QString& current, const QString& title) override;
    bool AskOkCancel(const QString& text) override;
    void ShowWarning(const QString& text) override;
    QString ChooseOpenFile(const t_file_dialog& dialog) override;
    QString ChooseSaveFile(const t_file_dialog& dialog) override;

private:
    QWidget* parent_;
};

// "BIN (*.BIN *.bin)": a filter that matches upper and lower case on every platform.
QString DialogFilter(const t_file_filter& filter);

}  // namespace kj65
