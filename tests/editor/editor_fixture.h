#pragma once
// What the editor tests share: the test description file, tables from lines, recording
// stand-ins for the windows, and a link over the in-process virtual module on either transport.

#include "editor/editor_transfers.h"
#include "module_stack.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kj65::test {

// A file of tests/editor/data.
QString EditorTestData(const QString& name);
// The description file of the tests, as the Windows tools write it (Windows-1252, CR LF).
inline const QString kTestDescription = QStringLiteral("editor_test_desc.kj6");

// A description table from lines of the file format.
DescriptionTable TableOf(const QStringList& lines);
// The test description file, loaded.
DescriptionTable TestTable();

QByteArray FileBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

class EditorRecordingView : public EditorView {
public:
    void ShowLabel(EditorLabel label, const QString& text) override { labels[label] = text; }
    void EnableGroupCommands(bool enabled) override { groupCommands = enabled; }
    void SelectRow(int row) override { selected.append(row); }
    void SetBusy(bool busy) override
    {
        busyChanges.append(busy);
        busyDepth += busy ? 1 : -1;
    }

    QMap<EditorLabel, QString> labels;
    bool groupCommands = false;
    QList<int> selected;
    QList<bool> busyChanges;
    int busyDepth = 0;  // 0 once every operation that made the view busy has ended
};

class RecordingPanel : public EditorPanel {
public:
    void SetPanelValue(ParamNumber n, int value) override { panelValues[n] = value; }
    void ShowPanelValue(ParamNumber n, int value) override { shown[n] = value; }
    void ReadPanelSnapshot() override { ++snapshots; }

    QMap<ParamNumber, int> panelValues;
    QMap<ParamNumber, int> shown;
    int snapshots = 0;
};

class EditorAnswers : public EditorPrompter {
public:
    std::optional<QString> ChooseFile(const t_file_choice& c) override
    {
        choices.append(c);
        return file;
    }
    bool Confirm(const QString& question) override
    {
        questions.append(question);
        return answer;
    }
    void Inform(const QString& text) override { informed.append(text); }

    std::optional<QString> file;
    bool answer = false;
    QList<t_file_choice> choices;
    QStringList questions;
    QStringList informed;
};

// A link over a fresh virtual module, connected, its board information read.
class ModuleRig : public ModuleStack {
public:
    explicit ModuleRig(t_rig_link kind);
    QStringList LogLines();

private:
    QStringList log_;
};

struct SerialRig : ModuleRig {
    SerialRig() : ModuleRig(t_rig_link::serial) {}
};

struct MidiRig : ModuleRig {
    MidiRig() : ModuleRig(t_rig_link::midi) {}
};

// The editor core over the test table, with recording windows and no link open.
class EditorCoreTest : public ::testing::Test {
protected:
    EditorCoreTest();
    QStringList Log();
    QString Path(const QString& name) const;

    QTemporaryDir dir;
    LinkContext ctx;
    Link link{ctx};
    EditorModel model;
    EditorRecordingView view;
    RecordingPanel panel;
    EditorAnswers prompter;
    EditorTransfers transfers{link, model};
    QStringList log;
};

// The stamp of INI files written by EditorCoreTest.
inline const QString kTestStamp = QStringLiteral("13.12.2026 04:39:21");

using RigKind = t_rig_link;
std::unique_ptr<ModuleRig> MakeRig(RigKind kind);

}  // namespace kj65::test
