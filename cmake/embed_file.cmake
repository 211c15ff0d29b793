# cmake -P script: makes INPUT's bytes a C++ array named SYMBOL in OUTPUT.
# Small files are written out as hex bytes. A file over 64 KiB is pulled in
# by the assembler (.incbin) when INCBIN is set: turning megabytes into hex
# text takes CMake minutes and the compiler gigabytes. The content hash in
# that source makes a compiler cache see a changed file.
file(SIZE ${INPUT} size)
if(INCBIN AND size GREATER 65536)
  file(SHA256 ${INPUT} digest)
  file(WRITE ${OUTPUT} "// ${digest}\n#include <cstddef>\nextern const unsigned char ${SYMBOL}[];\nextern const std::size_t ${SYMBOL}_size;\n__asm__(\".section .rodata\\n.balign 16\\n.globl ${SYMBOL}\\n.type ${SYMBOL}, @object\\n${SYMBOL}:\\n.incbin \\\"${INPUT}\\\"\\n.byte 0\\n.size ${SYMBOL}, .-${SYMBOL}\\n.previous\\n\");\nconst std::size_t ${SYMBOL}_size = ${size};\n")
  return()
endif()
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "#include <cstddef>\nextern const unsigned char ${SYMBOL}[];\nextern const std::size_t ${SYMBOL}_size;\nalignas(16) const unsigned char ${SYMBOL}[] = {\n${bytes}0x00};\nconst std::size_t ${SYMBOL}_size = ${size};\n")
