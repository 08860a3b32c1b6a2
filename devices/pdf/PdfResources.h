// PdfResources: the resource dictionary of one content stream (a page or a Form XObject):
// the local names under which its operators refer to document-wide objects.
#ifndef DEVICES_PDFRESOURCES_H
#define DEVICES_PDFRESOURCES_H

#include <cstdint>
#include <map>
#include <string>

namespace Devices {

/// Names objects for one content stream; the same object always gets the same name.
class PdfResources {
public:
    /// The categories of a resource dictionary, in the order they are written.
    enum Category : int32_t {
        CategoryColorSpace = 0,
        CategoryExtGState = 1,
        CategoryPattern = 2,
        CategoryShading = 3,
        CategoryXObject = 4,
        CategoryFont = 5,
    };

    /// "/CS0", "/GS1" and so on: the name of `object` in `category`, made on first use.
    const std::string& name(Category category, int object);
    /// The dictionary "<<...>>" of every name made so far.
    std::string dictionary() const;
    /// True when no name was made.
    bool empty() const;
    void clear();

private:
    static const int kCategoryCount = 6;
    std::map<int, std::string> names[kCategoryCount];
};

}  // namespace Devices

#endif  // DEVICES_PDFRESOURCES_H
