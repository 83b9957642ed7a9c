#include "vault/vault_outcome.h"

#include <cerrno>

#include "base/decimal_text.h"

namespace zelm {
namespace {

constexpr std::u16string_view kDamaged = u"O arquivo do cofre está danificado ou é de outra versão.";
constexpr std::u16string_view kKeptInMemory =
    u" O login continua guardado na memória e será gravado na próxima vez que o cofre for salvo.";

std::u16string WriteCause(int error) {
  switch (error) {
    case EROFS: return u"o disco ou a pasta de dados é somente leitura.";
    case ENOSPC:
    case EDQUOT: return u"o disco está cheio.";
    case EACCES:
    case EPERM: return u"sem permissão para gravar na pasta de dados.";
    case 0: return u"erro de gravação.";
    default: return u"erro do sistema " + DecimalText(static_cast<std::uint64_t>(error < 0 ? 0 : error)) + u".";
  }
}

std::u16string ReadCause(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return u"sem permissão para ler o arquivo do cofre.";
    case ELOOP: return u"o arquivo do cofre é um link simbólico e foi ignorado.";
    default: return u"erro do sistema " + DecimalText(static_cast<std::uint64_t>(error < 0 ? 0 : error)) + u".";
  }
}

}  // namespace

bool IsDamagedFile(VaultFailure failure) {
  switch (failure) {
    case VaultFailure::NotRegularFile:
    case VaultFailure::TooLarge:
    case VaultFailure::NotAVault:
    case VaultFailure::UnsupportedVersion:
    case VaultFailure::IterationsOutOfRange: return true;
    default: return false;
  }
}

std::u16string VaultFailureMessage(const VaultOutcome& outcome) {
  switch (outcome.failure) {
    case VaultFailure::None: return {};
    case VaultFailure::Unreadable: return u"O arquivo do cofre não pôde ser lido: " + ReadCause(outcome.error);
    case VaultFailure::NotRegularFile:
      return u"O arquivo do cofre não é um arquivo comum (pasta, link ou fila) e foi ignorado.";
    case VaultFailure::TooLarge: return u"O arquivo do cofre tem mais de 64 MB e não foi aberto.";
    case VaultFailure::NotAVault:
    case VaultFailure::UnsupportedVersion:
    case VaultFailure::IterationsOutOfRange: return std::u16string(kDamaged);
    case VaultFailure::WrongPasswordOrDamaged: return u"Senha mestra incorreta.";
    case VaultFailure::FileReplacedByDamaged:
    case VaultFailure::WriteFailed:
      return u"Não foi possível salvar o cofre: " + VaultSaveFailureCause(outcome) + std::u16string(kKeptInMemory);
    case VaultFailure::Locked: return u"O cofre está bloqueado.";
    case VaultFailure::CryptoFailed: return u"A criptografia do sistema falhou; o cofre não foi alterado.";
  }
  return {};
}

std::u16string VaultSaveFailureCause(const VaultOutcome& outcome) {
  if (outcome.failure == VaultFailure::FileReplacedByDamaged) {
    return std::u16string(kDamaged) + u" Ele foi mantido como está.";
  }
  return outcome.failure == VaultFailure::WriteFailed ? WriteCause(outcome.error) : VaultFailureMessage(outcome);
}

}  // namespace zelm
