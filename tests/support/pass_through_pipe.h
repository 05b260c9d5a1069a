#pragma once
// A serial pipe that passes everything to another one; a test overrides what it watches or
// changes on the way.

#include "link/serial_pipe.h"

#include <memory>

namespace kj65::test {

class PassThroughPipe : public SerialPipe {
public:
    explicit PassThroughPipe(std::unique_ptr<SerialPipe> inner) : inner_(std::move(inner)) {}
    bool Open() override { return inner_->Open(); }
    void Close() override { inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    bool Reset() override { return inner_->Reset(); }
    bool SetLine(int baud) override { return inner_->SetLine(baud); }
    bool Write(const QByteArray& bytes) override { return inner_->Write(bytes); }
    QByteArray ReadAvailable() override { return inner_->ReadAvailable(); }
    bool WaitForInput(int timeoutMs) override { return inner_->WaitForInput(timeoutMs); }
    bool Failed() const override { return inner_->Failed(); }
    void SetInputNotice(const std::function<void()>& notice) override { inner_->SetInputNotice(notice); }

private:
    std::unique_ptr<SerialPipe> inner_;
};

}  // namespace kj65::test
