/*
 * Switches Qt's default locale and its built-in texts together, using the system locale when the
 * language file names none.
 */
#include "app/interface_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include "presets/settings.h"
#include "presets/text_keys.h"

namespace corvane {

bool install_qt_translations(const std::string& language_file, QTranslator& translator) {
  const QString name =
      QString::fromStdString(presets::read_language_text(presets::text_keys::kInterfaceLocale, language_file));
  const QLocale locale = name.isEmpty() ? QLocale::system() : QLocale(name);
  QLocale::setDefault(locale);
  // Taken out first because a repeated call may reuse a translator already installed; after a
  // failed load it stays out.
  QCoreApplication::removeTranslator(&translator);
  if (!translator.load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  return QCoreApplication::installTranslator(&translator);
}

}  // namespace corvane
