# Include folders by layer: each target sees only the layers it may use, so an include that reaches
# up or sideways, or into another layer's internal/ folders, fails to compile (the file is not
# found). Every view is a folder of links into the sources under the build tree, rebuilt at each
# configure; a new or removed header re-runs it (CONFIGURE_DEPENDS).
#
#   rd_platform_headers  platform's public headers (no internal/), with the JSON library they use
#   rd_layer_platform    what platform's own sources see: all of platform, internal/ included
#   rd_layer_game        game/ and content/ over platform's public headers
#   rd_layer_backend     backend/ over platform's public headers (beside game, not above it)
#   rd_layer_app         app/ over game and backend
#   rd_layer_server      server/ (the match server) over game, beside app
#
# tests/, bench/ and fuzz/ put the whole source tree on their path besides.
set(RD_VIEWS ${CMAKE_BINARY_DIR}/include_views)
file(REMOVE_RECURSE ${RD_VIEWS})

# rd_view_link(VIEW PATH): VIEW/PATH links to the source's PATH (a file or a whole folder).
function(rd_view_link view path)
  get_filename_component(parent ${RD_VIEWS}/${view}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${RD_VIEWS}/${view}/${path} SYMBOLIC)
endfunction()

file(GLOB_RECURSE RD_PLATFORM_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} platform/*.h)
list(FILTER RD_PLATFORM_HEADERS EXCLUDE REGEX "/internal/")
foreach(header ${RD_PLATFORM_HEADERS})
  rd_view_link(platform_public ${header})
endforeach()
rd_view_link(platform platform)
rd_view_link(game game)
rd_view_link(game content)
rd_view_link(backend backend)
rd_view_link(app app)
rd_view_link(server server)

add_library(rd_platform_headers INTERFACE)
target_include_directories(rd_platform_headers INTERFACE ${RD_VIEWS}/platform_public)
target_link_libraries(rd_platform_headers INTERFACE nlohmann_json::nlohmann_json)

add_library(rd_layer_platform INTERFACE)
target_include_directories(rd_layer_platform INTERFACE ${RD_VIEWS}/platform)
target_link_libraries(rd_layer_platform INTERFACE nlohmann_json::nlohmann_json)

add_library(rd_layer_game INTERFACE)
target_include_directories(rd_layer_game INTERFACE ${RD_VIEWS}/game)
target_link_libraries(rd_layer_game INTERFACE rd_platform_headers)

add_library(rd_layer_backend INTERFACE)
target_include_directories(rd_layer_backend INTERFACE ${RD_VIEWS}/backend)
target_link_libraries(rd_layer_backend INTERFACE rd_platform_headers)

add_library(rd_layer_app INTERFACE)
target_include_directories(rd_layer_app INTERFACE ${RD_VIEWS}/app)
target_link_libraries(rd_layer_app INTERFACE rd_layer_game rd_layer_backend)

add_library(rd_layer_server INTERFACE)
target_include_directories(rd_layer_server INTERFACE ${RD_VIEWS}/server)
target_link_libraries(rd_layer_server INTERFACE rd_layer_game)
