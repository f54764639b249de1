# Writes a Ninja file that compiles every batch of a batched build once more with its sources in
# the reverse order, syntax only, with the batch's own command. A source that compiles only after
# a batch-mate (a name, a using-directive or a header that the batch-mate brings in) stops the
# build that a plain configure gives, which does not batch; reversed, it comes before that
# batch-mate and fails here too, unless a batch-mate after it brings the same. Compiling every
# source on its own would miss nothing, at several times the cost.
#
#   cmake -D BUILD=<batched build folder> -P cmake/reversed_batches.cmake
#   ninja -C <batched build folder>/reversed-batches
#
# Each check keeps a stamp and the files it read, so only what changed is checked again.
cmake_minimum_required(VERSION 3.25)
if(NOT BUILD)
  message(FATAL_ERROR "usage: cmake -D BUILD=<build folder> -P reversed_batches.cmake")
endif()
get_filename_component(BUILD "${BUILD}" ABSOLUTE)
set(out "${BUILD}/reversed-batches")
file(READ "${BUILD}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")

# Ninja reads `$` as its own: doubled, and a path's colons and spaces escaped.
function(ninja_escape text variable)
  string(REPLACE "$" "$$" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
function(ninja_path text variable)
  ninja_escape("${text}" text)
  string(REPLACE ":" "$:" text "${text}")
  string(REPLACE " " "$ " text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
# Writes the file only when its content changes, so that Ninja keeps what it knows of it.
function(write_changed path content)
  set(before "")
  if(EXISTS "${path}")
    file(READ "${path}" before)
  endif()
  if(NOT before STREQUAL content)
    file(WRITE "${path}" "${content}")
  endif()
endfunction()

file(MAKE_DIRECTORY "${out}")
set(ninja "# Written by cmake/reversed_batches.cmake: every batch compiled again in the reverse order.\n")
string(APPEND ninja "rule reversed\n  command = cd $dir && $base -fsyntax-only -MD -MT $out -MF $out.d $in && touch $out\n")
string(APPEND ninja "  description = Reversed: $name\n  deps = gcc\n  depfile = $out.d\n\n")
set(batches 0)
foreach(i RANGE ${last})
  string(JSON batch GET "${commands}" ${i} file)
  if(NOT batch MATCHES "/CMakeFiles/([^/]+)\\.dir/Unity/(unity_[0-9]+_cxx)\\.cxx$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
  string(JSON command GET "${commands}" ${i} command)
  string(JSON directory GET "${commands}" ${i} directory)
  string(REGEX REPLACE " -o [^ ]+ -c [^ ]+$" "" base "${command}")
  if(base STREQUAL command)
    message(FATAL_ERROR "reversed_batches: the command for ${batch} is not of the form this script knows:\n${command}")
  endif()
  file(STRINGS "${batch}" includes REGEX "^#include \"")
  list(LENGTH includes sources)
  # A batch of one has no order to turn.
  if(sources LESS 2)
    continue()
  endif()
  list(REVERSE includes)
  list(JOIN includes "\n" reversed)
  string(MAKE_C_IDENTIFIER "${name}" stem)
  write_changed("${out}/${stem}.cxx" "/* ${name} in the reverse order */\n${reversed}\n")
  ninja_path("${out}/${stem}.cxx" source)
  ninja_path("${out}/${stem}.ok" stamp)
  ninja_escape("${base}" base)
  ninja_escape("${directory}" directory)
  string(APPEND ninja "build ${stamp}: reversed ${source}\n  name = ${name}\n  dir = ${directory}\n  base = ${base}\n")
  math(EXPR batches "${batches} + 1")
endforeach()

write_changed("${out}/build.ninja" "${ninja}")
message(STATUS "reversed_batches: ${batches} batches to compile in the reverse order, by ${out}/build.ninja")
