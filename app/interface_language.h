#pragma once
// Qt's own texts (file dialogs, message box buttons) in the interface language.
#include <QTranslator>
#include <string>

namespace corvane {

// Makes the language file's locale the default one and installs Qt's
// translations for it into translator, which must outlive their use. False
// when Qt has none for that language (Qt's English texts stay).
bool install_qt_translations(const std::string& language_file, QTranslator& translator);

}  // namespace corvane
