#pragma once

// The calculator window "Rechner": a keypad for a resistance in ohms and the
// matching conductance in mS, µS or nS. It reads and changes nothing outside
// its own controls; closing only hides it, so the last entry stays.

#include <QDialog>

#include <memory>

namespace Ui {
class TForm4;
}

class QKeyEvent;

class TForm4 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm4(QWidget *parent = nullptr);
    ~TForm4() override;

public slots:
    void ButtonClick();   // digit keys "0".."9": append the caption, recompute
    void Button11Click(); // "Ohm": no action
    void Button12Click(); // "Killo": append "000", no recompute
    void Button13Click(); // "Mega": append "000000", no recompute
    void Button14Click(); // "Schließen": hide, contents stay
    void Button15Click(); // "C": empty the entry, the result stays

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void appendToEntry(const QString &digits);

    std::unique_ptr<Ui::TForm4> ui;
};
