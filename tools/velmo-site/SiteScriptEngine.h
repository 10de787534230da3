#pragma once

#include <cstddef>

#include <QString>

class SiteCommands;
class SiteCallRecorder;

// Runs the scripts phones send, one fresh Lua 5.4 state per script. The only way out of the
// sandbox is the global table `velmo`, holding the site's commands (velmo:activateDevice("a1")).
// No os, io, package, debug, load, dofile, loadfile, require or string.dump; text chunks only;
// an instruction limit and a memory limit. A script that does not compile, calls a command with
// the wrong arguments or runs out of either limit stops there: the error is logged and the rest
// of the script dropped (commands it ran before stay done).
class SiteScriptEngine {
public:
    static constexpr long long defaultInstructionLimit = 1'000'000;
    static constexpr std::size_t defaultMemoryLimit = 16 * 1024 * 1024;

    SiteScriptEngine(SiteCommands& commands, SiteCallRecorder* recorder = nullptr);
    ~SiteScriptEngine();
    SiteScriptEngine(const SiteScriptEngine&) = delete;
    SiteScriptEngine& operator=(const SiteScriptEngine&) = delete;

    void setInstructionLimit(long long instructions) { m_instructionLimit = instructions; }
    void setMemoryLimit(std::size_t bytes) { m_memoryLimit = bytes; }

    // Runs a script sent by the full address from. False when it failed; *error says why.
    bool run(const QString& script, const QString& from, QString* error = nullptr);

    SiteCommands& commands() const { return m_commands; }
    SiteCallRecorder* recorder() const { return m_recorder; }

private:
    SiteCommands& m_commands;
    SiteCallRecorder* m_recorder;
    long long m_instructionLimit = defaultInstructionLimit;
    std::size_t m_memoryLimit = defaultMemoryLimit;
};
