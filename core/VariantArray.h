// VariantArray: several format arguments carried as one value, so that a message and its
// arguments can be built in one place and formatted in another.
#ifndef CORE_VARIANTARRAY_H
#define CORE_VARIANTARRAY_H

#include "core/String.h"
#include "core/Vector.h"

#include <cstddef>
#include <cstdint>

namespace Core {

/// Values of the kinds `StringFormatStream` takes, in the order added. Streamed into a
/// `StringFormatStream`, they become its next arguments exactly as if streamed one by one.
class VariantArray {
public:
    VariantArray& operator<<(int value) { return addSigned(value); }
    VariantArray& operator<<(unsigned int value) { return addUnsigned(value); }
    VariantArray& operator<<(long value) { return addSigned(value); }
    VariantArray& operator<<(unsigned long value) { return addUnsigned(value); }
    VariantArray& operator<<(long long value) { return addSigned(value); }
    VariantArray& operator<<(unsigned long long value) { return addUnsigned(value); }
    VariantArray& operator<<(float value) {
        items.push_back(Item{Item::KindFloat, 0, 0, value, String()});
        return *this;
    }
    VariantArray& operator<<(double value) {
        items.push_back(Item{Item::KindDouble, 0, 0, value, String()});
        return *this;
    }
    VariantArray& operator<<(const String& value) {
        items.push_back(Item{Item::KindText, 0, 0, 0.0, value});
        return *this;
    }
    VariantArray& operator<<(const char* value) { return *this << String(value); }

    std::size_t size() const noexcept { return items.size(); }
    bool empty() const noexcept { return items.empty(); }

private:
    friend class StringFormatStream;

    struct Item {
        enum Kind : std::int32_t {
            KindSigned = 0,
            KindUnsigned = 1,
            KindFloat = 2,
            KindDouble = 3,
            KindText = 4,
        } kind;
        std::int64_t signedValue;
        std::uint64_t unsignedValue;
        double realValue;  // a float argument is stored exactly and printed as a float again
        String text;
    };

    VariantArray& addSigned(long long value) {
        items.push_back(Item{Item::KindSigned, value, 0, 0.0, String()});
        return *this;
    }
    VariantArray& addUnsigned(unsigned long long value) {
        items.push_back(Item{Item::KindUnsigned, 0, value, 0.0, String()});
        return *this;
    }

    Vector<Item> items;
};

}  // namespace Core

#endif  // CORE_VARIANTARRAY_H
