# Writes the private Xvfb's keymap directory OUT: the keymap that the server compiles at every
# start (rules evdev, model pc105, layout us), resolved once by XKBCOMP from the system's XKB
# data at BASE, each of its five parts in a file of its own, and rules that name them for any
# keyboard. The server then compiles one small file per part instead of some thirty with their
# includes: the same keys, some 5 ms less at each start.
# Usage: cmake -DXKBCOMP=... -DBASE=... -DOUT=... -P keymap.cmake
set(request "xkb_keymap \"default\" {
    xkb_keycodes             { include \"evdev+aliases(qwerty)\" };
    xkb_types                { include \"complete\" };
    xkb_compatibility        { include \"complete\" };
    xkb_symbols              { include \"pc+us+inet(evdev)\" };
    xkb_geometry             { include \"pc(pc105)\" };
};
")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(WRITE "${OUT}/request.xkb" "${request}")
execute_process(COMMAND "${XKBCOMP}" -w 0 "-R${BASE}" -xkb "${OUT}/request.xkb" "${OUT}/keymap.xkb"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${XKBCOMP} could not resolve the default keymap in ${BASE}")
endif()
file(STRINGS "${OUT}/keymap.xkb" lines)
set(part "")
set(rules "")
foreach(line IN LISTS lines)
  if(line MATCHES "^xkb_(keycodes|types|compatibility|symbols|geometry) ")
    set(part "${CMAKE_MATCH_1}")
    if(part STREQUAL "compatibility")
      set(part compat)
    endif()
    string(REGEX REPLACE "^(xkb_[a-z]+) \"[^\"]*\"" "default \\1 \"kolory\"" line "${line}")
    file(MAKE_DIRECTORY "${OUT}/${part}")
    file(WRITE "${OUT}/${part}/kolory" "")
    string(APPEND rules "! model = ${part}\n  * = kolory\n\n")
  endif()
  if(NOT part STREQUAL "")
    file(APPEND "${OUT}/${part}/kolory" "${line}\n")
  endif()
  if(line STREQUAL "};")
    set(part "")
  endif()
endforeach()
file(MAKE_DIRECTORY "${OUT}/rules")
file(WRITE "${OUT}/rules/evdev" "${rules}")
file(WRITE "${OUT}/rules/base" "${rules}")
file(REMOVE "${OUT}/request.xkb" "${OUT}/keymap.xkb")
