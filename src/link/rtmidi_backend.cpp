#include "link/rtmidi_backend.h"

#include <QFileInfo>
#include <QtGlobal>

#include <mutex>
#include <vector>

#ifdef KJ65_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#ifdef KJ65_HAVE_JACK
#include <jack/jack.h>
#endif

namespace kj65 {

namespace {

constexpr char kApiVariable[] = "KJ65_MIDI_API";
constexpr char kAlsaSequencerDevice[] = "/dev/snd/seq";
// RtMidiIn::setBufferSize: WinMM hands each filled SysEx buffer to the callback on its own, so
// with RtMidi's default (four of 1024 bytes) the 4.7 KB EEPROM frame would come in five pieces;
// 8 KB holds it whole. ALSA, JACK and CoreMIDI ignore the setting and hand over whole messages.
constexpr unsigned int kInputBufferSize = 8192;
constexpr unsigned int kInputBufferCount = 4;

// Errors of the MIDI system are not shown to the user; a probe only wants to know there was one.
void NoteError(RtMidiError::Type, const std::string& text, void* userData)
{
    if (userData)
        *static_cast<std::string*>(userData) = text;
}

void Silence(RtMidiError::Type, const std::string&, void*) {}

#ifdef KJ65_HAVE_ALSA
void AlsaQuiet(const char*, int, const char*, int, const char*, ...) {}  // NOLINT(cert-dcl50-cpp): the signature ALSA asks of an error handler
#endif
#ifdef KJ65_HAVE_JACK
void JackQuiet(const char*) {}
#endif

// ALSA and JACK print their own messages on standard error ("ALSA lib ...", "Cannot connect to
// server socket") while a system is tried that does not run; the failure reaches us through
// RtMidi all the same, so their text only buries the program's own output.
void QuietSystemLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef KJ65_HAVE_ALSA
        snd_lib_error_set_handler(&AlsaQuiet);
#endif
#ifdef KJ65_HAVE_JACK
        jack_set_error_function(&JackQuiet);
        jack_set_info_function(&JackQuiet);
#endif
    });
}

// Whether api starts: objects can be made and ports listed without an error or warning.
bool ApiStarts(RtMidi::Api api, const std::string& clientName, std::string& why)
{
    try {
        RtMidiIn in(api, clientName);
        in.setErrorCallback(&NoteError, &why);
        in.getPortCount();
        RtMidiOut out(api, clientName);
        out.setErrorCallback(&NoteError, &why);
        out.getPortCount();
    } catch (const RtMidiError& e) {
        why = e.getMessage();
    }
    return why.empty();
}

QStringList PortNames(RtMidi* probe, unsigned int count)
{
    QStringList names;
    for (unsigned int i = 0; i < count; ++i)
        names << QString::fromStdString(probe->getPortName(i));
    return names;
}

// RtMidi prints on standard error, before any error callback can be set, when the ALSA sequencer
// or the JACK server is missing; both are looked for here first.
bool SystemPresent(RtMidi::Api api, const std::string& clientName, std::string& why)
{
    if (api == RtMidi::LINUX_ALSA && !QFileInfo::exists(QLatin1String(kAlsaSequencerDevice))) {
        why = std::string("no sequencer device ") + kAlsaSequencerDevice;
        return false;
    }
#ifdef KJ65_HAVE_JACK
    if (api == RtMidi::UNIX_JACK) {
        jack_client_t* client = jack_client_open(clientName.c_str(), JackNoStartServer, nullptr);
        if (!client) {
            why = "JACK server not running";
            return false;
        }
        jack_client_close(client);
    }
#else
    Q_UNUSED(clientName);
#endif
    return true;
}

}  // namespace

RtMidiApiChoice ChooseRtMidiApi(const std::string& clientName)
{
    QuietSystemLibraries();
    RtMidiApiChoice choice;
    std::vector<RtMidi::Api> candidates;
    const QByteArray wanted = qgetenv(kApiVariable);
    if (!wanted.isEmpty()) {
        const RtMidi::Api api = RtMidi::getCompiledApiByName(wanted.toStdString());
        if (api == RtMidi::UNSPECIFIED)
            choice.report = QStringLiteral("%1=%2 names no MIDI system of this build").arg(kApiVariable, wanted);
        else
            candidates.push_back(api);
    } else {
        RtMidi::getCompiledApi(candidates);
    }
    for (RtMidi::Api api : candidates) {
        if (api == RtMidi::RTMIDI_DUMMY)
            continue;
        std::string why;
        if (SystemPresent(api, clientName, why) && ApiStarts(api, clientName, why)) {
            choice.api = api;
            return choice;
        }
        if (!choice.report.isEmpty())
            choice.report += QStringLiteral("; ");
        choice.report += QString::fromStdString(RtMidi::getApiDisplayName(api) + ": " + why);
    }
    return choice;
}

// One opened input port: its RtMidi object and the receiver its callback calls. The callback runs
// on RtMidi's thread (JACK's process thread, which must never wait): it only hands the bytes on.
struct RtMidiBackend::Input {
    Receive receive;
    std::unique_ptr<RtMidiIn> port;

