#include <gtest/gtest.h>

#include <string>

#include "ui/engine_texts.h"

namespace zelm {
namespace {

TEST(EngineTexts, TheEnginesMenuTextsReadInPortuguese) {
  const struct {
    const char* english;
    const char* portuguese;
  } cases[] = {
      {"Open link in new tab", "Abrir link em nova aba"},
      {"Open link in new window", "Abrir link em nova janela"},
      {"Save link", "Salvar link como"},
      {"Save page", "Salvar página"},
      {"Copy link address", "Copiar endereço do link"},
      {"View page source", "Ver código-fonte da página"},
      {"Back", "Voltar"},
      {"Exit full screen", "Sair da tela cheia"},
  };
  for (const auto& c : cases) {
    const auto text = PortugueseEngineText(c.english);
    ASSERT_TRUE(text.has_value()) << c.english;
    EXPECT_EQ(std::string(*text), c.portuguese) << c.english;
  }
}

TEST(EngineTexts, UnknownTextsStayAsTheEngineWroteThem) {
  for (const char* english : {"", "save link", "Save link ", "Save", "Loop"}) {
    EXPECT_FALSE(PortugueseEngineText(english).has_value()) << '"' << english << '"';
  }
}

}  // namespace
}  // namespace zelm
