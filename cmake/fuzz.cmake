# SPDX-License-Identifier: MIT
# The libFuzzer targets: the seed check, and each of lifeseed's readers, its content sniffing, and
# the stepper against its bounded board.
# The tests fuzz them for a while (tests/fuzz.sh) from a build tree of their own, configured with
# clang and LIFE_FUZZ, where all the code is built for libFuzzer and the sanitizers.

# Each reader's target, as name:function (the function that tests/patternreaders.h names).
set(fuzzreaders rle:parserle plaintext:parseplaintext life105:parselife105 life106:parselife106
                macrocell:parsemacrocell gzip:readgzip apgcode:readapgcode png:readpng jpeg:readjpeg
                jpegstream:readjpegstream gif:readgif webp:readwebp heif:readheif tiff:readtiff bmp:readbmp
                sniffing:parsepattern
                evolve:readevolved)

if(LIFE_FUZZ)
    add_custom_target(fuzzers)
    add_executable(bmp_fuzz tests/bmp_fuzz.cpp)
    target_link_libraries(bmp_fuzz PRIVATE lifeparts)
    target_link_options(bmp_fuzz PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers bmp_fuzz)
    foreach(entry IN LISTS fuzzreaders)
        string(REPLACE ":" ";" entry ${entry})
        list(GET entry 0 name)
        list(GET entry 1 function)
        add_executable(pattern_fuzz_${name} tests/pattern_fuzz.cpp)
        target_compile_definitions(pattern_fuzz_${name} PRIVATE PATTERN_READER=${function})
        target_link_libraries(pattern_fuzz_${name} PRIVATE seedcompose ZLIB::ZLIB)
        target_link_options(pattern_fuzz_${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzzers pattern_fuzz_${name})
    endforeach()
endif()