    static void Callback(double, std::vector<unsigned char>* message, void* userData)
    {
        if (message && !message->empty())
            static_cast<Input*>(userData)->receive(message->data(), message->size());
    }
};

// One opened output port; errors RtMidi reports while sending land in error.
struct RtMidiBackend::Output {
    std::string error;
    std::unique_ptr<RtMidiOut> port;
};

RtMidiBackend::RtMidiBackend(const std::string& clientName) : clientName_(clientName)
{
    const RtMidiApiChoice choice = ChooseRtMidiApi(clientName_);
    api_ = choice.api;
    if (api_ == RtMidi::UNSPECIFIED) {
        problem_ = QStringLiteral("No MIDI system could start (") + choice.report + QLatin1Char(')');
        return;
    }
#ifdef KJ65_HAVE_JACK
    if (api_ == RtMidi::UNIX_JACK) {
        jackLister_ = jack_client_open(clientName_.c_str(), JackNoStartServer, nullptr);
        if (jackLister_)
            return;
    }
#endif
    listIn_ = std::make_unique<RtMidiIn>(api_, clientName_);
    listIn_->setErrorCallback(&Silence);
    listOut_ = std::make_unique<RtMidiOut>(api_, clientName_);
    listOut_->setErrorCallback(&Silence);
}

RtMidiBackend::~RtMidiBackend()
{
    // Inputs first: destroying an RtMidiIn waits for its callback thread.
    inputs_.clear();
    outputs_.clear();
#ifdef KJ65_HAVE_JACK
    if (jackLister_)
        jack_client_close(static_cast<jack_client_t*>(jackLister_));
#endif
}

// The MIDI ports of one direction as RtMidi's JACK side numbers them: its inputs are the
// server's MIDI output ports and the other way round, in the order the server lists them.
QStringList RtMidiBackend::JackPortNames(bool inputs) const
{
    QStringList names;
#ifdef KJ65_HAVE_JACK
    const char** ports = jack_get_ports(static_cast<jack_client_t*>(jackLister_), nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        inputs ? JackPortIsOutput : JackPortIsInput);
    for (int i = 0; ports && ports[i]; ++i)
        names << QString::fromStdString(ports[i]);
    if (ports)
        jack_free(ports);
#else
    Q_UNUSED(inputs);
#endif
    return names;
}

bool RtMidiBackend::Ready() const { return listIn_ || jackLister_; }

QString RtMidiBackend::Name() const
{
    return api_ == RtMidi::UNSPECIFIED ? QStringLiteral("none") : QString::fromStdString(RtMidi::getApiDisplayName(api_));
}

QStringList RtMidiBackend::InputNames()
{
    if (jackLister_)
        return JackPortNames(true);
    return listIn_ ? PortNames(listIn_.get(), listIn_->getPortCount()) : QStringList{};
}

QStringList RtMidiBackend::OutputNames()
{
    if (jackLister_)
        return JackPortNames(false);
    return listOut_ ? PortNames(listOut_.get(), listOut_->getPortCount()) : QStringList{};
}

bool RtMidiBackend::OpenInput(int index, Receive receive)
{
    if (!Ready() || index < 0 || inputs_.count(index))
        return false;
    auto input = std::make_unique<Input>();
    input->receive = std::move(receive);
    try {
        input->port = std::make_unique<RtMidiIn>(api_, clientName_);
        input->port->setErrorCallback(&Silence);
        // Before the port opens: the buffers are made there.
        input->port->setBufferSize(kInputBufferSize, kInputBufferCount);
        input->port->ignoreTypes(false, true, true);  // SysEx wanted; clock and active sensing not
        input->port->setCallback(&Input::Callback, input.get());
        input->port->openPort(unsigned(index), "in");
    } catch (const RtMidiError&) {
        return false;
    }
    if (!input->port->isPortOpen())
        return false;
    inputs_[index] = std::move(input);
    return true;
}

void RtMidiBackend::CloseInput(int index) { inputs_.erase(index); }

bool RtMidiBackend::OpenOutput(int index)
{
    if (!Ready() || index < 0 || outputs_.count(index))
        return false;
    auto output = std::make_unique<Output>();
    try {
        output->port = std::make_unique<RtMidiOut>(api_, clientName_);
        output->port->setErrorCallback(&NoteError, &output->error);
        output->port->openPort(unsigned(index), "out");
    } catch (const RtMidiError&) {
        return false;
    }
    if (!output->port->isPortOpen())
        return false;
    outputs_[index] = std::move(output);
    return true;
}

void RtMidiBackend::CloseOutput(int index) { outputs_.erase(index); }

bool RtMidiBackend::Send(int index, const QByteArray& message)
{
    const auto it = outputs_.find(index);
    if (it == outputs_.end())
        return false;
    Output& output = *it->second;
    output.error.clear();
    try {
        output.port->sendMessage(reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
    } catch (const RtMidiError& e) {
        output.error = e.getMessage();
    }
    return output.error.empty();
}

}  // namespace kj65
