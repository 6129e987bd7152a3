# The memory-checked build: AddressSanitizer and UndefinedBehaviorSanitizer over
# every x86-64 target. The sanitizers have no i386 runtime under the emulator, so
# this build puts its sanitized x86-64 server where the i386 one would be: the
# bridged road then runs through checked code on both sides.
option(VXL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (tests only)" OFF)

if(VXL_SANITIZE)
  # -O1 keeps the build and the checked runs quick while stacks stay readable; line
  # tables are all the reports need, and a third less to compile than full debug
  # information.
  add_compile_options(-O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GCC 12's flow analysis sees the sanitizers' instrumentation as reads of
  # uninitialised members inside libstdc++ (std::regex's std::function states);
  # the plain build keeps the warning.
  add_compile_options(-Wno-maybe-uninitialized)
endif()
