// SPDX-License-Identifier: MIT
#include "error_trap.h"

#include <exception>

namespace plexaroute {

QString TrapLocation(const QString& module, const QString& routine)
{
    // The trailing space lets ErrorBoxText append "at line" directly.
    return QStringLiteral("in Tessaline2021/08/31.%1.%2 ").arg(module, routine);
}

QString ErrorBoxText(const QString& description, const QString& location, int line)
{
    // The description ends with CR LF and the support line is preceded by two bare CRs; the Qt
    // boxes turn each into a line break.
    return description + QLatin1String("\r\n") + location + QLatin1String("at line ") + QString::number(line) +
           QLatin1String("\r\r") + QLatin1String("Please email screenshot of this message to ") +
           QLatin1String(PLEXAROUTE_SUPPORT_EMAIL);
}

StepRunner::StepRunner(Dialogs& dialogs, QString location) : m_dialogs(dialogs), m_location(std::move(location)) {}

bool StepRunner::run(std::initializer_list<Statement> statements)
{
    for (const Statement& statement : statements) {
        // A Failed statement does not stop the list; only Exit does.
        if (step(statement) == Outcome::Exit)
            return false;
    }
    return true;
}

StepRunner::Outcome StepRunner::step(const Statement& statement)
{
    // The box is shown after the try block, so anything applicationError throws reaches the caller
    // rather than these handlers.
    QString description;
    try {
        return statement.run() == Flow::Exit ? Outcome::Exit : Outcome::Done;
    } catch (const std::exception& error) {
        // The exception's text is read as UTF-8.
        description = QString::fromUtf8(error.what());
    } catch (...) {
        description = QStringLiteral("Unknown error");
    }
    m_dialogs.applicationError(ErrorBoxText(description, m_location, statement.line));
    return Outcome::Failed;
}

} // namespace plexaroute
