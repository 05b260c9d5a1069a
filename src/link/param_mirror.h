#pragma once
// Last known value of every module parameter, written by the transports (also from the MIDI
// input thread) and by the windows, read by the windows' timers.

#include "link/link_types.h"

#include <QObject>

#include <array>
#include <atomic>
#include <functional>

namespace kj65 {

// Called on the user-interface thread for every value that arrives outside a text reply.
using ValueReceivedHook = std::function<void(ParamNumber param, int value)>;
// Asked for each value a block send takes; without it the value comes from ParamMirror.
using ValueSourceHook = std::function<int(ParamNumber param)>;

class ParamMirror : public QObject {
    Q_OBJECT
public:
    explicit ParamMirror(QObject* parent = nullptr);

    // ParamMirror: one byte per parameter 0..9999; numbers outside read 0 and are not stored.
    quint8 Get(ParamNumber param) const;
    void Set(ParamNumber param, quint8 value);
    // ParamMirrorInt: full-width values of the edit page 1000..1511.
    qint32 GetInt(ParamNumber param) const;
    void SetInt(ParamNumber param, qint32 value);

    // A value the module sent: the byte always, the full width too when the transport carries it,
    // then the hook on the user-interface thread. Returns false for a number outside 0..9999.
    bool StoreReceived(ParamNumber param, int value, bool fullWidth);

    // Owner's (user-interface) thread only.
    void SetValueReceivedHook(ValueReceivedHook hook);
    void SetValueSourceHook(ValueSourceHook hook);
    // The value SendValues takes for param.
    int SourceValue(ParamNumber param) const;

    void Clear();

private:
    void CallHook(ParamNumber param, int value);

    std::array<std::atomic<quint8>, param::Count> bytes_{};
    std::array<std::atomic<qint32>, param::EditPageLast + 1> ints_{};
    ValueReceivedHook receivedHook_;
    ValueSourceHook sourceHook_;
};

}  // namespace kj65
