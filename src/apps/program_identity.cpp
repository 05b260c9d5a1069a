/*
 * Builds the fixed identity record of each program and hands out references to it. Identity keeps
 * the three records as function-local statics, so each is built at most once, on first use, and
 * the returned reference stays valid for the rest of the program.
 */
#include "apps/program_identity.h"

namespace kj65 {

namespace {

ProgramIdentity Make(const char* name, const char* version, const char* summary,
                     std::initializer_list<const char*> windows)
{
    ProgramIdentity id;
    id.name = QString::fromLatin1(name);
    id.version = QString::fromLatin1(version);
    // The desktop id is a fixed reverse-DNS prefix followed by the program name.
    id.desktopId = QStringLiteral("com.veltrano.") + id.name;
    id.summary = QString::fromLatin1(summary);
    // Window names keep the order given here.
    for (const char* w : windows)
        id.windows.append(QString::fromLatin1(w));
    return id;
}

}  // namespace

const ProgramIdentity& Identity(ProgramKind kind)
{
    static const ProgramIdentity editor =
        Make("KJ65_Editor", "5.625", "Parameter editor for the KJ6.5 organ module.",
             {"TForm1", "TForm2", "TForm3", "TForm4", "TForm5", "TForm6", "TForm7", "TForm8", "TAboutBox",
              "Tdeviceselectbox"});
    static const ProgramIdentity panel =
        Make("KJ65_Panel", "5.622", "Tab/drawbar panel for the KJ6.5 organ module.",
             {"TForm4", "TForm2", "TForm3", "TForm5", "TForm6", "TAboutBox", "Tdeviceselectbox"});
    static const ProgramIdentity updater =
        Make("KJ65_Updater", "5.622", "Update and finalize tool for the KJ6.5 organ module.",
             {"TForm3", "TForm2", "TForm5", "TAboutBox", "Tdeviceselectbox"});
    // Editor breaks out to the shared return, which also catches any value outside the enum, so
    // every kind gets a record.
    switch (kind) {
    case ProgramKind::Panel:
        return panel;
    case ProgramKind::Updater:
        return updater;
    case ProgramKind::Editor:
        break;
    }
    return editor;
}

}  // namespace kj65
