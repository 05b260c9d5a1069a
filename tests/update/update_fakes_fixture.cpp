#include "update_fakes_fixture.h"

#include <QFile>

namespace kj65::test {

QByteArray Pattern(qint64 size, int seed)
{
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
    return bytes;
}

UpdateRig::UpdateRig()
{
    ftdi.open = false;
    midi.open = false;
    link.SetTransports(&ftdi, &midi);
    services.SetProgress(&progress);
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
