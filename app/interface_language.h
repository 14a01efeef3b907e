#pragma once
// Qt's own texts (file dialogs, message box buttons) in the interface language.
#include <QTranslator>

#include "presets/text_catalogue.h"

namespace corvane {

// Makes the locale that the loaded texts name (APPLICATION key locale; the
// system's when empty) the default one and installs Qt's translations for it
// into translator, which must outlive their use. False when Qt has none for
// that language (Qt's English texts stay).
bool install_qt_translations(const presets::TextCatalogue& texts, QTranslator& translator);

}  // namespace corvane
