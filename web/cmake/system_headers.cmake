# The header-only libraries of the build machine (JSON, stb) for the wasm compiler, each through a
# folder of its own: the rest of /usr/include is the host's libc and must stay out of its path.
set(RD_WEB_SYSTEM_INCLUDE "${CMAKE_BINARY_DIR}/system-include")
file(MAKE_DIRECTORY "${RD_WEB_SYSTEM_INCLUDE}")
foreach(library nlohmann stb)
  file(CREATE_LINK "/usr/include/${library}" "${RD_WEB_SYSTEM_INCLUDE}/${library}" SYMBOLIC)
endforeach()
include_directories(SYSTEM "${RD_WEB_SYSTEM_INCLUDE}")
