#include "qt/engine_menu_translations.h"

#include <QCoreApplication>
#include <QTranslator>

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
    if (std::strcmp(context, "RenderViewContextMenuQt") != 0 && std::strcmp(context, "QWebEnginePage") != 0) {
      return {};
    }
    const auto text = PortugueseEngineText(sourceText);
    return text ? QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())) : QString();
  }

  bool isEmpty() const override { return false; }
};

}  // namespace

void InstallEngineMenuTranslations(QCoreApplication& app) {
  QCoreApplication::installTranslator(new EngineMenuTranslator(&app));
}

}  // namespace zelm
