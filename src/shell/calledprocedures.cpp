/*
 * Keeps one process-wide table from window names to the procedures that open them.
 */
#include "shell/calledprocedures.h"

#include <QHash>
#include <QString>

namespace shell {

namespace {

QHash<QString, platform::ui::WindowProcedure>& installed()
{
    static QHash<QString, platform::ui::WindowProcedure> procedures;
    return procedures;
}

}  // namespace

void installCalledProcedure(QStringView name, platform::ui::WindowProcedure procedure)
{
    if (procedure)
        installed().insert(name.toString(), std::move(procedure));
    else
        installed().remove(name.toString());
}

const platform::ui::WindowProcedure* calledProcedure(QStringView name)
{
    const auto it = installed().constFind(name.toString());
    // The pointer leads to the value inside the hash, so use it before the next install or
    // removal, which may move or delete it.
    return it == installed().constEnd() ? nullptr : &it.value();
}

}  // namespace shell
