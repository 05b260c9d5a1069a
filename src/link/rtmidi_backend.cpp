#include "link/rtmidi_backend.h"

#include <QtGlobal>

#include <vector>

namespace kj65 {

namespace {

constexpr char kApiVariable[] = "KJ65_MIDI_API";

// Errors of the MIDI system are not shown to the user; a probe only wants to know there was one.
void NoteError(RtMidiError::Type, const std::string& text, void* userData)
{
    if (userData)
        *static_cast<std::string*>(userData) = text;
}

void Silence(RtMidiError::Type, const std::string&, void*) {}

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

}  // namespace

RtMidiApiChoice ChooseRtMidiApi(const std::string& clientName)
{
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
        if (ApiStarts(api, clientName, why)) {
            choice.api = api;
            return choice;
        }
        if (!choice.report.isEmpty())
            choice.report += QStringLiteral("; ");
        choice.report += QString::fromStdString(RtMidi::getApiDisplayName(api) + ": " + why);
    }
    return choice;
}

// One opened input port: its RtMidi object and the receiver its callback calls.
struct RtMidiBackend::Input {
    Receive receive;
    std::unique_ptr<RtMidiIn> port;

    static void Callback(double, std::vector<unsigned char>* message, void* userData)
    {
        if (message && !message->empty())
            static_cast<Input*>(userData)->receive(
                QByteArray(reinterpret_cast<const char*>(message->data()), qsizetype(message->size())));
    }
};

RtMidiBackend::RtMidiBackend(const std::string& clientName) : clientName_(clientName)
{
    const RtMidiApiChoice choice = ChooseRtMidiApi(clientName_);
    api_ = choice.api;
    if (api_ == RtMidi::UNSPECIFIED) {
        problem_ = QStringLiteral("No MIDI system could start (") + choice.report + QLatin1Char(')');
        return;
    }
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
}

QString RtMidiBackend::Name() const
{
    return api_ == RtMidi::UNSPECIFIED ? QStringLiteral("none") : QString::fromStdString(RtMidi::getApiDisplayName(api_));
}

QStringList RtMidiBackend::InputNames() { return listIn_ ? PortNames(listIn_.get(), listIn_->getPortCount()) : QStringList{}; }

QStringList RtMidiBackend::OutputNames()
{
    return listOut_ ? PortNames(listOut_.get(), listOut_->getPortCount()) : QStringList{};
}

bool RtMidiBackend::OpenInput(int index, Receive receive)
{
    if (!listIn_ || index < 0 || inputs_.count(index))
        return false;
    auto input = std::make_unique<Input>();
    input->receive = std::move(receive);
    try {
        input->port = std::make_unique<RtMidiIn>(api_, clientName_);
        input->port->setErrorCallback(&Silence);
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
    if (!listOut_ || index < 0 || outputs_.count(index))
        return false;
    std::unique_ptr<RtMidiOut> port;
    try {
        port = std::make_unique<RtMidiOut>(api_, clientName_);
        port->setErrorCallback(&Silence);
        port->openPort(unsigned(index), "out");
    } catch (const RtMidiError&) {
        return false;
    }
    if (!port->isPortOpen())
        return false;
    outputs_[index] = std::move(port);
    return true;
}

void RtMidiBackend::CloseOutput(int index) { outputs_.erase(index); }

bool RtMidiBackend::Send(int index, const QByteArray& message)
{
    const auto it = outputs_.find(index);
    if (it == outputs_.end())
        return false;
    it->second->sendMessage(reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
    return true;
}

}  // namespace kj65
