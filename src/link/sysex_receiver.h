#pragma once
// What the host does with the messages the module sends: SysEx frames become reply texts,
// stored values and data blocks; short messages are only traced. Runs on the MIDI input thread.
//
// Each request starts an exchange that names the frames answering it. Only such a frame answers
// the exchange (and raises the response flag); a data frame is decoded into the data buffer only
// when it answers the block request waiting now. Values (06, 0A) are stored whenever they come.

#include "link/link_context.h"
#include "link/sysex_codec.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <initializer_list>

namespace kj65 {

class ResponseFlag;

// The frames that answer one request.
struct t_expected_answer {
    quint64 commands = 0;  // bit c set: frame command c answers
    // A group request (09) is answered by its first value block and complete once its values
    // have all come (or a status frame came).
    ParamNumber groupStart = 0;
    int groupCount = 0;

    static t_expected_answer Of(std::initializer_list<sysex::Command> answers);
    bool Includes(quint8 command) const { return command < 64 && (commands >> command & 1u); }
};

// How far the current exchange got.
struct t_exchange_state {
    bool exists = false;    // a request was sent since the transport opened
    bool answered = false;  // a frame answered it: the wait ends
    bool complete = false;  // nothing more is owed for it
    int statusErrors = 0;   // error bits of the status frame that answered it
    QString text;           // the text frame that answered it
    int blockBytes = -1;    // bytes of the data frame that answered it, -1 while none came
};

class SysExReceiver {
public:
    SysExReceiver(LinkContext& ctx, ResponseFlag& response) : ctx_(ctx), response_(response) {}

    // One piece of SysEx (at most one receive buffer).
    void OnSysExData(const QByteArray& stream);
    // A short message from the input port named portName.
    void OnMidiData(const QString& portName, quint8 status, quint8 data1, quint8 data2);

    // User-interface thread: forgets the exchange before and starts a new one.
    void BeginExchange(const t_expected_answer& expected);
    // The current exchange was given up: frames answering it still complete it but are dropped
    // as late (a late data frame never reaches the data buffer).
    void GiveUpExchange();
    // Forgets the exchange: nothing answers until the next one begins.
    void EndExchanges();
    t_exchange_state Exchange() const;

private:
    // Whether frame command answers the current exchange; logs the drop when it does not.
    bool Answers(quint8 command);
    void Answered(bool complete);
    void HandleStatus(const QByteArray& frame);
    void HandleParamText(const QByteArray& frame);
    void HandleValueEvent(const QByteArray& frame);
    void HandleValueBlock(const QByteArray& frame);
    void HandleDataBlock(const QByteArray& frame);
    void Store(ParamNumber param, int value);

    LinkContext& ctx_;
    ResponseFlag& response_;
    mutable QMutex lock_;  // the exchange; held while a frame is handled (microseconds)
    t_expected_answer expected_;
    t_exchange_state state_;
    bool givenUp_ = false;
    int groupValues_ = 0;  // values of the group request seen so far
};

}  // namespace kj65
