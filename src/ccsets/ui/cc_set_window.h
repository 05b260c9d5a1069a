#pragma once
// CcSetWindow (object name "TForm7"): the CC set editor window "KJ6.5 Custom CC Set Editor".

#include "ccsets/cc_set_editor.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSettings;
class QTableView;
class QTimer;

namespace kj65 {

class CcSetBoxes;
class CcTableModel;
class Link;
class UpdateServices;

class CcSetWindow : public QMainWindow {
    Q_OBJECT
public:
    // functionFolder holds KJ65_CustomCCfunction.csv; the file dialogs start in userFolder;
    // showHelp opens the help page.
    CcSetWindow(Link& link, UpdateServices& services, QSettings& settings, const QString& functionFolder,
           const QString& userFolder, std::function<void()> showHelp = {}, QWidget* parent = nullptr);
    ~CcSetWindow() override;
    Q_DISABLE_COPY(CcSetWindow)

    CcSetEditor& Editor() { return editor_; }
    // Null restores the message boxes and file dialogs.
    void SetPrompter(CcSetPrompter* prompter);

    QTableView* StringGridCCassign = nullptr;
    QLabel* LabelMIDIreceived = nullptr;
    QLineEdit* EditCCname = nullptr;
    QLabel* LabelWarning = nullptr;
    QComboBox* ComboBoxChannel = nullptr;
    QComboBox* ComboBoxControl = nullptr;
    QComboBox* ComboBoxMode = nullptr;
    QPushButton* BtnClear = nullptr;
    QPushButton* BtnLearn = nullptr;
    QPushButton* BtnFindCC = nullptr;
    QPushButton* BtnTryOut = nullptr;
    QLabel* LED_busy = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QMenu* Actions1 = nullptr;
    QMenu* Goto1 = nullptr;
    QMenu* GetDatafromKJ65CCs1 = nullptr;  // retrieve, one entry per set
    QMenu* SendDataCCs1 = nullptr;         // store, one entry per set

    void PlaceCcEditors();
    void Timer1Timer();
    void Timer2Timer();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildControls();
    QComboBox* MakeEditorList(const char* name, const QStringList& items, const QString& hint);
    void RebuildGotoMenu();
    void ShowCurrentRow(int row);
    void SelectListEntry(QComboBox* list, int index);
    void ShowBusy(bool busy);
    void SaveWindowSettings();
    void StringGridCCassignSelectCell(int row);
    void Goto1Click(int row);

    Link& link_;
    UpdateServices& services_;
    QSettings& settings_;
    std::function<void()> showHelp_;
    CcSetEditor editor_;
    std::unique_ptr<CcSetBoxes> boxes_;
    CcTableModel* model_ = nullptr;
    QWidget* body_ = nullptr;
};

}  // namespace kj65
