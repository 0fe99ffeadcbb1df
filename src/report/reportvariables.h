#pragma once

// The report's variables: the names a template may use and the text printed
// for each, formed from a plain snapshot of the main window's controls. The
// snapshot is taken afresh for every request, so the report shows what the
// screen shows at the moment it is prepared.

#include "device/deviceidentity.h"
#include "report/devicestanding.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavix::report {

struct ReportControls
{
    QString deviceName;          // current text of rsname
    QString currentFileName;     // the configuration file last saved or opened
    QString version;             // the program's file version
    int fullScale = 0;           // of the selected measuring range
    QString unitText;            // "mS", "µS" or "nS"
    bool zk1 = false;            // RB_ZK_1, RB_ZK_01, RB_ZK_001 selected
    bool zk01 = false;
    bool zk001 = false;
    double cellConstantAdjust = 0; // FSE_ZK
    bool compNatural = false;    // RB_TK_NAT selected
    QString linearCoefficient;   // SE_TK_LIN as displayed ("3,0")
    bool ref20 = false;          // RB_RT_20 selected
    QString redMin;              // FloatSpinEdit_r_min as displayed
    QString redMax;              // FloatSpinEdit_r_max
    QString greenMin;            // FloatSpinEdit_g_min
    QString greenMax;            // FloatSpinEdit_g_max
    int analog1Source = -1;      // selected item index, -1 none
    int analog1Signal = -1;
    int analog2Source = -1;
    int analog2Signal = -1;
    QString sourceConductivity;  // current text of rsquellelf
    QString sourceTemperature;   // current text of rsquelletemp

    // The record of a commissioning: what the page ties to.
    QDateTime printedAt;
    bool connected = false;
    device::DeviceIdentity usbDevice; // while connected
    QString rangeText;           // current text of the range selector ("5.000µS")
    quint16 configCrc = 0;       // of the block as built from the screen
    device::DeviceKnowledge::Standing standing;
    QString fileSha256;          // hex, of the current file's bytes as opened or saved; empty: none
    bool fileMatchesScreen = false; // the screen still shows what that file holds
    // The latest loop check of the connected device, when there is one.
    struct LoopCheck
    {
        QDateTime at;
        QString result;          // outcome, technician, tolerance
        QStringList table;       // lines for a fixed-width font
        std::optional<quint16> configCrc;
    };
    std::optional<LoopCheck> loopCheck;
    // Where the change journal stands ("Eintrag 12 · 9f3a…"); empty: no journal.
    QString journalStand;
};

// Every name the program answers, in the order a request is tested: those
// of the configuration, then those of the commissioning record.
QStringList variableNames();
QStringList recordVariableNames();

// The text printed for a variable. Names match exactly, case included; an
// unknown name gives Var n/f:"name", so a misspelt name shows on paper.
// The LED variables are crossed: LED_gruen_* carry the red row, LED_rot_*
// the green row.
QString variableValue(const QString &name, const ReportControls &controls);

// What a variable prints, in a sentence of the current language, for the
// designer's list; empty for a name the program does not answer.
QString variableDescription(const QString &name);

// The LED variables whose names say the other colour than the row they carry.
bool isCrossedVariable(const QString &name);

// The name the PDF of a report is offered under: the configuration file's
// or the device's name and the date, "anlage3_2026-12-17.pdf". Characters
// that no file name may hold become "_", so a device's name cannot lead the
// file into another folder.
QString suggestedPdfName(const QString &base, const QDate &date);

// Whether a variable's value is a file path ("Caption", "Filename"): the
// page prints its file name whole.
bool isPathVariable(const QString &name);

} // namespace tavix::report
