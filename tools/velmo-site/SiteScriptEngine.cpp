#include "SiteScriptEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include <locale.h>

#include <QDeadlineTimer>
#include <QVariantList>

#include <QXmppUtils.h>
#include <libxml/xmlstring.h>
#include <lua.hpp>

#include "SiteCallRecorder.h"
#include "SiteCommands.h"
#include "SiteLog.h"
#include "platform/ShortText.h"

// The budget of one script; the allocator's and the hooks' data reach it through the Sandbox of
// each Lua state (a trigger action runs in a state of its own on the same budget).
struct SiteScriptEngine::Budget {
    QString from;
    std::size_t used = 0; // Lua heaps, argument texts and reports
    std::size_t memoryLimit = 0;
    long long instructions = 0;
    long long instructionLimit = 0;
    QDeadlineTimer deadline;
    int timeLimit = 0;
    int reports = 0;
    int reportLimit = 0;
    QByteArray exhausted;   // why the script must stop, once a command ran out of a limit
    bool oversized = false; // Lua asked for more than maximumAllocation at once

    // Takes bytes the site holds for the script; false (and nothing taken) when over the limit.
    bool take(std::size_t bytes) {
        if (bytes > memoryLimit - std::min(used, memoryLimit))
            return false;
        used += bytes;
        return true;
    }
};

namespace {
using Budget = SiteScriptEngine::Budget;

constexpr int hookStep = 1000;

// What the C callbacks of one Lua state need; the allocator's user data.
struct Sandbox {
    SiteScriptEngine* engine = nullptr;
    Budget* budget = nullptr;
};

Sandbox* sandboxOf(lua_State* L) {
    void* data = nullptr;
    lua_getallocf(L, &data);
    return static_cast<Sandbox*>(data);
}

void* allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
    Budget* budget = static_cast<Sandbox*>(data)->budget;
    // Without a block, oldSize names the kind of object, not a size.
    const std::size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        budget->used -= held;
        return nullptr;
    }
    if (newSize > SiteScriptEngine::maximumAllocation) {
        budget->oversized = true;
        return nullptr;
    }
    if (newSize > held && !budget->take(newSize - held))
        return nullptr;
    void* resized = std::realloc(block, newSize);
    if (!resized) {
        if (newSize > held)
            budget->used -= newSize - held;
        return nullptr;
    }
    if (newSize < held)
        budget->used -= held - newSize;
    return resized;
}

void watch(lua_State* L, lua_Debug*) {
    Budget* budget = sandboxOf(L)->budget;
    budget->instructions += hookStep;
    if (budget->instructions > budget->instructionLimit)
        luaL_error(L, "instruction limit of %I reached", static_cast<lua_Integer>(budget->instructionLimit));
    if (budget->deadline.hasExpired())
        luaL_error(L, "time limit of %d ms reached", budget->timeLimit);
}

// What a report costs the site until it has left: its texts and names, and a little for the markup
// around each.
std::size_t reportSize(const xmlNode* node) {
    std::size_t size = 0;
    for (; node; node = node->next) {
        size += 16;
        if (node->name)
            size += std::size_t(xmlStrlen(node->name));
        if (node->content)
            size += std::size_t(xmlStrlen(node->content));
        for (const xmlAttr* attribute = node->type == XML_ELEMENT_NODE ? node->properties : nullptr; attribute;
             attribute = attribute->next)
            size += 16 + std::size_t(xmlStrlen(attribute->name)) + reportSize(attribute->children);
        if (node->type == XML_ELEMENT_NODE)
            size += reportSize(node->children);
    }
    return size;
}

