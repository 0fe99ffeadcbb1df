// A configuration file (".qob") through the INI reader and the key mapping,
// then through "Öffnen" of the main window on the offscreen platform.
//
// Besides crashes and undefined behaviour it checks:
// - the INI document gives back every byte it read;
// - after the settings are written into a file, reading it gives this
//   program's type and version, and from the second write on the file no
//   longer changes;
// - a file the window refuses changes no setting;
// - what a file put on the screen, saved and opened again from the start
//   settings, is on the screen again and saves to the same bytes.

#include "fuzzcheck.h"
#include "fuzzwindows.h"

#include "app/fileversion.h"
#include "app/rangetable.h"
#include "configfile/configfile.h"
#include "configfile/inidocument.h"

#include <QFile>

#include <cstdint>

namespace configfile = tavix::configfile;

namespace {

QByteArray written(configfile::IniDocument document, const QString &version)
{
    configfile::writeConfiguration(document, version, configfile::readConfiguration(document).config);
    return document.toBytes();
}

struct FileMenu
{
    FuzzWindows &windows = fuzzWindows();
    QString answer;
    QStringList messages;
    QByteArray startBytes;

    FileMenu()
    {
        windows.form1()->setPrompts({.askFilePath = [this](const TForm1::FileQuestion &) { return answer; },
                                     .showMessage = [this](const QString &text) { messages << text; }});
        startBytes = save(QStringLiteral("start.qob"));
    }

    QString path(const QString &name) const { return windows.dir.filePath(name); }

    void open(const QString &name)
    {
        answer = path(name);
        windows.form1()->ffnen1Click();
    }

    // Saves into a new file and gives its bytes.
    QByteArray save(const QString &name)
    {
        QFile::remove(path(name));
        windows.form1()->SaveAs(path(name));
        QFile file(path(name));
        require(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

FileMenu &fileMenu()
{
    static FileMenu menu;
    return menu;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fileMenu();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString version = tavix::ReadFileVersion();

    configfile::IniDocument document;
    const bool readable = configfile::readIniBytes(bytes, &document).ok();
    const configfile::StoredConfiguration stored = configfile::readConfiguration(document);
    if (readable) {
        require(document.toBytes() == bytes);
        const QByteArray once = written(document, version);
        const configfile::IniDocument again = configfile::IniDocument::fromBytes(once);
        const configfile::StoredConfiguration reread = configfile::readConfiguration(again);
        require(reread.type == QLatin1String(configfile::ProgramType));
        require(reread.version == version);
        const QByteArray twice = written(again, version);
        require(written(configfile::IniDocument::fromBytes(twice), version) == twice);
    }

    FileMenu &menu = fileMenu();
    menu.open(QStringLiteral("start.qob"));
    {
        QFile file(menu.path(QStringLiteral("input.qob")));
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }
    menu.messages.clear();
    menu.open(QStringLiteral("input.qob"));
    const QByteArray shown = menu.save(QStringLiteral("shown.qob"));
    const bool refused = !readable || stored.type != QLatin1String(configfile::ProgramType)
        || !tavix::rangeRow(stored.config.rangeIndex);
    if (refused)
        require(shown == menu.startBytes);

    menu.open(QStringLiteral("start.qob"));
    menu.open(QStringLiteral("shown.qob"));
    require(menu.save(QStringLiteral("again.qob")) == shown);
    QCoreApplication::sendPostedEvents();
    return 0;
}
