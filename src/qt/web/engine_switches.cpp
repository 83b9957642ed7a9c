#include "qt/web/engine_switches.h"

#include <QCoreApplication>

namespace zelm {
namespace {

constexpr char kSwitchesVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

QString CommandLineSwitches(const QStringList& programArguments) {
  qsizetype marker = -1;
  for (qsizetype i = 0; i < programArguments.size(); ++i) {
    if (programArguments[i].compare(QLatin1String("--webEngineArgs"), Qt::CaseInsensitive) == 0) {
      marker = i;
      break;
    }
  }
  if (marker < 0) return {};
  QStringList quoted;
  for (qsizetype i = marker + 1; i < programArguments.size(); ++i) {
    const QString& argument = programArguments[i];
    quoted << (argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"')
                                                   : argument);
  }
  return quoted.join(QLatin1Char(' '));
}

}  // namespace

QString EngineSwitchesVariable(const std::optional<QString>& current,
                               const QStringList& programArguments, const QString& switches) {
  const QString before = current ? *current : CommandLineSwitches(programArguments);
  if (before.trimmed().isEmpty()) return switches;
  if (switches.trimmed().isEmpty()) return before;
  return before + QLatin1Char(' ') + switches;
}

void PassEngineSwitches(const QString& switches) {
  if (switches.trimmed().isEmpty()) return;
  std::optional<QString> current;
  if (qEnvironmentVariableIsSet(kSwitchesVariable)) current = qEnvironmentVariable(kSwitchesVariable);
  qputenv(kSwitchesVariable,
          EngineSwitchesVariable(current, QCoreApplication::arguments(), switches).toLocal8Bit());
}

}  // namespace zelm
