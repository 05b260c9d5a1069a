#pragma once
// The CC set editor's flows over one CC table and its image: editing rows with the channel,
// controller and mode lists or by typing, learning the last control change the module received,
// the duplicate and sustain checks, the four files, and moving the set to and from the module
// (retrieve any of the eleven sets, try out, store). The window shows it and calls it; kj65 and
// the tests drive it directly. Nothing talks to the module while the busy flag is set.

#include "ccsets/cc_image.h"
#include "ccsets/cc_set_prompter.h"
#include "ccsets/cc_table.h"
#include "link/link_types.h"

#include <QObject>
#include <QPair>

#include <optional>

namespace kj65 {

class Link;
class UpdateServices;
class UpdateServices;

// The last control change the module reported.
struct t_learned_cc {
    int channel = 0;  // 0..15
    int controller = 0;
    int value = 0;
};

// What one poll of the module's last MIDI message showed.
struct t_midi_seen {
    QString label;  // "MIDI received: $B0 07 64 (CC #7 Channel 1)"
    bool controlChange = false;
};

inline constexpr int kCcSetCount = 11;
inline constexpr int kFixedCcSets = 9;  // 0..8; 9 and 10 are the custom sets

class CcSetEditor : public QObject {
    Q_OBJECT
public:
    // Timer2 ticks (250 ms) from an edit to the duplicate and sustain checks.
    static constexpr int kCheckDelayTicks = 5;
    static constexpr ParamNumber kLastMidiMessage = 9000;
    static constexpr ParamNumber kEditorActive = 1375;
    // Functions from this row's number on are not tested for duplicates.
    static constexpr char kDuplicateCheckEnd[] = "1680";

    CcSetEditor(Link& link, UpdateServices& services, QObject* parent = nullptr);

    void SetPrompter(CcSetPrompter* prompter) { prompter_ = prompter ? prompter : &noPrompter_; }
    // Where the file dialogs start.
    void SetUserFolder(const QString& folder) { userFolder_ = folder; }

    // The function rows from KJ65_CustomCCfunction.csv in folder; without the file the table
    // lists the function numbers alone and the log says why. True when the file was read.
    bool LoadFunctionRows(const QString& folder);

    const CcTable& Table() const { return table_; }
    const CcSetImage& Image() const { return image_; }
    int CurrentRow() const { return currentRow_; }
    // Clamped to the rows below the title row.
    void SetCurrentRow(int row);
    void SetSetName(const QString& name) { table_.setName = name; }
    // Text typed into a cell; the ENTER rules run on EnterPressed.
    void SetCell(int col, int row, const QString& text);
    // "Go to Entry...": the header rows' titles and rows, in table order.
    QList<QPair<QString, int>> GotoEntries() const;

    // ---- Editing the current row -------------------------------------------------------------
    void ChooseChannel(int index);
    void ChooseController(int index);
    void ChooseMode(int index);
    // ENTER in the grid: a channel outside 0..3 and a controller outside 0..127 become 0; the
    // row is sent and the checks are due.
    void EnterPressed();
    void ClearRow();
    void ClearTable();
    // Copies the learned channel and controller into the current row and sends it.
    void Learn();
    // Selects the first row holding the learned CC; without one a warning says so.
    std::optional<int> FindLearned();
    // The current row's line to the module's temporary CC array; false when nothing went out.
    bool SendCcRow();

    // Asks about every other row with the current row's channel and controller.
    void CheckDuplicates();
    // Whether some assigned row uses controller 64 or 66; also kept for WarningVisible.
    bool CheckCcWarning();
    bool WarningVisible() const { return warning_; }
    // One tick of the check countdown; the checks run when it reaches 0.
    void TickChecks();
    int Countdown() const { return countdown_; }

    // ---- The module --------------------------------------------------------------------------
    // Connected and not busy.
    bool CanTalk() const;
    // "Actions" and "Try Out": connected, firmware 5.53 or higher, not busy.
    bool ActionsEnabled() const;
    // Asks the module for the last MIDI message it received; nothing when it could not.
    std::optional<t_midi_seen> PollMidiMonitor();
    const std::optional<t_learned_cc>& Learned() const { return learned_; }
    // "1375=255" when the window becomes active, "1375=0" when it closes.
    void WindowActivated();
    void WindowClosed();

    // The table into the module's temporary CC array; with asIs, that image's bytes instead (a
    // DAT file goes as it is, with nothing the table cannot show lost on the way).
    bool UploadCcImage(const CcSetImage* asIs = nullptr);
    // Upload, then "4920=1": the set is in use until another is chosen, not stored.
    bool TryOut() { return TryOutWith(nullptr); }
    // Upload, then "<4900 + n>=1"; a fixed set (0..8) only after the user said yes.
    bool StoreSet(int n) { return StoreWith(n, nullptr); }
    // The same with an image's own bytes in place of the table (a DAT file as it is).
    bool TryOutImage(const CcSetImage& image) { return TryOutWith(&image); }
    bool StoreImage(int n, const CcSetImage& image) { return StoreWith(n, &image); }
    // Set n from the module into the table; a failed read leaves the table as it was.
    bool RetrieveSet(int n);

    // ---- Files -------------------------------------------------------------------------------
    // With the file dialog.
    bool OpenCsv();
    bool SaveCsv();
    bool OpenDat();
    bool SaveDat();
    // With a path.
    bool LoadCsvFile(const QString& path);
    bool SaveCsvFile(const QString& path);
    bool LoadDatFile(const QString& path);
    bool SaveDatFile(const QString& path);
    // What the last set taken in (a file opened, a set retrieved) held that cannot be taken as
    // it stands: rows dropped or changed, functions listed twice, bytes the table cannot show.
    // Logged; a file's also shown as one warning.
    const QStringList& LoadProblems() const { return loadProblems_; }

signals:
    // Rows were replaced (a CSV load): the grid and "Go to Entry..." are rebuilt.
    void tableReplaced();
    // Cells of any rows changed.
    void cellsChanged();
    void currentRowChanged(int row);
    void warningChanged(bool visible);
    void learnedChanged(bool learned);

private:
    void Log(const QString& line);
    CcLog Logger();
    void EditDone();  // an edit that starts the check countdown
    void SetWarning(bool visible);
    // Image into the table (after a retrieve or a DAT load).
    void ShowImage();
    std::optional<QString> Choose(bool save, const QString& title, t_cc_file_kind kind);
    bool MayReplace(const QString& path);
    // The log line and the error box of a file that failed; false.
    bool FileFailed(const QString& path, const QString& what, const QString& why);
    void ReportFileProblems(const QString& path, const QStringList& problems);
    bool TryOutWith(const CcSetImage* asIs);
    bool StoreWith(int n, const CcSetImage* asIs);

    Link& link_;
    UpdateServices& services_;
    CcSetPrompter noPrompter_;
    CcSetPrompter* prompter_ = &noPrompter_;
    QString userFolder_;
    CcTable table_;
    CcSetImage image_;
    int currentRow_ = 1;
    int countdown_ = -1;
    bool warning_ = false;
    std::optional<t_learned_cc> learned_;
    QStringList loadProblems_;
};

// The entries of the set submenus ("Set #9 (Custom 1)") and their hints.
struct t_cc_set_entry {
    const char* caption;
    const char* retrieveHint;
    const char* storeHint;
};
const t_cc_set_entry& CcSetEntry(int n);

}  // namespace kj65
