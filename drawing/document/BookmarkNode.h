// BookmarkNode: one entry of a document outline. Nodes form a tree: each parent owns its
// children, the caller owns the roots, and a child refers to its parent without owning it.
#ifndef DRAWING_BOOKMARKNODE_H
#define DRAWING_BOOKMARKNODE_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/Export.h"
#include "drawing/color/Color.h"

namespace Drawing {

/// An outline entry with its destination. A node made with a parent appends itself to the
/// parent's `children`, so building in document order keeps children in document order.
/// Dropping the last reference to a root frees the whole tree. Create nodes with `new`.
class DRAWING_API BookmarkNode : public Core::Object {
public:
    /// An entry with a page destination; `target` empty. Links to `parent` when it is not empty.
    BookmarkNode(const Core::SmartPtr<BookmarkNode>& parent,
                 const Core::String& newTitle,
                 int newPageIdx,
                 float newDestinationX,
                 float newDestinationY,
                 int newStyle,
                 const Core::SmartPtr<Color>& newColor,
                 bool newCollapsed);
    /// An entry with a target text and no page: page index -1, destination (0, 0). Links to
    /// `parent` when it is not empty.
    BookmarkNode(const Core::SmartPtr<BookmarkNode>& parent,
                 const Core::String& newTitle,
                 int newStyle,
                 const Core::SmartPtr<Color>& newColor,
                 bool newCollapsed,
                 const Core::String& newTarget);
    /// Same parent, same children and fields; the parent's `children` does not list the copy.
    BookmarkNode(const BookmarkNode& other);
    BookmarkNode& operator=(const BookmarkNode& other);
    ~BookmarkNode() override;

    /// The parent entry; empty for a root, and once the parent has been freed.
    Core::SmartPtr<BookmarkNode> getParent() const;
    int getPageIdx() const { return pageIdx; }
    float getDestinationX() const { return destinationX; }
    float getDestinationY() const { return destinationY; }
    int getStyle() const { return style; }
    bool isCollapsed() const { return collapsed; }
    Core::SmartPtr<Color> getColor() const { return color; }

    /// The entries below this one, in the order they were created; owned by this node.
    Core::Vector<Core::SmartPtr<BookmarkNode>> children;
    Core::String title;
    /// Set by the second constructor only.
    Core::String target;
    /// -1 when the entry has no page destination.
    int pageIdx;
    float destinationX;
    float destinationY;
    int style;
    /// May be empty.
    Core::SmartPtr<Color> color;
    /// The entry's children start hidden.
    bool collapsed;

private:
    /// A node's weak handle: children hold their parent's, which the parent clears as it dies.
    class Link;

    void linkTo(const Core::SmartPtr<BookmarkNode>& parentNode);

    Core::SmartPtr<Link> self;
    Core::SmartPtr<Link> parent;
};

}  // namespace Drawing

#endif  // DRAWING_BOOKMARKNODE_H
