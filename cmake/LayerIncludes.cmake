cmake_minimum_required(VERSION 3.25)

# Reads every #include of the sources against the ordered list of layers.
#   cmake -DSOURCE_DIR=<src> "-DLAYERS=framework;common;..." -P LayerIncludes.cmake
# A file in <src>/<layer>/ may include "res/..." and "<layer>/..." of its own
# layer or a lower one; a file directly in <src> (main.cpp) may include every
# layer. Each include that goes up, names a folder of <src> that is not a
# layer, or climbs out with "../" is printed, and the check fails.
#   cmake -DSELF_TEST=ON -DWORK_DIR=<dir> "-DLAYERS=..." -P LayerIncludes.cmake
# builds a small tree with known faults in <dir> and checks that exactly those
# are found.

function(dravik_layer_includes source_dir layers out_var)
  set(found)
  file(GLOB top_folders LIST_DIRECTORIES true RELATIVE ${source_dir} ${source_dir}/*)
  file(GLOB_RECURSE files RELATIVE ${source_dir} ${source_dir}/*.h ${source_dir}/*.hpp ${source_dir}/*.cpp)
  list(SORT files)
  list(LENGTH layers top_rank)
  foreach(file ${files})
    string(REGEX MATCH "^[^/]+/" own "${file}")
    string(REPLACE "/" "" own "${own}")
    if(own STREQUAL "")
      set(own_rank ${top_rank}) # start-up code above every layer
    elseif(own STREQUAL "res")
      set(own_rank -1)
    else()
      list(FIND layers ${own} own_rank)
      if(own_rank EQUAL -1)
        list(APPEND found "${file}: its folder ${own}/ is not in the list of layers")
        continue()
      endif()
    endif()
    file(STRINGS ${source_dir}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]*)[\">].*$" "\\1\\2" inc "${line}")
      string(SUBSTRING "${inc}" 0 1 quote)
      string(SUBSTRING "${inc}" 1 -1 path)
      if(quote STREQUAL "\"" AND path MATCHES "(^|/)\\.\\./")
        list(APPEND found "${file}: includes ${path}, outside its own folder")
        continue()
      endif()
      if(NOT path MATCHES "/")
        continue()
      endif()
      string(REGEX REPLACE "/.*$" "" folder "${path}")
      list(FIND layers ${folder} rank)
      if(folder STREQUAL "res")
        continue()
      elseif(NOT rank EQUAL -1)
        if(rank GREATER own_rank)
          list(APPEND found "${file}: includes ${path}, from the higher layer ${folder}")
        endif()
      elseif(quote STREQUAL "\"" AND folder IN_LIST top_folders)
        list(APPEND found "${file}: includes ${path}, from ${folder}/, which is not a layer")
      endif()
    endforeach()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  set(tree ${WORK_DIR}/layer-includes-fixture)
  file(REMOVE_RECURSE ${tree})
  list(GET LAYERS 0 low)
  list(GET LAYERS 1 mid)
  list(GET LAYERS -1 high)
  file(WRITE ${tree}/${low}/Fine.cpp "#include \"${low}/Fine.h\"\n#include <vector>\n#include <sys/stat.h>\n#include \"res/ResourceIds.h\"\n#include \"Local.h\"\n")
  file(WRITE ${tree}/${low}/Up.h "#pragma once\n  #  include \"${high}/Top.h\" // a comment\n")
  file(WRITE ${tree}/${low}/sub/Angle.cpp "#include <${mid}/Mid.h>\n")
  file(WRITE ${tree}/${mid}/Down.cpp "#include \"${low}/Fine.h\"\n#include \"${mid}/sub/Same.h\"\n")
  file(WRITE ${tree}/${mid}/Climb.cpp "#include \"../${high}/Top.h\"\n")
  file(WRITE ${tree}/${mid}/Side.h "#include \"tools/Helper.h\"\n")
  file(WRITE ${tree}/tools/Helper.h "#pragma once\n")
  file(WRITE ${tree}/main.cpp "#include \"${high}/Top.h\"\n")
  file(WRITE ${tree}/res/Ids.h "#include \"${low}/Fine.h\"\n")
  dravik_layer_includes(${tree} "${LAYERS}" found)
  set(expected
    "${low}/Up.h: includes ${high}/Top.h, from the higher layer ${high}"
    "${low}/sub/Angle.cpp: includes ${mid}/Mid.h, from the higher layer ${mid}"
    "${mid}/Climb.cpp: includes ../${high}/Top.h, outside its own folder"
    "${mid}/Side.h: includes tools/Helper.h, from tools/, which is not a layer"
    "res/Ids.h: includes ${low}/Fine.h, from the higher layer ${low}"
    "tools/Helper.h: its folder tools/ is not in the list of layers")
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " found_text "${found}")
    string(REPLACE ";" "\n  " expected_text "${expected}")
    message(FATAL_ERROR "The include check found:\n  ${found_text}\nbut should have found:\n  ${expected_text}")
  endif()
  file(REMOVE_RECURSE ${tree})
  message(STATUS "The include check finds each planted fault.")
  return()
endif()

dravik_layer_includes(${SOURCE_DIR} "${LAYERS}" found)
if(found)
  string(REPLACE ";" "\n  " text "${found}")
  message(FATAL_ERROR "Includes that go up or sideways (layers, lowest first: ${LAYERS}):\n  ${text}")
endif()
message(STATUS "Every include of ${SOURCE_DIR} respects the layers ${LAYERS}.")
