#pragma once
// A short script of changes a player makes on the organ, for demonstrations: each line waits
// a number of milliseconds, then sets one value ("250 1000=127"). Lines starting with "#" and
// empty lines are skipped.

#include "link/link_types.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace kj65 {

struct t_organ_change {
    int delayMs = 0;
    ParamNumber param = 0;
    int value = 0;
};

// The changes of a script text, or nothing with error set to the first bad line.
std::optional<QList<t_organ_change>> ParseOrganScript(const QString& text, QString* error);
// A built-in demonstration: drawbars pulled, percussion and vibrato switched, a gating mode set,
// then everything as it was, ready to play again.
QList<t_organ_change> DemoOrganScript();

// Plays a script on the event loop, calling apply for each change when its time has come.
class OrganScriptPlayer : public QObject {
    Q_OBJECT
public:
    using Apply = std::function<void(ParamNumber param, int value)>;
    OrganScriptPlayer(QList<t_organ_change> changes, Apply apply, QObject* parent = nullptr);
    void Start();

signals:
    void finished();

private:
    void Next();

    QList<t_organ_change> changes_;
    Apply apply_;
    int next_ = 0;
    QTimer timer_;
};

}  // namespace kj65
