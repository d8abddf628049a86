# The version header: the project's version is the one the program, About, the package and the
# AppStream data show.
configure_file(${PROJECT_SOURCE_DIR}/src/core/base/Version.h.in
  ${PROJECT_BINARY_DIR}/generated/core/base/Version.h @ONLY)
target_include_directories(vespral_core PUBLIC ${PROJECT_BINARY_DIR}/generated)
