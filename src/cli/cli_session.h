#pragma once
// One run of kj65: the link, the port choice made from the options (no dialog), and where the
// log goes.

#include "apps/link_assembly.h"
#include "cli/cli_options.h"
#include "link/link_prompter.h"

#include <QFile>
#include <QTextStream>

namespace kj65::cli {

enum ExitCode { kOk = 0, kLinkFailed = 1, kUsage = 2 };

// Picks the ports the options name, as the user would in the port dialog.
class PortPicker : public LinkPrompter {
public:
    PortPicker(const GlobalOptions& options, QTextStream& err) : options_(options), err_(err) {}
    bool ChoosePorts(PortChoice& choice) override;
    void ShowError(const QString& text) override;
    // Whether it found no ports to choose (and said so).
    bool FoundNothing() const { return foundNothing_; }

private:
    bool PickPorts(PortChoice& choice);
    bool PickSerial(PortChoice& choice);
    bool PickMidi(PortChoice& choice, const QString& name);

    const GlobalOptions& options_;
    QTextStream& err_;
    bool foundNothing_ = false;
};

class Session {
public:
    // offline: the command works on files; no MIDI system client is opened.
    Session(const GlobalOptions& options, QTextStream& out, QTextStream& err, bool offline = false);
    ~Session();
    Q_DISABLE_COPY(Session)

    // Connects without a dialog; false (with a message) when no module answered.
    bool Connect();

    Link& GetLink() { return assembly_.GetLink(); }
    LinkAssembly& Assembly() { return assembly_; }
    const GlobalOptions& Options() const { return options_; }
    QTextStream& Out() { return out_; }
    QTextStream& Err() { return err_; }

    // Whether standard error is a terminal (a progress line is then redrawn in place).
    bool ErrIsTerminal() const { return errIsTerminal_; }
    void SetErrIsTerminal(bool terminal) { errIsTerminal_ = terminal; }
    // A message line of the update core on standard error. Its copy in the log ("# ..." or
    // "### ... ###") is then not repeated there.
    void ShowMessage(const QString& line);

private:
    void WriteLog(const QStringList& lines);

    const GlobalOptions& options_;
    QTextStream& out_;
    QTextStream& err_;
    LinkAssembly assembly_;
    PortPicker picker_;
    QFile logFile_;
    QTextStream log_;
    bool errIsTerminal_ = false;
    QString lastMessage_;
};

}  // namespace kj65::cli
