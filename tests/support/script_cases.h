#pragma once
// Files a script run must refuse before anything is sent, and the line it names: the hostile
// corpus and the script runner's own bad scripts (tests/update/data/scripts). Shared by the
// check's own test, kj65 run-script and the update window's script runs.

#include "hostile_corpus.h"

#include <QDir>
#include <QString>

#include <map>
#include <vector>

namespace kj65::test {

struct ScriptCase {
    QString name;
    QString path;
    int line;  // the first offending line; 0: the file as a whole; -1: the file passes
    QString why;  // a part of the reason, for the refused ones
};

inline std::vector<ScriptCase> ScriptCases()
{
    // clang-format off
    static const std::map<QString, std::pair<int, const char*>> kExpected = {
        {"empty", {0, "the file is empty"}},
        {"huge", {0, "more than a script holds"}},
        {"random-4k.bin", {1, "a control character"}},
        {"random-12k.bin", {1, "a control character"}},
        {"text.txt", {1, "not a command line of the module"}},
        {"nul-bytes.txt", {1, "a control character"}},
        {"control-chars.txt", {1, "a control character"}},
        {"utf8.txt", {1, "not a command line of the module"}},
        {"utf8-bom.txt", {1, "not a command line of the module"}},
        {"utf16le-bom.txt", {1, "not a command line of the module"}},
        {"utf16be-bom.txt", {1, "not a command line of the module"}},
        {"cr-only.txt", {-1, ""}},  // WEN=1, 1000=5, 1001=6, WEN=0 with CR line ends
        {"long-line.txt", {1, "not a command line of the module"}},
        {"unknown-keyword.ini", {3, "an unknown script command"}},
        {"escape-sequence.ini", {3, "a control character"}},
        {"number-out-of-range.ini", {3, "the parameter number is out of range (0..9999)"}},
        {"value-out-of-range.ini", {3, "the value is out of range"}},
        {"truncated.ini", {3, "the value is not a number"}},
        {"truncated-condition.ini", {2, "the condition's version is not a number"}},
        {"condition-without-operator.ini", {2, "a condition without =, > or <"}},
        {"fpga-without-version.ini", {1, "the FPGA update names no version"}},
        {"lower-case-command.ini", {2, "not a command line of the module"}},
        {"cr-only-voice.ini", {-1, ""}},
    };
    // clang-format on
    std::vector<HostileFile> files = HostileCorpus();
    const QDir own(QStringLiteral(KJ65_HOSTILE_DIR "/../../update/data/scripts"));
    for (const QString& name : own.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
        files.push_back({name, own.filePath(name)});
    std::vector<ScriptCase> cases;
    for (const HostileFile& f : files) {
        const auto it = kExpected.find(f.name);
        // A file added to either folder without its expectation fails the tests that use it.
        cases.push_back(it == kExpected.end() ? ScriptCase{f.name, f.path, -2, "(no expectation)"}
                                              : ScriptCase{f.name, f.path, it->second.first,
                                                           QString::fromLatin1(it->second.second)});
    }
    return cases;
}

}  // namespace kj65::test
