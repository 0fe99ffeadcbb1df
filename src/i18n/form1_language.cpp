// Language selector of the main window.

#include "app/Unit1.h"

#include "ui_Unit1.h"

#include "app/fileversion.h"
#include "i18n/messages.h"

using tavix::i18n::rs;

void TForm1::FillLanguageList()
{
    // Catalogue discovery arrives with language switching; until then the
    // selector stays empty and the German texts stand.
    ui->Sprachwahl->clear();
}

void TForm1::SprachwahlChange()
{
    if (ui->Sprachwahl->currentIndex() >= 0) {
        const int source1 = ui->CB_analog1_quelle->currentIndex();
        const int source2 = ui->CB_analog2_quelle->currentIndex();
        LanguageIndex = ui->Sprachwahl->currentIndex();
        for (QComboBox *box : {ui->CB_analog1_quelle, ui->CB_analog2_quelle}) {
            box->clear();
            box->addItem(rs("unit1.rsquellelf"));
            box->addItem(rs("unit1.rsquelletemp"));
        }
        ui->CB_analog1_quelle->setCurrentIndex(source1);
        ui->CB_analog2_quelle->setCurrentIndex(source2);
        UpdateScaleLabels();
    }
    setWindowTitle(rs("unit1.rsname") + QLatin1Char(' ') + tavix::ReadFileVersion());
}
