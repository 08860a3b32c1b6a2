// A scoped process locale that writes and reads "1.234,5", to catch numbers that go through the
// C or C++ locale. Restores both locales on destruction.
#ifndef DRAWING_TESTS_FOREIGNLOCALE_H
#define DRAWING_TESTS_FOREIGNLOCALE_H

#include <clocale>
#include <locale>
#include <string>

/// Installs a decimal-comma C++ global locale and, where installed, the C locale "de_DE.UTF-8".
class ForeignLocale {
public:
    ForeignLocale()
        : previous(std::locale::global(std::locale(std::locale::classic(), new CommaDecimal))) {
        const char* old = std::setlocale(LC_ALL, nullptr);
        previousC = old != nullptr ? old : "C";
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~ForeignLocale() {
        std::locale::global(previous);
        std::setlocale(LC_ALL, previousC.c_str());
    }
    ForeignLocale(const ForeignLocale&) = delete;
    ForeignLocale& operator=(const ForeignLocale&) = delete;

private:
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    std::locale previous;
    std::string previousC;
};

#endif  // DRAWING_TESTS_FOREIGNLOCALE_H
