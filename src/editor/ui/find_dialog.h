#pragma once
// FindDialog (object name "TForm8"): the find dialog "Go to Param...": a parameter number to look
// up in the editor's table. It stays open beside the editor window.

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace kj65 {

class FindDialog : public QWidget {
    Q_OBJECT
public:
    // find: what Find does with the typed number (the editor window selects the row).
    explicit FindDialog(std::function<void(const QString&)> find, QWidget* parent = nullptr);

    // Shows the dialog centred on the window.
    void ShowCentredOn(const QWidget* window);
    void BtnFindClick();

    QLineEdit* Edit1 = nullptr;
    QPushButton* BtnTryOut = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(const QString&)> find_;
};

}  // namespace kj65
