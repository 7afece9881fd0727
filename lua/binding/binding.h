// Everything a binding file needs: environment, references, class
// registration and the API list writer.
#pragma once

#include "lua/binding/callback_errors.h"
#include "lua/binding/lua_class.h"
#include "lua/binding/lua_docs.h"
#include "lua/binding/lua_env.h"
#include "lua/binding/lua_ref.h"
#include "lua/binding/lua_stack.h"
