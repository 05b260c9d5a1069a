#pragma once
// PortDialog (object name "Tdeviceselectbox"): the "Select USB Device" dialog, where the user
// picks a pair of MIDI ports or one FTDI device. It shows a PortChoice and writes the user's picks
// back into it.

#include "link/link_prompter.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace kj65 {

class PortDialog : public QDialog, public LinkPrompter {
    Q_OBJECT
public:
    explicit PortDialog(QWidget* parent = nullptr);

    // Fills the dialog from choice, shows it modally and, on OK, writes the picks back.
    bool ChoosePorts(PortChoice& choice) override;
    void ShowError(const QString& text) override;

    // Puts choice into the controls / reads the controls into choice.
    void Fill(const PortChoice& choice);
    void ReadBack(PortChoice& choice) const;

    QLabel* Label22 = nullptr;
    QListWidget* lbxInputDevices = nullptr;
    QLabel* Label26 = nullptr;
    QListWidget* lbxOutputDevices = nullptr;
    QCheckBox* CheckBoxUseFTDI = nullptr;
    QLabel* Label1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void CheckBoxUseFTDIClick();
};

}  // namespace kj65
