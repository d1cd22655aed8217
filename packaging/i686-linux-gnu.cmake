# 32-bit x86 (Debian: g++-i686-linux-gnu). The x86-64 kernel runs its
# programs itself, through the cross libraries' own loader: qemu-i386
# (Debian 12's 7.2) hangs in pthread_create.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CROSS_TRIPLE i686-linux-gnu)
set(CROSS_MULTIARCH i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/${CROSS_TRIPLE}/lib/ld-linux.so.2 --library-path ${CROSS_LIBRARY_PATH})
