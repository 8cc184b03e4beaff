# The web build's libraries: scripts/web-deps builds them for WebAssembly from Debian's source packages into
# a cache outside the build folder (quick once done) and prints where. They get the same target names as
# the native packages' so that the rest of the build does not tell the two apart.
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/web-deps
  OUTPUT_VARIABLE web_deps_output
  RESULT_VARIABLE web_deps_result)
if(NOT web_deps_result EQUAL 0)
  message(FATAL_ERROR "scripts/web-deps failed (${web_deps_result})")
endif()
string(STRIP "${web_deps_output}" web_deps_output)
string(REGEX REPLACE ".*\n" "" SANDBOX_WEB_DEPS "${web_deps_output}")
message(STATUS "web libraries: ${SANDBOX_WEB_DEPS}")
set(web_include ${SANDBOX_WEB_DEPS}/include)
set(web_lib ${SANDBOX_WEB_DEPS}/lib)

function(sandbox_web_library name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
                                           INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
  if(ARG_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
  endif()
  if(ARG_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_OPTIONS "${ARG_OPTIONS}")
  endif()
endfunction()

sandbox_web_library(PkgConfig::SIMDJSON INCLUDES ${web_include} LIBS ${web_lib}/libsimdjson.a)
sandbox_web_library(nlohmann_json::nlohmann_json INCLUDES ${web_include})
sandbox_web_library(CLI11::CLI11 INCLUDES ${web_include})
sandbox_web_library(Threads::Threads)
sandbox_web_library(PkgConfig::BULLET INCLUDES ${web_include}/bullet
                    LIBS ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
sandbox_web_library(SDL2::SDL2 INCLUDES ${web_include}/SDL2 LIBS ${web_lib}/libSDL2.a)
sandbox_web_library(PkgConfig::IMGUI INCLUDES ${web_include} ${web_include}/imgui LIBS ${web_lib}/libimgui.a)
sandbox_web_library(PkgConfig::STB INCLUDES ${web_include}/stb)
sandbox_web_library(OpenGL::GL)
