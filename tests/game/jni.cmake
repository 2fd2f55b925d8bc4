# The JVM test of the native bridge: javac compiles the host classes and the test's own Java into
# the build folder, then child JVMs with -Xcheck:jni load the real libraries. The probe library is
# the JNI host with a few natives of its own that call every bridge function. A JVM cannot load a
# library built with the sanitizers unless their runtime is preloaded, so sanitizer builds skip it.
# The window-size natives read from another thread during a headless run: no VM needed, so it
# runs under the sanitizers too.
if(TARGET vornack_jni_host)
  vornack_add_test(jni_window_size_threads_test
    ${CMAKE_CURRENT_LIST_DIR}/jni/WindowSizeThreadsTest.cpp)
  target_link_libraries(jni_window_size_threads_test PRIVATE vornack_jni_host)
endif()

# In a cross build the child JVMs must be of the target's architecture: VORNACK_TARGET_JAVA names
# that JVM's java (scripts/test-arm64.sh unpacks Debian's arm64 JRE for it), run through the
# emulator; the parent JVM that starts and checks them is the host's.
set(VORNACK_TARGET_JAVA "" CACHE FILEPATH "java of a JVM for the target architecture (cross builds)")
if(TARGET vornack_jni AND NOT VORNACK_SANITIZE)
  # The JNI host's own checks, which need no VM.
  vornack_add_test(jni_host_signature_test ${CMAKE_CURRENT_LIST_DIR}/jni/JniHostSignatureTest.cpp)
  target_link_libraries(jni_host_signature_test PRIVATE vornack_jni_host)
endif()
if(TARGET vornack_jni AND VORNACK_SANITIZE)
  message(STATUS "JVM tests of the JNI library skipped: not run under the sanitizers")
elseif(TARGET vornack_jni AND CMAKE_CROSSCOMPILING AND NOT VORNACK_TARGET_JAVA)
  message(STATUS "JVM tests of the JNI library skipped: no JVM for ${CMAKE_SYSTEM_PROCESSOR} (set VORNACK_TARGET_JAVA)")
elseif(TARGET vornack_jni)
  add_library(vornack_jni_probe MODULE ${CMAKE_CURRENT_LIST_DIR}/jni/BridgeProbe.cpp)
  target_link_libraries(vornack_jni_probe PRIVATE vornack_jni_host)
  target_compile_options(vornack_jni_probe PRIVATE ${VORNACK_WARNINGS})
  target_link_options(vornack_jni_probe PRIVATE "LINKER:--no-undefined")

  set(VORNACK_JAVA_SOURCES
    ${PROJECT_SOURCE_DIR}/host/java/com/vornack/game/HostServices.java
    ${PROJECT_SOURCE_DIR}/host/java/com/vornack/game/VornackHost.java
    ${PROJECT_SOURCE_DIR}/host/java/com/vornack/jvm/CallRecorder.java
    ${PROJECT_SOURCE_DIR}/host/java/com/vornack/jvm/HeadlessGame.java
    ${PROJECT_SOURCE_DIR}/host/java/com/vornack/jvm/JvmHost.java
    ${CMAKE_CURRENT_LIST_DIR}/jni/java/com/vornack/check/BridgeProbe.java
    ${CMAKE_CURRENT_LIST_DIR}/jni/java/com/vornack/check/Json.java
    ${CMAKE_CURRENT_LIST_DIR}/jni/java/com/vornack/check/JvmHostCheck.java
    ${CMAKE_CURRENT_LIST_DIR}/jni/java/com/vornack/check/PartialHost.java
  )
  if(CMAKE_CROSSCOMPILING)
    vornack_emulated_script(vornack_child_java java "${VORNACK_TARGET_JAVA}")
  else()
    set(vornack_child_java "${VORNACK_JDK_HOME}/bin/java")
  endif()
  set(VORNACK_JAVA_CLASSES "${CMAKE_BINARY_DIR}/jni/classes")
  set(VORNACK_JNI_WORK "${CMAKE_BINARY_DIR}/jni/work")

  add_test(NAME jni_compile_java
    COMMAND "${VORNACK_JDK_HOME}/bin/javac" -encoding UTF-8 -Xlint:all -Werror --release 11
            -d "${VORNACK_JAVA_CLASSES}" ${VORNACK_JAVA_SOURCES})
  set_tests_properties(jni_compile_java PROPERTIES FIXTURES_SETUP vornack_java_classes)

  function(vornack_add_jvm_test name scenario)
    add_test(NAME ${name}
      COMMAND "${VORNACK_JDK_HOME}/bin/java" -cp "${VORNACK_JAVA_CLASSES}" com.vornack.check.JvmHostCheck ${scenario}
              --classes "${VORNACK_JAVA_CLASSES}" --work "${VORNACK_JNI_WORK}/${scenario}"
              --library $<TARGET_FILE:vornack_jni> --probe-library $<TARGET_FILE:vornack_jni_probe>
              --assets "${PROJECT_SOURCE_DIR}/tests/fixtures/jni" --java "${vornack_child_java}"
              ${ARGN})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED vornack_java_classes TIMEOUT 600)
  endfunction()

  vornack_add_jvm_test(jni_bridge_calls bridge)
  vornack_add_jvm_test(jni_play_through play-through)
  vornack_add_jvm_test(jni_partial_host partial-host)
  vornack_add_jvm_test(jni_window_size window-size)
endif()
