// The CC set commands: reading a set from the module (as the module's 3072 bytes or as a CSV
// table), converting between CSV and DAT, and sending a set to store or try out, each through
// the CC set editor's core as the window does it.

#include "apps/folder_record.h"
#include "ccsets/cc_set_editor.h"
#include "cli/cli_command_runs.h"
#include "update/update_services.h"

#include <QDir>
#include <QFileInfo>

namespace kj65::cli {

// This details text, like the two below, is appended by the command help after the usage line and
// summary.
const char* const kReadCcSetDetails =
    "FILE.csv gets the set as a CC table (the function rows from --rows, else the shipped\n"
    "KJ65_CustomCCfunction.csv); any other name gets the module's 3072 bytes. A set the table\n"
    "cannot show whole is written as a table only with --force.\n";

const char* const kCcConvertDetails =
    "By the extensions: IN.csv to OUT.dat, or IN.dat to OUT.csv. A DAT file names no functions:\n"
    "the CSV table takes its rows from --rows, else from the shipped KJ65_CustomCCfunction.csv.\n"
    "A DAT file is exactly 3072 bytes. When rows would be dropped or changed (a value outside\n"
    "its field, a function listed twice, bytes a table cannot show) nothing is written and the\n"
    "exit status is 1, unless --force.\n";

const char* const kCcSendDetails =
    "FILE is a CSV table or a DAT image (by its extension). The set goes into the module's\n"
    "temporary CC array, then --store N stores it as CC set N (9 and 10 are the custom sets; the\n"
    "fixed sets 0..8 only with --force) and --try-out puts it in use until another set is chosen.\n"
    "A DAT file is sent as its 3072 bytes. A CSV table with rows that would be dropped or changed\n"
    "is sent only with --force.\n";

namespace {

// The editor's questions: a fixed set is overwritten only with --force.
class ForcePrompter : public CcSetPrompter {
public:
    explicit ForcePrompter(bool force) : force_(force) {}
    // Every yes/no question the editor asks gets the same answer, whatever it says: yes only when
    // --force was given.
    bool AskYesNo(const QString&) override { return force_; }

private:
    bool force_;
};

QString RowsFile(const Session& s)
{
    // Without --rows, the function rows come from KJ65_CustomCCfunction.csv in the program's
    // editor_files folder.
    return s.Options().rowsFile.isEmpty() ? QDir(ProgramFolders().editor_files).filePath(QString::fromLatin1(kCcFunctionFile))
                                          : s.Options().rowsFile;
}

// A CSV table, or a DAT image shown in the function rows, into the editor; its failures and
// the rows it drops or changes reach standard error through the log.
bool LoadInto(Session& s, CcSetEditor& editor, const QString& path)
{
    if (CcFileKind(path) == t_cc_file_kind::csv)
        return editor.LoadCsvFile(path);
    // A DAT image carries only bytes, so the rows file is loaded first to give the image rows to
    // show in. The && stops after a failed rows load, leaving the DAT file unread.
    return editor.LoadCsvFile(RowsFile(s)) && editor.LoadDatFile(path);
}

// A set whose rows would be dropped or changed goes on only with --force; the rows are in the
// log lines above.
bool MayGoOn(Session& s, const QStringList& problems, const QString& what, const char* notDone)
{
    // Passes when nothing would be dropped or changed, or when --force was given. Otherwise it
    // prints the count, for example "(1 warning above)" or "(3 warnings above)", and the caller
    // stops.
    if (problems.isEmpty() || s.Options().force)
        return true;
    s.Err() << "kj65: " << what << ": rows would be dropped or changed (" << problems.size()
            << (problems.size() == 1 ? " warning" : " warnings") << " above); " << notDone << " (--force goes on)\n";
    return false;
}

}  // namespace

int RunReadCcSet(Session& s, const QStringList& args)
{
    int set = 0;
    // ParseNumber accepts any decimal int, so the range 0..kCcSetCount-1 is checked here, before
    // anything is loaded or connected.
    if (!ParseNumber(args[0], set) || set < 0 || set >= kCcSetCount)
        return UsageError(s, QStringLiteral("not a CC set number 0..10: %1").arg(args[0]));
    const QString out = s.Options().outputFile;
    // Any output name that is not .csv, whether .dat or anything else, gets the raw 3072-byte
    // image read straight from the link, without the editor.
    if (CcFileKind(out) != t_cc_file_kind::csv)
        return ReadToFile(s, [set](Link& l) { return l.ReadCcSet(set); }, CcSetImage::kSize);

    UpdateServices services(s.GetLink().Context().log);
    CcSetEditor editor(s.GetLink(), services);
    // The rows file is loaded before connecting, so a missing or bad rows file fails without
    // opening the link.
    if (!editor.LoadCsvFile(RowsFile(s)) || !s.Connect())
        return kLinkFailed;
    if (!editor.RetrieveSet(set)) {
        s.Err() << "kj65: no file was written\n";
        return kLinkFailed;
    }
    // After a retrieve, LoadProblems lists the rows the table cannot show whole. Without --force
    // the table file is not written.
    if (!MayGoOn(s, editor.LoadProblems(), QStringLiteral("CC set %1").arg(set), "no file was written"))
        return kLinkFailed;
    if (!editor.SaveCsvFile(out))
        return kLinkFailed;
    s.Err() << "CC set " << set << " \"" << editor.Table().setName << "\" written to " << out << '\n';
    return kOk;
}

int RunCcConvert(Session& s, const QStringList& args)
{
    const QString& in = args[0];
    const QString out = s.Options().outputFile;
    const t_cc_file_kind from = CcFileKind(in);
    const t_cc_file_kind to = CcFileKind(out);
    // from == to refuses csv-to-csv and dat-to-dat. "other" on either side refuses any name that
    // is neither .csv nor .dat.
    if (from == t_cc_file_kind::other || to == t_cc_file_kind::other || from == to)
        return UsageError(s, QStringLiteral("cc-convert turns a .csv into a .dat file or a .dat into a .csv file"));
    UpdateServices services(s.GetLink().Context().log);
    CcSetEditor editor(s.GetLink(), services);
    if (!LoadInto(s, editor, in))
        return kLinkFailed;
    if (!MayGoOn(s, editor.LoadProblems(), in, "no file was written"))
        return kLinkFailed;
    // The target's extension picks the save: .dat writes the image, .csv writes the table.
    if (!(to == t_cc_file_kind::dat ? editor.SaveDatFile(out) : editor.SaveCsvFile(out)))
        return kLinkFailed;
    s.Err() << in << " converted to " << out << '\n';
    return kOk;
}

int RunCcSend(Session& s, const QStringList& args)
{
    const GlobalOptions& o = s.Options();
    int set = -1;
    // Exactly one of --store and --try-out must be given. Both given, or neither, makes the two
    // sides equal and is a usage error.
    if (o.storeSet.isEmpty() == !o.tryOut)
        return UsageError(s, QStringLiteral("cc-send needs either --store N or --try-out"));
    if (!o.tryOut) {
        if (!ParseNumber(o.storeSet, set) || set < 0 || set >= kCcSetCount)
            return UsageError(s, QStringLiteral("not a CC set number 0..10: %1").arg(o.storeSet));
        // Sets below kFixedCcSets are the fixed sets. Storing into one is refused before any file
        // is read, unless --force is given.
        if (set < kFixedCcSets && !o.force)
            return UsageError(s, QStringLiteral("CC set %1 is a fixed set: overwrite it only with --force").arg(set));
    }
    const QString& file = args[0];
    const t_cc_file_kind kind = CcFileKind(file);
    if (kind == t_cc_file_kind::other)
        return UsageError(s, QStringLiteral("not a .csv or .dat file: %1").arg(file));
    UpdateServices services(s.GetLink().Context().log);
    CcSetEditor editor(s.GetLink(), services);
    ForcePrompter prompter(o.force);
    // The prompter is installed before loading and sending, so any question the editor asks during
    // them is answered from --force instead of by a dialog.
    editor.SetPrompter(&prompter);
    if (!LoadInto(s, editor, file))
        return kLinkFailed;
    // A DAT file goes as its bytes: what a table would change of it is only said.
    const CcSetImage image = editor.Image();
    // asIs points at the local copy only for DAT input. A null value selects the table path in the
    // calls below.
    const CcSetImage* asIs = kind == t_cc_file_kind::dat ? &image : nullptr;
    if (asIs && !editor.LoadProblems().isEmpty())
        s.Err() << "kj65: " << file << " is sent as its " << CcSetImage::kSize
                << " bytes; converted to a CSV table it would change as said above\n";
    // Only a CSV table is held back by MayGoOn, while a DAT's problems were only reported above.
    // Connecting comes after every check, so a refused file never opens the link.
    if ((!asIs && !MayGoOn(s, editor.LoadProblems(), file, "nothing was sent")) || !s.Connect())
        return kLinkFailed;
    // There are four cases: a DAT file is tried out or stored as its exact bytes, and a CSV table
    // is tried out or stored from the editor's table.
    const bool ok = asIs ? (o.tryOut ? editor.TryOutImage(*asIs) : editor.StoreImage(set, *asIs))
                         : (o.tryOut ? editor.TryOut() : editor.StoreSet(set));
    if (!ok) {
        s.Err() << "kj65: " << (o.tryOut ? QStringLiteral("trying out the CC set") : QStringLiteral("storing CC set %1").arg(set))
                << " failed\n";
        return kLinkFailed;
    }
    // The set name comes from the loaded table, so the message names the set that was sent, not
    // the file.
    s.Err() << (o.tryOut ? QStringLiteral("CC set \"%1\" in use (not stored)").arg(editor.Table().setName)
                         : QStringLiteral("CC set \"%1\" stored as set %2").arg(editor.Table().setName).arg(set))
            << '\n';
    return kOk;
}

}  // namespace kj65::cli
