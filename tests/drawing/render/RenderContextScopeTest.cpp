// The render context scopes: graphics state saved and restored, manual save and restore across
// contexts, opacity scales that replace rather than compound, and filters replaced for a while.
#include "drawing/render/RenderContextScope.h"

#include "core/Exception.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/FilterRenderContextScope.h"
#include "drawing/render/ManualRenderContextScope.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/ScaleOpacityRenderContextScope.h"
#include "drawing/render/TraceOutputContext.h"
#include "drawing/text/Font.h"

#include "tests/drawing/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

using Core::SmartPtr;
using Drawing::FilterRenderContextScope;
using Drawing::ImageFilter;
using Drawing::ManualRenderContextScope;
using Drawing::RenderContext;
using Drawing::RenderContextScope;
using Drawing::ScaleOpacityRenderContextScope;
using RenderTest::Rig;

// Makes a new brush on each call, so comparing pointers tells which brush is current even though
// the colours are equal.
SmartPtr<Drawing::Brush> solid(float opacity = 1.0f) {
    return new Drawing::SolidColorBrush(new Drawing::RGBColor(10, 20, 30), opacity);
}

// The scope saves pointers to the brush and font, not copies of them. Under the scale of 0.5,
// setFill pales the brush in place from 0.8 to 0.4. Afterwards the same brush is current again,
// but its opacity stays 0.4.
TEST(RenderContextScope, RestoresWhichObjectsAreCurrentButNotWhatWasDoneToThem) {
    Rig rig;
    SmartPtr<Drawing::Brush> before = solid(0.8f);
    rig.context->setFill(before);
    rig.context->addScaleTransform(2, 2);
    rig.context->addClip(Drawing::PathCommand::rectangle(0, 0, 1, 1, 0, 0));
    // A copy by value, so the translation added inside the scope cannot change what the test
    // compares with.
    const Drawing::Matrix transformBefore = rig.context->getTransform();
    {
        RenderContextScope scope(rig.context);
        rig.context->addTranslateTransform(10, 0);
        rig.context->setFill(solid());
        rig.context->setFont(new Drawing::Font("Serif", 10));
        rig.context->setClip(SmartPtr<Drawing::Path>());
        // Changes made to the saved objects themselves are not undone.
        ScaleOpacityRenderContextScope pale(rig.context, 0.5f, true);
        rig.context->setFill(before);
    }
    EXPECT_TRUE(rig.context->getTransform() == transformBefore);
    EXPECT_EQ(rig.context->getState().fill.get(), before.get());
    EXPECT_TRUE(rig.context->getFont().isNull());
    EXPECT_EQ(rig.context->getState().clip.size(), 1u);
    EXPECT_FLOAT_EQ(before->getOpacity(), 0.4f);
}

// Opacity scale and filter are not part of the saved graphics state; each has its own scope class
// to put it back.
TEST(RenderContextScope, RestoringStateLeavesOpacityScaleAndFilterAlone) {
    Rig rig;
    // Held by pointer so that it can end while the two later scopes are still active. As plain
    // locals they would end in reverse order and undo their own changes first.
    std::unique_ptr<RenderContextScope> scope(new RenderContextScope(rig.context));
    ScaleOpacityRenderContextScope pale(rig.context, 0.3f, true);
    FilterRenderContextScope gray(rig.context, ImageFilter(ImageFilter::ConvertToGrayscale), true);
    scope.reset();
    EXPECT_EQ(rig.context->getOpacityScale(), 0.3f);
    EXPECT_EQ(rig.context->getFilter().getType(), ImageFilter::ConvertToGrayscale);
}

// The copy carries the saved state itself, so both destructors restore it. The first end undoes
// the translation by 1, the second the one by 2 added after the block.
TEST(RenderContextScope, ACopyRestoresTheSameStateAgain) {
    Rig rig;
    std::unique_ptr<RenderContextScope> copy;
    {
        RenderContextScope scope(rig.context);
        copy.reset(new RenderContextScope(scope));
        rig.context->addTranslateTransform(1, 1);
    }
    rig.context->addTranslateTransform(2, 2);
    copy.reset();
    EXPECT_TRUE(rig.context->getTransform().isIdentity());
}

TEST(RenderContextScope, NullContextsThrowWhereTheScopeWouldUseThem) {
    EXPECT_THROW(RenderContextScope scope(nullptr), Core::NullPointerException);
    // The opacity scope reads the current scale even when it is not applied, so null throws with
    // false as well.
    EXPECT_THROW(ScaleOpacityRenderContextScope scope(nullptr, 0.5f, false),
                 Core::NullPointerException);
    EXPECT_THROW(FilterRenderContextScope scope(nullptr, ImageFilter(), true),
                 Core::NullPointerException);
    // The filter scope touches the context only when it is applied, in its constructor and in its
    // destructor, so null passes here.
    EXPECT_NO_THROW(FilterRenderContextScope scope(nullptr, ImageFilter(), false));
    ManualRenderContextScope manual;
    EXPECT_THROW(manual.save(nullptr), Core::NullPointerException);
    EXPECT_THROW(manual.restore(nullptr), Core::NullPointerException);
}

