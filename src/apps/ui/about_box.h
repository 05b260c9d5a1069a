#pragma once
// AboutBox (object name "TAboutBox"): the "About KJ6.5 Tools" box, shown beside the other windows
// without blocking them.

#include <QDialog>

class QLabel;
class QPushButton;

namespace kj65 {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // Sets LabelVersion to "Version <version>" and shows the box (not modal).
    void ShowVersion(const QString& version);

    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* LabelVersion = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
};

}  // namespace kj65
