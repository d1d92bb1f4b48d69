# Initial cache for the web build (emcmake cmake -C web/cmake/web.cmake ...; scripts/build-web
# configures with it again whenever it changes, so its values win): a small, fast release build.
# Every object is compiled for link-time optimisation so that the link can drop what the game never
# calls. Exceptions are WebAssembly's own (about 10 KB): the content loader reports malformed JSON by
# catching the parser's exception, as on the desktop, where emscripten's default would abort the
# page instead. The JavaScript is minified by the Closure Compiler of web/closure (scripts/build-web
# installs it; emscripten needs a newer one than Debian's), which halves it.
set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -flto -fwasm-exceptions -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Oz -flto -fwasm-exceptions --closure 1 -sMALLOC=emmalloc" CACHE STRING "" FORCE)
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;EM_CLOSURE_COMPILER=${CMAKE_CURRENT_LIST_DIR}/../closure/node_modules/.bin/google-closure-compiler"
    CACHE STRING "" FORCE)
set(CMAKE_PROJECT_INCLUDE "${CMAKE_CURRENT_LIST_DIR}/system_headers.cmake" CACHE FILEPATH "" FORCE)
set(nlohmann_json_DIR "${CMAKE_CURRENT_LIST_DIR}" CACHE PATH "" FORCE)
