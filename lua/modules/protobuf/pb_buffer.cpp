// The pb.buffer, pb.conv and pb.io submodules and the byte helpers (tohex,
// fromhex, result) of the module table.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "lua/modules/protobuf/pb_module.h"
#include "lua/modules/protobuf/pb_state.h"
#include "lua/modules/protobuf/pb_wire.h"

namespace lua::pb {
namespace {

// Bounds the offset array in Pack: 100 groups can be open at once, and one more '(' raises an
// error.
constexpr int kMaxParens = 100;

// Raises a Lua argument error for other values. The reference points into the userdata, so it
// holds while that value stays on the stack.
Bytes& CheckBuffer(lua_State* L, int idx) { return *static_cast<Bytes*>(luaL_checkudata(L, idx, kBufferMeta)); }

// Appends the bytes of arguments first..last (strings, buffers, slices).
void AppendArgs(lua_State* L, Bytes& b, int first, int last) {
  // When last is below first the loop does not run, so a call without byte arguments appends
  // nothing.
  for (int i = first; i <= last; ++i) {
    const std::string_view bytes = CheckBytes(L, i);
    b.data.append(bytes.data(), bytes.size());
  }
}

// Each byte gives two uppercase digits, with a space between bytes: 10 and 255 become "0A FF".
// Empty input gives "".
void PushHex(lua_State* L, std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) luaL_addchar(&out, ' ');
    // Plain char may be signed: 0xFF would then shift as -1 and index before the start of kDigits.
    const auto c = static_cast<unsigned char>(bytes[i]);
    luaL_addchar(&out, kDigits[c >> 4]);
    luaL_addchar(&out, kDigits[c & 15]);
  }
  luaL_pushresult(&out);
}

// Writes one value of format letter `c` from argument `arg`.
void PackValue(lua_State* L, std::string& out, char c, int arg) {
  switch (c) {
    case 'v': case 'I': case 'U': PutVarint(out, CheckInteger(L, arg)); break;
    // Narrowed to 32 bits, then sign-extended to 64, so -1 goes out with all 64 bits set, which
    // takes ten varint bytes.
    case 'i': PutVarint(out, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(CheckInteger(L, arg))))); break;
    case 'u': PutVarint(out, static_cast<uint32_t>(CheckInteger(L, arg))); break;
    // ZigZag moves the sign to the low bit, which keeps small negative values short: -1 becomes 1,
    // 1 becomes 2, -2 becomes 3.
    case 'j': PutVarint(out, ZigZag(static_cast<int32_t>(CheckInteger(L, arg))) & 0xffffffffu); break;
    case 'J': PutVarint(out, ZigZag(static_cast<int64_t>(CheckInteger(L, arg)))); break;
    // Goes by Lua truthiness, so the number 0 writes 1; nil and false write 0.
    case 'b': PutVarint(out, lua_toboolean(L, arg) ? 1 : 0); break;
    case 'd': case 'x': case 'y': PutFixed(out, CheckInteger(L, arg), 4); break;
    case 'q': case 'X': case 'Y': PutFixed(out, CheckInteger(L, arg), 8); break;
    case 'f': {
      // Rounded to single precision first, so that the four bytes copied below are a float's own
      // bit pattern.
      const float v = static_cast<float>(luaL_checknumber(L, arg));
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      PutFixed(out, bits, 4);
      break;
    }
    case 'F': {
      const double v = luaL_checknumber(L, arg);
      uint64_t bits;
      std::memcpy(&bits, &v, 8);
      PutFixed(out, bits, 8);
      break;
    }
    case 's': case 't': case 'S': {
      const std::string_view bytes = CheckBytes(L, arg);
      // The length goes first so a reader knows where the bytes stop; 'c' below writes the bytes
      // bare.
      PutVarint(out, bytes.size());
      out.append(bytes.data(), bytes.size());
      break;
    }
    case 'c': {
      const std::string_view bytes = CheckBytes(L, arg);
      out.append(bytes.data(), bytes.size());
      break;
    }
    // Pack checks the letter before calling, so this is reached only if its letter list and this
    // switch drift apart. A new letter must be added to both.
    default: luaL_error(L, "invalid formater: '%c'", c);
  }
}

