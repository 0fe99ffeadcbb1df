#include "i18n/messages.h"

#include <array>

namespace tavix::i18n {

namespace {

// Several texts end in a blank; the blank belongs to the text.
constexpr std::array<MessageDefinition, 84> kMessages{{
    {"unit1.rsdevicefalsch", "Nicht unterstütztes Gerät "},
    {"unit1.rsusb_verbunden", "USB Verbunden"},
    {"unit1.rsusb_getrennt", "USB Getrennt"},
    {"unit1.rsschreibeconfig", "Schreibe Konfiguration"},
    {"unit1.rsleseconfig", "Lese Konfiguration"},
    {"unit1.rsfalschemesszelle", "Falsche Messzelle."},
    {"unit1.rsversionskonflikt", "Versionskonflikt."},
    {"unit1.rsversionswarnung1", "Die Version der Konfig stimmt nicht mit der des Programms überein"},
    {"unit1.rsversionswarnung2", "Version der Konfig"},
    {"unit1.rsversionswarnung3", "Version des Programms"},
    {"unit1.rsversionswarnung4", "Die Konfig wird geladen, es können jedoch fehler entstehen"},
    {"unit1.rsversion", "Version"},
    {"unit1.rsanalog", "Analog"},
    {"unit1.rsledgr", "LED grün"},
    {"unit1.rsledrt", "LED rot"},
    {"unit1.rsprftc", "0 bis 100°C"},
    {"unit1.rsprf1", "0 bis "},
    {"unit1.rscrc1", "CRC Fehler. "},
    {"unit1.rscrc2", "Erwartet: "},
    {"unit1.rscrc3", "Empfangen: "},
    {"unit1.rskommunikationsfehler", "Kommunikationsfehler"},
    {"unit1.rscrc", "CRC Fehler bei der Tavix."},
    {"unit1.rserneutsenden", "Bitte die Konfiguration erneut senden."},
    {"unit1.rsquellelf", "LF"},
    {"unit1.rsquelletemp", "Temperatur"},
    {"unit1.rsname", "Tavix-2x Analog"},
    {"unit1.rsmessbereichunbekannt", "Unbekannter Messbereich im Gerät: "},
    {"unit2.rstimeout", "Die Zeit ist abgelaufen. Verbindungsproblem."},
    {"unit1.rskonfigurationsdatei", "Konfigurationsdatei"},
    {"unit1.rsnichtgespeichert", "Die Konfiguration konnte nicht gespeichert werden."},
    {"unit1.rsnichtgeoeffnet", "Die Datei konnte nicht geöffnet werden."},
    {"unit1.rskeintextdatei", "Die Datei ist keine Textdatei."},
    {"unit1.rsdateizugross", "Die Datei ist größer als 1 MB und damit keine Konfigurationsdatei."},
    {"unit1.rsmessbereichdatei", "Unbekannter Messbereich in der Datei: "},
    // Log views: their context menu.
    {"unit5.rskopieren", "Kopieren"},
    {"unit5.rsallesmarkieren", "Alles markieren"},
    // Configuration report.
    {"unit1.rsvorlagenichtgeladen", "Die Report-Vorlage konnte nicht geladen werden."},
    {"unit1.rsvorlagezugross", "Die Datei ist größer als 1 MB und damit keine Report-Vorlage."},
    {"unit1.rsvorlagebeschaedigt", "Die Datei ist beschädigt (kein gültiges XML): %1"},
    {"unit1.rsvorlagefremd", "Die Datei ist keine Report-Vorlage dieses Programms."},
    {"unit1.rsvorlageversion", "Die Vorlage hat das Format %1, dieses Programm liest das Format %2."},
    {"unit1.rsvorlagezeile", "Zeile %1, Spalte %2: "},
    {"unit1.rsvorlageelement", "Das Element <%1> ist hier nicht erlaubt."},
    {"unit1.rsvorlageattribut", "Unbekanntes Attribut %1 in <%2>."},
    {"unit1.rsvorlagefehlt", "Das Attribut %1 fehlt in <%2>."},
    {"unit1.rsvorlagewert", "Ungültiger Wert \"%1\" für %2 in <%3>."},
    {"unit1.rsvorlageseite", "<%1> liegt nicht ganz auf der A4-Seite (210 × 297 mm)."},
    {"unit1.rsvorlagezuviel", "Zu viele Einträge: höchstens %1 in <%2>."},
    {"unit1.rsvorlagetext", "In <%1> ist kein Text erlaubt."},
    {"unit1.rsvorlagedtd", "Eine Report-Vorlage darf keine DTD enthalten."},
    {"unit1.rsvorlagezellen", "Die Zeile hat mehr Zellen als die Tabelle Spalten (%1)."},
    {"unit1.rsvorlagenichtgespeichert", "Die Report-Vorlage konnte nicht gespeichert werden."},
    {"unit1.rsvorlagegeaendert", "Die Report-Vorlage wurde geändert. Sollen die Änderungen gespeichert werden?"},
    {"unit1.rspdfnichtgespeichert", "Die PDF-Datei konnte nicht gespeichert werden."},
    {"unit1.rsdruckfehler", "Der Drucker konnte nicht angesprochen werden."},
    {"unit1.rsnichtgefunden", "Nicht gefunden"},
    {"unit1.rsreportvorlage", "Report-Vorlage"},
    {"unit1.rspdfdatei", "PDF-Datei"},
    {"unit1.rsbilder", "Bilder"},
    {"unit1.rsbildnichtlesbar", "Das Bild konnte nicht gelesen werden."},
    {"unit1.rsreportdesigner", "Report-Designer"},
    {"unit1.rsneuertext", "Neuer Text"},
    // Trend chart ("Verlauf"), its tooltip, and recording to CSV files.
    {"unit1.rsverlaufleitwert", "LF kompensiert"},
    {"unit1.rsverlauftemperatur", "Temperatur"},
    {"unit1.rsverlaufmessbereich", "Messbereich"},
    {"unit1.rsverlaufleer", "Noch keine Messwerte"},
    {"unit1.rsverlaufabgelehnt", "Messwert abgelehnt"},
    {"unit1.rsverlaufgestoppt", "Messen ausgeschaltet"},
    {"unit1.rsverlaufgetrennt", "Gerät getrennt"},
    {"unit1.rscsvzeit", "Zeit"},
    {"unit1.rscsvtemperatur", "Temperatur"},
    {"unit1.rscsvwiderstand", "Widerstand unkompensiert"},
    {"unit1.rscsvlfunkomp", "LF unkompensiert"},
    {"unit1.rscsvlfkomp", "LF kompensiert"},
    {"unit1.rscsvmessbereich", "Messbereich"},
    {"unit1.rscsvzellkonstante", "Zellkonstante"},
    {"unit1.rscsvkonfigcrc", "Konfig-CRC"},
    {"unit1.rscsvversion", "Programmversion"},
    {"unit1.rscsvdatei", "CSV-Datei"},
    {"unit1.rsdateiersetzen", "Die Datei besteht bereits. Soll sie ersetzt werden?"},
    {"unit1.rsersetzen", "Ersetzen"},
    {"unit1.rsabbrechen", "Abbrechen"},
    {"unit1.rsaufzeichnungnichtgestartet", "Die Aufzeichnung konnte nicht gestartet werden."},
    {"unit1.rsaufzeichnungabgebrochen", "Die Aufzeichnung wurde beendet, weil die Datei nicht geschrieben werden konnte. Die bisher aufgezeichneten Zeilen bleiben erhalten."},
}};

const MessageDefinition *findDefinition(QStringView key)
{
    for (const auto &definition : kMessages) {
        if (key == QLatin1String(definition.key))
            return &definition;
    }
    return nullptr;
}

} // namespace

std::span<const MessageDefinition> messageDefinitions()
{
    return kMessages;
}

MessageCatalogue &MessageCatalogue::instance()
{
    static MessageCatalogue catalogue;
    return catalogue;
}

QString MessageCatalogue::text(QStringView key) const
{
    const auto translated = m_translations.constFind(key.toString());
    if (translated != m_translations.constEnd() && !translated->isEmpty())
        return *translated;
    if (const MessageDefinition *definition = findDefinition(key))
        return QString::fromUtf8(definition->german);
    return key.toString();
}

void MessageCatalogue::setTranslations(QHash<QString, QString> translations)
{
    m_translations = std::move(translations);
}

void MessageCatalogue::clearTranslations()
{
    m_translations.clear();
}

} // namespace tavix::i18n
