// Language names, the catalogues and flags beside the program, and the
// language the program starts in.

#include "i18n/languagefiles.h"
#include "i18n/languagenames.h"
#include "i18n/startuplanguage.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace tavix::i18n;
using namespace Qt::StringLiterals;

namespace {

// Every catalogue file name must begin with this name; findCatalogues, catalogueCode and
// catalogueFor are each given it.
const QString Program = u"Tavix-2xAnalog"_s;

// mkpath first creates any missing parent folders, so nested paths such as languages/a/b can be
// made. Opening for writing leaves an empty file, which is all the lookups look at.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Makes the found paths relative to the temporary folder, so the expectations do not depend on
// where that folder was created.
QStringList relative(const QTemporaryDir &dir, const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths)
        result.append(QDir(dir.path()).relativeFilePath(path));
    return result;
}

} // namespace

class TstLanguageFiles : public QObject
{
    Q_OBJECT

private slots:
    void languageName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        // The rows show the lookup. Only ASCII A to Z is lowered, and the first two letters are
        // matched, so "pt_BR" and "en - English" both find a row. One letter, an empty text or an
        // unknown code gives "Unknown".
        QTest::newRow("de") << u"de"_s << u"German"_s;
        QTest::newRow("upper case") << u"DE"_s << u"German"_s;
        QTest::newRow("mixed case") << u"fR"_s << u"French"_s;
        QTest::newRow("with region") << u"pt_BR"_s << u"Portuguese"_s;
        QTest::newRow("entry text") << u"en - English"_s << u"English"_s;
        QTest::newRow("not in the table") << u"xx"_s << u"Unknown"_s;
        // yy is the table's first code, yet it still returns "Unknown".
        QTest::newRow("yy itself") << u"yy"_s << u"Unknown"_s;
        QTest::newRow("one letter") << u"d"_s << u"Unknown"_s;
        QTest::newRow("empty") << QString() << u"Unknown"_s;
        QTest::newRow("only A to Z are lowered") << u"D\u00c9"_s << u"Unknown"_s;
        // Names come back as the table stores them, quotes included.
        QTest::newRow("quoted name") << u"nl"_s << u"\"Dutch, Flemish\""_s;
        QTest::newRow("nb") << u"nb"_s << u"Norwegian Bokm\u00e5l"_s;
        QTest::newRow("vo") << u"vo"_s << u"Volap\u00fck"_s;
        QTest::newRow("km") << u"km"_s << u"Central Khmer"_s;
        QTest::newRow("cu") << u"cu"_s << u"Church Slavic"_s;
        QTest::newRow("fy") << u"fy"_s << u"Western Frisian"_s;
        QTest::newRow("last row") << u"zu"_s << u"Zulu"_s;
    }

    void languageName()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(LanguageName(text), name);
    }

    void tableOrderAndCodes()
    {
        // The expected codes in table order, split at each comma and space.
        const QStringList order = u"yy, ab, aa, af, ak, sq, am, ar, an, hy, as, av, ae, ay, az, bm, ba, eu, be, bn, "
            "bi, bs, br, bg, my, ca, ch, ce, ny, zh, cv, kw, co, cr, hr, cs, da, dv, nl, dz, en, eo, et, ee, fo, fj, "
            "fi, fr, ff, gl, ka, de, el, gn, gu, ht, ha, he, hz, hi, ho, hu, ia, id, ie, ga, ig, ik, io, is, it, iu, "
            "ja, jv, kl, kn, kr, ks, kk, km, ki, rw, ky, kv, kg, ko, ku, kj, la, lb, lg, li, ln, lo, lt, lu, lv, gv, "
            "mk, mg, ms, ml, mt, mi, mr, mh, mn, na, nv, nd, ne, ng, nb, nn, no, ii, nr, oc, oj, cu, om, or, os, pa, "
            "pi, fa, pl, ps, pt, qu, rm, rn, ro, ru, sa, sc, sd, se, sm, sg, sr, gd, sn, si, sk, sl, so, st, es, su, "
            "sw, ss, sv, ta, te, tg, th, ti, bo, tk, tl, tn, to, tr, ts, tt, tw, ty, ug, uk, ur, uz, ve, vi, vo, wa, "
            "cy, wo, fy, xh, yi, yo, za, zu"_s.split(u", "_s);
        QStringList codes;
        QSet<QString> names;
        for (const LanguageNameRow &row : LanguageNameTable) {
            codes.append(QString::fromLatin1(row.code));
            names.insert(QString::fromUtf8(row.name));
        }
        QCOMPARE(codes, order);
        // A QSet drops duplicates, so equal sizes show that each name appears only once.
        QCOMPARE(names.size(), int(LanguageNameTable.size())); // no name copied onto a second row
    }

    // Catalogues in search order: name order ignoring case within a folder,
    // files before sub-folders; only program name + ".*.po" counts.
    void findsCataloguesInOrder()
    {
        // QTemporaryDir removes the folder and everything in it when the test ends.
        QTemporaryDir dir;
        // Made in an order unlike the expected one.
        for (const char *name : {"languages/sub/Tavix-2xAnalog.it.po", "languages/Tavix-2xAnalog.fr.po",
                                 "languages/a/Tavix-2xAnalog.es.po", "languages/Tavix-2xAnalog.DA.po",
                                 "languages/Tavix-2xAnalog.en.po", "languages/tavix-2xanalog.nl.PO",
                                 "languages/Tavix-2xAnalog.pt_BR.po", "languages/a/b/Tavix-2xAnalog.ru.po",
                                 "languages/Tavix-2xAnalog.de.po",
                                 // not catalogues of this program
                                 "languages/Tavix-2xAnalog.po", "languages/Tavix-2xAnalog.en.mo",
                                 "languages/Tavix-2xAnalog.en.pot", "languages/Other.en.po",
                                 "languages/Tavix-2xAnalogX.en.po", "Tavix-2xAnalog.sv.po"})
            touch(dir.filePath(QString::fromLatin1(name)));
        // A folder named like a catalogue must not be listed.
        QDir(dir.filePath(u"languages/Tavix-2xAnalog.xx.po"_s)).mkpath(u"."_s); // a folder, not a file

        const QStringList found = findCatalogues(dir.path(), Program);
        // DA before de shows that sorting ignores case. A lower-case program name and the .PO
        // ending still match. The files directly in languages come before a, a/b and sub. Names
        // without a code, .mo and .pot files, other programs, a longer program name and a file
        // outside languages are all left out.
        QCOMPARE(relative(dir, found),
                 (QStringList{u"languages/Tavix-2xAnalog.DA.po"_s, u"languages/Tavix-2xAnalog.de.po"_s,
                              u"languages/Tavix-2xAnalog.en.po"_s, u"languages/Tavix-2xAnalog.fr.po"_s,
                              u"languages/tavix-2xanalog.nl.PO"_s, u"languages/Tavix-2xAnalog.pt_BR.po"_s,
                              u"languages/a/Tavix-2xAnalog.es.po"_s, u"languages/a/b/Tavix-2xAnalog.ru.po"_s,
                              u"languages/sub/Tavix-2xAnalog.it.po"_s}));
        // catalogueCode keeps the case of the code ("DA") and drops a region, so pt_BR gives "pt".
        QCOMPARE(catalogueCode(found[0], Program), u"DA"_s);
        QCOMPARE(catalogueCode(found[5], Program), u"pt"_s);
    }

    void noLanguagesFolder()
    {
        QTemporaryDir dir;
        // A missing languages folder gives an empty list, not an error.
        QVERIFY(findCatalogues(dir.path(), Program).isEmpty());
    }

    void flagPath_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("flag");
        // The flag is the lowered code plus ".bmp", looked for only in the languages folder
        // itself. Without one, yy.bmp is returned, and a flag in a sub-folder is not found.
        QTest::newRow("own flag") << u"de"_s << u"de.bmp"_s;
        QTest::newRow("upper-case code, lower-case file") << u"FR"_s << u"fr.bmp"_s;
        QTest::newRow("no flag") << u"xx"_s << u"yy.bmp"_s;
        QTest::newRow("flag in a sub-folder does not count") << u"it"_s << u"yy.bmp"_s;
    }

    void flagPath()
    {
        QFETCH(QString, code);
        QFETCH(QString, flag);
        QTemporaryDir dir;
        for (const char *name : {"languages/de.bmp", "languages/fr.bmp", "languages/yy.bmp", "languages/sub/it.bmp"})
            touch(dir.filePath(QString::fromLatin1(name)));
#ifdef Q_OS_WIN
        // File names are case-insensitive there: "FR.bmp" is the file fr.bmp.
        QCOMPARE(tavix::i18n::flagPath(dir.path(), code).toLower(), dir.filePath(u"languages/"_s + flag).toLower());
#else
        QCOMPARE(tavix::i18n::flagPath(dir.path(), code), dir.filePath(u"languages/"_s + flag));
#endif
    }

    void catalogueFor_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("catalogue");
        // Against the list in catalogueFor: "de" takes DE.po, a case-insensitive exact match, over
        // the region file de_AT. pt_PT takes its own region file. en_GB falls back to en, and of
        // the two en files the first listed (a/) wins. A bare "pt" takes the first region file,
        // pt_BR. An encoding suffix is dropped. Only two-letter codes count, so "C" and "deu" find
        // nothing.
        QTest::newRow("exact") << u"en"_s << u"a/Tavix-2xAnalog.en.po"_s;
        QTest::newRow("upper-case file before a region file") << u"de"_s << u"Tavix-2xAnalog.DE.po"_s;
        QTest::newRow("region file first") << u"pt_PT"_s << u"Tavix-2xAnalog.pt_PT.po"_s;
        QTest::newRow("language without region") << u"en_GB"_s << u"a/Tavix-2xAnalog.en.po"_s;
        QTest::newRow("language of a region file") << u"pt"_s << u"Tavix-2xAnalog.pt_BR.po"_s;
        QTest::newRow("encoding dropped") << u"en_US.UTF-8"_s << u"a/Tavix-2xAnalog.en.po"_s;
        QTest::newRow("none") << u"it"_s << QString();
        QTest::newRow("not a language") << u"C"_s << QString();
        QTest::newRow("three letters are not two") << u"deu"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void catalogueFor()
    {
        QFETCH(QString, language);
        QFETCH(QString, catalogue);
        const QStringList catalogues{u"Tavix-2xAnalog.de_AT.po"_s, u"Tavix-2xAnalog.DE.po"_s, u"Tavix-2xAnalog.pt_BR.po"_s,
                                     u"Tavix-2xAnalog.pt_PT.po"_s, u"a/Tavix-2xAnalog.en.po"_s,
                                     u"b/Tavix-2xAnalog.en.po"_s};
        // catalogueFor chooses from the given list of names, so these files need not exist on
        // disk.
        QCOMPARE(tavix::i18n::catalogueFor(catalogues, Program, language), catalogue);
    }

    void startupLanguage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("language");
        const QString program = u"Tavix-2xAnalog"_s;
        // Order of choice: a -l or --lang argument, then lang cut at its encoding and modifier,
        // then the system locale.
        QTest::newRow("-l") << QStringList{program, u"-l"_s, u"fr"_s} << u"de_DE.UTF-8"_s << u"en_US"_s << u"fr"_s;
        QTest::newRow("--lang") << QStringList{program, u"--lang"_s, u"fr"_s} << u"de"_s << u"en_US"_s << u"fr"_s;
        QTest::newRow("--lang=") << QStringList{program, u"--lang=pt_BR"_s} << u"de"_s << u"en_US"_s << u"pt_BR"_s;
        // The first option decides, even when a later one names another language.
        QTest::newRow("first option wins") << QStringList{program, u"-l"_s, u"fr"_s, u"--lang=en"_s} << QString()
                                           << QString() << u"fr"_s;
        // -l with nothing after it is ignored, and lang gives "de_DE" once ".UTF-8" is cut off.
        QTest::newRow("option without value") << QStringList{program, u"-l"_s} << u"de_DE.UTF-8"_s << u"en_US"_s
                                              << u"de_DE"_s;
        // An empty --lang= counts as no option, and the following "x" is not taken as its value.
        QTest::newRow("empty --lang=") << QStringList{program, u"--lang="_s, u"x"_s} << u"de"_s << u"en_US"_s << u"de"_s;
        // The first argument is skipped as the program's name, so the -l there is never read.
        QTest::newRow("the program is not an option") << QStringList{u"-l"_s, u"fr"_s} << u"de"_s << QString() << u"de"_s;
        QTest::newRow("LANG with encoding and modifier") << QStringList{program} << u"de_DE.UTF-8@euro"_s
                                                         << u"en_US"_s << u"de_DE"_s;
        QTest::newRow("system locale") << QStringList{program} << QString() << u"fr_CH"_s << u"fr_CH"_s;
        QTest::newRow("nothing") << QStringList{program} << QString() << QString() << QString();
        // -lang is not one of the options, so its "fr" is ignored. With lang empty, the system
        // locale decides.
        QTest::newRow("other options ignored") << QStringList{program, u"--platform"_s, u"offscreen"_s, u"-lang"_s, u"fr"_s}
                                               << QString() << u"en_US"_s << u"en_US"_s;
    }

    void startupLanguage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, lang);
        QFETCH(QString, system);
        QFETCH(QString, language);
        QCOMPARE(tavix::i18n::startupLanguage(arguments, lang, system), language);
    }
};

// No application object is created; these tests need only files and strings.
QTEST_APPLESS_MAIN(TstLanguageFiles)
#include "tst_languagefiles.moc"
