# cmake -DBUILT=<file> -DCOMMITTED=<file> -P CheckSameFile.cmake
# Fails, saying how to refresh it, when a committed generated file differs
# from what the build just generated.
file(READ "${BUILT}" built HEX)
file(READ "${COMMITTED}" committed HEX)
if(NOT built STREQUAL committed)
  message(FATAL_ERROR "'${COMMITTED}' is out of date: copy '${BUILT}' over it and commit it.")
endif()
