// Registration of "luaprotobuf" and its submodules with a Lua environment.
#include "lua/binding/lua_env.h"
#include "lua/modules/protobuf/pb_module.h"

namespace lua::pb {

void AddProtobufModules(LuaEnv& env) {
  env.AddBuiltin("luaprotobuf", &luaopen_pb);
  env.AddBuiltin("pb.slice", &luaopen_pb_slice);
  env.AddBuiltin("pb.buffer", &luaopen_pb_buffer);
  env.AddBuiltin("pb.conv", &luaopen_pb_conv);
  env.AddBuiltin("pb.io", &luaopen_pb_io);
  env.AddBuiltin("pb.unsafe", &luaopen_pb_unsafe);
}

}  // namespace lua::pb
