# Precompiled headers for every target of the tree.
#
# Qt's and GoogleTest's headers are most of what a source file of this project
# makes the compiler read (a window or a window test pulls in 150,000-200,000
# lines of them), so each target parses them once into a precompiled header
# and its sources start from that. Targets are found by walking the source
# tree after it has been read, so a new library, program or test folder gets
# its header without a line of its own.
#
#   Qt:         a target that links Qt Widgets, directly or through a library
#   GoogleTest: a target that links GTest::gtest or GTest::gtest_main
#   QTest:      a target that links Qt6::Test
#
# KASVEL_PRECOMPILED_HEADERS=OFF builds without them (to check that every
# source includes what it uses).

option(KASVEL_PRECOMPILED_HEADERS "Precompile Qt's and GoogleTest's headers for each target" ON)

set(KASVEL_PCH_STD <algorithm> <filesystem> <functional> <memory> <optional> <string>
  <string_view> <vector>)
set(KASVEL_PCH_QT <QComboBox> <QDialog> <QHeaderView> <QLabel> <QLineEdit> <QPushButton>
  <QString> <QTreeWidget> <QWidget>)
set(KASVEL_PCH_GTEST <gtest/gtest.h>)
set(KASVEL_PCH_QTEST <QTest>)

# Whether `target` links `wanted` itself or through the libraries it links.
function(kasvel_links target wanted out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    # Compared by name: an imported target (GTest::gtest) is seen only in
    # the folder that found it.
    if(current STREQUAL wanted)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(props INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(imported ${current} IMPORTED)
      if(NOT imported)
        list(APPEND props LINK_LIBRARIES)
      endif()
    endif()
    foreach(prop ${props})
      get_target_property(libs ${current} ${prop})
      foreach(lib ${libs})
        # $<LINK_ONLY:X> and other wrappers: keep the name inside.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        list(APPEND queue ${lib})
      endforeach()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(kasvel_precompile_headers_in dir)
  # ccache reuses objects built against a precompiled header only when told
  # that the header's time stamps and __DATE__/__TIME__ do not matter here.
  set(launcher "")
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    kasvel_links(${target} Qt6::Widgets qt)
    kasvel_links(${target} Qt6::Test qtest)
    kasvel_links(${target} GTest::gtest gtest)
    if(NOT gtest)
      kasvel_links(${target} GTest::gtest_main gtest)
    endif()
    set(headers "")
    if(qt)
      list(APPEND headers ${KASVEL_PCH_QT})
    endif()
    if(gtest)
      list(APPEND headers ${KASVEL_PCH_GTEST})
    endif()
    if(qt AND qtest AND gtest)
      list(APPEND headers ${KASVEL_PCH_QTEST})
    endif()
    # Building the header costs about what compiling one source does: a
    # target of one or two sources, or of plain C++, gains nothing from it.
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(headers AND count GREATER 2)
      target_precompile_headers(${target} PRIVATE ${KASVEL_PCH_STD} ${headers})
      # g++ 12 no longer treats the standard library's headers as system
      # headers once they come from a precompiled header, and reports its
      # false -Warray-bounds and -Wstringop-overflow inside std::string's
      # inlined copies (the family of GCC bug 105329) as if they were ours.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
      endif()
      if(launcher)
        set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${launcher})
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    kasvel_precompile_headers_in(${subdir})
  endforeach()
endfunction()

if(KASVEL_PRECOMPILED_HEADERS)
  kasvel_precompile_headers_in(${PROJECT_SOURCE_DIR})
endif()
