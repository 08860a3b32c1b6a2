// Tests of the exception family: each class is caught as itself, as Core::Exception, as its
// standard counterpart and as std::exception, with the same text (issue 19).
#include "core/Exception.h"

#include "core/Vector.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/text/Font.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

// Throws through CORE_THROW, which adds the source name and the line to the text. The parameter
// keeps its exact class E, so the macro sees the derived type and not a base.
template <class E>
[[noreturn]] void raiseProbe(const E& exception) {
    // Being the single place of the throw, this line puts the same number into each text, which
    // lets the caller compare texts from separate throws.
    CORE_THROW(exception, "Probe");
}

// Every handler of the chain sees the exception, with one text.
template <class E>
void expectCaughtByEveryHandler(const E& exception) {
    std::string text;
    try {
        raiseProbe(exception);
    } catch (const E& e) {
        // The first throw is caught as the class itself and its text kept as the reference. If the
        // macro threw a base class instead, the exception would pass this handler and fail the
        // test.
        text = e.what();
    }
    EXPECT_NE(text.find("(Probe:"), std::string::npos) << text;
    EXPECT_THROW(raiseProbe(exception), Core::Exception);
    EXPECT_THROW(raiseProbe(exception), typename E::StandardBase);
    try {
        raiseProbe(exception);
    } catch (const std::exception& e) {
        // Reading the text through std::exception shows that what() is overridden along this base
        // too and does not fall back to a generic message.
        EXPECT_EQ(text, e.what());
    }
}

TEST(Exception, EachClassIsAlsoItsStandardCounterpart) {
    expectCaughtByEveryHandler(Core::Exception("plain"));
    expectCaughtByEveryHandler(Core::NullPointerException());
    expectCaughtByEveryHandler(Core::IndexOutOfBoundsException());
    expectCaughtByEveryHandler(Core::NotImplementedException());
    expectCaughtByEveryHandler(Core::UnreacheableCodeException());

    // Checked while compiling, so a changed base class stops the build before a test can run.
    static_assert(
        std::is_same<Core::IndexOutOfBoundsException::StandardBase, std::out_of_range>::value,
        "index errors are what a checked standard access throws");
    static_assert(std::is_same<Core::Exception::StandardBase, std::runtime_error>::value, "");
}

TEST(Exception, LibraryIndexErrorsAreStandardOutOfRange) {
    Core::Vector<int> values;
    EXPECT_THROW(values.at(3), std::out_of_range);

    Core::Vector<Core::SmartPtr<Drawing::Color>> palette;
    palette.push_back(new Drawing::RGBColor(1, 2, 3));
    Core::SmartPtr<Drawing::IndexedColorSpace> space = new Drawing::IndexedColorSpace(palette);
    // The palette holds one colour, so index 5 lies outside it. Creating the colour is outside the
    // try block and has to succeed; the index is checked only when toRGB looks it up.
    Drawing::IndexedColor outside(space, 5);
    try {
        outside.toRGB();
        FAIL() << "a palette index past the palette must throw";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("Palette index 5"), std::string::npos) << e.what();
    }
}

TEST(Exception, ThrowExceptionKeepsTheTextAsItStands) {
    try {
        // A direct call adds no source name or line, unlike CORE_THROW, so the whole text is
        // compared and not just a part of it.
        Core::throwException(Core::UnreacheableCodeException("bare"));
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "bare");
    }
}

}  // namespace

// issue 19: errors such as "Null pointer (SmartPtr:51)" said neither what was called nor why.
TEST(Exception, LibraryErrorsNameTheOperationAndTheReason) {
    struct Case {
        // Only the beginning of the expected text, since the source name and line that may follow
        // change with the code.
        const char* message;
        std::function<void()> call;
    };
    const Case kCases[] = {
        {"Path::getCommandAt: command 3 of a path of 1 commands",
         [] {
             // A path with a single command has 0 as its only valid index. The message gives both
             // the requested index and the number of commands.
             Drawing::Path path;
             path.add(Drawing::PathCommand::closePath());
             path.getCommandAt(3);
         }},
        {"Path::clone: a command of type 9 is no move, line, curve or close",
         [] {
             Drawing::Path path;
             path.add(Drawing::PathCommand::closePath());
             // Writes a type outside the handled ones straight into the stored command, so that
             // clone() meets it while copying.
             path.getCommandAt(0).type = static_cast<Drawing::PathCommandType>(9);
             path.clone();
         }},
        {"Font: no font to copy", [] { Drawing::Font font{Core::SmartPtr<Drawing::Font>()}; }},
        {"Matrix::transformPoints: no points",
         [] { Drawing::Matrix().transformPoints(nullptr, 2); }},
        {"Null pointer: an empty SmartPtr was dereferenced",
         [] { Core::SmartPtr<Drawing::Font>()->getFontSize(); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.message);
        try {
            // The calls build their own objects, so the rows do not depend on each other.
            // ADD_FAILURE lets the remaining rows run after one that fails to throw.
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const Core::Exception& e) {
            // rfind with position 0 can match only at the start, which makes this a test for a
            // prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}
