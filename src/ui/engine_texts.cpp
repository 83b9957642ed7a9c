#include "ui/engine_texts.h"

#include <array>
#include <utility>

namespace zelm {
namespace {

// "Save link" and "Save page" ask where to save, so their labels say so the
// way every other browser in this language does.
constexpr std::array<std::pair<std::string_view, std::string_view>, 32> kEngineTexts{{
    {"Back", "Voltar"},
    {"Forward", "Avançar"},
    {"Reload", "Recarregar"},
    {"Reload and Bypass Cache", "Recarregar ignorando o cache"},
    {"Stop", "Parar"},
    {"Cut", "Recortar"},
    {"Copy", "Copiar"},
    {"Paste", "Colar"},
    {"Paste and match style", "Colar sem formatação"},
    {"Undo", "Desfazer"},
    {"Redo", "Refazer"},
    {"Select all", "Selecionar tudo"},
    {"Unselect", "Desfazer seleção"},
    {"Open link in this window", "Abrir link nesta janela"},
    {"Open link in new window", "Abrir link em nova janela"},
    {"Open link in new tab", "Abrir link em nova aba"},
    {"Open link in new background tab", "Abrir link em nova aba em segundo plano"},
    {"Copy link address", "Copiar endereço do link"},
    {"Save link", "Salvar link como"},
    {"Copy image", "Copiar imagem"},
    {"Copy image address", "Copiar endereço da imagem"},
    {"Save image", "Salvar imagem como"},
    {"Copy media address", "Copiar endereço da mídia"},
    {"Show controls", "Mostrar controles"},
    {"Save media", "Salvar mídia como"},
    {"Toggle Play/Pause", "Reproduzir/pausar"},
    {"Toggle Mute", "Ativar/desativar som"},
    {"Inspect", "Inspecionar"},
    {"Exit full screen", "Sair da tela cheia"},
    {"Save page", "Salvar página"},
    {"View page source", "Ver código-fonte da página"},
    {"Close Page", "Fechar página"},
}};

}  // namespace

std::optional<std::string_view> PortugueseEngineText(std::string_view english) {
  for (const auto& [from, to] : kEngineTexts) {
    if (from == english) return to;
  }
  return std::nullopt;
}

}  // namespace zelm