// Appends the values from argument `arg` on as format `fmt` says.
void Pack(lua_State* L, Bytes& b, const char* fmt, int arg) {
  // Holds offsets rather than pointers, since appending may reallocate the data. A plain array has
  // no destructor for a Lua error's longjmp to skip.
  size_t opens[kMaxParens];
  int depth = 0;
  for (const char* p = fmt; *p; ++p) {
    const char c = *p;
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (c == '(') {
      if (depth == kMaxParens) luaL_error(L, "format nested too deeply");
      opens[depth++] = b.data.size();
    } else if (c == ')') {
      if (depth == 0) luaL_error(L, "unexpected ')' in format");
      // The group opened last closes first, so an inner group has its length in place before the
      // outer one is measured.
      PrefixLength(b.data, opens[--depth]);
    } else if (c == '#') {
      // Takes an argument of its own: a byte offset into the buffer, where 0 means its start. A
      // negative argument turns into a huge unsigned value and fails the next test.
      const uint64_t n = CheckInteger(L, arg++);
      if (n > b.data.size()) luaL_error(L, "encode bytes failed");
      PrefixLength(b.data, static_cast<size_t>(n));
    } else {
      // Tested before PackValue so a bad letter is reported ahead of any complaint about its
      // argument. The loop stops at the terminator, so strchr is not asked to find '\0', which it
      // would match.
      if (std::strchr("vIUiujJbdxyqXYfFstSc", c) == nullptr) luaL_error(L, "invalid formater: '%c'", c);
      PackValue(L, b.data, c, arg++);
    }
  }
  if (depth != 0) luaL_error(L, "unmatch '(' in format");
}

// --- pb.buffer -----------------------------------------------------------------

int BufferNew(lua_State* L) {
  const int first = lua_istable(L, 1) ? 2 : 1;  // buffer(...) passes the module table
  // Read before NewBytes pushes the new buffer; otherwise that buffer would count as one of its
  // own arguments.
  const int last = lua_gettop(L);
  Bytes& b = NewBytes(L);
  AppendArgs(L, b, first, last);
  return 1;
}

// b:pack(fmt, ...) appends and returns b; buffer.pack(fmt, ...) returns a string.
int BufferPack(lua_State* L) {
  // luaL_testudata returns null instead of raising, which lets the type of argument 1 choose
  // between the two call forms.
  if (auto* b = static_cast<Bytes*>(luaL_testudata(L, 1, kBufferMeta))) {
    Pack(L, *b, luaL_checkstring(L, 2), 3);
    lua_settop(L, 1);
    return 1;
  }
  const char* fmt = luaL_checkstring(L, 1);
  // The scratch bytes live in a userdata, not a local string: if Pack raises, the longjmp skips
  // local destructors, but the collector still frees this.
  Bytes& temp = NewBytes(L);
  const int tempIdx = lua_gettop(L);
  Pack(L, temp, fmt, 2);
  lua_pushlstring(L, temp.data.data(), temp.data.size());
  lua_remove(L, tempIdx);
  return 1;
}

int BufferLen(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(CheckBuffer(L, 1).data.size()));
  return 1;
}

int BufferResult(lua_State* L) {
  const std::string& data = CheckBuffer(L, 1).data;
  size_t begin = 0;
  size_t end = 0;
  // Arguments 2 and 3 are the optional first and last positions; without them the whole content is
  // returned.
  CheckRange(L, 2, data.size(), begin, end);
  lua_pushlstring(L, data.data() + begin, end - begin);
  return 1;
}

// Reads through CheckBytes, not CheckBuffer, so plain strings work too and LToHex can share it.
int BufferToHex(lua_State* L) {
  const std::string_view data = CheckBytes(L, 1);
  size_t begin = 0;
  size_t end = 0;
  CheckRange(L, 2, data.size(), begin, end);
  PushHex(L, data.substr(begin, end - begin));
  return 1;
}

