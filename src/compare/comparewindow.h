#pragma once

// The window "Vergleichen": the configuration on the screen, the device's and
// a file's side by side, one row per field, with the differences marked.
// "Übernehmen" takes a device's or a file's value into the screen through the
// main window's controls; "Schreiben…" lists what the device would change and
// then writes as "Schreiben" does. The window reads and changes the main
// window only through its Host.

#include "compare/comparison.h"

#include "app/prompts.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui { class CompareWindow; }

class CompareWindow : public QDialog
{
    Q_OBJECT

public:
    // What the window asks of the main window.
    struct Host
    {
        // The configuration on the screen, as "Schreiben" would send it.
        std::function<tavix::wire::ConfigBlock()> screenBlock;
        // Starts a read whose answer comes back through deviceRead or
        // deviceReadFailed; empty, or why it cannot start.
        std::function<QString()> readDevice;
        // Sets the field's value of the block into the screen's controls, as
        // a user would, so their rules run.
        std::function<void(tavix::compare::Field field, const tavix::wire::ConfigBlock &source)> takeOver;
        // Starts "Schreiben"; false when no device is connected.
        std::function<bool()> write;
        // The connected device ("manufacturer product"), empty when none.
        std::function<QString()> deviceName;
        // Shows a page in the report preview, which prints and saves PDF.
        std::function<void(const tavix::report::ReportTemplate &page, const QString &title)> showPage;
    };

    using Prompts = tavix::Prompts;

    explicit CompareWindow(Host host, QWidget *parent = nullptr);
    ~CompareWindow() override;

    // Takes the answers given, keeps the others.
    void setPrompts(const Prompts &answers) { m_prompts.replace(answers); }

    // Shows the window over its parent with the screen's configuration;
    // readDevice also starts a read of the device's.
    void showComparison(bool readDevice);

    // From the main window: the device's configuration, read or written, or
    // why it could not be read (no answer, an error answer, unplugged).
    void deviceRead(const tavix::wire::ConfigBlock &block);
    void deviceReadFailed(const QString &why);
    // What the device holds is not known any more (unplugged, changed); a
    // read under way goes on.
    void deviceUnknown(const QString &why);
    // The screen's configuration changed.
    void screenChanged();
    // A file chosen to compare with, read with the checks of "Öffnen".
    void compareWithFile(const QString &path);

    const tavix::compare::Comparison &comparison() const { return m_comparison; }
    // The message line: what the last action did.
    QString message() const;
    Ui::CompareWindow *form() const { return ui.get(); }

public slots:
    void BtnGeraetLesenClick();
    void BtnDateiClick();
    void BtnSchreibenClick();
    void BtnDruckenClick();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void takeOver(tavix::compare::Field field, tavix::compare::Column from);
    void setMessage(const QString &text);
    void startRead();
    // A column without a configuration, and the message key that says why;
    // the text follows the language.
    void clearColumn(tavix::compare::Column column, const char *noteKey);

    std::unique_ptr<Ui::CompareWindow> ui;
    Host m_host;
    Prompts m_prompts;
    tavix::compare::Comparison m_comparison;
    QString m_filePath;
    const char *m_noteKeys[tavix::compare::ColumnCount] = {};
    bool m_reading = false;
};
