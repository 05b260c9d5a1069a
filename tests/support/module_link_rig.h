#pragma once
// A host connected to a fresh in-process virtual module over the serial cable or MIDI, with the
// update core on top (services, upload engine, activation, script runner).

#include "module_stack.h"
#include "update/activation.h"
#include "update/script_interpreter.h"
#include "update/update_services.h"
#include "update/upload_engine.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

namespace kj65::test {

struct ModuleLinkRig : ModuleStack {
    explicit ModuleLinkRig(t_rig_link kind) : ModuleStack(kind)
    {
        Connect();
        QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log << l; });
        QObject::connect(&services, &UpdateServices::messageAdded, [this](const QString& m) { messages << m; });
        // As the log window does: what the module sends on its own (the values a recall changed)
        // is picked up between exchanges.
        QObject::connect(&poll, &QTimer::timeout, &link, &Link::Poll);
        poll.start(10);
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

    QTemporaryDir dir;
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
