/*
 * Keeps a tree of titled nodes that lead to a page position or a target string. A node owns its
 * children through counted references, while a child reaches its parent through a small shared
 * handle with a plain pointer, so the two directions form no ownership cycle. Constructing a node
 * with a parent adds it to that parent's children; destroying it blanks the handle and releases
 * the subtree in a loop.
 */
#include "drawing/document/BookmarkNode.h"

#include <utility>
#include <vector>

namespace Drawing {

using Core::SmartPtr;
using Core::String;

// Outlives its node for as long as a child still holds it; the null pointer then shows that the
// parent is gone.
class BookmarkNode::Link : public Core::Object {
public:
    explicit Link(BookmarkNode* target) : node(target) {}
    BookmarkNode* node;
};

BookmarkNode::BookmarkNode(const SmartPtr<BookmarkNode>& parentNode,
                           const String& newTitle,
                           int newPageIdx,
                           float newDestinationX,
                           float newDestinationY,
                           int newStyle,
                           const SmartPtr<Color>& newColor,
                           bool newCollapsed)
    : title(newTitle),
      pageIdx(newPageIdx),
      destinationX(newDestinationX),
      destinationY(newDestinationY),
      style(newStyle),
      color(newColor),
      collapsed(newCollapsed),
      self(new Link(this)) {
    linkTo(parentNode);
}

// No page is given here, so the index is -1 and the position 0.
BookmarkNode::BookmarkNode(const SmartPtr<BookmarkNode>& parentNode,
                           const String& newTitle,
                           int newStyle,
                           const SmartPtr<Color>& newColor,
                           bool newCollapsed,
                           const String& newTarget)
    : title(newTitle),
      target(newTarget),
      pageIdx(-1),
      destinationX(0),
      destinationY(0),
      style(newStyle),
      color(newColor),
      collapsed(newCollapsed),
      self(new Link(this)) {
    linkTo(parentNode);
}

// The copy shares the child nodes, whose parent stays the original, and is not entered in its own
// parent's child list.
BookmarkNode::BookmarkNode(const BookmarkNode& other)
    : Object(other),
      children(other.children),
      title(other.title),
      target(other.target),
      pageIdx(other.pageIdx),
      destinationX(other.destinationX),
      destinationY(other.destinationY),
      style(other.style),
      color(other.color),
      collapsed(other.collapsed),
      self(new Link(this)),
      parent(other.parent) {}

BookmarkNode& BookmarkNode::operator=(const BookmarkNode& other) {
    Object::operator=(other);
    children = other.children;
    title = other.title;
    target = other.target;
    pageIdx = other.pageIdx;
    destinationX = other.destinationX;
    destinationY = other.destinationY;
    style = other.style;
    color = other.color;
    collapsed = other.collapsed;
    parent = other.parent;  // this node keeps its own handle
    return *this;
}

BookmarkNode::~BookmarkNode() {
    self->node = nullptr;
    // Release the subtree with a work list rather than one nested destructor per level, so
    // that a deep outline cannot exhaust the stack. A child held only by us hands its own
    // children over before it goes.
    std::vector<SmartPtr<BookmarkNode>> pending(children.begin(), children.end());
    // Drops our own references, so that a count of 1 below means the work list is the sole owner.
    children.clear();
    while (!pending.empty()) {
        SmartPtr<BookmarkNode> node = std::move(pending.back());
        pending.pop_back();
        // In a chain A-B-C, A's destructor takes B, moves C to the list and lets B go with no
        // children left. A node also held elsewhere keeps its subtree.
        if (node->getRefCount() == 1) {
            for (SmartPtr<BookmarkNode>& child : node->children) {
                pending.push_back(std::move(child));
            }
            node->children.clear();
        }
    }
}

// Null both for a root and for a child whose parent has been destroyed.
SmartPtr<BookmarkNode> BookmarkNode::getParent() const {
    if (parent.isNull()) {
        return SmartPtr<BookmarkNode>();
    }
    return SmartPtr<BookmarkNode>(parent->node);
}

void BookmarkNode::linkTo(const SmartPtr<BookmarkNode>& parentNode) {
    if (parentNode.isNull()) {
        return;
    }
    // Takes the handle, not the node: a counted reference to the parent would keep both alive for
    // good.
    parent = parentNode->self;
    // The parent's reference is the one that keeps this node alive once the caller lets go.
    parentNode->children.push_back(SmartPtr<BookmarkNode>(this));
}

}  // namespace Drawing
