# Sanitizer and fuzzing builds. Each goes into a build folder of its own
# (scripts/test --asan, scripts/test --tsan, scripts/fuzz); the flags apply to
# everything compiled there. Qt comes uninstrumented from Debian.

option(TAVIX_SANITIZE_ADDRESS "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TAVIX_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
option(TAVIX_FUZZ "Build the libFuzzer targets under fuzz/ (clang only), with ASan and UBSan" OFF)

if(TAVIX_SANITIZE_ADDRESS AND TAVIX_SANITIZE_THREAD)
  message(FATAL_ERROR "AddressSanitizer and ThreadSanitizer cannot share one build")
endif()
if(TAVIX_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TAVIX_FUZZ needs clang (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

if(TAVIX_SANITIZE_ADDRESS OR TAVIX_FUZZ)
  # Every finding ends the run: undefined behaviour is not reported and
  # carried on. GCC leaves float-cast-overflow out of "undefined"; a double
  # from outside that does not fit an integer is exactly what we look for.
  set(TAVIX_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  if(TAVIX_FUZZ)
    # Coverage for libFuzzer in every library; only the fuzz targets link its main.
    list(APPEND TAVIX_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(${TAVIX_SANITIZER_FLAGS} -g -O1)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(TAVIX_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -g -O1)
  add_link_options(-fsanitize=thread)
endif()
