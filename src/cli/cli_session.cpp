/*
 * Holds one command run: the link assembly, a port picker installed as the link's prompter in
 * place of the port dialog, and the routing of log lines. The picker chooses ports in a fixed
 * order: the --serial device, then MIDI ports matching --midi, then the first listed FTDI device,
 * then a MIDI input and output whose names contain "KJ6". Its FoundNothing flag lets Connect avoid
 * a second message after the picker has already said what it searched. Log lines go to the --log
 * file when it opened, and to standard error when they are faults or --debug is on.
 */
#include "cli/cli_session.h"

#include <QFileInfo>

namespace kj65::cli {

namespace {
const QString kModuleMarker = QStringLiteral("KJ6");
}

// ---- PortPicker -------------------------------------------------------------------------------

bool PortPicker::ChoosePorts(PortChoice& choice)
{
    // Set on every call, so the flag reflects only the latest choice that Connect made.
    foundNothing_ = !PickPorts(choice);
    return !foundNothing_;
}

bool PortPicker::PickPorts(PortChoice& choice)
{
    if (!options_.serialDevice.isEmpty())
        return PickSerial(choice);
    if (!options_.midiName.isEmpty()) {
        if (PickMidi(choice, options_.midiName))
            return true;
        err_ << "kj65: no MIDI input and output port whose name contains \"" << options_.midiName << "\"\n";
        return false;
    }
    // With neither --serial nor --midi given, the first FTDI device is taken before any MIDI port
    // is tried.
    if (!choice.ftdiDevices.isEmpty()) {
        choice.useFtdi = true;
        choice.ftdiSelectedRow = 0;
        return true;
    }
    if (PickMidi(choice, kModuleMarker))
        return true;
    err_ << "kj65: no module found: no serial (FTDI) device is listed and no MIDI port name contains \"KJ6\"\n";
    return false;
}

bool PortPicker::PickSerial(PortChoice& choice)
{
    const QString wanted = options_.serialDevice;
    // canonicalFilePath is empty for a path that does not exist; the match then rests only on the
    // serial number or the exact port name. A link to a device path matches the device it resolves
    // to.
    const QString wantedPath = QFileInfo(wanted).canonicalFilePath();
    for (int i = 0; i < choice.ftdiDevices.size(); ++i) {
        const FtdiDeviceEntry& d = choice.ftdiDevices[i];
        const bool pathMatches = !wantedPath.isEmpty() && QFileInfo(d.portName).canonicalFilePath() == wantedPath;
        if (d.serialNumber == wanted || d.portName == wanted || pathMatches) {
            choice.useFtdi = true;
            choice.ftdiSelectedRow = i;
            return true;
        }
    }
    err_ << "kj65: no serial device \"" << wanted << "\" found\n";
    return false;
}

bool PortPicker::PickMidi(PortChoice& choice, const QString& name)
{
    choice.useFtdi = false;
    choice.UncheckAll();
    choice.PreselectPorts(name);
    // A port pair is needed: a matching input without a matching output, or the reverse, counts as
    // not found.
    return choice.LastCheckedInput() >= 0 && choice.LastCheckedOutput() >= 0;
}

void PortPicker::ShowError(const QString& text) { err_ << "kj65: " << text << '\n'; }

// ---- Session ----------------------------------------------------------------------------------

Session::Session(const GlobalOptions& options, QTextStream& out, QTextStream& err, bool offline)
    : options_(options),
      out_(out),
      err_(err),
      assembly_(options.virtualModule && !offline, options.serialDevice.isEmpty() && !offline),
      picker_(options, err)
{
    Link& link = assembly_.GetLink();
    link.SetPrompter(&picker_);
    link.State().DebugMessages = options.debug;
    if (!options.logFile.isEmpty()) {
        logFile_.setFileName(options.logFile);
        if (logFile_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            log_.setDevice(&logFile_);
        else
            err_ << "kj65: cannot write the log file " << options.logFile << ": " << logFile_.errorString() << '\n';
    }
    QObject::connect(&link.Context().log, &LinkLog::linesAppended, [this](const QStringList& l) { WriteLog(l); });
}

Session::~Session()
{
    assembly_.GetLink().CloseAll();
    // Flushing after CloseAll also writes out any lines logged while the ports close.
    log_.flush();
}

void Session::ShowMessage(const QString& line)
{
    err_ << line << '\n';
    err_.flush();
    // Remembered so that WriteLog drops the log's "# " or "### ... ###" copy of this same line.
    lastMessage_ = line;
}

void Session::WriteLog(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (log_.device())
            log_ << line << '\n';
        // Every line still reaches the log file before this check; only the standard error copy is
        // skipped.
        if (!lastMessage_.isNull() && (line == QStringLiteral("# ") + lastMessage_ ||
                                       line == QStringLiteral("### ") + lastMessage_ + QStringLiteral(" ###")))
            continue;  // shown as a message already
        // Faults always reach standard error; with --debug the whole log does.
        if (options_.debug || line.startsWith(QLatin1String("###")))
            err_ << line << '\n';
    }
    err_.flush();
}

bool Session::Connect()
{
    Link& link = assembly_.GetLink();
    link.Connect(false);  // the picker stands in for the dialog
    if (link.IsConnected())
        return true;
    if (!picker_.FoundNothing())  // else the picker has said what it searched
        err_ << "kj65: the module did not answer\n";
    return false;
}

}  // namespace kj65::cli
