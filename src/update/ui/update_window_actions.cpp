// The update window's handlers: each hands its flow the window's choices (device type, shadow
// mode, new user name) and shows what came back. A handler that talks to the module does
// nothing while another operation runs; the lock rules disable it within a tick anyway.
#include "update/ui/update_window.h"

#include "link/link.h"
#include "update/ui/update_window_parts.h"
#include "update/update_services.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kj65 {

namespace {

bool Idle(const UpdateServices& services)
{
    return !services.IsBusy() && !services.UploadRecord.ScriptRunning;
}

}  // namespace

void TForm3::ConnectMenuClick()
{
    if (!Idle(services_))
        return;
    ClearBoardView();
    Memo1->clear();
    flows_.Connect();
    AfterBoardRead();
}

void TForm3::CloseConnectionMenuClick()
{
    if (!Idle(services_))
        return;
    flows_.Disconnect();
    ClearBoardView();
}

void TForm3::BtnRefreshInfoClick()
{
    if (!Idle(services_))
        return;
    Memo1->clear();
    flows_.BoardInfo();
    AfterBoardRead();
}

void TForm3::BtnReInitClick()
{
    if (!Idle(services_))
        return;
    flows_.ReInit();
    AfterBoardRead();
}

void TForm3::BtnRebootClick()
{
    if (Idle(services_))
        flows_.ReBoot();
}

void TForm3::InitPresets1Click()
{
    if (Idle(services_))
        flows_.InitPresets();
}

void TForm3::BtnSendUserNameClick()
{
    if (Idle(services_))
        flows_.SendUserName(EditNewUserName->text());
}

void TForm3::UpdateviaMIDIorFTDIDeviceClick(int tag)
{
    if (Idle(services_))
        flows_.SingleFileUpload(tag, CheckBoxUseShadow->isChecked());
}

void TForm3::UpdateViaSDClick(int tag)
{
    if (Idle(services_))
        flows_.SdUpdate(tag);
}

void TForm3::AllbyUpdaterScript1Click()
{
    if (Idle(services_))
        flows_.FullUpdate(DeviceType(), CheckBoxUseShadow->isChecked());
}

void TForm3::BtnFinalizeClick()
{
    if (Idle(services_))
        flows_.Finalize(DeviceType(), CheckBoxUseShadow->isChecked());
}

void TForm3::BtnExecuteScriptClick()
{
    if (Idle(services_))
        flows_.ExecuteIni(CheckBoxUseShadow->isChecked());
}

void TForm3::BtnGetSaveEEPROMblockClick()
{
    if (Idle(services_))
        flows_.SaveEeprom();
}

void TForm3::BtnSendCoreClick()
{
    if (Idle(services_))
        flows_.SendScanCore();
}

void TForm3::BtnCancelDFUClick()
{
    if (Idle(services_))
        flows_.CancelDfu();
}

void TForm3::BtnHelpPageClick()
{
    if (setup_.showHelp)
        setup_.showHelp(QDir(setup_.editorFiles).filePath(QString::fromLatin1(VariantTraits(setup_.variant).helpFile)),
                        QStringLiteral("Update Instructions"));
}

void TForm3::About1Click()
{
    if (setup_.showAbout)
        setup_.showAbout(QString::fromLatin1(VariantTraits(setup_.variant).aboutVersion));
}

}  // namespace kj65
