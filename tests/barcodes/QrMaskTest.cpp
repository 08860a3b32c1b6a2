// QrMask: the bit-set penalty equals a plain count of the rules on random grids, and the mask
// chosen after encoding once gives the very symbol Zint makes when it tries all eight.
#include "barcodes/internal/QrMask.h"

#include "barcodes/Encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <zint.h>

using namespace Barcodes;
using internal::ModuleGrid;

namespace {

// The rules as they read, one module at a time.
int plainPenalty(const ModuleGrid& g) {
    const int n = g.rows;
    auto at = [&](int r, int c, bool byColumn) { return byColumn ? g.at(c, r) : g.at(r, c); };
    int penalty = 0;
    for (const bool byColumn : {false, true}) {
        for (int line = 0; line < n; ++line) {
            int run = 1;
            for (int i = 1; i <= n; ++i) {
                if (i < n && at(line, i, byColumn) == at(line, i - 1, byColumn)) {
                    ++run;
                    continue;
                }
                if (run >= 5) {
                    penalty += run - 2;
                }
                run = 1;
            }
            static const int kFinder[7] = {1, 0, 1, 1, 1, 0, 1};
            for (int i = 0; i + 7 <= n; ++i) {
                bool found = true;
                for (int k = 0; k < 7; ++k) {
                    found = found && at(line, i + k, byColumn) == (kFinder[k] == 1);
                }
                if (!found) {
                    continue;
                }
                bool before = true;
                bool after = true;
                for (int k = 1; k <= 4; ++k) {
                    before = before && (i - k < 0 || !at(line, i - k, byColumn));
                    after = after && (i + 6 + k >= n || !at(line, i + 6 + k, byColumn));
                }
                penalty += before || after ? 40 : 0;
            }
        }
    }
    int dark = 0;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            dark += g.at(r, c) ? 1 : 0;
            if (r + 1 < n && c + 1 < n && g.at(r, c) == g.at(r + 1, c) &&
                g.at(r, c) == g.at(r, c + 1) && g.at(r, c) == g.at(r + 1, c + 1)) {
                penalty += 3;
            }
        }
    }
    const double percentage = (100.0 * dark) / (n * n);
    return penalty + 10 * static_cast<int>(std::fabs(percentage - 50.0) / 5.0);
}

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// Zint's modules for the data, its own mask choice (`mask` < 0) or the given one.
ModuleGrid zintGrid(const std::string& data,
                    int level,
                    int version,
                    int mask,
                    int inputMode = DATA_MODE,
                    int eci = 0) {
    std::unique_ptr<zint_symbol, ZintDeleter> z(ZBarcode_Create());
    z->symbology = BARCODE_QRCODE;
    z->input_mode = inputMode;
    z->eci = eci;
    z->option_1 = level;
    z->option_2 = version;
    if (mask >= 0) {
        z->option_3 = (mask + 1) << 8;
    }
    const int result = ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                       static_cast<int>(data.size()));
    ModuleGrid grid;
    if (result >= ZINT_ERROR) {
        return grid;
    }
    grid.rows = z->rows;
    grid.columns = z->width;
    for (int r = 0; r < z->rows; ++r) {
        for (int c = 0; c < z->width; ++c) {
            grid.dark.push_back((z->encoded_data[r][c >> 3] >> (c & 7)) & 1);
        }
    }
    return grid;
}

// Random grids of the sizes QR Codes take, around a word boundary too, light and dark, and
// striped so that long runs and finder-like patterns turn up.
TEST(QrMask, PenaltyEqualsAPlainCountOfTheRules) {
    std::mt19937 random(28);
    for (const int size : {21, 25, 45, 61, 65, 69, 125, 129, 177}) {
        for (int trial = 0; trial < 12; ++trial) {
            ModuleGrid grid;
            grid.rows = grid.columns = size;
            const int darkPercent = 10 + static_cast<int>(random() % 81);
            for (int r = 0; r < size; ++r) {
                for (int c = 0; c < size; ++c) {
                    const bool stripe = trial % 3 == 2 && (c % 7 == 0 || c % 7 == 2);
                    grid.dark.push_back(stripe || static_cast<int>(random() % 100) < darkPercent);
                }
            }
            SCOPED_TRACE("size " + std::to_string(size) + ", trial " + std::to_string(trial));
            EXPECT_EQ(internal::qrPenalty(grid), plainPenalty(grid));
        }
    }
}