int BufferReset(lua_State* L) {
  Bytes& b = CheckBuffer(L, 1);
  // The arguments may be this buffer itself: collect before clearing.
  Bytes& temp = NewBytes(L);
  // The -1 leaves out temp itself, now on top. For b:reset("x") the stack is b, "x", temp, so last
  // is 2; with no arguments nothing is copied and b ends up empty.
  AppendArgs(L, temp, 2, lua_gettop(L) - 1);
  // Done only after all arguments were read, so one of the wrong type raises with b unchanged. The
  // old bytes go when temp is collected.
  b.data.swap(temp.data);
  lua_settop(L, 1);
  return 1;
}

int BufferDelete(lua_State* L) {
  // Swapping with an empty temporary hands the storage over to be freed at once, where clear() may
  // keep the capacity. The buffer remains usable.
  std::string().swap(CheckBuffer(L, 1).data);
  return 0;
}

int BufferToString(lua_State* L) {
  lua_pushfstring(L, "pb.Buffer: %p", lua_touserdata(L, 1));
  return 1;
}

// Runs the destructor alone, because the memory block of the userdata belongs to Lua.
int BufferGc(lua_State* L) {
  static_cast<Bytes*>(lua_touserdata(L, 1))->~Bytes();
  return 0;
}

// --- pb.conv -------------------------------------------------------------------

int PushConverted(lua_State* L, int64_t v, bool isUnsigned) {
  // Drops extra arguments. The value travels as 64 raw bits, and isUnsigned tells PushInteger how
  // to read the top one.
  lua_settop(L, 1);
  State& state = PushCurrent(L);
  PushInteger(L, state, v, isUnsigned);
  return 1;
}

int ConvInt32(lua_State* L) { return PushConverted(L, static_cast<int32_t>(CheckInteger(L, 1)), true); }
int ConvUInt32(lua_State* L) { return PushConverted(L, static_cast<uint32_t>(CheckInteger(L, 1)), true); }
// The result fits 32 bits at both ends: 2147483647 gives 4294967294 and -2147483648 gives
// 4294967295.
int EncodeSInt32(lua_State* L) {
  return PushConverted(L, static_cast<int64_t>(ZigZag(static_cast<int32_t>(CheckInteger(L, 1))) & 0xffffffffu), true);
}
int DecodeSInt32(lua_State* L) {
  // The mask discards anything above 32 bits before the sign is unfolded: 3 gives -2.
  return PushConverted(L, static_cast<int32_t>(UnZigZag(CheckInteger(L, 1) & 0xffffffffu)), false);
}
int EncodeSInt64(lua_State* L) {
  return PushConverted(L, static_cast<int64_t>(ZigZag(static_cast<int64_t>(CheckInteger(L, 1)))), true);
}
int DecodeSInt64(lua_State* L) { return PushConverted(L, UnZigZag(CheckInteger(L, 1)), false); }
// Returns the bit pattern as an integer, not a rounded number: 1.0 gives 0x3F800000, and
// DecodeFloat turns that back into 1.0.
int EncodeFloat(lua_State* L) {
  const float v = static_cast<float>(luaL_checknumber(L, 1));
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return PushConverted(L, bits, true);
}
int DecodeFloat(lua_State* L) {
  const uint32_t bits = static_cast<uint32_t>(CheckInteger(L, 1));
  float v;
  std::memcpy(&v, &bits, 4);
  lua_pushnumber(L, v);
  return 1;
}
int EncodeDouble(lua_State* L) {
  const double v = luaL_checknumber(L, 1);
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  // A negative double has its top bit set, so the pattern is pushed as unsigned.
  return PushConverted(L, static_cast<int64_t>(bits), true);
}
int DecodeDouble(lua_State* L) {
  const uint64_t bits = CheckInteger(L, 1);
  double v;
  std::memcpy(&v, &bits, 8);
  lua_pushnumber(L, v);
  return 1;
}

// --- pb.io ---------------------------------------------------------------------

