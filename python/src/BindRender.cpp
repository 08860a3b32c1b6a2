// The render context and its scopes. The calls that draw pages (text, shapes, images, state,
// scopes, the pages' ends) are recorded and made in batches of pages without the interpreter
// lock, as is the end of the document, so threads draw their own documents at once: handing
// the lock over for each call would cost more than the call, and holding it while they are
// made would leave the other threads waiting for most of a page. Other calls make what was
// recorded first. A lock of the context's own keeps two threads that share one context from
// interleaving inside it.
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/PointF.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/raster/Image.h"
#include "drawing/render/DrawingProperty.h"
#include "drawing/render/FilterRenderContextScope.h"
#include "drawing/render/IOutputContext.h"
#include "drawing/render/ImageConversionCache.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/RenderContextScope.h"
#include "drawing/render/ScaleOpacityRenderContextScope.h"
#include "drawing/render/VDPContextScope.h"
#include "drawing/render/VDPFlag.h"
#include "drawing/text/Font.h"

#include "Bindings.h"
#include "CallRecorder.h"
#include "LockedRenderContext.h"

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace DrawingPython {

using namespace Drawing;
using Core::SmartPtr;

namespace {

/// A `with` block over a pair of calls: `enter` at the start, `leave` at the end. When the
/// block raised, `leave` still runs (so a document keeps the pages it completed) and an error
/// of its own gives way to the one already on its way.
class Block {
public:
    Block(std::function<void()> enterCall, std::function<void()> leaveCall)
        : enter(std::move(enterCall)), leave(std::move(leaveCall)) {}

    // Refuses a second open while the first is still going on. Two nested `with` statements on one
    // object would otherwise run enter twice but leave once, since the inner close() clears the
    // flag that the outer one tests.
    void open() {
        if (entered) {
            throw py::value_error("this block is already open; make a new one for each with");
        }
        enter();
        // Set only after enter returns. When enter throws, the flag stays false and a later
        // close() does nothing, so nothing is ended that did not start.
        entered = true;
    }

    // Runs leave at most once for each successful open(). `failed` says whether the with block
    // raised: if it did not, an error from leave reaches the caller; if it did, a std::exception
    // from leave is dropped so that it cannot hide the first error.
    void close(bool failed) {
        if (!entered) {
            return;
        }
        // Cleared before leave runs, so a leave that throws is not tried again by another close().
        entered = false;
        if (!failed) {
            leave();
            return;
        }
        try {
            leave();
        } catch (const std::exception&) {
            // The block's own exception says what went wrong first.
        }
    }

private:
    // Both callables own what they need. The ones made in this file capture the context as a
    // Context by value, so the context lives at least as long as the block, even when Python has
    // dropped its own reference.
    std::function<void()> enter;
    std::function<void()> leave;
    bool entered = false;
};

/// A scope object of the library (`RenderContextScope` and its kin) made on entry and ended on
/// exit, in the order of the context's other calls: recorded inside a page.
template <class Scope, class Make>
Block scopeBlock(const Context& context, const char* name, Make make) {
    // The scope object lives in a slot that enter and leave share. A recorded call may run after
    // the Block itself is gone, so the slot needs shared ownership, and std::function needs
    // callables that can be copied, which the shared pointer allows even if Scope cannot be.
    // `name` is kept as a bare pointer, so pass a string literal or something that lives as long.
    auto scope = std::make_shared<std::optional<Scope>>();
    auto enter = [scope, make](RenderContext& r) { make(*scope, SmartPtr<RenderContext>(&r)); };
    // Ends the scope by destroying it. Resetting an empty optional does nothing, so leave does no
    // harm when enter never filled the slot, for example because the scope's constructor threw.
    auto leave = [scope](RenderContext&) { scope->reset(); };
    return Block(
        [context, name, enter]() {
            // The first callable queues the call on a recorder, the second makes it on the context
            // straight away. Enter and leave both choose this way, so in a page being recorded the
            // scope is built and destroyed at replay, between the same drawing calls as in the
            // Python code.
            recordedOr(
                *context, [&](CallRecorder& rec) { rec.call(name, enter); },
                [&](RenderContext& r) { enter(r); });
        },
        [context, name, leave]() {
            recordedOr(
                *context, [&](CallRecorder& rec) { rec.call(name, leave, true); },
                [&](RenderContext& r) { leave(r); });
        });
}

// Starts a page, and from then on records the calls that draw it.
void startPage(LockedRenderContext& x, float width, float height) {
    // Held until the function returns, so the test for a recorder and the calls that depend on it
    // are one step for other threads using this context.
    std::unique_lock<std::mutex> guard = acquire(x);
    const SizeF size(width, height);
    // A recorder here means that an earlier page of the batch is still waiting, so this start has
    // to queue behind it. With batch_pages=3, page 1 starts directly and turns recording on, pages
    // 2 and 3 start through the recorder, and the end of page 3 makes the whole batch.
    if (CallRecorder* recorder = x.recorder()) {
        recorder->startPage(size);
        return;
    }
    x.startPage(size);
    // Turned on only after the page has started: when startPage throws, recording stays off and
    // the calls that follow are not queued for a page that does not exist.
    x.setRecording(true);
}

// Ends a page: recorded with the rest, and the batch made without the interpreter lock once it
// is full. A page ended without a start (recording off) ends at once, for the library's error.
void endPage(LockedRenderContext& x) {
    std::unique_lock<std::mutex> guard = acquire(x);
    // Fetched before recording is turned off, because it also decides at the end which way the
    // page is finished. After that point it is only compared with null, not used to reach the
    // recorder.
    CallRecorder* recorder = x.recorder();
    if (recorder != nullptr) {
        recorder->endPage();
        // A batch that still has room returns here with recording left on, so the next start_page
        // is queued too and no drawing is done yet.
        if (!recorder->full()) {
            return;
        }
    }
    // Recording goes off before the calls are made, so the context is out of recording mode even
    // when the replay throws, and the next start_page takes the direct way again.
    x.setRecording(false);
    x.withdrawRecorded();
    // Declared after the guard and so destroyed before it: the interpreter lock is taken back
    // while the context's lock is still held. A thread that waits for the context's lock must
    // therefore not keep the interpreter lock meanwhile, or the two would wait for each other.
    py::gil_scoped_release released;
    if (recorder != nullptr) {
        x.replayRecorded();
    } else {
        x.endPage();
    }
}

// Makes what was recorded and ends the document, without the interpreter lock. When a recorded
// call failed, the document still ends with the pages completed, and the error goes on.
void endDocument(LockedRenderContext& x) {
    std::unique_lock<std::mutex> guard = acquire(x);
    x.setRecording(false);
    x.withdrawRecorded();
    py::gil_scoped_release released;
    try {
        // Runs whether or not anything is pending. After a page whose batch was made by end_page
        // there is nothing left to replay, and the document simply ends below.
        x.replayRecorded();
    } catch (...) {
        // The document is ended inside the handler so that the pages already made are kept. An
        // error from this second attempt is caught right here and does not replace the one being
        // handled.
        try {
            x.endDocument();
        } catch (const std::exception&) {
            // The recorded call's error says what went wrong first.
        }
        // The inner handler has finished by now, so this rethrows the replay's error, not one from
        // ending the document.
        throw;
    }
    // Outside the try block on purpose of order: an error from ending the document goes to the
    // caller as it is, and endDocument is not called a second time by the handler above.
    x.endDocument();
}

void bindDocumentCalls(py::class_<LockedRenderContext, Context>& c) {
    c.def("start_document",
          [](LockedRenderContext& x) { locked(x, [](RenderContext& r) { r.startDocument(); }); })
        .def("end_document", &endDocument)
        .def(
            "start_page",
            [](LockedRenderContext& x, float width, float height) {
                // Checked before anything is queued, so a bad size is reported by the call that
                // passed it and not by a later end_page.
                requireFinite({width, height}, "start_page");
                startPage(x, width, height);
            },
            py::arg("width"), py::arg("height"))
        .def("end_page", &endPage,
             "Makes the calls recorded since start_page, then writes the page, without the "
             "interpreter lock.")
        .def(
            "document",
            [](const Context& x) {
                // Calling document() only builds the block; the document starts in __enter__. Both
                // lambdas copy the Context pointer, since the argument `x` is a reference that
                // ends with this call.
                return Block([x]() { locked(*x, [](RenderContext& r) { r.startDocument(); }); },
                             [x]() { endDocument(*x); });
            },
            "with context.document(): ... starts the document and ends it, also when the block "
            "raises, so the pages completed are kept.")
        .def(
            "page",
            [](const Context& x, float width, float height) {
                requireFinite({width, height}, "page");
                // A page whose block raises is still ended, through Block::close(). The page's end
                // is then recorded like any other, and if it completes a batch the replay happens
                // there, with its std::exception errors dropped in favour of the block's own.
                return Block([x, width, height]() { startPage(*x, width, height); },
                             [x]() { endPage(*x); });
            },
            py::arg("width") = 595.0f, py::arg("height") = 842.0f,
            "with context.page(595, 842): ... starts a page and ends it; A4 in points by default.")
        .def(
            "set_property",
            [](LockedRenderContext& x, const Core::String& name, const Core::String& value) {
                // Capturing by reference is enough for locked(), which runs the callable before it
                // returns. A callable handed to a recorder runs later and must own copies of its
                // arguments.
                locked(x, [&](RenderContext& r) { r.setProperty(DrawingProperty(name, value)); });
            },
            py::arg("name"), py::arg("value"),
            "A document property for the device: Title, Author, Subject, Keywords, ...")
        .def_property_readonly("page_count",
                               [](LockedRenderContext& x) {
                                   // The count comes from the real context, so pages still waiting
                                   // in a batch are made first and are included. Reading it after
                                   // every page therefore undoes the gain of a larger batch_pages.
                                   return locked(x,
                                                 [](RenderContext& r) { return r.getPageCount(); });
                               })
        .def_property_readonly("output", [](LockedRenderContext& x) {
            return locked(x, [](RenderContext& r) { return r.getOutput(); });
        });
}

void bindStateCalls(py::class_<LockedRenderContext, Context>& c) {
    c.def_property(
         "transform",
         [](LockedRenderContext& x) {
             // Reading the transform needs the context's current state, so the pending calls are
             // made first. A drawing loop that reads it back often gives up most of the benefit of
             // recording.
             return locked(x, [](RenderContext& r) { return r.getTransform(); });
         },
         [](LockedRenderContext& x, const Matrix& m) {
             recordedOr(
                 x,
                 [&](CallRecorder& rec) {
                     // The matrix is copied into the recorded call because `m` refers to an
                     // argument that is gone by the time the page is replayed. The direct call
                     // below can use the reference.
                     rec.call("transform", [m](RenderContext& r) { r.setTransform(m); });
                 },
                 [&](RenderContext& r) { r.setTransform(m); });
         })
        .def(
            "translate",
            [](LockedRenderContext& x, float tx, float ty) {
                // Two levels of capture: the outer lambdas run inside recordedOr and may refer to
                // the locals, while the inner one is kept until the replay and holds tx and ty by
                // value. The other state calls follow the same rule.
                recordedOr(
                    x,
                    [&](CallRecorder& rec) {
                        rec.call("translate",
                                 [tx, ty](RenderContext& r) { r.addTranslateTransform(tx, ty); });
                    },
                    [&](RenderContext& r) { r.addTranslateTransform(tx, ty); });
            },
            py::arg("tx"), py::arg("ty"))
        .def(
            "scale",
            [](LockedRenderContext& x, float sx, float sy) {
                recordedOr(
                    x,
                    [&](CallRecorder& rec) {
                        rec.call("scale",
                                 [sx, sy](RenderContext& r) { r.addScaleTransform(sx, sy); });
                    },
                    [&](RenderContext& r) { r.addScaleTransform(sx, sy); });
            },
            py::arg("sx"), py::arg("sy"))
        .def(
            "rotate",
            [](LockedRenderContext& x, float degrees, const std::optional<PointF>& centre) {
                // One callable serves both ways, recorded and direct, so the choice between
                // turning about a point and about the origin is written once. It copies `centre`,
                // which keeps the point, or its absence, until the replay.
                auto rotate = [degrees, centre](RenderContext& r) {
                    if (centre) {
                        r.addRotateAtTransform(degrees, *centre);
                    } else {
                        r.addRotateTransform(degrees);
                    }
                };
                recordedOr(
                    x, [&](CallRecorder& rec) { rec.call("rotate", rotate); }, rotate);
            },
            py::arg("degrees"), py::arg("centre") = py::none(),
            "Rotates by degrees, about a point when `centre` is given.")
        .def(
            "shear",
            [](LockedRenderContext& x, float shx, float shy) {
                recordedOr(
                    x,
                    [&](CallRecorder& rec) {
                        rec.call("shear",
                                 [shx, shy](RenderContext& r) { r.addShearTransform(shx, shy); });
                    },
                    [&](RenderContext& r) { r.addShearTransform(shx, shy); });
            },
            py::arg("shx"), py::arg("shy"))
        .def(
            "concat",
            [](LockedRenderContext& x, const Matrix& m) {
                auto concat = [m](RenderContext& r) { r.addMatrixTransform(m); };
                recordedOr(
                    x, [&](CallRecorder& rec) { rec.call("concat", concat); }, concat);
            },
            py::arg("matrix"), "Prepends the matrix: it acts on coordinates first.")
        .def(
            "add_clip",
            [](LockedRenderContext& x, const SmartPtr<Path>& path) {
                required(path, "add_clip");
                // Made at once, not recorded, so the path is used as it is now. A recorded call
                // would hold only a pointer to the shared path and would see points added to it
                // afterwards.
                locked(x, [&](RenderContext& r) { r.addClip(path); });
            },
            py::arg("path"))
        .def(
            "set_clip",
            [](LockedRenderContext& x, const SmartPtr<Path>& path) {
                // There is no check for null here, unlike add_clip: None arrives as a null path,
                // and that is how a caller asks for no clipping.
                locked(x, [&](RenderContext& r) { r.setClip(path); });
            },
            py::arg("path").none(true), "Replaces the clip; None removes all clipping.")
        .def(
            "opacity",
            [](const Context& x, float scale) {
                // Written as a negated range test so that NaN is refused too: every comparison
                // with NaN is false, which makes the whole condition true. Both ends, 0 and 1, are
                // accepted, and 1.5 is refused when the block is made, before any with starts.
                if (!(scale >= 0 && scale <= 1)) {
                    throw py::value_error("an opacity scale is within 0 to 1");
                }
                return scopeBlock<ScaleOpacityRenderContextScope>(
                    x, "opacity",
                    [scale](std::optional<ScaleOpacityRenderContextScope>& s,
                            const SmartPtr<RenderContext>& r) { s.emplace(r, scale, true); });
            },
            py::arg("scale"), "with context.opacity(0.5): ... pales what is drawn inside.")
        .def(
            "filtered",
            [](const Context& x, const ImageFilter& filter) {
                // The filter is copied into the block, since the scope is built on entry, or at
                // replay in a recorded page, long after the argument reference has ended.
                return scopeBlock<FilterRenderContextScope>(
                    x, "filtered",
                    [filter](std::optional<FilterRenderContextScope>& s,
                             const SmartPtr<RenderContext>& r) { s.emplace(r, filter, true); });
            },
            py::arg("filter"), "with context.filtered(ImageFilter.parse(...)): ...");
}

void bindDrawingCalls(py::class_<LockedRenderContext, Context>& c) {
    c.def(
         "draw_ellipse",
         [](LockedRenderContext& x, float x1, float y1, float x2, float y2) {
             recordedOr(
                 x, [&](CallRecorder& rec) { rec.ellipse(x1, y1, x2, y2); },
                 [&](RenderContext& r) { r.drawEllipse(x1, y1, x2, y2); });
         },
         py::arg("x1"), py::arg("y1"), py::arg("x2"), py::arg("y2"),
         "The ellipse in the box from (x1, y1) to (x2, y2).")
        .def(
            "draw_path",
            [](LockedRenderContext& x, const SmartPtr<Path>& path) {
                required(path, "draw_path");
                // Made directly for the same reason as add_clip: the path is shared with Python
                // and could be changed before a replay.
                locked(x, [&](RenderContext& r) { r.drawPath(path); });
            },
            py::arg("path"))
        .def(
            "draw_polygon",
            [](LockedRenderContext& x, const Core::Vector<PointF>& points, bool closed) {
                // Holds its own points and flag, so the same callable can be kept by the recorder
                // or run at once.
                auto polygon = [points, closed](RenderContext& r) {
                    r.drawPolygon(points, closed);
                };
                recordedOr(
                    x, [&](CallRecorder& rec) { rec.call("draw_polygon", polygon); }, polygon);
            },
            py::arg("points"), py::arg("closed") = true)
        .def(
            "draw_image",
            [](LockedRenderContext& x, const SmartPtr<Image>& image, float left, float top,
               float width, float height, int frame) {
                required(image, "draw_image");
                // Must come after the null check, because it reads the image. The last frame is
                // the count minus one: an image of 3 frames takes 0 to 2, one with a single frame
                // takes only 0.
                checkedRange(frame, 0, image->getFrameCount() - 1, "frame");
                requireFinite({left, top, width, height}, "draw_image");
                // Images cannot change once made (arrays are copied in), so the recorded call
                // converts the image as it was drawn.
                auto draw = [image, left, top, width, height, frame](RenderContext& r) {
                    r.drawImage(image, left, top, width, height, frame);
                };
                {
                    // The inner braces release the context's lock before unlocked() is called
                    // below. A std::mutex cannot be taken twice by one thread, so the guard must
                    // not reach into a call that may take it again.
                    std::unique_lock<std::mutex> guard = acquire(x);
                    if (CallRecorder* recorder = x.recorder()) {
                        // Moving the callable is fine only because this branch returns; the call
                        // after the braces still needs it whole.
                        recorder->call("draw_image", std::move(draw));
                        return;
                    }
                }
                unlocked(x, draw);
            },
            py::arg("image"), py::arg("x"), py::arg("y"), py::arg("width"), py::arg("height"),
            py::arg("frame") = 0)
        .def(
            "create_fragment",
            [](LockedRenderContext& x, float width, float height) {
                requireFinite({width, height}, "create_fragment");
                return locked(
                    x, [&](RenderContext& r) { return r.createDocumentFragment(width, height); });
            },
            py::arg("width"), py::arg("height"),
            "A fragment of the device to draw on with a RenderContext of its own, then place "
            "with draw_fragment or use as a PatternBrush cell.")
        .def(
            "draw_fragment",
            [](LockedRenderContext& x, const SmartPtr<IOutputContext>& fragment) {
                required(fragment, "draw_fragment");
                // Placed at once instead of recorded, so the fragment is drawn with the content it
                // has now, even if the caller draws more on it later.
                unlocked(x, [&](RenderContext& r) { r.drawDocumentFragment(fragment); });
            },
            py::arg("fragment"));
}

void bindVariableData(py::module_& m, py::class_<LockedRenderContext, Context>& c) {
    // py::arithmetic gives the values bit operators, so flags can be joined with |. enable_vdp
    // takes a plain int for that reason.
    py::enum_<VDPFlag>(m, "VDPFlag", py::arithmetic())
        .value("NONE", VDPFlagNone)
        .value("DYNAMIC_FIRST", VDPFlagDynamicFirst)
        .value("DYNAMIC_FRAGMENT", VDPFlagDynamicFragment);

    // Registered before the property that returns it, so the signature pybind11 writes for that
    // property shows the Python name.
    py::class_<StaticLayerCounters>(m, "StaticLayerCounters")
        .def_readonly("layers_built", &StaticLayerCounters::layersBuilt)
        .def_readonly("layers_reused", &StaticLayerCounters::layersReused)
        .def_readonly("layers_evicted", &StaticLayerCounters::layersEvicted)
        .def_readonly("entries", &StaticLayerCounters::entries)
        .def_readonly("content_bytes", &StaticLayerCounters::contentBytes);

    c.def(
         "enable_vdp",
         [](LockedRenderContext& x, int flags) {
             locked(x, [&](RenderContext& r) { r.enableVDP(flags); });
         },
         py::arg("flags") = 0,
         "Variable-data mode from the next page on: content drawn in static_layer() blocks is "
         "built once and placed again on every page with the same static content.")
        .def("disable_vdp",
             [](LockedRenderContext& x) { locked(x, [](RenderContext& r) { r.disableVDP(); }); })
        .def_property_readonly("vdp_enabled",
                               [](LockedRenderContext& x) {
                                   return locked(x,
                                                 [](RenderContext& r) { return r.isVDPEnabled(); });
                               })
        .def_property_readonly(
            "static_layer_counters",
            [](LockedRenderContext& x) {
                return locked(x, [](RenderContext& r) { return r.getStaticLayerCounters(); });
            })
        .def(
            "set_static_layer_cache_limit",
            [](LockedRenderContext& x, std::size_t layers, std::size_t bytes) {
                // Both limits are set in one locked call, so no other thread draws between them.
                // Both are also set each time: passing only bytes=1000000 puts the layer limit
                // back to its default, so a caller who wants another layer limit has to repeat it.
                locked(x, [&](RenderContext& r) {
                    r.setStaticLayerCacheLimit(layers);
                    r.setStaticLayerCacheByteLimit(bytes);
                });
            },
            py::kw_only(), py::arg("layers") = StaticLayerCache::kDefaultLimit,
            py::arg("bytes") = 0,
            "Keeps at most `layers` static layers and `bytes` of their content (0: no limit), "
            "dropping the least recently used.");
}

void bindImageConversions(py::module_& m, py::class_<LockedRenderContext, Context>& c) {
    py::class_<ImageConversionCounters>(m, "ImageConversionCounters")
        .def_readonly("hits", &ImageConversionCounters::hits)
        .def_readonly("misses", &ImageConversionCounters::misses)
        .def_readonly("conversions", &ImageConversionCounters::conversions)
        .def_readonly("evictions", &ImageConversionCounters::evictions)
        .def_readonly("entries", &ImageConversionCounters::entries)
        .def_readonly("bytes", &ImageConversionCounters::bytes);

    // Held by SmartPtr, so Python and several contexts can own one cache together. Its methods are
    // bound directly and do not pass through a context's lock, so they have to work while other
    // threads draw with the same cache.
    py::class_<ImageConversionCache, SmartPtr<ImageConversionCache>>(
        m, "ImageConversionCache",
        "Images converted by a render context's filter, kept for the next page that draws "
        "them. Share one between contexts (on any threads) with "
        "context.image_conversion_cache = cache.")
        .def(py::init([](std::size_t byte_limit) {
                 SmartPtr<ImageConversionCache> cache(new ImageConversionCache());
                 cache->setByteLimit(byte_limit);
                 return cache;
             }),
             py::arg("byte_limit") = ImageConversionCache::kDefaultByteLimit,
             "Keeps at most byte_limit pixel bytes (64 MiB unless given); 0 keeps nothing.")
        .def_property("byte_limit", &ImageConversionCache::getByteLimit,
                      &ImageConversionCache::setByteLimit)
        .def_property_readonly("counters", &ImageConversionCache::getCounters)
        .def("clear", &ImageConversionCache::clear, "Drops every image; the counters stay.");

    c.def_property(
        "image_conversion_cache",
        [](LockedRenderContext& x) {
            return locked(x, [](RenderContext& r) { return r.getImageConversionCache(); });
        },
        [](LockedRenderContext& x, const SmartPtr<ImageConversionCache>& cache) {
            // None is refused, so this setter cannot leave a context without a cache. Assigning
            // one context's cache to another makes them share it: b.image_conversion_cache =
            // a.image_conversion_cache.
            required(cache, "image_conversion_cache");
            locked(x, [&](RenderContext& r) { r.setImageConversionCache(cache); });
        },
        "Where draw_image keeps converted images; each context has its own until given one.");
}

// The blocks a page opens two or three of, and their with protocol, as fast calls.
// ================================================================================

Block scopeOf(const Context& x) {
    // A plain function with a fixed signature, so that it can be the template argument of
    // newBlock.
    return scopeBlock<RenderContextScope>(
        x, "scope", [](std::optional<RenderContextScope>& s, const SmartPtr<RenderContext>& r) {
            s.emplace(r);
        });
}

template <VDPSwitch layer>
Block layerOf(const Context& x) {
    return scopeBlock<VDPContextScope>(
        x, layer == VDPSwitchStatic ? "static_layer" : "dynamic_layer",
        [](std::optional<VDPContextScope>& s, const SmartPtr<RenderContext>& r) {
            // `layer` is a template parameter and so a constant, which the lambda can use without
            // capturing it.
            s.emplace(r, layer);
        });
}

// Makes a C function for each kind of block. A method table has room for a function pointer but no
// extra data, so the maker is part of the type. The unnamed second argument is there because
// METH_NOARGS functions are called with two.
template <Block (*make)(const Context&)>
PyObject* newBlock(PyObject* self, PyObject*) {
    // No C++ exception may pass into the interpreter's C code. Each of these fast calls catches
    // everything, turns it into a Python error and returns null, which is how the interpreter
    // knows that an error is set.
    try {
        // Wraps a raw pointer to an object Python already owns, so the new Context must share its
        // count with Python's holder. release() gives the reference to the interpreter; without it
        // the temporary would drop the new block on return.
        return py::cast(make(Context(&contextOf(self)))).release().ptr();
    } catch (...) {
        raiseCurrentException();
        return nullptr;
    }
}

// Reads the C++ object straight from the pybind11 instance and does not check the type of `self`.
// It may therefore be used only by methods installed on the Block class.
Block& blockOf(PyObject* self) {
    const py::detail::value_and_holder slot =
        reinterpret_cast<py::detail::instance*>(self)->get_value_and_holder();
    // Block has no constructor in Python, but Block.__new__(Block) can still make an instance
    // without a C++ value. This test turns that into a TypeError instead of a null dereference.
    if (!slot.holder_constructed()) {
        throw py::type_error("a Block is made by a RenderContext");
    }
    return *slot.value_ptr<Block>();
}

// Returns None, so `with context.scope() as s` binds s to None. When open() throws, Python does
// not run the body or call __exit__.
PyObject* enterBlock(PyObject* self, PyObject*) {
    try {
        blockOf(self).open();
        Py_RETURN_NONE;
    } catch (...) {
        raiseCurrentException();
        return nullptr;
    }
}

PyObject* exitBlock(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
    try {
        // The first argument is the exception's type, or None when the block ended normally. nargs
        // is tested first, so a direct __exit__() without arguments counts as a normal end and
        // does not read past the array.
        blockOf(self).close(nargs > 0 && args[0] != Py_None);
        Py_RETURN_FALSE;  // an exception from the block goes on
    } catch (...) {
        raiseCurrentException();
        return nullptr;
    }
}

// These tables have no closing null entry; their length is passed along when they are installed.
// They are at namespace scope because the interpreter keeps pointers to the entries for as long as
// the methods exist. The double cast is needed for METH_FASTCALL, whose functions take other
// parameters than a PyCFunction.
PyMethodDef blockMethods[] = {
    {"__enter__", &enterBlock, METH_NOARGS, nullptr},
    {"__exit__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&exitBlock)),
     METH_FASTCALL, nullptr},
};

// The first line of each text, up to the "--", is the form from which CPython takes a signature
// for help() and inspect. Keep its layout exact, or it shows up as ordinary text.
PyMethodDef blockCalls[] = {
    {"scope", &newBlock<scopeOf>, METH_NOARGS,
     "scope($self, /)\n--\n\n"
     "with context.scope(): ... restores the transform, clips, fill, stroke and font."},
    {"static_layer", &newBlock<layerOf<VDPSwitchStatic>>, METH_NOARGS,
     "static_layer($self, /)\n--\n\nwith context.static_layer(): ... the form every page "
     "shares."},
    {"dynamic_layer", &newBlock<layerOf<VDPSwitchDynamic>>, METH_NOARGS,
     "dynamic_layer($self, /)\n--\n\nwith context.dynamic_layer(): ... what changes from "
     "page to page."},
};

}  // namespace

// The types used here as default values must be registered first: pybind11 converts the default
// ImageFilter() to a Python object while __init__ is being defined, so import would fail if
// ImageFilter were bound later. Block comes before RenderContext so that the signatures of
// document() and page() show its Python name.
void bindRender(py::module_& m) {
    bindRecordedCallErrors();
    py::class_<Block> block(m, "Block",
                            "A with block of a render context (document, page, scope).");
    addFastMethods(block, blockMethods, sizeof(blockMethods) / sizeof(blockMethods[0]));

    py::class_<LockedRenderContext, Context> c(
        m, "RenderContext",
        "Paints pages onto a device: keeps the graphics state, applies the filter (colour "
        "conversion, resampling) and forwards every call. The calls that draw pages are "
        "recorded and made in batches without the interpreter lock (see __init__'s record), "
        "so each thread can draw its own pages on its own context and device.");
    c.def(py::init(
              [](const SmartPtr<IOutputContext>& device, const ImageFilter& filter, bool record,
                 int batchPages) {
                  // pybind11 passes None as a null pointer, so it has to be refused here, before
                  // the context is built around it.
                  if (device.isNull()) {
                      throw py::type_error("a RenderContext needs a device, not None");
                  }
                  if (batchPages < 1) {
                      throw py::value_error("batch_pages must be at least 1");
                  }
                  return Context(new LockedRenderContext(device, filter, record, batchPages));
              }),
          py::arg("device"), py::arg("filter") = ImageFilter(), py::kw_only(),
          py::arg("record") = true, py::arg("batch_pages") = 1,
          "A context drawing on `device` through `filter`. With record (the default), the calls "
          "that draw a page are recorded and made when it ends (or every batch_pages pages), "
          "without the interpreter lock, so threads drawing their own documents run at once; "
          "an error of the library is then raised by the call that makes them (end_page, the "
          "end of the document, a call that reads the context or a device) with a note naming "
          "the call and page that failed. With batch_pages above 1 that may be a later page's "
          "end, and the pages recorded after the failed one are dropped: a job that skips a "
          "failing page keeps batch_pages=1. record=False makes every call at once.");
    bindDocumentCalls(c);
    bindStateCalls(c);
    bindDrawingCalls(c);
    bindFastCalls(c);
    addFastMethods(c, blockCalls, sizeof(blockCalls) / sizeof(blockCalls[0]));
    bindVariableData(m, c);
    bindImageConversions(m, c);
    bindDocumentObjects(m, c);
}

}  // namespace DrawingPython
