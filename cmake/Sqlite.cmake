# Provides the target `sqlite`: SQLite compiled into the program from the amalgamation that
# scripts/setup generates from Debian's patched source package and keeps outside the clone.
if(DEFINED ENV{TOLLGATE_SQLITE_DIR})
  set(_sqlite_default_dir $ENV{TOLLGATE_SQLITE_DIR})
else()
  set(_sqlite_default_dir /var/cache/tollgate/sqlite)
endif()
set(TOLLGATE_SQLITE_DIR ${_sqlite_default_dir} CACHE PATH
    "Folder holding the SQLite amalgamation, sqlite3.c and sqlite3.h (made by scripts/setup)")

if(NOT EXISTS ${TOLLGATE_SQLITE_DIR}/sqlite3.c OR NOT EXISTS ${TOLLGATE_SQLITE_DIR}/sqlite3.h)
  message(FATAL_ERROR "No SQLite amalgamation in ${TOLLGATE_SQLITE_DIR}: run scripts/setup, "
                      "or point TOLLGATE_SQLITE_DIR at a folder holding sqlite3.c and sqlite3.h.")
endif()

# scripts/setup's stamp names the Debian source version and the patches the amalgamation carries;
# without it nobody can say whether Debian's fixes are in it.
set(_sqlite_stamp ${TOLLGATE_SQLITE_DIR}/SOURCE)
if(EXISTS ${_sqlite_stamp})
  file(STRINGS ${_sqlite_stamp} _sqlite_source LIMIT_COUNT 1 REGEX "^source: ")
  file(STRINGS ${_sqlite_stamp} _sqlite_patches LIMIT_COUNT 1 REGEX "^patches applied: ")
  string(REPLACE "source: " "" _sqlite_source "${_sqlite_source}")
  string(REPLACE "patches applied: " "" _sqlite_patches "${_sqlite_patches}")
  message(STATUS "SQLite: ${_sqlite_source} with ${_sqlite_patches} Debian patches")
  # A regenerated amalgamation is reported again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_sqlite_stamp})
else()
  message(WARNING "${TOLLGATE_SQLITE_DIR} has no SOURCE stamp: its SQLite may lack Debian's "
                  "patches. Run scripts/setup to generate it from the patched source.")
endif()

add_library(sqlite STATIC ${TOLLGATE_SQLITE_DIR}/sqlite3.c)
# Thread-safe build: the UI, saver and resolver threads all reach the one connection. SQLite's
# own warnings are not ours to fix, and its debug information is not ours to step through.
target_compile_definitions(sqlite PRIVATE SQLITE_THREADSAFE=1)
target_compile_options(sqlite PRIVATE -w -g0)
target_include_directories(sqlite SYSTEM PUBLIC ${TOLLGATE_SQLITE_DIR})
