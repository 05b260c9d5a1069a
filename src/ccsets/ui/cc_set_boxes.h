#pragma once
// The CC set editor's questions and file dialogs as message boxes and file dialogs over the
// window.

#include "ccsets/cc_set_prompter.h"

class QWidget;

namespace kj65 {

class CcSetBoxes : public CcSetPrompter {
public:
    explicit CcSetBoxes(QWidget* parent) : parent_(parent) {}
    bool AskYesNo(const QString& text) override;
    void ShowWarning(const QString& text) override;
    void ShowError(const QString& text) override;
    std::optional<QString> ChooseFile(const t_cc_file_dialog& dialog) override;
    bool ConfirmReplace(const QString& path) override;

private:
    QWidget* parent_;
};

}  // namespace kj65
