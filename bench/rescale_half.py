# The Python twin of the half-size rescale (Pillow): the best processor
# time in milliseconds, over REPS runs, of resizing an RGB picture to half
# its width and height (bicubic), printed as "half ms".
#   python3 rescale_half.py FILE [REPS]
import sys
import time

from PIL import Image

Image.MAX_IMAGE_PIXELS = None
picture = Image.open(sys.argv[1]).convert('RGB')
reps = int(sys.argv[2]) if len(sys.argv) > 2 else 3
half = (picture.width // 2, picture.height // 2)
best = 1e30
for _ in range(reps):
    start = time.process_time()
    picture.resize(half, Image.BICUBIC)
    best = min(best, time.process_time() - start)
print('half %.1f' % (best * 1000))
