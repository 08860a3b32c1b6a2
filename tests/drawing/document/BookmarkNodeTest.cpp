/*
 * Checks who keeps whom alive in a tree of outline entries. A parent holds its children, and the
 * constructor does the linking; a child can find its parent but does not hold it, and gets null
 * once the parent is gone. The tests build small trees, drop handles in a chosen order, and then
 * read reference counts, parents and a shared destruction counter. Copies and assignments take
 * over the parent reference and the children without being added to the parent's list.
 */
#include "drawing/document/BookmarkNode.h"

#include "core/SmartPtr.h"
#include "drawing/color/Color.h"

#include <gtest/gtest.h>

#include <utility>

using Core::SmartPtr;
using Drawing::BookmarkNode;

namespace {

// Counts its own destructions, to show what a dropped root frees.
class CountedNode : public BookmarkNode {
public:
    // The base constructor links the node to its parent, so a node created with a parent may drop
    // its own handle at once.
    CountedNode(const SmartPtr<BookmarkNode>& parent, const char* title, int* destroyed)
        : BookmarkNode(parent, title, 0, nullptr, false, ""), destroyed(destroyed) {}
    ~CountedNode() override { ++*destroyed; }

private:
    // Borrowed, so the counter has to outlive every node. The tests declare it before their
    // handles, which are then destroyed first.
    int* destroyed;
};

// Uses the constructor that takes a page and a position: page 3, x 10.5, y 20, style 1, no colour,
// collapsed.
SmartPtr<BookmarkNode> pageEntry(const SmartPtr<BookmarkNode>& parent, const char* title) {
    return new BookmarkNode(parent, title, 3, 10.5f, 20, 1, nullptr, true);
}

}  // namespace

TEST(BookmarkNode, ChildrenFollowConstructionOrderAndReferToTheirParent) {
    SmartPtr<BookmarkNode> root = pageEntry(nullptr, "root");
    pageEntry(root, "first");  // the parent keeps it
    SmartPtr<BookmarkNode> second(new BookmarkNode(root, "second", 0, nullptr, false, "#t"));
    pageEntry(root, "third");

    ASSERT_EQ(root->children.size(), 3u);
    const char* const kTitles[] = {"first", "second", "third"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(kTitles[i]);
        EXPECT_EQ(root->children[i]->title.toUTF8(), kTitles[i]);
        EXPECT_EQ(root->children[i]->getParent().get(), root.get());
    }
    EXPECT_EQ(root->children[1].get(), second.get());
    EXPECT_TRUE(root->getParent().isNull());
    EXPECT_EQ(root->getRefCount(), 1);  // children do not hold their parent
}

TEST(BookmarkNode, ConstructorsSetDestinations) {
    const SmartPtr<BookmarkNode> page = pageEntry(nullptr, "p");
    EXPECT_EQ(page->getPageIdx(), 3);
    EXPECT_EQ(page->getDestinationX(), 10.5f);
    EXPECT_EQ(page->getDestinationY(), 20.0f);
    EXPECT_EQ(page->getStyle(), 1);
    EXPECT_TRUE(page->isCollapsed());
    EXPECT_TRUE(page->target.empty());
    EXPECT_TRUE(page->getColor().isNull());

    const SmartPtr<Drawing::Color> red(new Drawing::RGBColor(255, 0, 0));
    const SmartPtr<BookmarkNode> named(new BookmarkNode(nullptr, "n", 2, red, false, "dest"));
    // A node made for a named destination has no page: the index is -1 and the position 0, while
    // the target holds the name.
    EXPECT_EQ(named->getPageIdx(), -1);
    EXPECT_EQ(named->getDestinationX(), 0.0f);
    EXPECT_EQ(named->getDestinationY(), 0.0f);
    EXPECT_EQ(named->getStyle(), 2);
    EXPECT_FALSE(named->isCollapsed());
    EXPECT_EQ(named->target.toUTF8(), "dest");
    EXPECT_EQ(named->getColor().get(), red.get());  // shared, not cloned
}

