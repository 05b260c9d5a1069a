#pragma once
// A CC set editor connected to a fresh in-process virtual module over one link, with scripted
// answers to its questions.

#include "ccsets/cc_set_editor.h"
#include "module_stack.h"
#include "update/update_services.h"

#include <QStringList>

namespace kj65::test {

// Answers every question with answer and keeps what was asked.
class ScriptedCcPrompter : public CcSetPrompter {
public:
    bool AskYesNo(const QString& text) override
    {
        questions << text;
        return answer;
    }
    void ShowWarning(const QString& text) override { warnings << text; }
    void ShowError(const QString& text) override { errors << text; }
    std::optional<QString> ChooseFile(const t_cc_file_dialog& dialog) override
    {
        dialogs << dialog.title;
        return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
    }
    bool ConfirmReplace(const QString&) override { return answer; }

    bool answer = false;
    QString file;
    QStringList questions;
    QStringList warnings;
    QStringList errors;
    QStringList dialogs;
};

struct CcRig : ModuleStack {
    explicit CcRig(bool overMidi) : ModuleStack(overMidi ? t_rig_link::midi : t_rig_link::serial)
    {
        Connect();
        link.ReadBoardInfo();
        QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log << l; });
        editor.SetPrompter(&prompter);
        editor.LoadFunctionRows(QStringLiteral(KJ65_EDITOR_FILES));
    }
    // The row of function n.
    int Row(int n) const { return editor.Table().RowOfEntry(n - kCcFirstFunction); }
    // Types the channel and controller into function n's row and presses ENTER.
    void Assign(int n, int channel, int controller)
    {
        editor.SetCurrentRow(Row(n));
        editor.SetCell(cc_col::Channel, Row(n), QString::number(channel));
        editor.SetCell(cc_col::Controller, Row(n), QString::number(controller));
        editor.EnterPressed();
    }
    bool Logged(const QString& text) const
    {
        return std::any_of(log.begin(), log.end(), [&](const QString& l) { return l.contains(text); });
    }

    UpdateServices services{ctx.log};
    ScriptedCcPrompter prompter;
    CcSetEditor editor{link, services};
    QStringList log;
};

}  // namespace kj65::test
