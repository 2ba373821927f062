# plenna_library(<name> [DEPS <targets>...])
# A static library of every .cpp in the calling folder (sub-folders are
# libraries of their own), except main.cpp (a program's entry point).
# Includes are written from the project root. DEPS are all it may use: the
# layout check holds the includes to them.
function(plenna_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  if(NOT sources)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# plenna_program(<name> <library>): the thin main of a program.
function(plenna_program name library)
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name} PRIVATE ${library})
endfunction()

# plenna_test_suite(<name> [WIDGETS] [DEPS <targets>...]): one test program of
# every *_test.cpp in the calling folder, run by CTest case by case. Its main
# makes a QGuiApplication, or a QApplication for suites of windows (WIDGETS).
function(plenna_test_suite name)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  if(ARG_WIDGETS)
    set(main testmain_widgets)
    set(qt Qt6::Widgets)
  else()
    set(main testmain)
    set(qt Qt6::Gui)
  endif()
  add_executable(${name} ${sources} $<TARGET_OBJECTS:${main}>)
  target_link_libraries(${name} PRIVATE testsupport ${ARG_DEPS} ${qt})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # One property value only: discovered tests lose whatever follows a ';'.
  # The rest of the test environment is set by the test main.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 120)
endfunction()

# plenna_version_record(<target> [INTERNAL_NAME <text>] [SPECIAL_BUILD <text>]
#     [FILE_VERSION a.b.c.d] [PRODUCT_VERSION a.b.c.d] [COMPANY_NAME <text>]
#     [FILE_DESCRIPTION <text>] [PRODUCT_NAME <text>] [ORIGINAL_FILENAME <text>]
#     [LEGAL_COPYRIGHT <text>] [LEGAL_TRADEMARKS <text>] [PRIVATE_BUILD <text>]
#     [COMMENTS <text>] [LANGUAGE <number>] [CODE_PAGE <number>])
# Embeds the program's version resource (platform/base/versionrecord.h) in the
# ELF section ".plenna_version" of the target. Texts are UTF-8, at most 127
# bytes; a text not given is absent. Language 0x0411 and code page 932 unless given.
set(PLENNA_VERSION_RECORD_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/versionrecord.cpp.in)
function(plenna_version_record target)
  set(texts COMMENTS COMPANY_NAME FILE_DESCRIPTION INTERNAL_NAME LEGAL_COPYRIGHT
      LEGAL_TRADEMARKS ORIGINAL_FILENAME PRIVATE_BUILD PRODUCT_NAME SPECIAL_BUILD)
  cmake_parse_arguments(VR "" "FILE_VERSION;PRODUCT_VERSION;LANGUAGE;CODE_PAGE;${texts}" "" ${ARGN})
  if(VR_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "plenna_version_record: unknown arguments ${VR_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT DEFINED VR_LANGUAGE)
    set(VR_LANGUAGE 0x0411)
  endif()
  if(NOT DEFINED VR_CODE_PAGE)
    set(VR_CODE_PAGE 932)
  endif()
  foreach(kind FILE PRODUCT)
    set(text "${VR_${kind}_VERSION}")
    if(text STREQUAL "")
      set(numbers "0, 0, 0, 0")
    elseif(text MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
      set(numbers "${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}")
    else()
      message(FATAL_ERROR "plenna_version_record: ${kind}_VERSION must be a.b.c.d, not '${text}'")
    endif()
    set(VR_${kind}VERSION "${numbers}")
    set(VR_${kind}_VERSION_TEXT "${text}")
  endforeach()
  foreach(name ${texts} FILE_VERSION_TEXT PRODUCT_VERSION_TEXT)
    set(value "${VR_${name}}")
    string(LENGTH "${value}" length)
    if(length GREATER 127)
      message(FATAL_ERROR "plenna_version_record: ${name} is longer than 127 bytes")
    endif()
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "_" "" key "${name}")
    set(VR_${key} "\"${value}\"")
  endforeach()
  set(VR_TARGET ${target})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_versionrecord.cpp)
  configure_file(${PLENNA_VERSION_RECORD_TEMPLATE} ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
