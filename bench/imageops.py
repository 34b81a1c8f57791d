# The Python twin of the image operations benchmark (Pillow): the best
# processor time in milliseconds, over REPS runs, of decoding each file, of
# a flip, a quarter turn, of writing the picture as PNG and as JPEG
# (quality 75) into memory and into a file, and of opening and decoding the
# JPEG file by its name, printed as "name ms" lines.
#   python3 imageops.py PNG JPEG GIF [REPS]
import io
import os
import sys
import time

from PIL import Image

Image.MAX_IMAGE_PIXELS = None
png, jpeg, gif = sys.argv[1:4]
reps = int(sys.argv[4]) if len(sys.argv) > 4 else 3


def best(work):
    b = 1e30
    for _ in range(reps):
        start = time.process_time()
        work()
        b = min(b, (time.process_time() - start) * 1000)
    return b


def decode(name):
    data = open(name, 'rb').read()

    def run():
        Image.open(io.BytesIO(data)).load()
    return run


picture = Image.open(png)
picture.load()
print('decode_png %.1f' % best(decode(png)))
print('decode_jpeg %.1f' % best(decode(jpeg)))
print('decode_gif %.1f' % best(decode(gif)))
print('flip %.1f' % best(lambda: picture.transpose(Image.FLIP_LEFT_RIGHT)))
print('rotate90 %.1f' % best(lambda: picture.transpose(Image.ROTATE_90)))
print('encode_png %.1f' % best(lambda: picture.save(io.BytesIO(), 'PNG')))
print('encode_jpeg %.1f' % best(lambda: picture.save(io.BytesIO(), 'JPEG', quality=75)))
print('encode_jpeg_file %.1f' % best(lambda: picture.save('py_bench.jpg', 'JPEG', quality=75)))
os.remove('py_bench.jpg')
print('filename_jpeg %.1f' % best(lambda: Image.open(jpeg).load()))
