# Shared by the cross toolchain files, which set CROSS_TRIPLE, CROSS_MULTIARCH
# (Debian's library folder, usr/lib/CROSS_MULTIARCH) and, to run the tests
# on the build machine through qemu-user, CROSS_QEMU: Debian's cross
# compiler and its target libraries in /usr/TRIPLE, and ICU for the target
# in CROSS_ICU_ROOT, a folder laid out as Debian installs it (make
# test-i386 and test-s390x unpack it there with tools/cross_icu.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CROSS_TRIPLE}-gcc)  # GoogleTest's project enables C
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${CROSS_MULTIARCH})
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLE} ${CROSS_ICU_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Where the programs find their shared libraries when the tests run them,
# installed ones too (which have no run path).
set(CROSS_LIBRARY_PATH /usr/${CROSS_TRIPLE}/lib)
if(CROSS_ICU_ROOT)
  string(APPEND CROSS_LIBRARY_PATH :${CROSS_ICU_ROOT}/usr/lib/${CROSS_MULTIARCH})
endif()
if(CROSS_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_QEMU} -L /usr/${CROSS_TRIPLE} -E LD_LIBRARY_PATH=${CROSS_LIBRARY_PATH})
endif()
