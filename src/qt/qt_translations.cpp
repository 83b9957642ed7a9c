#include "qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace zelm {

void InstallPortugueseTranslations(QCoreApplication& app) {
  // The engine takes its own language (error pages, form messages) from the
  // default locale when it starts.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  // The desktop's own file dialogs (GTK's, through Debian's recommended
  // platform theme) speak the system's language, whatever Qt is told; Qt's
  // own dialogs speak the translations below.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  auto* qtTexts = new QTranslator(&app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (qtTexts->load(QStringLiteral("qtbase_pt_BR"), folder)) {
    QCoreApplication::installTranslator(qtTexts);
  } else {
    std::fprintf(stderr, "Qt's Portuguese translations are missing from %s; its dialogs stay in English\n",
                 folder.toLocal8Bit().constData());
    delete qtTexts;
  }
}

}  // namespace zelm
