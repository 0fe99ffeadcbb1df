/*
 * Holds the program's German message texts in one compile-time table keyed by dotted names, and
 * serves them through a single process-wide catalogue. A lookup first tries the translations most
 * recently handed to the catalogue, then the German text of the table, and finally gives back the
 * key itself, so a request for a non-empty key never yields an empty text. The table is checked
 * while compiling so that no key appears twice, which is what lets the lookups stop at the first
 * match. Translations can be replaced wholesale or cleared at any time. The German table itself
 * never changes and is also exposed read-only as a span.
 */
#include "i18n/messages.h"

#include <iterator>

namespace tavix::i18n {

namespace {

// Several texts end in a blank; the blank belongs to the text.
constexpr MessageDefinition kMessages[] = {
    {"unit1.rsdevicefalsch", "Nicht unterstütztes Gerät "},
    {"unit1.rsusb_verbunden", "USB Verbunden"},
    {"unit1.rsusb_getrennt", "USB Getrennt"},
    {"unit1.rsusbdienst", "Der USB-HID-Dienst konnte nicht starten: "},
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
    // A recording opened in the trend chart, or replayed by the simulated transmitter.
    {"recording.rsnichtgeoeffnet", "Die Aufzeichnung konnte nicht geöffnet werden."},
    {"recording.rskeineaufzeichnung", "Die Datei ist keine Aufzeichnung dieses Programms: Ihre erste Zeile nennt nicht die Spalten einer Aufzeichnung."},
    {"recording.rszugross", "Die Datei ist größer als 1 GB und damit zu groß für den Verlauf."},
    {"recording.rszeile", "Zeile %1 ist beschädigt: %2"},
    {"recording.rsleer", "Sie ist leer."},
    {"recording.rsfelderzahl", "Sie hat %1 Felder statt %2."},
    {"recording.rszulang", "Sie ist länger als %1 Bytes."},
    {"recording.rsfeld", "Das Feld „%1“ ist unlesbar: „%2“"},
    {"recording.rsgeaendert", "Die Datei wurde während des Lesens verändert."},
    {"recording.rsausgeduennt", "Die Aufzeichnung hat %1 Zeilen, der Verlauf fasst %2. Sie wird ausgedünnt gezeigt: von jedem kurzen Zeitabschnitt die erste und die letzte Zeile und die mit dem höchsten und dem niedrigsten Wert. Am Cursor stehen die Werte der nächsten gezeigten Zeile."},
    {"recording.rsausgeduenntkurz", "ausgedünnt"},
    {"recording.rskeinemesswerte", "Die Aufzeichnung enthält keine Messwerte."},
    {"recording.rsabschnittleer", "Keine Messwerte in diesem Zeitraum"},
    {"recording.rsdateiart", "Aufzeichnungen"},
    {"unit1.rsdateiersetzen", "Die Datei besteht bereits. Soll sie ersetzt werden?"},
    {"unit1.rsersetzen", "Ersetzen"},
    {"unit1.rsabbrechen", "Abbrechen"},
    {"unit1.rsaufzeichnungnichtgestartet", "Die Aufzeichnung konnte nicht gestartet werden."},
    {"unit1.rsaufzeichnungabgebrochen", "Die Aufzeichnung wurde beendet, weil die Datei nicht geschrieben werden konnte. Die bisher aufgezeichneten Zeilen bleiben erhalten."},
    // Comparison of configurations, the confirmation before a write, the journal.
    {"compare.rsmessbereich", "Messbereich"},
    {"compare.rszellkonstante", "Zellkonstante"},
    {"compare.rsabgleich", "Zellkonstantenabgleich"},
    {"compare.rskompensation", "Temperaturkompensation"},
    {"compare.rskoeffizient", "Temperaturkoeffizient"},
    {"compare.rsreferenz", "Referenztemperatur"},
    {"compare.rsledrot", "LED rot"},
    {"compare.rsledgruen", "LED grün"},
    {"compare.rsanalog1quelle", "Analog 1 Quelle"},
    {"compare.rsanalog1signal", "Analog 1 Signal"},
    {"compare.rsanalog2quelle", "Analog 2 Quelle"},
    {"compare.rsanalog2signal", "Analog 2 Signal"},
    {"compare.rsmessart", "Messart"},
    {"compare.rsuebrige", "Übrige Werte (Endwerte, Flags)"},
    {"compare.rsunbekannt", "unbekannt"},
    {"compare.rslinear", "linear"},
    {"compare.rsnatuerlich", "natürlich"},
    {"compare.rswiderstand", "Widerstand"},
    {"compare.rsleitfaehigkeit", "Leitfähigkeit"},
    // The window "Vergleichen".
    {"compare.rsnichtgelesen", "Nicht gelesen"},
    {"compare.rskeinedatei", "Keine Datei gewählt"},
    {"compare.rslese", "Lese …"},
    {"compare.rskeineantwort", "Keine Antwort vom Gerät."},
    {"compare.rsgetrennt", "Das Gerät wurde getrennt."},
    {"compare.rskeingeraet", "Kein Gerät verbunden."},
    {"compare.rsbeschaeftigt", "Eine Übertragung läuft noch. Bitte warten."},
    {"compare.rsuebernehmen", "Übernehmen"},
    {"compare.rsvomgeraet", "Den Wert des Geräts auf den Bildschirm übernehmen"},
    {"compare.rsausdatei", "Den Wert der Datei auf den Bildschirm übernehmen"},
    {"compare.rsuebernommen", "Übernommen: %1 = %2"},
    {"compare.rsbegrenzt", "%1: %2 wurde als %3 übernommen (Grenzen und Regeln des Messbereichs auf dem Bildschirm)."},
    {"compare.rserstlesen", "Bitte zuerst vom Gerät lesen."},
    {"compare.rskeineaenderung", "Das Gerät hat bereits diese Konfiguration. Schreiben ändert nichts."},
    {"compare.rsschreibenaendert", "Schreiben ändert im Gerät:"},
    {"compare.rsjetztschreiben", "Jetzt schreiben?"},
    {"compare.rsschreiben", "Schreiben"},
    {"compare.rstitel", "Vergleich der Konfigurationen"},
    {"compare.rsstand", "Stand: %1"},
    {"compare.rsgeraet", "Gerät: %1"},
    {"compare.rsdatei", "Datei: %1"},
    {"compare.rsfeld", "Feld"},
    {"compare.rsbildschirm", "Bildschirm"},
    {"compare.rsgeraetspalte", "Gerät"},
    {"compare.rsdateispalte", "Datei"},
    {"compare.rspruefsumme", "Prüfsumme"},

    {"compare.rsveraltet", "Das Gerät meldet eine andere Konfiguration. Bitte neu lesen."},
    // Change journal: actions, filters, CSV export, checking the chain
    {"journal.rsschreiben", "Schreiben"},
    {"journal.rslesen", "Lesen"},
    {"journal.rsoeffnen", "Öffnen"},
    {"journal.rsspeichern", "Speichern"},
    {"journal.rsschleifenpruefung", "Schleifenprüfung"},
    {"journal.rsinbetriebnahme", "Inbetriebnahme"},
    {"journal.rsmessstelle", "Messstelle"},
    {"journal.rsallegeraete", "Alle Geräte"},
    {"journal.rsohnegeraet", "Ohne Gerät"},
    {"journal.rsalleaktionen", "Alle Aktionen"},
    {"journal.rscsvzeit", "Zeit"},
    {"journal.rscsvaktion", "Aktion"},
    {"journal.rscsvhersteller", "Hersteller"},
    {"journal.rscsvprodukt", "Produkt"},
    {"journal.rscsvseriennummer", "Seriennummer"},
    {"journal.rscsvbenutzer", "Benutzer"},
    {"journal.rscsvcomputer", "Computer"},
    {"journal.rscsvvorher", "Prüfsumme vorher"},
    {"journal.rscsvnachher", "Prüfsumme nachher"},
    {"journal.rscsvdatei", "Datei"},
    {"journal.rscsvdetails", "Einzelheiten"},
    {"journal.rscsvjournal", "Journaldatei"},
    {"journal.rscsvnr", "Nr."},
    {"journal.rscsvstatus", "Status"},
    {"journal.rscsvfilter", "CSV-Datei (*.csv)"},
    {"journal.rsexporttitel", "Journal als CSV exportieren"},
    {"journal.rsexportfehler", "Die Datei %1 konnte nicht geschrieben werden: %2"},
    {"journal.rsexportiert", "%1 Einträge exportiert nach %2"},
    {"journal.rsleer", "Das Journal ist leer."},
    {"journal.rsintakt", "Die Kette ist intakt: %1 Einträge geprüft."},
    {"journal.rsanker", "Eintrag %1 · %2"},
    {"journal.rskeinstand", "noch kein Eintrag"},
    {"journal.rsgedrucktgehalten", "Gedruckter Stand: Das Journal enthält Eintrag %1 vom %2 mit diesem Hash, und die Kette ist bis zu ihm ungebrochen."},
    {"journal.rsgedrucktgebrochen", "Gedruckter Stand: Das Journal enthält Eintrag %1 vom %2 mit diesem Hash, aber die Kette ist vor ihm unterbrochen. %3"},
    {"journal.rsgedrucktfehlt", "Gedruckter Stand: Keine Zeile des Journals hat den Hash %1. Das Journal wurde nach dem Druck umgeschrieben, oder der Ausdruck gehört zu einem anderen Journal."},
    {"journal.rsgedrucktjetzt", "Eintrag %1 hat jetzt den Hash %2."},
    {"journal.rsgedrucktunlesbar", "Gedruckter Stand: Im Feld steht kein Hash. Es braucht mindestens 16 Zeichen aus 0–9 und a–f, zum Beispiel „Eintrag 12 · 9f3a1c0b7d2e4f61“."},
    {"journal.rsunterbrochen", "Die Kette ist unterbrochen."},
    {"journal.rsneueeintraege", "Neue Einträge stehen in %1."},
    {"journal.rsnichtlesbar", "%1 kann nicht gelesen werden: %2"},
    {"journal.rskeinedatei", "keine gewöhnliche Datei"},
    {"journal.rsdateifehlt", "%1 fehlt."},
    {"journal.rszulang", "%1, Zeile %2: länger als %3 Bytes."},
    {"journal.rskeinutf8", "%1, Zeile %2: kein gültiges UTF-8."},
    {"journal.rskeineintrag", "%1, Zeile %2: kein Journaleintrag."},
    {"journal.rsfeld", "%1, Zeile %2: das Feld „%3“ fehlt oder ist ungültig."},
    {"journal.rsformat", "%1, Zeile %2: unbekannte Formatversion %3."},
    {"journal.rsunvollstaendig", "%1, Zeile %2: die letzte Zeile ist unvollständig."},
    {"journal.rsgeaendert", "%1, Zeile %2: Eintrag %3 (%4) wurde nach dem Schreiben geändert; der folgende Eintrag trägt eine andere Prüfsumme."},
    {"journal.rsfehlen", "%1, Zeile %2: vor Eintrag %3 (%4) fehlen Einträge ab Nr. %5."},
    {"journal.rsreihenfolge", "%1, Zeile %2: Eintrag %3 (%4) steht nicht an seiner Stelle."},
    {"journal.rsneuedatei", "Die Journaldatei ist beschädigt und wird nicht mehr beschrieben; neue Einträge kommen nach %1."},
    {"journal.rsnichtgeschrieben", "Der Journaleintrag konnte nicht geschrieben werden: %1. Er bleibt im Speicher und wird später geschrieben."},
    {"journal.rsungueltig", "Der Journaleintrag ist zu groß oder ungültig und wird nicht geschrieben."},
    {"journal.rsgeaendertwaehrend", "Die Journaldatei wurde gleichzeitig geändert"},
    {"journal.rswartet", "Noch nicht geschrieben"},
    {"journal.rsnachbruch", "Nach der Unterbrechung der Kette: nicht geprüft"},
    {"journal.rssetztfort", "Setzt die Journaldatei %1 fort, deren Kette in Zeile %2 bricht."},
    {"journal.rssetztfortdatei", "Setzt die Journaldatei %1 fort, die nicht gelesen werden konnte."},
    {"journal.rsfortsetzung", "Fortsetzung"},
    {"journal.rsganzekonfiguration", "Vorherige Konfiguration unbekannt: ganze Konfiguration"},
    {"journal.rsjournalzeile", "%1, Zeile %2"},
    // The loop check of the analog outputs ("Schleifentest").
    {"loop.rsmesswertfehlt", "Bitte einen Messwert in mA eintragen."},
    {"loop.rskeinezahl", "Das ist keine Zahl. Bitte den Messwert in mA mit Dezimalkomma eintragen, z. B. 12,03."},
    {"loop.rsnegativ", "Unter −0,5 mA liest das Messgerät verpolt: bitte die Anschlüsse tauschen."},
    {"loop.rszugross", "Über 25 mA ist kein Messwert einer 0–20-mA-Schleife."},
    {"loop.rsbestanden", "Bestanden"},
    {"loop.rsnichtbestanden", "Nicht bestanden"},
    {"loop.rsunvollstaendig", "Unvollständig"},
    {"loop.rsok", "in Ordnung"},
    {"loop.rsfehler", "Fehler"},
    {"loop.rsuebersprungen", "übersprungen"},
    {"loop.rstechniker", "Techniker"},
    {"loop.rsergebnis", "Ergebnis"},
    {"loop.rstoleranz", "Toleranz"},
    {"loop.rsderspanne", "der Spanne"},
    {"loop.rsausgang", "Ausgang %1"},
    {"loop.rscsvzeit", "Zeit"},
    {"loop.rscsvgeraet", "Gerät"},
    {"loop.rscsvkonfigcrc", "Konfig-CRC"},
    {"loop.rscsvtoleranz", "Toleranz (% der Spanne)"},
    {"loop.rscsvpunkt", "Punkt (mA)"},
    {"loop.rscsvausgang", "Ausgang"},
    {"loop.rscsvsignal", "Signal"},
    {"loop.rscsvquelle", "Quelle"},
    {"loop.rscsvmesswert", "Messwert (mA)"},
    {"loop.rscsvfehler", "Fehler (mA)"},
    {"loop.rscsvfehlerprozent", "Fehler (% der Spanne)"},
    {"loop.rsausgaenge", "Ausgang 1: %1 (%2) · Ausgang 2: %3 (%4). Beide Ausgänge führen denselben Prüfstrom."},
    {"loop.rsbereit", "Bereit. »Start« legt den ersten Prüfstrom an beide Ausgänge."},
    {"loop.rsfest", "Ausgänge fest auf %1 mA"},
    {"unit1.rsfreigegebenfrueher", "Ausgänge freigegeben: ein früherer Lauf hatte sie fest auf %1 mA gelassen"},
    {"loop.rseinschwingen", "%1 – Einschwingen: noch %2 s"},
    {"loop.rsablesen", "%1 – bitte die Messwerte eintragen"},
    {"loop.rsnichtgeprueft", "an diesem Punkt nicht geprüft"},
    {"loop.rsnamefehlt", "Bitte den Namen des Technikers eintragen."},
    {"loop.rsgetrennt", "Gerät getrennt: der Test ist angehalten. Ein Messwert wird erst wieder angenommen, wenn der Punkt wiederholt wurde."},
    {"loop.rszurueck", "Gerät wieder verbunden: die Ausgänge wurden freigegeben (Messwert). »Wiederholen« setzt den Test beim Punkt %1 mA fort."},
    {"loop.rszurueckfrei", "Gerät wieder verbunden: die Ausgänge wurden freigegeben (Messwert)."},
    {"loop.rssendefehler", "Der Befehl konnte nicht gesendet werden. Die Ausgänge wurden freigegeben; »Wiederholen« versucht den Punkt erneut."},
    {"loop.rsfreigegeben", "Test beendet, die Ausgänge sind freigegeben (Messwert)."},
    {"loop.rsabgebrochen", "Test abgebrochen, die Ausgänge sind freigegeben (Messwert)."},
    {"loop.rssimuliert", "simuliertes Messgerät: %1 mA"},
    {"loop.rsexportfehler", "Die CSV-Datei konnte nicht geschrieben werden."},
    {"loop.rsgesamt", "Ergebnis: %1"},
    {"loop.rspunkt", "Punkt"},
    {"loop.rsfehlerspalte", "Abweichung"},
    // Items too small to be seen or picked, in a template and in the designer.
    {"unit1.rsvorlageklein", "%1 von <%2> ist kleiner als %3 mm; so ein Element wäre weder zu sehen noch anzuklicken."},
    {"unit1.rsvorlagelinie", "Die Linie ist kürzer als %1 mm; sie wäre weder zu sehen noch anzuklicken."},
    // The designer's notes on values it did not take.
    {"unit1.rsnichtuebernommen", "Nicht übernommen: %1. Ein Element liegt ganz auf der A4-Seite (210 × 297 mm) und ist mindestens 1 mm breit und hoch, eine Linie mindestens 1 mm lang."},
    {"unit1.rsspaltenungueltig", "Spalten „%1“ nicht übernommen: je Spalte eine Breite von 1 bis 210 mm, getrennt durch „;“ (oder „, “), höchstens %2 Spalten."},
    {"unit1.rsspaltenzubreit", "Spalten „%1“ nicht übernommen: die Tabelle wäre breiter als die Seite (210 mm)."},
    {"unit1.rsspaltemittext", "Spalten „%1“ nicht übernommen: Spalte %2 enthält noch Text. Leeren Sie ihre Zellen zuerst."},
    {"unit1.rskeinezeile", "Keine Zeile eingefügt: eine Tabelle passt ganz auf die A4-Seite und hat höchstens %1 Zeilen."},
    {"unit1.rsletztezeile", "Die letzte Zeile bleibt: eine Tabelle hat mindestens eine Zeile. Löschen Sie sonst die ganze Tabelle."},
    // The report variables described in the designer's list.
    {"unit1.rsvargereat", "Name des Geräts, „Tavix-2x Analog“"},
    {"unit1.rsvardatei", "Pfad der Konfigurationsdatei, die zuletzt geöffnet oder gespeichert wurde; leer nach dem Start und nach dem Lesen vom Gerät"},
    {"unit1.rsvarversion", "Version des Programms, z. B. 1.0.0.8"},
    {"unit1.rsvarmbaw", "Messbereich, z. B. 0..5000µS"},
    {"unit1.rsvarzk", "Zellkonstante: 1, 01 oder 001"},
    {"unit1.rsvarzkabgl", "Abgleich der Zellkonstante in Prozent, z. B. -1,5%"},
    {"unit1.rsvartk", "Temperaturkompensation: Nat, oder Lin mit dem Koeffizienten, z. B. Lin 3,0%"},
    {"unit1.rsvarreftemp", "Referenztemperatur: 20° oder 25°"},
    {"unit1.rsvarledgruenmin", "VERTAUSCHT: unterer Schaltpunkt (von) der ROTEN LED, Zeile „rot“ – nicht der grünen"},
    {"unit1.rsvarledgruenmax", "VERTAUSCHT: oberer Schaltpunkt (bis) der ROTEN LED, Zeile „rot“ – nicht der grünen"},
    {"unit1.rsvarledrotmin", "VERTAUSCHT: unterer Schaltpunkt (von) der GRÜNEN LED, Zeile „grün“ – nicht der roten"},
    {"unit1.rsvarledrotmax", "VERTAUSCHT: oberer Schaltpunkt (bis) der GRÜNEN LED, Zeile „grün“ – nicht der roten"},
    {"unit1.rsvarquelle", "Quelle des Analogausgangs %1: LF oder Temperatur"},
    {"unit1.rsvarsignal", "Signal des Analogausgangs %1: 0..20mA oder 4..20mA"},
    // The commissioning record: where the screen's configuration stands with the device.
    {"record.rsnichtaufgeraet", "nicht auf dem Gerät"},
    {"record.rsgeschrieben", "geschrieben am %1"},
    {"record.rsgelesen", "gelesen am %1"},
    {"record.rsbestaetigt", "durch die Prüfsumme der Messung bestätigt am %1"},
    {"record.rsundbestaetigt", ", durch Messung bestätigt am %1"},
    {"record.rsnichtverbunden", "nicht verbunden"},
    {"record.rskeinedatei", "keine Datei"},
    {"record.rskeinjournal", "kein Journal"},
    {"record.rsdateigeaendert", "%1 (die Einstellungen wurden seitdem geändert)"},
    {"record.rskeinschleifentest", "kein Schleifentest mit diesem Gerät"},
    {"record.rsohneseriennummer", "(ohne Seriennummer, nicht unterscheidbar)"},
    {"record.rsmitkonfig", "Konfiguration %1"},
    {"record.rsandere", "(nicht die gedruckte)"},
    {"record.rstknat", "nichtlinear, natürliche Wässer"},
    {"record.rstklin", "linear, %1 %/K"},
    // The record's variables described in the designer's list.
    {"record.rsvardruckdatum", "Datum und Uhrzeit des Drucks (langes Datum der Systemeinstellungen, 24 Stunden)"},
    {"record.rsvarusbgeraet", "Das angeschlossene Gerät: Hersteller, Produkt und Seriennummer, wie es sich am USB meldet, oder „nicht verbunden“"},
    {"record.rsvarkonfigcrc", "Prüfsumme (CRC-16) der Konfiguration auf dem Bildschirm, z. B. 0x1A2B"},
    {"record.rsvarkonfigstand", "Ob die Konfiguration auf dem Gerät ist: geschrieben, gelesen oder durch die Messung bestätigt, mit Datum und Uhrzeit"},
    {"record.rsvardateisha256", "Die ersten 16 Stellen der SHA-256-Prüfsumme der Konfigurationsdatei, wie geöffnet oder gespeichert"},
    {"record.rsvarjournalstand", "Stand des Journals beim Druck: sein neuester Eintrag und die ersten 16 Stellen des SHA-256 seiner Zeile"},
    {"record.rsvarmessbereich", "Messbereich mit Einheit, z. B. 0 … 5.000 µS/cm"},
    {"record.rsvarzellkonstante", "Zellkonstante mit Einheit, z. B. 0,01 cm⁻¹"},
    {"record.rsvartk", "Temperaturkompensation in Worten, z. B. linear, 2,0 %/K"},
    {"record.rsvarskala", "Skalierung des Analogausgangs %1, z. B. 4 mA = 0 µS/cm, 20 mA = 5.000 µS/cm"},
    {"record.rsvarschleifentest", "Der letzte Schleifentest mit diesem Gerät: Ergebnis, Techniker, Toleranz, Zeit und Konfiguration"},
    {"record.rsvarschleifentesttabelle", "Die Punkte des letzten Schleifentests als Tabelle in mehreren Zeilen, für eine Schrift fester Breite"},
    // The loop check's table on the record.
    {"loop.rsmesswert", "Messwert"},
    {"loop.rssoll", "Sollwert"},
    {"record.rsundbestaetigtum", ", durch Messung bestätigt um %1"},
    {"series.rsspaltemessstelle", "Messstelle"},
    {"series.rsspalteseriennummer", "Seriennummer"},
    {"series.rsspaltepruefsumme", "Prüfsumme"},
    {"series.rsspalteruecklesen", "Rücklesen"},
    {"series.rsspalteschleifentest", "Schleifentest"},
    {"series.rsspaltebericht", "Bericht"},
    {"series.rsspalteergebnis", "Ergebnis"},
    {"series.rsbestanden", "bestanden"},
    {"series.rsfehlgeschlagen", "fehlgeschlagen"},
    {"series.rsnichtvorgesehen", "nicht vorgesehen"},
    {"series.rslaeuft", "läuft"},
    {"series.rsinordnung", "in Ordnung"},
    {"series.rsfehler", "Fehler: %1"},
    {"series.rsohneseriennummer", "(keine)"},
    {"series.rsmessstelle", "Messstelle des nächsten Geräts eingeben oder scannen."},
    {"series.rsabziehen", "Gerät abziehen und das nächste anstecken."},
    {"series.rsanstecken", "Gerät für %1 anstecken."},
    {"series.rsohneseriefrage", "Das angesteckte Gerät meldet keine Seriennummer und kann nicht von einem schon beschriebenen unterschieden werden. Die Konfiguration für %1 jetzt schreiben?"},
    {"series.rsschreiben", "Schreiben"},
    {"series.rsnichtgeschrieben", "Nicht geschrieben. Das richtige Gerät anstecken."},
    {"series.rsschongeschrieben", "Das Gerät %1 wurde in dieser Serie schon beschrieben. Noch einmal schreiben?"},
    {"series.rsnochmalschreiben", "Noch einmal schreiben"},
    {"series.rsanderesgeraet", "Das Gerät %1 ist schon beschrieben: abziehen und ein anderes anstecken."},
    {"series.rsschreibt", "Schreibe die Konfiguration für %1 …"},
    {"series.rsliestzurueck", "Lese die Konfiguration von %1 zurück und vergleiche …"},
    {"series.rsschleifentest", "Schleifentest für %1 im Fenster „Schleifentest“ durchführen."},
    {"series.rskeineantwort", "keine Antwort vom Gerät"},
    {"series.rsschreibfehler", "Schreiben fehlgeschlagen: %1"},
    {"series.rsrueckfehler", "Rücklesen fehlgeschlagen: %1"},
    {"series.rsabgezogenschreiben", "Gerät beim Schreiben abgezogen"},
    {"series.rsabgezogenruecklesen", "Gerät beim Rücklesen abgezogen"},
    {"series.rsabgezogenschleife", "Gerät beim Schleifentest abgezogen"},
    {"series.rsbeschaeftigt", "eine andere Übertragung läuft"},
    {"series.rsabweichung", "rückgelesene Konfiguration weicht ab (Byte %1)"},
    {"series.rsschleifenichtgestartet", "Schleifentest konnte nicht starten"},
    {"series.rsschleifenichtbestanden", "Schleifentest nicht bestanden"},
    {"series.rsschleifeunvollstaendig", "Schleifentest abgebrochen oder unvollständig"},
    {"series.rsberichtfehler", "Bericht nicht gespeichert: %1"},
    {"series.rsgeraetok", "%1: in Ordnung."},
    {"series.rsgeraetfehler", "%1: %2."},
    {"series.rsbeendet", "Serie beendet"},
    {"series.rsseriebeendet", "Serie beendet: %1 in Ordnung, %2 mit Fehler."},
    {"series.rsstand", "%1 in Ordnung, %2 mit Fehler"},
    {"series.rsuebersichtfehler", "Die Übersicht %1 konnte nicht geschrieben werden: %2"},
    {"series.rsuebersicht", "Übersicht: %1"},
    {"series.rsvon", "%1 von %2"},
    {"series.rsgeraetnr", "Gerät %1"},
    {"series.rslaeuftschon", "Eine Serie läuft schon."},
    {"series.rskeinordner", "Bitte einen Ordner für die Berichte angeben."},
    {"series.rsordnerfehlt", "Der Ordner %1 ist nicht vorhanden."},
    {"series.rskeinedatei", "Bitte eine Konfigurationsdatei wählen."},
    {"series.rsdateiwerte", "Die Datei enthält Werte, die der Bildschirm beim Öffnen ändern würde: %1. Öffnen Sie sie mit „Öffnen“, prüfen Sie die Werte und starten Sie die Serie mit der Konfiguration des Bildschirms."},
    {"series.rsdateititel", "Konfiguration der Serie öffnen"},
    {"series.rsordnertitel", "Ordner für die Berichte"},
    {"series.rsseitetitel", "Serieninbetriebnahme"},
    {"series.rsseitedatum", "Datum: %1 · Techniker: %2"},
    {"series.rsseitekonfig", "Konfiguration: Prüfsumme %1 · %2"},
    {"series.rsbildschirm", "vom Bildschirm"},
    {"series.rssimulationende", "Die simulierte Serie hat kein weiteres Gerät."},
    {"series.rseinrichten", "Serie einrichten und „Serie starten“ wählen."},
    {"series.rsbeendenfrage", "Die Serie läuft noch. Jetzt beenden und die Übersicht schreiben?"},
    {"series.rsbeenden", "Serie beenden"},
    {"series.rswarten", "Das Gerät antwortet gerade; bitte einen Augenblick warten."},
    {"series.rsberichtmessstelle", "Messstelle: %1"},
    {"series.rsberichttechniker", "Techniker: %1"},
    {"series.rsberichtserie", "Serie: %1"},
    {"series.rsberichtnicht", "Nicht in Betrieb genommen: %1"},
    {"series.rsfehlerkurz", "Fehler"},
    {"series.rsgruende", "Gründe:"},
};

// A key given twice would show one of its texts wherever the other is meant.
constexpr bool sameKey(const char *a, const char *b)
{
    // Walks both strings in step while a has not ended and the two characters agree. It stops at
    // a's terminator or at the first difference, whichever comes first. A terminator in b alone
    // also stops the loop, because it then differs from a's character, so neither pointer ever
    // runs past its own end.
    while (*a != '\0' && *a == *b) {
        // Both pointers advance together, so at every test they point at the same position in
        // their strings.
        ++a;
        ++b;
    }
    // The strings are equal only when the loop stopped with both pointers at a terminator. For
    // "unit1.rsversion" against "unit1.rsversionskonflikt" the loop runs through all of the
    // shorter key and stops at its terminator, where b still shows 's', so the result is false. A
    // key that is a prefix of another never counts as the same key.
    return *a == *b;
}

// Compares every pair of entries once, so n entries cost n·(n−1)/2 calls of sameKey. The only
// caller is the static_assert below, so all of this work happens while compiling and none at run
// time.
constexpr bool keysUnique()
{
    // The outer index picks each entry in turn as the left side of its pairs.
    for (std::size_t i = 0; i < std::size(kMessages); ++i) {
        // Starting j at i + 1 skips comparing an entry with itself, which would always match. It
        // also skips pairs already compared the other way round.
        for (std::size_t j = i + 1; j < std::size(kMessages); ++j) {
            // Only the keys are compared; German texts may repeat. "Temperatur" does so under
            // unit1.rsquelletemp, unit1.rsverlauftemperatur and unit1.rscsvtemperatur, and each of
            // these keys still has its own entry.
            if (sameKey(kMessages[i].key, kMessages[j].key))
                return false;
        }
    }
    // Reached only when no pair matched, which includes a table of zero or one entries.
    return true;
}
// A duplicated key stops the build with this message. Without the check, findDefinition would
// return the earlier entry and the later one would never be shown.
static_assert(keysUnique(), "a key of the message catalogue is given twice");

// Finds a key by a linear scan over the table in declaration order; because keys are unique, the
// first match is the only one. The pointer returned points into the static table and stays valid
// for the whole run. It is nullptr for a key not in the table, which includes an empty key, since
// no entry has an empty key.
const MessageDefinition *findDefinition(QStringView key)
{
    // Iterates by reference so that the address taken below is that of the table's own element and
    // not of a copy.
    for (const auto &definition : kMessages) {
        // Each stored key is wrapped as a Latin-1 view and compared with the UTF-16 key without
        // building a QString per entry. The keys are plain ASCII, so Latin-1 reads them exactly.
        // The comparison is case-sensitive, so "Unit1.rsversion" finds nothing.
        if (key == QLatin1String(definition.key))
            return &definition;
    }
    // The callers decide what an unknown key becomes: text falls back to the key, and germanText
    // to a null string.
    return nullptr;
}

} // namespace

// Gives the whole table read-only and in declaration order. The span's size is the number of
// entries, and its elements live for the program's lifetime, so a caller may keep pointers or the
// span itself.
std::span<const MessageDefinition> messageDefinitions()
{
    // The array converts to a span of its full extent; nothing is copied.
    return kMessages;
}

// Returns the one catalogue the program shares. Every translation set through it is seen by all
// later calls of text, from any caller.
MessageCatalogue &MessageCatalogue::instance()
{
    // A function-local static is built on the first call only. C++ guarantees that this
    // construction runs once even when first calls come from several threads together.
    static MessageCatalogue catalogue;
    // A reference is returned, so callers act on this single object and never on a copy.
    return catalogue;
}

// Resolves a key in up to three steps: a non-empty translation, else the German text of the table,
// else the key itself. For "unit5.rskopieren" with no translations loaded, the result is
// "Kopieren". With a translation map holding that key, the result is the translation. For
// "foo.bar", which is in neither, the result is "foo.bar", so an unknown key shows up on screen as
// its own name. Placeholders such as %1 come back as stored and unfilled.
QString MessageCatalogue::text(QStringView key) const
{
    // The hash is keyed by QString, so the view is copied into one for the lookup. constFind keeps
    // a const lookup that never detaches the hash.
    const auto translated = m_translations.constFind(key.toString());
    // An empty translation counts as missing. A translated entry left blank therefore shows the
    // German text rather than a blank label. With the key "unit1.rsversion" mapped to "", the
    // result is "Version".
    if (translated != m_translations.constEnd() && !translated->isEmpty())
        return *translated;
    // Translations may carry keys the table lacks; such keys are served by the branch above. The
    // table is consulted only when no usable translation was found.
    if (const MessageDefinition *definition = findDefinition(key))
        return QString::fromUtf8(definition->german);
    // Gives back the key as it was passed, which is empty only if the key was empty.
    return key.toString();
}

// Gives the table's German text whatever translation is loaded, and reads no catalogue state.
// Unlike text, an unknown key yields a null QString rather than the key, so a caller can tell a
// string that is not a message key apart from one that is.
QString MessageCatalogue::germanText(QStringView key)
{
    // Uses the same lookup as text, so key matching is case-sensitive here as well.
    const MessageDefinition *definition = findDefinition(key);
    // The German texts are decoded as UTF-8, which keeps umlauts, ß, typographic quotes and
    // symbols such as µ, × and ⁻¹ as single characters.
    return definition ? QString::fromUtf8(definition->german) : QString();
}

// Replaces all translations at once. Keys missing from the new map fall back to German in text;
// they do not keep the previous language's texts. The map is taken by value and moved in, so a
// caller passing a temporary or a moved map hands it over without a copy of its entries.
void MessageCatalogue::setTranslations(QHash<QString, QString> translations)
{
    // Assignment drops every earlier entry, so no text of an earlier language survives a switch.
    m_translations = std::move(translations);
}

// Empties the translations. Afterwards text gives the German text for every key in the table, and
// the key itself for any other key.
void MessageCatalogue::clearTranslations()
{
    // Only the translations are reset; the German table is static and is never altered.
    m_translations.clear();
}

} // namespace tavix::i18n
