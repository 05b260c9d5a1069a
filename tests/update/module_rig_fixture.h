#pragma once
// A host connected to a fresh in-process virtual module over one link, with the update core on
// top: services, upload engine and activation.

#include "link/ftdi_transport.h"
#include "link/midi_sysex_transport.h"
#include "sim/module_pipe.h"
#include "sim/sysex_inprocess.h"
#include "update_fakes_fixture.h"

#include <QFile>

namespace kj65::test {

// A host connected to a fresh virtual module over one link.
struct ModuleRig {
    explicit ModuleRig(bool overMidi) : midiLink(overMidi)
    {
        if (midiLink)
            link.SetTransports(nullptr, &midi);
        else
            link.SetTransports(&ftdi, nullptr);
        link.Choice().useFtdi = !midiLink;
        link.Connect(true);
        QObject::connect(&services, &UpdateServices::messageAdded, [this](const QString& m) { messages << m; });
    }
    QByteArray Flash(int block, int size) const
    {
        return module.Flash().mid(qsizetype(block) * VirtualModule::kFlashBlockSize, size);
    }
    void SetFault(ModuleFault fault)
    {
        serial.SetFault(fault);
        pair.SysEx().SetFault(fault);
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
    VirtualModule module;
    SerialModule serial{module};
    ModuleSerialSource source{serial};
    InProcessMidiModule pair{module};
    LinkContext ctx;
    FtdiTransport ftdi{ctx, {&source}};
    MidiSysExTransport midi{ctx, pair.Backend()};
    Link link{ctx};
    UpdateServices services{ctx.log};
    UploadEngine engine{link, services};
    QString dreamApp;
    Activation activation{link, services, dreamApp};
    QStringList messages;
};

}  // namespace kj65::test
