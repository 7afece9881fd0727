# Third-party libraries, all from Debian packages (scripts/packages.txt).
# Imported targets carry their headers as system headers, so -Werror stays
# about our own code.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Protobuf REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
find_package(glm REQUIRED)
find_package(Freetype REQUIRED)
find_package(pugixml REQUIRED)
find_package(RapidJSON REQUIRED)

# The C++ build of Lua: errors are C++ exceptions, so destructors run.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4-c++)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer SDL2_image)

if(NOT TARGET rapidjson)
  add_library(rapidjson INTERFACE IMPORTED)
  set_target_properties(rapidjson PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${RapidJSON_INCLUDE_DIRS}")
endif()
add_library(brk_asio INTERFACE)
target_compile_definitions(brk_asio INTERFACE ASIO_STANDALONE)
target_link_libraries(brk_asio INTERFACE Threads::Threads)
