# Copies every file a skinforge manifest lists (MANIFEST) into the folder TO, keeping their
# relative paths; files whose bytes did not change are left untouched.
file(STRINGS ${MANIFEST} lines)
get_filename_component(from ${MANIFEST} DIRECTORY)
foreach(line IN LISTS lines)
  if(line MATCHES "^file (.+)$")
    set(name ${CMAKE_MATCH_1})
    get_filename_component(dir ${TO}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${from}/${name} ${TO}/${name} ONLY_IF_DIFFERENT)
  endif()
endforeach()