// save() takes the state as it is at that moment, so clearing the first context's fill afterwards
// does not reach it. The second context ends up sharing the same brush and font objects, not
// copies.
TEST(ManualRenderContextScope, RestoredOntoASecondContextGivesItTheFirstOnesState) {
    Rig first;
    Rig second;
    SmartPtr<Drawing::Brush> fill = solid();
    SmartPtr<Drawing::Font> font = new Drawing::Font("Mono", 7);
    first.context->setFill(fill);
    first.context->setFont(font);
    first.context->addTranslateTransform(3, 4);
    ManualRenderContextScope manual;
    manual.save(first.context.get());
    first.context->setFill(nullptr);

    manual.restore(second.context.get());
    EXPECT_EQ(second.context->getState().fill.get(), fill.get());
    EXPECT_EQ(second.context->getFont().get(), font.get());
    EXPECT_EQ(second.context->getTransform().getTranslateX(), 3);
    // Restoring again, and onto the first context, works as often as asked.
    manual.restore(first.context.get());
    manual.restore(first.context.get());
    EXPECT_EQ(first.context->getState().fill.get(), fill.get());
}

// Restoring without an earlier save is allowed and acts as a reset: no fill and an identity
// transform. The destructor does nothing, so the fill set last inside the block is still there
// after it, and a caller who wants the state back must call restore().
TEST(ManualRenderContextScope, ANewScopeHoldsTheDefaultStateAndItsEndRestoresNothing) {
    Rig rig;
    rig.context->setFill(solid());
    rig.context->addScaleTransform(2, 2);
    {
        ManualRenderContextScope manual;
        manual.restore(rig.context.get());
        EXPECT_TRUE(rig.context->getState().fill.isNull());
        EXPECT_TRUE(rig.context->getTransform().isIdentity());
        rig.context->setFill(solid());
    }
    EXPECT_FALSE(rig.context->getState().fill.isNull());
}

// The inner scope sets 0.5 as it stands; multiplied with the outer scale it would be 0.125. Each
// end writes back the value found at the start, first 0.25 and then 1.
TEST(ScaleOpacityRenderContextScope, NestedScopesReplaceTheScaleInsteadOfCompounding) {
    Rig rig;
    {
        ScaleOpacityRenderContextScope outer(rig.context, 0.25f, true);
        {
            ScaleOpacityRenderContextScope inner(rig.context, 0.5f, true);
            EXPECT_EQ(rig.context->getOpacityScale(), 0.5f);
        }
        EXPECT_EQ(rig.context->getOpacityScale(), 0.25f);
    }
    EXPECT_EQ(rig.context->getOpacityScale(), 1.0f);
}

// Even when not applied, the scope saves the scale of 1 and writes it back at its end. Ended out
// of order as here, it overwrites the 0.2 of a scope that is still active, so these scopes must be
// strictly nested whether applied or not.
TEST(ScaleOpacityRenderContextScope, NotAppliedChangesNothingButStillWritesBackItsSavedValue) {
    Rig rig;
    std::unique_ptr<ScaleOpacityRenderContextScope> unapplied(
        new ScaleOpacityRenderContextScope(rig.context, 0.5f, false));
    EXPECT_EQ(rig.context->getOpacityScale(), 1.0f);
    ScaleOpacityRenderContextScope applied(rig.context, 0.2f, true);
    unapplied.reset();
    EXPECT_EQ(rig.context->getOpacityScale(), 1.0f);
}

TEST(FilterRenderContextScope, ReplacesTheFilterAndPutsTheSavedOneBack) {
    ImageFilter start(ImageFilter::ConvertToRGB);
    start.resolution = 150;
    Rig rig{start};
    {
        FilterRenderContextScope scope(rig.context, ImageFilter(ImageFilter::ConvertToCMYK), true);
        EXPECT_EQ(rig.context->getFilter().getType(), ImageFilter::ConvertToCMYK);
        // The filter is replaced as a whole: the 150 set on the old one is not carried into the
        // new one, which has its own -1.
        EXPECT_EQ(rig.context->getFilter().resolution, -1);
        SmartPtr<RenderTest::SpyBrush> brush = new RenderTest::SpyBrush(new Drawing::RGBColor());
        rig.context->setFill(brush);
        // setFill converts the brush with the filter in force at that moment, and does so once.
        EXPECT_EQ(brush->conversions, std::vector<std::string>{"cmyk"});
    }
    EXPECT_EQ(rig.context->getFilter().getType(), ImageFilter::ConvertToRGB);
    EXPECT_EQ(rig.context->getFilter().resolution, 150);
}

// Unlike the opacity scope, this one writes nothing back when it was not applied. It can therefore
// end before a later scope does without putting the default filter in place of that scope's RGB
// filter.
TEST(FilterRenderContextScope, NotAppliedLeavesTheFilterAndItsEndRestoresNothing) {
    Rig rig;
    std::unique_ptr<FilterRenderContextScope> unapplied(new FilterRenderContextScope(
        rig.context, ImageFilter(ImageFilter::ConvertToGrayscale), false));
    EXPECT_TRUE(rig.context->getFilter().isDefault());
    FilterRenderContextScope applied(rig.context, ImageFilter(ImageFilter::ConvertToRGB), true);
    unapplied.reset();
    EXPECT_EQ(rig.context->getFilter().getType(), ImageFilter::ConvertToRGB);
}

}  // namespace

// issue 19: the scopes that hold a SmartPtr delete a context on the stack when they end; the
// manual scope only borrows one, by reference too.
TEST(ManualRenderContextScope, BorrowsAContextOnTheStack) {
    // Declared before the context so that it is destroyed after it; the output context writes into
    // this stream.
    std::ostringstream trace;
    Drawing::RenderContext context(new Drawing::TraceOutputContext(trace), ImageFilter());
    SmartPtr<Drawing::Font> font = new Drawing::Font("Mono", 7);
    context.setFont(font);
    {
        ManualRenderContextScope manual;
        manual.save(context);
        context.setFont(nullptr);
        // Needed because the end of a manual scope restores nothing: without this call the font
        // would stay null.
        manual.restore(context);
    }
    EXPECT_EQ(context.getFont().get(), font.get());
}
