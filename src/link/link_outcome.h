#pragma once
// What one exchange with the module came to. Every exchange of the command layer and of both
// transports ends in exactly one outcome, and the reply is only ever the text this exchange got
// back: nothing left from an earlier exchange can make a later one look successful.

#include <QString>

namespace kj65 {

enum class Outcome {
    ok,            // the module answered and accepted
    refused,       // not sent: the request cannot travel on this link (why says which part)
    no_reply,      // sent, and nothing answered it within the time-out
    module_error,  // the module answered with an error: "ERR", NAK, status error bits, bad sum
    link_closed,   // no link is open, or the device failed or disappeared
};

// The words a message uses for an outcome ("no reply").
QString OutcomeText(Outcome outcome);

struct LinkResult {
    Outcome outcome = Outcome::ok;
    QString reply;  // the reply text of this exchange; empty when none came
    QString why;    // for the failures: what happened, as a user reads it

    bool Ok() const { return outcome == Outcome::ok; }
    explicit operator bool() const { return Ok(); }

    static LinkResult Success(const QString& reply = {}) { return {Outcome::ok, reply, {}}; }
    static LinkResult Failure(Outcome outcome, const QString& why, const QString& reply = {})
    {
        return {outcome, reply, why};
    }
    // "no reply", or "module error: <why>" and the like: one line for a message.
    QString Describe() const;
};

// Whether a transport's device can be talked to.
enum class t_port_state {
    closed,  // never opened, or closed on purpose
    open,
    failed,  // the device failed or disappeared while open; reported once, then like closed
};

}  // namespace kj65