// Checks the arguments of one command call and runs it. Lua errors unwind with longjmp, which
// must not cross C++ objects, so this reports failure through the message buffer and the caller
// raises the error once everything here is destroyed.
bool runCommand(lua_State* L, char* message, std::size_t size) {
    try {
        const auto& table = SiteCommands::table();
        const lua_Integer index = lua_tointeger(L, lua_upvalueindex(1));
        if (index < 0 || index >= lua_Integer(table.size())) {
            std::snprintf(message, size, "no such command");
            return false;
        }
        const SiteCommands::Command& command = table[std::size_t(index)];
        // velmo:command(...) passes the table itself first; velmo.command(...) does not.
        const int first = lua_rawequal(L, 1, lua_upvalueindex(2)) ? 2 : 1;
        const int given = lua_gettop(L) - first + 1;
        const int expected = int(std::strlen(command.signature));
        if (given != expected) {
            std::snprintf(message, size, "%s takes %d arguments, not %d", command.name, expected, given);
            return false;
        }
        Sandbox* sandbox = sandboxOf(L);
        Budget& budget = *sandbox->budget;
        QVariantList arguments;
        for (int i = 0; i < expected; ++i) {
            const int at = first + i;
            const char kind = command.signature[i];
            if (kind == 's') {
                if (lua_type(L, at) != LUA_TSTRING) {
                    std::snprintf(message, size, "%s: argument %d must be a text, not %s", command.name, i + 1,
                                  luaL_typename(L, at));
                    return false;
                }
                std::size_t length = 0;
                const char* text = lua_tolstring(L, at, &length);
                if (length > SiteScriptEngine::maximumArgumentLength) {
                    std::snprintf(message, size, "%s: argument %d is longer than %zu bytes", command.name, i + 1,
                                  SiteScriptEngine::maximumArgumentLength);
                    return false;
                }
                const QString argument = QString::fromUtf8(text, qsizetype(length));
                // The site may keep the text (a device's state, its history, a phone's record).
                if (!budget.take(std::size_t(argument.size()) * sizeof(QChar))) {
                    std::snprintf(message, size, "memory limit of %zu bytes reached", budget.memoryLimit);
                    return false;
                }
                arguments.append(argument);
            } else if (kind == 'i') {
                int whole = 0;
                const lua_Integer value = lua_tointegerx(L, at, &whole);
                if (lua_type(L, at) != LUA_TNUMBER || !whole) {
                    std::snprintf(message, size, "%s: argument %d must be a whole number", command.name, i + 1);
                    return false;
                }
                arguments.append(qint64(value));
            } else {
                if (lua_type(L, at) != LUA_TNUMBER) {
                    std::snprintf(message, size, "%s: argument %d must be a number, not %s", command.name, i + 1,
                                  luaL_typename(L, at));
                    return false;
                }
                arguments.append(double(lua_tonumber(L, at)));
            }
        }
        SiteScriptEngine* engine = sandbox->engine;
        if (SiteCallRecorder* recorder = engine->recorder())
            recorder->record(QString::fromLatin1(command.name), arguments, budget.from);
        command.run(engine->commands(), arguments);
        // A command may have run out of a limit on the way (its reports, or a trigger's action);
        // the time it took counts as well.
        if (!budget.exhausted.isEmpty()) {
            std::snprintf(message, size, "%s", budget.exhausted.constData());
            return false;
        }
        if (budget.deadline.hasExpired()) {
            std::snprintf(message, size, "time limit of %d ms reached", budget.timeLimit);
            return false;
        }
        return true;
    } catch (const std::exception& exception) {
        std::snprintf(message, size, "command failed: %s", exception.what());
    } catch (...) {
        std::snprintf(message, size, "command failed");
    }
    return false;
}

int callCommand(lua_State* L) {
    char message[256] = {};
    if (!runCommand(L, message, sizeof message))
        return luaL_error(L, "%s", message);
    return 0;
}

