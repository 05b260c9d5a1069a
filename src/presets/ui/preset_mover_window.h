#pragma once
// PresetMoverWindow (object name "TForm6"): the preset mover window, the module's presets and a
// preset file side by side, with drag and drop between them and onto the Edit, TryOut and Delete
// buttons.

#include "presets/mover_ports.h"
#include "presets/preset_mover.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QSettings;
class QStatusBar;
class QTimer;
class QToolButton;

namespace kj65 {

class Link;
class PresetGrid;
class UpdateServices;

// The file dialogs and the question box of the window.
class MoverDialogs : public MoverPrompter {
public:
    explicit MoverDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<QString> ChooseFile(const t_mover_file_choice& choice) override;
    bool Confirm(const QString& question) override;
    void ShowError(const QString& text) override;

private:
    QWidget* parent_;
};

class PresetMoverWindow : public QWidget, private MoverView {
    Q_OBJECT
public:
    // Shows a help text file with a caption (the readme viewer).
    using HelpViewer = std::function<void(const QString& path, const QString& caption)>;

    PresetMoverWindow(Link& link, UpdateServices& services, QSettings& settings, const QString& userFolder,
           const QString& editorFilesFolder, HelpViewer help = {}, QWidget* parent = nullptr);
    // Writes the window's settings.
    ~PresetMoverWindow() override;

    PresetMover& Mover() { return mover_; }
    // Shows both lists as the core holds them.
    void ShowLists() { ListsChanged(); }
    // The panel's "Send to": the module's edit page as an entry (destinations 0..3).
    void TakeSnapshotToList(int destination);

    PresetGrid* StringGrid1 = nullptr;
    PresetGrid* StringGrid2 = nullptr;
    QLineEdit* EditSearch1 = nullptr;
    QLineEdit* EditSearch2 = nullptr;
    QToolButton* BtnSearch1 = nullptr;
    QToolButton* BtnSearch2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LabelFileName = nullptr;
    QCheckBox* CheckBoxAutoLoad = nullptr;
    QPushButton* BtnDownloadPresets = nullptr;
    QLabel* Labe17 = nullptr;
    QLineEdit* EditLastPreset = nullptr;
    QPushButton* BtnUploadPresets = nullptr;
    QPushButton* BtnSnapshotToFile = nullptr;
    QPushButton* BtnLoadFileData = nullptr;
    QPushButton* BtnSaveFileData = nullptr;
    QPushButton* BtnHelpPage = nullptr;
    QPushButton* BtnEdit = nullptr;
    QPushButton* BtnTryOut = nullptr;
    QPushButton* BtnTrashcan = nullptr;
    QLabel* LED_busy = nullptr;
    QProgressBar* TransferProgress = nullptr;
    QPushButton* BtnSnapshot = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QListWidget* ListBoxDrag = nullptr;
    QLabel* BtnArrow = nullptr;
    QTimer* Timer1 = nullptr;

public slots:
    void Timer1Timer();

protected:
    bool event(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // MoverView
    void SetBusyLamp(bool on) override;
    void SetProgressMaximum(int maximum) override;
    void SetProgress(int position) override;
    void ListsChanged() override;

    void BuildControls();
    void LayOut();
    void FormCreate();
    void FormActivate();
    void FormDestroy();
    PresetGrid* Grid(int list) const;

    void StringGridMouseDown(PresetGrid* grid, QMouseEvent* event);
    bool StringGridMouseMove(PresetGrid* grid, QMouseEvent* event);
    bool StringGridMouseUp(PresetGrid* grid, QMouseEvent* event);
    void StringGridKeyUp(PresetGrid* grid, QKeyEvent* event);
    void StringGridDblClick(PresetGrid* grid);
    void StringGridCellEdited(PresetGrid* grid, int gridRow, int column);
    void BtnSearchClick(int list);
    void BtnLoadFileDataClick();
    void BtnSaveFileDataClick();
    void BtnHelpPageClick();
    void BtnTrashcanClick();
    void ShowFileName();

    // Drag and drop.
    void StartDrag(PresetGrid* grid, const QPoint& globalPos);
    void DragOver(const QPoint& globalPos);
    void DragDrop(const QPoint& globalPos);
    void EndDrag();
    QWidget* DropTargetAt(const QPoint& globalPos) const;

    Link& link_;
    UpdateServices& services_;
    QSettings& settings_;
    QString editorFiles_;
    HelpViewer help_;
    PresetMover mover_;
    MoverDialogs dialogs_{this};
    bool armed_ = false;      // a press in a name cell that may become a drag
    QPoint pressPos_;
    int dragSource_ = -1;     // the list a drag runs from, -1 when none runs
};

}  // namespace kj65
