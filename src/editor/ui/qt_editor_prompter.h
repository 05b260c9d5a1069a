#pragma once
// The editor's questions and file choices as Qt dialogs and message boxes.

#include "editor/editor_view.h"

class QWidget;

namespace kj65 {

class QtEditorPrompter : public EditorPrompter {
public:
    explicit QtEditorPrompter(QWidget* parent) : parent_(parent) {}

    std::optional<QString> ChooseFile(const t_file_choice& choice) override;
    bool Confirm(const QString& question) override;
    void Inform(const QString& text) override;

private:
    QWidget* parent_;
};

// "KJ6|*.kj6|TEXT|*.txt" as Qt name filters: "KJ6 (*.kj6)", "TEXT (*.txt)".
QStringList QtNameFilters(const QString& filter);

}  // namespace kj65