// Builds the sandbox inside a protected call, so that running out of memory here is an error,
// not a panic. No library is opened: the globals hold `velmo` and nothing else.
int prepare(lua_State* L) {
    // Strings get their methods from a metatable the string library sets; there is none, and
    // there stays none.
    lua_pushliteral(L, "");
    lua_pushnil(L);
    lua_setmetatable(L, -2);
    lua_pop(L, 1);

    const auto& table = SiteCommands::table();
    lua_createtable(L, 0, int(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        lua_pushinteger(L, lua_Integer(i));
        lua_pushvalue(L, -2);
        lua_pushcclosure(L, callCommand, 2);
        lua_setfield(L, -2, table[i].name);
    }
    lua_setglobal(L, "velmo");
    return 0;
}

QString errorText(lua_State* L) {
    if (lua_type(L, -1) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        return QString::fromUtf8(text, qsizetype(length));
    }
    return QStringLiteral("error object is a %1").arg(QString::fromLatin1(luaL_typename(L, -1)));
}

struct CloseState {
    void operator()(lua_State* L) const { lua_close(L); }
};

// Lua compares strings with strcoll and reads and prints numbers with the locale's decimal
// point; the locale of this thread is "C" while a script runs.
class CLocaleScope {
public:
    CLocaleScope()
        : m_previous(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t cLocale() {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return locale ? locale : LC_GLOBAL_LOCALE;
    }
    locale_t m_previous;
};
} // namespace

SiteScriptEngine::SiteScriptEngine(SiteCommands& commands, SiteCallRecorder* recorder)
    : m_commands(commands)
    , m_recorder(recorder) {
    // A trigger's action runs as a script of the phone that fired the trigger, on its budget.
    m_commands.setScriptRunner([this](const QString& script) { run(script, m_commands.requester()); });
}

SiteScriptEngine::~SiteScriptEngine() {
    m_commands.setScriptRunner({});
    m_commands.setReportGate({});
}

bool SiteScriptEngine::run(const QString& script, const QString& from, QString* error) {
    QString failure;
    if (m_budget) {
        // A trigger's action, fired by the running script.
        runIn(*m_budget, script, &failure);
    } else {
        Budget budget;
        budget.from = from;
        budget.memoryLimit = m_memoryLimit;
        budget.instructionLimit = m_instructionLimit;
        budget.timeLimit = m_timeLimit;
        budget.deadline = QDeadlineTimer(m_timeLimit);
        budget.reportLimit = m_reportLimit;

        m_budget = &budget;
        const QString previousRequester = m_commands.requester();
        m_commands.setRequester(from);
        m_commands.setReportGate([&budget](const QString&, const XmlDocument& payload) {
            if (!budget.exhausted.isEmpty())
                return false;
            if (budget.reports >= budget.reportLimit) {
                budget.exhausted = "report limit of " + QByteArray::number(budget.reportLimit) + " reached";
                return false;
            }
            if (!budget.take(reportSize(payload.root()))) {
                budget.exhausted =
                    "memory limit of " + QByteArray::number(quint64(budget.memoryLimit)) + " bytes reached";
                return false;
            }
            ++budget.reports;
            return true;
        });
        runIn(budget, script, &failure);
        m_commands.setReportGate({});
        m_commands.setRequester(previousRequester);
        m_budget = nullptr;
    }

    if (failure.isEmpty())
        return true;
    // A phone may send the same failing script many times a second, and Lua's messages quote it.
    if (m_warnings.admit(QXmppUtils::jidToBareJid(from), QStringLiteral("failed script")))
        qCWarning(lcSite).noquote() << "script from" << LogThrottle::identifier(from)
                                    << "dropped:" << ShortText::cut(failure, maximumLoggedFailure);
    if (error)
        *error = failure;
    return false;
}

bool SiteScriptEngine::runIn(Budget& budget, const QString& script, QString* failure) {
    const CLocaleScope locale;
    Sandbox sandbox{this, &budget};
    std::unique_ptr<lua_State, CloseState> state(lua_newstate(allocate, &sandbox));
    lua_State* L = state.get();
    if (!L) {
        *failure = QStringLiteral("no memory for a script");
        return false;
    }
    lua_pushcfunction(L, prepare);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        *failure = errorText(L);
        return false;
    }
    const QByteArray chunk = script.toUtf8();
    // Text only: precompiled chunks could break the interpreter.
    if (luaL_loadbufferx(L, chunk.constData(), std::size_t(chunk.size()), "=script", "t") != LUA_OK) {
        *failure = errorText(L);
        return false;
    }
    lua_sethook(L, watch, LUA_MASKCOUNT, hookStep);
    const int status = lua_pcall(L, 0, 0, 0);
    if (status == LUA_ERRMEM && budget.oversized) {
        *failure = QStringLiteral("allocation limit of %1 bytes reached").arg(maximumAllocation);
        return false;
    }
    if (status != LUA_OK) {
        *failure = errorText(L);
        return false;
    }
    return true;
}
