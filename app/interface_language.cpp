/*
 * Sets Qt's default locale from the loaded texts, falling back to the system's, and fills one
 * translator with Qt's texts for it.
 */
#include "app/interface_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include "presets/text_keys.h"

namespace corvane {

bool install_qt_translations(const presets::TextCatalogue& texts, QTranslator& translator) {
  const QString name = QString::fromStdString(texts.text(presets::text_keys::kInterfaceLocale));
  const QLocale locale = name.isEmpty() ? QLocale::system() : QLocale(name);
  QLocale::setDefault(locale);
  // Taken out before loading, so a repeated call never installs it twice and a failed load leaves
  // it uninstalled.
  QCoreApplication::removeTranslator(&translator);
  if (!translator.load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  return QCoreApplication::installTranslator(&translator);
}

}  // namespace corvane
