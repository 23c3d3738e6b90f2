# Cross build for arm64 Linux with Debian's aarch64 toolchain
# (g++-aarch64-linux-gnu) against Debian's arm64 libraries (multiarch: the
# -dev:arm64 packages). Programs built here run through qemu-user, so the
# tests run on the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Libraries and CMake packages come from the multiarch folders of arm64
# (/usr/lib/aarch64-linux-gnu), headers from /usr/include, which the
# architectures share, and pkg-config reads the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Built programs (tests, and the tests' discovery at build time) run under
# qemu-user, with the arm64 loader and C library of multiarch (libc6:arm64,
# which the -dev:arm64 packages bring): not those of the cross toolchain's
# root (-L /usr/aarch64-linux-gnu), under which qemu hangs any program whose
# threads contend for a mutex.
find_program(GAME_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GAME_QEMU_AARCH64})
