# Compiler settings shared by every target of the project.

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
    if(DRAWING_WERROR)
        add_compile_options(-Werror)
    endif()
elseif(MSVC)
    add_compile_options(/W4)
    if(DRAWING_WERROR)
        add_compile_options(/WX)
    endif()
endif()

if(DRAWING_SANITIZE)
    string(REPLACE "," ";" _drawing_sanitizers "${DRAWING_SANITIZE}")
    foreach(_sanitizer IN LISTS _drawing_sanitizers)
        add_compile_options(-fsanitize=${_sanitizer})
        add_link_options(-fsanitize=${_sanitizer})
    endforeach()
    add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=all)
endif()

# Pixel, colour and digest bytes are fixed to the last bit: a fused multiply-add or a
# reassociated sum changes them, so contraction and fast-math stay off.
function(drawing_exact_floating_point target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
    endif()
endfunction()
