# The installer: one executable that carries the browser and the licence
# text inside itself (see EmbedFiles.cmake) and uses Qt only for its
# message boxes.
#
#   zelm_add_setup(<name> <payload target>)
#
# adds the executable <name> holding the file of <payload target> as the
# browser to install. The product is zelm_add_setup(ZelmSetup ZelmBrowser).
#
#   zelm_add_setup_e2e_test(<setup target> <payload target>)
#
# runs tests/e2e/setup_e2e_test.sh against the built installer in a
# temporary home, the first install through scripts/install.sh.

include_guard(DIRECTORY)
include("${CMAKE_CURRENT_LIST_DIR}/EmbedFiles.cmake")

function(zelm_add_setup name payload_target)
  find_package(Qt6 REQUIRED COMPONENTS Core Widgets)
  add_executable(${name} "${PROJECT_SOURCE_DIR}/src/qt/main_setup.cpp")
  target_link_libraries(${name} PRIVATE zelm_setup zelm_base zelm_qt_toolkit Qt6::Core Qt6::Widgets)
  zelm_embed_file(${name} zelm_payload_browser "$<TARGET_FILE:${payload_target}>" DEPENDS ${payload_target})
  zelm_embed_file(${name} zelm_payload_licence "${PROJECT_SOURCE_DIR}/LICENSE")
endfunction()

function(zelm_add_setup_e2e_test setup_target payload_target)
  add_test(NAME ${setup_target}_e2e
    COMMAND "${PROJECT_SOURCE_DIR}/tests/e2e/setup_e2e_test.sh"
            "$<TARGET_FILE:${setup_target}>" "$<TARGET_FILE:${payload_target}>" "${PROJECT_SOURCE_DIR}/LICENSE"
            "${PROJECT_SOURCE_DIR}/scripts/install.sh" "${CMAKE_BINARY_DIR}")
  set_tests_properties(${setup_target}_e2e PROPERTIES LABELS e2e)
endfunction()
