// MD5MessageDigest: the RFC 1321 digest with its 64 steps written out, fed whole blocks straight
// from the caller's bytes.
#include "core/MD5MessageDigest.h"

#include "core/ByteArray.h"

#include <cstring>

namespace Core {

namespace {

inline std::uint32_t rotl(std::uint32_t x, int c) {
    return (x << c) | (x >> (32 - c));
}

// The 64 steps are written out with their constants, so that the state stays in registers and
// no step has to choose its round. Each round function is in the form with the fewest
// dependent operations; the second round adds (d & b) and (~d & c) separately, which equals
// their OR since the two never share a bit.
template <int S>
inline void stepF(std::uint32_t& a,
                  std::uint32_t b,
                  std::uint32_t c,
                  std::uint32_t d,
                  std::uint32_t word,
                  std::uint32_t constant) {
    a += (d ^ (b & (c ^ d))) + word + constant;
    a = rotl(a, S) + b;
}
template <int S>
inline void stepG(std::uint32_t& a,
                  std::uint32_t b,
                  std::uint32_t c,
                  std::uint32_t d,
                  std::uint32_t word,
                  std::uint32_t constant) {
    a += (~d & c) + word + constant;
    a += d & b;
    a = rotl(a, S) + b;
}
template <int S>
inline void stepH(std::uint32_t& a,
                  std::uint32_t b,
                  std::uint32_t c,
                  std::uint32_t d,
                  std::uint32_t word,
                  std::uint32_t constant) {
    a += (b ^ c ^ d) + word + constant;
    a = rotl(a, S) + b;
}
template <int S>
inline void stepI(std::uint32_t& a,
                  std::uint32_t b,
                  std::uint32_t c,
                  std::uint32_t d,
                  std::uint32_t word,
                  std::uint32_t constant) {
    a += (c ^ (b | ~d)) + word + constant;
    a = rotl(a, S) + b;
}

// The sixteen little-endian words of a block; a plain copy where the host is little-endian.
inline void loadWords(std::uint32_t m[16], const std::uint8_t* block) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(m, block, 64);
#else
    for (int i = 0; i < 16; ++i) {
        m[i] = static_cast<std::uint32_t>(block[4 * i]) |
               (static_cast<std::uint32_t>(block[4 * i + 1]) << 8) |
               (static_cast<std::uint32_t>(block[4 * i + 2]) << 16) |
               (static_cast<std::uint32_t>(block[4 * i + 3]) << 24);
    }
#endif
}

// Runs `count` consecutive 64-byte blocks through the compression function.
void compress(std::uint32_t state[4], const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t a0 = state[0], b0 = state[1], c0 = state[2], d0 = state[3];
    for (; count != 0; --count, blocks += 64) {
        std::uint32_t m[16];
        loadWords(m, blocks);
        std::uint32_t a = a0, b = b0, c = c0, d = d0;

        stepF<7>(a, b, c, d, m[0], 0xd76aa478);
        stepF<12>(d, a, b, c, m[1], 0xe8c7b756);
        stepF<17>(c, d, a, b, m[2], 0x242070db);
        stepF<22>(b, c, d, a, m[3], 0xc1bdceee);
        stepF<7>(a, b, c, d, m[4], 0xf57c0faf);
        stepF<12>(d, a, b, c, m[5], 0x4787c62a);
        stepF<17>(c, d, a, b, m[6], 0xa8304613);
        stepF<22>(b, c, d, a, m[7], 0xfd469501);
        stepF<7>(a, b, c, d, m[8], 0x698098d8);
        stepF<12>(d, a, b, c, m[9], 0x8b44f7af);
        stepF<17>(c, d, a, b, m[10], 0xffff5bb1);
        stepF<22>(b, c, d, a, m[11], 0x895cd7be);
        stepF<7>(a, b, c, d, m[12], 0x6b901122);
        stepF<12>(d, a, b, c, m[13], 0xfd987193);
        stepF<17>(c, d, a, b, m[14], 0xa679438e);
        stepF<22>(b, c, d, a, m[15], 0x49b40821);

        stepG<5>(a, b, c, d, m[1], 0xf61e2562);
        stepG<9>(d, a, b, c, m[6], 0xc040b340);
        stepG<14>(c, d, a, b, m[11], 0x265e5a51);
        stepG<20>(b, c, d, a, m[0], 0xe9b6c7aa);
        stepG<5>(a, b, c, d, m[5], 0xd62f105d);
        stepG<9>(d, a, b, c, m[10], 0x02441453);
        stepG<14>(c, d, a, b, m[15], 0xd8a1e681);
        stepG<20>(b, c, d, a, m[4], 0xe7d3fbc8);
        stepG<5>(a, b, c, d, m[9], 0x21e1cde6);
        stepG<9>(d, a, b, c, m[14], 0xc33707d6);
        stepG<14>(c, d, a, b, m[3], 0xf4d50d87);
        stepG<20>(b, c, d, a, m[8], 0x455a14ed);
        stepG<5>(a, b, c, d, m[13], 0xa9e3e905);
        stepG<9>(d, a, b, c, m[2], 0xfcefa3f8);
        stepG<14>(c, d, a, b, m[7], 0x676f02d9);
        stepG<20>(b, c, d, a, m[12], 0x8d2a4c8a);

        stepH<4>(a, b, c, d, m[5], 0xfffa3942);
        stepH<11>(d, a, b, c, m[8], 0x8771f681);
        stepH<16>(c, d, a, b, m[11], 0x6d9d6122);
        stepH<23>(b, c, d, a, m[14], 0xfde5380c);
        stepH<4>(a, b, c, d, m[1], 0xa4beea44);
        stepH<11>(d, a, b, c, m[4], 0x4bdecfa9);
        stepH<16>(c, d, a, b, m[7], 0xf6bb4b60);
        stepH<23>(b, c, d, a, m[10], 0xbebfbc70);
        stepH<4>(a, b, c, d, m[13], 0x289b7ec6);
        stepH<11>(d, a, b, c, m[0], 0xeaa127fa);
        stepH<16>(c, d, a, b, m[3], 0xd4ef3085);
        stepH<23>(b, c, d, a, m[6], 0x04881d05);
        stepH<4>(a, b, c, d, m[9], 0xd9d4d039);
        stepH<11>(d, a, b, c, m[12], 0xe6db99e5);
        stepH<16>(c, d, a, b, m[15], 0x1fa27cf8);
        stepH<23>(b, c, d, a, m[2], 0xc4ac5665);

        stepI<6>(a, b, c, d, m[0], 0xf4292244);
        stepI<10>(d, a, b, c, m[7], 0x432aff97);
        stepI<15>(c, d, a, b, m[14], 0xab9423a7);
        stepI<21>(b, c, d, a, m[5], 0xfc93a039);
        stepI<6>(a, b, c, d, m[12], 0x655b59c3);
        stepI<10>(d, a, b, c, m[3], 0x8f0ccc92);
        stepI<15>(c, d, a, b, m[10], 0xffeff47d);
        stepI<21>(b, c, d, a, m[1], 0x85845dd1);
        stepI<6>(a, b, c, d, m[8], 0x6fa87e4f);
        stepI<10>(d, a, b, c, m[15], 0xfe2ce6e0);
        stepI<15>(c, d, a, b, m[6], 0xa3014314);
        stepI<21>(b, c, d, a, m[13], 0x4e0811a1);
        stepI<6>(a, b, c, d, m[4], 0xf7537e82);
        stepI<10>(d, a, b, c, m[11], 0xbd3af235);
        stepI<15>(c, d, a, b, m[2], 0x2ad7d2bb);
        stepI<21>(b, c, d, a, m[9], 0xeb86d391);

        a0 += a;
        b0 += b;
        c0 += c;
        d0 += d;
    }
    state[0] = a0;
    state[1] = b0;
    state[2] = c0;
    state[3] = d0;
}

}  // namespace

