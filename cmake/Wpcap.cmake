# Provides the target `wpcap`: libpcap's headers (in an include folder of their own, since
# /usr/include itself must never reach the mingw compiler) and an import library for wpcap.dll
# made from our own list of the functions we call.
set(PCAP_INCLUDE_DIR ${CMAKE_BINARY_DIR}/pcap-include)
file(MAKE_DIRECTORY ${PCAP_INCLUDE_DIR})
file(CREATE_LINK /usr/include/pcap ${PCAP_INCLUDE_DIR}/pcap SYMBOLIC)
file(CREATE_LINK /usr/include/pcap.h ${PCAP_INCLUDE_DIR}/pcap.h SYMBOLIC)

set(WPCAP_DEF ${CMAKE_SOURCE_DIR}/cmake/wpcap.def)
set(WPCAP_IMPORT_LIB ${CMAKE_BINARY_DIR}/libwpcap.a)
add_custom_command(
  OUTPUT ${WPCAP_IMPORT_LIB}
  COMMAND ${CMAKE_DLLTOOL} --input-def ${WPCAP_DEF} --dllname wpcap.dll --output-lib ${WPCAP_IMPORT_LIB}
  DEPENDS ${WPCAP_DEF}
  COMMENT "Generating the wpcap.dll import library")
add_custom_target(wpcap_import_lib DEPENDS ${WPCAP_IMPORT_LIB})

add_library(wpcap INTERFACE)
add_dependencies(wpcap wpcap_import_lib)
target_include_directories(wpcap SYSTEM INTERFACE ${PCAP_INCLUDE_DIR})
target_link_libraries(wpcap INTERFACE ${WPCAP_IMPORT_LIB} ws2_32)
