// PdfColorSpaces: the colour spaces of one PDF document. Colours keep their model: RGB, CMYK and
// gray use the device spaces; every spot ink becomes one Separation space, every ICC profile
// one ICCBased space and every palette one Indexed space, each written once per document.
#ifndef DEVICES_PDFCOLORSPACES_H
#define DEVICES_PDFCOLORSPACES_H

#include "core/SmartPtr.h"
#include "core/Vector.h"

#include "devices/pdf/PdfContentState.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Drawing {
class Color;
class ICCColorSpace;
class SpotColor;
}  // namespace Drawing

namespace Devices {

class PdfConformance;
class PdfResources;
class PdfWriter;

/// A colour as PDF writes it: the space ("/DeviceRGB", "/DeviceCMYK", "/DeviceGray" or the
/// number of a space object) and its components.
struct PdfColor {
    std::string space;
    int spaceObject = 0;
    std::vector<double> values;
};

/// Writes colour spaces on first use and hands out their object numbers. Failures throw
/// `Core::Exception` naming the colour and what is wrong with it.
class PdfColorSpaces {
public:
    explicit PdfColorSpaces(PdfWriter& newWriter);

    PdfColorSpaces(const PdfColorSpaces&) = delete;
    PdfColorSpaces& operator=(const PdfColorSpaces&) = delete;

    /// `color` in its own model. Spot colours give their tint in the ink's Separation space,
    /// ICC colours their components in the profile's space (the fallback RGB for profiles PDF
    /// cannot name: other than 1, 3 or 4 components). Monochrome and indexed colours, which
    /// carry no accessible value of their own, are written through their RGB. Throws for a null
    /// colour, a spot colour without a tint function and an unusable ICC profile.
    PdfColor resolve(const Core::SmartPtr<Drawing::Color>& color);
    /// The operators that make `color` the current fill colour, or the stroke colour with
    /// `stroking`; space objects are named in `resources`.
    PdfPaint paint(const PdfColor& color, bool stroking, PdfResources& resources);
    /// `paint(resolve(color), stroking, resources)`, kept for the last device colour (RGB, CMYK
    /// or gray, read by value) of each kind of paint: a page sets the same few colours over and
    /// over.
    PdfPaint colorPaint(const Core::SmartPtr<Drawing::Color>& color,
                        bool stroking,
                        PdfResources& resources);
    /// The component count (3 RGB, 4 CMYK, 1 gray) and the values of one of the library's own
    /// device colours, whose operators follow from its values alone; 0 (and zeros) for any
    /// other colour or null. Equal answers give equal `colorPaint` operators.
    static int deviceValues(const Drawing::Color* color, double values[4]);
    /// The ICCBased space of `space`, written once per profile key; 0 for a valid profile of a
    /// component count PDF cannot name (other than 1, 3 or 4). Throws for a profile shorter
    /// than its 128-byte header or whose header is not an ICC header.
    int iccSpace(const Drawing::ICCColorSpace& space);
    /// An Indexed space over the palette, written once per distinct palette. Palettes of CMYK
    /// colours stay CMYK, of gray colours gray; anything else is written as RGB. Throws for an
    /// empty palette or one of more than 256 entries.
    int indexedSpace(const Core::Vector<Core::SmartPtr<Drawing::Color>>& palette);
    /// The device space of `components` components (1, 3 or 4), as a name.
    static std::string deviceSpace(int components);
    /// The standard that decides which device spaces may be written; it must outlive this
    /// object.
    void setConformance(const PdfConformance& newConformance) { conformance = &newConformance; }
    /// True when the document's standard allows the device space of `components` components.
    bool allowsDeviceSpace(int components) const;
    /// Throws when the document's standard forbids the device space of `components`
    /// components; `what` names the object that uses it.
    void requireDeviceSpace(int components, const char* what) const;

private:
    int separationSpace(const Drawing::SpotColor& spot);
    std::string tintFunction(const Drawing::SpotColor& spot, std::string& alternate);

    PdfWriter& writer;
    const PdfConformance* conformance = nullptr;
    std::map<std::string, int> separations;
    // Profile key: the space object (0 when not embeddable) and the component count.
    std::map<std::string, std::pair<int, int>> profiles;
    std::map<std::string, int> palettes;
    // The last device colour painted as fill [0] and as stroke [1]: its component count (0 for
    // none), its values and its operators.
    struct RememberedPaint {
        int components = 0;
        double values[4] = {};
        PdfPaint paint;
    };
    RememberedPaint remembered[2];
};

}  // namespace Devices

#endif  // DEVICES_PDFCOLORSPACES_H
