# Writes the program's dynamic list (cmake -P, at build time): the names of
# what the modules take from the program, the only symbols it exports. For
# each module (-DMODULES=a|b|..., read with -DNM=<nm>) its undefined symbols
# and its weak and unique definitions (vague-linkage data such as the
# metatype interfaces of the program's types, which the module must share
# with the program rather than keep a copy of). Names the program does not
# define are ignored by the linker.
string(REPLACE "|" ";" modules "${MODULES}")
set(names "")
foreach(module IN LISTS modules)
  execute_process(COMMAND "${NM}" -D "${module}" OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot read the dynamic symbols of ${module}")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line IN LISTS lines)
    if(line MATCHES " [UwvWVu] ([^@ \t]+)")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
file(WRITE "${OUT}" "${text}")
