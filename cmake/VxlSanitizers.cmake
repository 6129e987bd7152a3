# The checked builds, over every x86-64 target: VXL_SANITIZE=ON for AddressSanitizer
# and UndefinedBehaviorSanitizer, VXL_SANITIZE=thread for ThreadSanitizer. The
# sanitizers have no i386 runtime under the emulator, so these builds put their
# sanitized x86-64 server where the i386 one would be: the bridged road then runs
# through checked code on both sides.
set(VXL_SANITIZE OFF CACHE STRING "Build with sanitizers (tests only): ON for address and undefined behaviour, thread for data races")

if(VXL_SANITIZE STREQUAL "thread")
  # ThreadSanitizer cannot be combined with AddressSanitizer. -O1 keeps the races'
  # timing near the product's while stacks stay readable; line tables are all the
  # reports need.
  add_compile_options(-O1 -g1 -fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(VXL_SANITIZE)
  # Unoptimised: the checked runs spend their time in the checker's own work (each
  # program's start, its allocator, the leak scan at the end) and in the kernel, so
  # they took no longer than with -O1, while the build took half the time. Line
  # tables are all the reports need, and a third less to compile than full debug
  # information.
  # The undefined-behaviour checks end the program with a trap instruction where they
  # fail, and the memory checker prints the trap's stack (handle_sigill, set by
  # tools/test-sanitized.sh). Reported through their runtime instead, GCC gives every
  # check a descriptor that AddressSanitizer pads and registers as a global: 21 MB of
  # data in VxlSQL, registered at every start and read by every leak scan, which
  # doubled a checked program's start and end. The runtime alone can check a value's
  # dynamic type (vptr); every other check stays on.
  add_compile_options(-O0 -g1 -fsanitize=address,undefined -fsanitize-undefined-trap-on-error -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
  # The checker's metadata gives a program hundreds of thousands of relocations,
  # which a position-independent program applies at every start, a page fault for
  # every page they touch. The tests start VxlSQL and the servers thousands of
  # times; this build runs nothing but tests, so its programs are linked at fixed
  # addresses.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
if(VXL_SANITIZE)
  # With a sanitizer on, Debian's compiler no longer links --as-needed: every program
  # would load every library its rooms name (cpprestsdk, OpenSSL, Boost.Log, ICU) at
  # each start, used or not, as the plain build's programs do not.
  add_link_options(-Wl,--as-needed)
  # GCC 12's flow analysis sees the sanitizers' instrumentation as reads of
  # uninitialised members inside libstdc++ (std::regex's std::function states);
  # the plain build keeps the warning.
  add_compile_options(-Wno-maybe-uninitialized)
endif()
