#pragma once
// The reference the method benchmarks compare against: Lua 5.4's o:m() where m sits at
// the end of a chain of __index tables.
#include <lua5.4/lua.hpp>

namespace quen::bench {

class LuaChain {
  public:
    // depth tables between the object and the one that holds m.
    explicit LuaChain(int depth);
    ~LuaChain();
    LuaChain(const LuaChain&) = delete;
    LuaChain& operator=(const LuaChain&) = delete;
    // Runs o:m() n times inside Lua, so the loop costs no C boundary crossing per call.
    void call(long n);

  private:
    lua_State* state_;
};

}  // namespace quen::bench
