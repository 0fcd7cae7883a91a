"""Reading back the PNG files the build writes (the icons, Print's pictures), through PIL."""
import PIL.Image


def read_png(path, mode="RGBA"):
    """(width, height, rows of `mode` tuples) of a PNG file."""
    with PIL.Image.open(path) as image:
        assert image.format == "PNG", (path, image.format)
        pixels = image.convert(mode)
    width, height = pixels.size
    data = list(pixels.getdata())
    return width, height, [data[y * width:(y + 1) * width] for y in range(height)]
