/*
 * Builds a Lua state that holds the object o and the function run, then calls run by name with the
 * loop count.
 */
#include "bench/LuaReference.h"

#include <stdexcept>
#include <string>

namespace quen::bench {

LuaChain::LuaChain(int depth) : state_(luaL_newstate()) {
    luaL_openlibs(state_);
    // With depth 2, o is an empty table that leads to another empty one and then to top, so
    // finding m takes two __index steps.
    std::string code =
        "local top = { m = function(self) return self end }\n"
        "local t = top\n"
        "for i = 1, " +
        std::to_string(depth) +
        " do t = setmetatable({}, { __index = t }) end\n"
        "o = t\n"
        "function run(n) local x = o for i = 1, n do x = o:m() end return x end\n";
    if (luaL_dostring(state_, code.c_str()) != LUA_OK)
        throw std::runtime_error(lua_tostring(state_, -1));
}

LuaChain::~LuaChain() {
    lua_close(state_);
}

void LuaChain::call(long n) {
    lua_getglobal(state_, "run");
    lua_pushinteger(state_, n);
    if (lua_pcall(state_, 1, 1, 0) != LUA_OK) throw std::runtime_error(lua_tostring(state_, -1));
    // Drops run's result, so the stack does not grow from call to call.
    lua_pop(state_, 1);
}

}  // namespace quen::bench
