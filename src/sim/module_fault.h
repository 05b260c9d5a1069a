#pragma once
// Faults the virtual module can be told to show for a whole run, so that every failure path of
// the host can be driven on purpose.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kj65 {

enum class ModuleFault {
    none,
    silence,     // reads everything, answers nothing
    err,         // every command line is answered with an "ERR" reply
    nak,         // value frames and data blocks are refused with NAK
    bad_sum,     // every frame and block the module sends carries a wrong sum
    drop,        // every 50th byte of the frames and blocks the module sends is lost
    garbage,     // a stray byte is put in after every 50th byte of those frames and blocks
    stall,       // a block the module sends stops half way
    disconnect,  // the module disappears half way through a block it sends
    chatty,      // the module keeps sending on its own, unasked, every kChatterEveryMs
    unplug,      // the device vanishes at the first block read or value exchange; Replug brings it back
    late,        // the first block read after the fault is set is answered after a delay
    silent_after_connect,  // answers what a connect and a board information read say, then nothing
    refuse_activation,     // "8500=<sum>" and "8501=<sum>" are answered with ERR; nothing is activated
    no_store_answer,       // a block is written to flash but the write is not answered ("WFB=", write-block frame)
};

// The drop and garbage faults strike every this many bytes the module sends.
inline constexpr int kFaultEvery = 50;

// The chatty fault: the module sends something on its own this often.
inline constexpr int kChatterEveryMs = 5;

// True for a command line a host says while it connects and reads the board information: the
// sync (an empty line), "9995=<v>", and queries of 3, 242, 254, 1496..1511, 8204, 8500, 8501,
// 8529, 9800, 9940, 9941 and 9990. The silent-after-connect fault answers only these.
bool IsConnectLine(const QByteArray& line);

// True for "8500=<v>" and "8501=<v>", the firmware and EEPROM activations.
bool IsActivationLine(const QByteArray& line);

// Bytes the module sends, after the drop and garbage faults: every kFaultEvery-th byte (counted
// across calls in counter) is lost, or followed by stray. Other faults pass the bytes unchanged.
QByteArray ApplyByteFault(ModuleFault fault, const QByteArray& bytes, int& counter, char stray);

// The name used on the command line ("bad-sum"), and back.
QString FaultName(ModuleFault fault);
std::optional<ModuleFault> FaultFromName(const QString& name);
QStringList FaultNames();
// One line per fault, "name: what it does", for a program's help.
QString FaultHelp();

}  // namespace kj65
