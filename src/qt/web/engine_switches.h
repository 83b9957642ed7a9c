// Engine switches reach QtWebEngine only through its start-up command line:
// the QTWEBENGINE_CHROMIUM_FLAGS variable, read once when the engine starts
// (at the first profile), or the program's own arguments after
// "--webEngineArgs". Setting the variable makes the engine ignore those
// arguments, so they are carried into it.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zelm {

// The variable's new value: its current value (or, when it is unset, the
// switches after "--webEngineArgs" in `programArguments`) followed by
// `switches`. Arguments holding spaces are quoted, as the engine splits the
// variable at spaces outside double quotes.
QString EngineSwitchesVariable(const std::optional<QString>& current,
                               const QStringList& programArguments, const QString& switches);

// Hands `switches` to the engine if it has not started yet; later calls have
// no effect on a running engine.
void PassEngineSwitches(const QString& switches);

}  // namespace zelm
