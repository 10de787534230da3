// Feeds arbitrary text (UTF-8) as the text argument of script commands and runs each script in a
// real Lua 5.4 state whose "velmo" table records the calls made on it. Every script must load as
// Lua text and make exactly one call carrying the text's UTF-8 bytes exactly (the input bytes
// themselves when they are UTF-8); anything else means the argument could end its literal. The
// script must also reach the site unchanged inside the request's XML.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include <lua.hpp>

#include "link/ScriptMessage.h"
#include "model/ScriptCommand.h"
#include "platform/XmlDocument.h"

namespace {
lua_State* state = nullptr;
std::vector<std::vector<std::string>> calls; // the text arguments of each call, self left out

int record(lua_State* lua) {
    std::vector<std::string> arguments;
    for (int i = 2; i <= lua_gettop(lua); ++i) {
        size_t length = 0;
        const char* text = lua_type(lua, i) == LUA_TSTRING ? lua_tolstring(lua, i, &length) : nullptr;
        arguments.push_back(text ? std::string(text, length) : std::string("<not a string>"));
    }
    calls.push_back(std::move(arguments));
    return 0;
}

// Every field of "velmo" is the recording function; nothing else is defined, and the standard
// libraries are not opened, so a script that escaped its literal has little to call.
void openState() {
    state = luaL_newstate();
    lua_newtable(state);
    lua_newtable(state);
    lua_pushcfunction(state, [](lua_State* lua) {
        lua_pushcfunction(lua, record);
        return 1;
    });
    lua_setfield(state, -2, "__index");
    lua_setmetatable(state, -2);
    lua_setglobal(state, "velmo");
}

void expectOneCall(const QString& script, const std::vector<std::string>& expected) {
    calls.clear();
    const QByteArray code = script.toUtf8();
    if (luaL_loadbufferx(state, code.constData(), size_t(code.size()), "=command", "t") != LUA_OK)
        std::abort();
    if (lua_pcall(state, 0, 0, 0) != LUA_OK)
        std::abort();
    if (calls.size() != 1 || calls.front() != expected)
        std::abort();
}

// The request as it is written for the service, read back as the site's XML parser reads it.
void expectScriptInRequest(const QString& script) {
    const XmlDocument request = ScriptMessage::iqForDeviceScript(nullptr, script);
    const XmlDocument received = XmlDocument::parse(request.toByteArray());
    if (received.isNull())
        std::abort();
    const xmlNodePtr query = XmlDocument::lastChildElement(received.root(), "query");
    if (!query || XmlDocument::textContent(query) != script)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const std::string bytes = text.toUtf8().toStdString();

    // A fresh state per input: each input's memory comes and goes with it (leaks show per input).
    openState();
    const QString one = ScriptCommand::activateDevice(text);
    expectOneCall(one, {bytes});
    // Several texts, numbers and the text again: each literal ends where it should.
    expectOneCall(ScriptCommand::fetchPhotoForCameraWidthHeight(text, QStringLiteral("cam\"1"), 320, 240),
                  {bytes, "cam\"1", "<not a string>", "<not a string>"});
    expectOneCall(ScriptCommand::setModeForThermostat(text, text), {bytes, bytes});
    expectScriptInRequest(one);
    lua_close(state);
    state = nullptr;
    return 0;
}
