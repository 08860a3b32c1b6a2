// PdfContentState: the parameters are kept as the operator text that set them, so that two
// values compare equal exactly when they would write the same operators.
#include "devices/pdf/PdfContentState.h"

#include "core/Exception.h"
#include "drawing/paint/Stroke.h"

#include "devices/pdf/PdfSyntax.h"

#include <algorithm>
#include <cmath>

namespace Devices {

PdfContentState::PdfContentState() : transformOpen(false) {}

void PdfContentState::reset() {
    current = Parameters();
    text = PdfTextObject();
    saved.clear();
    clipGroups.clear();
    transformOpen = false;
    openTransform.clear();
}

void PdfContentState::closeText(std::string& out) {
    if (text.open) {
        out += "ET\n";
        text = PdfTextObject();
    }
}

void PdfContentState::save(std::string& out) {
    closeText(out);
    out += "q\n";
    saved.push_back(current);
}

void PdfContentState::restore(std::string& out) {
    closeText(out);
    out += "Q\n";
    current = saved.back();
    saved.pop_back();
}

void PdfContentState::frame(std::string& out,
                            const std::string& clip,
                            const std::string& transform) {
    if (clipGroups.empty() ? !clip.empty() : clip != clipGroups.back()) {
        // The transform's group sits inside the clip groups; then the groups whose paths the
        // new clip does not start with close. Each path's operators end in "W n", so a prefix
        // that ends a group's operators ends at a path.
        if (transformOpen) {
            restore(out);
            transformOpen = false;
            openTransform.clear();
        }
        while (!clipGroups.empty() &&
               clip.compare(0, clipGroups.back().size(), clipGroups.back()) != 0) {
            restore(out);
            clipGroups.pop_back();
        }
        const std::size_t kept = clipGroups.empty() ? 0 : clipGroups.back().size();
        if (clip.size() > kept) {
            save(out);
            out.append(clip, kept, std::string::npos);
            clipGroups.push_back(clip);
        }
    }
    if (transformOpen && transform != openTransform) {
        restore(out);
        transformOpen = false;
        openTransform.clear();
    }
    if (!transformOpen && !transform.empty()) {
        save(out);
        out += transform;
        transformOpen = true;
        openTransform = transform;
    }
}

void PdfContentState::closeGroups(std::string& out) {
    closeText(out);
    while (!saved.empty()) {
        restore(out);
    }
    clipGroups.clear();
    transformOpen = false;
    openTransform.clear();
}

std::string PdfContentState::closing() const {
    std::string out = text.open ? "ET\n" : "";
    for (std::size_t i = 0; i < saved.size(); ++i) {
        out += "Q\n";
    }
    return out;
}

void PdfContentState::setPaint(std::string& out, bool stroking, const PdfPaint& paint) {
    PdfPaint& known = stroking ? current.stroke : current.fill;
    bool& isKnown = stroking ? current.strokeKnown : current.fillKnown;
    if (paint.space.empty()) {
        // The device-colour operators set the space with the colour.
        if (!isKnown || !known.space.empty() || known.color != paint.color) {
            out += paint.color + "\n";
        }
    } else if (!isKnown || known.space != paint.space) {
        // Choosing a space resets its colour, which therefore always follows.
        out += paint.space + " " + paint.color + "\n";
    } else if (known.color != paint.color) {
        out += paint.color + "\n";
    }
    known = paint;
    isKnown = true;
}

void PdfContentState::setLineStyle(std::string& out, const PdfLineStyle& style) {
    std::string changes;
    const auto update = [&changes](std::string& known, const std::string& value) {
        if (known != value) {
            changes += (changes.empty() ? "" : " ") + value;
            known = value;
        }
    };
    update(current.line.width, style.width);
    update(current.line.cap, style.cap);
    update(current.line.join, style.join);
    update(current.line.miter, style.miter);
    update(current.line.dash, style.dash);
    if (!changes.empty()) {
        out += changes + "\n";
    }
}

PdfLineStyle PdfContentState::lineStyle(const Drawing::Stroke& s) {
    PdfLineStyle style;
    style.width.clear();
    PdfSyntax::appendNumberSpace(style.width, s.getThickness());
    style.width += "w";
    if (s.getStartLineCap() < Drawing::LineCapButt ||
        s.getStartLineCap() > Drawing::LineCapSquare || s.getLineJoin() < Drawing::LineJoinMiter ||
        s.getLineJoin() > Drawing::LineJoinBevel) {
        CORE_THROW(Core::UnreacheableCodeException(), "PdfContentState");
    }
    style.cap = std::to_string(static_cast<int>(s.getStartLineCap())) + " J";
    style.join = std::to_string(static_cast<int>(s.getLineJoin())) + " j";
    const double miter =
        std::isfinite(s.getMiterLimit()) && s.getMiterLimit() > 1 ? s.getMiterLimit() : 1;
    style.miter.clear();
    PdfSyntax::appendNumberSpace(style.miter, std::min(miter, 1e4));
    style.miter += "M";
    const Core::Vector<float> dashes = s.getDashArray();
    bool valid = dashes.size() > 0;
    double total = 0;
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        valid = valid && dashes[i] >= 0 && dashes[i] <= PdfSyntax::kCoordinateLimit;
        total += dashes[i];
    }
    // Negative or all-zero dash lengths are an error in PDF; such strokes are drawn solid, as
    // the other devices draw them.
    style.dash = "[] 0 d";
    if (valid && total > 0) {
        style.dash = "[";
        for (std::size_t i = 0; i < dashes.size(); ++i) {
            PdfSyntax::appendNumberSpace(style.dash, dashes[i]);
        }
        style.dash += "] ";
        const double offset = s.getDashOffset();
        PdfSyntax::appendNumberSpace(
            style.dash,
            std::isfinite(offset) && std::fabs(offset) <= PdfSyntax::kCoordinateLimit ? offset : 0);
        style.dash += "d";
    }
    return style;
}

void PdfContentState::setRenderMode(std::string& out, int mode) {
    if (current.renderMode != mode) {
        out += std::to_string(mode) + " Tr\n";
        current.renderMode = mode;
    }
}

std::string& PdfContentState::selectedFont() {
    return current.font;
}

std::string PdfContentState::opacityEntries(double fillOpacity,
                                            double strokeOpacity,
                                            bool fillOverprint,
                                            bool strokeOverprint) {
    if (fillOpacity == current.fillOpacity && strokeOpacity == current.strokeOpacity &&
        fillOverprint == current.fillOverprint && strokeOverprint == current.strokeOverprint) {
        return std::string();
    }
    // Every entry is given, so that one dictionary serves a combination whatever came before.
    std::string entries = "<</Type/ExtGState/ca " + PdfSyntax::number(fillOpacity, 4) + "/CA " +
                          PdfSyntax::number(strokeOpacity, 4) + "/op " +
                          (fillOverprint ? "true" : "false") + "/OP " +
                          (strokeOverprint ? "true" : "false");
    if (fillOverprint || strokeOverprint) {
        // Mode 1: zero components of a CMYK colour leave the inks below them alone.
        entries += "/OPM 1";
    }
    current.fillOpacity = fillOpacity;
    current.strokeOpacity = strokeOpacity;
    current.fillOverprint = fillOverprint;
    current.strokeOverprint = strokeOverprint;
    return entries + ">>";
}

}  // namespace Devices
