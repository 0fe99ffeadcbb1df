// The main window's side of the USB link: connection state, status texts.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "device/EasyHID.h"
#include "i18n/messages.h"

#include <QLabel>

using tavix::i18n::rs;

void TForm1::wireDeviceControls()
{
    connect(EasyHID1, &tavix::device::TEasyHID::OnShowStatus, this, &TForm1::EasyHID1ShowStatus);
    connect(EasyHID1, &tavix::device::TEasyHID::OnConnectionEvent, this, &TForm1::EasyHID1ConnectionEvent);
}

void TForm1::EasyHID1ShowStatus(const QString &Status)
{
    appendProtocolLine(Status);
}

void TForm1::EasyHID1ConnectionEvent(bool Connectstate)
{
    if (Connectstate) {
        statusPanel(2)->setText(rs("unit1.rsusb_verbunden"));
        statusPanel(3)->setText(EasyHID1->ProductString());
    } else {
        statusPanel(2)->setText(rs("unit1.rsusb_getrennt"));
        statusPanel(3)->clear();
    }
}
