# Every warning is an error, on both toolchains.
add_compile_options(-Wall -Wextra -Werror)
# Inline functions must not become unique symbols, or a plug-in loaded with
# dlopen could never be unloaded and reloaded with fresh state.
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-gnu-unique>)
endif()
