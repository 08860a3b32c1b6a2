// Fuzzes the PNG decoder through the image reader: see DecoderFuzzing.h for the properties.
#include "DecoderFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return Fuzz::fuzzDecoder(data, size, Drawing::ImageFormatPNG);
}
