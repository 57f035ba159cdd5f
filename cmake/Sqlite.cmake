# Provides the target `sqlite`: SQLite compiled into the program from the amalgamation that
# scripts/setup generates from Debian's source package and keeps outside the clone.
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

add_library(sqlite STATIC ${TOLLGATE_SQLITE_DIR}/sqlite3.c)
# Thread-safe build: the UI, saver and resolver threads all reach the one connection. SQLite's
# own warnings are not ours to fix, and its debug information is not ours to step through.
target_compile_definitions(sqlite PRIVATE SQLITE_THREADSAFE=1)
target_compile_options(sqlite PRIVATE -w -g0)
target_include_directories(sqlite SYSTEM PUBLIC ${TOLLGATE_SQLITE_DIR})
