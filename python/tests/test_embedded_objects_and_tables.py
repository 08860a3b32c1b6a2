"""Media clips and 3D models on a page, spot-colour tables of the caller's, calibrated RGB
spaces and a hit-testing service written in Python."""

import numpy as np
import pikepdf
import pytest

import drawingm as dm
from conftest import qpdf_check


def preview(colour):
    return dm.image_from_array(np.full((8, 12, 3), colour, np.uint8), dpi=72)


def test_media_and_3d_objects_show_their_previews(tmp_path):
    clip = dm.MediaObject(b"\x00\x01clip bytes", preview=preview((200, 0, 0)),
                          parameters={"title": "A b&c", "loop": "1"}, autoplay=1)
    assert clip.data == b"\x00\x01clip bytes" and clip.autoplay == 1
    assert dict(clip.parameters) == {"title": "A%20b%26c", "loop": "1"}  # stored URI-encoded
    model = dm.Object3D(str(tmp_path / "part.u3d"), preview=preview((0, 0, 200)),
                        lighting="CAD")
    assert model.lighting == "CAD" and "part.u3d" in model.hash_key
    bare = dm.MediaObject("clip.mp4")  # no preview: nothing to show

    path = tmp_path / "media.pdf"
    page = dm.RenderContext(dm.PdfDevice(path))
    with page.document(), page.page(300, 200):
        page.draw_media(clip, 10, 10, 120, 80)
        page.draw_3d_object(model, 150, 10, 120, 80)
        page.draw_media(bare, 10, 100, 50, 50)
    qpdf_check(path)
    with pikepdf.open(path) as pdf:
        colours = sorted(tuple(pikepdf.PdfImage(x).as_pil_image().getpixel((0, 0)))
                         for x in pdf.pages[0].images.values())
    assert colours == [(0, 0, 200), (200, 0, 0)]

    for bad, kind in [(lambda: dm.MediaObject(None), TypeError),
                      (lambda: dm.Object3D(42), TypeError),
                      (lambda: dm.MediaObject(b"x", parameters={"a": 1}), TypeError),
                      (lambda: page.draw_media(None, 0, 0, 1, 1), TypeError),
                      (lambda: page.draw_3d_object(model, float("nan"), 0, 1, 1), ValueError)]:
        with pytest.raises(kind):
            bad()


def test_a_table_of_the_callers_own_inks_reaches_the_pdf(tmp_path):
    table = dm.SpotColorTable("# house inks\nCorporate Red=cmyk(0, 90, 80, 0)\n")
    table.set("House Blue", "cmyk(100, 60, 0, 10)")
    table.set("Corporate Red", "cmyk(0, 100, 100, 0)")  # a later entry wins
    assert table.names == ["CORPORATE RED", "HOUSE BLUE"] and "house blue" in table
    assert len(table) == 2
    assert table["corporate red"].to_rgb(1) == dm.SpotColorFunction.parse(
        "cmyk(0, 100, 100, 0)").to_rgb(1)
    with_builtin = dm.SpotColorTable("House Blue=rgb(0, 0, 255)", builtin=True)
    assert len(with_builtin) > 1 and "HOUSE BLUE" in with_builtin.names

    path = tmp_path / "inks.pdf"
    page = dm.RenderContext(dm.PdfDevice(path))
    with page.document(), page.page(200, 100):
        page.fill = dm.SolidColorBrush(dm.SpotColor("House Blue", 0.5, table=table))
        page.draw_rectangle(10, 10, 80, 40)
    qpdf_check(path)
    with pikepdf.open(path) as pdf:
        spaces = [str(space[1]) for _, space in pdf.pages[0].Resources.ColorSpace.items()]
    assert spaces == ["/House Blue"]

    for bad, kind in [(lambda: table["Missing"], KeyError),
                      (lambda: table.set("A=B", "cmyk(0, 0, 0, 1)"), ValueError),
                      (lambda: table.set("#A", "cmyk(0, 0, 0, 1)"), ValueError),
                      (lambda: table.set("Ink", "purple"), ValueError),
                      (lambda: dm.SpotColor("Missing", table=table), ValueError),
                      (lambda: dm.SpotColorTable(5), TypeError)]:
        with pytest.raises(kind):
            bad()


