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

// Idle needs both conditions: the services report no busy state and the upload record marks no
// script as running. Either one alone is enough to make every module handler below return without
// doing anything.
bool Idle(const UpdateServices& services)
{
    return !services.IsBusy() && !services.UploadRecord.ScriptRunning;
}

}  // namespace

void UpdateWindow::ConnectMenuClick()
{
    if (!Idle(services_))
        return;
    // The fields and the log are emptied before the connect. AfterBoardRead runs after the flow
    // returns, whether or not the connect succeeded.
    ClearBoardView();
    Memo1->clear();
    flows_.Connect();
    AfterBoardRead();
}

void UpdateWindow::CloseConnectionMenuClick()
{
    if (!Idle(services_))
        return;
    flows_.Disconnect();
    // Cleared after the disconnect, so the fields drop the board's values once the link is closed.
    ClearBoardView();
}

void UpdateWindow::BtnRefreshInfoClick()
{
    if (!Idle(services_))
        return;
    // Only the log is emptied here. The fields keep the old values until the flow reads new ones.
    Memo1->clear();
    flows_.BoardInfo();
    AfterBoardRead();
}

void UpdateWindow::BtnReInitClick()
{
    if (!Idle(services_))
        return;
    flows_.ReInit();
    // As after Connect and BoardInfo, AfterBoardRead follows the flow, because ReInit reads the
    // board again.
    AfterBoardRead();
}

void UpdateWindow::BtnRebootClick()
{
    if (Idle(services_))
        flows_.ReBoot();
}

void UpdateWindow::InitPresets1Click()
{
    if (Idle(services_))
        flows_.InitPresets();
}

void UpdateWindow::BtnSendUserNameClick()
{
    if (Idle(services_))
        flows_.SendUserName(EditNewUserName->text());
}

void UpdateWindow::UpdateviaMIDIorFTDIDeviceClick(int tag)
{
    // The shadow check box is read at click time. The tag picks the file from SingleFileItems, the
    // same tag the menu item was built with.
    if (Idle(services_))
        flows_.SingleFileUpload(tag, CheckBoxUseShadow->isChecked());
}

void UpdateWindow::UpdateViaSDClick(int tag)
{
    if (Idle(services_))
        flows_.SdUpdate(tag);
}

void UpdateWindow::AllbyUpdaterScript1Click()
{
    if (Idle(services_))
        flows_.FullUpdate(DeviceType(), CheckBoxUseShadow->isChecked());
}

void UpdateWindow::BtnFinalizeClick()
{
    if (Idle(services_))
        flows_.Finalize(DeviceType(), CheckBoxUseShadow->isChecked());
}

void UpdateWindow::BtnExecuteScriptClick()
{
    if (Idle(services_))
        flows_.ExecuteIni(CheckBoxUseShadow->isChecked());
}

void UpdateWindow::BtnGetSaveEEPROMblockClick()
{
    if (Idle(services_))
        flows_.SaveEeprom();
}

void UpdateWindow::BtnSendCoreClick()
{
    if (Idle(services_))
        flows_.SendScanCore();
}

void UpdateWindow::BtnCancelDFUClick()
{
    if (Idle(services_))
        flows_.CancelDfu();
}

void UpdateWindow::BtnHelpPageClick()
{
    // The help file's path is the editorFiles folder joined with the variant's helpFile name.
    // Without a showHelp callback the click does nothing.
    if (setup_.showHelp)
        setup_.showHelp(QDir(setup_.editorFiles).filePath(QString::fromLatin1(VariantTraits(setup_.variant).helpFile)),
                        QStringLiteral("Update Instructions"));
}

void UpdateWindow::About1Click()
{
    // The version shown comes from the variant's traits. Without a showAbout callback the item
    // does nothing.
    if (setup_.showAbout)
        setup_.showAbout(QString::fromLatin1(VariantTraits(setup_.variant).aboutVersion));
}

}  // namespace kj65
