#pragma once

// The settings controls of the pages "Einstellungen", "LEDs" and "Analog":
// the one copy of the configuration, and this class the only code that reads
// or writes them. A configuration read from the device, opened from a file
// or a single value taken over from a comparison go in through the controls,
// so the range's limits, its cell-constant rules and the LED rules apply as
// for a user's edit; changed() tells every listener that the screen's
// configuration may differ now.

#include "app/deviceconfig.h"
#include "app/ledrules.h"
#include "device/wireformat.h"

#include <QObject>
#include <QPalette>
#include <QString>
#include <QTimer>

#include <functional>

namespace Ui { class TForm1; }
namespace tavix::compare { enum class Field; }
class QComboBox;

namespace tavix {

class SettingsPages : public QObject
{
    Q_OBJECT

public:
    // The selectors' "Click" handlers: a value taken over is chosen as a
    // user chooses it, click first, then the change.
    using ClickHandler = std::function<void(QComboBox *selector)>;

    SettingsPages(Ui::TForm1 *form, ClickHandler click, QObject *parent = nullptr);

    // The configuration shown, and the block "Schreiben" would send.
    DeviceConfig read() const;
    wire::ConfigBlock block() const;
    const RangeDerived &derived() const { return m_derived; }

    // The texts as the controls display them, for the record and the labels.
    struct Shown
    {
        QString range;             // "5.000µS"
        QString linearCoefficient; // "3,0"
        QString redFrom, redTo, greenFrom, greenTo;
        QString analog1Source, analog2Source; // "LF", "Temperatur" in the language shown
    };
    Shown shown() const;

    // The selected range's rules: the cell-constant buttons, the derived
    // values and the LED edits' limits.
    void applyRange();
    // The LED rules after an edit of one switching point: the partner moves.
    enum class Led { Red, Green };
    enum class Point { From, To };
    void applyLedRule(Led led, Point edited);

    // A configuration from a file, in the file's order (cell constant, range,
    // values, then the analog outputs).
    void apply(const DeviceConfig &config);
    // The device's configuration: range and cell constant first, since the
    // switching points convert with them.
    void apply(const wire::ConfigBlock &block);
    // One field of a block, as a user would set it.
    void apply(compare::Field field, const wire::ConfigBlock &source);

    // The analog selectors' entries in the current language; the choice stays.
    void retranslateSources(const QString &conductivity, const QString &temperature);

signals:
    // One of the settings changed (once for a whole configuration applied).
    void changed();

private:
    CellConstantChoice selectedCellConstant() const;
    void choose(QComboBox *box, int index);

    Ui::TForm1 *ui;
    ClickHandler m_click;
    RangeDerived m_derived;
    QPalette m_defaultButtonPalette;
    QTimer m_changed; // many changes of one action become one signal
};

} // namespace tavix
