// Language selector of the main window and its re-labelling.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/fileversion.h"
#include "app/settingspages.h"
#include "i18n/languagefiles.h"
#include "i18n/languagenames.h"
#include "i18n/languageswitch.h"
#include "i18n/messages.h"
#include "live/recordingviewer.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>

using tavix::i18n::rs;

namespace {

constexpr QSize FlagSize(16, 16);

// A flag as the selector's pictures are: 16 by 16 pixels. A flag that cannot
// be read shows as an empty square.
QPixmap flagPicture(const QString &path)
{
    QImage image(path);
    // A missing or unreadable file gives a transparent 16 by 16 square, so every item's icon keeps
    // the same size.
    if (image.isNull()) {
        QPixmap empty(FlagSize);
        empty.fill(Qt::transparent);
        return empty;
    }
    // Scaling ignores the aspect ratio, so a 20 by 12 picture is stretched to fill the whole
    // square.
    if (image.size() != FlagSize)
        image = image.scaled(FlagSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}

} // namespace

// Clears the selector and m_languageCatalogues together and appends to both in step. Entry n of
// the selector therefore belongs to catalogue n. A catalogue without a code is left out of both.
void TForm1::FillLanguageList()
{
    const QString &programDir = m_environment.programDir;
    const QString &programName = m_environment.programName;
    ui->Sprachwahl->clear();
    m_languageCatalogues.clear();

    for (const QString &path : tavix::i18n::findCatalogues(programDir, programName)) {
        const QString code = tavix::i18n::catalogueCode(path, programName);
        if (code.isEmpty())
            continue;
        // Picture n of the list is the flag of entry n.
        const int picture = static_cast<int>(m_languageCatalogues.size());
        // The item text "code - name", such as "DE - German", is what SprachwahlChange later
        // splits at " - ".
        ui->Sprachwahl->addItem(QIcon(flagPicture(tavix::i18n::flagPath(programDir, code))),
                                code + QStringLiteral(" - ") + tavix::i18n::LanguageName(code));
        ui->Sprachwahl->setItemData(picture, picture, LanguagePictureRole);
        m_languageCatalogues.append(path);
    }
}

void TForm1::SprachwahlChange()
{
    // With no entry selected (index -1), only the window title is refreshed.
    const int selected = ui->Sprachwahl->currentIndex();
    if (selected >= 0) {
        const QString entry = ui->Sprachwahl->itemText(selected);
        const qsizetype separator = entry.indexOf(QLatin1String(" - "));
        if (separator < 0) {
            // Cannot come from FillLanguageList; the switch is refused whole.
            QMessageBox::critical(this, QGuiApplication::applicationDisplayName(),
                                  QStringLiteral("Language items are not properly formatted"));
            return;
        }
        // Passes the lower-cased code, "de" from "DE - German", to SetDefaultLang. SetDefaultLang
        // finds the catalogue among m_languageCatalogues and delivers the language change to the
        // windows before it returns. The rs() texts that follow therefore read in the new
        // language.
        tavix::i18n::SetDefaultLang(entry.left(separator).toLower(), m_languageCatalogues,
                                    m_environment.programName, m_environment.programDir);
        LanguageIndex = selected;
        m_settings->retranslateSources(rs("unit1.rsquellelf"), rs("unit1.rsquelletemp"));
        UpdateScaleLabels();
    }
    // Runs after the switch, so the title comes from the new catalogue.
    setWindowTitle(rs("unit1.rsname") + QLatin1Char(' ') + tavix::ReadFileVersion());
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslateWindow acts only during a switch. Texts the program set itself survive the
        // call to retranslateUi.
        tavix::i18n::retranslateWindow(this, [this] { ui->retranslateUi(this); });
        if (m_link)
            showForcedOutputs();
        if (m_recordingViewer)
            m_recordingViewer->retranslate();
    }
    // Passing every event on keeps Qt's own handling, for the language change as well.
    QMainWindow::changeEvent(event);
}
