#pragma once
// The editor's flows of the user's own: a value chosen in an editor or typed and sent with ENTER,
// the rows changed here and not yet stored or read back, connecting with the firmware check, and
// the lookups the window's navigation needs (jump keys, "Go to Entry...", find, filter, the
// save-destination hints). Group and table transfers and files are EditorTransfers' work; both
// keep the change marks in the shared EditorModel.

#include "editor/editor_transfers.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

namespace kj65 {

// The first firmware whose parameter table the editor reads.
inline constexpr double kFirstTableFirmware = 5.53;
inline const QString kFirmwareDeprecated = QStringLiteral(
    "WARNING: Firmware deprecated. Param table not loaded. Please select All/Auto Update resp. SD Card Update "
    "from Update/Finalize window or run KJ6.5 Updater application.");

// What a connect came to.
enum class t_connect_outcome { not_connected, no_board_info, firmware_deprecated, values_read };

class EditorFlows {
public:
    EditorFlows(Link& link, EditorModel& model, EditorTransfers& transfers);

    void SetView(EditorView* view) { view_ = view ? view : &noView_; }
    void SetPanel(EditorPanel* panel) { panel_ = panel ? panel : &noPanel_; }
    void SetPrompter(EditorPrompter* prompter) { prompter_ = prompter ? prompter : &noPrompter_; }

    // ---- Values from the editors ----------------------------------------------------------------
    // The value a row's parameter will end with: the one waiting to be sent, the one being sent,
    // or ShownValues. An editor position equal to it is not sent again.
    int IntendedValue(ParamNumber n) const;
    // Whether an editor's value for the row is new (the row has a parameter number 1..9999).
    bool IsNewValue(int row, int value) const;
    // Shows, stores and sends a value chosen for the row. force sends it even when it is shown
    // already (ENTER). A value chosen while a send of the same parameter waits for its answer is
    // sent once that returns; the latest value wins. False when nothing was sent.
    bool SetValueFromEditor(int row, int value, bool force = false);
    // ENTER on the row: column 0 must be a parameter number 1..9999 and column 2 an integer the
    // row takes (ValueProblem); otherwise nothing is sent, the log says why and the cell shows
    // the row's value again.
    bool SendTypedValue(int row);

    // ---- Rows changed here ----------------------------------------------------------------------
    // The row's value was set in the editor (or loaded from an INI file) and is neither stored
    // on the module nor read back from it since.
    bool IsChanged(int row) const;
    bool AnyChanged() const { return !model_.changed.isEmpty(); }

    // ---- Connect ---------------------------------------------------------------------------------
    // Connects (the port dialog unless silent), reads the board information through
    // refreshBoardInfo and, for firmware 5.53 and later, every value; older firmware gets the
    // warning and keeps the table as it is.
    t_connect_outcome Connect(bool silent, const std::function<bool()>& refreshBoardInfo);

private:
    void Log(const QString& line) { link_.LogLine(line); }

    Link& link_;
    EditorModel& model_;
    EditorTransfers& transfers_;
    EditorView noView_;
    EditorPanel noPanel_;
    EditorPrompter noPrompter_;
    EditorView* view_ = &noView_;
    EditorPanel* panel_ = &noPanel_;
    EditorPrompter* prompter_ = &noPrompter_;
    QSet<ParamNumber> sending_;         // a send of these waits for its answer
    QHash<ParamNumber, int> waiting_;   // the value to send once it returns
    QHash<ParamNumber, int> sendingValue_;
};

// ---- Lookups for the window -------------------------------------------------------------------

// The row's parameter number when it is one of 1..9999, else nothing.
std::optional<ParamNumber> EditableNumber(const DescriptionTable& table, int row);

// Whether a jump key is the whole text of column 3 of some row (the title row included).
bool HasJumpKey(const DescriptionTable& table, const QString& key);
// The first row from row 1 on whose column 3 is the key.
std::optional<int> JumpRow(const DescriptionTable& table, const QString& key);

// One entry of "Go to Entry...": a header row and its title.
struct t_goto_entry {
    QString title;
    int row = 0;
};
// In table order; of header rows following each other whose titles begin with the same 10
// characters only the lowest gets an entry.
QList<t_goto_entry> GotoEntries(const DescriptionTable& table);

// The last row from row 1 on whose column 0 is exactly the text; nothing when none is.
std::optional<int> FindParamRow(const DescriptionTable& table, const QString& text);

// Which rows the filter text leaves visible: rows whose number or description contains it (any
// case), and the header rows of sections with such a row. An empty filter shows every row.
QList<bool> FilterRows(const DescriptionTable& table, const QString& text);

// The look of a row's destination: where a value typed there goes.
enum class t_dest_look { plain, red, fuchsia, teal };
// presetMask: the value of 1498 in ParamMirror.
t_dest_look DestinationLook(t_savedest dest, quint8 presetMask);
// LabelBitMaskHelp's text; empty for headers and rows stored nowhere (the label is hidden).
QString SaveDestinationHint(t_savedest dest, quint8 presetMask);

// "Get Group Values  (1000..1001)" and its store twin.
QString GroupMenuCaption(const QString& command, ParamNumber first, ParamNumber last);

}  // namespace kj65
