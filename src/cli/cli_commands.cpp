/*
 * Holds the command-line tool's command table and the helpers its run functions share. Each
 * Command row gives a name, an argument text, a one-line summary, argument-count limits, an option
 * mask, two flags, a run function and, optionally, a details text. FindCommand looks a row up by
 * name, and UsageLine, CommandHelp and ToolHelp build their texts from the same rows. The run
 * functions check their arguments before Session::Connect, so a usage error never opens the link.
 * They return kOk, kLinkFailed or kUsage, which become the exit status 0, 1 or 2 as the options
 * help states.
 */
#include "cli/cli_commands.h"

#include "cli/cli_command_runs.h"

#include "link/board_info.h"
#include "link/sysex_codec.h"

#include <QSaveFile>

#include <functional>

namespace kj65::cli {

namespace {

// These are wait limits in milliseconds: 500 for each parameter query, and 1000 for each set or
// command line.
constexpr int kQueryTimeoutMs = 500;
constexpr int kCommandTimeoutMs = 1000;

// ---- argument checks ----------------------------------------------------------------------------

}  // namespace

bool ParseNumber(const QString& text, int& value)
{
    bool ok = false;
    // Parsing is base 10 only, so "0x10" fails. Empty text, or a number beyond int, also gives ok
    // == false, and Qt then stores 0 in value.
    value = text.toInt(&ok, 10);
    return ok;
}

int UsageError(Session& s, const QString& message)
{
    s.Err() << "kj65: " << message << '\n';
    // Returning kUsage, exit status 2, lets a run function end with a single return
    // UsageError(...).
    return kUsage;
}

// Connects, runs the given read, then writes the first length bytes of the link's data buffer.
// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed open, a
// short write or a failed commit leaves no partial output file.
int ReadToFile(Session& s, const std::function<LinkResult(Link&)>& read, int length)
{
    if (!s.Connect())
        return kLinkFailed;
    Link& link = s.GetLink();
    // The read is checked before the output file is opened, so a failed read leaves any existing
    // file as it was.
    if (const LinkResult r = read(link); !r) {
        s.Err() << "kj65: the read failed (" << r.Describe() << "); no file was written\n";
        return kLinkFailed;
    }
    QSaveFile file(s.Options().outputFile);
    // A write that returns fewer bytes than length counts as a failure, for example when the data
    // buffer holds less than asked.
    if (!file.open(QIODevice::WriteOnly) || file.write(link.Context().data.Read(0, length)) != length ||
        !file.commit()) {
        s.Err() << "kj65: cannot write " << s.Options().outputFile << ": " << file.errorString() << '\n';
        return kLinkFailed;
    }
    s.Err() << length << " bytes written to " << s.Options().outputFile << '\n';
    return kOk;
}

namespace {

// ---- the commands -------------------------------------------------------------------------------

int RunPorts(Session& s, const QStringList&)
{
    // Listing ports does not call Connect, so this command works with no module attached.
    const PortChoice ports = s.GetLink().ListPorts();
    s.Out() << "MIDI inputs:\n";
    for (const QString& name : ports.inputs)
        s.Out() << "  " << name << '\n';
    s.Out() << "MIDI outputs:\n";
    for (const QString& name : ports.outputs)
        s.Out() << "  " << name << '\n';
    s.Out() << "Serial (FTDI) devices:\n";
    const QList<FtdiDeviceEntry>& devices = ports.ftdiDevices;
    // Each FTDI device is numbered by its list position from 0, followed by its serial number,
    // description and port name, separated by tabs.
    for (int i = 0; i < devices.size(); ++i)
        s.Out() << "  Device " << i << '\t' << devices[i].serialNumber << '\t' << devices[i].description << '\t'
                << devices[i].portName << '\n';
    return kOk;
}

int RunInfo(Session& s, const QStringList&)
{
    if (!s.Connect())
        return kLinkFailed;
    Link& link = s.GetLink();
    // ReadBoardInfo fills link.BoardInfo, which is then printed field by field.
    if (!link.ReadBoardInfo()) {
        s.Err() << "kj65: the board information could not be read\n";
        return kLinkFailed;
    }
    const t_BoardInfo& b = link.BoardInfo;
    // Boolean fields print as the words true and false.
    auto yes = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    QStringList inits;
    // All SystemInits values go on one line, separated by spaces.
    for (qint32 v : b.SystemInits)
        inits << QString::number(v);
    // Fields print in this fixed order as "name: value" lines, followed by the summary lines from
    // BoardSummaryLines.
    const QList<QPair<const char*, QString>> fields{
        {"FPGAversion", QString::number(b.FPGAversion)},
        {"FPGAserial", QString::number(b.FPGAserial)},
        {"FirmwareVersion", QString::number(b.FirmwareVersion)},
        {"DSPversion", QString::number(b.DSPversion)},
        {"ScanVersion", QString::number(b.ScanVersion)},
        {"ScanType", QString::number(b.ScanType)},
        {"OrganType", QString::number(b.OrganType)},
        {"PresetStructure", QString::number(b.PresetStructure)},
        {"IsFinalized", yes(b.IsFinalized)},
        {"HasShadowMem", yes(b.HasShadowMem)},
        {"UserName", b.UserName},
        {"FirmwareVersionStr", b.FirmwareVersionStr},
        {"FPGAversionStr", b.FPGAversionStr},
        {"ScanVersionStr", b.ScanVersionStr},
        {"ScanNameStr", b.ScanNameStr},
        {"DSPversionStr", b.DSPversionStr},
        {"ScanFile", b.ScanFile},
        {"PresetName", b.PresetName},
        {"SystemInits", inits.join(QLatin1Char(' '))},
    };
    for (const auto& [name, value] : fields)
        s.Out() << name << ": " << value << '\n';
    for (const QString& line : BoardSummaryLines(b))
        s.Out() << line << '\n';
    return kOk;
}

// A number the link cannot carry is refused before connecting: over MIDI a parameter number
// travels as a 14-bit pair.
bool ParseParamNumber(const QString& text, int& n)
{
    // kMaxPairValue is the largest value a 14-bit pair holds, 16383, the upper bound the usage
    // messages name.
    return ParseNumber(text, n) && n >= 0 && n <= sysex::kMaxPairValue;
}

int RunGet(Session& s, const QStringList& args)
{
    // Every argument is checked before connecting, so a single bad number refuses the whole
    // command and nothing is queried.
    QList<int> numbers;
    for (const QString& a : args) {
        int n = 0;
        if (!ParseParamNumber(a, n))
            return UsageError(s, QStringLiteral("not a parameter number 0..16383: %1").arg(a));
        numbers << n;
    }
    if (!s.Connect())
        return kLinkFailed;
    int result = kOk;
    // A failed query does not stop the others. Each reply that arrived is printed even when its
    // query failed, and one failure makes the exit status kLinkFailed.
    for (int n : numbers) {
        const LinkResult r = s.GetLink().Query(n, kQueryTimeoutMs);
        if (!r.reply.isEmpty())
            s.Out() << n << '=' << r.reply << '\n';
        if (!r) {
            s.Err() << "kj65: " << n << "? failed: " << r.Describe() << '\n';
            result = kLinkFailed;
        }
    }
    return result;
}

int RunSet(Session& s, const QStringList& args)
{
    QList<QPair<int, int>> assignments;
    for (const QString& a : args) {
        // The argument splits at every '=', so "1=2=3" gives three parts and is refused. Only N is
        // range-checked, while V may be any int.
        const QStringList parts = a.split(QLatin1Char('='));
        int n = 0;
        int v = 0;
        if (parts.size() != 2 || !ParseParamNumber(parts[0], n) || !ParseNumber(parts[1], v))
            return UsageError(s, QStringLiteral("not an assignment N=V with N in 0..16383: %1").arg(a));
        assignments.append({n, v});
    }
    if (!s.Connect())
        return kLinkFailed;
    int result = kOk;
    // As with get, each assignment is sent in argument order and a failure does not stop the rest.
    // For example, "set 1=2 5=6" still sends 5=6 after 1=2 fails.
    for (const auto& [n, v] : assignments) {
        const LinkResult r = s.GetLink().Set(n, v, kCommandTimeoutMs);
        if (!r) {
            s.Err() << "kj65: " << n << '=' << v << " failed: " << r.Describe() << '\n';
            result = kLinkFailed;
        }
    }
    return result;
}

int RunSend(Session& s, const QStringList& args)
{
    // The arguments are joined with single spaces, so "send A B" sends the line "A B". IsFrameText
    // then refuses the line if it is not printable text or contains line ends.
    const QString line = args.join(QLatin1Char(' '));
    if (line.isEmpty() || !sysex::IsFrameText(line))
        return UsageError(s, QStringLiteral("a command line must be printable text without line ends"));
    if (!s.Connect())
        return kLinkFailed;
    const LinkResult r = s.GetLink().Command(line, kCommandTimeoutMs);
    // The reply is printed before the result is checked, so a module's error reply is still shown.
    s.Out() << r.reply << '\n';
    if (!r) {
        s.Err() << "kj65: " << line << " failed: " << r.Describe() << '\n';
        return kLinkFailed;
    }
    return kOk;
}

int RunReadBlock(Session& s, const QStringList& args)
{
    int block = 0;
    // Only blocks 0..1023 are accepted, and each is saved as its 512 bytes.
    if (!ParseNumber(args[0], block) || block < 0 || block > 1023)
        return UsageError(s, QStringLiteral("not a block number 0..1023: %1").arg(args[0]));
    return ReadToFile(s, [block](Link& l) { return l.Read(t_block_request::flash_block, block); }, 512);
}

int RunReadEeprom(Session& s, const QStringList&)
{
    return ReadToFile(s, [](Link& l) { return l.Read(t_block_request::eeprom); }, 4096);
}

int RunReadEditPage(Session& s, const QStringList&)
{
    return ReadToFile(s, [](Link& l) { return l.Read(t_block_request::edit_pages); }, 512);
}

// These details texts are string literals defined before kCommands, so its rows can point at them
// while the table is constant-initialized.
const char* const kUploadDetails =
    "KIND [K] FILE|DIR is one of:\n"
    "  firmware FILE [--activate]    eeprom FILE [--activate]\n"
    "  fpga FILE [--shadow|--no-shadow]  scan FILE [--shadow|--no-shadow]\n"
    "  waveset K FILE (K 0..7)       taper K FILE (K 1..4)\n"
    "  fir FILE                      presets FILE\n"
    "  ccset K FILE (K 0..10)\n"
    "  wavesets DIR (waveset0.bin .. waveset7.bin)\n"
    "  taperings DIR (taper1.dat .. taper4.dat)\n"
    "  standard-ccsets DIR (ccset0.dat .. ccset8.dat)\n"
    "The board information is read first. The FPGA image and the scan driver go through the\n"
    "shadow data flash where the module has it, as the update window's \"Use Shadow DF\" does;\n"
    "--shadow refuses a module without it, --no-shadow writes directly. A file larger than its\n"
    "place in the flash is refused before anything is sent.\n"
    "Prints the checksum of what was sent (of the last file for a folder). Ctrl-C stops the\n"
    "transfer between blocks and says which blocks hold the new file.\n";

const char* const kRunScriptDetails =
    "An update script or an INI value file, run as the update window's full update runs it: the\n"
    "board information is read and kept first, every file the script will send is checked and the\n"
    "time estimated before anything is sent, and an update script ends with its summary. A step\n"
    "that failed fails the run (exit status 1, \"ERROR: Update failed!\").\n"
    "Questions are answered by --answer KEY=yes|no (load-presets: load the new preset file;\n"
    "init-presets: initialize the preset memory after a changed preset structure), else by --yes\n"
    "or --no; an unanswered question stops the script with exit status 1. Every answer used is\n"
    "listed.\n";

const char* const kBackupVoicesDetails =
    "The voice script restores the voices with kj65 restore-voices FILE. Every manual is left on\n"
    "voice 0.\n";

const char* const kRestoreVoicesDetails =
    "Only a voice backup is run: each voice's select line, its drawbar values and its store line.\n"
    "Any other line (an update command, another parameter) refuses the file, naming the line, with\n"
    "nothing sent.\n";

const char* const kRestorePresetsDetails =
    "The file must be whole 4096-byte blocks, each a preset record and the filler a backup writes;\n"
    "anything else is refused with nothing sent. The presets are listed first (row and name); as\n"
    "block 0 is preset 0, the start-up preset, nothing is written without --yes.\n";

const char* const kPresetsApplyDetails =
    "Entries 1.. of the file, as the preset mover's \"Apply to KJ6.5\" stores them: each sent as the\n"
    "temporary preset, then stored as the preset of its row; preset 0 is never written. One line per\n"
    "entry says whether it was stored, failed or skipped, a last line the totals.\n";

// NOLINTNEXTLINE(cppcoreguidelines-interfaces-global-init): the help texts above are string literals, constant-initialized before this table
const Command kCommands[] = {
    {"ports", "", "list MIDI inputs, MIDI outputs and serial (FTDI) devices", 0, 0, 0, false, false, RunPorts},
    {"info", "", "read the board information and print its summary", 0, 0, 0, false, false, RunInfo},
    {"get", "N [N ...]", "print the value of each parameter as N=reply", 1, -1, 0, false, false, RunGet},
    {"set", "N=V [N=V ...]", "set parameters", 1, -1, 0, false, false, RunSet},
    {"send", "LINE", "send a command line and print the reply", 1, -1, 0, false, false, RunSend},
    {"read-block", "N -o FILE", "save data-flash block N (512 bytes)", 1, 1, kOptOutput, true, false, RunReadBlock},
    {"read-eeprom", "-o FILE", "save the EEPROM image (4096 bytes)", 0, 0, kOptOutput, true, false, RunReadEeprom},
    {"read-edit-page", "-o FILE", "save the edit page (512 bytes)", 0, 0, kOptOutput, true, false, RunReadEditPage},
    {"read-cc-set", "N -o FILE [--force]", "save CC set N, 0..10 (3072 bytes, or a CSV table for FILE.csv)", 1, 1,
     kOptOutput | kOptRows | kOptForce, true, false, RunReadCcSet, kReadCcSetDetails},
    {"checksum", "FILE", "print the checksum an upload of FILE sends (no module needed)", 1, 1, 0, false, true,
     RunChecksum},
    {"upload", "KIND [K] FILE|DIR", "upload an update file into the module's data flash", 2, 3,
     kOptActivate | kOptShadow, false, false, RunUpload, kUploadDetails},
    {"run-script", "FILE [--updates DIR] [--shadow|--no-shadow] [--yes|--no] [--answer KEY=yes|no]",
     "run an update script or INI value file", 1, 1, kOptUpdates | kOptShadow | kOptAnswer | kOptTool, false, false,
     RunRunScript, kRunScriptDetails},
    {"finalize", "", "write the owner name back and set the finalized flag", 0, 0, 0, false, false, RunFinalize},
    {"reboot", "", "restart the module (RST=1) and read the board information", 0, 0, 0, false, false, RunReboot},
    {"dsp-update", "[--tool PATH]", "put the module into DFU mode and run the DSP maker's update tool", 0, 0,
     kOptTool, false, false, RunDspUpdate},
    {"save-ini", "-o FILE [--table DESC.kj6] [--group N]", "read the table's values and save an INI value file", 0,
     0, kOptOutput | kOptTable | kOptGroup, true, false, RunSaveIni},
    {"table-check", "DESC.kj6", "list a description table's sections and problems (no module needed)", 1, 1, 0,
     false, true, RunTableCheck},
    {"cc-convert", "IN -o OUT [--rows FILE.csv] [--force]", "convert a CC set between CSV and DAT (no module needed)",
     1, 1, kOptOutput | kOptRows | kOptForce, true, true, RunCcConvert, kCcConvertDetails},
    {"cc-send", "FILE --store N [--force] | --try-out", "send a CC set (CSV or DAT) and store it or try it out", 1, 1,
     kOptRows | kOptCcSend | kOptForce, false, false, RunCcSend, kCcSendDetails},
    {"backup-voices", "-o FILE", "save the 48 drawbar voices as a voice script", 0, 0, kOptOutput, true, false,
     RunBackupVoices, kBackupVoicesDetails},
    {"backup-presets", "[--last N] -o FILE", "save presets 0..N as a preset block file", 0, 0, kOptOutput | kOptLast,
     true, false, RunBackupPresets},
    {"restore-voices", "FILE", "run a voice script made by backup-voices", 1, 1, 0, false, false, RunRestoreVoices,
     kRestoreVoicesDetails},
    {"restore-presets", "FILE [--yes]", "upload a preset block file (at most 128 presets) into presets 0..", 1, 1,
     kOptAnswer, false, false, RunRestorePresets, kRestorePresetsDetails},
    {"presets-list", "FILE", "list the entries of a preset block file (no module needed)", 1, 1, 0, false, true,
     RunPresetsList},
    {"presets-apply", "FILE", "store every entry of a preset block file as the preset of its row", 1, 1, 0, false,
     false, RunPresetsApply, kPresetsApplyDetails},
};

}  // namespace

// The whole table as a span, in the same order ToolHelp lists it.
std::span<const Command> Commands() { return kCommands; }

const Command* FindCommand(const QString& name)
{
    // A linear search in table order with an exact, case-sensitive match. An unknown name gives
    // null.
    for (const Command& c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

QString UsageLine(const Command& c)
{
    QString line = QStringLiteral("usage: kj65 [options] ") + QLatin1String(c.name);
    // An empty arguments string adds nothing, so a command such as info gets "usage: kj65
    // [options] info" with no trailing space.
    if (*c.arguments)
        line += QLatin1Char(' ') + QLatin1String(c.arguments);
    return line;
}

namespace {
// These general options end every command's help and the tool help alike.
const char* const kOptionsHelp =
    "options:\n"
    "  --serial DEVICE    FTDI serial number or serial device path\n"
    "  --midi NAME        the MIDI ports whose names contain NAME\n"
    "  --virtual-module   the built-in virtual module\n"
    "  --debug            trace every exchange on standard error\n"
    "  --log FILE         append the link log to FILE\n"
    "  -h, --help         this help; after a command: that command's help\n"
    "  --version          print the version\n"
    "Without --serial or --midi the first serial device is used, else the MIDI ports whose\n"
    "names contain \"KJ6\".\n"
    "Exit status: 0 success, 1 the link or the module failed, 2 usage error.\n";
}

QString CommandHelp(const Command& c)
{
    // The help text is built in this order: the usage line, the summary, the details if there are
    // any, the command's own options if its mask is nonzero, and then the general options.
    QString text = UsageLine(c) + QStringLiteral("\n\n") + QLatin1String(c.summary) + QStringLiteral("\n\n");
    if (*c.details)
        text += QLatin1String(c.details) + QLatin1Char('\n');
    if (c.options)
        text += QStringLiteral("options of %1:\n").arg(QLatin1String(c.name)) + CommandOptionsHelp(c.options) +
                QLatin1Char('\n');
    return text + QLatin1String(kOptionsHelp);
}

QString ToolHelp()
{
    QString text = QStringLiteral("usage: kj65 [options] COMMAND [ARGUMENTS]\n\n"
                                  "Talks to a KJ6.5 organ module over USB-MIDI or an FTDI serial cable.\n\n"
                                  "commands:\n");
    // A command call is padded to 26 columns so that every summary starts at the same column.
    constexpr int kWidth = 26;
    for (const Command& c : kCommands) {
        QString call = QLatin1String(c.name);
        if (*c.arguments)
            call += QLatin1Char(' ') + QLatin1String(c.arguments);
        // A long call gets its summary on a line of its own.
        if (call.size() > kWidth)
            call += QLatin1Char('\n') + QString(kWidth + 2, QLatin1Char(' '));
        // arg(call, -kWidth) left-aligns the call in 26 columns, which puts a short call's summary
        // at column 2 + 26 + 1 = 29. A long call ends in a newline plus 28 spaces, and the single
        // space before the summary brings it to column 29 as well.
        text += QStringLiteral("  %1 %2\n").arg(call, -kWidth).arg(QLatin1String(c.summary));
    }
    // help is not a row of the table, so its line is added here in the same format.
    text += QStringLiteral("  %1 %2\n").arg(QStringLiteral("help [COMMAND]"), -kWidth).arg(QStringLiteral("this help, or a command's"));
    return text + QLatin1Char('\n') + QLatin1String(kOptionsHelp);
}

}  // namespace kj65::cli
