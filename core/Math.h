// Math: small numeric helpers of the runtime.
#ifndef CORE_MATH_H
#define CORE_MATH_H

namespace Core {

class Math {
public:
    /// The absolute value.
    template <class T>
    static T modulus(T value) {
        return value < 0 ? -value : value;
    }
};

}  // namespace Core

#endif  // CORE_MATH_H