def test_calibrated_rgb_spaces_are_told_apart_and_draw(tmp_path):
    srgb = dm.CIERGBColorSpace()
    flat = dm.CIERGBColorSpace(gamma=(1.8, 1.8, 1.8))
    assert srgb.type == dm.ColorSpaceType.RGB and srgb.components == 3
    assert srgb.hash_key.startswith("CIE") and srgb.hash_key != flat.hash_key
    assert srgb.hash_key == dm.CIERGBColorSpace().hash_key
    pixels = np.zeros((4, 4, 3), np.uint8)
    pixels[:, :, 1] = 180
    bitmap = dm.Bitmap(pixels, space=flat)
    assert bitmap.color_space.hash_key == flat.hash_key
    path = tmp_path / "calibrated.pdf"
    page = dm.RenderContext(dm.PdfDevice(path))
    with page.document(), page.page(100, 100):
        page.draw_image(dm.image_from_array(pixels, space=flat), 10, 10, 40, 40)
    qpdf_check(path)
    with pikepdf.open(path) as pdf:
        [image] = pdf.pages[0].images.values()
        assert pikepdf.PdfImage(image).as_pil_image().getpixel((0, 0)) == (0, 180, 0)
    for bad, kind in [(lambda: dm.CIERGBColorSpace(gamma=(0, 1, 1)), ValueError),
                      (lambda: dm.CIERGBColorSpace(white_point=(0.95, float("nan"), 1.09)),
                       ValueError),
                      (lambda: dm.CIERGBColorSpace(matrix=[1, 0, 0]), TypeError)]:
        with pytest.raises(kind):
            bad()


class BoundsService(dm.PathService):
    """Hits inside a path's bounding box."""

    def intersect_path(self, path, point):
        box = path.bounding_box
        return len(path) > 0 and box.x <= point.x <= box.x + box.width and \
            box.y <= point.y <= box.y + box.height


def test_a_python_path_service_answers_hit_tests():
    button = dm.Path.rectangle(10, 10, 60, 20)
    try:
        dm.set_path_service(None)
        with pytest.raises(dm.Error):
            dm.intersect_path(button, 20, 20)
        dm.set_path_service(BoundsService())
        assert isinstance(dm.path_service(), BoundsService)
        assert dm.intersect_path(button, 20, 20)
        assert not dm.intersect_path(button, 5, 20)
        assert not dm.intersect_path(dm.Path(), 5, 20)
        with pytest.raises(TypeError):
            dm.set_path_service("not a service")
        with pytest.raises(TypeError):
            dm.intersect_path(None, 0, 0)
    finally:
        dm.set_path_service(None)


def test_the_image_cache_scales_once_per_size():
    cache = dm.ImageCache()
    pixels = np.zeros((4, 4, 4), np.uint8)
    pixels[..., 1] = 200
    pixels[..., 3] = 255
    scaled = cache.store("logo", pixels, 8, 2)
    assert scaled.shape == (2, 8, 4) and (scaled[..., 1] == 200).all()  # flat stays flat
    assert np.array_equal(cache.get("logo", 8, 2), scaled)
    assert cache.get("logo", 4, 4) is None
    cache.store("logo", pixels, 2, 2)
    assert cache.get("logo", 8, 2) is None  # one size per key
    for bad, kind in [(lambda: cache.store("x", np.zeros((4, 4, 3), np.uint8), 2, 2), ValueError),
                      (lambda: cache.store("x", pixels, 0, 2), ValueError),
                      (lambda: cache.store("x", pixels.astype(np.float32), 2, 2), TypeError),
                      (lambda: cache.store(None, pixels, 2, 2), TypeError)]:
        with pytest.raises(kind):
            bad()
