#pragma once
// A host connected to a fresh in-process virtual module over one link, with the update core on
// top: services, upload engine and activation.

#include "module_stack.h"
#include "update_fakes_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace kj65::test {

// A host connected to a fresh virtual module over one link.
struct ModuleRig : ModuleStack {
    explicit ModuleRig(bool overMidi) : ModuleStack(overMidi ? t_rig_link::midi : t_rig_link::serial), midiLink(overMidi)
    {
        Connect();
        QObject::connect(&services, &UpdateServices::messageAdded, [this](const QString& m) { messages << m; });
    }
    QByteArray Flash(int block, int size) const
    {
        return module.Flash().mid(qsizetype(block) * VirtualModule::kFlashBlockSize, size);
    }
    QString File(const QString& name, qint64 size, int seed = 3)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(Pattern(size, seed));
        return f.fileName();
    }

    bool midiLink;
    QTemporaryDir dir;
    UpdateServices services{ctx.log};
    UploadEngine engine{link, services};
    QString dreamApp;
    Activation activation{link, services, dreamApp};
    QStringList messages;
};

}  // namespace kj65::test
