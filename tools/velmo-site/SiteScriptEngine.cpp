#include "SiteScriptEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <QVariantList>

#include <lua.hpp>

#include "SiteCallRecorder.h"
#include "SiteCommands.h"
#include "SiteLog.h"

namespace {
constexpr int hookStep = 1000;

// Everything the C callbacks of one Lua state need; the allocator's user data.
struct Sandbox {
    SiteScriptEngine* engine = nullptr;
    QString from;
    std::size_t used = 0;
    std::size_t memoryLimit = 0;
    long long instructions = 0;
    long long instructionLimit = 0;
};

Sandbox* sandboxOf(lua_State* L) {
    void* data = nullptr;
    lua_getallocf(L, &data);
    return static_cast<Sandbox*>(data);
}

void* allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* sandbox = static_cast<Sandbox*>(data);
    // Without a block, oldSize names the kind of object, not a size.
    const std::size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        sandbox->used -= held;
        return nullptr;
    }
    if (newSize > held && sandbox->used + (newSize - held) > sandbox->memoryLimit)
        return nullptr;
    void* resized = std::realloc(block, newSize);
    if (!resized)
        return nullptr;
    sandbox->used = sandbox->used - held + newSize;
    return resized;
}

void countInstructions(lua_State* L, lua_Debug*) {
    Sandbox* sandbox = sandboxOf(L);
    sandbox->instructions += hookStep;
    if (sandbox->instructions > sandbox->instructionLimit)
        luaL_error(L, "instruction limit of %I reached", static_cast<lua_Integer>(sandbox->instructionLimit));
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
        QVariantList arguments;
        for (int i = 0; i < expected; ++i) {
            const int at = first + i;
            const char kind = command.signature[i];
            if (kind == 's') {
                if (lua_type(L, at) != LUA_TSTRING) {
                    std::snprintf(message, size, "%s: argument %d must be a text, not %s", command.name,
                                  i + 1, luaL_typename(L, at));
                    return false;
                }
                std::size_t length = 0;
                const char* text = lua_tolstring(L, at, &length);
                arguments.append(QString::fromUtf8(text, qsizetype(length)));
            } else if (kind == 'i') {
                int whole = 0;
                const lua_Integer value = lua_tointegerx(L, at, &whole);
                if (lua_type(L, at) != LUA_TNUMBER || !whole) {
                    std::snprintf(message, size, "%s: argument %d must be a whole number", command.name,
                                  i + 1);
                    return false;
                }
                arguments.append(qint64(value));
            } else {
                if (lua_type(L, at) != LUA_TNUMBER) {
                    std::snprintf(message, size, "%s: argument %d must be a number, not %s", command.name,
                                  i + 1, luaL_typename(L, at));
                    return false;
                }
                arguments.append(double(lua_tonumber(L, at)));
            }
        }
        Sandbox* sandbox = sandboxOf(L);
        SiteScriptEngine* engine = sandbox->engine;
        if (SiteCallRecorder* recorder = engine->recorder())
            recorder->record(QString::fromLatin1(command.name), arguments, sandbox->from);
        command.run(engine->commands(), arguments);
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
// not a panic.
int prepare(lua_State* L) {
    luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
    luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
    luaL_requiref(L, LUA_UTF8LIBNAME, luaopen_utf8, 1);
    lua_settop(L, 0);

    for (const char* name : {"dofile", "loadfile", "load", "require", "collectgarbage", "print"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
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
} // namespace

SiteScriptEngine::SiteScriptEngine(SiteCommands& commands, SiteCallRecorder* recorder)
    : m_commands(commands)
    , m_recorder(recorder) {
    // A trigger's action runs as a script of the phone that fired the trigger.
    m_commands.setScriptRunner([this](const QString& script) { run(script, m_commands.requester()); });
}

SiteScriptEngine::~SiteScriptEngine() {
    m_commands.setScriptRunner({});
}

bool SiteScriptEngine::run(const QString& script, const QString& from, QString* error) {
    Sandbox sandbox;
    sandbox.engine = this;
    sandbox.from = from;
    sandbox.memoryLimit = m_memoryLimit;
    sandbox.instructionLimit = m_instructionLimit;

    const QString previousRequester = m_commands.requester();
    m_commands.setRequester(from);
    QString failure;
    {
        std::unique_ptr<lua_State, CloseState> state(lua_newstate(allocate, &sandbox));
        lua_State* L = state.get();
        if (!L) {
            failure = QStringLiteral("no memory for a script");
        } else {
            lua_pushcfunction(L, prepare);
            if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
                failure = errorText(L);
            } else {
                const QByteArray chunk = script.toUtf8();
                // Text only: precompiled chunks could break the interpreter.
                if (luaL_loadbufferx(L, chunk.constData(), std::size_t(chunk.size()), "=script", "t") !=
                    LUA_OK) {
                    failure = errorText(L);
                } else {
                    lua_sethook(L, countInstructions, LUA_MASKCOUNT, hookStep);
                    if (lua_pcall(L, 0, 0, 0) != LUA_OK)
                        failure = errorText(L);
                }
            }
        }
    }
    m_commands.setRequester(previousRequester);

    if (failure.isEmpty())
        return true;
    qCWarning(lcSite).noquote() << "script from" << from << "dropped:" << failure;
    if (error)
        *error = failure;
    return false;
}
