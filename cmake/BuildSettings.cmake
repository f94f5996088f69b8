# Values that differ per deployment. They are compiled into one generated header
# (BuildSettings.h) and never written as literals in the code.
set(TARNELO_BUILD_NUMBER "1" CACHE STRING "Build number shown beside the version")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
