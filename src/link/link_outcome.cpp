/*
 * Turns an outcome into the words a message shows. Describe adds the reason after a colon when one
 * is set: no_reply with why "timeout" gives "no reply: timeout".
 */
#include "link/link_outcome.h"

namespace kj65 {

QString OutcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::ok:
        return QStringLiteral("ok");
    case Outcome::refused:
        return QStringLiteral("not sent");
    case Outcome::no_reply:
        return QStringLiteral("no reply");
    case Outcome::module_error:
        return QStringLiteral("module error");
    case Outcome::link_closed:
        return QStringLiteral("link closed");
    }
    return {};
}

QString LinkResult::Describe() const
{
    if (why.isEmpty())
        return OutcomeText(outcome);
    return OutcomeText(outcome) + QStringLiteral(": ") + why;
}

}  // namespace kj65
