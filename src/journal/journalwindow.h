#pragma once

// The window "Journal": the journal's entries newest first, filtered by
// device and action, the details of the chosen entry, the CSV export and the
// check of the chain. It shows what the Journal it is given holds; refresh()
// after an append shows the new entry.

#include "journal/journal.h"

#include "app/prompts.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class JournalWindow;
}

class JournalWindow : public QDialog
{
    Q_OBJECT

public:
    using Prompts = tavix::Prompts;

    // Item data of the filters' "all" entries.
    static constexpr int AllActions = -1;

    explicit JournalWindow(tavix::journal::Journal *journal, QWidget *parent = nullptr);
    ~JournalWindow() override;

    // Takes the answers given, keeps the others.
    void setPrompts(const Prompts &answers) { m_prompts.replace(answers); }

    Ui::JournalWindow *form() const { return ui.get(); }
    // The records the list shows, in its order (newest first).
    const QList<tavix::journal::JournalRecord> &shownRecords() const { return m_shown; }

public slots:
    // Reads the journal's entries and its last check again.
    void refresh();
    void BtnExportClick();
    void BtnKetteClick();

protected:
    void changeEvent(QEvent *event) override;

private:
    void fillFilters();
    void fillList();
    void showDetails();
    void showChainResult();
    void selectRecord(const QString &file, qint64 line);

    std::unique_ptr<Ui::JournalWindow> ui;
    tavix::journal::Journal *m_journal;
    Prompts m_prompts;
    QList<tavix::journal::JournalRecord> m_records; // oldest first
    QList<tavix::journal::JournalRecord> m_shown;   // newest first, filtered
    // The last export, to be told again in another language.
    QString m_exportPath;
    // The printed position given at the last check of the chain; empty: none.
    QString m_checkedPrinted;
    qsizetype m_exportCount = -1;
};
