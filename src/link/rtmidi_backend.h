#pragma once
// MidiBackend over RtMidi: ALSA and JACK here, WinMM on Windows, CoreMIDI on macOS.
// KJ65_MIDI_API ("alsa", "jack", ...) picks the MIDI system; without it the compiled systems are
// tried in RtMidi's order (the platform default first) until one starts.

#include "link/midi_backend.h"

#include <rtmidi/RtMidi.h>

#include <map>
#include <memory>

namespace kj65 {

struct RtMidiApiChoice {
    RtMidi::Api api = RtMidi::UNSPECIFIED;  // UNSPECIFIED: no MIDI system could start
    QString report;                         // what was tried and why it failed
};

// Client names of the host's own ports; it must not contain "KJ6", or the host's own output
// would look like the module's port.
inline constexpr char kHostClientName[] = "kj65tools";

RtMidiApiChoice ChooseRtMidiApi(const std::string& clientName);

class RtMidiBackend : public MidiBackend {
public:
    explicit RtMidiBackend(const std::string& clientName = kHostClientName);
    ~RtMidiBackend() override;
    Q_DISABLE_COPY(RtMidiBackend)

    // The system in use, or empty with Problem() saying why none is.
    RtMidi::Api Api() const { return api_; }
    QString Problem() const { return problem_; }

    QString Name() const override;
    QStringList InputNames() override;
    QStringList OutputNames() override;
    bool OpenInput(int index, Receive receive) override;
    void CloseInput(int index) override;
    bool OpenOutput(int index) override;
    void CloseOutput(int index) override;
    bool Send(int index, const QByteArray& message) override;

private:
    struct Input;
    struct Output;

    bool Ready() const;
    QStringList JackPortNames(bool inputs) const;

    std::string clientName_;
    RtMidi::Api api_ = RtMidi::UNSPECIFIED;
    QString problem_;
    // Enumerate; never open a port. On JACK a client of our own that is never activated lists
    // instead: an RtMidi client joins the server's graph and is woken every period, which
    // costs an idle program more processor time than everything else it does.
    std::unique_ptr<RtMidiIn> listIn_;
    std::unique_ptr<RtMidiOut> listOut_;
    void* jackLister_ = nullptr;  // jack_client_t*
    std::map<int, std::unique_ptr<Input>> inputs_;
    std::map<int, std::unique_ptr<Output>> outputs_;
};

}  // namespace kj65
