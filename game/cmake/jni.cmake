# The game as a JNI library for a JVM host (the phone's host activity, or the headless JVM program
# in host/java): the bridge's JNI host, the host class's native methods and the library's entry
# points. These are targets of their own rather than GAME_SOURCES, so that the game library and the
# desktop program never need a JDK. The JNI headers come from the JDK that provides javac
# (JAVA_HOME is two levels above the real path of javac); only headers are needed, since the
# library is loaded by a VM and never links one.
option(VORNACK_JNI "Build the JNI library of the game and its JVM test (needs a JDK)" ON)

if(VORNACK_JNI)
  if(ANDROID)
    # The NDK's sysroot provides jni.h; the debug lines go to Android's log.
    set(VORNACK_JNI_INCLUDE_DIRS "")
  else()
    find_program(VORNACK_JAVAC javac HINTS "$ENV{JAVA_HOME}/bin")
    if(NOT VORNACK_JAVAC)
      message(FATAL_ERROR "javac not found: install openjdk-17-jdk-headless (scripts/setup.sh) "
                          "or configure with -DVORNACK_JNI=OFF")
    endif()
    file(REAL_PATH "${VORNACK_JAVAC}" vornack_javac_real)
    get_filename_component(vornack_jdk_bin "${vornack_javac_real}" DIRECTORY)
    get_filename_component(VORNACK_JDK_HOME "${vornack_jdk_bin}" DIRECTORY)
    set(VORNACK_JDK_HOME "${VORNACK_JDK_HOME}" CACHE INTERNAL "The JDK whose javac, java and JNI headers are used")
    find_path(VORNACK_JNI_INCLUDE_DIR jni.h HINTS "${VORNACK_JDK_HOME}/include" NO_DEFAULT_PATH)
    find_path(VORNACK_JNI_MD_INCLUDE_DIR jni_md.h HINTS "${VORNACK_JDK_HOME}/include/linux" NO_DEFAULT_PATH)
    if(NOT VORNACK_JNI_INCLUDE_DIR OR NOT VORNACK_JNI_MD_INCLUDE_DIR)
      message(FATAL_ERROR "jni.h not found under ${VORNACK_JDK_HOME}/include: install openjdk-17-jdk-headless "
                          "or configure with -DVORNACK_JNI=OFF")
    endif()
    set(VORNACK_JNI_INCLUDE_DIRS "${VORNACK_JNI_INCLUDE_DIR}" "${VORNACK_JNI_MD_INCLUDE_DIR}")
  endif()

  # The JNI host and the native methods, shared by the library and the test-only probe library.
  add_library(vornack_jni_host OBJECT
    jni/JavaEnvironment.cpp
    jni/JavaString.cpp
    jni/StaticMethod.cpp
    jni/JniHost.cpp
    jni/NativeInterface.cpp
  )
  target_include_directories(vornack_jni_host SYSTEM PUBLIC ${VORNACK_JNI_INCLUDE_DIRS})
  target_link_libraries(vornack_jni_host PUBLIC vornack_game)
  if(ANDROID)
    target_link_libraries(vornack_jni_host PUBLIC log)
  endif()
  target_compile_options(vornack_jni_host PRIVATE ${VORNACK_WARNINGS})

  # libvornack_jni.so: the whole game, loaded by System.load / System.loadLibrary("vornack_jni").
  add_library(vornack_jni MODULE
    jni/LibraryEntry.cpp
    jni/HeadlessEntry.cpp
  )
  if(ANDROID)
    # SDL's activity starts the game through SDL_main in the last library it loads.
    target_sources(vornack_jni PRIVATE ${PROJECT_SOURCE_DIR}/android/app/jni/AndroidMain.cpp)
  endif()
  target_link_libraries(vornack_jni PRIVATE vornack_jni_host)
  target_compile_options(vornack_jni PRIVATE ${VORNACK_WARNINGS})
  # The built-in asset root of a run from the build tree, as for the vornack program.
  target_compile_definitions(vornack_jni PRIVATE VORNACK_ASSET_DIR="${VORNACK_ASSET_DIR}")
  # A library that leaves a symbol unresolved would only fail inside the VM, at load time.
  target_link_options(vornack_jni PRIVATE "LINKER:--no-undefined")
endif()
