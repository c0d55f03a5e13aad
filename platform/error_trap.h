// SPDX-License-Identifier: MIT
#pragma once

#include "dialogs.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <type_traits>

namespace plexaroute {

// "in Tessaline2021/08/31.<module>.<routine> ": where the error box says a failure happened.
QString TrapLocation(const QString& module, const QString& routine);

// The error box's text: the description, CR LF, the location, "at line " and the statement
// number, two CRs, and where to send a screenshot of the box.
QString ErrorBoxText(const QString& description, const QString& location, int line);

// What a statement tells the runner to do next.
enum class Flow
{
    Next, // go on with the next statement
    Exit, // leave the routine
};

// One numbered statement; its body may return a Flow or nothing (then the runner goes on).
struct Statement
{
    template <typename Body> Statement(int line, Body body) : line(line)
    {
        if constexpr (std::is_same_v<std::invoke_result_t<Body>, Flow>)
            run = std::move(body);
        else
            run = [body = std::move(body)] {
                body();
                return Flow::Next;
            };
    }

    int line;
    std::function<Flow()> run;
};

// The error trap of a routine: runs its numbered statements one by one. A statement that throws
// shows the error box naming its number, and the routine carries on with the statement after it.
class StepRunner
{
public:
    StepRunner(Dialogs& dialogs, QString location);

    // Runs the statements in order until one returns Flow::Exit; returns false when one did.
    bool run(std::initializer_list<Statement> statements);

    enum class Outcome
    {
        Done,   // the statement ran to its end
        Failed, // it threw; the box has been shown
        Exit,   // it asked to leave the routine
    };
    // Runs one statement; for loops and branches that a plain list of statements cannot express.
    Outcome step(const Statement& statement);

private:
    Dialogs& m_dialogs;
    QString m_location;
};

} // namespace plexaroute
