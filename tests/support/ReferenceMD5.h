// ReferenceMD5: MD5 in its plain textbook form (one loop over the 64 steps, the round chosen per
// step), the reference that the library's unrolled digest is tested and measured against.
#ifndef TESTS_SUPPORT_REFERENCEMD5_H
#define TESTS_SUPPORT_REFERENCEMD5_H

#include <cstddef>
#include <cstdint>
#include <cstring>

/// Incremental MD5: `update` any number of times, then `digest`, which also starts a new message.
class ReferenceMD5 {
public:
    ReferenceMD5() { reset(); }

    void reset() {
        state[0] = 0x67452301;
        state[1] = 0xefcdab89;
        state[2] = 0x98badcfe;
        state[3] = 0x10325476;
        length = 0;
    }

    void update(const uint8_t* bytes, std::size_t count) {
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
            transform(buffer);
        }
        for (; count >= 64; bytes += 64, count -= 64) {
            transform(bytes);
        }
        if (count != 0) {
            std::memcpy(buffer, bytes, count);
        }
    }

    void digest(uint8_t out[16]) {
        const uint64_t bits = length * 8;
        static const uint8_t kPadding[64] = {0x80};
        const std::size_t used = static_cast<std::size_t>(length % 64);
        update(kPadding, used < 56 ? 56 - used : 120 - used);
        uint8_t tail[8];
        for (int i = 0; i < 8; ++i) {
            tail[i] = static_cast<uint8_t>(bits >> (8 * i));
        }
        update(tail, 8);
        for (int i = 0; i < 4; ++i) {
            for (int b = 0; b < 4; ++b) {
                out[4 * i + b] = static_cast<uint8_t>(state[i] >> (8 * b));
            }
        }
        reset();
    }

private:
    static uint32_t rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

    void transform(const uint8_t block[64]) {
        static const uint32_t kSines[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
            0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
            0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
            0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
            0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
            0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
            0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
            0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
            0xeb86d391};
        static const int kShifts[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};
        uint32_t m[16];
        for (int i = 0; i < 16; ++i) {
            m[i] = static_cast<uint32_t>(block[4 * i]) |
                   (static_cast<uint32_t>(block[4 * i + 1]) << 8) |
                   (static_cast<uint32_t>(block[4 * i + 2]) << 16) |
                   (static_cast<uint32_t>(block[4 * i + 3]) << 24);
        }
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            const uint32_t next = b + rotl(a + f + kSines[i] + m[g], kShifts[(i / 16) * 4 + i % 4]);
            a = d;
            d = c;
            c = b;
            b = next;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
    }

    uint32_t state[4];
    uint64_t length;
    uint8_t buffer[64];
};

#endif  // TESTS_SUPPORT_REFERENCEMD5_H
