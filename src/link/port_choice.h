#pragma once
// The port selection the user made (or Connect pre-selected): FTDI rows, the two MIDI check
// lists and the FTDI switch. It lives for the whole run, so a later silent connect reuses it.

#include <QList>
#include <QString>
#include <QStringList>

namespace kj65 {

struct FtdiDeviceEntry {
    QString serialNumber;
    QString description;
    QString portName;  // the operating system's name for the device
};

struct PortChoice {
    QList<FtdiDeviceEntry> ftdiDevices;
    int ftdiSelectedRow = -1;
    bool useFtdi = false;  // "Use FTDI device instead of MIDI SysEx"

    QStringList inputs;
    QStringList outputs;
    QList<bool> inputChecked;
    QList<bool> outputChecked;

    void SetInputs(const QStringList& names);
    void SetOutputs(const QStringList& names);
    // Checks, in each list, the port nearest the end whose name contains marker; true when any.
    bool PreselectPorts(const QString& marker);
    void UncheckAll();
    // The checked port nearest the end of each list, -1 when none.
    int LastCheckedInput() const;
    int LastCheckedOutput() const;
};

}  // namespace kj65