void MD5MessageDigest::reset() {
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
    length = 0;
}

void MD5MessageDigest::update(const ByteArray& bytes) {
    update(bytes.ptr(), bytes.size());
}

void MD5MessageDigest::update(const std::uint8_t* bytes, std::size_t count) {
    // An empty ByteArray hands in a null pointer, which memcpy must never see.
    if (count == 0) {
        return;
    }
    std::size_t used = static_cast<std::size_t>(length % 64);
    length += count;
    if (used != 0) {
        const std::size_t take = count < 64 - used ? count : 64 - used;
        std::memcpy(buffer + used, bytes, take);
        bytes += take;
        count -= take;
        used += take;
        if (used < 64) {
            return;
        }
        compress(state, buffer, 1);
    }
    if (count >= 64) {
        compress(state, bytes, count / 64);
        bytes += count & ~static_cast<std::size_t>(63);
        count &= 63;
    }
    if (count != 0) {
        std::memcpy(buffer, bytes, count);
    }
}

void MD5MessageDigest::digest(std::uint8_t out[16]) {
    const std::uint64_t bits = length * 8;
    static const std::uint8_t kPadding[64] = {0x80};
    const std::size_t used = static_cast<std::size_t>(length % 64);
    update(kPadding, used < 56 ? 56 - used : 120 - used);
    std::uint8_t tail[8];
    for (int i = 0; i < 8; ++i) {
        tail[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    update(tail, 8);
    for (int i = 0; i < 4; ++i) {
        for (int b = 0; b < 4; ++b) {
            out[4 * i + b] = static_cast<std::uint8_t>(state[i] >> (8 * b));
        }
    }
    reset();
}

ByteArray MD5MessageDigest::digest() {
    ByteArray out(16);
    digest(out.ptr());
    return out;
}

void MD5MessageDigest::transform(const std::uint8_t block[64]) {
    compress(state, block, 1);
}

}  // namespace Core
