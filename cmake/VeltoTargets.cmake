# One static library per subsystem folder. A folder without sources yet makes no
# library; its dependants link the layer below instead, so the chain stays intact
# while the tree grows.
set(VELTO_TOP_LIBRARY "" CACHE INTERNAL "")

function(velto_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  set(resolved)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^velto_" AND NOT TARGET ${dep})
      get_property(alias GLOBAL PROPERTY VELTO_ALIAS_${dep})
      if(alias)
        list(APPEND resolved ${alias})
      endif()
    else()
      list(APPEND resolved ${dep})
    endif()
  endforeach()
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/Src)
    target_link_libraries(${name} PUBLIC ${resolved})
    set_property(GLOBAL PROPERTY VELTO_ALIAS_${name} ${name})
    set(VELTO_TOP_LIBRARY ${name} CACHE INTERNAL "")
  else()
    # Stand-in: the layer below, plus any outside library this layer would add.
    set_property(GLOBAL PROPERTY VELTO_ALIAS_${name} "${resolved}")
  endif()
endfunction()

# The library (or library chain) that stands for a subsystem folder.
function(velto_resolve out name)
  if(TARGET ${name})
    set(${out} ${name} PARENT_SCOPE)
  else()
    get_property(alias GLOBAL PROPERTY VELTO_ALIAS_${name})
    set(${out} "${alias}" PARENT_SCOPE)
  endif()
endfunction()
