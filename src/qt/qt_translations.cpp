#include "qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstring>

#include "ui/engine_texts.h"

namespace zelm {
namespace {

// The engine's page menu asks for its texts under these contexts; the
// system has no Portuguese catalogue for them, so the core's table answers.
class EngineMenuTranslator final : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (!context || !sourceText) return {};
    if (std::strcmp(context, "RenderViewContextMenuQt") != 0 &&
        std::strcmp(context, "QWebEnginePage") != 0) {
      return {};
    }
    const auto text = PortugueseEngineText(sourceText);
    return text ? QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())) : QString();
  }

  bool isEmpty() const override { return false; }
};

}  // namespace

void InstallPortugueseTranslations(QCoreApplication& app) {
  // The engine takes its own language (error pages, form messages) from the
  // default locale when it starts.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  auto* qtTexts = new QTranslator(&app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (qtTexts->load(QStringLiteral("qtbase_pt_BR"), folder)) {
    QCoreApplication::installTranslator(qtTexts);
  } else {
    std::fprintf(stderr, "Qt's Portuguese translations are missing from %s; its dialogs stay in English\n",
                 folder.toLocal8Bit().constData());
    delete qtTexts;
  }
  QCoreApplication::installTranslator(new EngineMenuTranslator(&app));
}

}  // namespace zelm
