/*
 * Builds the rig for the update tests. The constructor hands both fake transports to the link,
 * wires the prompter, board view and progress recorder into the services, and collects log lines
 * and messages into lists. BoardReplies gives both fakes their answers to the board read. File and
 * Script write pattern or CRLF content into the temporary folder. ConnectFtdi and ConnectMidi set
 * the link choice, then connect.
 */
#include "update_fakes_fixture.h"

#include <QFile>

namespace kj65::test {

// Byte i is (i*131 + seed*17 + (i>>8)) & 0xFF. For seed 1, byte 0 is 17 and byte 1 is 148, so
// different seeds give different files of equal size.
QByteArray Pattern(qint64 size, int seed)
{
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
    return bytes;
}

QMap<QString, QString> BoardReplies()
{
    // Every field of the board information answered: a field left out fails the board read.
    QMap<QString, QString> replies{
        {"254?", "5.62 KJ6.5 Firmware"}, {"9990?", "[OWNER: Jane Organist]"}, {"3?", "180150001"},
        {"242?", "4711"}, {"8500?", "83"}, {"8501?", "7"}, {"1510?", "3"}, {"9940?", "1"},
        {"8204?", "772"}, {"9941?", "1"}, {"1511?", "165"}, {"9800?", "[Full Organ]"}, {"8529?", "1"},
    };
    // Adds 14 more queries, 1496? through 1509?, each answered "0".
    for (int n = 1496; n < 1510; ++n)
        replies.insert(QStringLiteral("%1?").arg(n), QStringLiteral("0"));
    return replies;
}

UpdateRig::UpdateRig()
{
    // Zero restart times, so activation does not wait.
    activation.times = {0, 0, 0, 0, 0};
    services.SetPrompter(&prompter);
    services.SetBoardView(&board);
    ftdi.replies = BoardReplies();
    midi.replies = BoardReplies();
    // Any query not in the reply map gets "OK".
    ftdi.unlisted = QStringLiteral("OK");
    midi.unlisted = QStringLiteral("OK");
    link.SetTransports(&ftdi, &midi);
    services.SetProgress(&progress);
    // Log() processes pending events before it returns this list.
    QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log += l; });
    QObject::connect(&services, &UpdateServices::messageAdded, [this](const QString& m) { messages << m; });
}

QString UpdateRig::File(const QString& name, qint64 size, int seed)
{
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(Pattern(size, seed));
    return f.fileName();
}

}  // namespace kj65::test

namespace kj65::test {

bool UpdateRig::ConnectFtdi()
{
    // The choice is set before Connect so the link picks this transport. The result is true only
    // if the link connected as the expected kind.
    link.Choice().useFtdi = true;
    link.Connect(true);
    return link.IsConnected() && link.Kind() == LinkKind::FtdiSerial;
}

bool UpdateRig::ConnectMidi()
{
    link.Choice().useFtdi = false;
    link.Connect(true);
    return link.IsConnected() && link.Kind() == LinkKind::MidiSysEx;
}

QString UpdateRig::Script(const QString& name, const QStringList& lines)
{
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write((lines.join("\r\n") + "\r\n").toLatin1());
    return f.fileName();
}

}  // namespace kj65::test