int IoFailure(lua_State* L, const char* name) {
  // Saved first, since the Lua calls below may change errno. Callers get nil and a message instead
  // of a raised error.
  const int err = errno;
  lua_pushnil(L);
  lua_pushfstring(L, "%s: %s", name, std::strerror(err));
  return 2;
}

int IoRead(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  // Without a name this reads stdin, which is left open below; a file opened here is closed here.
  FILE* f = name ? std::fopen(name, "rb") : stdin;
  if (!f) return IoFailure(L, name);
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) luaL_addlstring(&out, chunk, n);
  // fread returns 0 both at the end and on error, and ferror tells them apart. It has to be asked
  // before fclose ends the use of f.
  const bool failed = std::ferror(f) != 0;
  if (name) std::fclose(f);
  if (failed) return IoFailure(L, name ? name : "stdin");
  luaL_pushresult(&out);
  return 1;
}

bool WriteArgs(lua_State* L, FILE* f, int first) {
  for (int i = first; i <= lua_gettop(L); ++i) {
    const std::string_view bytes = CheckBytes(L, i);
    // A short write stops the loop; what was written before it stays written.
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
  }
  return true;
}

int IoWrite(lua_State* L) {
  // Flushing here makes a failed write of buffered output show up in this call's result.
  if (!WriteArgs(L, stdout, 1) || std::fflush(stdout) != 0) return IoFailure(L, "stdout");
  lua_pushboolean(L, 1);
  return 1;
}

int IoDump(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  // An existing file is emptied, and binary mode keeps line endings as given.
  FILE* f = std::fopen(name, "wb");
  if (!f) return IoFailure(L, name);
  const bool ok = WriteArgs(L, f, 2);
  // fclose comes first in the condition so the file is closed even after a failed write. It also
  // flushes, so its own failure counts as a failed dump.
  if (std::fclose(f) != 0 || !ok) return IoFailure(L, name);
  lua_pushboolean(L, 1);
  return 1;
}

// --- module byte helpers --------------------------------------------------------

int LToHex(lua_State* L) { return BufferToHex(L); }

int LFromHex(lua_State* L) {
  size_t len = 0;
  const char* hex = luaL_checklstring(L, 1, &len);
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  // The first digit of a pair waiting for its second, or -1 for none. Separators leave it alone,
  // so "0 A" still gives byte 10.
  int high = -1;
  for (size_t i = 0; i < len; ++i) {
    const char c = hex[i];
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      continue;  // spaces and other separators
    }
    if (high < 0) {
      high = v;
    } else {
      // For "AF" this is 10 * 16 + 15 = 175.
      luaL_addchar(&out, static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  luaL_pushresult(&out);
  return 1;
}

int LResult(lua_State* L) {
  const std::string_view data = CheckBytes(L, 1);
  size_t begin = 0;
  size_t end = 0;
  CheckRange(L, 2, data.size(), begin, end);
  lua_pushlstring(L, data.data() + begin, end - begin);
  return 1;
}

void SetFunctions(lua_State* L, const luaL_Reg* functions) {
  // Expects the target table on top. The pushed context becomes one upvalue shared by the
  // functions, and luaL_setfuncs pops it, leaving the table on top again.
  PushContext(L);
  luaL_setfuncs(L, functions, 1);
}

}  // namespace

// Returns the raw 64 bits, so -1 arrives as 0xFFFFFFFFFFFFFFFF and callers cast to the width and
// sign they need. Strings must parse as integers, or an error quotes them.
uint64_t CheckInteger(lua_State* L, int arg) {
  const int type = lua_type(L, arg);
  if (type != LUA_TNUMBER && type != LUA_TSTRING) luaL_typeerror(L, arg, "number/string");
  uint64_t v = 0;
  if (!ToInteger(L, arg, v)) luaL_error(L, "integer format error: '%s'", lua_tostring(L, arg));
  return v;
}

// Turns Lua's 1-based inclusive positions, negative ones counting from the end, into a half-open
// range. For length 5 and arguments 2, -2: i is 2, j is 5 - 2 + 1 = 4, so begin is 1 and end is 4,
// three bytes.
void CheckRange(lua_State* L, int iArg, size_t len, size_t& begin, size_t& end) {
  const auto n = static_cast<lua_Integer>(len);
  lua_Integer i = luaL_optinteger(L, iArg, 1);
  lua_Integer j = luaL_optinteger(L, iArg + 1, -1);
  if (i < 0) i = i < -n ? 1 : n + i + 1;
  if (j < 0) j = n + j + 1;
  if (i < 1) i = 1;
  if (j > n) j = n;
  begin = static_cast<size_t>(i - 1);
  // Crossed positions give an empty range, and a j still negative here is not cast to size_t.
  end = i > j ? begin : static_cast<size_t>(j);
}

void PushBufferMeta(lua_State* L) {
  // On later calls luaL_newmetatable pushes the existing table and returns 0, so the metatable is
  // on the stack either way and gets filled once.
  if (!luaL_newmetatable(L, kBufferMeta)) return;
  static const luaL_Reg methods[] = {{"pack", BufferPack},   {"result", BufferResult}, {"tohex", BufferToHex},
                                     {"reset", BufferReset}, {"delete", BufferDelete}, {"len", BufferLen},
                                     {nullptr, nullptr}};
  lua_newtable(L);
  SetFunctions(L, methods);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, &BufferLen);
  lua_setfield(L, -2, "__len");
  lua_pushcfunction(L, &BufferToString);
  lua_setfield(L, -2, "__tostring");
  // Without it the string storage inside Bytes would leak. Lua notes a finalizer when the
  // metatable is set, so this must be in place before a buffer receives it.
  lua_pushcfunction(L, &BufferGc);
  lua_setfield(L, -2, "__gc");
  lua_pushstring(L, kBufferMeta);
  lua_setfield(L, -2, "__name");
}

