#pragma once

#include <cstddef>

#include <QString>

#include "SiteLog.h"
#include "platform/LogThrottle.h"

class SiteCommands;
class SiteCallRecorder;

// Runs the scripts phones send, one fresh Lua 5.4 state per script. A phone's script is one call
// of a site command (velmo:activateDevice("a1")), so that is all a script gets: the global table
// `velmo` holding the commands, and the language itself. No library is opened: no base functions
// (load, pcall, setmetatable...), no string library (strings have no metatable, so no methods and
// no pattern matching), no os, io, package, debug, table, math or utf8; text chunks only.
//
// Each script has limits, shared with the trigger actions it fires:
// - instructions, and wall-clock time (checked in Lua every few instructions and after every
//   command, so that commands count too);
// - memory: Lua's heap, plus every text it hands to a command and every report it makes, since the
//   site holds those outside Lua (in its home, its history, the connection's buffers);
// - reports (events and answers) it makes the site send;
// - the length of each text argument;
// - the size of any one allocation, so of any one text or table: a single Lua instruction (a
//   comparison, a concatenation) works through a whole text between two checks of the clock.
// Scripts run with the C locale on their thread: strings compare byte by byte, whatever the
// process's locale (under a language's collation one comparison of a long text takes seconds),
// and numbers read and print with a point.
// A script that does not compile, calls a command with the wrong arguments or runs out of any
// limit stops there: the error is logged and the rest of the script dropped (commands it ran
// before stay done).
class SiteScriptEngine {
public:
    static constexpr long long defaultInstructionLimit = 1'000'000;
    static constexpr std::size_t defaultMemoryLimit = 16 * 1024 * 1024;
    static constexpr int defaultTimeLimit = 1000; // milliseconds
    // A snapshot or a house command sends one event per device to every phone; a home's worth.
    static constexpr int defaultReportLimit = 500;
    // Identifiers, names, addresses and dates: phones send texts far shorter.
    static constexpr std::size_t maximumArgumentLength = 1024; // bytes of UTF-8
    // Far beyond any phone's script, and small next to the memory limit.
    static constexpr std::size_t maximumAllocation = 1024 * 1024;

    SiteScriptEngine(SiteCommands& commands, SiteCallRecorder* recorder = nullptr);
    ~SiteScriptEngine();
    SiteScriptEngine(const SiteScriptEngine&) = delete;
    SiteScriptEngine& operator=(const SiteScriptEngine&) = delete;

    void setInstructionLimit(long long instructions) { m_instructionLimit = instructions; }
    void setMemoryLimit(std::size_t bytes) { m_memoryLimit = bytes; }
    void setTimeLimit(int milliseconds) { m_timeLimit = milliseconds; }
    void setReportLimit(int reports) { m_reportLimit = reports; }

    // Runs a script sent by the full address from. False when it failed; *error says why.
    bool run(const QString& script, const QString& from, QString* error = nullptr);

    SiteCommands& commands() const { return m_commands; }
    SiteCallRecorder* recorder() const { return m_recorder; }

    // What one script (with the trigger actions it fires) has used of its limits.
    struct Budget;

private:
    bool runIn(Budget& budget, const QString& script, QString* failure);

    SiteCommands& m_commands;
    SiteCallRecorder* m_recorder;
    long long m_instructionLimit = defaultInstructionLimit;
    std::size_t m_memoryLimit = defaultMemoryLimit;
    int m_timeLimit = defaultTimeLimit;
    int m_reportLimit = defaultReportLimit;
    Budget* m_budget = nullptr; // the running script's
    LogThrottle m_warnings{lcSite};
    static constexpr qsizetype maximumLoggedFailure = 300; // characters of an error a log line shows
};
