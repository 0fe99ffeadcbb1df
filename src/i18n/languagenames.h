#pragma once

// English names of the two-letter language codes, for the language selector.

#include <QString>

#include <array>

namespace tavix::i18n {

struct LanguageNameRow
{
    const char *code;   // two lower-case letters
    const char *name;   // English name (UTF-8)
};

// Row 0 is "yy", "Unknown"; then the two-letter codes of ISO 639-1.
extern const std::array<LanguageNameRow, 184> LanguageNameTable;

// The English name for the first two characters of text (A to Z lowered,
// compared exactly); "Unknown" when the table has no such code.
QString LanguageName(const QString &text);

} // namespace tavix::i18n
