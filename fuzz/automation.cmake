# The viewer's automation interface, driven as a host drives it: the control library is
# loaded by ProgID through the registry, so the target only needs what a host links.
orvo_fuzz(fuzz_automation
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/automation/automation_fuzz.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/automation/host_session.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/automation/odd_objects.cpp
  LIBS platform_com platform_hosting platform_backend platform_backend_headless platform_user32
    platform_imaging platform_testing_faults)
orvo_warnings(fuzz_automation)
# The control library is registered from beside the target.
add_dependencies(fuzz_automation OrvoPanoramaPlugin_ID6)
