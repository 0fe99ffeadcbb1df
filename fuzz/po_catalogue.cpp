// A translation catalogue (PO text) through the PO reader and the split into
// resource strings and form texts, then into the message catalogue the
// windows read their texts from.
//
// Besides crashes, hangs and undefined behaviour it checks that a catalogue
// read only in part still says where it stopped, and that every resource
// string reads as some text once the catalogue is loaded.

#include "fuzzcheck.h"
#include "i18n/messages.h"
#include "i18n/poreader.h"
#include "i18n/translationtables.h"

#include <cstdint>

namespace i18n = tavix::i18n;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const i18n::PoCatalogue catalogue = i18n::readPo(bytes);
    require(catalogue.isComplete() == (catalogue.errorLine == 0));
    for (const i18n::PoEntry &entry : catalogue.entries)
        require(entry.isHeader() || !entry.translations.isEmpty());

    i18n::TranslationTables tables = i18n::translationTables(catalogue.entries);
    i18n::MessageCatalogue &messages = i18n::MessageCatalogue::instance();
    messages.setTranslations(std::move(tables.messages));
    for (const i18n::MessageDefinition &definition : i18n::messageDefinitions())
        require(!messages.text(QString::fromLatin1(definition.key)).isEmpty());
    messages.clearTranslations();
    return 0;
}