// Payloads of every kind QR Codes carry, every level, chosen versions from 1 to 40: the mask
// chosen after one encoding must make Zint's automatic symbol module for module.
TEST(QrMask, ChoosesTheSymbolZintsEightTrialsMake) {
    std::mt19937 random(2024);
    const std::string kAlphabets[] = {"0123456789", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:",
                                      "abcdefghijklmnopqrstuvwxyz:/.-_?=&0123456789"};
    int compared = 0;
    int masksSeen = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int kind = trial % 4;
        const int length = 1 + static_cast<int>(random() % (trial % 10 == 0 ? 900 : 120));
        std::string data;
        for (int i = 0; i < length; ++i) {
            data += kind == 3 ? static_cast<char>(random() % 256)
                              : kAlphabets[kind][random() % kAlphabets[kind].size()];
        }
        const int level = static_cast<int>(random() % 5);  // 0: Zint's default
        const int version = trial % 3 == 0 ? 1 + static_cast<int>(random() % 40) : 0;
        const ModuleGrid automatic = zintGrid(data, level, version, -1);
        if (automatic.rows == 0) {
            continue;  // too long for the chosen version
        }
        ModuleGrid chosen = zintGrid(data, level, version, internal::kQrEncodingMask);
        ASSERT_EQ(chosen.rows, automatic.rows);
        SCOPED_TRACE("trial " + std::to_string(trial) + ": " + std::to_string(length) +
                     " bytes, level " + std::to_string(level) + ", " +
                     std::to_string(automatic.rows) + " modules");
        const int mask = internal::chooseQrMask(chosen);
        masksSeen |= 1 << mask;
        ASSERT_EQ(chosen.dark, automatic.dark) << "mask " << mask;
        ASSERT_EQ(zintGrid(data, level, version, mask).dark, automatic.dark);
        ++compared;
    }
    EXPECT_GT(compared, 300);
    EXPECT_EQ(masksSeen, 0xFF) << "every mask should win somewhere";
}

// Through the encoder, with its input modes: the automatic choice draws the same bars as the
// mask Zint's eight trials pick, named.
TEST(QrMask, EncoderChoosesAsZintDoes) {
    struct Case {
        const char* data;
        int inputMode;
        int eci;
    };
    const Case kCases[] = {{"https://example.com/r/100042", UNICODE_MODE, 0},
                           {"000042", UNICODE_MODE, 0},
                           {"[01]09501101530003", GS1_MODE, 0},
                           {"Grüße, 東京", UNICODE_MODE, 26}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.data);
        const ModuleGrid automatic = zintGrid(c.data, 0, 0, -1, c.inputMode, c.eci);
        int zintMask = -1;
        for (int mask = 0; mask < 8 && zintMask < 0; ++mask) {
            if (zintGrid(c.data, 0, 0, mask, c.inputMode, c.eci).dark == automatic.dark) {
                zintMask = mask;
            }
        }
        ASSERT_GE(zintMask, 0);
        EncodeOptions options;
        options.gs1 = c.inputMode == GS1_MODE;
        const Symbol ours = Encoder::encode(SymbologyQRCode, c.data, options);
        options.mask = zintMask;
        const Symbol named = Encoder::encode(SymbologyQRCode, c.data, options);
        ASSERT_EQ(ours.getBars().size(), named.getBars().size());
        for (std::size_t i = 0; i < ours.getBars().size(); ++i) {
            const SymbolBar& a = ours.getBars()[i];
            const SymbolBar& b = named.getBars()[i];
            ASSERT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height)
                << "bar " << i;
        }
    }
}

}  // namespace
