# The Python twin of the image codecs benchmark (Pillow): decodes a file, or
# encodes its picture, as many times as asked and prints the best processor
# time of a run in milliseconds (reading the file is not timed).
#   python3 codecs.py decode FILE [REPS]
#   python3 codecs.py decodergba FILE [REPS]
#   python3 codecs.py encode png|jpeg|gif FILE [REPS]
# decodergba also converts the picture to RGBA, as the engine's decode gives
# it (a GIF otherwise stays one byte of palette index a pixel).
import io
import sys
import time

from PIL import Image

Image.MAX_IMAGE_PIXELS = None
encoding = sys.argv[1] == 'encode'
name = sys.argv[3] if encoding else sys.argv[2]
reps = int(sys.argv[4 if encoding else 3]) if len(sys.argv) > (4 if encoding else 3) else 3
data = open(name, 'rb').read()
picture = Image.open(io.BytesIO(data)).convert('RGBA')
best = 1e30
size = 0
for _ in range(reps):
    start = time.process_time()
    if encoding:
        out = io.BytesIO()
        fmt = sys.argv[2]
        if fmt == 'png':
            picture.save(out, 'PNG')
        elif fmt == 'jpeg':
            picture.convert('RGB').save(out, 'JPEG', quality=75)
        else:
            picture.convert('RGB').convert('P', dither=Image.FLOYDSTEINBERG).save(out, 'GIF')
        size = out.tell()
    else:
        im = Image.open(io.BytesIO(data))
        im.load()
        if sys.argv[1] == 'decodergba':
            im = im.convert('RGBA')
        size = im.size[0] * im.size[1]
    best = min(best, (time.process_time() - start) * 1000)
print('%.1f %d' % (best, size))