void AddByteFunctions(lua_State* L) {
  static const luaL_Reg functions[] = {
      {"tohex", LToHex}, {"fromhex", LFromHex}, {"result", LResult}, {nullptr, nullptr}};
  SetFunctions(L, functions);
}

}  // namespace lua::pb

using namespace lua::pb;

extern "C" int luaopen_pb_buffer(lua_State* L) {
  static const luaL_Reg functions[] = {{"new", BufferNew},       {"pack", BufferPack},   {"result", BufferResult},
                                       {"tohex", BufferToHex},   {"reset", BufferReset}, {"delete", BufferDelete},
                                       {nullptr, nullptr}};
  // Creates the metatable in the registry ahead of use; the pop removes just the stack copy.
  PushBufferMeta(L);
  lua_pop(L, 1);
  lua_newtable(L);
  SetFunctions(L, functions);
  // Makes buffer(...) work like buffer.new(...). Lua passes the module table as argument 1, which
  // BufferNew skips.
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, &BufferNew);
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, -2);
  return 1;
}

extern "C" int luaopen_pb_conv(lua_State* L) {
  static const luaL_Reg functions[] = {
      {"encode_int32", ConvInt32},     {"decode_int32", ConvInt32},     {"encode_uint32", ConvUInt32},
      {"decode_uint32", ConvUInt32},   {"encode_sint32", EncodeSInt32}, {"decode_sint32", DecodeSInt32},
      {"encode_sint64", EncodeSInt64}, {"decode_sint64", DecodeSInt64}, {"encode_float", EncodeFloat},
      {"decode_float", DecodeFloat},   {"encode_double", EncodeDouble}, {"decode_double", DecodeDouble},
      {nullptr, nullptr}};
  lua_newtable(L);
  SetFunctions(L, functions);
  return 1;
}

extern "C" int luaopen_pb_io(lua_State* L) {
  static const luaL_Reg functions[] = {{"read", IoRead}, {"write", IoWrite}, {"dump", IoDump}, {nullptr, nullptr}};
  lua_newtable(L);
  SetFunctions(L, functions);
  return 1;
}
