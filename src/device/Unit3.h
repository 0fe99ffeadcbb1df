#pragma once

// Warning shown when a measurement reveals that the device holds another
// configuration than the one on screen; it offers to read the device's.

#include <QDialog>

#include <memory>

namespace Ui { class TForm3; }
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

    // Shows the warning, or brings it to the front when it is already shown.
    void showWarning();

    Ui::TForm3 *form() const { return ui.get(); }

public slots:
    void Button1Click();
    void Button2Click();
    // "Unterschiede zeigen": the comparison of screen and device, read anew.
    void Button3Click();
    void Label1Click();

signals:
    // "Konfig Lesen": the device's configuration onto the screen.
    void readRequested();
    // "Unterschiede zeigen": the comparison with the device, read anew.
    void differencesRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::TForm3> ui;
};
