#pragma once
// A host connected to a fresh in-process virtual module over the serial cable or MIDI, with the
// update core on top (services, upload engine, activation, script runner).

#include "link/ftdi_transport.h"
#include "link/link.h"
#include "link/midi_sysex_transport.h"
#include "sim/module_pipe.h"
#include "sim/serial_module.h"
#include "sim/sysex_inprocess.h"
#include "sim/virtual_module.h"
#include "update/activation.h"
#include "update/script_interpreter.h"
#include "update/update_services.h"
#include "update/upload_engine.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <string>

namespace kj65::test {

enum class t_rig_link { serial, midi };

inline std::string RigLinkName(t_rig_link link) { return link == t_rig_link::midi ? "Midi" : "Serial"; }

struct ModuleLinkRig {
    explicit ModuleLinkRig(t_rig_link kind) : overMidi(kind == t_rig_link::midi)
    {
        if (overMidi)
            link.SetTransports(nullptr, &midi);
        else
            link.SetTransports(&ftdi, nullptr);
        link.Choice().useFtdi = !overMidi;
        link.Connect(true);
        QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log << l; });
        QObject::connect(&services, &UpdateServices::messageAdded, [this](const QString& m) { messages << m; });
        // As the log window does: what the module sends on its own (the values a recall changed)
        // is picked up between exchanges.
        QObject::connect(&poll, &QTimer::timeout, &link, &Link::Poll);
        poll.start(10);
    }
    void SetFault(ModuleFault fault)
    {
        serial.SetFault(fault);
        pair.SysEx().SetFault(fault);
    }
    // The first 512 bytes of flash block n: what a block read hands out.
    QByteArray Record(int block) const
    {
        return module.Flash().mid(qsizetype(block) * VirtualModule::kFlashBlockSize, VirtualModule::kFlashReadSize);
    }
    bool Logged(const QString& text) const
    {
        for (const QString& l : log)
            if (l.contains(text))
                return true;
        return false;
    }

    bool overMidi;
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
    ScriptInterpreter scripts{link, services, engine, activation, dir.path() + QLatin1Char('/')};
    QStringList log;
    QStringList messages;
    QTimer poll;
};

}  // namespace kj65::test