TEST(BookmarkNode, DroppingTheRootFreesTheWholeTree) {
    int destroyed = 0;
    SmartPtr<BookmarkNode> root(new CountedNode(nullptr, "root", &destroyed));
    SmartPtr<BookmarkNode> chapter(new CountedNode(root, "chapter", &destroyed));
    // The result can be discarded because the chapter now owns the node.
    new CountedNode(chapter, "section 1", &destroyed);
    new CountedNode(chapter, "section 2", &destroyed);
    new CountedNode(root, "appendix", &destroyed);
    // Gives up only the test's own handle; the root still holds the chapter, so nothing is freed
    // yet.
    chapter = nullptr;
    EXPECT_EQ(destroyed, 0);

    root = nullptr;
    EXPECT_EQ(destroyed, 5);
}

TEST(BookmarkNode, ChildHeldByCallerOutlivesItsParentWithoutDangling) {
    int destroyed = 0;
    SmartPtr<BookmarkNode> root(new CountedNode(nullptr, "root", &destroyed));
    SmartPtr<BookmarkNode> kept(new CountedNode(root, "kept", &destroyed));
    new CountedNode(kept, "grandchild", &destroyed);
    // Copying into the base type makes a plain node, so the end of this copy does not show in the
    // counter.
    const BookmarkNode copy(*kept);  // a copy refers to the same parent
    EXPECT_EQ(copy.getParent().get(), root.get());

    root = nullptr;
    // Only the root goes. The caller holds "kept", which in turn holds the grandchild.
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(kept->getParent().isNull());
    EXPECT_TRUE(copy.getParent().isNull());
    ASSERT_EQ(kept->children.size(), 1u);
    EXPECT_EQ(kept->children[0]->getParent().get(), kept.get());

    kept = nullptr;
    // The copy shares the grandchild, which stays alive with it.
    EXPECT_EQ(destroyed, 2);
    ASSERT_EQ(copy.children.size(), 1u);
    // The grandchild's parent was the original node, not the copy, so its link is null now
    // although the copy still lists it.
    EXPECT_TRUE(copy.children[0]->getParent().isNull());
}

TEST(BookmarkNode, CopiesShareParentAndChildrenWithoutLinking) {
    SmartPtr<BookmarkNode> root = pageEntry(nullptr, "root");
    SmartPtr<BookmarkNode> child = pageEntry(root, "child");
    pageEntry(child, "leaf");

    SmartPtr<BookmarkNode> copy(new BookmarkNode(*child));
    EXPECT_EQ(copy->getRefCount(), 1);
    // The parent's list still has one entry: copying a child does not insert the copy beside it.
    EXPECT_EQ(root->children.size(), 1u);
    EXPECT_EQ(copy->getParent().get(), root.get());
    ASSERT_EQ(copy->children.size(), 1u);
    EXPECT_EQ(copy->children[0].get(), child->children[0].get());
    EXPECT_EQ(copy->title.toUTF8(), "child");

    // Starts with a target and no page, so the assignment has to replace both to pass the checks
    // below.
    SmartPtr<BookmarkNode> other(new BookmarkNode(nullptr, "other", 0, nullptr, false, "x"));
    *other = *child;
    EXPECT_EQ(other->getRefCount(), 1);
    EXPECT_EQ(other->getParent().get(), root.get());
    EXPECT_EQ(other->getPageIdx(), 3);
    EXPECT_TRUE(other->target.empty());
    // An assigned node keeps its own identity: children made under it still find it.
    SmartPtr<BookmarkNode> underOther = pageEntry(other, "under");
    EXPECT_EQ(underOther->getParent().get(), other.get());
}

TEST(BookmarkNode, DeepOutlineIsFreedWithoutRecursion) {
    int destroyed = 0;
    // Deep enough that a destructor calling itself once per level would be likely to exhaust the
    // stack.
    constexpr int kDepth = 200000;
    SmartPtr<BookmarkNode> root(new CountedNode(nullptr, "0", &destroyed));
    SmartPtr<BookmarkNode> last = root;
    for (int i = 1; i < kDepth; ++i) {
        // The previous node survives this reassignment because its own parent already holds it.
        last = new CountedNode(last, "n", &destroyed);
    }
    // Dropped before the root, or this handle would keep the deepest node alive and the count
    // would be one short.
    last = nullptr;
    root = nullptr;
    EXPECT_EQ(destroyed, kDepth);
}
