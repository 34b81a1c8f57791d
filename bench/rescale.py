# The Python twin of the image rescaler benchmark (Pillow): resizes a
# picture to a smaller size and back to its own (bicubic) as many times as
# asked and prints the best time in milliseconds of the two together
# (reading is not timed) and the down and up times of that run.
#   python3 rescale.py FILE WIDTH HEIGHT [REPS]
import sys
import time

from PIL import Image

Image.MAX_IMAGE_PIXELS = None
picture = Image.open(sys.argv[1]).convert('RGBA')
size = (int(sys.argv[2]), int(sys.argv[3]))
reps = int(sys.argv[4]) if len(sys.argv) > 4 else 3
best, down, up = 1e30, 0, 0
for _ in range(reps):
    t0 = time.perf_counter()
    small = picture.resize(size, Image.BICUBIC)
    t1 = time.perf_counter()
    small.resize(picture.size, Image.BICUBIC)
    t2 = time.perf_counter()
    if t2 - t0 < best:
        best, down, up = t2 - t0, t1 - t0, t2 - t1
print('%.1f %.1f %.1f' % (best * 1000, down * 1000, up * 1000))
