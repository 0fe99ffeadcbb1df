#pragma once

// A journal in a scratch folder, entries of every action as the program
// makes them, and the faults a journal file meets on disk.

#include "journal/journal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#endif

namespace journal = tavix::journal;

// The n-th entry of a working day: a write, a read, a file opened and saved,
// a loop check, and again, with two devices.
inline journal::JournalEntry sampleEntry(int n)
{
    journal::JournalEntry e;
    e.time = QDateTime(QDate(2024, 5, 1), QTime(8, 0).addSecs(n * 600), QTimeZone(7200));
    e.user = QStringLiteral("techniker");
    e.computer = QStringLiteral("PC-LABOR");
    e.manufacturer = QStringLiteral("QOB");
    e.product = n % 2 ? QStringLiteral("Tavix-2xAnalog") : QStringLiteral("Tavix-2xAnalog B");
    if (n % 2)
        e.serial = QStringLiteral("T2A-0815"); // "B" reports none
    e.action = journal::AllActions[n % 5];
    switch (e.action) {
    case journal::Action::Write:
        e.checksumBefore = 0x1E05;
        e.checksumAfter = 0x2A00 + n;
        e.changes = {{QStringLiteral("range"), QStringLiteral("5.000µS"), QStringLiteral("2.000µS")},
                     {QStringLiteral("redRange"), QStringLiteral("2.000 – 5.000 µS/cm"), QStringLiteral("800 – 2.000 µS/cm")}};
        break;
    case journal::Action::Read:
        e.checksumAfter = 0x1E05;
        e.configuration = {{QStringLiteral("range"), QStringLiteral("5.000µS")},
                           {QStringLiteral("analog2Source"), QStringLiteral("Temperatur")}};
        break;
    case journal::Action::Open:
    case journal::Action::Save:
        e.manufacturer.clear();
        e.product.clear();
        e.serial.clear();
        e.checksumAfter = 0x1E05;
        e.path = QStringLiteral("/home/techniker/Anlage \"Nord\"; Becken %1.qob").arg(n);
        e.sha256 = QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(n), QCryptographicHash::Sha256).toHex());
        break;
    case journal::Action::LoopCheck:
        e.checksumBefore = e.checksumAfter = 0x1E05;
        e.loopCheck = {
            {QStringLiteral("technician"), QStringLiteral("Anna Berg")},
            {QStringLiteral("outcome"), QStringLiteral("failed")},
            {QStringLiteral("tolerance"), 0.5},
            {QStringLiteral("settling"), 2},
            {QStringLiteral("outputs"), QJsonArray{QJsonObject{{QStringLiteral("signal"), QStringLiteral("4..20mA")},
                                                               {QStringLiteral("source"), QStringLiteral("LF")}},
                                                   QJsonObject{{QStringLiteral("signal"), QStringLiteral("4..20mA")},
                                                               {QStringLiteral("source"), QStringLiteral("Temperatur")}}}},
            {QStringLiteral("points"),
             QJsonArray{QJsonObject{{QStringLiteral("mA"), 4},
                                    {QStringLiteral("out1"), QJsonObject{{QStringLiteral("verdict"), QStringLiteral("pass")},
                                                                         {QStringLiteral("reading"), 4.01},
                                                                         {QStringLiteral("error"), 0.01},
                                                                         {QStringLiteral("percent"), 0.0625}}},
                                    {QStringLiteral("out2"), QJsonObject{{QStringLiteral("verdict"), QStringLiteral("fail")},
                                                                         {QStringLiteral("reading"), 4.31},
                                                                         {QStringLiteral("error"), 0.31},
                                                                         {QStringLiteral("percent"), 1.9375}}}}}}};
        break;
    }
    return e;
}

struct JournalFixture
{
    QTemporaryDir dir;

    QString path(const QString &name = QStringLiteral("journal.jsonl")) const { return dir.filePath(name); }

    QByteArray bytes(const QString &name = QStringLiteral("journal.jsonl")) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The lines of a file, without their line ends.
    QList<QByteArray> lines(const QString &name = QStringLiteral("journal.jsonl")) const
    {
        QList<QByteArray> result = bytes(name).split('\n');
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

    bool write(const QByteArray &bytes, const QString &name = QStringLiteral("journal.jsonl")) const
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    // A journal of `count` entries, written by the journal itself.
    bool writeEntries(int count) const
    {
        journal::Journal j(path());
        j.open();
        for (int n = 0; n < count; ++n) {
            if (!j.append(sampleEntry(n)).written)
                return false;
        }
        return true;
    }
};

inline QByteArray sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// What makes a write fail, for the life of the object. FileSizeLimit: files
// may not grow beyond `limit` bytes (a full disk, for this process alone; a
// write that crosses it is cut short). ReadOnly: the journal's folder and file
// lose their write rights; root ignores rights, so this thread then checks
// file access as the user "nobody" (the file-system user id, which drops
// root's override).
struct WriteObstacle
{
    enum Kind { FileSizeLimit, ReadOnly };
    Kind kind;
    bool ok = true;
#ifdef Q_OS_UNIX
    rlimit saved{};
    QString folder;
#endif

    WriteObstacle(Kind k, [[maybe_unused]] const QString &journalFolder, [[maybe_unused]] qint64 limit = 0) : kind(k)
    {
#ifdef Q_OS_UNIX
        if (kind == FileSizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            ok = getrlimit(RLIMIT_FSIZE, &saved) == 0;
            rlimit small = saved;
            small.rlim_cur = rlim_t(limit);
            ok = ok && setrlimit(RLIMIT_FSIZE, &small) == 0;
        }
#endif
#ifdef Q_OS_LINUX
        if (kind == ReadOnly) {
            folder = journalFolder;
            ok = chmod(QFile::encodeName(folder).constData(), 0555) == 0;
            for (const QString &name : QDir(folder).entryList(QDir::Files))
                ok = ok && chmod(QFile::encodeName(QDir(folder).filePath(name)).constData(), 0444) == 0;
            if (geteuid() == 0) {
                setfsuid(65534);
                ok = ok && setfsuid(uid_t(-1)) == 65534;
            }
        }
#else
        Q_UNUSED(journalFolder);
#endif
    }

    ~WriteObstacle()
    {
#ifdef Q_OS_UNIX
        if (kind == FileSizeLimit)
            setrlimit(RLIMIT_FSIZE, &saved);
#endif
#ifdef Q_OS_LINUX
        if (kind == ReadOnly) {
            if (geteuid() == 0)
                setfsuid(0);
            chmod(QFile::encodeName(folder).constData(), 0755);
            for (const QString &name : QDir(folder).entryList(QDir::Files))
                chmod(QFile::encodeName(QDir(folder).filePath(name)).constData(), 0644);
        }
#endif
    }
};
